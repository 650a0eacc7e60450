// Interfaceable elements, memory-like objects, clusters, weights, colours and
// element similarity.
//
// Index of this file:
// [SECTION] Process run flag
// [SECTION] INTERFACEABLE
// [SECTION] vMEMORY
// [SECTION] INTERFACEABLE::CLUSTER
// [SECTION] Weights and colours
// [SECTION] Similarity
#include "memory/model/interfaceable.h"

#include "core/colour.h"
#include "core/crc32.h"
#include "core/object_store.h"
#include "memory/model/core_types.h"
#include "memory/model/element_create.h"
#include "memory/model/kept_is_a.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"

#include <cstring>
#include <new>

//-------------------------------------------------------------------------
// [SECTION] Process run flag
//-------------------------------------------------------------------------

int32_t g_ProcessRunFlag = 1;

namespace {

TYPE_DESC* ClusterType()
{
    return StaticType(ST_CLUSTER);
}

// An empty cluster must go even when its memory holds no cluster table
// (a free-standing element's cluster): it is referenced by nobody any more.
void DestroyCluster(INTERFACEABLE::CLUSTER* cluster)
{
    TYPE_DESC* desc = ClusterType();
    // The cleared mark takes the place of a memory pointer but points at no memory, so it becomes
    // null before GetTableFor is called through it.
    vMEMORY* memory = cluster->memory == ClearedClusterMemory() ? nullptr : cluster->memory;
    if (memory && memory->GetTableFor(desc))
        vMEMORY::DeleteElement(memory, cluster, desc);
    else if (desc && desc->destroyHook)
        desc->destroyHook(desc, cluster);
}

INTERFACEABLE* RelationFacet(INTERFACEABLE* element)
{
    return GetFacet(element, StaticType(ST_RELATION));
}

// A destroyed element must not stay behind its name id in the concept
// table's key map: a lookup by name would hand out freed memory.
void ForgetNameKey(INTERFACEABLE::CLUSTER* cluster, INTERFACEABLE* element)
{
    if (!cluster || !cluster->HasSavedName() || cluster->memory == ClearedClusterMemory())
        return;
    // The cluster may belong to a module attached to a memory, so the MEMORY is looked up through
    // FindMemory before its concept table is asked for.
    MEMORY* memory = vMEMORY::FindMemory(cluster->memory);
    // An ending memory's key maps are gone already.
    TYPE_TABLE* table = memory && !memory->Ending() ? memory->GetTableFor(StaticType(ST_CONCEPT)) : nullptr;
    if (!table)
        return;
    ID_TREE_NODE* node = table->keyMap.Find(cluster->nameId);
    // The key is cleared when it still leads to this element; a later concept of the same name may
    // have taken it over and must stay findable. The node stays in the map with value 0, which
    // FindByNameId gives back as null.
    if (node && node->value == reinterpret_cast<uintptr_t>(element))
        node->value = 0;
}

// The concept of the element's cluster that the memory's concept table finds
// by its name (with that table), or null: concepts of the memory only, as
// the table indexes no other.
INTERFACEABLE* NameIndexedConcept(INTERFACEABLE* element, INTERFACEABLE::CLUSTER* cluster, TYPE_TABLE** table)
{
    TYPE_DESC* conceptType = StaticType(ST_CONCEPT);
    // A concept passed in is taken directly, even while hidden; for other types FindMember
    // searches the cluster and passes over hidden members.
    INTERFACEABLE* indexed = element->GetType() == conceptType ? element
                                                                : INTERFACEABLE::CLUSTER::FindMember(cluster, conceptType);
    // An element without kElementMemoryOwned was built outside a memory's construction and is not
    // in the table, so its name must not enter the key map. On this path the table argument is not
    // written: the caller has to set it to null beforehand.
    if (!indexed || !(indexed->flags & kElementMemoryOwned) || cluster->memory == ClearedClusterMemory())
        return nullptr;
    MEMORY* memory = INTERFACEABLE::GetMemory(indexed);
    *table = memory ? memory->GetTableFor(conceptType) : nullptr;
    return *table ? indexed : nullptr;
}

// The concept leaves the name of key: the key finds another concept of the
// table that still bears that name (the latest one), else nothing.
void LeaveNameKey(TYPE_TABLE* table, uint32_t key, INTERFACEABLE* indexed)
{
    // When the key already leads to another concept there is nothing to hand over, and the scan of
    // the whole table is avoided.
    ID_TREE_NODE* node = table->keyMap.Find(key);
    if (!node || node->value != reinterpret_cast<uintptr_t>(indexed))
        return;
    node->value = 0;
    // The walk from the end gives the name to the bearer with the highest index. With concepts 2
    // and 5 both named "cat", renaming 5 makes the key lead to 2; renaming 2 returned above, as
    // the key held 5. Null slots are passed over, and with no other bearer the value stays 0.
    for (int32_t i = table->elements.count - 1; i >= 0; --i) {
        auto* other = static_cast<INTERFACEABLE*>(table->elements[i]);
        if (other && other != indexed && other->cluster && other->cluster->HasSavedName() &&
            other->cluster->nameId == key) {
            node->value = reinterpret_cast<uintptr_t>(other);
            return;
        }
    }
}

// Names the cluster after the element's description when it has one.
void NameFromDescription(INTERFACEABLE::CLUSTER* cluster, INTERFACEABLE* element)
{
    // The placeholder is recognised by its address, not by its text: a type with no description
    // has to return kNoDescription itself, or the placeholder's words would become the cluster's
    // name.
    const char* description = element->GetDescription();
    if (description != kNoDescription && description && description[0])
        cluster->SetNameText(description, 0);
}
} // namespace

void SetProcessRunFlag(int32_t on)
{
    // With the flag at 0, FindMember finds nothing, Remove returns at once, and the destructors of
    // elements and clusters leave lists, tables and other members untouched.
    g_ProcessRunFlag = on;
}

const char* const kNoDescription = "No_description";
// Each hook is tested for null before it is called, so clusters and weights also work when no
// relation code has filled this in.
RELATION_FACET_HOOKS g_RelationFacetHooks;
// GetColor reads both amounts at every call and stores no result, so a change shows the next time
// a computed colour is asked for. Clusters with a set colour are not affected.
float g_ElementColourValueAmount = 0.6f;
float g_ElementColourSaturationAmount = 0.4f;

//-------------------------------------------------------------------------
// [SECTION] INTERFACEABLE
//-------------------------------------------------------------------------

INTERFACEABLE::INTERFACEABLE(vMEMORY* ownerMemory) : owner(ownerMemory)
{
    currentUpdate = GetCurrentUpdate(ownerMemory);
    // A new element is in no update stage yet; the stage is held in a bit field inside flags,
    // hence the shift.
    flags = kElementNotQueued << kElementStageShift;
    // The top of the construction stack tells whether the memory itself is building this element,
    // so it must be pushed before the constructor runs. Without the resulting flag, a dying
    // cluster detaches the element but does not delete it.
    if (ownerMemory && ownerMemory->constructionStack.count > 0 &&
        ownerMemory->constructionStack[ownerMemory->constructionStack.count - 1])
        flags |= kElementMemoryOwned;
}

INTERFACEABLE::~INTERFACEABLE()
{
    // The mark is written before the run flag is tested, so an element that skips the cleanup
    // below still reads as destroyed.
    id = kDestroyedMark;
    flags = (flags & ~kElementStageMask) | (kElementNotQueued << kElementStageShift);
    // A free-standing element (no owner) leaves its cluster too: staying would
    // leave the cluster a dangling member. Only a temporary memory's elements
    // touch nothing.
    if (ProcessRunFlag() && (!owner || vMEMORY::IsLive(owner))) {
        // The update's list holds plain pointers: an entry left behind would dangle once this
        // destructor ends.
        if (currentUpdate && currentUpdate->elementList) {
            int32_t i = currentUpdate->elementList->IndexOf(this);
            if (i >= 0)
                currentUpdate->elementList->RemoveAtSwap(i);
        }
        // This has to precede Remove, which sets the cluster field to null and may destroy the
        // cluster, and with it the name id that the key is found by.
        ForgetNameKey(cluster, this);
        CLUSTER::Remove(cluster, this, 1, 0);
        flags = 0;
    }
    id = kDestroyedMark;
}

TYPE_DESC* INTERFACEABLE::GetType() const
{
    return StaticType(ST_INTERFACEABLE);
}

float INTERFACEABLE::Similarity(INTERFACEABLE* other, uint32_t mode)
{
    (void)other;
    // The base class compares nothing: bit 0 of mode decides whether a type without its own
    // comparison counts as a full match or as none. The reduced modes of MemberSimilarity, 9 and
    // 1, both have that bit set and so give 1.
    return (mode & 1) ? 1.0f : 0.0f;
}

float INTERFACEABLE::Compare(INTERFACEABLE* other, uint32_t mode)
{
    (void)other;
    (void)mode;
    // The same score that AttachmentSimilarity charges for a member with no counterpart.
    return -1.0f;
}

int32_t INTERFACEABLE::WriteDumpFields(char* buffer, int32_t size)
{
    (void)buffer;
    (void)size;
    return 0;
}

MEMORY* INTERFACEABLE::GetMemory(const INTERFACEABLE* element)
{
    return element ? vMEMORY::FindMemory(element->owner) : nullptr;
}

uint32_t* INTERFACEABLE::GetStampCounter(const INTERFACEABLE* element)
{
    MEMORY* memory = GetMemory(element);
    // The result points into the memory object itself and is valid for as long as that memory
    // lives.
    return memory ? &memory->stampCounter : nullptr;
}

INTERFACEABLE::CLUSTER* INTERFACEABLE::GetCluster(INTERFACEABLE* element)
{
    // Creates the cluster on first demand, so code that only reads tests element->cluster instead
    // and leaves a lone element without one. The result can still be null, for a null element or a
    // failed creation.
    if (!element)
        return nullptr;
    if (element->cluster)
        return element->cluster;
    MEMORY* memory = GetMemory(element);
    CLUSTER* cluster = CLUSTER::Create(memory);
    if (!cluster)
        return nullptr;
    *cluster->members.Push() = element;
    element->cluster = cluster;
    NameFromDescription(cluster, element);
    // The cluster enters the id index when its element is registered (id other than -1) and the
    // memory does not carry kMemoryNoLock. Destroy later treats a cluster whose clusterId is still
    // -1 differently from a registered one.
    if (element->id != -1 && memory && !(memory->internalFlags & kMemoryNoLock)) {
        if (TYPE_TABLE* table = memory->GetTableFor(ClusterType()))
            table->GetIdIndex()->Insert(cluster, &cluster->clusterId, -1);
    }
    // A relation's printed text replaces the name taken from the description. It is stored as
    // derived, which lets Merge replace it with a saved name and lets IsBare disregard it.
    if (INTERFACEABLE* relation = RelationFacet(element)) {
        if (g_RelationFacetHooks.printText) {
            char text[257];
            text[0] = 0;
            g_RelationFacetHooks.printText(relation, text, static_cast<int32_t>(sizeof(text)));
            // The last byte is forced to zero in case the hook filled the buffer without ending
            // the text, so SetNameText reads at most 256 characters.
            text[256] = 0;
            cluster->SetNameText(text, 1);
        }
    }
    return cluster;
}

const char* INTERFACEABLE::GetName(INTERFACEABLE* element)
{
    if (!element)
        return "";
    // Once there is a cluster its name is the answer, even when empty; the description is no
    // longer consulted. The pointer leads into the cluster's own string and must not be kept
    // across a rename or the end of the cluster.
    if (element->cluster)
        return element->cluster->name.c_str();
    return element->GetDescription();
}

INTERFACEABLE* INTERFACEABLE::GetInterface(INTERFACEABLE* element, const TYPE_DESC* desc)
{
    if (!element)
        return nullptr;
    // In a cluster the search also covers the element's own type, so a hidden element is not found
    // through itself. The type must match exactly; a base type finds nothing.
    if (element->cluster)
        return CLUSTER::FindMember(element->cluster, desc);
    return element->GetType() == desc ? element : nullptr;
}

void INTERFACEABLE::Attach(INTERFACEABLE* element, INTERFACEABLE* other, int additive)
{
    // The cluster is created even if other is null. After the merge other may be gone: when the
    // cluster already has a member of its type, Add merges it into that one and deletes it if its
    // type is memory-owned.
    CLUSTER* cluster = GetCluster(element);
    if (cluster && other)
        CLUSTER::Merge(cluster, other, additive);
}

void INTERFACEABLE::SetName(INTERFACEABLE* element, const char* text)
{
    CLUSTER* cluster = GetCluster(element);
    if (!cluster || !text || !text[0])
        return;
    // The memory finds the cluster's concept by its name, whichever member
    // is named: the name index follows the rename (the former name no
    // longer finds the concept, the new one does).
    TYPE_TABLE* table = nullptr;
    // The indexed concept is found and taken off its old key before SetNameText, which overwrites
    // nameId and with it the means to find that key. Renaming "cat" to "dog" first hands "cat" to
    // another bearer or to nothing, then leads "dog" to this concept.
    INTERFACEABLE* indexed = NameIndexedConcept(element, cluster, &table);
    if (indexed && cluster->HasSavedName())
        LeaveNameKey(table, cluster->nameId, indexed);
    cluster->SetNameText(text, 0);
    if (!indexed)
        return;
    // A name leads to the concept that took it last, as a load leads it to
    // the last concept read with it.
    if (ID_TREE_NODE* node = table->keyMap.Find(cluster->nameId))
        node->value = reinterpret_cast<uintptr_t>(indexed);
    else
        table->keyMap.Insert(cluster->nameId, reinterpret_cast<uintptr_t>(indexed));
}

int32_t INTERFACEABLE::IsBare(const INTERFACEABLE* element)
{
    const CLUSTER* cluster = element->cluster;
    if (!cluster || cluster->members.count == 0)
        return 1;
    // An element alone in its cluster still counts as bare while the cluster has no name or just a
    // derived one. A name given through SetName clears the derived flag and ends this.
    if (cluster->members.count == 1 && cluster->members[0] == element &&
        (cluster->nameId == 0 || (cluster->flags & kClusterDerivedName)))
        return 1;
    return 0;
}

void INTERFACEABLE::Destroy(INTERFACEABLE* element)
{
    if (!element)
        return;
    CLUSTER* cluster = element->cluster;
    // A cleared cluster has no memory left (-1): the element goes alone.
    if (cluster && cluster->memory != ClearedClusterMemory() &&
        ((cluster->flags & kClusterCleared) || cluster->clusterId != -1)) {
        // Destroying one member of a registered cluster takes the whole cluster: its destructor
        // deletes the memory-owned members and merely detaches the others.
        DestroyCluster(cluster);
        return;
    }
    vMEMORY::DeleteElement(element->owner, element, element->GetType());
}

void INTERFACEABLE::NotifyClusterHook(INTERFACEABLE* element)
{
    CLUSTER* cluster = GetCluster(element);
    TYPE_DESC* desc = ClusterType();
    if (cluster && desc && desc->displayHook)
        desc->displayHook(cluster);
}

ELEMENT_FLAG_GUARD::ELEMENT_FLAG_GUARD(INTERFACEABLE* element) : element_(element), saved_(0)
{
    if (element_) {
        // Just the hidden bit is saved, so other flags changed during the guard's life survive its
        // end. Guards may nest: the inner one saves the bit as already set and restores it set,
        // and the outermost makes the element visible again.
        saved_ = element_->flags & kElementHidden;
        element_->flags |= kElementHidden;
    }
}

ELEMENT_FLAG_GUARD::~ELEMENT_FLAG_GUARD()
{
    if (element_)
        element_->flags = (element_->flags & ~kElementHidden) | saved_;
}

//-------------------------------------------------------------------------
// [SECTION] vMEMORY
//-------------------------------------------------------------------------

vMEMORY::vMEMORY()
{
    // The list gets the bare pointer, so the destructor has to take it out again.
    if (MEMORIES_LIST* list = GetMemoriesList())
        *list->Push() = this;
}

// The not-live mark in ownerRegistry identifies a temporary memory. It never enters the memories
// list, and lookups of attached objects stop at the mark instead of reading it as a registry.
vMEMORY::vMEMORY(TEMPORARY_TAG) : ownerRegistry(NotLiveRegistry()), stampCounter(0xFFFFFFFFu) {}

vMEMORY::~vMEMORY()
{
    if (ownerRegistry == NotLiveRegistry())
        return;
    if (MEMORIES_LIST* list = GetMemoriesList()) {
        int32_t i = list->IndexOf(this);
        if (i >= 0)
            list->RemoveRangeOrdered(i, 1);
    }
}

TYPE_DESC* vMEMORY::GetType() const
{
    return StaticType(ST_vMEMORY);
}

TYPE_TABLE* vMEMORY::GetTableFor(const TYPE_DESC* desc)
{
    // The table index means something only for the class that stamped it.
    if (!desc || desc->ownerClassId == 0 || desc->ownerClassId != GetTypeId())
        return nullptr;
    if (desc->tableIndex < 0 || desc->tableIndex >= GetTableCount())
        return nullptr;
    return GetTableByIndex(desc->tableIndex);
}

void vMEMORY::DeleteElement(vMEMORY* object, void* element, TYPE_DESC* desc)
{
    // With no table for the type nothing is deleted and no hook runs. Code that may hold a
    // free-standing element uses DestroyOwnedElement, which falls back on the type's destroy hook.
    if (!object || object == ClearedClusterMemory() || !element)
        return;
    if (TYPE_TABLE* table = object->GetTableFor(desc))
        table->Remove(element);
}

void vMEMORY::DestroyOwnedElement(INTERFACEABLE* element)
{
    if (!element)
        return;
    TYPE_DESC* type = element->GetType();
    vMEMORY* owner = element->owner;
    if (owner && owner != ClearedClusterMemory() && owner->GetTableFor(type)) {
        DeleteElement(owner, element, type);
        return;
    }
    if (type && type->destroyHook)
        type->destroyHook(type, element);
}

void* vMEMORY::FindById(vMEMORY* object, TYPE_DESC* desc, int32_t id, int shift)
{
    (void)shift; // the lexicon relies on the shift whatever the flag (a word form finds its dump's root)
    TYPE_TABLE* table = object ? object->GetTableFor(desc) : nullptr;
    return table ? table->GetIdIndex()->Find(id, 1) : nullptr;
}

void* vMEMORY::FindByNameId(vMEMORY* object, TYPE_DESC* desc, const uint32_t* key)
{
    TYPE_TABLE* table = object ? object->GetTableFor(desc) : nullptr;
    if (!table || !key)
        return nullptr;
    // The key is the checksum of a name, as SetNameText computes it, so two names with equal
    // checksums share one entry. A key that was cleared holds 0 and reads as null.
    return reinterpret_cast<void*>(table->keyMap.FindValue(*key));
}

void vMEMORY::IndexTypeTables(vMEMORY* object)
{
    // The stamps go into the type descriptors, which all objects of the class share, so every
    // memory of one class must keep its tables in the same order. Until a type is stamped for the
    // class, GetTableFor answers null and lookups and deletions through it do nothing.
    for (int32_t i = 0; i < object->GetTableCount(); ++i) {
        TYPE_TABLE* table = object->GetTableByIndex(i);
        if (table && table->type) {
            table->type->tableIndex = i;
            table->type->ownerClassId = object->GetTypeId();
        }
    }
}

int32_t vMEMORY::HasAttached(vMEMORY* object, vMEMORY* other)
{
    if (!object || !other)
        return 0;
    if (other == object)
        return 1;
    OWNER_REGISTRY* registry = object->ownerRegistry;
    if (!registry || registry == NotLiveRegistry())
        return 0;
    // The registry holds one object per type id: a second object of the same type as the attached
    // one gets 0 here, since the pointers differ.
    return registry->FindValue(other->GetTypeId()) == reinterpret_cast<uintptr_t>(other);
}

MEMORY* vMEMORY::FindMemory(vMEMORY* object)
{
    if (!object || object == ClearedClusterMemory())
        return nullptr;
    // A MEMORY answers with itself before its registry is looked at, so even a temporary one is
    // found. Other objects reach their memory through the registry they share with it. The cleared
    // mark is sorted out first, as GetTypeId would read through it.
    if (object->GetTypeId() == MEMORY::kTypeId)
        return static_cast<MEMORY*>(object);
    OWNER_REGISTRY* registry = object->ownerRegistry;
    if (!registry || registry == NotLiveRegistry())
        return nullptr;
    return reinterpret_cast<MEMORY*>(registry->FindValue(MEMORY::kTypeId));
}

vMEMORY* vMEMORY::FindModule(vMEMORY* object, uint32_t typeId)
{
    if (!object || object == ClearedClusterMemory())
        return nullptr;
    if (object->GetTypeId() == typeId)
        return object;
    OWNER_REGISTRY* registry = object->ownerRegistry;
    if (!registry || registry == NotLiveRegistry())
        return nullptr;
    return reinterpret_cast<vMEMORY*>(registry->FindValue(typeId));
}

vMEMORY* vMEMORY::FindMemoryGui(vMEMORY* object)
{
    constexpr uint32_t kMemoryGuiId = 0x3AB48794; // Crc32("MEMORYGUI")
    return FindModule(object, kMemoryGuiId);
}

MEMORIES_LIST* GetMemoriesList()
{
    static MEMORIES_LIST* list = [] {
        int32_t created = 0;
        // The object is found by key for the whole process, and created tells whether this call
        // allocated it. An existing list is taken as it stands: constructing it again would lose
        // the memories already entered. On failure null is kept, which the vMEMORY constructor and
        // destructor both allow for.
        void* object = GetOrAllocateGlobalModuleObject(Crc32("Memories", -1, 0),
                                                       static_cast<int32_t>(sizeof(MEMORIES_LIST)), &created);
        if (object && created)
            return new (object) MEMORIES_LIST();
        return static_cast<MEMORIES_LIST*>(object);
    }();
    return list;
}

//-------------------------------------------------------------------------
// [SECTION] INTERFACEABLE::CLUSTER
//-------------------------------------------------------------------------

INTERFACEABLE::CLUSTER* INTERFACEABLE::CLUSTER::Create(vMEMORY* memory)
{
    return CreateElement<CLUSTER>(ClusterType(), memory);
}

void INTERFACEABLE::CLUSTER::SetNameText(const char* text, int derived)
{
    // The text must not be null. The name map is not touched here, so a concept that can be found
    // by name is renamed through INTERFACEABLE::SetName.
    int32_t length = static_cast<int32_t>(std::strlen(text));
    name.Assign(text, length);
    // Only the first 255 bytes enter the id while the name keeps the full text: two 300-byte names
    // that differ after byte 255 get the same nameId.
    nameId = Crc32(text, length < 255 ? length : 255, 0);
    if (derived)
        flags |= kClusterDerivedName;
    else
        flags &= ~kClusterDerivedName;
}

INTERFACEABLE* INTERFACEABLE::CLUSTER::FindMember(CLUSTER* cluster, const TYPE_DESC* desc, int32_t* outIndex)
{
    if (!cluster || !ProcessRunFlag() || !desc)
        return nullptr;
    for (int32_t i = cluster->members.count - 1; i >= 0; --i) {
        INTERFACEABLE* member = cluster->members[i];
        // ~CLUSTER sets a member's cluster to null before taking it off the list, so such a member
        // is on its way out and must not be handed to anyone.
        if (!member->cluster || member->IsHidden())
            continue;
        if (member->GetType() == desc) {
            // The index is written on success alone; on a null result the caller's variable keeps
            // its former value.
            if (outIndex)
                *outIndex = i;
            return member;
        }
    }
    return nullptr;
}

int32_t INTERFACEABLE::CLUSTER::Add(CLUSTER* cluster, INTERFACEABLE* element)
{
    // Keeps a cluster to one visible member per type. The result is 1 when the element was merged
    // into the member already there, and 0 when it joined, or already was in, the cluster.
    TYPE_DESC* type = element->GetType();
    INTERFACEABLE* survivor = nullptr;
    // FindMember would not do here: it could return the element itself when that is already a
    // member, and the element would then be merged into itself.
    for (int32_t i = cluster->members.count - 1; i >= 0; --i) {
        INTERFACEABLE* member = cluster->members[i];
        if (member != element && member->cluster && !member->IsHidden() && member->GetType() == type) {
            survivor = member;
            break;
        }
    }
    if (survivor) {
        // An element that comes without a cluster brings no weight record, so a default one is
        // added for it. For an element from another cluster, Merge combines that cluster's weight
        // once for all its members.
        if (!element->cluster)
            cluster->weight.Combine(WEIGHT_RECORD{}, 1, 1);
        // Only a registered identifier passes to the survivor: taking an
        // unregistered -1 (or a destroyed mark) would cost it its identity.
        if (element->id >= 0 && element->id < survivor->id) {
            // The lower identifier wins. If element 12 is absorbed by survivor 40, the entry for
            // 12 is made to lead to the survivor, whose id becomes 12, so what refers to 12 still
            // finds it.
            vMEMORY* owner = survivor->owner;
            TYPE_TABLE* table = owner && owner != ClearedClusterMemory() ? owner->GetTableFor(type) : nullptr;
            if (table && table->idIndex)
                table->idIndex->SetEntry(element->id, survivor);
            survivor->id = element->id;
        }
        // MergeFrom runs with the newer of the two stamps in place. Afterwards a survivor that has
        // a memory takes that memory's current counter instead.
        if (element->versionStamp > survivor->versionStamp)
            survivor->versionStamp = element->versionStamp;
        survivor->MergeFrom(element);
        if (uint32_t* counter = GetStampCounter(survivor))
            survivor->versionStamp = *counter;
        // From here the caller must not touch an element of a memory-owned type. Other types are
        // left alive, in whatever cluster they had.
        if (type && type->memoryOwned)
            vMEMORY::DeleteElement(element->owner, element, type);
        return 1;
    }
    // Leaving the old cluster comes first, since an element belongs to one cluster at a time. If
    // it was the last member there, Remove destroys that cluster, which is how the source of a
    // merge ends.
    if (element->cluster && element->cluster != cluster)
        Remove(element->cluster, element, 0, 0);
    if (element->cluster != cluster) {
        *cluster->members.Push() = element;
        element->cluster = cluster;
    }
    if (cluster->name.Length() == 0)
        NameFromDescription(cluster, element);
    return 0;
}

void INTERFACEABLE::CLUSTER::Remove(CLUSTER* cluster, INTERFACEABLE* element, int notify, int destroy)
{
    if (!cluster || !ProcessRunFlag() || !element)
        return;
    int32_t i = cluster->members.IndexOf(element);
    element->cluster = nullptr;
    if (i < 0)
        return;
    cluster->members.RemoveAtSwap(i);
    // An empty cluster does not live on, so callers must not rely on the cluster after Remove.
    // While kClusterClearing is set its destructor is already running, and a second destruction
    // has to be held back.
    if (cluster->members.count == 0) {
        if (!(cluster->flags & kClusterClearing))
            DestroyCluster(cluster);
        return;
    }
    // The members left lose the concept that stood for them.
    if (element->GetType() == StaticType(ST_CONCEPT))
        ForgetKeptIsA();
    if (notify) {
        // The member that left may have been the one that pinned the cluster, so the flag is
        // worked out again from those that remain.
        cluster->flags &= ~kClusterPinned;
        for (INTERFACEABLE* member : cluster->members)
            if (member->PinsCluster())
                cluster->flags |= kClusterPinned;
        // The count is read again at each step, so a callback that shortens the list does not send
        // the loop past its end.
        for (int32_t m = 0; m < cluster->members.count; ++m)
            cluster->members[m]->OnClusterChanged();
    }
    // Through the owner's table: a bare destroy hook would leave the table
    // holding a given-back cell.
    if (destroy)
        vMEMORY::DestroyOwnedElement(element);
}

void INTERFACEABLE::CLUSTER::Merge(CLUSTER* target, INTERFACEABLE* element, int additive)
{
    CLUSTER* source = element->cluster;
    if (source == target)
        return;
    if (!source) {
        Add(target, element);
    } else {
        // Saved now because moving the last member destroys the source, whose destructor resets
        // its weight.
        WEIGHT_RECORD kept = source->weight;
        // A saved name of the source wins over a missing or derived one; between two saved names
        // the lower cluster id decides. Source 7 "dog" merged into target 20 "hound" gives "dog";
        // merged the other way round, the cluster also ends as "dog".
        if (source->HasSavedName() &&
            (target->name.Length() == 0 || (target->flags & kClusterDerivedName) || source->clusterId < target->clusterId)) {
            target->name.Assign(source->name.c_str(), source->name.Length());
            target->nameId = source->nameId;
            target->flags &= ~kClusterDerivedName;
        }
        if (source->clusterId < target->clusterId) {
            MEMORY* memory = vMEMORY::FindMemory(target->memory);
            TYPE_TABLE* table = memory ? memory->GetTableFor(ClusterType()) : nullptr;
            if (table && table->idIndex)
                table->idIndex->SetEntry(source->clusterId, target);
            target->clusterId = source->clusterId;
        }
        // Entered in the memory's pending list, not only flagged: a flag alone
        // would keep the target from ever being listed.
        if ((source->flags & kClusterPending) || (target->flags & kClusterPending))
            SetPending(target, 1);
        // 0xFFFFFFFF means that no colour was set, so a set colour on one side passes unmixed.
        if (source->colour != 0xFFFFFFFFu) {
            if (target->colour == 0xFFFFFFFFu) {
                target->colour = source->colour;
            } else {
                // The top byte stays the target's, and the other three are averaged one by one,
                // rounding down: 0xFF204060 with 0xFF406080 gives 0xFF305070.
                uint32_t mixed = target->colour & 0xFF000000u;
                for (int shift = 0; shift < 24; shift += 8) {
                    uint32_t a = (target->colour >> shift) & 0xFF;
                    uint32_t b = (source->colour >> shift) & 0xFF;
                    mixed |= ((a + b) / 2) << shift;
                }
                target->colour = mixed;
            }
        }
        // Add takes members out of the source while this loop runs, so it walks over a copy of the
        // list, last member first.
        DYN_ARRAY<INTERFACEABLE*> moving;
        moving.Reserve(source->members.count > 0 ? source->members.count : 1);
        for (int32_t i = source->members.count - 1; i >= 0; --i)
            *moving.Push() = source->members[i];
        int absorbed = 0;
        for (INTERFACEABLE* member : moving) {
            if (Add(target, member))
                absorbed = 1;
            // The source emptied and went back to its pool.
            if (source->flags & kClusterCleared)
                break;
        }
        // The weights are always summed, but the levels add up only if the caller asked for it and
        // at least one member was absorbed. Otherwise the higher level stands.
        target->weight.Combine(kept, additive && absorbed, 1);
    }
    target->flags &= ~kClusterPinned;
    for (INTERFACEABLE* member : target->members)
        if (member->PinsCluster())
            target->flags |= kClusterPinned;
    for (int32_t m = 0; m < target->members.count; ++m)
        target->members[m]->OnClusterChanged();
}

void INTERFACEABLE::CLUSTER::SetPending(CLUSTER* cluster, int on)
{
    if (!cluster)
        return;
    MEMORY* memory = vMEMORY::FindMemory(cluster->memory);
    if (on) {
        // The flag and the list change together: testing the flag first keeps a cluster from being
        // listed twice. Without a memory, just the flag is kept.
        if (cluster->flags & kClusterPending)
            return;
        if (memory)
            *memory->pendingClusters.Push() = cluster;
        cluster->flags |= kClusterPending;
    } else {
        if (!(cluster->flags & kClusterPending))
            return;
        if (memory) {
            int32_t i = memory->pendingClusters.IndexOf(cluster);
            if (i >= 0)
                memory->pendingClusters.RemoveAtSwap(i);
        }
        cluster->flags &= ~kClusterPending;
    }
}

INTERFACEABLE::CLUSTER::~CLUSTER()
{
    clusterId = -1;
    // Tells Remove that this cluster is already being destroyed, in case a member's destruction
    // leads back to it.
    flags |= kClusterClearing;
    if (ProcessRunFlag()) {
        // Must come before the memory field is replaced below, as the pending list is reached
        // through it; the list would otherwise keep a dead cluster.
        SetPending(this, 0);
        for (int32_t i = members.count - 1; i >= 0; --i) {
            // Deleting a member can shorten the list behind the loop's back, so the index is
            // brought back into range before it is used.
            if (i >= members.count)
                i = members.count - 1;
            if (i < 0)
                break;
            INTERFACEABLE* member = members[i];
            if (member->cluster) {
                // With the field null, the member's own destructor finds no cluster to leave and
                // does not change this list. It can no longer reach the cluster's name id either,
                // which is why the name key is forgotten here, before the deletion.
                member->cluster = nullptr;
                TYPE_DESC* type = member->GetType();
                // Both conditions count: the type must be one that memories own, and this very
                // element must have been built by a memory. Anything else belongs to someone else
                // and is just detached.
                if (type && type->memoryOwned && (member->flags & kElementMemoryOwned)) {
                    ForgetNameKey(this, member);
                    vMEMORY::DeleteElement(member->owner, member, type);
                }
            }
            if (flags & kClusterCleared)
                break;
            members.RemoveAtSwap(i);
        }
    }
    flags = (flags & ~kClusterClearing) | kClusterCleared;
    weight = WEIGHT_RECORD{};
    // The mark and kClusterCleared stay behind for code that still holds the pointer: Destroy,
    // DestroyCluster and ForgetNameKey test for the mark before using the memory.
    memory = ClearedClusterMemory();
    // name and members release their storage with their own destructors.
}

void INTERFACEABLE::CLUSTER::RefreshRelation(CLUSTER* cluster)
{
    if (!cluster || !g_RelationFacetHooks.refreshPower)
        return;
    if (INTERFACEABLE* relation = FindMember(cluster, StaticType(ST_RELATION)))
        g_RelationFacetHooks.refreshPower(relation);
}

//-------------------------------------------------------------------------
// [SECTION] Weights and colours
//-------------------------------------------------------------------------

void WEIGHT_RECORD::Combine(const WEIGHT_RECORD& other, int additive, uint16_t factor)
{
    // With factor 1, weight 3 at level 2 combined with weight 2 at level 1 gives weight 5. The
    // additive level is 2 + 1 + 1 = 4, which keeps the weight one above the level; without
    // additive the level stays 2. A negative sum is cut to 0.
    float w = weight + static_cast<float>(factor) * other.weight;
    weight = w < 0.0f ? 0.0f : w;
    if (additive)
        level = static_cast<uint16_t>(level + factor * other.level + 1);
    else
        level = level > other.level ? level : static_cast<uint16_t>(factor * other.level);
}

uint16_t INTERFACEABLE::GetInstanceLevel(const INTERFACEABLE* element)
{
    return element->cluster ? element->cluster->weight.level : 0;
}

int32_t INTERFACEABLE::IsLevelZero(const INTERFACEABLE* element)
{
    return GetInstanceLevel(element) == 0;
}

float INTERFACEABLE::GetTag(const INTERFACEABLE* element)
{
    // The 16-bit tag is scaled to 0..1. An element without a cluster counts as full, which matches
    // the 0xFFFF used by TagNotAbove.
    return element->cluster ? element->cluster->weight.tag / 65535.0f : 1.0f;
}

int32_t INTERFACEABLE::TagNotAbove(const INTERFACEABLE* element, const INTERFACEABLE* other)
{
    uint16_t own = element->cluster ? element->cluster->weight.tag : 0xFFFF;
    uint16_t theirs = other->cluster ? other->cluster->weight.tag : 0xFFFF;
    // Answers whether other's tag is at most the element's, equality included. Against an own tag
    // of 100, an element with no cluster (65535) gives 0.
    return theirs <= own;
}

void INTERFACEABLE::SetWeight(INTERFACEABLE* element, float w)
{
    CLUSTER* cluster = element->cluster;
    // A weight of 1 is not worth a cluster: a lone element is then left as it is.
    if (w != 1.0f && !cluster)
        cluster = GetCluster(element);
    if (!cluster)
        return;
    // A negative weight is cut to 0 with the level kept: read through the
    // level rule it would wrap to a level of 65535.
    if (static_cast<float>(cluster->weight.level) < w || w < 0.0f) {
        // A weight above the level is stored as given and the level stays: at level 4, setting 6
        // gives weight 6, level 4.
        cluster->weight.weight = w < 0.0f ? 0.0f : w;
    } else {
        // A weight that no longer exceeds the level pulls the level down and becomes whole, so
        // that it is again one above it. At level 4, setting 2.5 gives n = 1, hence weight 2 and
        // level 1. Setting 0 gives level 0 and weight 1.
        uint16_t n = w == 0.0f ? 0 : static_cast<uint16_t>(static_cast<int32_t>(w - 1.0f));
        cluster->weight.weight = static_cast<float>(n) + 1.0f;
        cluster->weight.level = n;
    }
    CLUSTER::RefreshRelation(cluster);
}

void INTERFACEABLE::AddWeight(INTERFACEABLE* element, float x)
{
    // The sum follows SetWeight's level rule: adding -1 to weight 5 at level 4 asks for 4, which
    // gives weight 4 and level 3.
    SetWeight(element, GetWeight(element) + x);
}

void INTERFACEABLE::SetInstanceLevel(INTERFACEABLE* element, int32_t level, int force)
{
    CLUSTER* cluster = element->cluster;
    // Level 0 or below creates no cluster, as an element without one already reads as level 0.
    if (level > 0)
        cluster = GetCluster(element);
    if (!cluster)
        return;
    // The weight must stay above the level. Setting level 5 on weight 3 raises the weight to 6,
    // while weight 10 is kept unless force is given, which sets it to 6 as well.
    if (force || static_cast<float>(static_cast<uint16_t>(level)) >= cluster->weight.weight) {
        int32_t w = level + 1;
        cluster->weight.weight = w < 0 ? 0.0f : static_cast<float>(w);
    }
    cluster->weight.level = static_cast<uint16_t>(level);
    CLUSTER::RefreshRelation(cluster);
}

void INTERFACEABLE::SetWeightRecord(INTERFACEABLE* element, const WEIGHT_RECORD& record)
{
    CLUSTER* cluster = GetCluster(element);
    if (!cluster)
        return;
    // The record is copied as it is, without the rule that ties weight and level together, so the
    // caller answers for their agreement.
    cluster->weight = record;
    INTERFACEABLE* relation = GetFacet(element, StaticType(ST_RELATION));
    if (relation && g_RelationFacetHooks.refreshPower)
        g_RelationFacetHooks.refreshPower(relation);
}

WEIGHT_RECORD* INTERFACEABLE::GetWeightRecord(INTERFACEABLE* element)
{
    CLUSTER* cluster = GetCluster(element);
    // Points into the cluster and is valid while that lives. Changes made through it do not
    // refresh the relation, unlike those made through the setters.
    return cluster ? &cluster->weight : nullptr;
}

void INTERFACEABLE::SetColor(INTERFACEABLE* element, uint32_t colour)
{
    // Setting 0xFFFFFFFF removes the colour, and GetColor goes back to computing one.
    if (CLUSTER* cluster = GetCluster(element))
        cluster->colour = colour;
}

uint32_t INTERFACEABLE::GetColor(INTERFACEABLE* element)
{
    if (element->cluster && element->cluster->colour != 0xFFFFFFFFu)
        return element->cluster->colour;
    return ComputeColor(element, g_ElementColourValueAmount, g_ElementColourSaturationAmount);
}

uint32_t INTERFACEABLE::ComputeColor(const INTERFACEABLE* element, float valueAmount, float saturationAmount)
{
    // Members of one cluster share its id and so its colour; a lone element's computed colour can
    // change when it gets a cluster.
    int32_t k = element->cluster ? element->cluster->clusterId : element->id;
    // The bytes are laid out from the lowest up by hand, so the checksum, and the colour with it,
    // does not depend on the machine's byte order.
    uint8_t bytes[4] = {static_cast<uint8_t>(k), static_cast<uint8_t>(k >> 8), static_cast<uint8_t>(k >> 16),
                        static_cast<uint8_t>(k >> 24)};
    // The top byte becomes FF and each other channel at least 128 before the shift, which keeps
    // dark colours out of its input.
    uint32_t colour = Crc32(bytes, 4, 0) | 0xFF808080u;
    return ColourShiftHsv(colour, 0.0f, saturationAmount, valueAmount);
}

//-------------------------------------------------------------------------
// [SECTION] Similarity
//-------------------------------------------------------------------------

namespace {

// A comparison of a pair already under way further up takes the reduced mode.
float MemberSimilarity(INTERFACEABLE* m, INTERFACEABLE* n, uint32_t mode)
{
    if ((m->flags | n->flags) & kElementSimilarityInProgress) {
        // A mode without bit 0x4 passes unchanged, so 3 stays 3. With that bit, bit 0x8 alone is
        // carried over beside bit 0: 0x0D becomes 9 and 0x05 becomes 1.
        uint32_t reduced = !(mode & 0x4) ? mode : ((mode & 0x8) ? 9u : 1u);
        return m->Similarity(n, reduced);
    }
    // Both flags were clear when tested above, so clearing them after the call restores the former
    // state. They must span the whole call, as a nested comparison that comes back here detects
    // the loop by them.
    m->flags |= kElementSimilarityInProgress;
    n->flags |= kElementSimilarityInProgress;
    float result = m->Similarity(n, mode);
    m->flags &= ~kElementSimilarityInProgress;
    n->flags &= ~kElementSimilarityInProgress;
    return result;
}

} // namespace

float INTERFACEABLE::ComputeSimilarity(INTERFACEABLE* a, INTERFACEABLE* b, uint32_t mode)
{
    if (a == b)
        return 1.0f;
    CLUSTER* ca = a->cluster;
    CLUSTER* cb = b->cluster;
    if (ca) {
        if (cb == ca)
            return 1.0f;
        if (cb) {
            float total = 0.0f;
            int32_t matched = 0;
            for (int32_t i = 0; i < ca->members.count; ++i) {
                INTERFACEABLE* m = ca->members[i];
                if (m->IsHidden())
                    continue;
                if (INTERFACEABLE* n = CLUSTER::FindMember(cb, m->GetType())) {
                    total += MemberSimilarity(m, n, mode);
                    matched += 1;
                }
            }
            // The divisor counts the types of both clusters with each matched pair once. With 3
            // and 4 members, 2 matches and scores of 1 and 0.5, the result is 1.5 / 5 = 0.3.
            // Hidden members are not matched but still count here.
            int32_t denominator = ca->members.count + cb->members.count - matched;
            return denominator > 0 ? total / static_cast<float>(denominator) : 0.0f;
        }
        INTERFACEABLE* m = CLUSTER::FindMember(ca, b->GetType());
        // The lone element counts as a cluster of one, so the divisor is just the larger side's
        // member count: a score of 0.8 against 4 members gives 0.2.
        return m ? MemberSimilarity(m, b, mode) / static_cast<float>(ca->members.count) : 0.0f;
    }
    if (cb) {
        INTERFACEABLE* n = CLUSTER::FindMember(cb, a->GetType());
        return n ? a->Similarity(n, mode) / static_cast<float>(cb->members.count) : 0.0f;
    }
    return a->GetType() == b->GetType() ? a->Similarity(b, mode) : 0.0f;
}

float INTERFACEABLE::AttachmentSimilarity(INTERFACEABLE* a, INTERFACEABLE* b, uint32_t mode)
{
    // Unlike ComputeSimilarity, this creates a cluster for a when it has none; b is left as it is.
    CLUSTER* ca = GetCluster(a);
    CLUSTER* cb = b->cluster;
    if (!ca)
        return -1.0f;
    if (cb) {
        float total = 0.0f;
        int32_t matched = 0;
        for (int32_t i = 0; i < ca->members.count; ++i) {
            INTERFACEABLE* m = ca->members[i];
            if (m->IsHidden())
                continue;
            if (INTERFACEABLE* n = CLUSTER::FindMember(cb, m->GetType())) {
                total += m->Compare(n, mode);
                matched += 1;
            } else {
                // A member of a without a counterpart costs a full point, whereas one that only b
                // has merely widens the divisor. With 3 members against 2, matches of 1 and 0.5
                // and one missing, the result is (1.5 - 1) / 3, about 0.17.
                total += -1.0f;
            }
        }
        int32_t denominator = cb->members.count + ca->members.count - matched;
        return denominator > 0 ? total / static_cast<float>(denominator) : -1.0f;
    }
    INTERFACEABLE* m = CLUSTER::FindMember(ca, b->GetType());
    return m ? m->Compare(b, mode) / static_cast<float>(ca->members.count) : -1.0f;
}

int32_t ElementIdOf(const void* element)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // The id is read at a fixed offset from an untyped pointer, so that pointer must address the
    // INTERFACEABLE part itself, not a derived object that keeps this base elsewhere.
    constexpr size_t offset = offsetof(INTERFACEABLE, id);
#pragma GCC diagnostic pop
    // A null pointer gives the same mark that a destroyed element carries in its id, so one test
    // covers both cases.
    int32_t id = kDestroyedMark;
    if (element)
        std::memcpy(&id, static_cast<const char*>(element) + offset, sizeof(id));
    return id;
}
