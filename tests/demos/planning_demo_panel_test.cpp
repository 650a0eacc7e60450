// The planning demo panel on the base memory: the plan built once with its
// realisation's first relation, one planned step a click in the order of the
// plan (never a trap), every remaining step in one frame after "Run all
// steps", a finished plan drawing only that button and the graphs, saved
// node positions applied once, a memory missing a looked-up concept or
// copied left untouched.
#include "demos/planning_demo_panel.h"

#include "demo_panel_fixture.h"

#include "behaviour/graph_layout_file.h"
#include "core/exports.h"
#include "demos/demo_panel_frame.h"
#include "demos/demo_panels_state.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/static_types.h"
#include "memory_ui/concept_graph.h"
#include "shell/ui/gui_backend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kStepButton = "Read next step of the plan";
constexpr const char* kRunAllButton = "Run all steps";

// The plan step a realised step stands for, by name: a relation's concept
// takes its link's place, under the link it was made for.
std::string RealisedStepName(CONCEPT* realised)
{
    RELATION* face = realised ? RELATION::GetInterface(realised) : nullptr;
    CONCEPT* step = face && face->data.L == realised ? CONCEPT::GetMainParent(realised).parent : nullptr;
    const char* name = step ? INTERFACEABLE::GetName(step) : nullptr;
    return name ? name : "(none)";
}

// The step concept of that name among the ends of the plan graph's relations.
CONCEPT* PlanGraphStep(CONCEPT_GRAPH* graph, const char* name)
{
    for (CONCEPT_GRAPH::ELEM* element : graph->elems)
        for (int32_t end : {0, 2})
            if (CONCEPT* c = CONCEPT_GRAPH::ELEM::GetEndConcept(element, end))
                if (const char* text = INTERFACEABLE::GetName(c); text && std::string(text) == name)
                    return c;
    return nullptr;
}

class PlanningDemoPanelTest : public DEMO_PANEL_UI_TEST {
protected:
    std::function<void()> PlanBody()
    {
        return [this] { MY_LITTLE_PLANIF_Demo(memory.get()); };
    }
    DEMO_PANELS_STATE* State() const { return viewer->demoPanels; }
    int32_t RealisationCount() const { return State()->realisationGraph->elems.count; }
    // The point of the button, found once (the buttons never move).
    ImVec2 ButtonPoint(const char* label)
    {
        const ImGuiID id = ImGui::FindWindowByName(kWindowName)->GetID(label);
        return FindPanelWidget(id, ImRect(0.0f, 0.0f, 400.0f, 40.0f), PlanBody(), 6.0f);
    }
    void ClickAt(ImVec2 at)
    {
        Click(at, [&] {
            MEMORY_LOCK lock(memory.get());
            MY_LITTLE_PLANIF_Demo(memory.get());
            return false;
        });
        MoveMouse(ImVec2(-FLT_MAX, -FLT_MAX));
    }
};

TEST_F(PlanningDemoPanelTest, TheFirstFrameBuildsThePlanOnceWithOneRealisationRelation)
{
    EXPECT_EQ(MODULE_RECORD::Own().Find<EXPORT_KIND::DEMO_PANEL>("MY_LITTLE_PLANIF_Demo"), MY_LITTLE_PLANIF_Demo);
    const int32_t before = ConceptTotalOf(memory.get());
    LockedPanelFrame(PlanBody());
    ASSERT_NE(State(), nullptr);
    ASSERT_NE(State()->planGraph, nullptr) << logged;
    EXPECT_EQ(memory->GetBlockKind(), 2);
    EXPECT_STREQ(memory->blockReason, "MY_LITTLE_PLANIF_Demo");
    EXPECT_EQ(State()->planGraph->elems.count, 12);
    EXPECT_EQ(RealisationCount(), 1);
    EXPECT_STREQ(State()->planGraph->name.c_str(), "MY_LITTLE_PLANIF_Demo_PlanGraph");
    EXPECT_STREQ(State()->realisationGraph->name.c_str(), "MY_LITTLE_PLANIF_Demo_Realisation");
    ASSERT_EQ(State()->planGraph->sideGraphs.count, 1);
    EXPECT_EQ(State()->planGraph->sideGraphs[0], State()->realisationGraph);
    EXPECT_EQ(State()->realisationGraph->linkedGraph, State()->planGraph);
    EXPECT_EQ(RealisedStepName(State()->planCurrentStep), "MacroAction");
    EXPECT_STREQ(INTERFACEABLE::GetName(State()->planActor), "Realisation:Actor");
    EXPECT_NE(logged.find(kStepButton), std::string::npos) << logged;
    EXPECT_NE(logged.find(kRunAllButton), std::string::npos) << logged;

    struct {
        const char* name;
        bool trap;
    } steps[] = {{"MacroAction", false},      {"MacroAction:Action1", false}, {"Action1:Action11", false},
                 {"Action1:Action12", false}, {"BoobyTrap11", true},          {"BoobyTrap12", true},
                 {"MacroAction:Action2", false}, {"Action2:Action21", false}, {"Action2:Action22", false},
                 {"BoobyTrap21", true},       {"BoobyTrap22", true}};
    for (const auto& s : steps) {
        CONCEPT* step = PlanGraphStep(State()->planGraph, s.name);
        ASSERT_NE(step, nullptr) << s.name;
        RELATION* face = RELATION::GetInterface(step);
        ASSERT_NE(face, nullptr) << s.name << " stands for a relation";
        EXPECT_EQ(face->data.L, step) << s.name;
        EXPECT_STREQ(INTERFACEABLE::GetName(CONCEPT::GetMainParent(step).parent), "performAction") << s.name;
        EXPECT_EQ(INTERFACEABLE::GetColor(step) == 0xFF0000FFu, s.trap) << s.name;
    }

    const int32_t afterFirst = ConceptTotalOf(memory.get());
    EXPECT_GT(afterFirst, before + 14);
    LockedPanelFrame(PlanBody());
    EXPECT_EQ(ConceptTotalOf(memory.get()), afterFirst) << "built once";
    EXPECT_EQ(RealisationCount(), 1) << "no step without a click";
}

TEST_F(PlanningDemoPanelTest, EachReadRealisesOneStepInThePlansOrderAndNeverATrap)
{
    LockedPanelFrame(PlanBody());
    const ImVec2 at = ButtonPoint(kStepButton);
    ASSERT_GE(at.x, 0.0f) << logged;
    // Up, across and down the plan: Action12 and Action2 follow the step
    // realised before them at their level (two relations), a first sub-step
    // is only placed in its container (one).
    struct {
        const char* step;
        int32_t added;
    } expected[] = {{"MacroAction:Action1", 1}, {"Action1:Action11", 1}, {"Action1:Action12", 2},
                    {"MacroAction:Action2", 2}, {"Action2:Action21", 1}, {"Action2:Action22", 2}};
    for (const auto& e : expected) {
        const int32_t before = RealisationCount();
        ClickAt(at);
        EXPECT_EQ(RealisationCount() - before, e.added) << e.step;
        EXPECT_EQ(RealisedStepName(State()->planCurrentStep), e.step);
        RELATION* face = RELATION::GetInterface(State()->planCurrentStep);
        ASSERT_NE(face, nullptr) << e.step;
        EXPECT_EQ(face->data.S, State()->planActor) << e.step;
        EXPECT_STREQ(INTERFACEABLE::GetName(face->data.T), "Realisation:Target") << e.step;
        EXPECT_TRUE(State()->planRunning) << e.step;
    }
    // The planner has no step left: the click realises nothing and the plan
    // is finished.
    const int32_t total = RealisationCount();
    ClickAt(at);
    EXPECT_EQ(RealisationCount(), total);
    EXPECT_FALSE(State()->planRunning);
    LockedPanelFrame(PlanBody());
    EXPECT_EQ(logged.find(kStepButton), std::string::npos) << logged;
    EXPECT_NE(logged.find(kRunAllButton), std::string::npos) << logged;
}

TEST_F(PlanningDemoPanelTest, RunAllStepsRealisesEveryRemainingStepInOneFrame)
{
    LockedPanelFrame(PlanBody());
    const ImVec2 step = ButtonPoint(kStepButton);
    ASSERT_GE(step.x, 0.0f) << logged;
    ClickAt(step);
    ASSERT_EQ(RealisationCount(), 2);
    const ImVec2 runAll = ButtonPoint(kRunAllButton);
    ASSERT_GE(runAll.x, 0.0f) << logged;
    ClickAt(runAll);
    EXPECT_TRUE(State()->planRunAll);
    // The click took effect in the frame after it, or in the release frame's
    // successor within the click: either way the next frame ends the plan.
    LockedPanelFrame(PlanBody());
    EXPECT_FALSE(State()->planRunning);
    EXPECT_EQ(RealisationCount(), 10) << "one start, nine step relations";
    EXPECT_EQ(RealisedStepName(State()->planCurrentStep), "Action2:Action22");
    EXPECT_EQ(logged.find(kStepButton), std::string::npos) << logged;
    EXPECT_NE(logged.find(kRunAllButton), std::string::npos) << logged;
    const int32_t concepts = ConceptTotalOf(memory.get());
    LockedPanelFrame(PlanBody());
    EXPECT_EQ(RealisationCount(), 10);
    EXPECT_EQ(ConceptTotalOf(memory.get()), concepts) << "a finished plan makes nothing more";
}

TEST_F(PlanningDemoPanelTest, SavedPositionsOfThePlanGraphAreAppliedOnceAfterTheBuild)
{
    char pattern[] = "/tmp/brevanta_planif_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    SetGraphsDataFolder(root.c_str());
    // Without a file the plan is laid out as built.
    LockedPanelFrame(PlanBody());
    CONCEPT* action1 = PlanGraphStep(State()->planGraph, "MacroAction:Action1");
    CONCEPT* action2 = PlanGraphStep(State()->planGraph, "MacroAction:Action2");
    ASSERT_TRUE(action1 && action2);

    // A second memory made the same way gives its plan the same ids: the
    // file written now is read by its first frame.
    {
        std::ofstream file(root + "/MY_LITTLE_PLANIF_Demo_PlanGraph");
        file << "{f:0,pos:[[\"c" << action1->id << "\", 100,50],[\"c" << action2->id << "\", 400,-30],],}";
    }
    auto other = MakeBaseMemory("DemoPanels");
    {
        MEMORY_LOCK lock(other.get());
        GiveBaseMemoryAUser(other.get(), "demoUser");
    }
    auto otherViewer = ViewerBoundHere(other.get());
    LockedFrameOf(other.get(), [&] { MY_LITTLE_PLANIF_Demo(other.get()); });
    ASSERT_NE(otherViewer->demoPanels, nullptr);
    CONCEPT_GRAPH* graph = otherViewer->demoPanels->planGraph;
    ASSERT_NE(graph, nullptr);
    CONCEPT* otherAction1 = PlanGraphStep(graph, "MacroAction:Action1");
    CONCEPT* otherAction2 = PlanGraphStep(graph, "MacroAction:Action2");
    ASSERT_TRUE(otherAction1 && otherAction2);
    ASSERT_EQ(otherAction1->id, action1->id);
    ASSERT_EQ(otherAction2->id, action2->id);
    CONCEPT_GRAPH::C* node1 = CONCEPT_GRAPH::GetConceptData(graph, otherAction1);
    CONCEPT_GRAPH::C* node2 = CONCEPT_GRAPH::GetConceptData(graph, otherAction2);
    // The load recentres the graph: the file's placement shows in the gap.
    EXPECT_FLOAT_EQ(node2->position.x - node1->position.x, 300.0f);
    EXPECT_FLOAT_EQ(node2->position.y - node1->position.y, -80.0f);

    // Moved by hand, the node stays where it was put: the file is not read again.
    node2->position = ImVec2(node1->position.x + 10.0f, node1->position.y + 10.0f);
    LockedFrameOf(other.get(), [&] { MY_LITTLE_PLANIF_Demo(other.get()); });
    EXPECT_FLOAT_EQ(node2->position.x - node1->position.x, 10.0f);
    EXPECT_FLOAT_EQ(node2->position.y - node1->position.y, 10.0f);
    // The first memory's graph, built before the file, never read it.
    CONCEPT_GRAPH::C* first1 = CONCEPT_GRAPH::GetConceptData(State()->planGraph, action1);
    CONCEPT_GRAPH::C* first2 = CONCEPT_GRAPH::GetConceptData(State()->planGraph, action2);
    EXPECT_FALSE(first2->position.x - first1->position.x == 300.0f &&
                 first2->position.y - first1->position.y == -80.0f);
    otherViewer.reset();
    other.reset();
    SetGraphsDataFolder(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

TEST_F(PlanningDemoPanelTest, AMissingConceptOrACopiedMemoryGetsOneLineAndNoPlan)
{
    auto bare = MakeBaseMemory("NoPlan", [](MEMORY*) {});
    auto bareViewer = ViewerBoundHere(bare.get());
    const int32_t before = ConceptTotalOf(bare.get());
    for (int frame = 0; frame < 2; ++frame) {
        LockedFrameOf(bare.get(), [&] { MY_LITTLE_PLANIF_Demo(bare.get()); });
        EXPECT_NE(logged.find("Concept absent : "), std::string::npos) << frame << ": " << logged;
        EXPECT_EQ(logged.find(kRunAllButton), std::string::npos) << frame << ": " << logged;
    }
    EXPECT_EQ(ConceptTotalOf(bare.get()), before);
    ASSERT_NE(bareViewer->demoPanels, nullptr);
    EXPECT_EQ(bareViewer->demoPanels->planGraph, nullptr);
    EXPECT_TRUE(bareViewer->demoPanels->planToBuild) << "tried again next frame";
    EXPECT_EQ(bareViewer->createdGraphs.count, 0);
    bareViewer.reset();

    memory->internalFlags |= kMemoryNoLock;
    const int32_t copyBefore = ConceptTotalOf(memory.get());
    Frame([&] { MY_LITTLE_PLANIF_Demo(memory.get()); });
    EXPECT_EQ(ConceptTotalOf(memory.get()), copyBefore);
    memory->internalFlags &= ~kMemoryNoLock;
    EXPECT_EQ(memory->GetBlockKind(), 0);
    EXPECT_NE(logged.find(UiText(kReadOnlyMemoryLine)), std::string::npos) << logged;
    EXPECT_EQ(viewer->demoPanels, nullptr);
}

} // namespace
