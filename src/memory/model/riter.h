// RITER: the relation iterator. A plain iterator steps through an element's
// own relation-end array; a filtered one (walk mask not 0) then walks on,
// breadth first, through inheritance relations into the ancestors, along
// the other links its masks let through to their far ends, and onto the
// link concepts of plain action links (the relation's face), and presents
// each relation met there through a view as if it were the start element's
// own (in the slot and with the link the acceptance chose), hiding the
// relations that a relation it answered overrides.
// While any iterator of a memory is alive, the memory postpones its deferred
// relation changes; the last one to end flushes them. The support of the
// filtered step (scratch claims, visited keys, history states and the
// traversal decisions) is in riter_support.cpp.
//
// Index of this file:
// [SECTION] Masks and walk state
// [SECTION] Views, history states and work arrays
// [SECTION] RITER
// [SECTION] Visited keys
//
// Iterators are stack objects of one thread, used under the memory lock;
// their work arrays live on the thread's frame allocator.
#pragma once

#include "core/frame_array.h"
#include "memory/model/concept.h"

#include <cstdint>
#include <vector>

struct MEMORY;

//-------------------------------------------------------------------------
// [SECTION] Masks and walk state
//-------------------------------------------------------------------------

// The iterator masks, passed by address: 0 default filtered walk, 1 plain
// walk (and the usual exclusion mask), 2 inheritance links, ..., 12 the
// relation engine's link-face mask.
extern const uint32_t RITER_FILTERS[13];

// Iterator flag bits. Override hiding: with kRiterHistory the entries that a
// returned entry overrides are marked and no longer returned; with
// kRiterMarkOverridden alone they are marked and still returned.
constexpr uint32_t kRiterHistory = 0x10000;
constexpr uint32_t kRiterMarkOverridden = 0x20000;
constexpr uint32_t kRiterReportHits = 0x80000;
constexpr uint32_t kRiterWriteChanges = 0x100000;
constexpr uint32_t kRiterFlushAtOnce = 0x200000;
constexpr uint32_t kRiterGroupWalk = 0x800000;
constexpr uint32_t kRiterStaleView = 0x1000000;
constexpr uint32_t kRiterFreshState = 0x3FFFFFC0;
// The caller takes no record at which the element walked stands at end 2 or
// 3 (a search that skips those slots): on an ancestor reached through an
// inheritance step from its child, the walk reads only the ancestor's
// subject-end records (its parents and what it is the subject of, through
// the concept's subject-end index) when its other records could neither be
// taken nor lead the walk anywhere, so that a class with thousands of
// children is not read through for each of its descendants.
constexpr uint32_t kRiterSubjectSide = 0x400000;
// The caller takes no record of the start element at which it is the link
// (end index 1): the walk reads the start element's other records only,
// through the concept's index of them, passing over the relations made with
// it. Those records lead the walk nowhere (a link record is never walked
// through); one that overrides others is still read, so that they stay
// hidden. Change records take every record.
constexpr uint32_t kRiterSkipOwnLinkEnds = 0x2000000;
// The caller takes nothing from an element the walk queued (a search whose
// start element's own answers hide its ancestors'): the walk ends once the
// element it stands on is read, and walks no queued element. The start
// element's records come as in a full walk, with the records they override
// hidden.
constexpr uint32_t kRiterOwnRecordsOnly = 0x4000000;
// Mode word: history and budget mode of the acceptance rules (set-up clears it).
constexpr uint32_t kRiterBudgetMode = 0x40000;

// Walk bits, the acceptance's answer for the current record: keep the
// record's slot and link in the view; take the view's slot from bits 7-10;
// the record is derived (copied into the view's flags); the view is a plain
// copy of the relation.
constexpr uint32_t kWalkKeepRecord = 0x1;
constexpr uint32_t kWalkChosenSlot = 0x2;
constexpr uint32_t kWalkDerived = 0x20;
constexpr uint32_t kWalkPlainCopy = 0x40;
// Iterator flag: the walk accepts a relation reached over an inheritance
// link from an end other than the subject, and marks it derived.
constexpr uint32_t kRiterAcceptDerived = 0x100;

// How the element being walked was reached.
struct ITER_FILTER_t {
    COMPLETE_RELATION* entry;  // the record the walk came through
    INTERFACEABLE* element;    // the element to walk
    int32_t position;          // where to resume in its array
    float weight;              // product of the truths along the path
    INTERFACEABLE* link;       // the link of the record the walk came through
    // Bit 0 abandoned; bits 1-5 view flags; bits 6-9 slot; bits 10-29 parent
    // state; bit 30 nested.
    uint32_t bits;
    uint32_t spare;

    int32_t Slot() const { return static_cast<int32_t>((bits >> 6) & 0xF); }
};

// Walk-state bits beside the slot and the parent index: the view flags the
// element was queued with (0x4 inherited, 0x10 link face), and the mark of an
// element queued by a nested group walk.
constexpr uint32_t kStateViewFlags = 0x3E;
constexpr uint32_t kStateNested = 0x40000000;

//-------------------------------------------------------------------------
// [SECTION] Views, history states and work arrays
//-------------------------------------------------------------------------

// View flag bits.
constexpr uint32_t kViewStop = 0x1;
constexpr uint32_t kViewPlainAction = 0x2; // link flag 0x40 without 0x80
constexpr uint32_t kViewInherited = 0x4;
constexpr uint32_t kViewFlag8 = 0x8;
constexpr uint32_t kViewLinkFace = 0x10;
constexpr uint32_t kViewBudgetStep = 0x20;
constexpr uint32_t kViewNoHistory = 0x20000000;

// Where a walk stands: a history state is a view followed by a copy of the
// step flags.
struct RITER_VIEW {
    COMPLETE_RELATION* entry = nullptr; // the entry through which the view was reached
    INTERFACEABLE* from = nullptr;      // the element the step came from
    uint32_t auxiliary = 0;
    float weight = 1.0f;                // product of the truths along the walk
    INTERFACEABLE* element = nullptr;   // a link concept after a link-face step
    uint32_t viewFlags = kViewNoHistory;
    float power = 0.0f;                 // accumulated relation power (budget mode)

    // Bits 6-9: a 4-bit signed end index.
    int32_t EndIndex() const { return static_cast<int32_t>(static_cast<int8_t>(((viewFlags >> 6) & 0xF) << 4) >> 4); }
    void SetEndIndex(int32_t i) { viewFlags = (viewFlags & ~0x3C0u) | ((static_cast<uint32_t>(i) & 0xF) << 6); }
    // Bits 10-28.
    int32_t HistoryIndex() const { return static_cast<int32_t>((viewFlags >> 10) & 0x7FFFF); }
    void SetHistoryIndex(int32_t i)
    {
        viewFlags = (viewFlags & ~(0x7FFFFu << 10) & ~kViewNoHistory) | ((static_cast<uint32_t>(i) & 0x7FFFF) << 10);
    }
};

struct RITER_HISTORY_STATE {
    RITER_VIEW view;
    uint32_t stepFlags = 0;
};

// The scratch words an iterator took over, written back when it ends.
struct RITER_CLAIM_RECORD {
    const COMPLETE_RELATION* entry;
    uint32_t words[6];
};

struct RITER_UNDO_PAIR {
    const COMPLETE_RELATION* entry; // word 4 of its scratch
    uint32_t previous;
};

// Work arrays live on the creating thread's frame allocator; growth reserves
// 5/3 of the needed count, at least 3 (the frame array's own growth).
template <typename T>
using RITER_WORK_ARRAY = FRAME_ARRAY<T>;

// The history states, the scratch claims and the lists the scratch words name.
// 64-bit port: the scratch words stay 32-bit, so words 1-3 hold 1-based
// handles into the owner's list tables instead of pointers, and word 5 holds
// the owner's serial.
struct RITER_HISTORY {
    RITER_WORK_ARRAY<RITER_HISTORY_STATE> states;
    RITER_WORK_ARRAY<RITER_CLAIM_RECORD> claims;
    int32_t read = 0; // the next unread state
    RITER_WORK_ARRAY<FRAME_ARRAY<COMPLETE_RELATION*>> entryLists; // scratch word 1
    RITER_WORK_ARRAY<FRAME_ARRAY<uint32_t>> idLists;              // scratch words 2 and 3

    RITER_HISTORY() = default;
    // Undoes the claims.
    ~RITER_HISTORY();
    RITER_HISTORY(const RITER_HISTORY&) = delete;
    RITER_HISTORY& operator=(const RITER_HISTORY&) = delete;

    // Empty again: every claimed scratch gets its six words back, newest
    // claim first, after the lists were released.
    void Reset();
};

//-------------------------------------------------------------------------
// [SECTION] RITER
//-------------------------------------------------------------------------

struct RITER {
    uint32_t serial = 0;
    uint32_t flags = 0;
    uint32_t walkMask = 0;
    uint32_t exclusionMask = 0;
    CONCEPT* filterLink = nullptr;
    INTERFACEABLE* start = nullptr;
    int32_t cursor = -1; // index into the walked array; -1 before the first record
    ITER_FILTER_t state = {};
    uint32_t stateWord = 0;
    uint32_t walkBits = 0;
    INTERFACEABLE* current = nullptr;
    int32_t viewSlot = kEndIndexNone;
    RELATION_DATA_t view;
    int32_t stepCount = 0;

    // The element's iterator; masks are read through the addresses (normally
    // entries of RITER_FILTERS). Counts itself in the memory's live iterators.
    RITER(INTERFACEABLE* element, const uint32_t* walkMaskAddress, const uint32_t* exclusionMaskAddress);
    // Counts itself out; the last live iterator of its memory flushes the
    // deferred changes; the marks it wrote are undone.
    ~RITER();
    RITER(const RITER&) = delete;
    RITER& operator=(const RITER&) = delete;

    // Chooses the walk mask from the link's categories.
    void SetLinkFilter(CONCEPT* link, uint32_t endArgument);
    // The current relation as seen from the start element; for a record of
    // the start element itself, its own relation's record.
    const RELATION_DATA_t* GetCurrentView();
    // The slot of the start element in the current relation (through the view
    // when the record belongs to another element).
    int32_t GetCurrentSlot();
    // The element at the opposite main end: T when the walked element is at S, else S.
    INTERFACEABLE* GetOtherEnd();
    // Whether the current record came from an element other than the start.
    bool IsInherited() const { return state.element != nullptr; }
    // Whether the walk has not moved yet (nothing returned, still on the
    // start element before its first record): a search's first call.
    bool NotStarted() const { return stepCount == 0 && cursor < 0 && !IsInherited(); }
    // After relations changed during the walk: drops the queued states whose
    // records left their arrays (the cursor is an index, so a moved array
    // needs no re-alignment).
    void Resync();
    // Marks the records the entry overrides (through the override lists, all
    // the way down) as hidden from this iterator, when its flags ask for
    // override hiding (kRiterHistory or kRiterMarkOverridden; else nothing).
    // Answers the number of direct overrides processed.
    int32_t HideOverridden(COMPLETE_RELATION* entry);
    bool IsHiddenFromMe(const COMPLETE_RELATION* entry) const;
    // Hidden and so not returned by this walk: only with kRiterHistory.
    bool IsHiddenFromOwnWalk(const COMPLETE_RELATION* entry) const;
    // 1 when the walk cannot pass through the entry's relation.
    static int32_t IsEntryBlocked(const COMPLETE_RELATION* entry);
    // Queues the element for a walk of its own, reached through the entry
    // (an ancestor through an inheritance relation, the far end of a link
    // the masks let through, a link concept through its relation, a group's
    // member through its membership): its state holds the entry, the link,
    // the path weight, the slot and the state bits (kStateViewFlags,
    // kStateNested). On a state marked nested, the element's records at that
    // slot whose link is a kind of the state's link are presented as the
    // start element's own. An element is walked once per slot, link and
    // truth sign (a chain that comes back to an element from its other side
    // walks it again, a second way to the same view does not) and each
    // {entry, element} key is queued once; never the start element nor the
    // element being walked. False when nothing was queued (always on a plain
    // walk, which keeps no history).
    bool QueueThrough(COMPLETE_RELATION* entry, INTERFACEABLE* element, INTERFACEABLE* link, float weight,
                      int32_t slot, uint32_t stateBits);

    // Support of the filtered step (riter_support.cpp).
    // The iterator when it already owns the entry's scratch; otherwise claims
    // it (saving its six words, clearing words 0-3) and answers null.
    static RITER* ClaimScratch(const COMPLETE_RELATION* entry, RITER* iterator);
    // The entries from which the scratch's entry was reached (word 1),
    // created when missing. Valid until the iterator creates another list.
    static FRAME_ARRAY<COMPLETE_RELATION*>* GetPredecessorList(const COMPLETE_RELATION* entry, RITER* iterator);
    // Files a history state (a copy of the view with the step flags) and
    // records its index on the view entry's scratch (word 2); the index.
    static int32_t RecordHistoryState(RITER_VIEW* view, uint32_t stepFlags, RITER* iterator);
    // A state recorded on the scratch that stands where the current view
    // stands (same from and element, same truth sign, in history mode the
    // same budget bit), or null.
    static RITER_HISTORY_STATE* FindEquivalentVisit(const COMPLETE_RELATION* entry, RITER* iterator);
    static RITER_HISTORY_STATE* GetViewHistoryState(const RITER_VIEW* view, RITER* iterator);
    // 1 when the walk continues through the entry's relation (view updated).
    static int32_t TryInheritanceStep(COMPLETE_RELATION* entry, RITER_VIEW* view, uint32_t stepFlags, RITER* iterator);
    // The link concept when the walk continues onto it (view updated), else null.
    static INTERFACEABLE* TryLinkFaceStep(COMPLETE_RELATION* entry, RITER_VIEW* view, uint32_t stepFlags,
                                          RITER* iterator);
    // 1 when the entry is returned; the step flags say how.
    static int32_t AcceptEntry(COMPLETE_RELATION* entry, RITER_VIEW* view, uint32_t* stepFlags, RITER* iterator);
    static RITER_HISTORY_STATE* PopHistoryState(RITER_HISTORY* history);
    static void RemoveHistoryStates(RITER_HISTORY* history, int32_t index, int32_t count);
    static int32_t AppendHistoryStates(RITER_WORK_ARRAY<RITER_HISTORY_STATE>* array, int32_t n);
    static int32_t AppendClaimRecords(RITER_WORK_ARRAY<RITER_CLAIM_RECORD>* array, int32_t n);
    static int32_t AppendUndoPairs(RITER_WORK_ARRAY<RITER_UNDO_PAIR>* array, int32_t n);
    // Copies of the walk states of the path by which the walked element was
    // reached, nearest first (those whose record is set and resume position 0).
    void CopyHistory(FRAME_ARRAY<ITER_FILTER_t>& out) const;
    // Every walk state the walk queued, in queue order (the walked ones and
    // those still pending; an abandoned branch's pending ones are gone).
    const FRAME_ARRAY<ITER_FILTER_t>& QueuedStates() const { return history_; }

    // Where the acceptance rules stand, and the budget of history mode.
    RITER_VIEW currentView;
    uint32_t resultFlags = 0;
    uint32_t stepFlags = 0;
    float accumulatedPower = 0.0f;
    float powerThreshold = 0.0f;
    float budget = 0.0f;
    int32_t budgetOverflows = 0;
    RITER_HISTORY walkHistory;
    // Set when a claim of this iterator took over a record that another walk
    // had marked hidden: only then, or once it has marked records itself,
    // can a record read as hidden from this walk.
    bool claimedAMark = false;
    // The record last answered; null before the first and after the last.
    COMPLETE_RELATION* CurrentEntry() const { return currentEntry_; }

    // Appends the current record, then the records of the path by which the
    // walked element was reached, nearest first.
    void CollectEntries(FRAME_ARRAY<COMPLETE_RELATION*>& out) const;

    // The walk itself: CONCEPT::NextRelation.
    COMPLETE_RELATION* Next();

    // Drops the branch being walked: on a queued element, the pending states
    // reached through the same record, the same element or the element
    // itself; on the start element, every pending state. The walk state is
    // marked abandoned and the next pending state is taken; false when none
    // is left (the walk is over).
    bool AbandonBranch();

    // Collect-mode results of a pattern search: the current position with
    // its score. Among equal scores the earlier found is taken first.
    void SaveResult(float score);
    // Restores the best saved position (record, cursor, walk state; the view
    // is recomputed) and drops it; false when none is saved.
    bool TakeBestResult();
    int32_t SavedResultCount() const { return saved_.Count() - savedRead_; }

private:
    struct SAVED_RESULT {
        float score;
        COMPLETE_RELATION* entry;
        int32_t cursor;
        ITER_FILTER_t state;
        uint32_t stateWord;
        uint32_t walkBits;
        INTERFACEABLE* current;
    };
    using UNDO_PAIR = RITER_UNDO_PAIR;
    END_LIST* WalkedArray() const;
    // How the walked element's array is read: whole, through the concept's
    // index of the records other than its children's parent relations, its
    // subject ends only, or (the start element) its records but the link ones.
    static constexpr int32_t kReadWholeArray = 0;
    static constexpr int32_t kReadNonChildEnds = 1;
    static constexpr int32_t kReadSubjectEnds = 2;
    static constexpr int32_t kReadNonLinkEnds = 3;
    int32_t IndexedReading() const;
    // On a link-face state: whether the acceptance may take one of the
    // children's parent relations recorded at the walked link concept.
    bool LinkFaceTakesChildren() const;
    COMPLETE_RELATION* PlainStep();
    bool StepCore();
    bool PopHistory();
    void QueueFarEnd(COMPLETE_RELATION* entry, const RITER_VIEW& seen, uint32_t bits);
    void QueueInheritanceStep(COMPLETE_RELATION* entry, const RITER_VIEW& seen, uint32_t bits);
    void QueueLinkFace(COMPLETE_RELATION* entry, const RITER_VIEW& seen);
    void QueueGroupMember(COMPLETE_RELATION* entry);
    void WriteChangeRecords(COMPLETE_RELATION* entry);
    // Whether a state that walks the element at the slot, through the link,
    // with a path weight of the weight's sign was already queued.
    bool AlreadyQueued(const INTERFACEABLE* element, const INTERFACEABLE* link, int32_t slot, float weight) const;
    // Enters the states queued since the last call into queuedIndex_,
    // building it again when states were taken out of the queue.
    void SyncQueuedIndex() const;
    void ReleaseWork();

    MEMORY* memory_ = nullptr;
    // The view element's concept as the acceptance test last cast it;
    // dropped at each new walk state, while that element is held by a relation.
    INTERFACEABLE* castElement_ = nullptr;
    CONCEPT* castConcept_ = nullptr;
    COMPLETE_RELATION* currentEntry_ = nullptr;
    bool ended_ = false;
    // Breadth-first queue of the elements still to walk, with its read index.
    FRAME_ARRAY<ITER_FILTER_t> history_;
    int32_t historyRead_ = 0;
    // A long walk asks whether a state was queued once for every state it
    // meets: from kQueuedIndexFrom queued states on, the question goes
    // through an open-addressing table of history_'s indexes keyed by
    // {element, link} (-1 empty), made on the first question that needs it.
    // Taking states out of the queue marks it stale.
    static constexpr int32_t kQueuedIndexFrom = 48;
    mutable std::vector<int32_t> queuedIndex_;
    mutable int32_t queuedIndexed_ = 0;
    mutable bool queuedIndexStale_ = false;
    // Hidden marks written into end records, with the words they replaced.
    FRAME_ARRAY<UNDO_PAIR> undo_;
    // Kept best first (descending, a new one after its equals) and taken
    // from the read index: a run of equal scores costs no moves.
    FRAME_ARRAY<SAVED_RESULT> saved_;
    int32_t savedRead_ = 0;
};

//-------------------------------------------------------------------------
// [SECTION] Visited keys
//-------------------------------------------------------------------------

// The three leading words of a view (entry, from, auxiliary) as a key.
struct RITER_KEY12 {
    const void* entry;
    const void* from;
    uint32_t auxiliary;
};

struct ID_SET {
    // Adds the key's CRC-32 to the scratch's key set (word 3) for the
    // iterator: 1 when added, 0 when already present.
    static int32_t AddKey12(const COMPLETE_RELATION* entry, const RITER_KEY12* key, RITER* iterator);
};
