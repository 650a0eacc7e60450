// CONCEPT: the concept of the knowledge memory, a named element that relations
// connect. Its record, naming with the clash suffix, its array of relation
// ends and the concept's record in the memory dump; and the graph operations
// on concepts, each implemented in its own file: relation creation and the
// is-a tests (relation_create.cpp, is_a.cpp), parents and definitions
// (relation_life.cpp), categories, levels and energies (concept_levels.cpp),
// walks (graph_walk.cpp, concept_walk.cpp), searches (relation_search.cpp)
// and overrides (relation_overrides.cpp).
//
// The relation-end array ends with exactly one null once it has held a
// record: a concept with n ends has count n + 1, and iteration stops at the
// first null.
//
// Beside a long array the concept keeps an index of its records other than
// its children's parent relations (inheritance records at end index 2) and
// the records where it is the link (end index 1), so that the parent
// searches and the walks up through a class with thousands of children do
// not go through every child's record. The index holds the same records in
// no order; each record's position word says where it stands in the array,
// and NextSubjectEnd and NextNonChildEnd give them in array order, the
// order of a walk over the array. The record operations (NewRelationEnd,
// RemoveRelationEnd) keep the index, and a record whose inheritance bit
// changes has its concept's index made again (RebuildEndIndex).
#pragma once

#include "core/sorted_blocks.h"
#include "memory/model/interfaceable.h"
#include "memory/model/relation.h"
#include "memory/model/static_types.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <vector>

struct CONCEPT;
struct RITER;
struct CONCEPT_WALK;
struct ANCESTOR_ENERGIES;
struct POSITION_HOLDER_t;
struct ITIME;
struct IPOSITION3D;
struct ROLE_SLOTS_t;
struct SLOT_GROUPS_t;
struct LINKED_CHILD_t;
struct MATCH_BUDGET;
struct COLLECTED_RELATION;
struct ACTUATOR;
// Merge records (concept_merge.h).
struct MERGE_STRATEGY;
struct MERGE_PLAN;
struct MERGE_STATS;
struct DOUBLOON_t;
using CONCEPT_VISITOR = int32_t (*)(CONCEPT* node, RELATION* through, CONCEPT_WALK* walk);

// Concept flag bits that the concept code gives a meaning.
constexpr uint32_t kConceptCategories = 0xFFFF;
constexpr uint32_t kConceptNotAction = 0x2;
constexpr uint32_t kConceptNegativeParent = 0x8;
constexpr uint32_t kConceptFalseRelation = 0x10;
constexpr uint32_t kConceptAction = 0x20;
constexpr uint32_t kConceptPlaceLink = 0x1000;
constexpr uint32_t kConceptPositionLink = 0x4000;
constexpr uint32_t kConceptRoot = 0x10000;
constexpr uint32_t kConceptFrozen = 0x40000;
constexpr uint32_t kConceptUniversalParent = 0x80000;
constexpr uint32_t kConceptRunTimeBits = 0x300000; // never saved
// Relation arrays up to this length are walked whole: their subject ends
// need no index.
constexpr int32_t kSubjectIndexThreshold = 32;
// Recording a relation end reads and writes only the concept's first this
// many bytes (the base's fields and CONCEPT's up to the energies): two cache
// lines at most in a memory too large for the cache, where each end is a
// fresh miss.
constexpr size_t kEndRecordingBytes = 72;

// Asks for an element's first kEndRecordingBytes, about to be recorded as a
// relation end, without waiting for them; reads nothing of it.
inline void PrefetchEndRecordingBytes(const INTERFACEABLE* element)
{
    const char* at = reinterpret_cast<const char*>(element);
    __builtin_prefetch(at, 1);
    __builtin_prefetch(at + kEndRecordingBytes - 1, 1);
}

// The records of a concept's index of its subject records whose relation
// goes through one link, ordered by their address (a record that leaves is
// found without a walk through a group of thousands); linkConcept is the
// link itself when it is a concept (an element's type never changes), so
// that its flags are read without looking for its facet.
struct LINK_GROUP {
    INTERFACEABLE* link = nullptr;
    CONCEPT* linkConcept = nullptr;
    SORTED_BLOCKS<COMPLETE_RELATION*> records;
};

// A long relation array's index of its subject-end records, and the link
// that the children's parent relations recorded in the array share: null
// while there is none; childParentLinksVary once a second link was met (or
// a recorded relation's link was replaced), until the index is made again
// from the array.
//
// The same records are kept again by their relation's link (byLink, in no
// order, found by the link's address through linkDirectory), so that a
// reader that wants the records whose link passes a test asks it once per
// link and reads only those records.
// What a link is (an inheritance link, a kind of a class) is asked live of
// each group: flags are written on links directly, the grouping never
// depends on them. Only the links kept as inheritance links
// (inheritanceLinks below) depend on which links are: a write of a link's
// inheritance bit that no recomputation of its categories made is told
// (NoteInheritanceLinksChanged).
// The records of a long relation array at one end index whose link is a
// kind of one class (a concept's meanings: <W, meanAction, concept>), with
// the positions they had in the array, in array order; see kind_records.h.
// Kept while the array only grows at its end (the records past `seen` are
// read on the next question) and while LinkKindsSerial stays; a record that
// leaves is taken out, a record relinked (or whose link's kind may have
// changed) is asked again, and the operations that move records in place
// drop what is kept (`kept` false).
struct KIND_RECORDS {
    const CONCEPT* cls = nullptr;
    int32_t slot = -1;
    bool kept = false;
    int32_t seen = 0;
    uint64_t serial = 0;
    std::vector<COMPLETE_RELATION*> records;
    std::vector<int32_t> positions;
    // Records read already whose link, or the link's kind, changed since:
    // asked again on the next read.
    std::vector<COMPLETE_RELATION*> recheck;
};

struct SUBJECT_ENDS : DYN_ARRAY<COMPLETE_RELATION*> {
    INTERFACEABLE* childParentLink = nullptr;
    bool childParentLinksVary = false;
    std::vector<LINK_GROUP> byLink;
    // Where each link's group stands in byLink, by the link's address. A
    // concept said in a long dialog is the end of relations through
    // thousands of links of their own (their faces): a group is found, made
    // and dropped without moving the others' places.
    std::unordered_map<const INTERFACEABLE*, int32_t> linkDirectory;
    std::unique_ptr<KIND_RECORDS> kindRecords;
    // The links of byLink that were inheritance links when every group was
    // last asked, while inheritanceLinksSerial is InheritanceLinksSerial()
    // (kept_is_a.h), and the links of the groups made since that were one:
    // the speaker's parents are read through a few groups among the
    // thousands of its sentences' links. Each is asked again as it is read.
    std::vector<INTERFACEABLE*> inheritanceLinks;
    uint64_t inheritanceLinksSerial = 0;
};

struct CONCEPT : INTERFACEABLE {
    // The fields up to the energies are those of kEndRecordingBytes.
    // Set while subjectEnds below is kept; first, so that it shares with the
    // level the four bytes the base leaves after its flags.
    uint16_t subjectIndexed = 0;
    uint16_t level = 0;
    END_LIST relationEnds;
    // The records other than the link records (and the link records with
    // override lists), kept (owned, made on the
    // first link record of an array longer than kSubjectIndexThreshold) for
    // a concept that serves as a link: a walk over its own records that
    // takes none of those where it is the link passes over the thousands of
    // relations made with it; see NextNonLinkEnd.
    DYN_ARRAY<COMPLETE_RELATION*>* nonLinkEnds = nullptr;
    float relationalEnergy = 0.0f;
    float inheritanceEnergy = 0.0f;
    uint32_t conceptFlags = 0;
    float derivedEnergy = 0.0f;
    uint32_t walkScratch[4] = {};
    uint32_t visitMark[3] = {};
    uint32_t mergeValue = 0;
    RELATION* ownerKnowledge = nullptr;
    // Breadth-first walks: walkScratch[0] the previous walk tag, [1] the
    // current one, [2] the distance; the predecessor is pointer-sized.
    CONCEPT* walkPredecessor = nullptr;
    // The subject-end records of relationEnds, kept once the array is longer
    // than kSubjectIndexThreshold (subjectIndexed set); see NextSubjectEnd.
    // Owned, made with the index (or with room asked for it before): the
    // many concepts with short arrays keep no block for it.
    SUBJECT_ENDS* subjectEnds = nullptr;

    explicit CONCEPT(vMEMORY* owner) : INTERFACEABLE(owner) {}
    // Destroys the relations that have this concept as an end (unless the
    // memory is stopping or being cleared), then frees the end array.
    ~CONCEPT() override;
    TYPE_DESC* GetType() const override;
    // Another concept of the same cluster: its relations move here, then
    // this concept's duplicate relations fold.
    void MergeFrom(INTERFACEABLE* other) override;

    static CONCEPT* Create(vMEMORY* memory);
    // Read at every step of every walk: inline.
    static CONCEPT* GetInterface(INTERFACEABLE* element)
    {
        return static_cast<CONCEPT*>(GetFacet(element, StaticType(ST_CONCEPT)));
    }
    static CONCEPT* Cast(INTERFACEABLE* element) { return GetInterface(element); }

    // printf-style renaming; a name clash in the memory gets "(%x)" with the id.
    void SetName(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Records the relation at the concept, at its end slot: 1 when recorded;
    // 0 for a bare reflexive inheritance that was absorbed or deleted (check
    // set), and when no record could be made (the heap or the table of record
    // addresses refused; the relation is then not recorded there).
    static int32_t LinkRelationEnd(CONCEPT* node, RELATION* relation, int32_t slot, int check);
    // The record of the relation at the end, added to ends; null (nothing
    // changed) when no record could be made or named.
    static COMPLETE_RELATION* NewRelationEnd(END_LIST* ends, RELATION* relation, int32_t slot,
                                             int inherit, CONCEPT* node);
    static int32_t RemoveRelationEnd(CONCEPT* node, RELATION* relation, int32_t slot);
    static COMPLETE_RELATION* FirstRelationEnd(const CONCEPT* node);
    // The next subject-end record (end index 0) of the array at a position
    // >= *next, in array order; *next moves past it. Null at the array's end
    // (its terminating null). A loop from *next = 0 meets the records a walk
    // over the array meets, in its order, and no other.
    static COMPLETE_RELATION* NextSubjectEnd(CONCEPT* node, int32_t* next);
    // The same for every record but the children's parent relations and
    // the link records: what a walk that climbed to the concept through an
    // inheritance relation can take or go on from.
    static COMPLETE_RELATION* NextNonChildEnd(CONCEPT* node, int32_t* next);
    // The next record at a position >= *next, in array order, whose end
    // index is not 1 (the concept not being its link), or a link record with
    // override lists; *next moves past it. Null at the array's end. Through
    // the concept's index of those records when it keeps one, else along
    // the array.
    static COMPLETE_RELATION* NextNonLinkEnd(CONCEPT* node, int32_t* next);
    // Whether the children's parent relations recorded at the concept all
    // go through one link, known without reading the array: *link is that
    // link, null when the concept records none. False when they may go
    // through several, or when the concept keeps no index.
    static bool SingleChildParentLink(const CONCEPT* node, INTERFACEABLE** link);
    // A relation recorded at the concept's end index 2 now has the link:
    // the concept's record of its children's links takes it.
    static void NoteTargetLinkReplaced(CONCEPT* node, INTERFACEABLE* link);
    // The records of the relation take the inheritance mark that its link
    // gives now (the link replaced, or it became or stopped being an
    // inheritance link): a child's parent relation leaves its parent's
    // index of subject records, one that no longer is one joins it.
    static void MarkRecordsOfLink(RELATION* relation);
    // MarkRecordsOfLink for every relation the concept is the link of.
    static void MarkRecordsLinkedBy(CONCEPT* link);
    // The relation's link was replaced (formerly was): its record at the
    // concept's end index slot moves to the group of its new link in the
    // concept's index.
    static void NoteRecordLinkReplaced(CONCEPT* node, const RELATION* relation, int32_t slot,
                                       const INTERFACEABLE* formerly);
    // A link record has just been given its override lists: its concept's
    // index of the records other than link records takes it.
    static void NoteLinkEndOverrides(COMPLETE_RELATION* entry);
    // The indexes made again from the array, when the concept keeps them.
    static void RebuildEndIndex(CONCEPT* node);
    // Records of the array were moved in place (their position words set):
    // what the concept keeps in array order is made again on its next read.
    static void NoteRecordsReordered(CONCEPT* node);
    // The record at position from was moved up to position to (< from), the
    // records between moving down by one (their position words set): what
    // the concept keeps in array order follows them. A concept said in every
    // sentence of a dialog has its records reactivated with each of them.
    static void NoteRecordMovedUp(CONCEPT* node, int32_t from, int32_t to);
    // Whether the concept, a link, is a kind of a class may have changed:
    // the records of the relations it links are asked again where they are
    // kept by their link's kind (kind_records.h). False, with nothing done,
    // when it links too many relations or has too many records to read.
    static bool RecheckRecordsLinkedBy(const CONCEPT* link);
    // Number of relation ends (the terminating null not counted).
    int32_t RelationEndCount() const { return relationEnds.count > 0 ? relationEnds.count - 1 : 0; }
    // Every record of the array stands in the index of the records other
    // than the children's parent relations and the link records: the concept
    // has neither, known without reading an array that may be long.
    bool HoldsOnlyIndexedEnds() const { return subjectIndexed && subjectEnds->count == RelationEndCount(); }
    // The concept has no child, known without reading its array: its index
    // never noted a child's parent relation (the note is never cleared), or
    // it holds every record of the array.
    bool KnownChildless() const
    {
        return subjectIndexed &&
               ((!subjectEnds->childParentLink && !subjectEnds->childParentLinksVary) || HoldsOnlyIndexedEnds());
    }
    // Room in the index of the subject-end records for that many, before the
    // array grows long enough to be indexed: records made in bulk do not
    // grow the index step by step once it is made.
    static void ReserveSubjectEnds(CONCEPT* node, int32_t capacity);

    // Relation creation and inheritance (is_a.cpp, relation_create.cpp).
    static RELATION* CreateRelation(CONCEPT* s, INTERFACEABLE* l, INTERFACEABLE* t, INTERFACEABLE* p, float truth,
                                    int32_t creationFlags);
    static RELATION* AddParent(CONCEPT* child, CONCEPT* parent, float truth, int32_t creationFlags = 0);
    static RELATION* AddGeoPos(CONCEPT* node, CONCEPT* place, float truth, int32_t creationFlags = 0);
    static int32_t RemoveParent(CONCEPT* node, CONCEPT* parent, RELATION* relation);
    static int32_t StrengthenParentLink(CONCEPT* child, CONCEPT* parent);

    static int32_t IsA(CONCEPT* child, CONCEPT* parent);
    // IsA on any two elements: an element is itself; otherwise both must be
    // concepts. False for a null end.
    static bool ElementIsA(INTERFACEABLE* child, INTERFACEABLE* parent);
    static int32_t IsAWithMemo(CONCEPT* child, CONCEPT* parent, int32_t* memo);
    struct IS_A_STRENGTH {
        COMPLETE_RELATION* entry;
        float strength;
        int32_t found;
    };
    static IS_A_STRENGTH* IsAWithStrength(CONCEPT* child, IS_A_STRENGTH* result, CONCEPT* parent);
    static int32_t IsNotA(CONCEPT* node, CONCEPT* cls, int acceptNullTruth, int acceptReverse, int requireNoPositive);

    // Parents and definitions (relation_life.cpp).
    struct MAIN_PARENT {
        COMPLETE_RELATION* entry;
        CONCEPT* parent;
    };
    static MAIN_PARENT GetMainParent(CONCEPT* node);
    static CONCEPT* GetEffectiveParent(INTERFACEABLE* element);
    static RELATION* GetDefiningRelation(CONCEPT* node);

    // The next relation end record of the iterator's walk, or the end
    // sentinel (whose relation is null) when the walk is over (riter.cpp).
    static COMPLETE_RELATION* NextRelation(INTERFACEABLE* element, RITER* iterator);

    // Categories, levels and energies (concept_levels.cpp).
    static void RecomputeInheritedFlags(CONCEPT* node);
    static void RefreshFromRelationFace(CONCEPT* node);
    static void PropagateLevels(CONCEPT* node, RELATION* relation);
    static bool RecomputeEnergies(CONCEPT* node);
    // The relation face to compare with: a concept's own face or the relation,
    // computed per relation when null is passed with compute set.
    static void AddEnergyContribution(CONCEPT* node, float power, RELATION* relation, int32_t slot, RELATION* face,
                                      int compute);
    static ENERGY_RULE EnergyRuleOf(const RELATION* relation);
    // Every weight change of a relation reaches its ends through this: inline.
    static void AddEnergyContribution(CONCEPT* node, float power, RELATION* relation, int32_t slot,
                                      const ENERGY_RULE& rule)
    {
        if (!node || !relation || power == 0.0f)
            return;
        if (rule.inheritance && slot != 0)
            return;
        // The face to compare with only matters at the link end.
        if (slot == 1 && relation != (rule.linkHasFace ? RELATION::GetInterface(node) : relation))
            return;
        if (rule.inheritance)
            node->inheritanceEnergy += power;
        else
            node->relationalEnergy += power;
    }
    static float ComputeEnergy(CONCEPT* node, int asked);
    static RELATION* SetUnknownToOwner(CONCEPT* node, int on);
    static void NoteOwnerKnowledge(RELATION* relation);
    static CONCEPT* FindUnknownRelative(CONCEPT* node);

    // Inheritance steps and breadth-first walks (graph_walk.cpp). Flags: 0
    // plain; 4 and 0x1000 choose which truths the filtered road accepts.
    static COMPLETE_RELATION* NextChild(CONCEPT* node, RITER* iterator, uint32_t flags);
    static COMPLETE_RELATION* NextParent(CONCEPT* node, RITER* iterator, uint32_t flags);
    static CONCEPT* NextChildConcept(CONCEPT* node, RITER* iterator);
    static CONCEPT* NextParentConcept(CONCEPT* node, RITER* iterator);
    // The same parents in the same order without an iterator: read through
    // the concept's index of its subject records, so that a class with
    // thousands of instances is not walked through their records. next
    // starts at 0.
    static CONCEPT* NextPlainParentConcept(CONCEPT* node, int32_t* next);
    static int32_t HasParent(CONCEPT* node);
    static int32_t HasChild(CONCEPT* node);
    // Visitor answers: 0 stops the walk, 1 does not pass through the concept,
    // any other value passes through it. Answers the tag used (-1 asks a new one).
    using BREADTH_VISITOR = int32_t (*)(CONCEPT* node, void* data);
    static int32_t BreadthFirstUp(CONCEPT* start, BREADTH_VISITOR visitor, void* data, int32_t tag);
    static int32_t BreadthFirstDown(CONCEPT* start, BREADTH_VISITOR visitor, void* data, int32_t tag);
    static CONCEPT* NearestCommonAncestor(CONCEPT* a, CONCEPT* b, uint32_t* distance, uint32_t* distanceFromA,
                                          int32_t option);
    static CONCEPT* NearestCommonDescendant(CONCEPT* a, CONCEPT* b, uint32_t* distance, uint32_t* distanceFromA,
                                            int32_t option);
    static CONCEPT* FindNearestCommonAncestor(CONCEPT* a, CONCEPT* b, uint32_t* distance, int32_t option,
                                              uint32_t* distanceFromA)
    {
        return NearestCommonAncestor(a, b, distance, distanceFromA, option);
    }
    static CONCEPT* FindNearestCommonDescendant(CONCEPT* a, CONCEPT* b, uint32_t* distance, int32_t option,
                                                uint32_t* distanceFromA)
    {
        return NearestCommonDescendant(a, b, distance, distanceFromA, option);
    }

    // Depth-first walks (concept_walk.cpp). MarkVisited: 0 when the concept
    // already carries the mark, else it is written (the previous one kept in
    // the walk's undo list) and 1 answered.
    static int32_t MarkVisited(CONCEPT_WALK* walk, CONCEPT* node, const uint32_t mark[3]);
    // An upward walk from a with visitorA, then one from b with visitorB
    // whose user data is a COMMON_WALK_DATA naming the first walk's mark.
    static void* WalkAncestorsOfBoth(CONCEPT* a, CONCEPT* b, void* value, CONCEPT_VISITOR visitorA,
                                     CONCEPT_VISITOR visitorB, void* user);
    static ANCESTOR_ENERGIES AncestorEnergies(CONCEPT* a, CONCEPT* b, CONCEPT* excluded);
    static ANCESTOR_ENERGIES GetAncestorEnergies(CONCEPT* a, CONCEPT* b);
    // The most specific common ancestor (highest level), or null.
    static CONCEPT* FindCommonAncestor(CONCEPT* a, CONCEPT* b);
    // Every common ancestor of a and b that c is not yet a kind of becomes a parent of c.
    static void AddCommonAncestorsAsParents(CONCEPT* c, CONCEPT* a, CONCEPT* b);

    // Relation search (relation_search.cpp): the next relation of the concept
    // holding, at an allowed slot, a kind of the class; {end sentinel, null}
    // when none. The iterator keeps the position between calls.
    struct SEARCH_RESULT {
        COMPLETE_RELATION* entry;
        CONCEPT* element;
    };
    static SEARCH_RESULT* FindRelation(CONCEPT* node, SEARCH_RESULT* result, CONCEPT* cls, uint32_t flags,
                                       RITER* iterator);
    // The next relation of the concept matching the pattern; the element
    // answered is the record's link. Without iterator a local one is used
    // (plain with flag 0x1). With a time context, a relation counts when it
    // has no time or that time; in collect mode (0x10000) every match is
    // saved in the iterator with its time score and the best is answered,
    // then the next best on each further call.
    static SEARCH_RESULT* SearchRelations(CONCEPT* node, SEARCH_RESULT* result, const RELATION_DATA_t* pattern,
                                          RITER* iterator, uint32_t flags, INTERFACEABLE* timeContext = nullptr);
    // Queries on the searches: the time position {record, element at T}; the
    // next result {record, far end} that is a kind of cls (any with null);
    // the relation <predecessor, followAction, node> or null.
    static SEARCH_RESULT* GetTimePos(CONCEPT* node, SEARCH_RESULT* result, RITER* iterator);
    static SEARCH_RESULT* FindResult(CONCEPT* node, SEARCH_RESULT* result, CONCEPT* cls);
    // The far end of the first result whose far end has category 0x1000; null when none.
    static CONCEPT* FindCategoryResult(CONCEPT* node);
    static RELATION* FindFollowRelation(CONCEPT* node, CONCEPT* predecessor, uint32_t flags);
    // The record of the positive relation with the link, of the concept's
    // time (a concept without time takes any), of highest element id; the
    // end sentinel when none.
    static COMPLETE_RELATION* FindLatestRelationByLink(CONCEPT* node, CONCEPT* link, uint32_t flags);
    // The next relation <node, link, role (default Actor)> carrying relation
    // flag 0x80, as {record, its link}.
    static SEARCH_RESULT* FindActionRelation(CONCEPT* node, SEARCH_RESULT* result, CONCEPT* link, CONCEPT* role);
    // The subject of the next relation whose link is an action that is a kind
    // of link (default "linkAction") and in which node stands elsewhere than
    // at S; the caller's iterator resumes the search. Null when none.
    static CONCEPT* FindLinkingSubject(CONCEPT* node, CONCEPT* link, RITER* iterator, uint32_t flags);
    // The walk both searches above share: FindRelation with the link (default
    // "linkAction") and flags | 0x1A8, records where node stands at S passed
    // over; pick answers the concept a record gives, or null to go on.
    using LINKED_PICK = CONCEPT* (*)(RITER* iterator, COMPLETE_RELATION* entry);
    static CONCEPT* NextLinkedConcept(CONCEPT* node, CONCEPT* link, RITER* iterator, uint32_t flags,
                                      LINKED_PICK pick);
    // Among the places of node (GetGeoPos with link), the record whose time is
    // nearest to the reference time (time, else the memory's time), as
    // {record, place}; the first among equals. Defined by the relation engine.
    static SEARCH_RESULT* FindNearestInTime(CONCEPT* node, SEARCH_RESULT* result, CONCEPT* link, CONCEPT* time);
    // The group base is the subject role of "groupAction" (its sub-element 0,
    // never created here): node made a child of it, or tested for being one.
    // Defined by the relation engine.
    static RELATION* AddParentToGroupBase(CONCEPT* node);
    static int32_t IsGroupMember(CONCEPT* node);
    // The words that mean an element (relations <word, "meanAction",
    // element>), as {record, word}: resumed by the caller's iterator; with
    // cls only words that are a cls; with stopBranch the walk goes no deeper
    // than the nearest ancestors that have words, whose words all come; with
    // requireAssociation only
    // words with a lexical association. For an element that stands for a
    // relation of truth <= 0, the words of its effective parent. Defined by
    // the relation engine, with the three questions built on it.
    static SEARCH_RESULT* FindMeaningRelation(INTERFACEABLE* element, SEARCH_RESULT* result, RITER* iterator,
                                              CONCEPT* cls, int stopBranch, int requireAssociation);
    // 1 when a word means the element (with an association when asked).
    static int32_t HasMeaningWord(INTERFACEABLE* element, int needAssociation);
    // 1 when a is b, or when the walk of a's meaning relations (stopBranch
    // as FindMeaningRelation takes it) stands on b at one of them.
    static int32_t IsMeaningLinked(CONCEPT* a, CONCEPT* b, int stopBranch);
    // The action the concept stands for: of its own relations in which it is
    // the subject, those that stand as a concept give their face and those
    // <node, resultAction, action> their action; the one of the strongest
    // relation (by power, the first among equals); null when none.
    static CONCEPT* GetActionLink(CONCEPT* node);
    // Fills words (when empty) with the words of the element; 1 when one of
    // them is a kind of other or is grouped with it (<word, groupAction, other>).
    static int32_t WordsMatch(INTERFACEABLE* element, CONCEPT* other, DYN_ARRAY<CONCEPT*>* words);
    // 1 when the two elements share a meaning word (direct: a word of the
    // element reached through other); also when they are one.
    static int32_t SharesMeaning(INTERFACEABLE* element, CONCEPT* other, int direct);

    // Defined by the relation engine (memory/engine/relation_routines.cpp):
    // FindRelation with fixed options (0x40 the link end is no candidate, 0
    // every end is, 0x160 only the target end is), the best match of a
    // pattern among the concept's relations, and the element that carries
    // the concept's 3D position.
    static SEARCH_RESULT* FindRelationNotAtLink(CONCEPT* node, SEARCH_RESULT* result, CONCEPT* ancestor,
                                                RITER* iterator);
    static SEARCH_RESULT* FindRelationAtAnySlot(CONCEPT* node, SEARCH_RESULT* result, CONCEPT* ancestor,
                                                RITER* iterator);
    static SEARCH_RESULT* FindRelationAtTarget(CONCEPT* node, SEARCH_RESULT* result, CONCEPT* ancestor,
                                               RITER* iterator);
    static RELATION_COMPARE_t* FindBestPatternMatch(CONCEPT* node, RELATION_COMPARE_t* out,
                                                    const RELATION_DATA_t* pattern, int32_t slot, uint32_t mode,
                                                    const RELATION_DATA_t* excluded, uint32_t walkMask);
    static POSITION_HOLDER_t* FindPositionHolder(CONCEPT* node, POSITION_HOLDER_t* out, int useGeoPosHandle);

    // Defined by the relation engine (memory/engine/structure/time_attachments.cpp):
    // the concept's own ITIME, else a new one attached, copied from the
    // inherited one and carried into the frame of the concept's time (a
    // stamp >= 0 is then set); its position, created when missing.
    static ITIME* GetOrCreateITIME(CONCEPT* node, int64_t stamp);
    static IPOSITION3D* SetIPosition3D(CONCEPT* node, double x, double y, double z);
    // The concept's position through the link: a position link (0x4000)
    // sets its 3D position (the attachment answered); a place link (0x1000)
    // relates it to its place, its main parent, else the link's place role
    // (the relation answered); another link is answered and nothing changes.
    static INTERFACEABLE* SetPosition3D(CONCEPT* node, CONCEPT* link, const float position[3]);

    // Defined by the relation engine (memory/engine/time_concepts.cpp,
    // event_compare.cpp): time, place and duration of a concept, and whether
    // its event is over or lies within another's time (time_concepts.h).
    static RELATION* AddTimePos(CONCEPT* node, CONCEPT* time, float truth, int32_t creationFlags = 0);
    static CONCEPT* GetOrCreateTime(CONCEPT* node, CONCEPT* proposed, int64_t stamp);
    static CONCEPT* GetOrCreatePlace(CONCEPT* node, CONCEPT* proposed);
    static RELATION* AddDuration(CONCEPT* node, CONCEPT* duration);
    static RELATION* AddDurationMinutes(CONCEPT* node, float minutes);
    static SEARCH_RESULT* GetDuration(CONCEPT* node, SEARCH_RESULT* result, int firstOnly);
    static int32_t IsOver(CONCEPT* node);
    static int32_t IsDuring(CONCEPT* node, CONCEPT* other);

    // Defined by the relation engine (memory/engine/structure/accessors.cpp):
    // the well-known links of order, situation, context and result.
    static RELATION* AddContextualExistence(CONCEPT* node, CONCEPT* context, CONCEPT* link);
    static RELATION* AddResult(CONCEPT* action, CONCEPT* element, float truth);
    static SEARCH_RESULT* FindSituationRelation(CONCEPT* node, SEARCH_RESULT* result, CONCEPT* situation);
    static void CollectSituations(CONCEPT* node, DYN_ARRAY<RELATION*>* out, uint32_t flags);
    static CONCEPT* GetAdjacentAction(CONCEPT* node, int next);
    static CONCEPT* AddSensedResult(CONCEPT* node, RELATION* relation);

    // Defined by the relation engine (memory/engine/structure/sub_elements.cpp):
    // the structure of an action concept. Role indices 0 subject, 1 link,
    // 2 target, 3 fourth end, 4 tool, 5 result, 6 place; roles 3-6 are made
    // on demand when create is set, never without it (sub_elements.h).
    static CONCEPT* GetSubElement(CONCEPT* node, int32_t index, int create);
    static ROLE_SLOTS_t GetRoleSlots(CONCEPT* node);
    static SLOT_GROUPS_t GetSlotGroups(CONCEPT* node);
    static RELATION* AddPrecondition(CONCEPT* instance, RELATION* relation, float truth, int32_t flags);
    static int32_t ActionParentsUseFourth(CONCEPT* node);
    static SEARCH_RESULT* NextResultSource(CONCEPT* node, SEARCH_RESULT* result, RITER* iterator, uint32_t flags);
    static SEARCH_RESULT* NextRelatedAction(CONCEPT* node, SEARCH_RESULT* result, RITER* iterator, uint32_t flags);
    static RELATION* FindLinkedRelation(CONCEPT* node, RITER* iterator, CONCEPT* link, uint32_t flags);
    static CONCEPT* FindChildOfRelation(CONCEPT* node, const RELATION_DATA_t* record);
    static CONCEPT* IsQuantifiedFourth(CONCEPT* node);
    static float GetRelationTruthWith(CONCEPT* node, INTERFACEABLE* element);
    static RELATION* GetOrCreateInstanceRelation(CONCEPT* node, CONCEPT* link, CONCEPT* cls);
    static CONCEPT* GetModelIfInstance(CONCEPT* node);
    static SEARCH_RESULT* GetGeoPos(CONCEPT* node, SEARCH_RESULT* result, RITER* iterator, CONCEPT* link);
    static CONCEPT* GetLinkedAction(CONCEPT* node, CONCEPT* link, RITER* iterator, uint32_t flags);
    static CONCEPT* FindResultOwner(CONCEPT* node);
    // Appends {concept, linked action} for the concept, then for its children
    // whose relation is compatible with the record (X's own face when null);
    // a stamp other than -1 visits each concept once per stamp.
    static void CollectLinkedChildren(CONCEPT* node, DYN_ARRAY<LINKED_CHILD_t>* out, CONCEPT* link, int32_t sign,
                                      const RELATION_DATA_t* record, int32_t stamp);

    // Defined by the relation engine (memory/engine/structure/context_instance.cpp):
    // the direct parent relation, made with truth 1.0 when missing, its
    // version stamp refreshed; and the concrete concept that the
    // conversation is about for a class: a concept of a pending cluster
    // that is a kind of it, else its most recent instance; null when none.
    // FindPendingInstance: the pending cluster's concept alone.
    static RELATION* EnsureParent(CONCEPT* node, CONCEPT* parent);
    static CONCEPT* FindContextInstance(CONCEPT* node);
    static CONCEPT* FindPendingInstance(CONCEPT* node);

    // Text values and word groups: IsWordGroup (concept_text_value.cpp); the
    // text value and the actuator binding are defined by the relation engine
    // (memory/engine/text_value.cpp, memory/engine/negated_is_a.cpp).
    static int32_t IsWordGroup(CONCEPT* node);
    static CONCEPT* SetTextValue(CONCEPT* node, const char* text, int fromUtf8, CONCEPT* category);
    static ACTUATOR* SetActuatorCallback(CONCEPT* node, const char* exportName);
    // Words for the concept, defined by the relation engine
    // (memory/engine/word_for_concept.h, which defines the word form).
    static RELATION* AddWordForText(CONCEPT* node, const char* text);
    static CONCEPT* AddWordForToken(const struct WORD_FORM* token, CONCEPT* node);
    static CONCEPT* AddWordForWord(CONCEPT* node, const char* text);
    // Concept comparison over weighted chains, defined by the relation engine
    // (memory/engine/concept_comparison.cpp): how first and second stand under
    // the comparison link; the relation the inference made, or null, with the
    // outcome in the memory's comparison context. The element comparison of
    // the base stays visible beside it.
    static RELATION* Compare(CONCEPT* first, CONCEPT* second, CONCEPT* link);
    using INTERFACEABLE::Compare;
    // The cluster members of the concept meet their counterparts in the first
    // parent's cluster (memory_utilities.cpp).
    static void MatchMembersWithParent(CONCEPT* node, CONCEPT* parent);

    // Overrides and duplicates (relation_overrides.cpp).
    // 1 when every relation end was computed (no deadline is kept yet).
    static int32_t ComputeAllOverrides(CONCEPT* node);
    // The duplicates pass over the concept's relations: 1 when it went
    // through them all, 0 when the update deadline stopped it (the pass
    // starts again in a later cycle). *lookedAt (when given): the relations
    // it looked at, one read again after a fold counting again.
    static int32_t RemoveDuplicateRelations(CONCEPT* node, int alsoOverrides, int32_t* lookedAt = nullptr);

    // Similarity and relation matching (similarity.cpp): the similarity score
    // of this concept and the other element's concept.
    float Similarity(INTERFACEABLE* other, uint32_t mode) override;
    static int32_t MatchRelations(CONCEPT* a, CONCEPT* b, float* sharedOfA, float* sharedOfB, uint32_t mode,
                                  MATCH_BUDGET* budget);
    static RELATION_COMPARE_t BestRelationMatch(CONCEPT* a, const RELATION_DATA_t* q, int32_t slot,
                                                DYN_ARRAY<COLLECTED_RELATION>* list, uint32_t mode);
    static RELATION_COMPARE_t* MatchRelation(CONCEPT* a, RELATION_COMPARE_t* out, const RELATION_DATA_t* q,
                                             int32_t slot, uint32_t mode, const RELATION_DATA_t* excluded,
                                             uint32_t walkMask);
    static void CollectRelations(CONCEPT* node, DYN_ARRAY<COLLECTED_RELATION>* list, const RELATION_DATA_t* excluded,
                                 uint32_t walkMask);
    // Queries (concept_queries.cpp).
    static RELATION_DATA_t FindBestRelationTo(CONCEPT* node, CONCEPT* cls, CONCEPT* link);
    static CONCEPT* GetOrCreateRelated(CONCEPT* node, CONCEPT* cls, int create);
    static CONCEPT* GetNumberResult(CONCEPT* node);
    static RELATION* GetActionRelation(CONCEPT* node);
    static RELATION* NextChildRelation(CONCEPT* node, RITER* iterator);
    static CONCEPT* GetLatestChild(CONCEPT* node);
    using DESCENDANT_VISITOR = CONCEPT* (*)(CONCEPT* child, CONCEPT* kept, void* data);
    static CONCEPT* FoldDescendants(CONCEPT* node, int all, DESCENDANT_VISITOR visitor, void* data);
    static CONCEPT* FindLatestDescendant(CONCEPT* node, int all, INTERFACEABLE* limit);
    static int32_t IsEquivalent(CONCEPT* a, CONCEPT* b, uint32_t options);
    static float RelationMatchScore(CONCEPT* node, CONCEPT* other);
    static int32_t SemanticDistance(float result[3], CONCEPT* a, CONCEPT* b, uint32_t options);
    static RELATION* TouchParent(CONCEPT* node, CONCEPT* parent);
    static CONCEPT* RelateToClass(CONCEPT* node, CONCEPT* cls, const char* name);
    static CONCEPT* FindFirstRelativeNotA(CONCEPT* node, CONCEPT* cls);
    static CONCEPT* FindFirstRelativeNotAIfA(CONCEPT* node, CONCEPT* cls);
    using RELATIVE_VISITOR = intptr_t (*)(CONCEPT* node, CONCEPT* relative, void* data);
    static intptr_t VisitRelatives(CONCEPT* node, RELATIVE_VISITOR visitor, void* data);
    static CONCEPT* FindSimilarRelative(CONCEPT* node);
    // The most similar sibling under the main parent (similar_sibling.cpp):
    // the best children are appended to out (may be null); with a marker,
    // its handle moves to the one best, which is answered; without one, the
    // main parent; null with no or several best.
    static CONCEPT* FindSimilarSibling(CONCEPT* node, DYN_ARRAY<CONCEPT*>* out, int onlyMarked);
    static INTERFACEABLE* GetStrongestLink(CONCEPT* node);
    static int32_t IsExpiredWordInstance(CONCEPT* node);
    // Appends the rare relations of the concept (as S) to out; the count appended.
    static int32_t CollectRareRelations(CONCEPT* node, DYN_ARRAY<RELATION*>* out, int32_t limit);

    // Merges of doubled concepts (concept_merge.cpp, merge_plan.cpp,
    // near_identical_merge.cpp, aggregate_relations.cpp, concept_grouping.cpp;
    // records in concept_merge.h). Answers are the element the action made or
    // kept, null when nothing was merged.
    static CONCEPT* TryMerge(CONCEPT* first, CONCEPT* second, const MERGE_STRATEGY* strategy);
    static CONCEPT* PlanMerge(CONCEPT* first, CONCEPT* second, const MERGE_STRATEGY* strategy, MERGE_PLAN* plan,
                              MERGE_STATS* statsOut);
    // 1 when one concept is a kind of the other (ratio from the weights, plan
    // left empty), else 0 after the merge plan was computed.
    static int32_t SemanticDistance(MERGE_STATS* stats, CONCEPT* first, CONCEPT* second, MERGE_PLAN* plan);
    static void ComputeMergePlan(CONCEPT* x, CONCEPT* y, MERGE_PLAN* plan, MERGE_STATS* stats);
    static CONCEPT* DecideMerge(CONCEPT* first, CONCEPT* second, const MERGE_STRATEGY* strategy, MERGE_PLAN* plan,
                                const MERGE_STATS* stats);
    static CONCEPT* MergeIfNearIdentical(CONCEPT* node, CONCEPT* other, uint32_t mode);
    static void AggregateChildRelations(CONCEPT* node);
    static CONCEPT* GroupUnderCommonAncestor(CONCEPT* first, CONCEPT* second, INTERFACEABLE* ignored);
    static DOUBLOON_t* AddDuplicateMarker(CONCEPT* node);
};

// Number of child relations NextChild yields with the flags on a plain iterator.
int32_t CountInstances(CONCEPT* node, uint32_t flags);
// Number of parent relations NextParent yields with the flags on a plain iterator.
int32_t CountRelations(CONCEPT* node, uint32_t flags);

// A parent relation put out of play: its truth is kept here and set to 0.
struct SUSPENDED_PARENT {
    CONCEPT* child = nullptr;
    RELATION* relation = nullptr;
    float truth = 0.0f;
};
// The first parent relation of the child whose parent is the given one is
// stored in the record with its truth, which becomes 0 (not propagated).
// Nothing is done with a null child or parent, or when there is none.
void SuspendParentRelation(SUSPENDED_PARENT* record, CONCEPT* child, CONCEPT* parent);
// The actions-only switch of the breadth-first walks.
int32_t BreadthFirstActionsOnly();

// The built-in categories of the base vocabulary's element ids.
uint32_t BuiltInCategories(int32_t id);
// 0x40 joins a plain action's flags (0x20 without 0x40, 0x80, 0x400, not a root).
uint32_t ApplyActionRule(uint32_t flags);

// The is-a shortcut test: yes, no, or open (walk on).
enum IS_A_SHORTCUT : int32_t { IS_A_NO = 0, IS_A_YES = 1, IS_A_OPEN = 2 };
IS_A_SHORTCUT IsAShortcut(const CONCEPT* child, const CONCEPT* parent);
// The process-wide pruning switch of the is-a tests (on at start).
int32_t IsAPruning();
void SetIsAPruning(int32_t on);
// Generation of the inheritance graph: advanced whenever a relation end is
// recorded or removed, an end replaced or a held truth changed, so that the
// is-a memo never answers for a graph that has changed since.
uint32_t RelationGeneration();
void NoteRelationsChanged();

// A plain parent relation of the concept: an inheritance in which it is the
// subject, whose target differs from it, of truth > 0 and relation flag 0x20 clear.
bool IsPlainParentEntry(const CONCEPT* node, const COMPLETE_RELATION* entry);

CONCEPT* AsConcept(INTERFACEABLE* element);

// The concept's dump record "{I:..,F:..,D:..}" into buffer; its length, or -1
// when it does not fit.
int32_t FormatDumpConcept(const CONCEPT* node, char* buffer, int32_t size);
// Writes the record to the file; 1 when written.
int32_t WriteDumpConcept(const CONCEPT* node, std::FILE* file);
// Sets a fresh concept from its dump record; answers the memory.
MEMORY* ReadDumpConcept(CONCEPT* node, MEMORY* memory, const JSON_NODE* record);
// The concept of the record's "I" in the memory, or null; creates nothing.
INTERFACEABLE* FindConceptOfDumpRecord(vMEMORY* memory, const JSON_NODE* record);

// Where an entry stands in the concept's relation ends, by its position
// word; -1 when it no longer stands there (the word went stale, and the
// caller reads the array whole).
inline int32_t IndexedEndPosition(const CONCEPT* node, const COMPLETE_RELATION* entry)
{
    const END_LIST& ends = node->relationEnds;
    const int32_t position = entry ? entry->Position() : ends.count;
    return position < ends.count && ends[position] == entry ? position : -1;
}
