// The memory's processing pipeline: the pooled PIPELINE_ELEM records (a loop
// with its work list of queued elements), the two loops every memory holds
// ("PostCreation Loop" first, then "Behhaviour Loop"), the PIPELINE that
// chains them, and the queueing rule through the element's stage field.
//
// Index of this file:
// [SECTION] PIPELINE_ELEM
// [SECTION] The two loops
// [SECTION] Loop operations
// [SECTION] PIPELINE
//
// The loops' own steps belong to the behaviour subsystem, which fills the
// table of loop operations when the program starts; an empty entry runs the
// element's default operation. The pool is shared by every memory of the process
// and guarded by its type lock ("PIPELINE_ELEM CS"); everything else runs
// under the owning memory's lock.
#pragma once

#include "core/alloc_array.h"
#include "core/time_budget.h"
#include "memory/model/relation.h"

#include <cstdint>

struct INTERFACEABLE;
struct MEMORY;
struct PIPELINE;

//-------------------------------------------------------------------------
// [SECTION] PIPELINE_ELEM
//-------------------------------------------------------------------------

struct PIPELINE_ELEM {
    const char* name;                      // static text
    ALLOC_ARRAY<INTERFACEABLE*> workList;  // queued elements, in queue order
    PIPELINE_ELEM* next = nullptr;
    int32_t index = 0;                     // position in its pipeline, from 0
    PIPELINE* pipeline = nullptr;
    void* privateData = nullptr;           // the loop's state record, or null

    explicit PIPELINE_ELEM(const char* elementName);
    // Frees the work list once (its destroyed flag guards a second release).
    virtual ~PIPELINE_ELEM();
    PIPELINE_ELEM(const PIPELINE_ELEM&) = delete;
    PIPELINE_ELEM& operator=(const PIPELINE_ELEM&) = delete;

    // A cycle starts; non-zero when it is to run.
    virtual int32_t Begin() { return 1; }
    // Handles one queued element.
    virtual void Process(INTERFACEABLE* queued) = 0;
    // The cycle ends.
    virtual void End(TIME_BUDGET* budget) { (void)budget; }

    // One timed step of the element (memory_utilities.cpp): Begin, Process
    // for each queued element still staged here, then End; 0 when the work
    // list was processed to its end, 1 when the budget (milliseconds) or the
    // memory's stop ended the step early.
    int32_t Step(int32_t budgetMs);

    // Appends queued to the work list and writes this element's index into
    // its stage field when it is on no element yet (stage 0x1F) or force is
    // set; otherwise nothing. 1 when appended.
    int32_t Enqueue(INTERFACEABLE* queued, int force);

    // A raw cell of the "PIPELINE_ELEM" pool, taken under the pool's lock;
    // null when the pool cannot supply one. Release gives a cell back under the
    // same lock (after its object was destroyed); nothing for null.
    static void* Take();
    static void Release(void* cell);
    // Destroys the element and gives its cell back; nothing for null.
    static void Destroy(PIPELINE_ELEM* element);
    // Gives the registered type its record size now rather than at the first
    // cell taken: a process that compares type sizes with another one (the
    // process debugger) must see the size every user of the pool sees.
    static void FixRecordSize();
};

// Size of one pool cell's record: room for either loop (64-bit: the record
// of pointers and the work list outgrow the 48 bytes of a 32-bit build).
inline constexpr int32_t kPipelineElemRecordSize = 96;

//-------------------------------------------------------------------------
// [SECTION] The two loops
//-------------------------------------------------------------------------

// State of the post-creation loop: the pending question of the current
// step, the index of its end that was generalised (-1: none) and its record
// with that end widened to its parent and the truth unset.
struct POSTCREATION_STATE {
    RELATION* question = nullptr;
    int32_t generalisedEnd = -1;
    RELATION_DATA_t pattern; // four null ends, truth 1.0, flags 0, level 0
};

struct POSTCREATION_LOOP : PIPELINE_ELEM {
    POSTCREATION_LOOP();
    // The state record goes with the loop.
    ~POSTCREATION_LOOP() override;
    // Each runs the table's operation (below) when there is one; without it
    // a cycle runs and an element passes through unchanged.
    int32_t Begin() override;
    void Process(INTERFACEABLE* queued) override;
    void End(TIME_BUDGET* budget) override;

    POSTCREATION_STATE* State() { return static_cast<POSTCREATION_STATE*>(privateData); }

    // A new loop in a cell of the pool; null when the pool cannot supply one.
    static POSTCREATION_LOOP* Make();
};

struct BEHAVIOUR_LOOP : PIPELINE_ELEM {
    BEHAVIOUR_LOOP();
    int32_t Begin() override;
    void Process(INTERFACEABLE* queued) override;
    void End(TIME_BUDGET* budget) override;

    static BEHAVIOUR_LOOP* Make();
};

static_assert(sizeof(POSTCREATION_LOOP) <= kPipelineElemRecordSize, "a loop fits its pool cell");
static_assert(sizeof(BEHAVIOUR_LOOP) <= kPipelineElemRecordSize, "a loop fits its pool cell");

//-------------------------------------------------------------------------
// [SECTION] Loop operations
//-------------------------------------------------------------------------

// The steps of the two loops, filled by the behaviour library when the
// program starts (the object model never links it). Begin answers non-zero
// when the cycle is to run; Process handles one queued element; End closes
// the cycle with the step's budget.
struct PIPELINE_OPERATIONS_t {
    int32_t (*postCreationBegin)(POSTCREATION_LOOP* loop) = nullptr;
    void (*postCreationProcess)(POSTCREATION_LOOP* loop, INTERFACEABLE* queued) = nullptr;
    void (*postCreationEnd)(POSTCREATION_LOOP* loop, TIME_BUDGET* budget) = nullptr;
    int32_t (*behaviourBegin)(BEHAVIOUR_LOOP* loop) = nullptr;
    void (*behaviourProcess)(BEHAVIOUR_LOOP* loop, INTERFACEABLE* queued) = nullptr;
    void (*behaviourEnd)(BEHAVIOUR_LOOP* loop, TIME_BUDGET* budget) = nullptr;
    // Each new memory's hook for a relation processed at its creation
    // (MEMORY::processRelation).
    INTERFACEABLE* (*processAtCreation)(MEMORY* memory, RELATION* relation, int32_t creationFlags) = nullptr;
};

// The process's table (one for all memories: its entries are code, not state).
PIPELINE_OPERATIONS_t& GetPipelineOperations();

//-------------------------------------------------------------------------
// [SECTION] PIPELINE
//-------------------------------------------------------------------------

struct PIPELINE {
    MEMORY* memory = nullptr;
    PIPELINE_ELEM* first = nullptr;
    PIPELINE_ELEM* current = nullptr; // where the next update step resumes; null: the first

    // Links element right after `after` when `after` is in this pipeline,
    // else after the last element; then renumbers every element from the
    // first and sets the element's pipeline. Returns the element (null for a
    // null element).
    PIPELINE_ELEM* Append(PIPELINE_ELEM* element, PIPELINE_ELEM* after);
    // Elements in the pipeline.
    int32_t Count() const;
    // Drops every pending processing: each element queued on any loop is
    // marked not queued (stage 0x1F) and every work list is emptied. Entries
    // already destroyed are only dropped.
    void ClearQueues();
    // The name the data-set loaders use for the same thing.
    void MarkAllFree() { ClearQueues(); }
    // Runs the elements' steps from the current one within budgetMs (update
    // step, memory/engine/update_step.cpp); the last step's answer. With
    // mayRest, a run finds nothing to do when the last one went through
    // every element with empty work lists and the memory's change serial
    // has not moved since it began: it then leaves the elements alone (what
    // their cycle's begin and end look up would be found again unchanged).
    int32_t Run(int32_t budgetMs, bool mayRest = false);

    // The change serial under which the last run found nothing to do, and
    // whether it did (see Run).
    uint64_t restSerial = 0;
    bool resting = false;
};
