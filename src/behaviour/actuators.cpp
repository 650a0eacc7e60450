// The owner's wanted actions executed through their actuators.
#include "behaviour/actuators.h"

#include "core/log.h"
#include "memory/engine/relations/engine_types.h"
#include "memory/model/activity_history.h"
#include "memory/model/concept.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"
#include "memory/model/memory_interface.h"
#include "memory/model/memory_lock.h"
#include "memory/model/pipeline.h"
#include "memory/model/relation.h"
#include "memory/model/riter.h"
#include "shell/viewer/message_box.h"
#include "platform/thread.h"

#include <string>
#include <thread>
#include <vector>

namespace {

// Parents are searched this deep at most: deeper (or cyclic) data finds nothing.
constexpr int32_t kMaxActuatorDepth = 64;

// One row of BehaviourEnd's table: an actuator with the strongest want it can serve, or a want
// without actuator, which gets a row of its own. The want is the owner's relation, the action the
// concept it aims at.
struct CANDIDATE {
    RELATION* want;
    CONCEPT* action;
    ACTUATOR* actuator;
};

float PowerOf(RELATION* r)
{
    return r ? r->data.GetPower() : 0.0f;
}

// Shows the box on a thread of its own: the caller holds the memory lock.
void PostMissingCallbackBox(const char* name)
{
    // The detached thread may outlive the caller's name, so it works on its own copy of the text;
    // a null name becomes an empty one.
    std::string text = name ? name : "";
    std::thread([text] {
        platform::SetCurrentThreadName("Callback Box");
        MessageBoxTimeout(nullptr, text.c_str(), kMissingCallbackCaption, MB_OK, kMissingCallbackBoxMs);
    }).detach();
}

ACTUATOR* FindActuatorAt(CONCEPT* node, CONCEPT* cls, int32_t depth)
{
    if (!node || depth > kMaxActuatorDepth)
        return nullptr;
    // The node's own actuator wins and is not tested against cls; only parents are.
    if (ACTUATOR* own = ACTUATOR::GetInterface(node))
        return own;
    // Parents are collected first, so that the iterator has ended before the search goes deeper.
    std::vector<CONCEPT*> parents;
    {
        RITER it(node, &RITER_FILTERS[1], &RITER_FILTERS[1]);
        for (;;) {
            COMPLETE_RELATION* entry = CONCEPT::NextParent(node, &it, 0);
            if (!entry || !entry->relation)
                break;
            // Parent links that are denied or undecided do not pass an actuator down.
            if (!(entry->relation->data.fTruth > 0.0f))
                continue;
            if (CONCEPT* parent = CONCEPT::Cast(entry->relation->data.T))
                parents.push_back(parent);
        }
    }
    for (CONCEPT* parent : parents) {
        if (cls && !CONCEPT::IsA(parent, cls))
            continue;
        if (ACTUATOR* found = FindActuatorAt(parent, cls, depth + 1))
            return found;
    }
    return nullptr;
}

} // namespace

ACTUATOR* FindActuatorOf(CONCEPT* node, CONCEPT* cls)
{
    return FindActuatorAt(node, cls, 0);
}

void TriggerActuator(CONCEPT* x, ACTUATOR* actuator)
{
    RELATION* r = x ? RELATION::GetInterface(x) : nullptr;
    MEMORY* memory = r ? MemoryOf(r) : nullptr;
    if (!r || !memory)
        return;
    // Set before the tests below, so the mark also goes on actions of others than the owner and on
    // those for which no callback runs. The callbacks in action_callbacks.cpp clear it themselves.
    r->data.flags |= kRecordRunning;
    if (r->data.S != memory->GetOwnerConcept())
        return;
    // The owner's action is announced even when its truth is not positive or no actuator is found
    // for it afterwards.
    if (auto notify = GetMemoryDialogServices().notifyScenarioEvent)
        notify(r, kScenarioActuatorEvent);
    if (!actuator)
        actuator = FindActuatorOf(x, nullptr);
    if (!actuator || !(r->data.fTruth > 0.0f))
        return;
    if (actuator->callback) {
        actuator->callback(r);
        return;
    }
    const char* name = INTERFACEABLE::GetName(actuator);
    LogPrintf("Actuator without callback: %s\n", name ? name : "");
    PostMissingCallbackBox(name);
}

void BehaviourEnd(BEHAVIOUR_LOOP* loop, TIME_BUDGET* budget)
{
    MEMORY* memory = loop && loop->pipeline ? loop->pipeline->memory : nullptr;
    CONCEPT* owner = loop ? static_cast<CONCEPT*>(loop->privateData) : nullptr;
    CONCEPT* want = memory ? memory->GetAccessConcept(AX_wantAction) : nullptr;
    CONCEPT* action = memory ? memory->GetAccessConcept(AX_Action) : nullptr;
    if (memory && owner && want && action) {
        // Wants are collected first and acted on after the iterator has ended: callbacks create
        // relations, and a relation made while an iterator lives is deferred.
        std::vector<CANDIDATE> table;
        {
            const RELATION_DATA_t pattern(owner, want, action, nullptr, 1.0f, 0);
            RITER it(owner, &RITER_FILTERS[0], &RITER_FILTERS[1]);
            for (;;) {
                CONCEPT::SEARCH_RESULT found;
                CONCEPT::SearchRelations(owner, &found, &pattern, &it, 0);
                if (!found.entry || !found.entry->relation)
                    break;
                RELATION* w = found.entry->relation;
                const RELATION_DATA_t* view = it.GetCurrentView();
                CONCEPT* x = CONCEPT::Cast(view ? view->T : w->data.T);
                if (!x || !(x->conceptFlags & kConceptAction))
                    continue;
                ACTUATOR* a = FindActuatorOf(x, nullptr);
                CANDIDATE* entry = nullptr;
                if (a)
                    for (CANDIDATE& c : table)
                        if (c.actuator == a)
                            entry = &c;
                // On equal power the earlier want stays: of wants of 0.4, 0.9 and 0.9 for one
                // actuator the second is kept. Those passed over keep their truth and can be
                // chosen at a later step.
                if (entry && PowerOf(entry->want) >= PowerOf(w))
                    continue;
                if (!entry) {
                    table.push_back({});
                    entry = &table.back();
                }
                *entry = {w, x, a};
            }
        }
        CONCEPT* asked = memory->GetAccessConcept(AX_performAskedAction);
        if (!table.empty())
            memory->NoteChange(); // desires acted on or answered
        for (const CANDIDATE& c : table) {
            if (c.actuator) {
                TriggerActuator(c.action, c.actuator);
                // Ends the want after its action was triggered, so that FindMissingInformation,
                // which skips a truth of 0.0, no longer counts it.
                c.want->data.SetTruthPropagated(0.0f);
                if (RELATION* model = CONCEPT::GetDefiningRelation(c.action)) {
                    if (memory->postCreationLoop)
                        memory->postCreationLoop->Enqueue(model, 1);
                    // Recorded after the callback has run, so the event carries the truth the
                    // callback left.
                    memory->activity.AddEvent(AE_DECISIONS, model, model->data.fTruth);
                }
                continue;
            }
            // Only an asked action is answered and has its want ended; another want without
            // actuator keeps its truth and just has its action marked.
            if (asked && CONCEPT::IsA(c.action, asked)) {
                memory->Output(kCannotDoText, nullptr);
                c.want->data.SetTruthPropagated(0.0f);
            }
            if (RELATION* face = RELATION::GetInterface(c.action))
                face->data.flags |= kRecordMarked;
        }
    }
    // Stands outside the test above, so the load is stored even when the owner or a needed concept
    // is missing.
    if (memory && budget)
        if (ACTIVITY_ROW_t* row = memory->activity.CurrentRow())
            row->values[AC_BEHAVIOUR] = static_cast<float>(TimeBudgetGetUsedRatio(budget));
}
