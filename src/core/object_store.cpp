// The process-wide object store: an ID_TREE from a 32-bit identifier to the
// address of a raw block on the common heap, behind one lock.
#include "core/object_store.h"

#include "core/common_heap.h"
#include "core/crc32.h"
#include "core/id_tree.h"

#include <cstring>
#include <mutex>

namespace {

struct STORE {
    // Threads look up their own named slots long after start-up, so look-up
    // and insertion meet on several threads: one lock around both.
    std::mutex lock;
    ID_TREE objects;
};

// Built on first use and deliberately never destroyed: exit-time destructors
// of other globals may still reach the store, and the objects it holds live
// until the process ends. The static pointer keeps the map and every object
// reachable, so none of them is reported as a leak.
STORE& ObjectStore()
{
    static STORE* store = new STORE;
    return *store;
}

// The store's look-up or creation. zeroFill clears a new block under the
// lock, so that no other thread can see it before it holds 0.
void* LookupOrCreate(uint32_t id, int32_t size, int32_t* created, bool zeroFill)
{
    int32_t ignored = 0;
    if (!created)
        created = &ignored;
    STORE& store = ObjectStore();
    std::lock_guard<std::mutex> guard(store.lock);
    if (ID_TREE_NODE* node = store.objects.Find(id)) {
        *created = 0;
        return reinterpret_cast<void*>(node->value);
    }
    // A block that cannot be had is not entered, so a later call may still
    // create the object instead of finding a null one for good.
    void* object = size >= 0 ? CommonHeapAlloc(static_cast<size_t>(size)) : nullptr;
    if (!object) {
        *created = 0;
        return nullptr;
    }
    if (zeroFill)
        std::memset(object, 0, static_cast<size_t>(size));
    store.objects.Insert(id, reinterpret_cast<uintptr_t>(object));
    *created = 1;
    return object;
}

} // namespace

void* GetOrAllocateGlobalModuleObject_INTERNAL(uint32_t id, int32_t size, int32_t* created)
{
    return LookupOrCreate(id, size, created, false);
}

// One executable holds the store, so every caller reaches it directly.
void* GetOrAllocateGlobalModuleObject(uint32_t id, int32_t size, int32_t* created)
{
    return GetOrAllocateGlobalModuleObject_INTERNAL(id, size, created);
}

uintptr_t* GetNamedGlobalSlot(const char* text)
{
    if (!text)
        return nullptr;
    int32_t created = 0;
    return static_cast<uintptr_t*>(
        LookupOrCreate(Crc32(text, -1, 0), static_cast<int32_t>(sizeof(uintptr_t)), &created, true));
}
