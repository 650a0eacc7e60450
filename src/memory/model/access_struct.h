// ACCESS_STRUCT_t: a handle on a well-known element of a memory. It records
// the CRC-32 of the element's name and the type wanted, finds the element on
// first use, caches it, and joins its cluster so that the cluster tells it
// when the element leaves (the cache then drops and the next Get looks the
// name up again).
#pragma once

#include "memory/model/access_names.h"
#include "memory/model/interfaceable.h"

#include <cstdint>

struct ID_TREE;
struct JSON_NODE;
struct TYPE_DESC;

struct ACCESS_STRUCT_t : INTERFACEABLE {
    // What slot 1 caches from the handle's cluster.
    enum CACHE_KIND : int32_t {
        CACHE_NOTHING = 0, // a handle of the base class alone
        CACHE_CONCEPT = 1, // named handles, owner access, lock holder
        CACHE_USER = 2,    // the memory's user handle
    };

    // Own descriptor: a bare one per handle, never entered in the type list
    // and never memory-owned, so that two handles in one cluster are never
    // merged into one and a cluster never destroys the handle.
    TYPE_DESC* descriptor = nullptr;
    INTERFACEABLE* element = nullptr; // cached; null while unresolved
    TYPE_DESC* targetType = nullptr;
    uint32_t nameId = 0;              // Crc32 of the name; 0: bound by attachment
    CACHE_KIND cacheKind = CACHE_NOTHING;
    // The last look-up that found no node of the name: the key map it asked
    // and that map's insert count then. Until the count moves no node of the
    // name can exist, and Get answers null without walking the map again (a
    // relation made asks for a well-known concept that many memories lack).
    const ID_TREE* missedMap = nullptr;
    uint64_t missedAtInsert = 0;

    explicit ACCESS_STRUCT_t(vMEMORY* owner);
    // A named handle: target CONCEPT, name id Crc32(name).
    ACCESS_STRUCT_t(vMEMORY* owner, const char* name);
    // An unnamed handle bound by attachment.
    ACCESS_STRUCT_t(vMEMORY* owner, CACHE_KIND kind);
    ~ACCESS_STRUCT_t() override;

    TYPE_DESC* GetType() const override;
    void OnClusterChanged() override;
    float Similarity(INTERFACEABLE* other, uint32_t mode) override;
    float Compare(INTERFACEABLE* other, uint32_t mode) override;
    int32_t IsWrittenWithCluster() const override { return 1; }
    int32_t PinsCluster() const override { return 1; }
    // One field "NC": the id of the handle's own descriptor.
    int32_t WriteDumpFields(char* buffer, int32_t size) override;
    // Dump-read hook of a named handle descriptor: the handle of the memory
    // that the record's "NC" field designates (the key map of the memory's
    // handle table); null without "NC" or for an unknown id.
    static INTERFACEABLE* ReadDumpHook(vMEMORY* memory, const JSON_NODE* record);

    // The designated element, resolved first when not cached; null when the
    // memory holds no such element (looked up again at the next call).
    INTERFACEABLE* Get()
    {
        // A resolved handle is a member of its element's cluster; a cluster
        // that was destroyed whole detaches its members without notifying
        // them, so a cache without a cluster may point at a freed element.
        if (element && !cluster)
            element = nullptr;
        if (!element)
            Resolve();
        return element;
    }
    // Gives the handle's own descriptor a type name and enters it in the type
    // list, or adopts the descriptor of that name already there (a second
    // memory of the process); then enters the handle in the key map of its
    // memory's ACCESS_STRUCT_t table under the descriptor's id.
    void RegisterTypeName(const char* typeName);
    // Looks the name id up in the memory's table of the target type and, when
    // found, joins that element's cluster and caches it; a name without a node
    // is remembered as missed (see missedMap).
    void Resolve();
};
