// Concept queries: the best relation toward a class and the related element
// of a class, the number result, the action relation, the latest child and
// descendant with the descendant fold, the equivalence's companion measures
// (semantic distance, weighted relation match) and the touch of a parent
// relation.
//
// Index of this file:
// [SECTION] Relations toward a class
// [SECTION] Children and descendants
// [SECTION] Distances and scores
// [SECTION] Parent stamps
// [SECTION] Relatives
// [SECTION] Weight ratios
//
// Callers hold the memory lock.
#include "memory/model/concept_queries.h"

#include "core/frame_array.h"
#include "memory/model/concept_merge.h"
#include "memory/model/concept_walk.h"
#include "memory/model/memory.h"
#include "memory/model/riter.h"
#include "memory/model/similarity.h"
#include "memory/model/static_types.h"

namespace {

// Descendant folds stop this deep: a deeper hierarchy is cut rather than
// risk the stack.
constexpr int32_t kMaxFoldDepth = 256;
// Bits 9 to 12 of a view's flags hold the slot the concept has in the relation. FindBestRelationTo
// writes them there; GetOrCreateRelated and RelateToClass read them back to learn which way the
// relation runs.
constexpr uint32_t kSlotShift = 9;
constexpr uint32_t kSlotBits = 0xFu << kSlotShift;

// An empty slot and a slot whose element is no concept both come out as null, so callers need a
// single test.
CONCEPT* SlotConcept(INTERFACEABLE* element)
{
    return element ? CONCEPT::Cast(element) : nullptr;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Relations toward a class
//-------------------------------------------------------------------------

RELATION_DATA_t CONCEPT::FindBestRelationTo(CONCEPT* node, CONCEPT* cls, CONCEPT* link)
{
    // The answer starts with empty ends, so a caller recognises "nothing found" by a null S or L.
    RELATION_DATA_t kept(nullptr, nullptr, nullptr, nullptr, 1.0f, 0);
    if (!node || !cls)
        return kept;
    INTERFACEABLE* keptFar = nullptr;
    float keptPower = 0.0f;
    bool found = false;
    RITER it(node, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    for (COMPLETE_RELATION* entry = NextRelation(node, &it); entry && entry->relation;
         entry = NextRelation(node, &it)) {
        const RELATION_DATA_t* view = it.GetCurrentView();
        // Left out are relations with zero truth, those in which the concept is itself the link,
        // and those with a filled P.
        if (!view || view->fTruth == 0.0f || view->L == node || view->P)
            continue;
        // When a link is given it alone decides, and the far end is not compared with cls. Without
        // one, the far end must be a kind of cls or cls a kind of it, so a more general far end
        // qualifies too.
        if (link && !CONCEPT::ElementIsA(view->L, link))
            continue;
        INTERFACEABLE* far = it.GetOtherEnd();
        if (!link && !(CONCEPT::ElementIsA(far, cls) || CONCEPT::ElementIsA(cls, far)))
            continue;
        float power = entry->relation->fPower;
        // A more specific far end wins whatever its power; otherwise higher power wins, unless the
        // new far end is more general than the kept one. With animal kept at 0.9, dog at 0.2
        // replaces it, and a later animal at 1.0 does not displace dog. Equal power keeps the
        // earlier relation.
        bool replace = !found || (far != keptFar && CONCEPT::ElementIsA(far, keptFar)) ||
                       (power > keptPower && !CONCEPT::ElementIsA(keptFar, far));
        if (!replace)
            continue;
        kept = *view;
        // The old slot bits are cleared before the current slot goes in, since or-ing into
        // leftover bits would mix two slots. Slot 2 is stored as 2 << 9 = 0x400.
        kept.flags = (kept.flags & ~kSlotBits) | ((static_cast<uint32_t>(it.GetCurrentSlot()) & 0xF) << kSlotShift);
        keptFar = far;
        keptPower = power;
        found = true;
    }
    return kept;
}

// Tries three answers in order: the concept itself when it is already a cls, the far end of its
// best relation toward cls, and, when create is set, a new instance. Null means that none of them
// was available.
CONCEPT* CONCEPT::GetOrCreateRelated(CONCEPT* node, CONCEPT* cls, int create)
{
    if (!node || !cls)
        return nullptr;
    if (CONCEPT::ElementIsA(node, cls))
        return node;
    RELATION_DATA_t best = FindBestRelationTo(node, cls, nullptr);
    // The search below needs a complete pattern, and a result without S, L or T means that no
    // usable relation was found.
    if (best.S && best.L && best.T) {
        int32_t slot = static_cast<int32_t>((best.flags & kSlotBits) >> kSlotShift);
        SEARCH_RESULT result = {SharedEndEntry(), nullptr};
        // The kept data is a copy of a view, so it is searched for again and the far end is read
        // from the relation that this search answers.
        SearchRelations(node, &result, &best, nullptr, 0);
        if (result.entry && result.entry->relation) {
            const RELATION_DATA_t& data = result.entry->relation->data;
            // Slot 0 means the concept stands as S, so the related element is T; from another
            // slot, S is taken.
            CONCEPT* related = SlotConcept(slot == 0 ? data.T : data.S);
            // FindBestRelationTo also accepts a far end that is more general than cls. Such an
            // element is no cls, so it is refused here and the create path decides.
            if (related && CONCEPT::ElementIsA(related, cls))
                return related;
        }
    }
    if (!create)
        return nullptr;
    MEMORY* memory = INTERFACEABLE::GetMemory(node);
    // Each call makes another instance, related to nothing but its class: the
    // caller relates it when it keeps it.
    return memory ? memory->CreateConcept(cls, nullptr, 0x200, 1.0f) : nullptr;
}

// Looks the result up without creating one, as create is passed as 0. Null also covers a memory
// that has no numberResult concept.
CONCEPT* CONCEPT::GetNumberResult(CONCEPT* node)
{
    MEMORY* memory = node ? INTERFACEABLE::GetMemory(node) : nullptr;
    CONCEPT* numberResult = memory ? memory->GetAccessConcept(AX_numberResult) : nullptr;
    if (!numberResult)
        return nullptr;
    if (CONCEPT::ElementIsA(node, numberResult))
        return node;
    return GetOrCreateRelated(node, numberResult, 0);
}

// Answers the action concept's own relation side, or null for a concept without the action flag.
RELATION* CONCEPT::GetActionRelation(CONCEPT* node)
{
    if (!node || !(node->conceptFlags & kConceptAction))
        return nullptr;
    MEMORY* memory = INTERFACEABLE::GetMemory(node);
    if (memory) {
        for (ACCESS_INDEX index : {AX_performAction, AX_stateAction}) {
            CONCEPT* handle = memory->GetAccessConcept(index);
            // A concept that stands above performAction or stateAction is too general to answer a
            // relation. The handle itself is not refused by the test against itself, hence the
            // comparison with node first.
            if (handle && handle != node && IsA(handle, node))
                return nullptr;
        }
    }
    return RELATION::GetInterface(node);
}

//-------------------------------------------------------------------------
// [SECTION] Children and descendants
//-------------------------------------------------------------------------

RELATION* CONCEPT::NextChildRelation(CONCEPT* node, RITER* iterator)
{
    if (!node || !iterator)
        return nullptr;
    // The caller's iterator keeps the place between calls, so repeated calls with the same one
    // give the children in turn until null. Children that have no relation side are passed over.
    for (COMPLETE_RELATION* entry = NextChild(node, iterator, 0); entry && entry->relation;
         entry = NextChild(node, iterator, 0)) {
        CONCEPT* child = SlotConcept(entry->relation->data.S);
        if (RELATION* face = child ? RELATION::GetInterface(child) : nullptr)
            return face;
    }
    return nullptr;
}

// Latest here means the highest version stamp on the relation to the child, which TouchParent can
// renew. FindLatestDescendant goes by element id instead, so the two may disagree.
CONCEPT* CONCEPT::GetLatestChild(CONCEPT* node)
{
    if (!node)
        return nullptr;
    CONCEPT* latest = nullptr;
    uint32_t stamp = 0;
    RITER it(node, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    for (COMPLETE_RELATION* entry = NextChild(node, &it, 0); entry && entry->relation;
         entry = NextChild(node, &it, 0)) {
        RELATION* relation = entry->relation;
        // The first child is taken even with stamp 0. The stamp moves together with the child, so
        // a relation whose S is no concept cannot raise the bar for the others. Equal stamps keep
        // the child met first.
        if (!latest || relation->versionStamp > stamp) {
            if (CONCEPT* child = SlotConcept(relation->data.S)) {
                latest = child;
                stamp = relation->versionStamp;
            }
        }
    }
    return latest;
}

namespace {

// State shared by the whole recursion of one fold: the visitor with its data, and the list of
// concepts already entered.
struct FOLD {
    int all;
    CONCEPT::DESCENDANT_VISITOR visitor;
    void* data;
    // Each concept is folded once: a cycle in the hierarchy, or a concept
    // reached through two parents, must not be folded again.
    FRAME_ARRAY<CONCEPT*> folded = FRAME_ARRAY<CONCEPT*>::CreateReserved(64);

    // Answers true the first time a concept is met and records it. The search is linear, so the
    // cost of a fold grows with the square of the number of descendants.
    bool Enter(CONCEPT* node)
    {
        for (CONCEPT* seen : folded)
            if (seen == node)
                return false;
        *folded.Push() = node;
        return true;
    }
};

// Folds bottom up: what lies below a child is folded first and its result is then offered to the
// visitor. Each level starts with a null accumulator, so a subtree reaches its parent's fold
// through its result alone.
CONCEPT* FoldBelow(CONCEPT* node, FOLD& fold, int32_t depth)
{
    CONCEPT* acc = nullptr;
    // At the depth bound the answer is null, which the level above treats like a child with
    // nothing below it.
    if (depth >= kMaxFoldDepth)
        return acc;
    FRAME_ARRAY<CONCEPT*> children = FRAME_ARRAY<CONCEPT*>::CreateReserved(8);
    {
        RITER it(node, &RITER_FILTERS[1], &RITER_FILTERS[1]);
        for (COMPLETE_RELATION* entry = CONCEPT::NextChild(node, &it, 0); entry && entry->relation;
             entry = CONCEPT::NextChild(node, &it, 0))
            if (CONCEPT* child = SlotConcept(entry->relation->data.S))
                *children.Push() = child;
    }
    // The children are taken first: the visitor may change the graph.
    for (CONCEPT* child : children) {
        if (!fold.Enter(child))
            continue;
        // A leaf is a level-zero concept without children. A level-zero concept that has children
        // is folded like a class.
        bool leaf = INTERFACEABLE::IsLevelZero(child) && !CONCEPT::HasChild(child);
        CONCEPT* item = child;
        if (leaf) {
            if (!fold.all)
                continue;
        } else {
            CONCEPT* below = FoldBelow(child, fold, depth + 1);
            // What came from below stands in for the child. With nothing below, the child itself
            // is offered when all is 0, but null is offered when all is set, so a visitor must
            // accept a null first argument. For a class B holding just leaf instances and all at
            // 0, B is offered.
            if (below || fold.all)
                item = below;
        }
        // The visitor's return value becomes the accumulator, so a visitor that wants to keep the
        // earlier one has to return it.
        acc = fold.visitor(item, acc, fold.data);
    }
    return acc;
}

// An exclusive upper bound on element ids, handed to the visitor through its data pointer.
struct LATEST_LIMIT {
    int32_t limit;
};

// Keeps the highest id strictly below the limit. With limit 10 and id 4 kept, a child with id 7
// replaces it, while one with id 12 leaves it in place.
CONCEPT* KeepLatestBelowLimit(CONCEPT* child, CONCEPT* kept, void* data)
{
    int32_t limit = static_cast<LATEST_LIMIT*>(data)->limit;
    if (!kept)
        return (child && child->id < limit) ? child : kept;
    // A null child arrives from a branch that gave nothing. The kept concept then stays, provided
    // it is below the limit itself.
    if (!child)
        return kept->id < limit ? kept : nullptr;
    if (kept->id < child->id && child->id < limit)
        return child;
    return kept;
}

} // namespace

// Folds what lies below the concept; the visitor is not called for the concept itself.
CONCEPT* CONCEPT::FoldDescendants(CONCEPT* node, int all, DESCENDANT_VISITOR visitor, void* data)
{
    if (!node || !visitor)
        return nullptr;
    FOLD fold{all, visitor, data};
    // Entering the start first stops a cycle that leads back to it from folding it as its own
    // descendant.
    fold.Enter(node);
    return FoldBelow(node, fold, 0);
}

// Latest means the highest element id. With a limit element, concepts created with the same or a
// higher id are left out.
CONCEPT* CONCEPT::FindLatestDescendant(CONCEPT* node, int all, INTERFACEABLE* limit)
{
    if (!node)
        return nullptr;
    LATEST_LIMIT bound = {0};
    if (limit) {
        bound.limit = limit->id;
    } else {
        MEMORY* memory = INTERFACEABLE::GetMemory(node);
        TYPE_TABLE* table = memory ? memory->GetTableFor(StaticType(ST_CONCEPT)) : nullptr;
        // Without a limit the bound is one past the number of elements in the concept table: 9
        // elements give 10, so ids up to 9 pass. With no table the bound is 1.
        bound.limit = (table ? table->elements.count : 0) + 1;
    }
    return FoldDescendants(node, all, KeepLatestBelowLimit, &bound);
}

//-------------------------------------------------------------------------
// [SECTION] Distances and scores
//-------------------------------------------------------------------------

int32_t CONCEPT::SemanticDistance(float result[3], CONCEPT* a, CONCEPT* b, uint32_t options)
{
    // 64-bit port: the plan no longer travels in the options word (a pointer
    // does not fit); this form plans on its own and gives the stats as floats.
    (void)options;
    // Without a place for the three results, no comparison is run at all.
    if (!result)
        return 0;
    MERGE_STATS stats;
    MERGE_PLAN plan;
    // The plan lives for this call and is dropped afterwards; the caller gets the statistics and
    // the other form's return value.
    int32_t answered = SemanticDistance(&stats, a, b, &plan);
    result[0] = static_cast<float>(stats.comparisons);
    result[1] = static_cast<float>(stats.mergeable);
    result[2] = stats.ratio;
    return answered;
}

// A record is matched against the own relations of a concept (plain walk):
// what a concept inherits from the other is the other's record itself, and
// counting it would give every descendant of the other a perfect score. The
// same holds for the other's own match of an inherited record, which bounds
// what the concept can be asked for. As the inherited record is never among
// the own relations, none is left out: an own relation that restates it is
// its full match.
float CONCEPT::RelationMatchScore(CONCEPT* node, CONCEPT* other)
{
    // A missing concept scores 1, the same as a comparison that found nothing to weigh, so a
    // caller cannot take 1 as proof of matching relations.
    if (!node)
        return 1.0f;
    // The relations walked are those of the other concept, and the first concept is asked how well
    // it matches them. The score is therefore not symmetric.
    CONCEPT* walked = other ? other : node;
    float numerator = 0.0f;
    float denominator = 0.0f;
    RITER it(walked, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    for (COMPLETE_RELATION* entry = NextRelation(walked, &it); entry && entry->relation;
         entry = NextRelation(walked, &it)) {
        const bool inherited = it.IsInherited();
        // Without another concept, the concept's own records match
        // themselves: the score is over what it inherits.
        if (!other && !inherited)
            continue;
        const RELATION_DATA_t* seen = it.GetCurrentView();
        // Inheritance relations do not count toward the score, whichever concept they come from.
        if (!seen || seen->IsInheritance(nullptr, nullptr))
            continue;
        RELATION_DATA_t view = *seen;
        const int32_t slot = it.GetCurrentSlot();
        const float weight = entry->relation->fPower;
        RELATION_COMPARE_t comparison;
        MatchRelation(node, &comparison, &view, slot, 2, nullptr, RITER_FILTERS[1]);
        float match = comparison.value;
        // Each record counts by its power. Powers 2 and 1 with matches 0.5 and 1 give (1 + 1) / 3,
        // about 0.67.
        numerator += weight * match;
        if (other && inherited) {
            RELATION_COMPARE_t own;
            MatchRelation(other, &own, &view, slot, 2, nullptr, RITER_FILTERS[1]);
            // The better of the two matches bounds the record, so it cannot add more to the
            // numerator than to the denominator. With power 2, a match of 0.5 and the other's own
            // match of 0.25, both grow by 1 and the record counts as fully met.
            denominator += weight * (own.value > match ? own.value : match);
        } else {
            denominator += weight;
        }
    }
    // No weight means that nothing was comparable; answering 1 also avoids dividing by zero.
    if (denominator == 0.0f)
        return 1.0f;
    return numerator / denominator;
}

//-------------------------------------------------------------------------
// [SECTION] Parent stamps
//-------------------------------------------------------------------------

RELATION* CONCEPT::TouchParent(CONCEPT* node, CONCEPT* parent)
{
    if (!node || !parent)
        return nullptr;
    RELATION* relation = nullptr;
    int32_t next = 0;
    while (COMPLETE_RELATION* entry = NextSubjectEnd(node, &next)) {
        // Only a direct, plain parent relation is renewed. A parent reached through another class
        // does not count, and gets a direct relation below.
        if (IsPlainParentEntry(node, entry) && entry->relation->data.T == parent) {
            relation = entry->relation;
            break;
        }
    }
    if (!relation)
        relation = AddParent(node, parent, 1.0f, 0);
    if (!relation)
        return nullptr;
    // The counter is first raised to the relation's stamp if it lags behind, then copied to the
    // relation, so a stamp does not go backwards. Counter 5 with stamp 8 leaves both at 8; counter
    // 9 with stamp 4 leaves both at 9. The counter is not advanced, so touched relations can share
    // a stamp.
    if (uint32_t* counter = INTERFACEABLE::GetStampCounter(node)) {
        if (*counter < relation->versionStamp)
            *counter = relation->versionStamp;
        relation->versionStamp = *counter;
    }
    return relation;
}

//-------------------------------------------------------------------------
// [SECTION] Relatives
//-------------------------------------------------------------------------

CONCEPT* NullVisitor(CONCEPT* child, CONCEPT* kept, void* data)
{
    (void)child;
    (void)kept;
    (void)data;
    return nullptr;
}

// Relates the concept to cls, or to a concept created under cls when a name is given, and answers
// that second concept. The link and direction are copied from the best relation the concept
// already has toward it.
CONCEPT* CONCEPT::RelateToClass(CONCEPT* node, CONCEPT* cls, const char* name)
{
    if (!node || !cls)
        return nullptr;
    MEMORY* memory = INTERFACEABLE::GetMemory(node);
    CONCEPT* instance = cls;
    if (name) {
        instance = memory ? memory->CreateConcept(cls, name, 0, 1.0f) : nullptr;
        if (!instance)
            return nullptr;
    }
    RELATION_DATA_t best = FindBestRelationTo(node, instance, nullptr);
    // With no relation to copy from, the general linkAction serves as the link.
    INTERFACEABLE* link = best.L;
    if (!link)
        link = memory ? memory->GetAccessConcept(AX_linkAction) : nullptr;
    // The instance is answered even when no relation could be made, so a result that is not null
    // does not prove that the two are related.
    if (!link)
        return instance;
    const bool found = best.S != nullptr;
    const int32_t slot = static_cast<int32_t>((best.flags & kSlotBits) >> kSlotShift);
    // The new relation runs the same way as its model: slot 0, or no model, gives <node, link,
    // instance> and slot 2 gives <instance, link, node>. From another slot no relation is created.
    if (!found || slot == 0)
        CreateRelation(node, link, instance, nullptr, 1.0f, 0);
    else if (slot == 2)
        CreateRelation(instance, link, node, nullptr, 1.0f, 0);
    return instance;
}

namespace {

struct FIRST_NOT_A {
    CONCEPT* start;
    CONCEPT* cls;
    CONCEPT* found;
};

// The start is passed over even when it is no cls itself, so the answer is a real relative.
int32_t StopAtFirstNotA(CONCEPT* node, void* data)
{
    FIRST_NOT_A* search = static_cast<FIRST_NOT_A*>(data);
    if (node != search->start && !CONCEPT::ElementIsA(node, search->cls)) {
        search->found = node;
        return 0;
    }
    return 2;
}

} // namespace

// Falls back to the concept itself when no relative outside cls is met, so callers compare the
// answer with node instead of testing for null.
CONCEPT* CONCEPT::FindFirstRelativeNotA(CONCEPT* node, CONCEPT* cls)
{
    if (!node || !cls)
        return node;
    node->walkScratch[0] = node->walkScratch[1] = node->walkScratch[2] = node->walkScratch[3] = 0;
    node->walkPredecessor = nullptr;
    FIRST_NOT_A search = {node, cls, nullptr};
    BreadthFirstUp(node, StopAtFirstNotA, &search, -1);
    return search.found ? search.found : node;
}

// A concept that is no cls is returned unchanged, without a walk.
CONCEPT* CONCEPT::FindFirstRelativeNotAIfA(CONCEPT* node, CONCEPT* cls)
{
    if (!node || !cls || !CONCEPT::ElementIsA(node, cls))
        return node;
    return FindFirstRelativeNotA(node, cls);
}

namespace {

constexpr int32_t kRelativeGoOn = 2;
constexpr int32_t kRelativeSkip = 1;
// This differs from both the continue and the skip code, which is what makes the walk end at once.
constexpr int32_t kRelativeStop = 3;

// Carries the caller's visitor into the walk and its last answer back out, because StepDown gives
// back walk codes and not that answer.
struct RELATIVES {
    CONCEPT* node;
    CONCEPT::RELATIVE_VISITOR visitor;
    void* data;
    intptr_t answer;
};

int32_t VisitRelative(CONCEPT* relative, RELATION* through, CONCEPT_WALK* walk)
{
    (void)through;
    RELATIVES* relatives = static_cast<RELATIVES*>(walk->user);
    relatives->answer = relatives->visitor(relatives->node, relative, relatives->data);
    // The caller's answers are its own: any one but 0 ends the walk.
    return relatives->answer != 0 ? kRelativeStop : kRelativeGoOn;
}

} // namespace

// Goes down from each direct parent, so the parents, the siblings and what lies below them are
// visited, but grandparents are not. A result of 0 means that no visitor ended the walk; a
// deadline may still have cut a branch short.
intptr_t CONCEPT::VisitRelatives(CONCEPT* node, RELATIVE_VISITOR visitor, void* data)
{
    if (!node || !visitor)
        return 0;
    RELATIVES relatives = {node, visitor, data, 0};
    // The concept is marked first: neither it nor what lies only below it is visited.
    CONCEPT_WALK walk(1, node, VisitRelative, &relatives, kRelativeGoOn, kRelativeSkip);
    // The parents are collected before the first visit, so that a visitor that changes relations
    // does not disturb the position in the concept's own list.
    FRAME_ARRAY<CONCEPT*> parents = FRAME_ARRAY<CONCEPT*>::CreateReserved(4);
    int32_t next = 0;
    while (COMPLETE_RELATION* entry = NextSubjectEnd(node, &next)) {
        if (IsPlainParentEntry(node, entry))
            if (CONCEPT* parent = SlotConcept(entry->relation->data.T))
                *parents.Push() = parent;
    }
    for (CONCEPT* parent : parents) {
        // A parent already reached below an earlier parent has been visited with its branch.
        if (walk.Carries(parent))
            continue;
        walk.StepDown(parent, nullptr);
        if (relatives.answer != 0)
            return relatives.answer;
    }
    return 0;
}

namespace {

// Category bits of a concept: the low 16 flag bits.
uint32_t Categories(const CONCEPT* node)
{
    return node->conceptFlags & kConceptCategories;
}

bool IsLeafInstance(CONCEPT* node)
{
    return INTERFACEABLE::IsLevelZero(node) && !CONCEPT::HasChild(node);
}

} // namespace

// Works in two ways: while clusters are pending it answers the latest cluster member below the
// most similar parent; otherwise it compares the leaf siblings and answers one that clearly stands
// out.
CONCEPT* CONCEPT::FindSimilarRelative(CONCEPT* node)
{
    if (!node)
        return nullptr;
    MEMORY* memory = INTERFACEABLE::GetMemory(node);
    FRAME_ARRAY<CONCEPT*> parents = FRAME_ARRAY<CONCEPT*>::CreateReserved(4);
    int32_t next = 0;
    while (COMPLETE_RELATION* entry = NextSubjectEnd(node, &next)) {
        if (IsPlainParentEntry(node, entry))
            if (CONCEPT* parent = SlotConcept(entry->relation->data.T))
                *parents.Push() = parent;
    }
    if (memory && memory->pendingClusters.count > 0) {
        CONCEPT* bestParent = nullptr;
        float bestScore = 0.0f;
        for (CONCEPT* parent : parents) {
            float score = INTERFACEABLE::ComputeSimilarity(parent, node, 2);
            // The first parent is taken even with score 0, so a null best parent means that the
            // concept has no plain parent.
            if (!bestParent || score > bestScore) {
                bestParent = parent;
                bestScore = score;
            }
        }
        if (!bestParent)
            return nullptr;
        CONCEPT* latest = nullptr;
        for (INTERFACEABLE::CLUSTER* cluster : memory->pendingClusters) {
            CONCEPT* member = cluster ? static_cast<CONCEPT*>(INTERFACEABLE::CLUSTER::FindMember(
                                            cluster, StaticType(ST_CONCEPT)))
                                      : nullptr;
            // Among members below the best parent the highest version stamp wins. The member's own
            // similarity is not measured.
            if (member && IsA(member, bestParent) && (!latest || member->versionStamp > latest->versionStamp))
                latest = member;
        }
        // Null is final here: the sibling comparison is not tried while clusters are pending.
        return latest;
    }
    const uint32_t categories = Categories(node);
    CONCEPT* best = nullptr;
    float bestScore = 0.0f;
    float secondScore = 0.0f;
    for (CONCEPT* parent : parents) {
        // A parent must have all category bits of the concept. For a concept with 0x6, a parent
        // with 0xE passes and one with 0x4 does not.
        if ((Categories(parent) & categories) != categories)
            continue;
        RITER it(parent, &RITER_FILTERS[1], &RITER_FILTERS[1]);
        for (COMPLETE_RELATION* entry = NextChild(parent, &it, 0); entry && entry->relation;
             entry = NextChild(parent, &it, 0)) {
            CONCEPT* sibling = SlotConcept(entry->relation->data.S);
            if (!sibling || sibling == node || !IsLeafInstance(sibling) ||
                (Categories(sibling) & categories) == categories || (sibling->conceptFlags & 0x1))
                continue;
            float score = INTERFACEABLE::ComputeSimilarity(sibling, node, 2);
            // The two highest scores are tracked for the final test. A score equal to the best
            // falls to the second place, so a tie answers null: 0.8 and 0.6 give the first, 0.8
            // twice gives none, and 0.8 alone gives none either.
            if (score > bestScore) {
                secondScore = bestScore;
                bestScore = score;
                best = sibling;
            } else if (score > secondScore) {
                secondScore = score;
            }
        }
    }
    // Answered only when it stands out: a near-perfect score alone, or a
    // second score that is real but lower.
    if (best && ((bestScore > 0.999999f && secondScore == 0.0f) || (secondScore > 0.0f && secondScore < bestScore)))
        return best;
    return nullptr;
}

// Looks through the concept's own relation ends and answers the link of the relation with the
// highest power, or null when none qualifies.
INTERFACEABLE* CONCEPT::GetStrongestLink(CONCEPT* node)
{
    if (!node)
        return nullptr;
    MEMORY* memory = INTERFACEABLE::GetMemory(node);
    CONCEPT* resultAction = memory ? memory->GetAccessConcept(AX_resultAction) : nullptr;
    RELATION* best = nullptr;
    for (COMPLETE_RELATION* entry : node->relationEnds) {
        // A null entry marks the end of the list, so the loop stops there instead of skipping it.
        if (!entry)
            break;
        RELATION* relation = entry->relation;
        if (!relation)
            continue;
        RELATION* candidate = nullptr;
        // A relation that is a concept too competes directly. Otherwise, a result relation leading
        // from this concept to an action lets that action's own relation compete in its place.
        if (CONCEPT::Cast(relation)) {
            candidate = relation;
        } else if (entry->EndIndex() == 0 && resultAction) {
            CONCEPT* target = SlotConcept(relation->data.T);
            if (target && (target->conceptFlags & kConceptAction) && CONCEPT::ElementIsA(relation->data.L, resultAction))
                candidate = RELATION::GetInterface(target);
        }
        if (candidate && (!best || candidate->fPower > best->fPower))
            best = candidate;
    }
    return best ? best->data.L : nullptr;
}

namespace {

// A word instance whose only relation is older than this is expired.
constexpr int32_t kWordInstanceLifetime = 1800;

} // namespace

int32_t CONCEPT::IsExpiredWordInstance(CONCEPT* node)
{
    MEMORY* memory = node ? INTERFACEABLE::GetMemory(node) : nullptr;
    CONCEPT* word = memory ? memory->GetAccessConcept(AX_word) : nullptr;
    // The word is null whenever the node is, so this test also covers the uses of node below.
    // Exactly one relation end is required, which is what lets FirstRelationEnd be read without a
    // further check.
    if (!word || !CONCEPT::ElementIsA(node, word) || node->RelationEndCount() != 1)
        return 0;
    // A concept whose two energies together exceed 1 is kept whatever its age.
    if (node->relationalEnergy + node->inheritanceEnergy > 1.0f)
        return 0;
    // The single relation must be the inheritance from its class, and that class must also be an
    // association.
    RELATION* relation = FirstRelationEnd(node)->relation;
    if (!relation || !relation->data.IsInheritance(nullptr, nullptr) || !relation->data.T)
        return 0;
    if (!INTERFACEABLE::GetInterface(relation->data.T, StaticType(ST_ASSOCIATION)))
        return 0;
    // The comparison is strict: an age of 1800 is not expired yet, 1801 is.
    return memory->GetMemoryTime() - relation->creationTime > kWordInstanceLifetime ? 1 : 0;
}

namespace {

// The relations <*, link, target> (link a kind of the given one) that the
// target's relation search finds, counted up to cap (no cap below 1).
int32_t CountSameLinkAtTarget(CONCEPT* target, CONCEPT* link, int32_t cap)
{
    int32_t n = 0;
    // The iterator carries the position from one FindRelation call to the next, and the loop ends
    // when the search has nothing more.
    RITER it(target, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    CONCEPT::SEARCH_RESULT found;
    for (;;) {
        CONCEPT::FindRelation(target, &found, link, 0x1A0, &it);
        if (!found.entry || !found.entry->relation)
            break;
        const RELATION_DATA_t* view = it.GetCurrentView();
        // The target must stand as T; what the search finds with it in another place is not
        // counted.
        if (view && view->T == target)
            ++n;
        if (cap >= 1 && n >= cap)
            break;
    }
    return n;
}

} // namespace

// Works in two passes: it first counts how often each outgoing relation's link and target occur
// together, then appends the rare ones. A limit of at least 1 keeps counts up to it; otherwise
// those sharing the smallest count are kept.
int32_t CONCEPT::CollectRareRelations(CONCEPT* node, DYN_ARRAY<RELATION*>* out, int32_t limit)
{
    if (!node || !out)
        return 0;
    struct COUNTED {
        RELATION* relation;
        int32_t n;
    };
    FRAME_ARRAY<COUNTED> counted = FRAME_ARRAY<COUNTED>::CreateReserved(8);
    for (COMPLETE_RELATION* entry : node->relationEnds) {
        if (!entry)
            break;
        if (entry->relation && entry->EndIndex() == 0)
            *counted.Push() = {entry->relation, 0};
    }
    int32_t smallest = -1;
    for (COUNTED& c : counted) {
        CONCEPT* target = SlotConcept(c.relation->data.T);
        CONCEPT* link = SlotConcept(c.relation->data.L);
        // With a limit, counting one past it is enough to know that a relation is too common:
        // limit 3 stops at 4. Without a limit the counts are compared with each other and must be
        // complete, so no cap is given. A missing concept end counts as 0.
        c.n = (target && link) ? CountSameLinkAtTarget(target, link, limit >= 1 ? limit + 1 : 0) : 0;
        if (smallest < 0 || c.n < smallest)
            smallest = c.n;
    }
    int32_t appended = 0;
    for (const COUNTED& c : counted) {
        if (limit >= 1 ? c.n <= limit : c.n == smallest) {
            *out->Push() = c.relation;
            ++appended;
        }
    }
    return appended;
}

//-------------------------------------------------------------------------
// [SECTION] Weight ratios
//-------------------------------------------------------------------------

float INTERFACEABLE::WeightRatio(const INTERFACEABLE* a, const INTERFACEABLE* b)
{
    if (!a || !b)
        return 0.0f;
    float wa = GetWeight(a);
    // A zero weight would be the divisor below, so it answers 0.
    if (wa == 0.0f)
        return 0.0f;
    float ratio = GetWeight(b) / wa;
    // The ratio is capped at 1: weights 4 and 1 give 0.25, while 1 and 4 give 1.
    return ratio > 1.0f ? 1.0f : ratio;
}

// Compares the relation's weight with that of the element at this entry's end, the element being
// the divisor.
float COMPLETE_RELATION::EndWeightRatio(const COMPLETE_RELATION* entry)
{
    if (!entry || !entry->relation)
        return 0.0f;
    INTERFACEABLE* element = entry->relation->data.End(entry->EndIndex());
    return element ? INTERFACEABLE::WeightRatio(element, entry->relation) : 0.0f;
}

// Tests for the identical element, not for a kind of it, and answers 0 when the entry's slot is
// outside 0 to 3.
int32_t COMPLETE_RELATION::HasElement(const INTERFACEABLE* element, const COMPLETE_RELATION* entry)
{
    if (!element || !entry || !entry->relation)
        return 0;
    int32_t slot = entry->EndIndex();
    if (slot < 0 || slot > 3)
        return 0;
    return entry->relation->data.End(slot) == element ? 1 : 0;
}
