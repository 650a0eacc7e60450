// Relation search: the next relation of a concept that holds, at an allowed
// slot, an element that is a kind of a class, and the next relation that
// matches a pattern, through the caller's iterator (own relations, then
// inherited ones with a filtered iterator); the time score of collect mode
// and the queries built on the two searches (time position, results,
// followers, latest and action relations).
//
// Index of this file:
// [SECTION] FindRelation
// [SECTION] Time of relations
// [SECTION] SearchRelations
// [SECTION] Queries
#include "memory/model/concept.h"
#include "memory/model/core_types.h"
#include "memory/model/memory.h"
#include "memory/model/memory_services.h"
#include "memory/model/riter.h"
#include "memory/model/visit_list.h"

#include <cmath>

//-------------------------------------------------------------------------
// [SECTION] FindRelation
//-------------------------------------------------------------------------

CONCEPT::SEARCH_RESULT* CONCEPT::FindRelation(CONCEPT* node, SEARCH_RESULT* result, CONCEPT* cls, uint32_t flags,
                                              RITER* iterator)
{
    // The result is reset to the shared end entry before any other test, so a caller can read
    // result->entry->relation without checking the entry: a null relation means nothing was found.
    // The iterator keeps its place after a hit, so a further call with it goes on behind that hit.
    if (!result)
        return nullptr;
    *result = {SharedEndEntry(), nullptr};
    if (!node || !cls || !iterator || (cls->conceptFlags & kConceptUniversalParent))
        return result;
    // The group bit is set or cleared on every call, so an iterator shared between searches
    // follows the flags of the present call and not those of the one before.
    if (flags & 0x20000)
        iterator->flags |= kRiterGroupWalk;
    else
        iterator->flags &= ~kRiterGroupWalk;
    // Read before the first step, because stepping the iterator changes the answer. The link
    // filter and the skipping of own relations belong to the start of a walk, not to a resumed
    // one.
    const bool firstCall = iterator->NotStarted();
    // Bits 0x20, 0x80 and 0x100 leave ends 0, 2 and 3 out of the comparison. With one of them set
    // and the general mask still in place, the walk is narrowed to the masks that suit cls as a
    // link. A mask the caller chose is left alone.
    if (firstCall && (flags & (0x20 | 0x80 | 0x100)) && iterator->walkMask == RITER_FILTERS[0])
        iterator->SetLinkFilter(cls, 0xFF);
    bool skipOwn = firstCall && (flags & 0x2);
    const uint16_t classLevel = INTERFACEABLE::GetInstanceLevel(cls);
    MEMORY* memory = INTERFACEABLE::GetMemory(node);
    // The first pass always runs; a further one only when the memory's search
    // hook asks for it (and 0x200 does not forbid it).
    int32_t pass = 0;
    while (memory ? memory->ContinueSearch(node, &pass, (flags & 0x200) ? 1 : 0) : pass++ == 0) {
        for (;;) {
            COMPLETE_RELATION* entry = NextRelation(node, iterator);
            RELATION* relation = entry->relation;
            if (!relation)
                break;
            if (skipOwn && !iterator->IsInherited())
                continue;
            skipOwn = false;
            // The slot is where the start element stands in the view, which for an inherited
            // relation can differ from the record's own end. Flag 0x8 refuses it as subject, 0x10
            // at ends 2 and 3.
            int32_t slot = iterator->GetCurrentSlot();
            if (((flags & 0x8) && slot == 0) || ((flags & 0x10) && (slot == 2 || slot == 3)))
                continue;
            // Tested on the stored relation, since the view of an inherited one is a copy that
            // does not carry this flag.
            if (!(flags & 0x4) && (relation->data.flags & kRelationNoExpand))
                continue;
            const RELATION_DATA_t* data = iterator->GetCurrentView();
            if (!data || data->level < classLevel)
                continue;
            // Bit 0x20 << i excludes end i from the comparison. With 0x1B0, the bits 0x20, 0x80
            // and 0x100 exclude ends 0, 2 and 3, so cls is compared with the link at end 1 alone,
            // while the remaining 0x10 restricts the slot of the start element.
            for (int32_t i = 0; i < 4; ++i) {
                INTERFACEABLE* e = data->End(i);
                if (!e || (flags & (0x20u << i)))
                    continue;
                // Flag 0x1000 asks for a positive truth just where the matching end is the start
                // element's own slot; a match at another end is taken whatever its truth.
                if (i == slot && (flags & 0x1000) && !(data->fTruth > 0.0f))
                    continue;
                CONCEPT* concept_ = CONCEPT::Cast(e);
                // Flag 0x8000 asks for the very element cls, which need not pass as a concept;
                // otherwise the end must be a concept that is a kind of cls.
                bool match = (flags & 0x8000) ? e == cls : (concept_ && IsA(concept_, cls));
                if (!match)
                    continue;
                // Queues a reactivation for the hit and for the records on the path that led to
                // it. It must happen while the iterator still stands on the hit, because the path
                // is read from its state.
                if (memory && (iterator->flags & kRiterReportHits) && (memory->internalFlags & kMemoryReady))
                    memory->DeferRelationChanges(iterator);
                RELATION_SLOT_CONCEPT pair;
                *result = {entry, GetRelationSlotConcept(&pair, entry, i)->concept_};
                return result;
            }
        }
    }
    return result;
}

//-------------------------------------------------------------------------
// [SECTION] Time of relations
//-------------------------------------------------------------------------

namespace {

// The time attachment is an engine type: its value comes through the
// memory's services (none without the engine).
bool TimeValueOf(INTERFACEABLE* element, double* value)
{
    auto timeValue = GetMemoryServices().timeValue;
    return element && timeValue && timeValue(element, value);
}

} // namespace

// Scores how near two times are, from 1.0 downwards. Values 10 and 14 differ by 4 and give 0.25;
// 10 and 10.5 give 1.0. The cap also keeps a difference of zero out of the division.
float TimeMatch(INTERFACEABLE* a, INTERFACEABLE* b)
{
    if (a == b)
        return 1.0f;
    double x = 0.0;
    double y = 0.0;
    const bool hasA = TimeValueOf(a, &x);
    const bool hasB = TimeValueOf(b, &y);
    // Two elements without a time value count as equal, so the lack of times on both sides costs
    // nothing.
    if (!hasA && !hasB)
        return 1.0f;
    // One known and one unknown time score like a difference of 2: behind a time 1.5 away (about
    // 0.67), ahead of one 4 away (0.25).
    if (!hasA || !hasB)
        return 0.5f;
    // Capped at 1.0: a time a fraction of a unit away must not outscore the same time.
    const double difference = std::fabs(x - y);
    return difference <= 1.0 ? 1.0f : static_cast<float>(1.0 / difference);
}

// A relation that is not itself a concept has no time here and gives null. The lookup walks with
// an iterator of its own, so it can be called in the middle of another walk without moving it.
CONCEPT* RELATION::GetTimeConcept()
{
    CONCEPT* face = CONCEPT::Cast(this);
    if (!face)
        return nullptr;
    CONCEPT::SEARCH_RESULT found;
    CONCEPT::GetTimePos(face, &found, nullptr);
    return found.element;
}

//-------------------------------------------------------------------------
// [SECTION] SearchRelations
//-------------------------------------------------------------------------

namespace {

// The element at slot s of the pattern's link when the link stands for a
// relation: the kind every element at s must be for a positive pattern.
CONCEPT* TypeConstraint(const RELATION_DATA_t& pattern, int32_t slot, const RITER* iterator)
{
    // Null means no constraint. A pattern that is not positive, a node outside the three main
    // slots, or a walk mask with a bit of 0x6000 gives none, and then no branch is cut for its
    // kind.
    if (slot < 0 || !(pattern.fTruth > 0.0f) || (iterator->walkMask & RITER_FILTERS[11]) || !pattern.L)
        return nullptr;
    RELATION* linkRelation = RELATION::Cast(pattern.L);
    return linkRelation ? CONCEPT::Cast(linkRelation->data.End(slot)) : nullptr;
}

// Fills the result from the iterator's current entry, not from an entry handed in, so that it
// serves both a fresh match and a saved one that TakeBestResult has just restored. The element
// returned is the concept at the link end.
CONCEPT::SEARCH_RESULT* Answer(CONCEPT::SEARCH_RESULT* result, const RELATION_DATA_t& pattern, RITER* iterator)
{
    COMPLETE_RELATION* entry = iterator->CurrentEntry();
    if (!entry || !entry->relation)
        return result;
    MEMORY* memory = INTERFACEABLE::GetMemory(pattern.S);
    if (memory && (iterator->flags & kRiterReportHits) && (memory->internalFlags & kMemoryReady))
        memory->DeferRelationChanges(iterator);
    RELATION_SLOT_CONCEPT pair;
    *result = {entry, GetRelationSlotConcept(&pair, entry, 1)->concept_};
    return result;
}

CONCEPT::SEARCH_RESULT* SearchWith(CONCEPT* node, CONCEPT::SEARCH_RESULT* result, const RELATION_DATA_t& pattern,
                                   RITER* iterator, uint32_t flags, INTERFACEABLE* timeContext)
{
    if (flags & 0x20000)
        iterator->flags |= kRiterGroupWalk;
    else
        iterator->flags &= ~kRiterGroupWalk;
    // A collect-mode search ran before with this iterator: the next best, no walk.
    if (iterator->TakeBestResult())
        return Answer(result, pattern, iterator);
    // The node's place in the pattern decides which records can match: subject first, then target,
    // then end 3. With -1 the node holds none of these and whole relations are scored instead.
    int32_t slot = pattern.S == node ? 0 : pattern.T == node ? 2 : pattern.P == node ? 3 : -1;
    const bool firstCall = iterator->NotStarted();
    bool skipOwn = firstCall && (flags & 0x2);
    if (firstCall && iterator->walkMask == RITER_FILTERS[0])
        iterator->SetLinkFilter(CONCEPT::Cast(pattern.L), 0xFF);
    // Must follow SetLinkFilter, because the constraint depends on the walk mask that the filter
    // sets.
    CONCEPT* constraint = TypeConstraint(pattern, slot, iterator);
    INTERFACEABLE* previous = nullptr;
    // Without a time context there is nothing to rank by, so flag 0x10000 has no effect and the
    // first match is returned.
    const bool collect = (flags & 0x10000) && timeContext;
    for (;;) {
        COMPLETE_RELATION* entry = CONCEPT::NextRelation(node, iterator);
        RELATION* relation = entry->relation;
        if (!relation)
            break;
        if (skipOwn && !iterator->IsInherited())
            continue;
        skipOwn = false;
        const RELATION_DATA_t* data = iterator->GetCurrentView();
        if (!data)
            continue;
        float score;
        if (slot < 0) {
            score = data->MatchScore(&pattern, 0);
        } else {
            if (iterator->GetCurrentSlot() != slot)
                continue;
            // This is the element whose record is being read, an ancestor perhaps, not the start
            // element that the view puts in its place. Remembering the previous one saves
            // repeating the kind test for consecutive records of the same element.
            INTERFACEABLE* walked = relation->data.End(entry->EndIndex());
            if (constraint && walked != previous) {
                previous = walked;
                CONCEPT* kind = CONCEPT::Cast(walked);
                if (kind && IsAShortcut(kind, constraint) == IS_A_NO) {
                    // An element of the wrong kind makes its remaining records and the pending
                    // steps that came through it useless, so they are dropped together. False
                    // means no further state is left to walk; the break still lets results saved
                    // earlier be delivered.
                    if (!iterator->AbandonBranch())
                        break;
                    continue;
                }
            }
            score = data->MatchPair(&pattern, slot);
        }
        if (score == 0.0f)
            continue;
        if (!timeContext)
            return Answer(result, pattern, iterator);
        if (collect) {
            // Collect mode walks to the end and saves every match with its score and the
            // iterator's position. Higher scores come first and equal ones keep walk order: 0.5,
            // 1.0, 0.5 are handed out as 1.0, then the first 0.5, then the second.
            const float timeScore = TimeMatch(timeContext, relation->GetTimeConcept());
            if (timeScore > 0.0f)
                iterator->SaveResult(timeScore);
            continue;
        }
        // Outside collect mode a relation without a time fits any context, while one with a time
        // must have the identical time concept; a near value is not enough.
        CONCEPT* time = relation->GetTimeConcept();
        if (!time || time == timeContext)
            return Answer(result, pattern, iterator);
    }
    // In collect mode this gives the best match of the finished walk, and later calls with the
    // same iterator take the next ones at the top of the function.
    if (iterator->TakeBestResult())
        return Answer(result, pattern, iterator);
    return result;
}

} // namespace

CONCEPT::SEARCH_RESULT* CONCEPT::SearchRelations(CONCEPT* node, SEARCH_RESULT* result, const RELATION_DATA_t* pattern,
                                                 RITER* iterator, uint32_t flags, INTERFACEABLE* timeContext)
{
    if (!result)
        return nullptr;
    *result = {SharedEndEntry(), nullptr};
    // The subject is required even when the node stands elsewhere in the pattern, because Answer
    // finds the memory through it.
    if (!node || !pattern || !pattern->S)
        return result;
    if (iterator)
        return SearchWith(node, result, *pattern, iterator, flags, timeContext);
    // Flag 0x1 selects mask 0, a plain walk over the node's own relations without inherited ones.
    // The local iterator ends with the call, so a collect-mode search without a caller's iterator
    // yields its best match and forgets the others.
    RITER local(node, (flags & 0x1) ? &RITER_FILTERS[1] : &RITER_FILTERS[0], &RITER_FILTERS[1]);
    return SearchWith(node, result, *pattern, &local, flags, timeContext);
}

//-------------------------------------------------------------------------
// [SECTION] Queries
//-------------------------------------------------------------------------

CONCEPT::SEARCH_RESULT* CONCEPT::GetTimePos(CONCEPT* node, SEARCH_RESULT* result, RITER* iterator)
{
    if (!result)
        return nullptr;
    *result = {SharedEndEntry(), nullptr};
    MEMORY* memory = node ? INTERFACEABLE::GetMemory(node) : nullptr;
    if (!memory || !memory->GetAccessConcept(AX_timePosAction))
        return result;
    if (iterator) {
        FindRelation(node, result, memory->GetAccessConcept(AX_timePosAction), 0x11B0u | (iterator->walkMask ? 0u : 0x1u), iterator);
    } else {
        // In 0x11B0 the bits 0x1A0 leave just the link to compare with the time position action,
        // and 0x10 refuses relations that hold the node at end 2 or 3.
        RITER local(node, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        FindRelation(node, result, memory->GetAccessConcept(AX_timePosAction), 0x11B0u, &local);
    }
    // FindRelation matched at the link and so returned the link as element; callers want the time
    // itself, which stands at end 2.
    if (result->entry->relation) {
        RELATION_SLOT_CONCEPT pair;
        result->element = GetRelationSlotConcept(&pair, result->entry, 2)->concept_;
    }
    return result;
}

CONCEPT::SEARCH_RESULT* CONCEPT::FindResult(CONCEPT* node, SEARCH_RESULT* result, CONCEPT* cls)
{
    if (!result)
        return nullptr;
    *result = {SharedEndEntry(), nullptr};
    MEMORY* memory = node ? INTERFACEABLE::GetMemory(node) : nullptr;
    if (!memory || !memory->GetAccessConcept(AX_resultAction))
        return result;
    RITER local(node, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    // The shared local iterator makes each turn continue behind the relation just rejected.
    // FindRelation resets the result every time, so running out returns the end entry and not the
    // last rejected hit.
    for (;;) {
        FindRelation(node, result, memory->GetAccessConcept(AX_resultAction), 0x1B0, &local);
        if (!result->entry->relation)
            return result;
        RELATION_SLOT_CONCEPT pair;
        const int32_t far = local.GetCurrentSlot() == 0 ? 2 : 0;
        CONCEPT* farEnd = GetRelationSlotConcept(&pair, result->entry, far)->concept_;
        // Without cls the first result relation is accepted even if its far end is no concept, so
        // the entry can be set while the element is null.
        if (!cls || (farEnd && IsA(farEnd, cls))) {
            result->element = farEnd;
            return result;
        }
    }
}

CONCEPT* CONCEPT::FindCategoryResult(CONCEPT* node)
{
    MEMORY* memory = node ? INTERFACEABLE::GetMemory(node) : nullptr;
    if (!memory || !memory->GetAccessConcept(AX_resultAction))
        return nullptr;
    RITER local(node, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    for (;;) {
        SEARCH_RESULT found;
        FindRelation(node, &found, memory->GetAccessConcept(AX_resultAction), 0x1B0, &local);
        // Reached also when results exist but none has flag 0x1000 at its far end. Whatever the
        // service does, this call returns null.
        if (!found.entry->relation) {
            // An attribute's result that nothing makes gets its result action.
            if (auto ensureResultAction = GetMemoryServices().ensureResultAction)
                ensureResultAction(node);
            return nullptr;
        }
        RELATION_SLOT_CONCEPT pair;
        const int32_t far = local.GetCurrentSlot() == 0 ? 2 : 0;
        CONCEPT* farEnd = GetRelationSlotConcept(&pair, found.entry, far)->concept_;
        if (farEnd && (farEnd->conceptFlags & 0x1000))
            return farEnd;
    }
}

RELATION* CONCEPT::FindFollowRelation(CONCEPT* node, CONCEPT* predecessor, uint32_t flags)
{
    MEMORY* memory = node ? INTERFACEABLE::GetMemory(node) : nullptr;
    if (!memory || !memory->GetAccessConcept(AX_followAction) || !predecessor)
        return nullptr;
    // The pattern places the predecessor as subject of the follow action and the node after the
    // link, so the search runs over the node's relations and not the predecessor's.
    RELATION_DATA_t pattern(predecessor, memory->GetAccessConcept(AX_followAction), node, nullptr, 1.0f, 1);
    SEARCH_RESULT found;
    SearchRelations(node, &found, &pattern, nullptr, flags);
    return found.entry->relation;
}

// Walks all relations whose link is a kind of the given one and keeps the one with the highest id:
// ids 12, 40, 7 give 40. When none qualifies the shared end entry is returned, not null.
COMPLETE_RELATION* CONCEPT::FindLatestRelationByLink(CONCEPT* node, CONCEPT* link, uint32_t flags)
{
    COMPLETE_RELATION* latest = SharedEndEntry();
    if (!node || !link)
        return latest;
    SEARCH_RESULT found;
    CONCEPT* nodeTime = GetTimePos(node, &found, nullptr)->element;
    RITER it(node, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    for (;;) {
        FindRelation(node, &found, link, flags | 0x1A0, &it);
        RELATION* relation = found.entry->relation;
        if (!relation)
            return latest;
        if (!(relation->data.fTruth > 0.0f))
            continue;
        // If the node has a time, a relation must have the identical one. It comes from the
        // relation when that is a concept, else from its target; a relation with no time is then
        // passed over. A node without a time skips this test.
        if (nodeTime) {
            CONCEPT* time = nullptr;
            if (CONCEPT::Cast(relation)) {
                time = relation->GetTimeConcept();
            } else if (CONCEPT* target = CONCEPT::Cast(relation->data.T)) {
                SEARCH_RESULT targetTime;
                time = GetTimePos(target, &targetTime, nullptr)->element;
            }
            if (time != nodeTime)
                continue;
        }
        if (!latest->relation || relation->id > latest->relation->id)
            latest = found.entry;
    }
}

CONCEPT::SEARCH_RESULT* CONCEPT::FindActionRelation(CONCEPT* node, SEARCH_RESULT* result, CONCEPT* link,
                                                    CONCEPT* role)
{
    if (!result)
        return nullptr;
    *result = {SharedEndEntry(), nullptr};
    MEMORY* memory = node ? INTERFACEABLE::GetMemory(node) : nullptr;
    if (!memory || !link)
        return result;
    RELATION_DATA_t pattern(node, link, role ? role : memory->GetAccessConcept(AX_Actor), nullptr, 1.0f, 0);
    RITER local(node, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    for (;;) {
        // The local iterator is needed for progress: with a null one each turn would start anew
        // and find the same rejected relation for ever.
        SearchRelations(node, result, &pattern, &local, 0);
        RELATION* relation = result->entry->relation;
        if (!relation || relation->IsFlag80())
            return result;
    }
}

CONCEPT* CONCEPT::NextLinkedConcept(CONCEPT* node, CONCEPT* link, RITER* iterator, uint32_t flags,
                                    LINKED_PICK pick)
{
    MEMORY* memory = node ? INTERFACEABLE::GetMemory(node) : nullptr;
    if (!memory || !pick)
        return nullptr;
    // A null link falls back to the memory's general link action, and the search gives up if that
    // is absent too.
    if (!link)
        link = memory->GetAccessConcept(AX_linkAction);
    if (!link)
        return nullptr;
    RITER local(node, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    RITER* it = iterator ? iterator : &local;
    for (;;) {
        SEARCH_RESULT found;
        // The added 0x8 refuses relations in which the node is the subject, so what remains are
        // relations that others make towards it. 0x1A0 restricts the comparison to the link.
        FindRelation(node, &found, link, flags | 0x1A8, it);
        if (!found.entry->relation)
            return nullptr;
        if (it->GetCurrentSlot() == 0)
            continue;
        // A null from pick rejects the relation and the walk goes on. With the caller's iterator,
        // the next call continues behind the relation picked here.
        if (CONCEPT* picked = pick(it, found.entry))
            return picked;
    }
}

CONCEPT* CONCEPT::FindLinkingSubject(CONCEPT* node, CONCEPT* link, RITER* iterator, uint32_t flags)
{
    return NextLinkedConcept(node, link, iterator, flags, [](RITER*, COMPLETE_RELATION* entry) -> CONCEPT* {
        // Reads the stored relation and not the iterator's view, so for an inherited hit the
        // subject is the one recorded there. A link without the action flag, or a subject that is
        // no concept, gives null and moves the search on.
        const RELATION_DATA_t& data = entry->relation->data;
        CONCEPT* linkConcept = CONCEPT::Cast(data.L);
        return linkConcept && (linkConcept->conceptFlags & kConceptAction) ? CONCEPT::Cast(data.S) : nullptr;
    });
}
