// Resource blobs: data files compiled into the program and found by type and
// id, as the embedded base memory dump (type 256, id 103) and the embedded
// preference data set (type 256, id 104).
//
// A blob is added to a program by the CMake function brevanta_resource(<target>
// TYPE <type> ID <id> FILE <path>) of cmake/Brevanta.cmake, which compiles the
// file into the target and registers it at static initialisation.
#pragma once

#include <cstddef>
#include <cstdint>

struct RESOURCE_BLOB {
    uint32_t type;
    uint32_t id;
    const uint8_t* data; // size bytes, followed by one NUL byte that size leaves out
    size_t size;
    const RESOURCE_BLOB* next = nullptr;

    // Registers the blob; made only by the code brevanta_resource generates.
    RESOURCE_BLOB(uint32_t blobType, uint32_t blobId, const uint8_t* blobData, size_t blobSize);
    RESOURCE_BLOB(const RESOURCE_BLOB&) = delete;
    RESOURCE_BLOB& operator=(const RESOURCE_BLOB&) = delete;
};

// The bytes of the blob of that type and id, with *size (when given) set to
// their count; null and 0 when the program holds no such blob. The bytes are
// followed by a NUL, so a text blob can be read as a C string.
const uint8_t* FindResourceBlob(uint32_t type, uint32_t id, size_t* size);
