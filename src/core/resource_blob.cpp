// Resource blobs: the registry the generated blob files add themselves to.
#include "core/resource_blob.h"

namespace {

// Constant-initialised: blobs register from static initialisers in any order.
constinit const RESOURCE_BLOB* g_firstBlob = nullptr;

} // namespace

RESOURCE_BLOB::RESOURCE_BLOB(uint32_t blobType, uint32_t blobId, const uint8_t* blobData, size_t blobSize)
    : type(blobType), id(blobId), data(blobData), size(blobSize), next(g_firstBlob)
{
    g_firstBlob = this;
}

const uint8_t* FindResourceBlob(uint32_t type, uint32_t id, size_t* size)
{
    for (const RESOURCE_BLOB* blob = g_firstBlob; blob; blob = blob->next) {
        if (blob->type == type && blob->id == id) {
            if (size)
                *size = blob->size;
            return blob->data;
        }
    }
    if (size)
        *size = 0;
    return nullptr;
}
