// The planning demo panel (see planning_demo_panel.h).
//
// The plan, truth 1.0 and creation flags 0 unless said, "instance" = made
// with the instance flag, K = the owner's class (its main parent):
//   X and Y, two unnamed instances of K; eleven relations <X, performAction,
//   Y> (the first with flags 0, the others 4), each relation's concept named
//   "MacroAction", "MacroAction:Action1", "Action1:Action11",
//   "Action1:Action12", "BoobyTrap11", "BoobyTrap12", "MacroAction:Action2",
//   "Action2:Action21", "Action2:Action22", "BoobyTrap21", "BoobyTrap22";
//   the macro action holds both actions, each action its two sub-actions
//   (situationAction); Action2 follows Action1, Action22 follows Action21;
//   the traps stand beside the plan: one before and one after Action12 and
//   Action22 (followAction), drawn red. Every structure relation joins the
//   plan graph as it is made.
//   The realisation: "Realisation:Actor" and "Realisation:Target",
//   instances of K, and <actor, MacroAction, target> at truth 0.1, its
//   concept R placed at the memory's now; R is the step realised first.
// Each step the planner (PlanNextStep, CreatePlannedAction) realises adds
// its situation relation and, when it follows a realised step, its follower
// relation to the realisation graph.
#include "demos/planning_demo_panel.h"

#include "core/crc32.h"
#include "core/exports.h"
#include "core/log.h"
#include "demos/demo_panel_frame.h"
#include "demos/demo_panels_state.h"
#include "memory/engine/relation_questions.h"
#include "memory/engine/structure/accessors.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/relation_face.h"
#include "memory/model/static_types.h"
#include "memory_ui/concept_graph.h"
#include "memory_ui/memory_gui.h"

#include "imgui.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr uint32_t kPlanInstanceFlag = 0x200;
constexpr uint32_t kTrapColour = 0xFF0000FFu; // opaque red
constexpr float kIntentionTruth = 0.1f;
// A plan longer than this is realised over several frames, so a plan that
// never ends cannot hold the frame.
constexpr int32_t kMaxStepsPerFrame = 4096;

enum PLAN_STEP {
    kMacro, kAction1, kAction11, kAction12, kTrap11, kTrap12,
    kAction2, kAction21, kAction22, kTrap21, kTrap22, kPlanStepCount
};
const char* const kPlanStepNames[kPlanStepCount] = {
    "MacroAction",      "MacroAction:Action1", "Action1:Action11", "Action1:Action12",
    "BoobyTrap11",      "BoobyTrap12",         "MacroAction:Action2", "Action2:Action21",
    "Action2:Action22", "BoobyTrap21",         "BoobyTrap22"};

// The owner's class and performAction; false, with the missing one drawn,
// when the memory lacks one.
bool FindPlanSources(MEMORY* memory, CONCEPT** ownerClass, CONCEPT** perform)
{
    CONCEPT* owner = memory->GetOwnerConcept();
    *ownerClass = owner ? CONCEPT::GetMainParent(owner).parent : nullptr;
    if (!*ownerClass) {
        ImGui::TextUnformatted("Concept absent : MemoryOwnerAccess");
        return false;
    }
    const uint32_t key = Crc32("performAction");
    *perform = static_cast<CONCEPT*>(vMEMORY::FindByNameId(memory, StaticType(ST_CONCEPT), &key));
    if (!*perform) {
        ImGui::TextUnformatted("Concept absent : performAction");
        return false;
    }
    return true;
}

// Each structure relation joins the plan graph as it is made.
void PlanSituation(CONCEPT_GRAPH* graph, CONCEPT* container, CONCEPT* step)
{
    if (RELATION* made = (container && step) ? AddSituation(container, step, 1.0f, 0) : nullptr)
        CONCEPT_GRAPH::GetOrAddElem(graph, made, 1);
}

void PlanFollower(CONCEPT_GRAPH* graph, CONCEPT* after, CONCEPT* before)
{
    if (RELATION* made = (after && before) ? AddFollower(after, before, 1.0f, 0) : nullptr)
        CONCEPT_GRAPH::GetOrAddElem(graph, made, 1);
}

void PaintTraps(CONCEPT* a, CONCEPT* b)
{
    for (CONCEPT* trap : {a, b})
        if (trap)
            INTERFACEABLE::SetColor(trap, kTrapColour);
}

// The plan, its realisation's start and both graphs; false, nothing made,
// when a looked-up concept is missing (the next frame tries again).
bool BuildPlan(MEMORY* memory, MEMORYGUI* viewer, DEMO_PANELS_STATE* state)
{
    CONCEPT* k = nullptr;
    CONCEPT* perform = nullptr;
    if (!FindPlanSources(memory, &k, &perform))
        return false;
    CONCEPT_GRAPH* plan = CONCEPT_GRAPH::Create(viewer, "MY_LITTLE_PLANIF_Demo_PlanGraph");
    CONCEPT_GRAPH* realisation = CONCEPT_GRAPH::Create(viewer, "MY_LITTLE_PLANIF_Demo_Realisation");
    if (!plan || !realisation) {
        CONCEPT_GRAPH::Destroy(plan);
        CONCEPT_GRAPH::Destroy(realisation);
        ImGui::TextUnformatted("Graphes indisponibles");
        return false;
    }
    // The viewer ends its graphs with it.
    *viewer->createdGraphs.Push() = plan;
    *viewer->createdGraphs.Push() = realisation;
    state->planGraph = plan;
    state->realisationGraph = realisation;
    state->planToBuild = false;

    CONCEPT* x = memory->CreateConcept(k, nullptr, kPlanInstanceFlag, 1.0f);
    CONCEPT* y = memory->CreateConcept(k, nullptr, kPlanInstanceFlag, 1.0f);
    CONCEPT* s[kPlanStepCount] = {};
    auto makeSteps = [&](int32_t from, int32_t to) {
        for (int32_t i = from; i < to; ++i) {
            RELATION* relation = x ? CONCEPT::CreateRelation(x, perform, y, nullptr, 1.0f, i == 0 ? 0 : 4) : nullptr;
            s[i] = relation ? GetOrCreateRelationConcept(relation, nullptr) : nullptr;
            if (s[i])
                INTERFACEABLE::SetName(s[i], kPlanStepNames[i]);
        }
    };
    makeSteps(kMacro, kTrap11);
    PlanSituation(plan, s[kAction1], s[kAction11]);
    PlanSituation(plan, s[kAction1], s[kAction12]);
    makeSteps(kTrap11, kAction2);
    PlanFollower(plan, s[kAction12], s[kTrap11]);
    PlanFollower(plan, s[kTrap12], s[kAction12]);
    PaintTraps(s[kTrap11], s[kTrap12]);
    makeSteps(kAction2, kTrap21);
    PlanFollower(plan, s[kAction22], s[kAction21]);
    PlanSituation(plan, s[kAction2], s[kAction22]);
    PlanSituation(plan, s[kAction2], s[kAction21]);
    makeSteps(kTrap21, kPlanStepCount);
    PlanFollower(plan, s[kAction22], s[kTrap21]);
    PlanFollower(plan, s[kTrap22], s[kAction22]);
    PaintTraps(s[kTrap21], s[kTrap22]);
    PlanFollower(plan, s[kAction2], s[kAction1]);
    PlanSituation(plan, s[kMacro], s[kAction2]);
    PlanSituation(plan, s[kMacro], s[kAction1]);

    CONCEPT* actor = memory->CreateConcept(k, "Realisation:Actor", kPlanInstanceFlag, 1.0f);
    CONCEPT* target = memory->CreateConcept(k, "Realisation:Target", kPlanInstanceFlag, 1.0f);
    RELATION* start = (actor && s[kMacro]) ? CONCEPT::CreateRelation(actor, s[kMacro], target, nullptr,
                                                                      kIntentionTruth, 0)
                                           : nullptr;
    CONCEPT* r = start ? GetOrCreateRelationConcept(start, nullptr) : nullptr;
    state->planNow = memory->GetNowConcept();
    if (r && state->planNow)
        CONCEPT::AddTimePos(r, state->planNow, 1.0f, 0);
    state->planActor = actor;
    state->planCurrentStep = r;
    if (RELATION* defining = r ? CONCEPT::GetDefiningRelation(r) : nullptr)
        CONCEPT_GRAPH::GetOrAddElem(realisation, defining, 1);
    else
        state->planRunning = false; // the memory refused the realisation: nothing to step
    *plan->sideGraphs.Push() = realisation;
    realisation->linkedGraph = plan;
    CONCEPT_GRAPH::LoadPositions(plan);
    return true;
}

// One step of the plan realised; false when the planner has none left (or
// the memory refused the step).
bool RealiseNextStep(DEMO_PANELS_STATE* state)
{
    PLANNED_ACTION_t record;
    record.data.Clear();
    if (!PlanNextStep(state->planActor, state->planCurrentStep, &record))
        return false;
    PLANNED_RELATIONS out;
    RELATION* planned = CreatePlannedAction(&record, &out);
    CONCEPT* realised = planned ? GetOrCreateRelationConcept(planned, nullptr) : nullptr;
    if (!realised) {
        LogPrintf("MY_LITTLE_PLANIF_Demo: the memory refused a planned step; the plan stops here\n");
        return false;
    }
    if (out.follower)
        CONCEPT_GRAPH::GetOrAddElem(state->realisationGraph, out.follower, 1);
    if (out.situation)
        CONCEPT_GRAPH::GetOrAddElem(state->realisationGraph, out.situation, 1);
    state->planCurrentStep = realised;
    return true;
}

} // namespace

void MY_LITTLE_PLANIF_Demo(MEMORY* memory)
{
    DEMO_PANEL_FRAME frame(memory, "MY_LITTLE_PLANIF_Demo");
    if (DemoPanelStopped(frame))
        return;
    MEMORYGUI* viewer = frame.Viewer();
    DEMO_PANELS_STATE* state = GetDemoPanelsState(viewer);
    if (!state || !frame.Context())
        return;
    if (state->planToBuild && !BuildPlan(memory, viewer, state))
        return;

    bool stepButtonDrawn = false;
    for (int32_t steps = 0; state->planRunning && steps < kMaxStepsPerFrame; ++steps) {
        if (!state->planRunAll) {
            stepButtonDrawn = true;
            if (!ImGui::Button("Read next step of the plan"))
                break;
        }
        if (!RealiseNextStep(state))
            state->planRunning = false;
        if (!state->planRunAll)
            break;
    }
    if (stepButtonDrawn)
        ImGui::SameLine();
    if (ImGui::Button("Run all steps"))
        state->planRunAll = true;

    // The two graphs side by side in the room left on the line, each half of
    // it less half the spacing between them, so that neither covers the
    // other nor passes the window's edge, whatever the panel's indentation
    // and the window's padding; a graph takes its width as a share of its
    // window's. The panel goes on below the taller of the two columns.
    const ImVec2 start = ImGui::GetCursorPos();
    const float gap = ImGui::GetStyle().ItemSpacing.x;
    const float half = std::max((ImGui::GetContentRegionAvail().x - gap) * 0.5f, 1.0f);
    const float share = half / std::max(ImGui::GetWindowWidth(), 1.0f);
    CONCEPT_GRAPH::Draw(state->planGraph, share);
    const float planBottom = ImGui::GetCursorPosY();
    ImGui::SetCursorPos(ImVec2(start.x + half + gap, start.y));
    CONCEPT_GRAPH::Draw(state->realisationGraph, share);
    ImGui::SetCursorPos(ImVec2(start.x, std::max(planBottom, ImGui::GetCursorPosY())));
    ImGui::TextUnformatted("");
}

BREVANTA_EXPORT(MY_LITTLE_PLANIF_Demo, DEMO_PANEL);
