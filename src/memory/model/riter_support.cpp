// Support of the relation iterator's filtered step: the per-entry scratch and
// its claiming, the visited keys and predecessor lists kept in it, the
// history states, and the three traversal decisions (continue through an
// inheritance relation, continue onto a link concept, return an entry).
//
// Index of this file:
// [SECTION] Scratch claims and lists
// [SECTION] History states
// [SECTION] Traversal decisions
//
// Everything here belongs to one iterator on one thread, under the memory
// lock; the lists live on the thread's frame allocator.
#include "core/crc32.h"
#include "memory/model/riter.h"

#include "memory/model/entry_scratch.h"
#include "memory/model/memory.h"

//-------------------------------------------------------------------------
// [SECTION] Scratch claims and lists
//-------------------------------------------------------------------------

namespace {

// Scratch words.
constexpr int kScratchPredecessors = 1;
// Like the predecessors word, it holds a list handle of index + 1, so 0 means no list yet. The
// predecessors word counts into `entryLists`, while this one and the keys word count into
// `idLists`; a handle means nothing in the other array.
constexpr int kScratchHistoryIndices = 2;
constexpr int kScratchKeys = 3;
// Serial of the iterator whose handles the words hold. An iterator with serial 0 can own nothing,
// because `OwnedBy` refuses that serial even when this word is 0 too.
constexpr int kScratchOwner = 5;

bool OwnedBy(const uint32_t* scratch, const RITER* iterator)
{
    return scratch && iterator && iterator->serial != 0 && scratch[kScratchOwner] == iterator->serial;
}

// The id list a scratch word names, created when missing (handles are index + 1).
// The entry's words, claimed for the iterator when another owns them: the
// words are saved in a claim record, the owner set and words 0-3 cleared.
uint32_t* ClaimedWords(const COMPLETE_RELATION* entry, RITER* iterator, bool* owned)
{
    bool made = false;
    uint32_t* scratch = ENTRY_SCRATCH::Words(entry, &made);
    *owned = !made && OwnedBy(scratch, iterator);
    if (*owned)
        return scratch;
    // Reached only when the iterator does not own the words at this moment, so repeated calls add
    // no second record. The record must be filled before the owner and the handles are overwritten
    // below, as it is the only copy `Reset` can write back.
    RITER_CLAIM_RECORD* record = &iterator->walkHistory.claims[RITER::AppendClaimRecords(&iterator->walkHistory.claims, 1)];
    record->entry = entry;
    // All six words are saved, including the owner, so putting them back also hands the entry back
    // to its previous owner.
    for (int i = 0; i < 6; ++i)
        record->words[i] = scratch[i];
    // Word 4 is not cleared by the claim; a nonzero value found here is only noted on the
    // iterator.
    if (scratch[4] != 0)
        iterator->claimedAMark = true;
    scratch[kScratchOwner] = iterator->serial;
    // The old handles count into the previous owner's lists. Left in place, a 3 would be taken for
    // this iterator's own list at index 2.
    scratch[0] = scratch[1] = scratch[2] = scratch[3] = 0;
    return scratch;
}

// Looking up a list also claims the entry, so the handle read is one this iterator wrote or 0.
// History indices and visited keys are both drawn from `idLists`, each under its own word.
FRAME_ARRAY<uint32_t>* IdList(const COMPLETE_RELATION* entry, int word, RITER* iterator)
{
    bool owned = false;
    uint32_t* scratch = ClaimedWords(entry, iterator, &owned);
    RITER_HISTORY& history = iterator->walkHistory;
    uint32_t handle = scratch[word];
    // Valid handles run from 1 to the list count. With 4 lists, 0 or 5 leads to a new list at
    // index 4, and the word then stores 5.
    if (handle == 0 || handle > static_cast<uint32_t>(history.idLists.Count())) {
        int32_t index = history.idLists.GrowConstruct(1);
        scratch[word] = static_cast<uint32_t>(index) + 1;
        return &history.idLists[index];
    }
    return &history.idLists[static_cast<int32_t>(handle - 1)];
}

bool IsInheritanceRelation(const RELATION* relation)
{
    return (ConceptFlagsOf(relation->data.L) & kConceptInheritanceLink) != 0;
}

// A link that is not a concept, or a null `link`, fails the test. The direction matters: the
// relation's own link must be a kind of `link`, not the reverse.
bool LinkIsA(const RELATION* relation, CONCEPT* link)
{
    CONCEPT* own = CONCEPT::Cast(relation->data.L);
    return own && link && CONCEPT::IsA(own, link);
}

} // namespace

// Tells whether the entry was already claimed before this call. The first call for an entry makes
// the claim and still returns null; a second one returns the iterator. Null is therefore no sign
// that the claim failed.
RITER* RITER::ClaimScratch(const COMPLETE_RELATION* entry, RITER* iterator)
{
    if (!entry || !iterator)
        return nullptr;
    bool owned = false;
    ClaimedWords(entry, iterator, &owned);
    return owned ? iterator : nullptr;
}

// Returns 1 when the key is new for this entry and 0 when it was met before or an argument is
// null. The list stores the 32-bit checksum instead of the key, so being present means having an
// equal checksum.
int32_t ID_SET::AddKey12(const COMPLETE_RELATION* entry, const RITER_KEY12* key, RITER* iterator)
{
    if (!entry || !key || !iterator)
        return 0;
    // 64-bit port: the key's words are two pointers and a 32-bit word; each
    // is hashed on its own so that no padding byte enters the value.
    uint32_t c = Crc32(&key->entry, sizeof(key->entry));
    // Each call continues from the previous checksum, so the value depends on all three fields and
    // on their order.
    c = Crc32(&key->from, sizeof(key->from), c);
    c = Crc32(&key->auxiliary, sizeof(key->auxiliary), c);
    FRAME_ARRAY<uint32_t>* keys = IdList(entry, kScratchKeys, iterator);
    for (uint32_t present : *keys)
        if (present == c)
            return 0;
    *keys->Push() = c;
    return 1;
}

// Works as `IdList` does, with the handle pointing into `entryLists`. It claims the entry as well,
// so even a caller that only wants to read changes the scratch and adds a claim record.
FRAME_ARRAY<COMPLETE_RELATION*>* RITER::GetPredecessorList(const COMPLETE_RELATION* entry, RITER* iterator)
{
    if (!entry || !iterator)
        return nullptr;
    bool owned = false;
    uint32_t* scratch = ClaimedWords(entry, iterator, &owned);
    RITER_HISTORY& history = iterator->walkHistory;
    uint32_t handle = scratch[kScratchPredecessors];
    if (handle == 0 || handle > static_cast<uint32_t>(history.entryLists.Count())) {
        int32_t index = history.entryLists.GrowConstruct(1);
        scratch[kScratchPredecessors] = static_cast<uint32_t>(index) + 1;
        return &history.entryLists[index];
    }
    return &history.entryLists[static_cast<int32_t>(handle - 1)];
}

// Besides freeing the lists, this writes the claimed words back, so no entry keeps handles into
// lists that are gone.
RITER_HISTORY::~RITER_HISTORY()
{
    Reset();
}

void RITER_HISTORY::Reset()
{
    // The lists first: the words written back may name the previous
    // owner's lists, which stay untouched.
    // Released and rebound empty, so that the history can be used again.
    idLists.array.FreeData();
    idLists.array.CreateOn(0, idLists.frame);
    entryLists.array.FreeData();
    entryLists.array.CreateOn(0, entryLists.frame);
    // Newest first: if another iterator claimed an entry between two claims of this one, the entry
    // has two records here, and the words saved first must be the last ones written.
    for (int32_t i = claims.Count() - 1; i >= 0; --i)
        ENTRY_SCRATCH::Put(claims[i].entry, claims[i].words);
    // Emptied after the write-back, so that a later `Reset`, such as the destructor's, does not
    // put the same old words back again.
    claims.array.count = 0;
    states.array.count = 0;
    read = 0;
}

//-------------------------------------------------------------------------
// [SECTION] History states
//-------------------------------------------------------------------------

int32_t RITER::AppendHistoryStates(RITER_WORK_ARRAY<RITER_HISTORY_STATE>* array, int32_t n)
{
    // `first` is the index of the first added element; the loop gives each added element its
    // default value instead of relying on what `Grow` leaves there.
    int32_t first = array->Grow(n);
    for (int32_t i = first; i < array->Count(); ++i)
        (*array)[i] = RITER_HISTORY_STATE{};
    return first;
}

int32_t RITER::AppendClaimRecords(RITER_WORK_ARRAY<RITER_CLAIM_RECORD>* array, int32_t n)
{
    int32_t first = array->Grow(n);
    for (int32_t i = first; i < array->Count(); ++i)
        (*array)[i] = RITER_CLAIM_RECORD{nullptr, {0, 0, 0, 0, 0, 0}};
    return first;
}

int32_t RITER::AppendUndoPairs(RITER_WORK_ARRAY<RITER_UNDO_PAIR>* array, int32_t n)
{
    int32_t first = array->Grow(n);
    for (int32_t i = first; i < array->Count(); ++i)
        (*array)[i] = RITER_UNDO_PAIR{nullptr, 0};
    return first;
}

// Files a copy of the view and returns its index, or -1 when an argument is null or the history is
// full. A view without an entry is stored too, but `FindEquivalentVisit` cannot reach it, since it
// is listed under no entry.
int32_t RITER::RecordHistoryState(RITER_VIEW* view, uint32_t flags, RITER* iterator)
{
    if (!view || !iterator)
        return -1;
    RITER_HISTORY& history = iterator->walkHistory;
    // The index must fit the view's 19 bits.
    if (history.states.Count() >= 0x7FFFF)
        return -1;
    int32_t index = AppendHistoryStates(&history.states, 1);
    // Set before the copy is taken, so that the stored view carries its own index as well.
    view->SetHistoryIndex(index);
    history.states[index].view = *view;
    history.states[index].stepFlags = flags;
    if (view->entry)
        *IdList(view->entry, kScratchHistoryIndices, iterator)->Push() = static_cast<uint32_t>(index);
    return index;
}

RITER_HISTORY_STATE* RITER::FindEquivalentVisit(const COMPLETE_RELATION* entry, RITER* iterator)
{
    // Uses `Find` and not a claim: a mere question leaves the scratch as it is, and an entry this
    // iterator does not own has no visit to report.
    const uint32_t* scratch = ENTRY_SCRATCH::Find(entry);
    if (!OwnedBy(scratch, iterator) || scratch[kScratchHistoryIndices] == 0)
        return nullptr;
    RITER_HISTORY& history = iterator->walkHistory;
    uint32_t handle = scratch[kScratchHistoryIndices];
    if (handle > static_cast<uint32_t>(history.idLists.Count()))
        return nullptr;
    const RITER_VIEW& now = iterator->currentView;
    const bool historyMode = (iterator->flags & kRiterBudgetMode) != 0;
    for (uint32_t index : history.idLists[static_cast<int32_t>(handle - 1)]) {
        if (index >= static_cast<uint32_t>(history.states.Count()))
            continue;
        RITER_HISTORY_STATE* state = &history.states[static_cast<int32_t>(index)];
        const RITER_VIEW& v = state->view;
        // Weights are compared through their truth sign, not their value, so a visit with another
        // strength can still be equivalent.
        if (v.from != now.from || v.element != now.element || !SameTruthSign(v.weight, now.weight))
            continue;
        // In budget mode a budget step and an ordinary step onto the same entry count as different
        // visits.
        if (historyMode && (v.viewFlags & kViewBudgetStep) != (now.viewFlags & kViewBudgetStep))
            continue;
        return state;
    }
    return nullptr;
}

RITER_HISTORY_STATE* RITER::GetViewHistoryState(const RITER_VIEW* view, RITER* iterator)
{
    if (!view || !iterator || (view->viewFlags & kViewNoHistory))
        return nullptr;
    int32_t index = view->HistoryIndex();
    // A view copied from another walk may name a state this one never filed.
    if (index >= iterator->walkHistory.states.Count())
        return nullptr;
    return &iterator->walkHistory.states[index];
}

// Hands out states in the order they were filed by moving the cursor. Nothing is removed, so
// indices kept in views and id lists still resolve.
RITER_HISTORY_STATE* RITER::PopHistoryState(RITER_HISTORY* history)
{
    if (!history || history->read >= history->states.Count())
        return nullptr;
    return &history->states[history->read++];
}

void RITER::RemoveHistoryStates(RITER_HISTORY* history, int32_t index, int32_t count)
{
    if (!history || index < 0 || count <= 0 || index >= history->states.Count())
        return;
    if (count > history->states.Count() - index)
        count = history->states.Count() - index;
    // Example for the cursor with index 2 and count 3: a cursor of 7 becomes 4, while a cursor of
    // 4 stood inside the removed range and becomes 2.
    history->states.array.RemoveOrdered(index, count);
    // States already read stay read: the cursor moves with what it passed.
    if (history->read > index)
        history->read = history->read - index >= count ? history->read - count : index;
}

//-------------------------------------------------------------------------
// [SECTION] Traversal decisions
//-------------------------------------------------------------------------

int32_t RITER::TryInheritanceStep(COMPLETE_RELATION* entry, RITER_VIEW* view, uint32_t flags, RITER* iterator)
{
    // The view is written only after the last test has passed, so a return of 0 leaves it as the
    // caller gave it.
    if (!entry || !view || !iterator || !entry->relation)
        return 0;
    const RELATION* relation = entry->relation;
    const uint32_t lf = ConceptFlagsOf(relation->data.L);
    const int32_t index = entry->EndIndex();
    if ((view->viewFlags & kViewStop) || IsEntryBlocked(entry) || !(lf & iterator->walkMask) ||
        (lf & iterator->exclusionMask))
        return 0;
    // The far end of the relation. The low 16 iterator flags say which ends may be used: index 0
    // needs bit 0x1, index 2 needs 0x4.
    INTERFACEABLE* other = index == 0 ? relation->data.T : relation->data.S;
    if (other == iterator->start || !(iterator->flags & 0xFFFFu & (1u << index)))
        return 0;
    if (flags & 0x40) {
        // Tested before the power is added, so one step may overshoot: with budget 1.0 and power
        // 0.9, a relation of 0.5 passes and leaves 1.4, and the next step is refused. Budget steps
        // skip the link filter below.
        if (view->power > iterator->budget)
            return 0;
        view->viewFlags |= kViewBudgetStep;
        view->power += relation->fPower;
    } else if (CONCEPT* filter = iterator->filterLink) {
        const uint32_t g = filter->conceptFlags;
        const bool inheritance = IsInheritanceRelation(relation);
        const bool current8 = (iterator->currentView.viewFlags & kViewFlag8) != 0;
        // The first matching category decides and later ones are not consulted. The flag is read
        // from the iterator's current view, not from `view`.
        if ((g & 0x40) && !(g & 0x80)) {
            if (!current8 && (!inheritance || index != 0 || relation->data.fTruth < 0.0f))
                return 0;
            // Matters only when `current8` is set; otherwise the test above has already demanded
            // an inheritance relation.
            if (!inheritance && !LinkIsA(relation, filter))
                return 0;
        } else if (g & kConceptInheritanceLink) {
            if (!inheritance)
                return 0;
        } else if (g & 0x200) {
            // Each of the two filter bits makes its own demand. A filter with both needs a link
            // with both, or one with 0x100, which satisfies either.
            if (((g & 0x4000) && !(lf & (0x100 | 0x4000))) || ((g & 0x2000) && !(lf & (0x100 | 0x2000))))
                return 0;
            if (!inheritance && !LinkIsA(relation, filter))
                return 0;
        } else if (g & 0x400) {
            if (!(lf & 0x400) && (!(lf & 0x100) || (!current8 && index != 0)))
                return 0;
        } else if (!inheritance && !LinkIsA(relation, filter)) {
            return 0;
        }
    }
    // Truth multiplies along the chain: 0.8 followed by 0.5 gives 0.4, and two negative truths
    // give a positive weight.
    view->weight *= relation->data.fTruth;
    view->auxiliary = 0;
    // Rewritten at each step, so the bit describes the last link passed. `kViewInherited` is only
    // ever set here and so stays on for the rest of the chain.
    const bool plainAction = (lf & 0x40) && !(lf & 0x80);
    view->viewFlags = plainAction ? (view->viewFlags | kViewPlainAction) : (view->viewFlags & ~kViewPlainAction);
    if (!(flags & 0x10))
        view->element = relation->data.L;
    view->entry = entry;
    if (flags & 0x20)
        view->viewFlags |= kViewInherited;
    return 1;
}

INTERFACEABLE* RITER::TryLinkFaceStep(COMPLETE_RELATION* entry, RITER_VIEW* view, uint32_t flags, RITER* iterator)
{
    if (!entry || !view || !iterator || !entry->relation)
        return nullptr;
    const RELATION* relation = entry->relation;
    INTERFACEABLE* link = relation->data.L;
    if (!link || link == view->from || link == iterator->start || entry->EndIndex() == 1)
        return nullptr;
    const uint32_t lf = ConceptFlagsOf(link);
    if (!(lf & 0x40) || (lf & 0x80) || !(lf & iterator->walkMask) || (lf & iterator->exclusionMask) ||
        !(iterator->flags & 0x1))
        return nullptr;
    if (iterator->filterLink && !(iterator->filterLink->conceptFlags & 0xFFFFu & RITER_FILTERS[12]))
        return nullptr;
    // Assigned, not multiplied as in `TryInheritanceStep`: the weight starts anew from this
    // relation's truth.
    view->weight = relation->data.fTruth;
    view->auxiliary = 0;
    // Clears the bits that `AcceptEntry` tests for a view end index of zero.
    view->viewFlags &= ~0x3C0u;
    view->entry = entry;
    view->viewFlags |= kViewLinkFace;
    if (iterator->flags & kRiterBudgetMode)
        view->viewFlags = (flags & 0x40) ? (view->viewFlags | kViewBudgetStep) : (view->viewFlags & ~kViewBudgetStep);
    view->element = link;
    view->from = link;
    return link;
}

// Returns 1 when the entry is to be handed out. `stepFlags` is both input and output, and some of
// its bits are rewritten before the decision, so a return of 0 can leave it changed.
int32_t RITER::AcceptEntry(COMPLETE_RELATION* entry, RITER_VIEW* view, uint32_t* stepFlags, RITER* iterator)
{
    if (!entry || !view || !stepFlags || !iterator || !entry->relation)
        return 0;
    const int32_t index = entry->EndIndex();
    if (index == 1)
        return 0;
    uint32_t& f = *stepFlags;
    if (view->viewFlags & kViewBudgetStep) {
        f |= 0x40;
        return 1;
    }
    const RELATION* relation = entry->relation;
    // The step runs this for every inherited record: the link is cast only
    // when a rule needs more than its inheritance category, which the end's
    // inheritance bit copies.
    const bool linkInherits = entry->IsInheritanceEnd();
    CONCEPT* link = nullptr;
    uint32_t lf = 0;
    bool linkCast = false;
    // Also fills `link` and `lf`, which later conditions read directly; it must run before either
    // is used.
    auto linkFlags = [&]() {
        if (!linkCast) {
            link = CONCEPT::Cast(relation->data.L);
            lf = link ? link->conceptFlags : 0;
            linkCast = true;
        }
        return lf;
    };
    if (view->element != iterator->castElement_ || !view->element) {
        iterator->castElement_ = view->element;
        iterator->castConcept_ = CONCEPT::Cast(view->element);
    }
    CONCEPT* xConcept = iterator->castConcept_;
    const uint32_t xf = xConcept ? xConcept->conceptFlags : 0;
    const uint32_t rf = iterator->resultFlags;
    const int32_t viewIndex = view->EndIndex();
    const bool viewIndexZero = (view->viewFlags & 0x3C0u) == 0;
    const bool parentSide = linkInherits && index != 0;
    const bool view8 = (view->viewFlags & kViewFlag8) != 0;
    auto set = [&f](uint32_t bit, bool on) { f = on ? (f | bit) : (f & ~bit); };
    // The end index sits in bits 7 to 10, so index 2 is stored as 0x100.
    auto takeEndIndex = [&f](uint32_t bits) { f = (f & ~0x780u) | (bits & 0x780u); };
    const uint32_t viewEndBits = (static_cast<uint32_t>(viewIndex) & 0xF) << 7;

    set(0x2, (rf & 0x2) || viewIndex != index);
    // The default comes from the iterator's result flags. Branches below replace it with the
    // view's end index, unless result flag 0x10 keeps it fixed.
    takeEndIndex(rf);
    set(0x20, (f & 0x20) || (view->viewFlags & kViewInherited));

    // An inheritance link counts as a link even when its categories lack
    // 0x80 (data written without it); with 0x1A0 nothing changes.
    if (xf & (0x80 | 0x100)) {
        if (xf & 0x100) {
            if (view->weight <= 0.0f)
                return 0;
            const bool sameSide = (!linkInherits && viewIndexZero) || (linkInherits && viewIndex == index);
            CONCEPT* filter = iterator->filterLink;
            // On the parent side of an inheritance, matching ends are not enough: flag 8, no
            // filter, or a filter with 0x100 is needed as well. Otherwise control falls through to
            // the budget rule at the end.
            if (sameSide && (!parentSide || view8 || !filter || (filter->conceptFlags & 0x100))) {
                f = (f | 0x1) & ~0x20u;
                return 1;
            }
        } else if (view8 && parentSide) {
            f |= 0x20;
            if (!(rf & 0x10))
                takeEndIndex(viewEndBits);
            f |= 0x10;
            return 1;
        } else if ((xf & 0x400) && (linkFlags() & (0x200 | 0x800)) && !viewIndexZero) {
            set(0x1, !(lf & 0x400));
            return 1;
        } else if (!linkInherits && (linkFlags() & 0x80) && viewIndex == index) {
            // Each is-a test is made only when reached, and at most once.
            int linkIsX = -1;
            int xIsLink = -1;
            auto linkIsA = [&]() {
                if (linkIsX < 0)
                    linkIsX = (link && xConcept && CONCEPT::IsA(link, xConcept)) ? 1 : 0;
                return linkIsX == 1;
            };
            auto xIsA = [&]() {
                if (xIsLink < 0)
                    xIsLink = (link && xConcept && CONCEPT::IsA(xConcept, link)) ? 1 : 0;
                return xIsLink == 1;
            };
            // Bits 0x4 and 0x8 each close one direction. If only the link is a kind of the
            // element, 0x8 is set, and a later call given these flags can no longer pass by the
            // opposite direction alone.
            if ((!(f & 0x4) && linkIsA()) || (!(f & 0x8) && xIsA())) {
                if (linkIsA())
                    f |= 0x8;
                if (xIsA())
                    f |= 0x4;
                set(0x1, linkIsA());
                if (xIsA() && !(rf & 0x10))
                    takeEndIndex(viewEndBits);
                set(0x10, xIsA());
                return 1;
            }
        }
    } else if (xf & 0x40) {
        const bool actionStart = (ConceptFlagsOf(iterator->start) & 0x20) != 0;
        // Called for its effect alone: the condition below reads `lf` directly.
        linkFlags();
        if (((view->viewFlags & kViewLinkFace) && ((lf & 0x4000) || ((lf & 0x2000) && actionStart))) ||
            (view8 && parentSide) || ((lf & 0x400) && index == 0)) {
            set(0x1, !linkInherits && !(lf & 0x400));
            if (linkInherits && !(rf & 0x10))
                takeEndIndex(viewEndBits);
            set(0x10, linkInherits);
            set(0x20, parentSide);
            return 1;
        }
    }
    if (!(iterator->flags & kRiterBudgetMode))
        return 0;
    // Starting from 0 with a threshold of 1.0, two refused entries of power 0.6 bring the sum to
    // 1.2. The third is then returned with 0x40, its own power is not added, and the sum restarts
    // at 0. A budget of 0 turns this off.
    if (iterator->accumulatedPower > iterator->powerThreshold && iterator->budget != 0.0f) {
        iterator->budgetOverflows += 1;
        iterator->accumulatedPower = 0.0f;
        f |= 0x40;
        return 1;
    }
    iterator->accumulatedPower += relation->fPower;
    return 0;
}
