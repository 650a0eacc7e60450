// RITER: set-up and release, the plain and filtered steps, the history
// queue, override marks, the view, and the memory's deferred relation
// changes that live iterators hold back.
//
// Index of this file:
// [SECTION] Masks
// [SECTION] Set-up and release
// [SECTION] Steps
// [SECTION] View and position
// [SECTION] Deferred relation changes
#include "memory/model/riter.h"

#include "memory/model/entry_scratch.h"
#include "memory/model/memory.h"
#include "memory/model/memory_output.h"
#include "memory/model/override_lists_table.h"

#include <atomic>

//-------------------------------------------------------------------------
// [SECTION] Masks
//-------------------------------------------------------------------------

const uint32_t RITER_FILTERS[13] = {0x20,  0,     0x100, 0x500, 0x1100, 0x2540, 0x4540,
                                    0x180, 0x300, 0x900, 0x140, 0x6000, 0x6400};

namespace {

std::atomic<uint32_t> g_iteratorSerial{0};

bool IsDestroyed(const RELATION* relation)
{
    // The destroyed state is the identifier mark alone: element flag 0x2
    // only hides an element for a guarded call.
    return IsDestroyedElement(relation);
}

bool IsKindOf(CONCEPT* handle, CONCEPT* link)
{
    return handle && link && CONCEPT::IsA(handle, link);
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Set-up and release
//-------------------------------------------------------------------------

RITER::RITER(INTERFACEABLE* element, const uint32_t* walkMaskAddress, const uint32_t* exclusionMaskAddress)
    : memory_(element ? INTERFACEABLE::GetMemory(element) : nullptr),
      history_(FRAME_ARRAY<ITER_FILTER_t>::CreateReserved(walkMaskAddress && *walkMaskAddress ? 200 : 0)),
      undo_(FRAME_ARRAY<UNDO_PAIR>::CreateReserved(0)),
      saved_(FRAME_ARRAY<SAVED_RESULT>::CreateReserved(0))
{
    exclusionMask = exclusionMaskAddress ? *exclusionMaskAddress : 0;
    state = {nullptr, nullptr, 0, 1.0f, nullptr, kRiterFreshState, 0};
    serial = g_iteratorSerial.fetch_add(1, std::memory_order_relaxed) + 1;
    start = element;
    current = element;
    walkMask = walkMaskAddress ? *walkMaskAddress : 0;
    cursor = -1;
    if (walkMask) {
        walkHistory.states.array.Reserve(200, false);
        walkHistory.claims.array.Reserve(200, false);
        flags = (flags & ~(kRiterGroupWalk | 0xFFFFu)) | 0xFF | kRiterHistory;
        filterLink = nullptr;
        // The link records that override nothing are passed over; while no
        // record of the process has override lists, none is read.
        if (CONCEPT* node = CONCEPT::Cast(element); node && OverrideListsInUse() > 0) {
            int32_t next = 0;
            // Most records override nothing: asked here, not in a call each.
            while (COMPLETE_RELATION* entry = CONCEPT::NextNonLinkEnd(node, &next))
                if (entry->Overrides().count > 0)
                    HideOverridden(entry);
        }
    }
    if (memory_)
        memory_->liveIterators.fetch_add(1);
    stepCount = 0;
    // The process-wide hit-report switch is off: bit 0x80000 stays clear.
    flags &= ~(0x20000u | 0x40000u | kRiterReportHits | kRiterWriteChanges | kRiterFlushAtOnce);
}

RITER::~RITER()
{
    bool last = true;
    if (memory_)
        last = memory_->liveIterators.fetch_sub(1) == 1;
    for (int32_t i = undo_.Count() - 1; i >= 0; --i)
        ENTRY_SCRATCH::SetWord(undo_[i].entry, 4, undo_[i].previous);
    undo_.array.count = 0;
    // The claimed scratch words go back after the marks they covered.
    walkHistory.Reset();
    // The changes held back while iterators lived are applied by the last
    // one to end (a flush postpones itself while others are alive).
    if (memory_ && ((flags & (kRiterWriteChanges | kRiterReportHits)) || (last && memory_->deferredChanges.count > 0)))
        memory_->FlushDeferredChanges(0, -1, 0);
}

bool RITER::IsHiddenFromOwnWalk(const COMPLETE_RELATION* entry) const
{
    // With the marks alone (kRiterMarkOverridden) hidden entries are still returned.
    return (flags & kRiterHistory) && IsHiddenFromMe(entry);
}

bool RITER::IsHiddenFromMe(const COMPLETE_RELATION* entry) const
{
    // Word 5 names the scratch's owner, word 4 is its hidden mark. A walk
    // that neither marked a record nor took one over marked owns no mark:
    // its steps need not look in the table.
    if (serial == 0 || (undo_.Count() == 0 && !claimedAMark))
        return false;
    const uint32_t* words = ENTRY_SCRATCH::Find(entry);
    return words && words[5] == serial && words[4] != 0;
}

int32_t RITER::HideOverridden(COMPLETE_RELATION* entry)
{
    if (!entry || entry->Overrides().count == 0 || !(flags & (kRiterHistory | kRiterMarkOverridden)))
        return 0;
    int32_t direct = entry->Overrides().count;
    // Explicit stack: an override graph that loops (bad data) ends at the marks.
    FRAME_ARRAY<COMPLETE_RELATION*> pending = FRAME_ARRAY<COMPLETE_RELATION*>::CreateReserved(8);
    *pending.Push() = entry;
    while (pending.Count() > 0) {
        COMPLETE_RELATION* at = pending[pending.Count() - 1];
        pending.array.count -= 1;
        for (COMPLETE_RELATION* overridden : at->Overrides()) {
            if (!overridden || IsHiddenFromMe(overridden))
                continue;
            *undo_.Push() = {overridden, ENTRY_SCRATCH::Word(overridden, 4)};
            ClaimScratch(overridden, this);
            ENTRY_SCRATCH::Words(overridden)[4] = 1;
            *pending.Push() = overridden;
        }
    }
    return direct;
}

int32_t RITER::IsEntryBlocked(const COMPLETE_RELATION* entry)
{
    const RELATION* relation = entry->relation;
    if (!relation || entry->EndIndex() == 1 || relation->data.fTruth == 0.0f)
        return 1;
    if ((ConceptFlagsOf(relation->data.L) & 0x80) && relation->data.P)
        return 1;
    if (relation->IsReflexiveInheritance())
        return 1;
    if (entry->IsInheritanceEnd() && entry->EndIndex() == 0 && relation->data.fTruth <= 0.0f)
        return 1;
    return 0;
}

void RITER::SetLinkFilter(CONCEPT* link, uint32_t endArgument)
{
    flags = (flags & ~0xFFFFu) | (endArgument & 0xFFFF);
    filterLink = link;
    exclusionMask = 0;
    MEMORY* memory = memory_;
    uint32_t f = link ? link->conceptFlags : 0;
    auto kind = [&](ACCESS_INDEX handle) { return memory && IsKindOf(memory->GetAccessConcept(handle), link); };
    int32_t index = 0;
    if ((f & 0x80) && (f & 0x200) && (f & 0x4000)) {
        index = 6;
    } else if ((f & 0x80) && (f & 0x200) && (f & 0x2000)) {
        index = 5;
    } else if ((f & 0x80) && (f & 0x200)) {
        index = 8;
        if (!kind(AX_timePosAction))
            exclusionMask |= 0x2;
        if (!kind(AX_geoPosAction))
            exclusionMask |= 0x4000;
    } else if ((f & 0x80) && (f & 0x100)) {
        index = 2;
    } else if ((f & 0x80) && (f & 0x1000)) {
        index = 4;
    } else if ((f & 0x80) && (f & 0x400)) {
        index = 3;
    } else if ((f & 0x80) && (f & 0x800)) {
        index = 9;
    } else if (f & 0x80) {
        index = 7;
        if (!kind(AX_attributeAction))
            exclusionMask |= 0x1000;
        if (!kind(AX_situationAction))
            exclusionMask |= 0x1000;
        if (!kind(AX_followAction))
            exclusionMask |= 0x800;
        if (!kind(AX_positionAction))
            exclusionMask |= 0x200;
    } else if (f & 0x40) {
        index = 10;
    }
    walkMask = RITER_FILTERS[index];
}

//-------------------------------------------------------------------------
// [SECTION] Steps
//-------------------------------------------------------------------------

END_LIST* RITER::WalkedArray() const
{
    CONCEPT* node = CONCEPT::Cast(state.element ? state.element : start);
    return node ? &node->relationEnds : nullptr;
}

COMPLETE_RELATION* CONCEPT::NextRelation(INTERFACEABLE* element, RITER* iterator)
{
    (void)element; // the iterator knows its start element
    return iterator ? iterator->Next() : SharedEndEntry();
}

COMPLETE_RELATION* RITER::Next()
{
    if (!walkMask)
        return PlainStep();
    if (ended_)
        return SharedEndEntry();
    for (;;) {
        if (StepCore()) {
            stepCount += 1;
            return currentEntry_;
        }
        if ((flags & kRiterOwnRecordsOnly) || !PopHistory()) {
            ended_ = true;
            currentEntry_ = nullptr;
            return SharedEndEntry();
        }
    }
}

COMPLETE_RELATION* RITER::PlainStep()
{
    END_LIST* array = WalkedArray();
    if (!array || !array->data)
        return SharedEndEntry(); // the element never had a relation end
    for (;;) {
        if (cursor + 1 >= array->count || !(*array)[cursor + 1]) {
            cursor = array->count > 0 ? array->count - 1 : -1; // rests on the terminating null
            currentEntry_ = nullptr;
            return SharedEndEntry();
        }
        cursor += 1;
        COMPLETE_RELATION* entry = (*array)[cursor];
        if (IsDestroyed(entry->relation))
            continue;
        stepCount += 1;
        currentEntry_ = entry;
        current = entry->relation->data.End(entry->EndIndex());
        return entry;
    }
}

int32_t RITER::IndexedReading() const
{
    // On an ancestor reached upwards through an inheritance link (the
    // state's link, slot 0), the acceptance rules refuse its children's
    // parent relations and its link records, so the walk reads the other
    // records only, through the concept's index. When the caller also skips
    // the records at ends 2 and 3 (kRiterSubjectSide), those lead nowhere
    // either: no inheritance step through what the caller skips is asked,
    // no group member (end 0 only), no link face when this walk never steps
    // onto one, and the overrides they hide stand at their own end; the
    // walk then reads the subject ends only. On a link concept reached from
    // a relation made with it, the children's parent relations and the link
    // records are passed over in the same way when none can be taken
    // (LinkFaceTakesChildren). Budget mode, change records and nested
    // states take every record.
    if (flags & (kRiterBudgetMode | kRiterWriteChanges))
        return kReadWholeArray;
    // On the start element itself, its link records that override nothing
    // are passed over when the caller takes none of them
    // (kRiterSkipOwnLinkEnds): returned, they would have no effect on the walk.
    if (!state.element)
        return (flags & kRiterSkipOwnLinkEnds) ? kReadNonLinkEnds : kReadWholeArray;
    if (state.Slot() != 0 || (state.bits & (kStateNested | kViewBudgetStep)))
        return kReadWholeArray;
    if (state.bits & kViewLinkFace)
        return LinkFaceTakesChildren() ? kReadWholeArray : kReadNonChildEnds;
    if (!(ConceptFlagsOf(state.link) & kConceptInheritanceLink))
        return kReadWholeArray;
    if (!(flags & kRiterSubjectSide) || !(state.bits & kViewInherited))
        return kReadNonChildEnds;
    const bool linkFaceSteps = (flags & 0x1) && (!filterLink || (filterLink->conceptFlags & 0xFFFFu & RITER_FILTERS[12]));
    return linkFaceSteps ? kReadNonChildEnds : kReadSubjectEnds;
}

bool RITER::LinkFaceTakesChildren() const
{
    // On a link concept reached from a relation made with it, the acceptance
    // takes a child's parent relation (the concept at end index 2, the view
    // at slot 0) only when it marks the walk derived, or when the concept is
    // a plain action link and the record's link a place link, or a time link
    // while the walk started from an action. Else, as on an ancestor, those
    // records and the link records are refused and lead nowhere; the
    // concept's index tells whether its children's parent relations share
    // one link, so that the test needs no read of the array.
    if ((flags & kRiterAcceptDerived) || (state.bits & kViewFlag8))
        return true;
    INTERFACEABLE* childLink = nullptr;
    if (!CONCEPT::SingleChildParentLink(CONCEPT::Cast(state.element), &childLink))
        return true;
    if (!childLink)
        return false;
    const uint32_t taken = 0x4000u | ((ConceptFlagsOf(start) & 0x20) ? 0x2000u : 0u);
    return (ConceptFlagsOf(childLink) & taken) != 0;
}

bool RITER::StepCore()
{
    END_LIST* array = WalkedArray();
    if (!array || !array->data)
        return false;
    const int32_t reading = IndexedReading();
    CONCEPT* indexed = reading != kReadWholeArray ? CONCEPT::Cast(state.element ? state.element : start) : nullptr;
    while (cursor + 1 < array->count) {
        COMPLETE_RELATION* entry;
        if (indexed) {
            // The same records in the same order as the array, the others
            // passed over through the concept's index.
            int32_t next = cursor + 1;
            entry = reading == kReadSubjectEnds   ? CONCEPT::NextSubjectEnd(indexed, &next)
                    : reading == kReadNonLinkEnds ? CONCEPT::NextNonLinkEnd(indexed, &next)
                                                  : CONCEPT::NextNonChildEnd(indexed, &next);
            if (!entry)
                return false;
            cursor = next - 1;
        } else {
            entry = (*array)[cursor + 1];
            if (!entry)
                return false;
            cursor += 1;
        }
        // The entry's own fields first: a walk through a concept passes over
        // its link-end records without reading their relations.
        if (state.element && (entry == state.entry || entry->EndIndex() == 1))
            continue;
        RELATION* relation = entry->relation;
        if (IsDestroyed(relation))
            continue;
        bool accepted;
        uint32_t bits = 0;
        RITER_VIEW view;
        if (flags & kRiterAcceptDerived)
            view.viewFlags |= kViewFlag8;
        if (!state.element) {
            view.element = start;
            accepted = !IsHiddenFromOwnWalk(entry);
        } else {
            view.entry = state.entry;
            view.from = state.element;
            view.weight = state.weight;
            view.element = state.link;
            view.SetEndIndex(state.Slot());
            view.viewFlags |= state.bits & kStateViewFlags;
            if (state.bits & kStateNested) {
                // A member of a nested group: only its records like the one
                // it was reached through (its own members) are the start's.
                if (entry->EndIndex() != state.Slot() ||
                    !IsKindOf(CONCEPT::Cast(relation->data.L), CONCEPT::Cast(state.link)))
                    continue;
            } else if (!AcceptEntry(entry, &view, &bits, this)) {
                // The walk-through test: from an ancestor, its relations as
                // the start's own and its own parents (its children are no
                // knowledge of the start element); from a link concept, the
                // relations of the face that the view flag 0x10 lets through.
                continue;
            }
            accepted = !IsHiddenFromOwnWalk(entry);
        }
        QueueFarEnd(entry, view, bits);
        if (!accepted)
            continue;
        if ((flags & kRiterWriteChanges) && memory_)
            WriteChangeRecords(entry);
        walkBits = bits;
        currentView = view;
        // In budget mode only the start element's own entries hide what
        // they override; entries met on the way through others do not.
        if (!(flags & kRiterBudgetMode) || !state.element)
            HideOverridden(entry);
        current = relation->data.End(entry->EndIndex());
        currentEntry_ = entry;
        flags |= kRiterStaleView;
        return true;
    }
    return false;
}

void RITER::WriteChangeRecords(COMPLETE_RELATION* entry)
{
    // The record returned and the relation's other end entries; the queue
    // is applied when the last iterator ends. Each change is a reactivation
    // the memory reports (its hook records it) at the next step of the
    // current wave, so that a wave's events follow each other in the order
    // the walk met them.
    int32_t* step = &memory_->changeContext[MEMORY::kChangeStep];
    memory_->QueueRelationChange(RELATION_CHANGE_t(entry, 1, 0, 0, -1, (*step)++));
    RELATION* relation = entry->relation;
    for (int32_t i = 0; i < 4; ++i) {
        if (i == entry->EndIndex() || !relation->data.End(i))
            continue;
        COMPLETE_RELATION* other = relation->FindEndEntry(i);
        if (other && other->relation)
            memory_->QueueRelationChange(RELATION_CHANGE_t(other, 1, 0, 0, -1, (*step)++));
    }
}

namespace {

size_t QueuedStateHash(const INTERFACEABLE* element, const INTERFACEABLE* link)
{
    uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(element)) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint64_t>(reinterpret_cast<uintptr_t>(link)) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<size_t>(h ^ (h >> 29));
}

} // namespace

void RITER::SyncQueuedIndex() const
{
    const int32_t count = history_.Count();
    // Kept at most half full: built again, four times the states, beyond it.
    if (queuedIndexStale_ || queuedIndexed_ > count || queuedIndex_.size() < 2 * static_cast<size_t>(count) + 2) {
        size_t size = 128;
        while (size < 4 * static_cast<size_t>(count))
            size *= 2;
        queuedIndex_.assign(size, -1);
        queuedIndexed_ = 0;
        queuedIndexStale_ = false;
    }
    const size_t mask = queuedIndex_.size() - 1;
    for (; queuedIndexed_ < count; ++queuedIndexed_) {
        const ITER_FILTER_t& queued = history_[queuedIndexed_];
        size_t at = QueuedStateHash(queued.element, queued.link) & mask;
        while (queuedIndex_[at] >= 0)
            at = (at + 1) & mask;
        queuedIndex_[at] = queuedIndexed_;
    }
}

bool RITER::AlreadyQueued(const INTERFACEABLE* element, const INTERFACEABLE* link, int32_t slot, float weight) const
{
    // Through an inheritance link an element is walked once, as an ancestor
    // or as a descendant, whichever comes first (a cycle in the data ends).
    const bool inheritance = (ConceptFlagsOf(const_cast<INTERFACEABLE*>(link)) & kConceptInheritanceLink) != 0;
    const auto same = [&](const ITER_FILTER_t& queued) {
        return queued.element == element && queued.link == link && (inheritance || queued.Slot() == slot) &&
               SameTruthSign(queued.weight, weight);
    };
    if (history_.Count() < kQueuedIndexFrom) {
        for (const ITER_FILTER_t& queued : history_)
            if (same(queued))
                return true;
        return false;
    }
    SyncQueuedIndex();
    const size_t mask = queuedIndex_.size() - 1;
    for (size_t at = QueuedStateHash(element, link) & mask; queuedIndex_[at] >= 0; at = (at + 1) & mask)
        if (same(history_[queuedIndex_[at]]))
            return true;
    return false;
}

void RITER::QueueFarEnd(COMPLETE_RELATION* entry, const RITER_VIEW& seen, uint32_t bits)
{
    RELATION* relation = entry->relation;
    if (entry == state.entry || (relation->data.flags & kRelationNoExpand) || IsEntryBlocked(entry))
        return;
    QueueInheritanceStep(entry, seen, bits);
    QueueLinkFace(entry, seen);
    QueueGroupMember(entry);
}

void RITER::QueueInheritanceStep(COMPLETE_RELATION* entry, const RITER_VIEW& seen, uint32_t bits)
{
    // Through the relation to its other main end: up from the subject and
    // down from the target of an inheritance link, and along any other link
    // that the masks, the end-index mask and the filter link's rules let
    // through (a state, situation, follow or position link goes on to the
    // element it leads to).
    RELATION* relation = entry->relation;
    const int32_t index = entry->EndIndex();
    if (index == 1)
        return;
    INTERFACEABLE* far = index == 0 ? relation->data.T : relation->data.S;
    if (!far || far == start || far == state.element)
        return;
    // The step decides with the masks, the end-index mask and the filter
    // link's rules; the view carries the path weight and the element that
    // the walked relations are judged against on.
    RITER_VIEW view;
    view.entry = state.entry;
    view.from = state.element ? state.element : start;
    view.weight = state.weight;
    view.element = state.element ? state.link : start;
    // The elements reached through a derived record are derived in turn.
    view.viewFlags = seen.viewFlags & kViewFlag8;
    if (!TryInheritanceStep(entry, &view, bits, this))
        return;
    // A record the acceptance showed through the walked element's view
    // (step flag 0x10: a descendant of the element, or a kind of the link)
    // hands that view on whole: its link and the slot the start element
    // holds in it; any other hands on its own link and slot.
    const bool keepsView = (bits & 0x10) && state.element;
    const bool inheritance = (ConceptFlagsOf(relation->data.L) & kConceptInheritanceLink) != 0;
    QueueThrough(entry, far, view.element, view.weight, keepsView ? state.Slot() : index,
                 (view.viewFlags & kViewInherited) | (inheritance ? kViewInherited : 0u));
}

void RITER::QueueLinkFace(COMPLETE_RELATION* entry, const RITER_VIEW& seen)
{
    // Onto the link concept of a plain action link (0x40 without 0x80), when
    // the masks, the mode's bit 0x1 and the filter link allow it; the link
    // concept's relations are then judged through a view with flag 0x10.
    RITER_VIEW view;
    view.entry = state.entry;
    view.from = state.element ? state.element : start;
    view.weight = state.weight;
    view.element = state.element ? state.link : start;
    view.viewFlags = (seen.viewFlags & kViewFlag8) | (state.element ? kViewInherited : 0u);
    INTERFACEABLE* link = TryLinkFaceStep(entry, &view, stepFlags, this);
    if (!link)
        return;
    // The walk on the link concept starts from the relation's truth: the
    // face's relations say something of the link itself, not of the path
    // that led to the relation.
    QueueThrough(entry, link, link, view.weight, view.EndIndex(),
                 view.viewFlags & (kViewLinkFace | kViewInherited));
}

void RITER::QueueGroupMember(COMPLETE_RELATION* entry)
{
    // A group walk (a search asked for it) goes on into the member of each
    // group link it meets from the group's side, so that the members of the
    // groups nested in a group are found with the group's own; the member's
    // state is a nested one, which shows only its own memberships.
    if (!(flags & kRiterGroupWalk) || entry->EndIndex() != 0 || !memory_)
        return;
    const RELATION* relation = entry->relation;
    CONCEPT* groupAction = memory_->GetAccessConcept(AX_groupAction);
    if (!groupAction || !IsKindOf(CONCEPT::Cast(relation->data.L), groupAction))
        return;
    if (INTERFACEABLE* member = relation->data.T)
        QueueThrough(entry, member, groupAction, state.weight * relation->data.fTruth, 0, kStateNested);
}

bool RITER::QueueThrough(COMPLETE_RELATION* entry, INTERFACEABLE* element, INTERFACEABLE* link, float weight,
                         int32_t slot, uint32_t stateBits)
{
    if (!walkMask || !entry || !entry->relation || !element)
        return false;
    if (element == start || element == state.element || AlreadyQueued(element, link, slot, weight))
        return false;
    // One state per {record, element, position} key through each entry.
    const RITER_KEY12 key = {entry, element, 0};
    if (!ID_SET::AddKey12(entry, &key, this))
        return false;
    uint32_t parentIndex = state.element ? static_cast<uint32_t>(historyRead_ - 1) : 0xFFFFFu;
    uint32_t bits = (stateBits & (kStateViewFlags | kStateNested)) | ((static_cast<uint32_t>(slot) & 0xFu) << 6) |
                    ((parentIndex & 0xFFFFFu) << 10);
    *history_.Push() = {entry, element, 0, weight, link, bits, 0};
    return true;
}

bool RITER::PopHistory()
{
    if (historyRead_ >= history_.Count())
        return false;
    state = history_[historyRead_++];
    castElement_ = nullptr;
    stateWord = (stateWord & 1u) | (state.spare & ~1u);
    cursor = state.position - 1;
    return true;
}

bool RITER::AbandonBranch()
{
    if (!walkMask)
        return false;
    queuedIndexStale_ = true;
    if (!state.element) {
        history_.array.count = historyRead_;
    } else {
        const uint32_t self = static_cast<uint32_t>(historyRead_ - 1);
        int32_t kept = historyRead_;
        for (int32_t i = historyRead_; i < history_.Count(); ++i) {
            const ITER_FILTER_t& pending = history_[i];
            const bool sameBranch = pending.entry == state.entry || pending.element == state.element ||
                                    ((pending.bits >> 10) & 0xFFFFFu) == self;
            if (!sameBranch)
                history_[kept++] = pending;
        }
        history_.array.count = kept;
        // Keep the mark in the stored state too: the path records read it.
        history_[historyRead_ - 1].bits |= 1u;
    }
    state.bits |= 1u;
    if (!(flags & kRiterOwnRecordsOnly) && PopHistory())
        return true;
    ended_ = true;
    currentEntry_ = nullptr;
    return false;
}

void RITER::SaveResult(float score)
{
    if (!currentEntry_)
        return;
    int32_t at = saved_.Count();
    while (at > savedRead_ && saved_[at - 1].score < score)
        --at;
    saved_.Push();
    for (int32_t k = saved_.Count() - 1; k > at; --k)
        saved_[k] = saved_[k - 1];
    saved_[at] = {score, currentEntry_, cursor, state, stateWord, walkBits, current};
}

bool RITER::TakeBestResult()
{
    if (savedRead_ >= saved_.Count())
        return false;
    const SAVED_RESULT best = saved_[savedRead_++];
    if (savedRead_ == saved_.Count()) {
        saved_.array.count = 0;
        savedRead_ = 0;
    }
    currentEntry_ = best.entry;
    cursor = best.cursor;
    state = best.state;
    stateWord = best.stateWord;
    walkBits = best.walkBits;
    current = best.current;
    flags |= kRiterStaleView;
    return true;
}

void RITER::Resync()
{
    castElement_ = nullptr;
    if (!walkMask || (memory_ && (memory_->internalFlags & kMemoryNoLock)))
        return;
    for (int32_t i = history_.Count() - 1; i >= historyRead_; --i) {
        COMPLETE_RELATION* entry = history_[i].entry;
        if (entry && entry->relation && !(entry->slotWord & kEndFinished))
            continue;
        for (int32_t k = i; k + 1 < history_.Count(); ++k)
            history_[k] = history_[k + 1];
        history_.array.count -= 1;
        queuedIndexStale_ = true;
    }
}

//-------------------------------------------------------------------------
// [SECTION] View and position
//-------------------------------------------------------------------------

const RELATION_DATA_t* RITER::GetCurrentView()
{
    if (!currentEntry_ || !currentEntry_->relation)
        return nullptr;
    const RELATION_DATA_t& data = currentEntry_->relation->data;
    if (!state.element) {
        viewSlot = currentEntry_->EndIndex();
        return &data; // a record of the start element: its own relation
    }
    if (flags & kRiterStaleView) {
        if (walkBits & kWalkPlainCopy) {
            // A budget step: the relation as it is, at the record's slot.
            const uint32_t level = data.level;
            view.Clear();
            view.S = data.S;
            view.L = data.L;
            view.T = data.T;
            view.P = data.P;
            view.fTruth = data.fTruth;
            view.flags = data.flags;
            view.level = level;
            viewSlot = currentEntry_->EndIndex();
        } else {
            // The start element stands where the acceptance put it: at the
            // record's own slot when the record keeps its slot and link, at
            // the slot the acceptance chose, else where the walked element
            // was reached; the link is the record's or the one the walked
            // element was reached through.
            int32_t s = state.Slot();
            if (walkBits & kWalkKeepRecord)
                s = currentEntry_->EndIndex();
            else if (walkBits & kWalkChosenSlot)
                s = static_cast<int32_t>((walkBits >> 7) & 0xF);
            if (s < 0 || s > 3)
                s = 0;
            INTERFACEABLE* walked = state.element;
            INTERFACEABLE* opposite = data.S == walked ? data.T : data.S;
            const uint32_t level = view.level; // kept from the last plain copy
            view.Clear(); // a copy: no flags, held by no element, recorded at no end
            view.level = level;
            view.L = (walkBits & kWalkKeepRecord) ? data.L : state.link;
            if (s == 0 || s == 2)
                view.P = data.P;
            if (s == 3)
                view.T = data.T;
            (&view.S)[s] = start;
            if (s == 0)
                view.T = opposite;
            else
                view.S = opposite;
            view.fTruth = state.weight * data.fTruth;
            view.flags = walkBits & kWalkDerived;
            viewSlot = s;
        }
        flags &= ~kRiterStaleView;
    }
    return &view;
}

int32_t RITER::GetCurrentSlot()
{
    if (!currentEntry_)
        return static_cast<int32_t>(kEndIndexNone);
    if (!state.element)
        return currentEntry_->EndIndex();
    GetCurrentView();
    return viewSlot;
}

INTERFACEABLE* RITER::GetOtherEnd()
{
    if (!currentEntry_ || !currentEntry_->relation)
        return nullptr;
    const RELATION_DATA_t& data = currentEntry_->relation->data;
    INTERFACEABLE* walked = state.element ? state.element : start;
    return data.S == walked ? data.T : data.S;
}

void RITER::CopyHistory(FRAME_ARRAY<ITER_FILTER_t>& out) const
{
    if (!state.element)
        return;
    const ITER_FILTER_t* at = &state;
    // Parent indices point backwards into the history: the chain ends; the
    // guard also ends a chain that loops (a damaged index).
    for (int32_t guard = history_.Count() + 1; at && guard > 0; --guard) {
        if (at->entry && at->position == 0)
            *out.Push() = *at;
        uint32_t parent = (at->bits >> 10) & 0xFFFFFu;
        at = parent < static_cast<uint32_t>(history_.Count()) ? &history_[static_cast<int32_t>(parent)] : nullptr;
    }
}

void RITER::CollectEntries(FRAME_ARRAY<COMPLETE_RELATION*>& out) const
{
    if (currentEntry_)
        *out.Push() = currentEntry_;
    FRAME_ARRAY<ITER_FILTER_t> path = FRAME_ARRAY<ITER_FILTER_t>::CreateReserved(8);
    CopyHistory(path);
    for (const ITER_FILTER_t& at : path)
        *out.Push() = at.entry;
}

//-------------------------------------------------------------------------
// [SECTION] Deferred relation changes
//-------------------------------------------------------------------------

void MEMORY::DeferRelationChanges(RITER* iterator)
{
    if (!iterator)
        return;
    FRAME_ARRAY<COMPLETE_RELATION*> entries = FRAME_ARRAY<COMPLETE_RELATION*>::CreateReserved(8);
    iterator->CollectEntries(entries);
    int32_t first = deferredChanges.count;
    for (COMPLETE_RELATION* entry : entries)
        QueueRelationChange(RELATION_CHANGE_t(entry, 0, 0, 20, -1, -1));
    if (iterator->flags & kRiterFlushAtOnce)
        FlushDeferredChanges(first, deferredChanges.count, 1);
}

RELATION_CHANGE_t::RELATION_CHANGE_t(COMPLETE_RELATION* changed, int32_t notifyFlag, int32_t resetFlag,
                                     int64_t changeEnergy, int32_t firstContext, int32_t secondContext)
    : entry(changed), energy(changeEnergy), notify(notifyFlag), reset(resetFlag)
{
    RELATION* relation = changed ? changed->relation.Get() : nullptr;
    MEMORY* memory = relation ? INTERFACEABLE::GetMemory(relation) : nullptr;
    context1 = firstContext != -1 ? firstContext : (memory ? memory->changeContext[0] : 0);
    context2 = secondContext != -1 ? secondContext : (memory ? memory->changeContext[1] : 0);
    power = relation ? relation->fPower : 0.0f;
}

void MEMORY::QueueRelationChange(const RELATION_CHANGE_t& change)
{
    CS_GUARD guard(changeLock);
    if (deferredChanges.capacity == 0)
        deferredChanges.Reserve(kDeferredChangesReserved);
    *deferredChanges.Push() = change;
}

int32_t MEMORY::FlushDeferredChanges(int32_t first, int32_t end, int force)
{
    CS_GUARD guard(changeLock);
    if (deferredChanges.count == 0)
        return 1;
    if (!force && ((internalFlags & kMemoryNoLock) || liveIterators.load() > 0))
        return 0;
    const int32_t requestedEnd = end;
    if (end < 0 || end > deferredChanges.count)
        end = deferredChanges.count;
    if (first < 0)
        first = 0;
    CallChangeBeginHook(this, requestedEnd);
    for (int32_t i = first; i < end; ++i)
        ApplyRelationChange(deferredChanges[i]);
    CallChangeEndHook(this);
    // An applied change may have queued more: only the applied range goes.
    if (end > first)
        deferredChanges.RemoveRangeOrdered(first, end - first);
    return 1;
}

void MEMORY::ApplyRelationChange(const RELATION_CHANGE_t& change)
{
    RELATION_CHANGE_t copy = change;
    if (!copy.entry || !copy.entry->relation)
        return;
    const int32_t previousRank = COMPLETE_RELATION::Reactivate(copy.entry, copy.energy, copy.reset);
    FinishRelationChange(this, copy, previousRank);
}

void MEMORY::DropDeferredChanges(const COMPLETE_RELATION* entry)
{
    CS_GUARD guard(changeLock);
    for (int32_t i = deferredChanges.count - 1; i >= 0; --i)
        if (deferredChanges[i].entry == entry)
            deferredChanges.RemoveRangeOrdered(i, 1);
}
