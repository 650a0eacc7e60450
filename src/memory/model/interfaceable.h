// Interfaceable elements, memory-like objects and clusters: the base of every
// object that lives in a memory, and the cluster that groups the elements that
// are one entity seen through several types (one live element per type).
//
// Index of this file:
// [SECTION] Process run flag and constants
// [SECTION] Weight record
// [SECTION] INTERFACEABLE
// [SECTION] vMEMORY
// [SECTION] INTERFACEABLE::CLUSTER
//
// No lock of its own: every operation runs under the memory lock of the
// element's memory. Cluster operations do nothing while the process run flag
// is clear (teardown), so destructors that run then neither search nor destroy.
#pragma once

#include "core/compact_pointer.h"
#include "core/dyn_array.h"
#include "core/id_tree.h"
#include "core/text.h"
#include "memory/model/cluster_members.h"
#include "memory/model/cluster_name.h"
#include "memory/model/type_registry.h"

#include <cstdint>

struct INTERFACEABLE;
struct MEMORY;
struct MEMORY_UPDATE;

//-------------------------------------------------------------------------
// [SECTION] Process run flag and constants
//-------------------------------------------------------------------------

// Set while the process runs; cleared at teardown. Read at every cluster
// look-up, so it is read in place.
extern int32_t g_ProcessRunFlag;
inline int32_t ProcessRunFlag()
{
    return g_ProcessRunFlag;
}
void SetProcessRunFlag(int32_t on);

constexpr int32_t kDestroyedMark = static_cast<int32_t>(0xDE517073);

// Element flag bits.
constexpr uint32_t kElementSimilarityInProgress = 0x1;
constexpr uint32_t kElementHidden = 0x2;
constexpr uint32_t kElementMemoryOwned = 0x4;
constexpr uint32_t kElementStageShift = 4;
constexpr uint32_t kElementStageMask = 0x1F0;
constexpr uint32_t kElementNotQueued = 0x1F;
constexpr uint32_t kElementSlotShift = 9;

// The shared "no description" text: code tests it by address.
extern const char* const kNoDescription;

// What clusters need of a member's relation facet: its text form (the
// cluster's derived name) and the refresh of its power after a weight change.
// The relation records install them; unset, clusters do neither.
struct RELATION_FACET_HOOKS {
    int32_t (*printText)(INTERFACEABLE* relation, char* buffer, int32_t size) = nullptr;
    void (*refreshPower)(INTERFACEABLE* relation) = nullptr;
};
extern RELATION_FACET_HOOKS g_RelationFacetHooks;

//-------------------------------------------------------------------------
// [SECTION] Weight record
//-------------------------------------------------------------------------

// 8 bytes, also the dump's 64-bit "m" value of a cluster.
struct WEIGHT_RECORD {
    uint16_t level = 0;
    uint16_t tag = 0xFFFF; // fixed point, 65535 = 1.0
    float weight = 1.0f;

    void Combine(const WEIGHT_RECORD& other, int additive, uint16_t factor);
};
static_assert(sizeof(WEIGHT_RECORD) == 8, "the dump packs the record in 64 bits");

//-------------------------------------------------------------------------
// [SECTION] INTERFACEABLE
//-------------------------------------------------------------------------

struct INTERFACEABLE {
    struct CLUSTER;

    CLUSTER* cluster = nullptr;
    int32_t id = -1;
    uint32_t versionStamp = 0;
    // Compact addresses (half a word each): a million relations carry them.
    // A creation fails rather than make an element whose owner or update
    // the table of compact addresses cannot name (CreateElement).
    COMPACT_POINTER<vMEMORY> owner{};
    COMPACT_POINTER<MEMORY_UPDATE> currentUpdate{};
    uint32_t flags;

    explicit INTERFACEABLE(vMEMORY* ownerMemory);
    INTERFACEABLE(const INTERFACEABLE&) = delete;
    INTERFACEABLE& operator=(const INTERFACEABLE&) = delete;
    virtual ~INTERFACEABLE();

    // Virtual operations, base behaviour.
    virtual TYPE_DESC* GetType() const;
    virtual void OnClusterChanged() {}
    virtual void MergeFrom(INTERFACEABLE* other) { (void)other; }
    virtual float Similarity(INTERFACEABLE* other, uint32_t mode);
    virtual float Compare(INTERFACEABLE* other, uint32_t mode);
    // Writes the member's own dump fields into buffer; characters written.
    virtual int32_t WriteDumpFields(char* buffer, int32_t size);
    virtual const char* GetDescription() const { return kNoDescription; }
    virtual int32_t IsWrittenWithCluster() const { return 1; }
    virtual int32_t PinsCluster() const { return 0; }
    // An inheritance from this element's entity to the former parent's was
    // removed; each attachment type decides what that means to it.
    virtual void OnParentDetached(INTERFACEABLE* formerParent) { (void)formerParent; }
    // The concept of this element's entity got its first parent: this is the
    // same-type member of that parent's cluster (or the parent itself), from
    // which an attachment type may take over data.
    virtual void OnParentMatched(INTERFACEABLE* counterpart) { (void)counterpart; }

    uint32_t GetStage() const { return (flags & kElementStageMask) >> kElementStageShift; }
    int32_t IsHidden() const { return (flags & kElementHidden) != 0; }

    // Cluster access.
    static MEMORY* GetMemory(const INTERFACEABLE* element);
    static uint32_t* GetStampCounter(const INTERFACEABLE* element);
    static CLUSTER* GetCluster(INTERFACEABLE* element);
    static const char* GetName(INTERFACEABLE* element);
    static INTERFACEABLE* GetInterface(INTERFACEABLE* element, const TYPE_DESC* desc);
    static void Attach(INTERFACEABLE* element, INTERFACEABLE* other, int additive);
    static void SetName(INTERFACEABLE* element, const char* text);
    static int32_t IsBare(const INTERFACEABLE* element);
    static void Destroy(INTERFACEABLE* element);
    static void NotifyClusterHook(INTERFACEABLE* element);

    // Weights and colours.
    static uint16_t GetInstanceLevel(const INTERFACEABLE* element);
    static int32_t IsLevelZero(const INTERFACEABLE* element);
    static float GetWeight(const INTERFACEABLE* element);
    static float GetTag(const INTERFACEABLE* element);
    static int32_t TagNotAbove(const INTERFACEABLE* element, const INTERFACEABLE* other);
    static void SetWeight(INTERFACEABLE* element, float w);
    static void AddWeight(INTERFACEABLE* element, float x);
    static void SetInstanceLevel(INTERFACEABLE* element, int32_t level, int force);
    static void SetWeightRecord(INTERFACEABLE* element, const WEIGHT_RECORD& record);
    static WEIGHT_RECORD* GetWeightRecord(INTERFACEABLE* element);
    static void SetColor(INTERFACEABLE* element, uint32_t colour);
    static uint32_t GetColor(INTERFACEABLE* element);
    static uint32_t ComputeColor(const INTERFACEABLE* element, float valueAmount, float saturationAmount);

    // Similarity over matching attachments and attachment comparison.
    static float ComputeSimilarity(INTERFACEABLE* a, INTERFACEABLE* b, uint32_t mode);
    static float AttachmentSimilarity(INTERFACEABLE* a, INTERFACEABLE* b, uint32_t mode);
    // Weight of b's cluster over weight of a's, at most 1.0; 0 when a weighs
    // nothing (concept_queries.cpp).
    static float WeightRatio(const INTERFACEABLE* a, const INTERFACEABLE* b);
};

// The identifier word of an element that may have been destroyed: its cell
// stays in its pool with the destroyed mark, but the object is gone, so the
// word is read as bytes, never through the object. kDestroyedMark for null.
int32_t ElementIdOf(const void* element);
inline bool IsDestroyedElement(const void* element)
{
    return !element || ElementIdOf(element) == kDestroyedMark;
}

// The panels' colour parameters, at their start values.
extern float g_ElementColourValueAmount;
extern float g_ElementColourSaturationAmount;

// Hides an element from cluster lookups for one scope; restores the saved bit.
class ELEMENT_FLAG_GUARD {
public:
    explicit ELEMENT_FLAG_GUARD(INTERFACEABLE* element);
    ~ELEMENT_FLAG_GUARD();
    ELEMENT_FLAG_GUARD(const ELEMENT_FLAG_GUARD&) = delete;
    ELEMENT_FLAG_GUARD& operator=(const ELEMENT_FLAG_GUARD&) = delete;

private:
    INTERFACEABLE* element_;
    uint32_t saved_;
};

//-------------------------------------------------------------------------
// [SECTION] vMEMORY
//-------------------------------------------------------------------------

// Owner registry: type identifier -> sibling object (filled by the memory
// panels).
using OWNER_REGISTRY = ID_TREE;
// In place of a registry: an object that is not a live memory. (A function,
// not a constant: the static type registrations run before the dynamic
// initialisation of ordinary globals.)
inline OWNER_REGISTRY* NotLiveRegistry()
{
    return reinterpret_cast<OWNER_REGISTRY*>(~uintptr_t{0});
}

struct vMEMORY {
    OWNER_REGISTRY* ownerRegistry = nullptr;
    DYN_ARRAY<TYPE_DESC*> constructionStack;
    uint32_t stampCounter = 0;

    struct TEMPORARY_TAG {};

    // A live object joins the process-wide list "Memories".
    vMEMORY();
    // A temporary: not live, joins no list.
    explicit vMEMORY(TEMPORARY_TAG);
    vMEMORY(const vMEMORY&) = delete;
    vMEMORY& operator=(const vMEMORY&) = delete;

    virtual uint32_t GetTypeId() const { return 0; }
    virtual ~vMEMORY();
    virtual const char* GetPluginName() const { return nullptr; }
    virtual MEMORY* GetMemorySelf() { return nullptr; }
    virtual void UpdateStep() {}
    virtual int32_t IsValid() const { return ownerRegistry != NotLiveRegistry(); }
    virtual TYPE_DESC* GetType() const;
    virtual TYPE_TABLE* GetTableByIndex(int32_t index) { (void)index; return nullptr; }
    virtual int32_t GetTableCount() const { return 0; }
    // Whether UpdateStep leaves every memory as it found it or notes its own
    // changes (MEMORY::NoteChange); an UpdateStep that may change a memory
    // without noting it answers false.
    virtual bool UpdateStepNotesChanges() const { return true; }

    static int32_t IsLive(const vMEMORY* object)
    {
        return object && object->ownerRegistry != NotLiveRegistry() && object->stampCounter != 0xFFFFFFFFu;
    }
    // The object's table of the type, or null when it holds none.
    TYPE_TABLE* GetTableFor(const TYPE_DESC* desc);
    static void DeleteElement(vMEMORY* object, void* element, TYPE_DESC* desc);
    // Destroys an element through its owner's table of its type, so that no
    // table keeps it; with no such table, through its type's destroy hook.
    static void DestroyOwnedElement(INTERFACEABLE* element);
    static void* FindById(vMEMORY* object, TYPE_DESC* desc, int32_t id, int shift);
    static void* FindByNameId(vMEMORY* object, TYPE_DESC* desc, const uint32_t* key);
    static void IndexTypeTables(vMEMORY* object);
    static int32_t HasAttached(vMEMORY* object, vMEMORY* other);
    static MEMORY* FindMemory(vMEMORY* object);
    static vMEMORY* FindMemoryGui(vMEMORY* object);
    // The module of the object's registry under the type id (the object itself
    // when it has that id), or null.
    static vMEMORY* FindModule(vMEMORY* object, uint32_t typeId);
};

// The process-wide list of live memory-like objects (store object "Memories").
using MEMORIES_LIST = DYN_ARRAY<vMEMORY*>;
MEMORIES_LIST* GetMemoriesList();

//-------------------------------------------------------------------------
// [SECTION] INTERFACEABLE::CLUSTER
//-------------------------------------------------------------------------

constexpr uint32_t kClusterCleared = 0x1;
constexpr uint32_t kClusterPending = 0x2;
constexpr uint32_t kClusterPinned = 0x4;
constexpr uint32_t kClusterDerivedName = 0x8;
// Run-time bit: the cluster's clear is under way, so a member leaving during
// it must not destroy the cluster a second time.
constexpr uint32_t kClusterClearing = 0x80000000u;
// The memory of a cleared cluster.
inline vMEMORY* ClearedClusterMemory()
{
    return reinterpret_cast<vMEMORY*>(~uintptr_t{0});
}

// 64 bytes, a cache line's size: a large memory holds tens of thousands of
// clusters, and the batch reads a cluster's weight for every relation walked.
struct INTERFACEABLE::CLUSTER {
    int32_t slot = -1; // first word: the table's slot store
    uint32_t nameId = 0;
    CLUSTER_MEMBERS<INTERFACEABLE*> members;
    CLUSTER_NAME name;
    WEIGHT_RECORD weight;
    int32_t clusterId = -1;
    uint32_t colour = 0xFFFFFFFFu; // none set
    uint32_t flags = 0;
    vMEMORY* memory;

    explicit CLUSTER(vMEMORY* clusterMemory) : memory(clusterMemory) {}
    CLUSTER(const CLUSTER&) = delete;
    CLUSTER& operator=(const CLUSTER&) = delete;
    // Clear: destroys memory-owned members and releases the storage.
    ~CLUSTER();

    static CLUSTER* Create(vMEMORY* memory);
    static INTERFACEABLE* FindMember(CLUSTER* cluster, const TYPE_DESC* desc, int32_t* outIndex = nullptr);
    static int32_t Add(CLUSTER* cluster, INTERFACEABLE* element);
    static void Remove(CLUSTER* cluster, INTERFACEABLE* element, int notify, int destroy);
    static void Merge(CLUSTER* target, INTERFACEABLE* element, int additive);
    static void SetPending(CLUSTER* cluster, int on);
    static vMEMORY* GetMemory(CLUSTER* cluster) { return cluster ? cluster->memory : nullptr; }
    static void RefreshRelation(CLUSTER* cluster);

    // A saved name: not empty and not derived.
    int32_t HasSavedName() const { return name.Length() > 0 && !(flags & kClusterDerivedName); }
    void SetNameText(const char* text, int derived);
};
static_assert(sizeof(INTERFACEABLE::CLUSTER) == 64, "a cluster record fills one cache line");

// The weight of the element's cluster (1.0 without one): read for every
// relation of every walk over the electorate.
inline float INTERFACEABLE::GetWeight(const INTERFACEABLE* element)
{
    return element->cluster ? element->cluster->weight.weight : 1.0f;
}

// The element's facet of the type: itself when it is of that type, else the
// member of that type in its cluster; null when none.
inline INTERFACEABLE* GetFacet(INTERFACEABLE* element, const TYPE_DESC* desc)
{
    if (!element || !desc)
        return nullptr;
    if (element->GetType() == desc)
        return element;
    return INTERFACEABLE::CLUSTER::FindMember(element->cluster, desc);
}
