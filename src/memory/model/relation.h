// Relation records: the relation record proper (`RELATION_DATA_t`), the
// registered relation element (`RELATION`), the end entry kept in an end
// concept's relation array (`COMPLETE_RELATION`), the deferred change record
// and the end-order record; the single-record operations the relation engine
// builds on.
//
// Index of this file:
// [SECTION] RELATION_DATA_t
// [SECTION] COMPLETE_RELATION
// [SECTION] RELATION
// [SECTION] Small records
//
// Records are touched only under the memory lock; nothing here locks.
#pragma once

#include "core/compact_pointer.h"
#include "memory/model/end_record_ref.h"
#include "memory/model/interfaceable.h"
#include "memory/model/override_lists_table.h"
#include "memory/model/static_types.h"

#include <cstdint>

struct CONCEPT;
struct COMPLETE_RELATION;
struct JSON_NODE;
struct RELATION;
struct RITER;
struct SENSOR;
struct SLOT_ORDER_t;
// Instantiation records (memory/engine/relation_instantiation.h).
struct ELEMENT_PATH_t;
using RELATION_SCORER = float (*)(INTERFACEABLE* s, INTERFACEABLE* t, INTERFACEABLE* p);

//-------------------------------------------------------------------------
// [SECTION] RELATION_DATA_t
//-------------------------------------------------------------------------

constexpr uint32_t kRelationHeld = 0x1;      // the record is a RELATION's data
constexpr uint32_t kRelationMarked = 0x2;    // no merge into it
constexpr uint32_t kRelationMerging = 0x4;
constexpr uint32_t kRelationNoExpand = 0x20; // from creation flag 0x40
constexpr uint32_t kRelationFlag80 = 0x80;   // from creation flag 0x100
constexpr float kTruthUnset = -2.0f;
constexpr uint32_t kConceptInheritanceLink = 0x100;

struct RELATION_DATA_t {
    INTERFACEABLE* S = nullptr;
    INTERFACEABLE* L = nullptr;
    INTERFACEABLE* T = nullptr;
    INTERFACEABLE* P = nullptr;
    float fTruth = 1.0f;
    // Half words: the record flags take the low byte, and the level is an
    // element's instance level, 16 bits wide. The record is 40 bytes, 8
    // fewer in each of a large memory's million relations.
    uint16_t flags = 0;
    uint16_t level = 0;

    RELATION_DATA_t() = default;
    // level false leaves the level 0 (see Set).
    RELATION_DATA_t(INTERFACEABLE* s, INTERFACEABLE* l, INTERFACEABLE* t, INTERFACEABLE* p, float truth,
                    uint32_t recordFlags, bool level = true);
    // A copy is not held by an element: bit 0 is cleared.
    RELATION_DATA_t(const RELATION_DATA_t& other);
    RELATION_DATA_t& operator=(const RELATION_DATA_t& other);

    INTERFACEABLE* End(int32_t i) const
    {
        switch (i) {
        case 0:
            return S;
        case 1:
            return L;
        case 2:
            return T;
        case 3:
            return P;
        default:
            return nullptr;
        }
    }
    // Ends are packed from S: the count of non-null ends.
    int32_t EndCount() const;
    // The RELATION holding this record, null for a record that stands alone.
    RELATION* Holder() const;

    void Clear();
    // Sets the ends and the truth. With level false the level is left for the
    // caller to compute (RecomputeLevel) before anything reads it.
    void Set(INTERFACEABLE* s, INTERFACEABLE* l, INTERFACEABLE* t, INTERFACEABLE* p, float truth, bool level = true);
    // Replaces end i. A held record unlinks the old end's entry and records
    // the new one; a change that would close an inheritance cycle deletes the
    // relation. 1 replaced, 0 nothing to do or no record could be made at the
    // new end (the former end kept), -1 the relation was deleted (the caller
    // must not touch it again).
    int32_t SetEnd(int32_t i, INTERFACEABLE* element, int link = 1);
    void SetEndNoLink(int32_t i, INTERFACEABLE* element);
    uint32_t NoteEnd(INTERFACEABLE* element);
    void RecomputeLevel();
    void SetTruth(float truth, int propagate);
    void SetTruthPropagated(float truth) { SetTruth(truth, 1); }
    bool IsTruthNull() const;
    float GetPower() const;
    int32_t FindFlaggedEnd() const;
    bool HasTransientEnd() const;
    bool IsInheritance(INTERFACEABLE* subject, INTERFACEABLE* target) const;
    int32_t IndexOfEnd(const INTERFACEABLE* element) const;
    bool SameEnds(const RELATION_DATA_t& other) const;
    bool MatchEndNames(const char* s, const char* l, const char* t, const char* p) const;
    bool MatchEndIds(uint32_t s, uint32_t l, uint32_t t, uint32_t p) const;
    // "<S,L,T,P,truth, pwr=power>", bounded by size; answers buffer.
    char* Print(char* buffer, int32_t size) const;
    // False when a set end is an instance (instance level 0 and no child).
    bool IsGeneric() const;
    // End i when it is a kind of the element, else null.
    INTERFACEABLE* GetEndIfA(INTERFACEABLE* element, int32_t i) const;
    // For three ends whose T is the face of a relation <S', L', T'> with L' a
    // kind of L and S' a kind of S: the record becomes <S', L', T'>.
    void FillFromFaceDefinition();
    // The relation made from the record (CONCEPT::CreateRelation); a truth of
    // -2.0 takes the record's own.
    RELATION* CreateRelation(int32_t creationFlags, float truth) const;

    // Matching (relation_match.cpp): 0.0 or 1.0 for a full match of this
    // candidate against the pattern; the skipped end (-1 none) is not tested.
    float MatchScore(const RELATION_DATA_t* pattern, int loose) const;
    float MatchPair(const RELATION_DATA_t* pattern, int32_t skippedEnd) const;
    static float LinkMatch(INTERFACEABLE* candidateLink, INTERFACEABLE* patternLink, const RELATION_DATA_t* candidate,
                           int loose);
    float SimilarityScore(const RELATION_DATA_t* pattern, int loose) const;
    bool MatchesAnyOf(const DYN_ARRAY<RELATION*>& relations) const;
    // Same ends and compatible truth signs.
    bool Equals(const RELATION_DATA_t& other) const;
    // The end that best stands for the concept, or null; threshold in/out (default 0.5).
    INTERFACEABLE* FindSimilar(INTERFACEABLE* element, int32_t* outIndex, float* threshold) const;
    // Ends and truth from a JSON object: "actor", "action", "target",
    // "object" name concepts of the memory, "truth" the truth.
    int32_t ReadJson(vMEMORY* memory, const JSON_NODE* object, SLOT_ORDER_t* order);
    // The relation engine's copy (memory/engine/relation_routines.cpp): all
    // seven words, then bit 0 cleared, so the copy stands alone.
    static RELATION_DATA_t* AssignDetached(RELATION_DATA_t* destination, const RELATION_DATA_t* source);

    // Instantiation from patterns and roles, and semantic queries; defined by
    // the relation engine (memory/engine/relation_instantiation.h, relation_semantics.h).
    static RELATION* FindMatching(RELATION_DATA_t* output, const RELATION_DATA_t* pattern, INTERFACEABLE* const* roles,
                                  uint32_t flags, const RELATION_DATA_t* model, int32_t kind, float threshold);
    static RELATION* FindMatchingAmong(RELATION_DATA_t* output, const DYN_ARRAY<INTERFACEABLE*>* candidates,
                                       INTERFACEABLE* const* roles, uint32_t flags, int32_t kind, float threshold);
    static RELATION* MatchCandidates(RELATION_DATA_t* output, const RELATION_DATA_t* pattern,
                                     INTERFACEABLE* const* roles, uint32_t flags, const RELATION_DATA_t* model,
                                     int32_t kind, float threshold);
    static void PrepareCreate(RELATION_DATA_t* output, INTERFACEABLE* const* roles, int32_t kind);
    static RELATION* FindOrCreateFrom(RELATION* pattern, RELATION* roles);
    void AdaptEndsToRoles(INTERFACEABLE* const* roles, const RELATION_DATA_t* source);
    INTERFACEABLE* GetRoleElement(INTERFACEABLE* const* roles, int32_t i) const;
    INTERFACEABLE* FindRoleFiller(const RELATION_DATA_t* model, INTERFACEABLE* role, float threshold,
                                  int trySimilar) const;
    bool ContainsElement(INTERFACEABLE* element, ELEMENT_PATH_t* path, int nested) const;
    INTERFACEABLE* FollowPath(ELEMENT_PATH_t* path) const;
    RELATION* GetModelRelation() const;
    int32_t GetAge() const;
    void InstantiateByScore(RELATION_SCORER scorer);
    RELATION* FindAtTime(CONCEPT* time, INTERFACEABLE* element) const;
    bool IsMalformed(MEMORY* memory) const;
    CONCEPT* GetEffectiveClass(int32_t i) const;
    bool IsCompatibleWith(const RELATION_DATA_t* other) const;
    int32_t Generalise(RELATION_DATA_t* out) const;
    bool CheckEndsFlag4() const;
};

// What a relation's link decides of its contributions to its ends' energies
// (CONCEPT::EnergyRuleOf): an inheritance adds only at its subject, to the
// inheritance energy; at the link end a relation adds only when it is the
// end's own face or its link has no relation face. A relation's ends share it.
struct ENERGY_RULE {
    bool inheritance;
    bool linkHasFace;
};

// x and y agree in sign: both above 0, or both not (a y of 0 only with an x of 0).
bool SameTruthSign(float x, float y);

// The comparison of two relation records end by end.
struct RELATION_COMPARE_t {
    float value = 1.0f;
    const RELATION_DATA_t* a = nullptr;
    const RELATION_DATA_t* b = nullptr;
    float partialValue = 1.0f;
    float endSimilarity[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int32_t excludedEnd = -1;
    float powerA = 0.0f;
    float powerB = 0.0f;

    // Empty, for the slots of comparison lists.
    RELATION_COMPARE_t() = default;
    RELATION_COMPARE_t(const RELATION_DATA_t* first, const RELATION_DATA_t* second, int32_t excluded);
    void Compute(uint32_t mode);
};

// The concept flags of an element's concept facet; 0 without one.
uint32_t ConceptFlagsOf(INTERFACEABLE* element);

//-------------------------------------------------------------------------
// [SECTION] COMPLETE_RELATION
//-------------------------------------------------------------------------

constexpr uint32_t kEndIndexNone = 7;
constexpr uint32_t kEndInheritanceBit = 0x8;
constexpr uint32_t kEndOverrides = 0x40000000u; // the entry has override lists in the side table
constexpr uint32_t kEndFinished = 0x80000000u;
constexpr uint32_t kEndPositionMask = 0x3FFFFFF0u;
constexpr uint32_t kEndRecordsMany = 0xF;

// An entry's override lists. Few entries override or are overridden, so they
// are kept in a side table by the entry's address (override_lists_table.h),
// and the entry flags that it has some.
struct RELATION_OVERRIDES {
    DYN_ARRAY<COMPLETE_RELATION*> overrides;    // the entries this one overrides
    DYN_ARRAY<COMPLETE_RELATION*> overriddenBy; // the entries that override this one
};

// What an entry without override lists answers for either list.
inline const DYN_ARRAY<COMPLETE_RELATION*> kNoOverrideEntries;

// An entry's relation in half a word: its compact address
// (core/compact_address.h). It reads as the pointer it names; a relation the
// table cannot name reads as null.
using RELATION_REF = COMPACT_POINTER<RELATION>;

// An entry lives in its end concept's relation array and nowhere else: no
// table lists the millions of them, and the concept's array is what finds,
// walks and frees them. It is 8 bytes: a million relations have three
// million of them.
struct COMPLETE_RELATION {
    // First: a free cell's list link takes the first 4 bytes of the record
    // (the type's pool keeps compact free links), and a walk holding a
    // released entry reads the finished bit of the word after them.
    RELATION_REF relation{};
    uint32_t slotWord = kEndIndexNone;
    // A live relation iterator's words for the entry are kept beside it
    // (ENTRY_SCRATCH, memory/model/entry_scratch.h).

    explicit COMPLETE_RELATION(vMEMORY* owner) { (void)owner; }
    COMPLETE_RELATION(const COMPLETE_RELATION&) = delete;
    COMPLETE_RELATION& operator=(const COMPLETE_RELATION&) = delete;
    // Unties the override lists: what this entry overrode is linked to what
    // overrode it; then marks the entry finished.
    ~COMPLETE_RELATION();

    int32_t EndIndex() const { return static_cast<int32_t>(slotWord & 7); }
    void SetEndIndex(int32_t i) { slotWord = (slotWord & ~7u) | (static_cast<uint32_t>(i) & 7); }
    int32_t Position() const { return static_cast<int32_t>((slotWord & kEndPositionMask) >> 4); }
    void SetPosition(int32_t position)
    {
        slotWord = (slotWord & ~kEndPositionMask) | ((static_cast<uint32_t>(position) << 4) & kEndPositionMask);
    }
    void SetInheritanceBit(bool on) { slotWord = on ? (slotWord | kEndInheritanceBit) : (slotWord & ~kEndInheritanceBit); }
    bool IsInheritanceEnd() const { return (slotWord & kEndInheritanceBit) != 0; }

    // A record from the type's pool, in no table (null when the pool cannot
    // supply one); Destroy runs the destructor and gives the cell back.
    static COMPLETE_RELATION* Create(vMEMORY* memory);
    static void Destroy(COMPLETE_RELATION* entry);

    // Reactivation: the rank the entry moves to for an energy, and the move,
    // which answers the rank the entry held before it (-1 when its concept
    // does not list it).
    static int32_t ComputeReactivatedRank(COMPLETE_RELATION* entry, int32_t rank, int64_t energy);
    static int32_t Reactivate(COMPLETE_RELATION* entry, int64_t energy, int reset);

    // Overrides (relation_overrides.cpp): rebuilds the entry's lists from the
    // relations its end concept sees, folding duplicate inheritances; the last
    // record it overrode or kept, or null.
    static COMPLETE_RELATION* ComputeOverrides(COMPLETE_RELATION* entry);
    static MEMORY* GetMemory(const COMPLETE_RELATION* entry);
    // The entry's lists; null while it has none.
    bool HasOverrideLists() const { return (slotWord & kEndOverrides) != 0; }
    RELATION_OVERRIDES* OverrideLists() const { return HasOverrideLists() ? OverrideListsOf(this) : nullptr; }
    const DYN_ARRAY<COMPLETE_RELATION*>& Overrides() const
    {
        const RELATION_OVERRIDES* lists = OverrideLists();
        return lists ? lists->overrides : kNoOverrideEntries;
    }
    const DYN_ARRAY<COMPLETE_RELATION*>& OverriddenBy() const
    {
        const RELATION_OVERRIDES* lists = OverrideLists();
        return lists ? lists->overriddenBy : kNoOverrideEntries;
    }
    // The lists to change, made on first use; they stay until the entry goes,
    // so that a walk over them is never left holding a freed block. When the
    // side table can take no more lists, a scratch pair that no entry keeps
    // (the links are not made).
    RELATION_OVERRIDES& EditOverrideLists();
    bool IsOverridden() const { return OverriddenBy().count > 0; }
    // The weight ratio of the element at the record's slot and the record's
    // relation; 1 when the element stands at the record's own slot
    // (concept_queries.cpp).
    static float EndWeightRatio(const COMPLETE_RELATION* entry);
    static int32_t HasElement(const INTERFACEABLE* element, const COMPLETE_RELATION* entry);
};
// The record as the override computation names it.
using RELATION_ENTRY = COMPLETE_RELATION;

static_assert(sizeof(COMPLETE_RELATION) == 8, "three end records a relation: each word counts");


// Keeps the first occurrence of each pointer (a later duplicate is replaced
// by the list's last pointer); the last index reached.
int32_t RemovePointerDuplicates(DYN_ARRAY<COMPLETE_RELATION*>& list);

// The shared end entry with no relation: searches and iterators answer it in
// place of a null pointer.
COMPLETE_RELATION* SharedEndEntry();

//-------------------------------------------------------------------------
// [SECTION] RELATION
//-------------------------------------------------------------------------

struct RELATION : INTERFACEABLE {
    // First, where it fills the four bytes that INTERFACEABLE's fields leave
    // before the 8-byte aligned record.
    float fPower = 0.0f;
    RELATION_DATA_t data;
    int32_t creationFlags = 0;
    int32_t creationTime = 0;
    // One word for each end index: its low kEndPlaceBits bits tell where the
    // relation's record at that end index last stood in the array of that
    // end's concept, plus one (0 when none is known); its high bits count the
    // relation's records at that end index in any concept's array.
    //
    // The place is checked before it is used (KnownEndEntry): a record moved
    // within its array leaves it stale, and the next search puts it right. A
    // place too large for its bits is not kept (the searches then look).
    // Places rather than the records' addresses: 16 bytes a relation instead
    // of 32, for a million relations of a large memory.
    //
    // A count of none means no search can find a record. It saturates at
    // kEndRecordsMany, where it is no longer kept and the searches always
    // look. Counts and places in the same words: a relation is 112 bytes.
    mutable uint32_t endEntryWords[4] = {};
    static constexpr int32_t kEndPlaceBits = 28;
    static constexpr uint32_t kEndPlaceMask = (1u << kEndPlaceBits) - 1;
    // How often the relation was reactivated, and the memory's reactivation
    // counter at the last time, are kept by its memory
    // (MEMORY::reactivations): see ReactivationCount, ReactivationStamp.

    explicit RELATION(vMEMORY* owner);
    // Unlinks the ends from their concepts (not while the memory is cleared).
    ~RELATION() override;
    TYPE_DESC* GetType() const override;

    static RELATION* Create(vMEMORY* memory);
    static RELATION* GetInterface(INTERFACEABLE* element)
    {
        return static_cast<RELATION*>(GetFacet(element, StaticType(ST_RELATION)));
    }
    static RELATION* Cast(INTERFACEABLE* element) { return GetInterface(element); }

    float GetTruth() const { return data.fTruth; }
    // Reactivations since the relation was made or last reset (0 for a
    // relation with no memory), and the memory's reactivation counter at
    // the last one (0 with none).
    int32_t ReactivationCount() const;
    int32_t ReactivationStamp() const;
    float ComputePower(int notify);
    // Adds a power change to the energy sums of the ends where the relation
    // is recorded (an end recorded later adds the power it finds then).
    void ApplyPowerDelta(float delta);
    void ApplyPowerDelta(float delta, const ENERGY_RULE& rule);
    bool IsReflexiveInheritance() const;
    bool IsPlain() const { return (data.flags & 0xC0) == 0; }
    int32_t IsFlag80() const { return (data.flags & kRelationFlag80) ? 1 : 0; }
    COMPLETE_RELATION* FindEndEntry(int32_t i) const;
    // The record at end index i that the relation noted, when it still stands
    // at its noted place in the array of End(i)'s concept; null otherwise.
    COMPLETE_RELATION* KnownEndEntry(int32_t i) const;
    // Its place in that array; -1 when it has none.
    int32_t KnownEndEntryPlace(int32_t i) const;
    // The same for the relation's only record at end index i, asked of the
    // array of node: -1 when node is not End(i), when the relation has
    // another count of records there, or when the place is not known (the
    // array must then be searched). Where it is known, it is the answer a
    // search from the front gives.
    int32_t OnlyEndEntryPlaceIn(const CONCEPT* node, int32_t i) const;
    // The record just made or found at end index i, in the array of End(i)'s
    // concept, becomes the known one.
    void NoteEndEntry(int32_t i, const COMPLETE_RELATION* entry) const { NoteEndEntryPlace(i, entry->Position()); }
    // The same with the place it was found at (its position word may be stale).
    void NoteEndEntryPlace(int32_t i, int32_t place) const
    {
        const uint32_t word = static_cast<uint32_t>(place) + 1;
        uint32_t& words = endEntryWords[i & 3];
        words = (words & ~kEndPlaceMask) | (place >= 0 && word <= kEndPlaceMask ? word : 0);
    }
    void ForgetEndEntry(int32_t i) { endEntryWords[i & 3] &= ~kEndPlaceMask; }
    // Some record of the relation at end index i is known to stand in the
    // array of End(i)'s concept (its place may have moved since).
    bool HasKnownEndEntry(int32_t i) const { return (endEntryWords[i & 3] & kEndPlaceMask) != 0; }
    // The place noted for end index i is that one (it may be stale).
    bool NotesEndEntryAt(int32_t i, int32_t place) const
    {
        return place >= 0 && (endEntryWords[i & 3] & kEndPlaceMask) == static_cast<uint32_t>(place) + 1;
    }
    // Records of the relation at end index i, in any concept's array;
    // kEndRecordsMany when there may be that many or more.
    uint32_t EndRecordCount(int32_t i) const { return endEntryWords[i & 3] >> kEndPlaceBits; }
    // One record more (change > 0) or fewer at end index i; nothing once the
    // count saturated, or below none.
    void CountEndRecord(int32_t i, int32_t change)
    {
        const uint32_t count = EndRecordCount(i);
        if (count == kEndRecordsMany || (change <= 0 && count == 0))
            return;
        const uint32_t next = change > 0 ? count + 1 : count - 1;
        endEntryWords[i & 3] = (endEntryWords[i & 3] & kEndPlaceMask) | (next << kEndPlaceBits);
    }
    // FindEndEntry(i) is the relation's own record (it is recorded at end i).
    bool IsRecordedAt(int32_t i) const;
    COMPLETE_RELATION* FindEndEntryOf(const INTERFACEABLE* element) const;

    // Tells the members of S's cluster that T's matching members are no
    // longer their parents.
    static void NotifyInheritanceRemoved(INTERFACEABLE* s, INTERFACEABLE* t);

    // Life cycle (relation_life.cpp).
    RELATION* QueueAfterCreation(int32_t flags);
    void AfterCreation();
    // Replaces every end equal to oldElement; the last index replaced, -1 for
    // none. *gone (when given) is set to 1 when the change folded the relation
    // into another one and it must not be read any more, else 0.
    int32_t ReplaceEnd(INTERFACEABLE* oldElement, INTERFACEABLE* newElement, int32_t* gone = nullptr);
    void MergeFrom(INTERFACEABLE* other) override;
    void MergeRecord(const RELATION_DATA_t& other, const WEIGHT_RECORD* otherWeight);
    void SyncTruthWithFace();
    void Reinforce(int32_t levelIncrease, float weight);
    // After a change of the cluster's weight: the power follows, and ends
    // lighter than the relation are raised to its weight.
    void RefreshPower();
    // A concept face that joined the relation's cluster becomes its link.
    void OnClusterChanged() override;
    RELATION* GetActionModel();
    // The equal relation of the same end, folded into this one; null when none.
    RELATION* FindDuplicate(RITER* iterator);
    float Similarity(INTERFACEABLE* other, uint32_t mode) override;
    static RELATION* FindMatchIn(RELATION* relation, const DYN_ARRAY<RELATION*>& relations);
    // The time position of the relation's concept face; null without one
    // (relation_search.cpp).
    CONCEPT* GetTimeConcept();
    // The time filter of the relation search (similarity.cpp): 1 when the
    // relation has no time concept, the time is null or it is that concept.
    static int32_t MatchesTime(CONCEPT* time, RELATION* relation);
    // The sensor of the relation's link, else the first one found depth first
    // through the link's parents; defined with the sensors
    // (memory/engine/relations/engine_types.cpp).
    static SENSOR* GetLinkSensor(RELATION* relation);
    // The T end of the element's relation face, or null; defined by the
    // relation engine (memory/engine/structure/accessors.cpp).
    static CONCEPT* GetTargetOf(INTERFACEABLE* element);

    // A new relation compared with the known actions (the relation
    // classification's pass, without results); defined by the relation
    // engine (memory/engine/structure/context_instance.cpp).
    static int32_t ClassifyAgainstActions(RELATION* relation, int withResults);

    // Instantiation and semantic queries; defined by the relation engine
    // (memory/engine/relation_instantiation.h, relation_semantics.h).
    static ELEMENT_PATH_t GetElementPath(RELATION* relation, INTERFACEABLE* element);
    static bool LinkParentHasPrecondFor(RELATION* relation, INTERFACEABLE* element, INTERFACEABLE* other);
    static CONCEPT* GetTimeConcept(INTERFACEABLE* element);
    static RELATION* FindPrecedingAction(RELATION* relation, RITER* iterator);
    static int32_t AnswerWith(RELATION* question, RELATION* answer, int32_t* out, const RELATION_DATA_t* generalised,
                              int32_t openIndex);
    static int32_t TakeTruthFrom(RELATION* relation, const RELATION_DATA_t* record);
    static void ScaleInstanceLevel(COMPLETE_RELATION* entry, float factor);
    static CONCEPT* GetLinkResult(RELATION* relation, int create);
    static int32_t IsLinkOver(RELATION* relation);
    static CONCEPT* FindLinkUtteranceMeaning(RELATION* relation, COMPLETE_RELATION** entryOut, CONCEPT* speaker);
    static float GetLinkDesireTruth(RELATION* relation, INTERFACEABLE* element);
    static INTERFACEABLE* NoElement(INTERFACEABLE* any);
    static uint32_t ConstantFlags10000();
};

// The time score of two time elements: 1.0 for the same (both missing
// included), 0.5 when one is missing, else 1 / |difference|, at most 1.0.
float TimeMatch(INTERFACEABLE* a, INTERFACEABLE* b);

// Makes each end of the relation other than the link a child of the model's
// end at the same index (reinforcing an existing inheritance instead).
void AlignDefinitionEnds(RELATION* relation, const RELATION_DATA_t& model, int32_t flags);

//-------------------------------------------------------------------------
// [SECTION] Small records
//-------------------------------------------------------------------------

// A deferred relation change: a reactivation of one end entry, filed while
// relation iterators are alive and applied by the memory when none is.
struct RELATION_CHANGE_t {
    COMPLETE_RELATION* entry = nullptr;
    uint32_t reserved = 0;
    int64_t energy = 0;
    int32_t notify = 0;
    int32_t reset = 0;
    int32_t context1 = 0;
    int32_t context2 = 0;
    float power = 0.0f;
    uint32_t last = 0;

    RELATION_CHANGE_t() = default;
    // Context words of -1 take the current values of the memory's change queue.
    RELATION_CHANGE_t(COMPLETE_RELATION* changed, int32_t notifyFlag, int32_t resetFlag, int64_t changeEnergy,
                      int32_t firstContext, int32_t secondContext);
};

// A temporary relation for one block: the relation arrays of its ends that
// are full get larger copies for the scope, so that iterators walking the
// former storage keep it valid; the former storage comes back at the end.
class RELATION_SCOPE {
public:
    RELATION_SCOPE(CONCEPT* s, INTERFACEABLE* l, INTERFACEABLE* t, INTERFACEABLE* p, float truth);
    ~RELATION_SCOPE();
    RELATION_SCOPE(const RELATION_SCOPE&) = delete;
    RELATION_SCOPE& operator=(const RELATION_SCOPE&) = delete;

    RELATION* relation = nullptr;

private:
    uint32_t swapped_ = 0; // bit i: end i's storage was swapped
    CONCEPT* ends_[4] = {};
    END_LIST saved_[4];
};

struct SLOT_ORDER_t {
    uint32_t indices = 0; // 4-bit end indices from the low end
    uint32_t countWord = 0; // count in bits 28-31

    int32_t Count() const { return static_cast<int32_t>(countWord >> 28); }
    int32_t At(int32_t i) const { return static_cast<int32_t>((indices >> (4 * i)) & 0xF); }
    void Push(int32_t endIndex);
};
