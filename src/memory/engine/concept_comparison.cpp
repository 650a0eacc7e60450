// Concept comparison over weighted chains (concept_comparison.h): the entry
// CONCEPT::Compare, the chain search, the inference walks and the value
// comparisons.
//
// Index of this file:
// [SECTION] Walk marks and small helpers
// [SECTION] Links and values
// [SECTION] Chain search
// [SECTION] Inference
// [SECTION] CONCEPT::Compare
//
// Walk marks are {start concept id, tag, serial}. A chain search or a walk
// writes its mark on every concept it enters and never enters a concept that
// carries it, so a relation is followed at most once and a cycle ends. (A
// mark copied from end to end of every relation met, entered or not, made
// fresh concepts look already visited and let the second chain search stop
// on the relations the first one had met.) Marks are not restored: the
// serials make old ones stale.
#include "memory/engine/concept_comparison.h"

#include "core/comparison_history.h"
#include "memory/model/core_types.h"
#include "memory/model/memory.h"
#include "memory/model/riter.h"

#include <atomic>
#include <cmath>
#include <new>

//-------------------------------------------------------------------------
// [SECTION] Walk marks and small helpers
//-------------------------------------------------------------------------

namespace {

// The tags of the two marks ("CMPC", "CMPI").
constexpr uint32_t kChainMarkTag = 0x434D5043u;
constexpr uint32_t kInferenceMarkTag = 0x434D5049u;
// Steps from a valued element to its number's value, then to that number's.
constexpr int32_t kMaxNumberSteps = 16;

// Process-wide serials, one per kind of mark.
std::atomic<uint32_t> g_comparisonChainSerial{0};
std::atomic<uint32_t> g_inferenceSerial{0};

struct WALK_MARK {
    uint32_t word[3];
};

uint32_t NextSerial(std::atomic<uint32_t>& counter)
{
    // 0 is the serial of a concept never marked.
    uint32_t serial = counter.fetch_add(1, std::memory_order_relaxed) + 1;
    return serial ? serial : counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

WALK_MARK MakeMark(const CONCEPT* node, uint32_t tag, uint32_t serial)
{
    return {{static_cast<uint32_t>(node->id), tag, serial}};
}

void WriteMark(CONCEPT* node, const WALK_MARK& mark)
{
    for (int32_t i = 0; i < 3; ++i)
        node->visitMark[i] = mark.word[i];
}

bool CarriesMark(const CONCEPT* node, const WALK_MARK& mark)
{
    return node->visitMark[0] == mark.word[0] && node->visitMark[1] == mark.word[1] &&
           node->visitMark[2] == mark.word[2];
}

WALK_MARK MarkOf(const CONCEPT* node)
{
    return {{node->visitMark[0], node->visitMark[1], node->visitMark[2]}};
}

// The search link E: the comparison class when there is one, else L.
CONCEPT* SearchLink(const COMPARISON_LINKS* links)
{
    return links->comparisonClass ? links->comparisonClass : links->link;
}

// One comparison relation as the walked concept sees it.
struct COMPARISON_STEP {
    RELATION_DATA_t data;
    bool atT;
    bool atP;
    bool isL;
    bool isO;
};

// The next comparison relation of the iterator's concept, or false when none
// is left.
bool NextComparisonRelation(CONCEPT* node, RITER* it, const COMPARISON_LINKS* links, COMPARISON_STEP* step)
{
    CONCEPT::SEARCH_RESULT found;
    // 0x1A0: only the link slot is tested against E.
    CONCEPT::FindRelation(node, &found, SearchLink(links), 0x1A0, it);
    if (!found.entry->relation)
        return false;
    const RELATION_DATA_t* view = it->GetCurrentView();
    step->data = view ? *view : found.entry->relation->data;
    const int32_t slot = it->GetCurrentSlot();
    step->atT = slot == 2;
    step->atP = slot == 3;
    CONCEPT* link = CONCEPT::Cast(step->data.L);
    step->isL = link && links->link && CONCEPT::IsA(link, links->link);
    step->isO = link && links->opposite && CONCEPT::IsA(link, links->opposite);
    return true;
}

// Whether the walked concept is above the other end, under L's rule or O's.
bool AboveUnderL(const COMPARISON_STEP& step)
{
    const float t = step.data.fTruth;
    return (step.atT && t > 0.0f) || (step.atP && t <= 0.0f);
}

bool AboveUnderO(const COMPARISON_STEP& step)
{
    const float t = step.data.fTruth;
    return (step.atP && t > 0.0f) || (step.atT && t <= 0.0f);
}

// A record from the pool, filled; null when the pool refuses one.
COMPARISON_HISTORY* TakeRecord(CONCEPT* node, CONCEPT* second, INTERFACEABLE* value, float truth, int32_t kind,
                               int32_t mode)
{
    void* cell = g_comparisonHistoryType ? g_comparisonHistoryType->Take() : nullptr;
    if (!cell)
        return nullptr;
    return new (cell) COMPARISON_HISTORY{node, second, value, truth, kind, mode, COMPARISON_UNDECIDED};
}

// Appends the record with its code; past the bound it goes back to its pool.
void AppendRecord(COMPARISON_CONTEXT* context, COMPARISON_HISTORY* record, int32_t code)
{
    if (!record)
        return;
    record->code = code;
    if (!context || context->history.count >= kMaxComparisonHistory) {
        g_comparisonHistoryType->Give(record);
        return;
    }
    *context->history.Push() = record;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Links and values
//-------------------------------------------------------------------------

CONCEPT* GetOppositeLink(CONCEPT* link)
{
    MEMORY* memory = link ? INTERFACEABLE::GetMemory(link) : nullptr;
    CONCEPT* opposition = memory ? memory->GetAccessConcept(AX_oppositionAction) : nullptr;
    if (!opposition)
        return nullptr;
    RITER it(link, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    CONCEPT::SEARCH_RESULT found;
    CONCEPT::FindRelation(link, &found, opposition, 0, &it);
    if (!found.entry->relation)
        return nullptr;
    const RELATION_DATA_t* view = it.GetCurrentView();
    const RELATION_DATA_t& data = view ? *view : found.entry->relation->data;
    return CONCEPT::Cast(it.GetCurrentSlot() == 0 ? data.T : data.S);
}

float CompareComparisonValues(INTERFACEABLE* listed, INTERFACEABLE* value)
{
    if (!listed || !value || listed->GetType() != value->GetType())
        return -1.0f;
    // Numbers are ordered by value: the float attachment's own comparison
    // answers 0.0 for any two different non-zero values, which orders nothing.
    IFLOAT* a = IFLOAT::GetInterface(listed);
    IFLOAT* b = IFLOAT::GetInterface(value);
    if (a == listed && b == value) {
        if (std::isnan(a->value) || std::isnan(b->value))
            return -1.0f;
        return a->value > b->value ? 1.0f : a->value < b->value ? 0.0f : 0.5f;
    }
    // The two values alone: averaged over their whole clusters, the valued
    // concepts (which compare as -1) pulled every result below the band.
    const float x = listed->Compare(value, 1);
    return x < 0.0f ? -1.0f : x;
}

namespace {

INTERFACEABLE* ValueOfElement(CONCEPT* element, int32_t steps)
{
    if (!element || !element->cluster || steps > kMaxNumberSteps)
        return nullptr;
    TYPE_DESC* own = element->GetType();
    for (INTERFACEABLE* member : element->cluster->members)
        if (member && member != element && member->GetType() != own)
            return member;
    // A number that is its own number would be searched for ever.
    CONCEPT* number = CONCEPT::GetNumberResult(element);
    return number && number != element ? ValueOfElement(number, steps + 1) : nullptr;
}

} // namespace

INTERFACEABLE* GetComparisonValue(CONCEPT* measure, CONCEPT* node)
{
    if (!measure || !node)
        return nullptr;
    CONCEPT* valueClass = CONCEPT::GetSubElement(measure, 5, 1);
    if (!valueClass)
        return nullptr;
    return ValueOfElement(CONCEPT::GetOrCreateRelated(node, valueClass, 0), 0);
}

//-------------------------------------------------------------------------
// [SECTION] Chain search
//-------------------------------------------------------------------------

namespace {

struct COMPARISON_CHAIN_SEARCH {
    const COMPARISON_LINKS* links;
    CONCEPT* to;
    CONCEPT* target;
    WALK_MARK mark;
    bool tooDeep;
};

bool ChainFrom(COMPARISON_CHAIN_SEARCH* search, CONCEPT* from, int32_t depth)
{
    RITER it(from, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    COMPARISON_STEP step;
    while (NextComparisonRelation(from, &it, search->links, &step)) {
        if (!step.atT && !step.atP)
            continue;
        if (step.isL && !AboveUnderL(step))
            continue;
        if (step.isO && !AboveUnderO(step))
            continue;
        CONCEPT* next = CONCEPT::Cast(step.atT ? step.data.P : step.data.T);
        if (!next || next == from)
            continue;
        if (next == search->to || CONCEPT::IsA(search->to, next))
            return true;
        if (search->target && next == search->target)
            return true;
        if (CarriesMark(next, search->mark))
            continue; // already followed in this search
        WriteMark(next, search->mark);
        if (depth + 1 >= kMaxComparisonDepth) {
            search->tooDeep = true;
            return false;
        }
        if (ChainFrom(search, next, depth + 1))
            return true;
        if (search->tooDeep)
            return false;
    }
    return false;
}

} // namespace

int32_t FindComparisonChain(CONCEPT* from, CONCEPT* to, const COMPARISON_LINKS* links, CONCEPT* target,
                            int32_t* tooDeep)
{
    if (tooDeep)
        *tooDeep = 0;
    if (!from || !to || !links || !SearchLink(links))
        return 0;
    // Each search spreads a mark of its own from its start: a concept never
    // marked, or marked by an earlier search, must not count as followed.
    WriteMark(from, MakeMark(from, kChainMarkTag, NextSerial(g_comparisonChainSerial)));
    COMPARISON_CHAIN_SEARCH search{links, to, target, MarkOf(from), false};
    const bool found = ChainFrom(&search, from, 0);
    if (tooDeep)
        *tooDeep = search.tooDeep ? 1 : 0;
    return found && !search.tooDeep ? 1 : 0;
}

//-------------------------------------------------------------------------
// [SECTION] Inference
//-------------------------------------------------------------------------

int32_t KeepExtremeValue(DYN_ARRAY<INTERFACEABLE*>* values, DYN_ARRAY<CONCEPT*>* concepts, INTERFACEABLE* value,
                         CONCEPT* current, int32_t direction, COMPARISON_HISTORY* record)
{
    if (!values || !concepts || !value)
        return 0;
    for (int32_t i = 0; i < values->count; ++i) {
        INTERFACEABLE* listed = (*values)[i];
        if (!listed || listed->GetType() != value->GetType())
            continue;
        const float x = CompareComparisonValues(listed, value);
        const bool replace = x >= 0.0f && ((direction == 0 && x > kComparisonHigh) || (direction == 1 && x < kComparisonLow));
        if (replace) {
            (*values)[i] = value;
            if (i < concepts->count)
                (*concepts)[i] = current;
        }
        if (record)
            record->code = replace ? COMPARISON_BELOW : COMPARISON_UNDECIDED;
        return 0;
    }
    if (record)
        record->code = COMPARISON_BELOW;
    return 1;
}

int32_t CheckAgainstCollected(COMPARISON_CONTEXT* context, DYN_ARRAY<INTERFACEABLE*>* values,
                              DYN_ARRAY<CONCEPT*>* concepts, INTERFACEABLE* value, CONCEPT* link, CONCEPT* a,
                              CONCEPT* b, CONCEPT* current, int32_t direction)
{
    if (!values || !concepts || !value || !link || !current)
        return COMPARISON_UNDECIDED;
    const int32_t n = values->count < concepts->count ? values->count : concepts->count;
    for (int32_t i = 0; i < n; ++i) {
        INTERFACEABLE* listed = (*values)[i];
        CONCEPT* collected = (*concepts)[i];
        if (!listed || !collected)
            continue;
        const float x = CompareComparisonValues(listed, value);
        if (x < 0.0f)
            continue; // values of kinds that do not compare order nothing
        const bool other = collected != a;
        const bool same = current == b;
        const bool loose = other || !same;
        const bool below = direction == 1 ? (x > kComparisonHigh || (x > kComparisonLow && loose))
                                          : (x < kComparisonLow || (x < kComparisonHigh && loose));
        if (below) {
            RELATION* made = CONCEPT::CreateRelation(collected, link, current, nullptr, 1.0f, 0);
            if (context)
                context->result = made;
            return COMPARISON_BELOW;
        }
        const bool above = !other && same && (direction == 1 ? x < kComparisonLow : x > kComparisonHigh);
        if (above) {
            RELATION* made = CONCEPT::CreateRelation(current, link, collected, nullptr, 1.0f, 0);
            if (context)
                context->result = made;
            return COMPARISON_ABOVE;
        }
        if (!other && same && x > kComparisonLow && x < kComparisonHigh)
            return COMPARISON_EQUAL;
    }
    return COMPARISON_UNDECIDED;
}

namespace {

struct INFERENCE_WALK {
    COMPARISON_CONTEXT* context;
    DYN_ARRAY<INTERFACEABLE*>* values;
    DYN_ARRAY<CONCEPT*>* concepts;
    const COMPARISON_LINKS* links;
    int32_t kind;
    int32_t mode;
    CONCEPT* a;
    CONCEPT* b;
    int32_t direction;
    WALK_MARK mark;
    bool tooDeep;
};

// Step 2 of a walk, at the first comparison relation of cur: its value is
// recorded, collected or checked. The check's code, or 3.
int32_t ValueStep(INFERENCE_WALK* walk, CONCEPT* cur, float truth)
{
    INTERFACEABLE* value = GetComparisonValue(walk->links->measure, cur);
    COMPARISON_HISTORY* record = TakeRecord(cur, nullptr, value, truth, walk->kind, walk->mode);
    if (!value) {
        AppendRecord(walk->context, record, COMPARISON_UNDECIDED);
        return COMPARISON_UNDECIDED;
    }
    if (walk->mode == kComparisonCollect) {
        if (walk->values->count == 0 ||
            KeepExtremeValue(walk->values, walk->concepts, value, cur, walk->direction, record)) {
            *walk->values->Push() = value;
            *walk->concepts->Push() = cur;
            AppendRecord(walk->context, record, COMPARISON_BELOW);
        } else {
            AppendRecord(walk->context, record, COMPARISON_UNDECIDED);
        }
        return COMPARISON_UNDECIDED;
    }
    const int32_t code = CheckAgainstCollected(walk->context, walk->values, walk->concepts, value, walk->links->link,
                                               walk->a, walk->b, cur, walk->direction);
    AppendRecord(walk->context, record, code);
    return code;
}

int32_t WalkFrom(INFERENCE_WALK* walk, CONCEPT* cur, int32_t depth)
{
    RITER it(cur, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    COMPARISON_STEP step;
    bool first = true;
    // The side (2 T, 3 P) chosen for an earlier relation of this walk step:
    // a relation whose link is neither L nor O goes that way; before any
    // choice it is not followed.
    int32_t chosenSide = -1;
    while (NextComparisonRelation(cur, &it, walk->links, &step)) {
        if (first) {
            first = false;
            const int32_t code = ValueStep(walk, cur, step.data.fTruth);
            if (code != COMPARISON_UNDECIDED)
                return code;
        }
        if (!step.data.P || (!step.atT && !step.atP))
            continue;
        int32_t side;
        if (step.isL || step.isO) {
            const bool above = step.isL ? AboveUnderL(step) : AboveUnderO(step);
            // Kind 3 walks to the concepts below cur, kind 2 to those above it.
            if (above != (walk->kind == kComparisonWalkDown))
                continue;
            side = step.atT ? 3 : 2;
            chosenSide = side;
        } else {
            if (chosenSide < 0)
                continue;
            side = chosenSide;
        }
        CONCEPT* next = CONCEPT::Cast(side == 2 ? step.data.T : step.data.P);
        if (!next || next == cur || CarriesMark(next, walk->mark))
            continue; // no end, or the relation was followed already
        WriteMark(next, walk->mark);
        if (depth + 1 >= kMaxComparisonDepth) {
            walk->tooDeep = true;
            return COMPARISON_UNDECIDED;
        }
        const int32_t code = WalkFrom(walk, next, depth + 1);
        if (code != COMPARISON_UNDECIDED || walk->tooDeep)
            return code;
    }
    return COMPARISON_UNDECIDED;
}

// A and B carry the same inference mark: no walk of the pair enters the other.
WALK_MARK StampPair(CONCEPT* a, CONCEPT* b)
{
    const WALK_MARK mark = MakeMark(a, kInferenceMarkTag, NextSerial(g_inferenceSerial));
    WriteMark(a, mark);
    WriteMark(b, mark);
    return mark;
}

int32_t RunWalk(COMPARISON_CONTEXT* context, DYN_ARRAY<INTERFACEABLE*>* values, DYN_ARRAY<CONCEPT*>* concepts,
                const COMPARISON_LINKS* links, CONCEPT* start, int32_t kind, int32_t mode, CONCEPT* a, CONCEPT* b,
                int32_t direction, const WALK_MARK& mark)
{
    INFERENCE_WALK walk{context, values, concepts, links, kind, mode, a, b, direction, mark, false};
    const int32_t code = WalkFrom(&walk, start, 0);
    if (walk.tooDeep) {
        if (context)
            context->failure |= kComparisonTooDeep;
        return COMPARISON_UNDECIDED;
    }
    return code;
}

} // namespace

int32_t WalkComparison(COMPARISON_CONTEXT* context, DYN_ARRAY<INTERFACEABLE*>* values, DYN_ARRAY<CONCEPT*>* concepts,
                       const COMPARISON_LINKS* links, CONCEPT* start, int32_t kind, int32_t mode, CONCEPT* a,
                       CONCEPT* b, int32_t direction)
{
    if (!values || !concepts || !links || !start || !SearchLink(links) ||
        (kind != kComparisonWalkUp && kind != kComparisonWalkDown))
        return COMPARISON_UNDECIDED;
    // A walk of its own spreads a fresh mark from its start (the inference
    // runs its walks with the mark it stamped on both concepts).
    WriteMark(start, MakeMark(start, kInferenceMarkTag, NextSerial(g_inferenceSerial)));
    return RunWalk(context, values, concepts, links, start, kind, mode, a, b, direction, MarkOf(start));
}

RELATION* InferComparison(COMPARISON_CONTEXT* context, CONCEPT* a, CONCEPT* b, const COMPARISON_LINKS* links,
                          int32_t direction)
{
    if (!context || !a || !b || !links || !links->link || !SearchLink(links))
        return nullptr;
    MEMORY* memory = INTERFACEABLE::GetMemory(a);
    CONCEPT* owner = memory ? memory->GetOwnerConcept() : nullptr;
    // The class of values is made (when missing) before any iterator is
    // open, so that the walks only read it.
    if (links->measure)
        CONCEPT::GetSubElement(links->measure, 5, 1);
    DYN_ARRAY<INTERFACEABLE*> values;
    DYN_ARRAY<CONCEPT*> concepts;
    WALK_MARK mark = StampPair(a, b);
    RunWalk(context, &values, &concepts, links, a, kComparisonWalkDown, kComparisonCollect, a, b, direction, mark);
    int32_t g = COMPARISON_UNDECIDED;
    if (!context->failure)
        g = RunWalk(context, &values, &concepts, links, b, kComparisonWalkUp, kComparisonCheck, a, b, direction, mark);
    if (!context->failure && g == COMPARISON_UNDECIDED) {
        mark = StampPair(a, b);
        values.count = 0;
        concepts.count = 0;
        RunWalk(context, &values, &concepts, links, b, kComparisonWalkDown, kComparisonCollect, a, b, direction, mark);
        int32_t w = COMPARISON_UNDECIDED;
        if (!context->failure)
            w = RunWalk(context, &values, &concepts, links, a, kComparisonWalkUp, kComparisonCheck, a, b, direction,
                        mark);
        if (!context->failure && w == COMPARISON_BELOW && owner)
            if (RELATION* made = CONCEPT::CreateRelation(owner, links->link, b, a, 1.0f, 0))
                context->result = made;
    } else if (!context->failure && g == COMPARISON_BELOW && owner) {
        if (RELATION* made = CONCEPT::CreateRelation(owner, links->link, a, b, 1.0f, 0))
            context->result = made;
    }
    if (context->failure)
        context->result = nullptr;
    return context->result;
}

//-------------------------------------------------------------------------
// [SECTION] CONCEPT::Compare
//-------------------------------------------------------------------------

namespace {

// M: the link of the first relation, other than an inheritance, of the
// nearest common ancestor of L's fourth end and target; null when none.
CONCEPT* FindMeasureLink(CONCEPT* link)
{
    CONCEPT* fourth = CONCEPT::GetSubElement(link, 3, 0);
    CONCEPT* target = CONCEPT::GetSubElement(link, 2, 0);
    CONCEPT* ancestor = fourth && target ? CONCEPT::FindNearestCommonAncestor(fourth, target, nullptr, 0, nullptr)
                                         : nullptr;
    if (!ancestor)
        return nullptr;
    for (COMPLETE_RELATION* entry : ancestor->relationEnds) {
        if (!entry)
            break;
        RELATION* relation = entry->relation;
        if (!relation || !relation->data.L || (ConceptFlagsOf(relation->data.L) & kConceptInheritanceLink))
            continue;
        return CONCEPT::Cast(relation->data.L);
    }
    return nullptr;
}

} // namespace

RELATION* CONCEPT::Compare(CONCEPT* first, CONCEPT* second, CONCEPT* link)
{
    MEMORY* memory = first ? INTERFACEABLE::GetMemory(first) : nullptr;
    if (!memory || !second || !link)
        return nullptr;
    COMPARISON_CONTEXT* context = &memory->comparison;
    // The records of the previous comparison go back to their pool here.
    context->ReleaseHistory();
    context->failure = 0;
    context->result = nullptr;
    context->inferred = 0;
    context->hasResult = 0;
    context->first = first;
    context->second = second;
    context->direction = (link->conceptFlags & kConceptInvertedComparison) ? 1 : 0;

    COMPARISON_LINKS links;
    links.link = link;
    if (RELATION::GetInterface(link))
        if (CONCEPT* parent = CONCEPT::GetEffectiveParent(link))
            links.link = parent;
    links.measure = FindMeasureLink(links.link);
    links.opposite = GetOppositeLink(link);
    if (links.opposite)
        links.comparisonClass = FindNearestCommonAncestor(link, links.opposite, nullptr, 0, nullptr);
    context->links = links;

    const uint32_t serial = NextSerial(g_comparisonChainSerial);
    WriteMark(first, MakeMark(first, kChainMarkTag, serial));
    WriteMark(second, MakeMark(second, kChainMarkTag, serial));

    int32_t tooDeep = 0;
    CONCEPT* greater = nullptr;
    CONCEPT* smaller = nullptr;
    if (FindComparisonChain(first, second, &links, nullptr, &tooDeep)) {
        greater = first;
        smaller = second;
    } else if (!tooDeep && FindComparisonChain(second, first, &links, first, &tooDeep)) {
        greater = second;
        smaller = first;
    }
    if (greater) {
        AppendRecord(context, TakeRecord(greater, smaller, nullptr, 0.0f, 0, 0), 0);
        return nullptr;
    }
    if (tooDeep) {
        context->failure |= kComparisonTooDeep;
        return nullptr;
    }
    context->result = InferComparison(context, first, second, &links, context->direction);
    context->inferred = 1;
    context->hasResult = context->result ? 1 : 0;
    return context->result;
}
