// The memory's processing pipeline: pooled loop elements, queueing, chaining.
#include "memory/model/pipeline.h"
#include "memory/model/record_type.h"

#include "core/named_cs.h"
#include "memory/model/interfaceable.h"
#include "memory/model/static_types.h"

#include <cstddef>
#include <cstring>
#include <new>

//-------------------------------------------------------------------------
// [SECTION] PIPELINE_ELEM
//-------------------------------------------------------------------------

namespace {

// Goes through the sizing helper on each call, but only the first one changes anything: once the
// type's records are 96 bytes the call just answers the descriptor. It is null when the type is
// missing or its pool already serves smaller cells, so callers test it.
TYPE_DESC* PipelineElemType()
{
    return SizedRecordType(ST_PIPELINE_ELEM, kPipelineElemRecordSize);
}

} // namespace

PIPELINE_ELEM::PIPELINE_ELEM(const char* elementName) : name(elementName) {}

PIPELINE_ELEM::~PIPELINE_ELEM()
{
    workList.FreeOnce();
}

int32_t PIPELINE_ELEM::Enqueue(INTERFACEABLE* queued, int force)
{
    if (!queued)
        return 0;
    // Force skips this test, so an element staged on another loop can be moved here. Its old entry
    // stays in that loop's work list; a step only processes entries still staged on its own loop.
    if (queued->GetStage() != kElementNotQueued && !force)
        return 0;
    *workList.Push() = queued;
    // The stage shares the flags word with other bits, so its field is cleared before the index
    // goes in. An index has to stay below 0x1F, the value that stands for not queued.
    queued->flags = (queued->flags & ~kElementStageMask) |
                    ((static_cast<uint32_t>(index) & kElementNotQueued) << kElementStageShift);
    return 1;
}

void PIPELINE_ELEM::FixRecordSize()
{
    PipelineElemType();
}

void* PIPELINE_ELEM::Take()
{
    TYPE_DESC* desc = PipelineElemType();
    return desc ? desc->Take() : nullptr;
}

void PIPELINE_ELEM::Release(void* cell)
{
    if (!cell)
        return;
    if (TYPE_DESC* desc = PipelineElemType())
        desc->Give(cell);
}

void PIPELINE_ELEM::Destroy(PIPELINE_ELEM* element)
{
    if (!element)
        return;
    // The virtual destructor runs the loop's own clean-up first, while the cell is still held;
    // once given back, the cell may be handed out again. The element is not unlinked from its
    // pipeline here, so the chain must not be walked through it afterwards.
    element->~PIPELINE_ELEM();
    Release(element);
}

//-------------------------------------------------------------------------
// [SECTION] The two loops
//-------------------------------------------------------------------------

POSTCREATION_LOOP::POSTCREATION_LOOP() : PIPELINE_ELEM("PostCreation Loop")
{
    // When the heap refuses, the loop is still built and State() answers null.
    privateData = new (std::nothrow) POSTCREATION_STATE();
}

POSTCREATION_LOOP::~POSTCREATION_LOOP()
{
    // The state record would otherwise outlive its loop: every memory that is
    // destroyed would leak one.
    delete static_cast<POSTCREATION_STATE*>(privateData);
    privateData = nullptr;
}

int32_t POSTCREATION_LOOP::Begin()
{
    // Looked up at each call, so an operation entered after the loop was made still takes effect.
    auto begin = GetPipelineOperations().postCreationBegin;
    return begin ? begin(this) : 1;
}

void POSTCREATION_LOOP::Process(INTERFACEABLE* queued)
{
    if (auto process = GetPipelineOperations().postCreationProcess)
        process(this, queued);
}

void POSTCREATION_LOOP::End(TIME_BUDGET* budget)
{
    if (auto end = GetPipelineOperations().postCreationEnd)
        end(this, budget);
}

POSTCREATION_LOOP* POSTCREATION_LOOP::Make()
{
    void* cell = PIPELINE_ELEM::Take();
    // Built in place in a pool cell, so the loop has to end through Destroy and never through
    // delete.
    return cell ? new (cell) POSTCREATION_LOOP() : nullptr;
}

BEHAVIOUR_LOOP::BEHAVIOUR_LOOP() : PIPELINE_ELEM("Behhaviour Loop") {}

int32_t BEHAVIOUR_LOOP::Begin()
{
    auto begin = GetPipelineOperations().behaviourBegin;
    return begin ? begin(this) : 1;
}

void BEHAVIOUR_LOOP::Process(INTERFACEABLE* queued)
{
    if (auto process = GetPipelineOperations().behaviourProcess)
        process(this, queued);
}

void BEHAVIOUR_LOOP::End(TIME_BUDGET* budget)
{
    if (auto end = GetPipelineOperations().behaviourEnd)
        end(this, budget);
}

BEHAVIOUR_LOOP* BEHAVIOUR_LOOP::Make()
{
    void* cell = PIPELINE_ELEM::Take();
    return cell ? new (cell) BEHAVIOUR_LOOP() : nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] Loop operations
//-------------------------------------------------------------------------

PIPELINE_OPERATIONS_t& GetPipelineOperations()
{
    // Built at the first call, so code that runs during static initialisation can fill it whatever
    // the order of the source files.
    static PIPELINE_OPERATIONS_t operations;
    return operations;
}

//-------------------------------------------------------------------------
// [SECTION] PIPELINE
//-------------------------------------------------------------------------

PIPELINE_ELEM* PIPELINE::Append(PIPELINE_ELEM* element, PIPELINE_ELEM* after)
{
    if (!element)
        return nullptr;
    // An `after` of another pipeline would link the element where the
    // renumbering from this pipeline's first element never reaches it.
    if (after && after->pipeline != this)
        after = nullptr;
    if (after) {
        element->next = after->next;
        after->next = element;
    } else if (!first) {
        element->next = nullptr;
        first = element;
    } else {
        PIPELINE_ELEM* last = first;
        while (last->next)
            last = last->next;
        element->next = nullptr;
        last->next = element;
    }
    // With A(0) and B(1) chained, appending C after A gives A(0), C(1), B(2). Stage fields already
    // written by Enqueue keep the old numbers, so an insertion before other loops belongs ahead of
    // any queueing.
    int32_t i = 0;
    for (PIPELINE_ELEM* e = first; e; e = e->next)
        e->index = i++;
    element->pipeline = this;
    return element;
}

int32_t PIPELINE::Count() const
{
    int32_t n = 0;
    for (const PIPELINE_ELEM* e = first; e; e = e->next)
        ++n;
    return n;
}

void PIPELINE::ClearQueues()
{
    for (PIPELINE_ELEM* e = first; e; e = e->next) {
        for (INTERFACEABLE* queued : e->workList) {
            // Setting every bit of the field gives 0x1F, so no clearing is needed first, and a
            // later Enqueue takes the element without force.
            if (queued && !IsDestroyedElement(queued))
                queued->flags |= kElementStageMask;
        }
        e->workList.Resize(0);
    }
}
