// The process-wide object store.
#include "core/object_store.h"

#include "core/common_heap.h"
#include "core/crc32.h"

#include <map>
#include <mutex>

namespace {

struct STORE {
    std::mutex lock;
    std::map<uint32_t, void*> objects;
};

// Built on first use; never destroyed, so that exit-time destructors of other
// globals may still reach it. The objects live until the process ends.
STORE& Store()
{
    static STORE* store = new STORE;
    return *store;
}

} // namespace

void* GetOrAllocateGlobalModuleObject_INTERNAL(uint32_t id, int32_t size, int32_t* created)
{
    STORE& store = Store();
    std::lock_guard<std::mutex> guard(store.lock);
    auto found = store.objects.find(id);
    if (found != store.objects.end()) {
        *created = 0;
        return found->second;
    }
    *created = 1;
    void* object = CommonHeapAlloc(size > 0 ? static_cast<size_t>(size) : 1);
    store.objects.emplace(id, object);
    return object;
}

void* GetOrAllocateGlobalModuleObject(uint32_t id, int32_t size, int32_t* created)
{
    return GetOrAllocateGlobalModuleObject_INTERNAL(id, size, created);
}

uintptr_t* GetNamedGlobalSlot(const char* text)
{
    int32_t created = 0;
    uintptr_t* slot = static_cast<uintptr_t*>(
        GetOrAllocateGlobalModuleObject(Crc32(text, -1, 0), static_cast<int32_t>(sizeof(uintptr_t)), &created));
    if (created)
        *slot = 0;
    return slot;
}
