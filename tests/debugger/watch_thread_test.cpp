// The watch thread: a target that changed and went quiet is reloaded once,
// with the loading notice shown once, and the debugger's UI data follows the
// same remote concept into the new snapshot; a target whose threads only run
// is not reloaded; each memory keeps one viewer, with its windows and
// selections, across reloads; a memory graph keeps what it shows, where, and
// its history, on the new copies of the same elements, and drops what the
// target no longer has; a target that ends asks the window to close.

#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory_ui/concept_graph.h"
#include "memory_ui/desc_window.h"
#include "memory_ui/graph_contents.h"
#include "memory_ui/memory_graph_window.h"
#include "memory_ui/memory_gui.h"
#include "memory_ui/viewer_types.h"
#include "target_window_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

class WATCH_THREAD_TEST : public TARGET_WINDOW_TEST {
protected:
    void SetUp() override
    {
        TARGET_WINDOW_TEST::SetUp();
        ASSERT_NE(window, nullptr);
        // This thread stands for the window's frames: it shows the loading
        // notice (clears the flag) and counts it.
        frames = std::thread([this] {
            while (!stop.load()) {
                if (window->loading.exchange(0))
                    notices.fetch_add(1);
                std::this_thread::sleep_for(1ms);
            }
        });
        window->windowState.store(MEMORY_WATCH_WINDOW::kWindowOpen);
    }
    void TearDown() override
    {
        stop.store(1);
        if (frames.joinable())
            frames.join();
        TARGET_WINDOW_TEST::TearDown();
    }

    MEMORY* Copy()
    {
        CS_GUARD guard(window->windowLock);
        MEMORIES_LIST* list = GetMemoriesList();
        for (int32_t i = 0; i < list->count; ++i)
            if ((*list)[i]->GetTypeId() == MEMORY::kTypeId)
                return static_cast<MEMORY*>((*list)[i]);
        return nullptr;
    }

    // Waits (bounded) until the window has reloaded count times. The bound
    // only catches a reload that never comes: under the sanitizers on a
    // loaded machine a reload takes seconds.
    bool WaitForReloads(int32_t count, std::chrono::seconds bound = 20s)
    {
        const auto end = std::chrono::steady_clock::now() + bound;
        while (window->reloadCount.load() < count && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(10ms);
        return window->reloadCount.load() >= count;
    }

    // Waits (bounded, generously: the polls come slowly under the sanitizers
    // on a loaded machine) until the watch thread has made count polls.
    bool WaitForPolls(uint32_t count)
    {
        const auto end = std::chrono::steady_clock::now() + 120s;
        while (window->watchPolls.load() < count && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(10ms);
        return window->watchPolls.load() >= count;
    }

    // This window's viewer objects, in the process's list of viewers.
    std::vector<MEMORYGUI*> OwnViewers()
    {
        DYN_ARRAY<MEMORYGUI*> all;
        SnapshotMemoryGuis(&all);
        std::vector<MEMORYGUI*> own;
        for (MEMORYGUI* viewer : all)
            if (viewer->viewer == static_cast<GENERICVIEWER*>(window.get()))
                own.push_back(viewer);
        return own;
    }

    std::thread frames;
    std::atomic<int32_t> stop{0};
    std::atomic<int32_t> notices{0};
};

TEST_F(WATCH_THREAD_TEST, AChangedThenQuietTargetIsReloadedOnceWithItsUiData)
{
    // A UI element of the window's viewer held by the copy of "table".
    ICONCEPT_UIDATA* uiData = nullptr;
    {
        CS_GUARD guard(window->windowLock);
        MEMORY* copy = Copy();
        ASSERT_NE(copy, nullptr);
        CONCEPT* table = copy->FindConceptByName("table");
        ASSERT_NE(table, nullptr);
        ASSERT_NE(table->cluster, nullptr);
        MEMORYGUI* viewer = FindMemoryGui(copy);
        ASSERT_NE(viewer, nullptr);
        uiData = ICONCEPT_UIDATA::Create(viewer);
        ASSERT_NE(uiData, nullptr);
        INTERFACEABLE::CLUSTER::Add(table->cluster, uiData);
        ASSERT_EQ(uiData->cluster, table->cluster);
    }
    // Four polls, counted as they come (a loaded machine stretches them).
    ASSERT_TRUE(WaitForPolls(window->watchPolls.load() + 4));
    EXPECT_EQ(window->reloadCount.load(), 0) << "a quiet target is not reloaded";

    ASSERT_FALSE(target.Command("concept armoire").empty());
    ASSERT_TRUE(WaitForReloads(1));
    ASSERT_TRUE(WaitForPolls(window->watchPolls.load() + 6));
    EXPECT_EQ(window->reloadCount.load(), 1);
    EXPECT_EQ(notices.load(), 1);

    CS_GUARD guard(window->windowLock);
    MEMORY* copy = Copy();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->FindConceptByName("armoire"), nullptr);
    // The UI element now belongs to the new copy of the same remote concept.
    ASSERT_NE(uiData->cluster, nullptr);
    CONCEPT* held = CONCEPT::GetInterface(uiData);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(window->RemoteOfCopy(held), target.At("table"));
    EXPECT_EQ(held, copy->FindConceptByName("table"));
}

TEST_F(WATCH_THREAD_TEST, AReloadGivesEveryDescriptionWindowItsDefaultColour)
{
    // Two windows outside every viewer's table, one in a cluster with a
    // colour of its own, one in none (which gets none).
    IM_DESC_WINDOW* coloured = nullptr;
    IM_DESC_WINDOW* alone = nullptr;
    INTERFACEABLE::CLUSTER* cluster = nullptr;
    {
        CS_GUARD guard(window->windowLock);
        MEMORYGUI* viewer = FindMemoryGui(Copy());
        ASSERT_NE(viewer, nullptr);
        coloured = IM_DESC_WINDOW::Create(nullptr);
        alone = IM_DESC_WINDOW::Create(nullptr);
        cluster = INTERFACEABLE::CLUSTER::Create(viewer);
        ASSERT_NE(coloured, nullptr);
        ASSERT_NE(alone, nullptr);
        ASSERT_NE(cluster, nullptr);
        INTERFACEABLE::CLUSTER::Add(cluster, coloured);
        cluster->colour = 0x12345678u;
    }
    const uint32_t expected = INTERFACEABLE::ComputeColor(coloured, 0.0f, 0.36f);
    ASSERT_NE(expected, 0x12345678u);
    window->Reload(0);
    {
        CS_GUARD guard(window->windowLock);
        EXPECT_EQ(coloured->cluster, cluster);
        EXPECT_EQ(cluster->colour, expected);
        EXPECT_EQ(alone->cluster, nullptr);
        INTERFACEABLE::CLUSTER::Remove(cluster, coloured, 0, 0);
    }
}

TEST_F(WATCH_THREAD_TEST, ABusyTargetIsNotReloadedUntilItIsQuiet)
{
    // The target burns until the next command: however late this thread
    // wakes on a loaded machine, the target is still busy when it looks.
    ASSERT_FALSE(target.Command("busy").empty());
    // Twenty polls, counted as they come.
    ASSERT_TRUE(WaitForPolls(window->watchPolls.load() + 20));
    EXPECT_EQ(window->reloadCount.load(), 0);
    ASSERT_FALSE(target.Command("concept commode").empty()) << "the target did not end its busy spell";
    EXPECT_TRUE(WaitForReloads(1));
}

TEST_F(WATCH_THREAD_TEST, ATargetThatNeverRestsIsShownAsItChanges)
{
    // A concept every 10 ms, fewer than the watch's polls: the target is
    // never quiet for a whole poll. Its copy is made again all the same,
    // and again, each time with what the target made since.
    ASSERT_FALSE(target.Command("churn 10").empty());
    const int32_t reloads = window->reloadCount.load();
    ASSERT_TRUE(WaitForReloads(reloads + 1, 120s)) << "a target that never rests is never shown";
    int32_t made = 0;
    {
        CS_GUARD guard(window->windowLock);
        MEMORY* copy = Copy();
        ASSERT_NE(copy, nullptr);
        ASSERT_NE(copy->FindConceptByName("churn1"), nullptr);
        while (copy->FindConceptByName(("churn" + std::to_string(made + 1)).c_str()))
            ++made;
    }
    ASSERT_TRUE(WaitForReloads(reloads + 2, 120s)) << "a target that never rests was shown once only";
    CS_GUARD guard(window->windowLock);
    MEMORY* copy = Copy();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->FindConceptByName(("churn" + std::to_string(made + 1)).c_str()), nullptr)
        << "the second copy does not show what the target made since the first";
}

TEST_F(WATCH_THREAD_TEST, ATargetWhoseThreadsOnlyRunIsNotReloaded)
{
    // A thread of the target takes the memory's lock and runs a little every
    // 150 ms, as an idle window's timers do: between two of its wakes the
    // watch sees it quiet, yet it changed nothing that is copied.
    ASSERT_FALSE(target.Command("tick 150").empty());
    // The copy made now knows that thread among the memory's lock owners.
    window->Reload(0);
    const int32_t reloads = window->reloadCount.load();
    const uint32_t start = window->watchPolls.load();
    ASSERT_TRUE(WaitForPolls(start + 40)) << "the watch thread stopped polling";
    EXPECT_EQ(window->reloadCount.load(), reloads) << "an idle target was reloaded";
    // A real change among the wakes is still seen.
    ASSERT_FALSE(target.Command("concept armoire").empty());
    ASSERT_TRUE(WaitForReloads(reloads + 1));
    CS_GUARD guard(window->windowLock);
    ASSERT_NE(Copy(), nullptr);
    EXPECT_NE(Copy()->FindConceptByName("armoire"), nullptr);
}

TEST_F(WATCH_THREAD_TEST, EachMemoryKeepsOneViewerWithItsWindowsAndSelectionsAcrossReloads)
{
    MEMORYGUI* viewer = nullptr;
    IM_DESC_WINDOW* description = nullptr;
    {
        CS_GUARD guard(window->windowLock);
        MEMORY* copy = Copy();
        ASSERT_NE(copy, nullptr);
        viewer = FindMemoryGui(copy);
        ASSERT_NE(viewer, nullptr);
        CONCEPT* table = copy->FindConceptByName("table");
        CONCEPT* chaise = copy->FindConceptByName("chaise");
        ASSERT_NE(table, nullptr);
        ASSERT_NE(chaise, nullptr);
        description = viewer->OpenDescWindow(table, 0, 10.0f, 10.0f);
        ASSERT_NE(description, nullptr);
        viewer->pickedConcept = chaise;
    }
    ASSERT_EQ(OwnViewers().size(), 1u);
    // One reload for a real change, then nineteen more ("Reset").
    ASSERT_FALSE(target.Command("concept armoire").empty());
    ASSERT_TRUE(WaitForReloads(1));
    for (int32_t i = 0; i < 19; ++i)
        window->Reload(0);
    EXPECT_EQ(window->reloadCount.load(), 20);

    CS_GUARD guard(window->windowLock);
    const std::vector<MEMORYGUI*> own = OwnViewers();
    ASSERT_EQ(own.size(), 1u) << "viewer objects made by the reloads";
    EXPECT_EQ(own[0], viewer);
    MEMORY* copy = Copy();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->FindConceptByName("armoire"), nullptr);
    EXPECT_EQ(FindMemoryGui(copy), viewer);
    EXPECT_EQ(viewer->memory, copy);
    EXPECT_EQ(viewer->filterWindow->memory, copy);
    // The description window is the same one, on the new copy of its concept.
    ASSERT_EQ(viewer->tables[MEMORYGUI::kTableDescWindow]->elements.count, 1);
    EXPECT_EQ(viewer->tables[MEMORYGUI::kTableDescWindow]->elements[0], static_cast<void*>(description));
    CONCEPT* table = copy->FindConceptByName("table");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(description->cluster, table->cluster);
    EXPECT_EQ(IM_DESC_WINDOW::GetInterface(table), description);
    // The picked concept is the new copy of the same remote concept.
    ASSERT_NE(viewer->pickedConcept, nullptr);
    EXPECT_EQ(window->RemoteOfCopy(viewer->pickedConcept), target.At("chaise"));
    EXPECT_EQ(viewer->pickedConcept, copy->FindConceptByName("chaise"));
}

TEST_F(WATCH_THREAD_TEST, AMemoryGraphKeepsItsContentsAndHistoryOnTheNewCopiesAndDropsWhatIsGone)
{
    // The target gains "lampe" and <table avoir lampe> beside <table avoir chaise>.
    ASSERT_FALSE(target.Command("concept lampe").empty());
    ASSERT_FALSE(target.Command("relation table avoir lampe").empty());
    window->Reload(0);

    // Places chosen here, in graph units, by concept name.
    struct PLACE {
        const char* name;
        ImVec2 position;
    };
    const PLACE places[] = {{"table", {55.0f, 66.0f}}, {"chaise", {11.0f, 22.0f}}, {"avoir", {-7.5f, 3.25f}},
                            {"lampe", {33.0f, 44.0f}}};
    MEMORYGUI* viewer = nullptr;
    CONCEPT_GRAPH* graph = nullptr;
    IM_DESC_WINDOW* keptWindow = nullptr;
    std::vector<CONCEPT_GRAPH::C*> nodes; // in the order of places
    std::vector<GRAPH_HISTORY_STEP> steps;
    int32_t cursor = -1;
    {
        CS_GUARD guard(window->windowLock);
        MEMORY* copy = Copy();
        ASSERT_NE(copy, nullptr);
        viewer = FindMemoryGui(copy);
        ASSERT_NE(viewer, nullptr);
        CONCEPT* table = copy->FindConceptByName("table");
        CONCEPT* lampe = copy->FindConceptByName("lampe");
        ASSERT_NE(table, nullptr);
        ASSERT_NE(lampe, nullptr);
        // The memory graph of "table", then a walk on to "lampe".
        DrawMemoryGraphWindow(viewer, table);
        ASSERT_EQ(viewer->memoryGraphs.count, 1);
        graph = viewer->memoryGraphs[0];
        viewer->currentMemoryGraph = graph;
        DrawMemoryGraphWindow(viewer, lampe);
        ASSERT_NE(graph->contents, nullptr);
        ASSERT_EQ(graph->contents->focusEntries.count, 2);
        ASSERT_EQ(graph->elems.count, 2) << "one element per relation of table";
        for (const PLACE& place : places) {
            CONCEPT* node = copy->FindConceptByName(place.name);
            ASSERT_NE(node, nullptr) << place.name;
            CONCEPT_GRAPH::C* data = CONCEPT_GRAPH::GetConceptData(graph, node);
            ASSERT_NE(data, nullptr) << place.name;
            data->position = place.position;
            nodes.push_back(data);
        }
        // Its history: a link step and a snapshot of the places.
        GRAPH_HISTORY_STEP link{kHistoryLinkAdded, 0, {table->id, 7, 9, 0}, nullptr};
        CONCEPT_GRAPH::AppendStep(graph, link, nullptr);
        CONCEPT_GRAPH::PushPositions(graph);
        ASSERT_EQ(graph->history.count, 2);
        CONCEPT_GRAPH::OpenEntry(graph, 0, false);
        cursor = graph->historyCursor;
        for (const GRAPH_HISTORY_STEP& step : graph->history)
            steps.push_back(step);
        keptWindow = viewer->OpenDescWindow(copy->FindConceptByName("chaise"), 0, 10.0f, 10.0f);
        ASSERT_NE(keptWindow, nullptr);
        ASSERT_NE(viewer->OpenDescWindow(lampe, 0, 20.0f, 20.0f), nullptr);
    }

    // "lampe" leaves the target, and its relation with it.
    ASSERT_FALSE(target.Command("forget lampe").empty());
    window->Reload(0);

    CS_GUARD guard(window->windowLock);
    MEMORY* copy = Copy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->FindConceptByName("lampe"), nullptr);
    CONCEPT* table = copy->FindConceptByName("table");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(viewer->memoryGraphs.count, 1);
    ASSERT_EQ(viewer->memoryGraphs[0], graph);

    // The walk keeps the focus that still exists, on its new copy.
    ASSERT_EQ(graph->contents->focusEntries.count, 1) << "the focus on a forgotten concept stays";
    EXPECT_EQ(graph->contents->focusEntries[0]->concept_, table);
    EXPECT_EQ(graph->contents->currentFocus, graph->contents->focusEntries[0]);

    // One live element left: the new copy of <table avoir chaise>, under
    // the focus on table.
    std::vector<CONCEPT_GRAPH::DEMO_DATA::NETWORK_ELEM*> live;
    for (CONCEPT_GRAPH::ELEM* element : graph->elems)
        if (CONCEPT_GRAPH::IsLiveRecord(graph, element))
            live.push_back(static_cast<CONCEPT_GRAPH::DEMO_DATA::NETWORK_ELEM*>(element));
    ASSERT_EQ(live.size(), 1u) << "the element of a relation the target no longer has stays";
    RELATION* relation = RELATION::Cast(live[0]);
    ASSERT_NE(relation, nullptr);
    EXPECT_EQ(window->RemoteOfCopy(relation), target.At("relation"));
    EXPECT_EQ(relation->data.End(0), static_cast<INTERFACEABLE*>(table));
    EXPECT_EQ(live[0]->focusConcept, table);
    EXPECT_EQ(live[0]->focusPosition, &graph->contents->focusEntries[0]->position);

    // Each node that stays is the same record, at the same place, on the new
    // copy of its concept; the forgotten concept's node is gone.
    for (size_t i = 0; i < std::size(places); ++i) {
        CONCEPT* node = copy->FindConceptByName(places[i].name);
        if (!node) {
            EXPECT_FALSE(CONCEPT_GRAPH::IsLiveRecord(graph, nodes[i])) << places[i].name;
            continue;
        }
        EXPECT_EQ(GetFacet(node, graph->conceptDataType), static_cast<INTERFACEABLE*>(nodes[i])) << places[i].name;
        EXPECT_EQ(CONCEPT::Cast(nodes[i]), node) << places[i].name;
        EXPECT_EQ(nodes[i]->position.x, places[i].position.x) << places[i].name;
        EXPECT_EQ(nodes[i]->position.y, places[i].position.y) << places[i].name;
    }

    // The history is whole, its cursor where it was.
    ASSERT_EQ(graph->history.count, static_cast<int32_t>(steps.size()));
    EXPECT_EQ(graph->historyCursor, cursor);
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(graph->history[static_cast<int32_t>(i)].kind, steps[i].kind) << "step " << i;
        EXPECT_EQ(graph->history[static_cast<int32_t>(i)].payload, steps[i].payload) << "step " << i;
        for (int32_t w = 0; w < 4; ++w)
            EXPECT_EQ(graph->history[static_cast<int32_t>(i)].data[w], steps[i].data[w]) << "step " << i;
    }

    // The description window of chaise follows it; the one of lampe is gone.
    ASSERT_EQ(viewer->tables[MEMORYGUI::kTableDescWindow]->elements.count, 1);
    EXPECT_EQ(viewer->tables[MEMORYGUI::kTableDescWindow]->elements[0], static_cast<void*>(keptWindow));
    EXPECT_EQ(IM_DESC_WINDOW::GetInterface(copy->FindConceptByName("chaise")), keptWindow);
}

TEST_F(WATCH_THREAD_TEST, AMemoryGraphWhoseEveryFocusIsGoneCloses)
{
    ASSERT_FALSE(target.Command("concept lampe").empty());
    ASSERT_FALSE(target.Command("relation lampe avoir chaise").empty());
    window->Reload(0);
    MEMORYGUI* viewer = nullptr;
    int32_t windowsBefore = -1;
    {
        CS_GUARD guard(window->windowLock);
        MEMORY* copy = Copy();
        ASSERT_NE(copy, nullptr);
        viewer = FindMemoryGui(copy);
        ASSERT_NE(viewer, nullptr);
        windowsBefore = viewer->subWindows.count;
        ASSERT_NE(copy->FindConceptByName("lampe"), nullptr);
        DrawMemoryGraphWindow(viewer, copy->FindConceptByName("lampe"));
        ASSERT_EQ(viewer->memoryGraphs.count, 1);
        ASSERT_EQ(viewer->subWindows.count, windowsBefore + 1);
    }
    ASSERT_FALSE(target.Command("forget lampe").empty());
    window->Reload(0);

    CS_GUARD guard(window->windowLock);
    ASSERT_NE(Copy(), nullptr);
    EXPECT_EQ(viewer->memoryGraphs.count, 0) << "a graph of nothing stays open";
    EXPECT_EQ(viewer->createdGraphs.count, 0);
    EXPECT_EQ(viewer->currentMemoryGraph, nullptr);
    EXPECT_EQ(viewer->subWindows.count, windowsBefore);
}

TEST_F(WATCH_THREAD_TEST, AWindowOfAForgottenConceptDoesNotGoToTheConceptMadeInItsPlace)
{
    ASSERT_FALSE(target.Command("concept lampe").empty());
    const uintptr_t lampe = target.At("node");
    ASSERT_NE(lampe, 0u);
    window->Reload(0);
    MEMORYGUI* viewer = nullptr;
    {
        CS_GUARD guard(window->windowLock);
        MEMORY* copy = Copy();
        ASSERT_NE(copy, nullptr);
        viewer = FindMemoryGui(copy);
        ASSERT_NE(viewer, nullptr);
        ASSERT_NE(copy->FindConceptByName("lampe"), nullptr);
        ASSERT_NE(viewer->OpenDescWindow(copy->FindConceptByName("lampe"), 0, 10.0f, 10.0f), nullptr);
        viewer->pickedConcept = copy->FindConceptByName("lampe");
    }
    // The target reuses the forgotten concept's record (and its cluster's)
    // for the next one it makes.
    ASSERT_FALSE(target.Command("forget lampe").empty());
    ASSERT_FALSE(target.Command("concept bougie").empty());
    EXPECT_EQ(target.At("node"), lampe) << "the target made the new concept elsewhere";
    window->Reload(0);

    CS_GUARD guard(window->windowLock);
    MEMORY* copy = Copy();
    ASSERT_NE(copy, nullptr);
    CONCEPT* bougie = copy->FindConceptByName("bougie");
    ASSERT_NE(bougie, nullptr);
    EXPECT_EQ(IM_DESC_WINDOW::GetInterface(bougie), nullptr) << "the window of lampe now shows bougie";
    EXPECT_EQ(viewer->tables[MEMORYGUI::kTableDescWindow]->elements.count, 0);
    EXPECT_EQ(viewer->pickedConcept, nullptr) << "the pick of lampe now picks " << INTERFACEABLE::GetName(bougie);
}

TEST_F(WATCH_THREAD_TEST, TheUiDataOfAMemoryALoadCouldNotCopyWholeWaitsForTheNextLoad)
{
    MEMORYGUI* viewer = nullptr;
    CONCEPT_GRAPH* graph = nullptr;
    IM_DESC_WINDOW* description = nullptr;
    CONCEPT_GRAPH::C* chaiseNode = nullptr;
    const ImVec2 place(12.5f, -40.0f);
    {
        CS_GUARD guard(window->windowLock);
        MEMORY* copy = Copy();
        ASSERT_NE(copy, nullptr);
        viewer = FindMemoryGui(copy);
        ASSERT_NE(viewer, nullptr);
        CONCEPT* table = copy->FindConceptByName("table");
        ASSERT_NE(table, nullptr);
        description = viewer->OpenDescWindow(table, 0, 10.0f, 10.0f);
        ASSERT_NE(description, nullptr);
        DrawMemoryGraphWindow(viewer, table);
        ASSERT_EQ(viewer->memoryGraphs.count, 1);
        graph = viewer->memoryGraphs[0];
        chaiseNode = CONCEPT_GRAPH::GetConceptData(graph, copy->FindConceptByName("chaise"));
        ASSERT_NE(chaiseNode, nullptr);
        chaiseNode->position = place;
    }
    // A load that cannot read one of the memory's tables shows no copy of
    // it: what the viewer built on the memory waits, whole.
    ASSERT_FALSE(target.Command("unreadable table").empty());
    window->Reload(0);
    {
        CS_GUARD guard(window->windowLock);
        EXPECT_EQ(Copy(), nullptr) << "a half-made copy is shown";
        ASSERT_EQ(viewer->tables[MEMORYGUI::kTableDescWindow]->elements.count, 1);
        EXPECT_EQ(viewer->tables[MEMORYGUI::kTableDescWindow]->elements[0], static_cast<void*>(description));
        ASSERT_EQ(viewer->memoryGraphs.count, 1);
        EXPECT_EQ(viewer->memoryGraphs[0], graph);
        EXPECT_TRUE(CONCEPT_GRAPH::IsLiveRecord(graph, chaiseNode));
    }
    // The next load that copies it whole puts it back on the new copies.
    ASSERT_FALSE(target.Command("readable table").empty());
    window->Reload(0);

    CS_GUARD guard(window->windowLock);
    MEMORY* copy = Copy();
    ASSERT_NE(copy, nullptr);
    CONCEPT* table = copy->FindConceptByName("table");
    CONCEPT* chaise = copy->FindConceptByName("chaise");
    ASSERT_NE(table, nullptr);
    ASSERT_NE(chaise, nullptr);
    EXPECT_EQ(IM_DESC_WINDOW::GetInterface(table), description);
    ASSERT_EQ(viewer->memoryGraphs.count, 1);
    ASSERT_EQ(viewer->memoryGraphs[0], graph);
    ASSERT_EQ(graph->contents->focusEntries.count, 1);
    EXPECT_EQ(graph->contents->focusEntries[0]->concept_, table);
    EXPECT_EQ(GetFacet(chaise, graph->conceptDataType), static_cast<INTERFACEABLE*>(chaiseNode));
    EXPECT_EQ(chaiseNode->position.x, place.x);
    EXPECT_EQ(chaiseNode->position.y, place.y);
}

TEST_F(WATCH_THREAD_TEST, TheTargetsEndStopsTheWatch)
{
    target.Kill();
    EXPECT_FALSE(process.IsRunning());
    // The watch thread sees the end by itself (no stop is asked of it): it
    // marks the target ended and leaves its loop. The bound only catches an
    // end never seen.
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (!window->targetEnded.load() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(window->targetEnded.load(), 1) << "the watch thread did not see its target end";
    EXPECT_EQ(window->stopWatching.load(), 0);
    window->StopWatchThread();
}

} // namespace
