// RITER: the relation iterator. A plain iterator steps through an element's
// own relation-end array; a filtered one (walk mask not 0) then walks on,
// breadth first, through inheritance relations into the ancestors and
// presents each inherited relation through a view as if it were the start
// element's own, hiding the relations that a relation it answered overrides.
// While any iterator of a memory is alive, the memory postpones its deferred
// relation changes; the last one to end flushes them.
//
// Index of this file:
// [SECTION] Masks and walk state
// [SECTION] RITER
//
// Iterators are stack objects of one thread, used under the memory lock;
// their work arrays live on the thread's frame allocator.
#pragma once

#include "core/frame_array.h"
#include "memory/model/concept.h"

#include <cstdint>

struct MEMORY;

//-------------------------------------------------------------------------
// [SECTION] Masks and walk state
//-------------------------------------------------------------------------

// The iterator masks, passed by address: 0 default filtered walk, 1 plain
// walk (and the usual exclusion mask), 2 inheritance links, ..., 12 the
// relation engine's link-face mask.
extern const uint32_t RITER_FILTERS[13];

// Iterator flag bits.
constexpr uint32_t kRiterHistory = 0x10000;
constexpr uint32_t kRiterReportHits = 0x80000;
constexpr uint32_t kRiterWriteChanges = 0x100000;
constexpr uint32_t kRiterFlushAtOnce = 0x200000;
constexpr uint32_t kRiterGroupWalk = 0x800000;
constexpr uint32_t kRiterStaleView = 0x1000000;
constexpr uint32_t kRiterFreshState = 0x3FFFFFC0;

// How the element being walked was reached.
struct ITER_FILTER_t {
    COMPLETE_RELATION* entry;  // the record the walk came through
    INTERFACEABLE* element;    // the element to walk
    int32_t position;          // where to resume in its array
    float weight;              // product of the truths along the path
    INTERFACEABLE* link;       // the link of the record the walk came through
    uint32_t bits;             // bit 0 abandoned; bits 6-9 slot; bits 10-29 parent state
    uint32_t spare;

    int32_t Slot() const { return static_cast<int32_t>((bits >> 6) & 0xF); }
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
    // After relations changed during the walk: drops the queued states whose
    // records left their arrays (the cursor is an index, so a moved array
    // needs no re-alignment).
    void Resync();
    // Marks the records the entry overrides (through the override lists, all
    // the way down) as hidden from this iterator.
    // Answers the number of direct overrides processed.
    int32_t HideOverridden(COMPLETE_RELATION* entry);
    bool IsHiddenFromMe(const COMPLETE_RELATION* entry) const;
    // 1 when the walk cannot pass through the entry's relation.
    static int32_t IsEntryBlocked(const COMPLETE_RELATION* entry);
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
    struct UNDO_PAIR {
        uint32_t* address;
        uint32_t previous;
    };
    DYN_ARRAY<COMPLETE_RELATION*>* WalkedArray() const;
    COMPLETE_RELATION* PlainStep();
    bool StepCore();
    bool PopHistory();
    void QueueFarEnd(COMPLETE_RELATION* entry);
    bool AlreadyQueued(const INTERFACEABLE* element) const;
    void ReleaseWork();

    MEMORY* memory_ = nullptr;
    COMPLETE_RELATION* currentEntry_ = nullptr;
    bool ended_ = false;
    // Breadth-first queue of the elements still to walk, with its read index.
    FRAME_ARRAY<ITER_FILTER_t> history_;
    int32_t historyRead_ = 0;
    // Hidden marks written into end records, with the words they replaced.
    FRAME_ARRAY<UNDO_PAIR> undo_;
    // Elements queued by this iterator: each is walked once.
    FRAME_ARRAY<INTERFACEABLE*> queued_;
    // Kept best first (descending, a new one after its equals) and taken
    // from the read index: a run of equal scores costs no moves.
    FRAME_ARRAY<SAVED_RESULT> saved_;
    int32_t savedRead_ = 0;
};
