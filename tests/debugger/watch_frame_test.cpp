// The watch window's frame, drawn in a UI context of its own (frames built,
// not rendered) on the copies of a running target, its texts read back from
// the glyphs of the frame's draw lists: the memory list, each kind of watch
// row, the loading notice shown once, the types view with the target's
// counts; the memory's element list and a description window across a
// reload; a memory that cannot be read whole, and a target that ended.

#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory_ui/concept_graph.h"
#include "memory_ui/desc_window.h"
#include "memory_ui/graph_contents.h"
#include "memory_ui/memory_filter_window.h"
#include "memory_ui/memory_graph_window.h"
#include "memory_ui/memory_gui.h"
#include "drawn_text.h"
#include "target_window_fixture.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

class WATCH_FRAME_TEST : public TARGET_WINDOW_TEST {
protected:
    void SetUp() override
    {
        TARGET_WINDOW_TEST::SetUp();
        // The window's own UI context, as its frames run in it.
        ImGuiContext* ctx = GetViewerUiContext(window.get());
        ASSERT_NE(ctx, nullptr);
        ImGui::SetCurrentContext(ctx);
        PrepareUiFrames(ImVec2(1024.0f, 768.0f));
    }
    void TearDown() override
    {
        ImGui::SetCurrentContext(nullptr);
        TARGET_WINDOW_TEST::TearDown();
        if (!configPath.empty()) {
            SetMemConfigPath(nullptr);
            std::remove(configPath.c_str());
        }
    }

    // The copy of the target's memory, or null.
    MEMORY* Copy()
    {
        MEMORIES_LIST* list = GetMemoriesList();
        for (int32_t i = 0; i < list->count; ++i)
            if ((*list)[i]->GetTypeId() == MEMORY::kTypeId)
                return static_cast<MEMORY*>((*list)[i]);
        return nullptr;
    }

    // The memory's element list ("Memory", CTRL+SHIFT+M) shown, its settings
    // kept in a file of the test's own.
    void ShowElementList()
    {
        configPath = "/tmp/brevanta-watch-frame-" + std::to_string(::getpid()) + ".config";
        SetMemConfigPath(configPath.c_str());
        MEMORYGUI* viewer = FindMemoryGui(Copy());
        ASSERT_NE(viewer, nullptr);
        viewer->filterWindow->settings |= kFilterShown;
    }

    std::string configPath;

    // One frame of the window.
    void Frame()
    {
        ImGui::NewFrame();
        window->DrawFrame();
        ImGui::Render();
    }

    // The window's panel as the last frame left it.
    ImGuiWindow* Panel() { return ImGui::FindWindowByName("TaviMemory Watch"); }

};

// The menu bar names the debugger that traces this process, as the kernel's
// status of it says (read here line by line), or says that none does.
TEST_F(WATCH_FRAME_TEST, TheMenuBarNamesTheProcessThatTracesTheDebugger)
{
    std::string tracer;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("TracerPid:", 0) == 0) {
            const std::string pid = line.substr(line.find_first_not_of(" \t", 10));
            if (pid != "0")
                std::getline(std::ifstream("/proc/" + pid + "/comm"), tracer);
        }
    Frame();
    Frame();
    const std::string text = DrawnText();
    std::string expected = tracer.empty() ? "[Nodebugger]" : "[Debugger" + tracer + "]";
    expected.erase(std::remove(expected.begin(), expected.end(), ' '), expected.end());
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    EXPECT_EQ(text.find("Microsoft"), std::string::npos) << text;
}

TEST_F(WATCH_FRAME_TEST, TheObjectsViewDrawsEachKindOfRow)
{
    window->AddWatchRow(target.At("table"));
    window->AddWatchRow(target.At("array"));
    window->AddWatchRow(target.At("longArray"));
    window->AddWatchRow(target.At("core"));
    window->AddWatchRow(target.At("memory"));
    struct {
        int32_t row;
        bool known;
    } cases[] = {{0, true}, {1, true}, {2, false}, {3, true}, {4, true}};
    for (const auto& c : cases)
        EXPECT_EQ(window->watchRows[c.row].type != nullptr, c.known) << "row " << c.row;
    Frame();
    Frame();
    ASSERT_NE(Panel(), nullptr);
    EXPECT_TRUE(Panel()->WasActive);
    EXPECT_EQ(window->watchRows.count, 5);
    EXPECT_EQ(window->loading.load(), 0);
    // The list of memories with the copy's button, and the concept's row:
    // its address, its button and its type.
    const std::string text = DrawnText();
    EXPECT_NE(text.find("Memoires:DebuggerTarget"), std::string::npos) << text;
    // The first row: its "X", its address (clipped by the column: a prefix
    // of it), then the concept's button and its type in the second column.
    const size_t rows = text.find("DatasX");
    ASSERT_NE(rows, std::string::npos) << text;
    const size_t first = rows + 6;
    const size_t next = text.find("X0x", first);
    ASSERT_NE(next, std::string::npos) << text;
    const std::string row = text.substr(first, next - first);
    const std::string shown = "table[CONCEPT]";
    ASSERT_GT(row.size(), shown.size() + 2) << row;
    EXPECT_EQ(row.substr(row.size() - shown.size()), shown) << row;
    char address[32];
    std::snprintf(address, sizeof address, "0x%016zx", target.At("table"));
    const std::string visibleAddress = row.substr(0, row.size() - shown.size());
    EXPECT_EQ(std::string(address).rfind(visibleAddress, 0), 0u) << visibleAddress << " is not the start of " << address;
    // The other kinds: an array's count and capacity, an unreadable one, a
    // relation and the memory itself.
    for (const char* piece : {"2/3", "]Objets\xE9mantiqueinconnu", "[RELATION]", "MEMORY:DebuggerTarget"})
        EXPECT_NE(text.find(piece, next), std::string::npos) << piece << " in " << text;
    EXPECT_EQ(text.find("-Loading...-"), std::string::npos) << text;
}

TEST_F(WATCH_FRAME_TEST, TheLoadingNoticeReleasesTheReloadInTheNextFrame)
{
    window->loading.store(1);
    Frame();
    EXPECT_EQ(window->loading.load(), 0);
    const std::string shown = DrawnText();
    EXPECT_NE(shown.find("-Loading...-"), std::string::npos) << shown;
    Frame();
    const std::string next = DrawnText();
    EXPECT_EQ(next.find("-Loading...-"), std::string::npos) << "the notice shows once: " << next;
}

TEST_F(WATCH_FRAME_TEST, TheTypesViewDrawsTheTargetsTypes)
{
    window->displayMode = MEMORY_WATCH_WINDOW::kShowTypes;
    Frame();
    Frame();
    ASSERT_NE(Panel(), nullptr);
    EXPECT_TRUE(Panel()->WasActive);
    EXPECT_GT(window->remoteTypes.count, 0);
    // Each pooled type with the target's live count (read when the window
    // opens): one concept more there shows one more in a window opened then.
    auto conceptCount = [] {
        const std::string text = DrawnText();
        const size_t at = text.find("CONCEPT:");
        return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 8);
    };
    const int32_t before = conceptCount();
    EXPECT_GE(before, 3) << DrawnText();
    EXPECT_NE(DrawnText().find("RELATION:1Elems("), std::string::npos) << DrawnText();
    ASSERT_FALSE(target.Command("concept armoire").empty());
    ImGui::SetCurrentContext(nullptr);
    window.reset(new MEMORY_WATCH_WINDOW(&process, OwnMemProcInfoOffset()));
    ImGui::SetCurrentContext(GetViewerUiContext(window.get()));
    PrepareUiFrames(ImVec2(1024.0f, 768.0f));
    window->displayMode = MEMORY_WATCH_WINDOW::kShowTypes;
    Frame();
    Frame();
    EXPECT_EQ(conceptCount(), before + 1) << DrawnText();
}

TEST_F(WATCH_FRAME_TEST, AReloadKeepsTheElementListAndTheDescriptionWindowOnScreen)
{
    ShowElementList();
    MEMORY* copy = Copy();
    ASSERT_NE(copy, nullptr);
    CONCEPT* table = copy->FindConceptByName("table");
    ASSERT_NE(table, nullptr);
    ASSERT_NE(FindMemoryGui(copy)->OpenDescWindow(table, 0, 500.0f, 300.0f), nullptr);
    Frame();
    Frame();
    const std::string before = DrawnText();
    ASSERT_NE(before.find("table(CONCEPT)"), std::string::npos) << "no description window: " << before;
    ASSERT_NE(before.find("Filter:("), std::string::npos) << "no element list: " << before;
    ASSERT_EQ(before.find("armoire"), std::string::npos) << before;

    // A real change, then its reload: both windows stay, on the new copies.
    ASSERT_FALSE(target.Command("concept armoire").empty());
    window->Reload(0);
    Frame();
    Frame();
    const std::string after = DrawnText();
    EXPECT_NE(after.find("table(CONCEPT)"), std::string::npos) << "the description window went: " << after;
    EXPECT_NE(after.find("Filter:("), std::string::npos) << "the element list went: " << after;
    EXPECT_NE(after.find("armoire"), std::string::npos) << "the list does not show the new concept: " << after;
}

TEST_F(WATCH_FRAME_TEST, AMemoryGraphDrawnAcrossAReloadGathersTheRelationsTheTargetGained)
{
    MEMORY* copy = Copy();
    ASSERT_NE(copy, nullptr);
    MEMORYGUI* viewer = FindMemoryGui(copy);
    ASSERT_NE(viewer, nullptr);
    CONCEPT* table = copy->FindConceptByName("table");
    ASSERT_NE(table, nullptr);
    // Opened as the memory-UI object opens a memory graph.
    viewer->graphMode = 1;
    DrawMemoryGraphWindow(viewer, table);
    ASSERT_EQ(viewer->memoryGraphs.count, 1);
    CONCEPT_GRAPH* graph = viewer->memoryGraphs[0];
    for (int i = 0; i < 3; ++i)
        Frame();
    auto shownRelations = [graph] {
        std::vector<RELATION*> shown;
        for (CONCEPT_GRAPH::ELEM* element : graph->elems)
            if (CONCEPT_GRAPH::IsLiveRecord(graph, element))
                shown.push_back(RELATION::Cast(element));
        return shown;
    };
    ASSERT_EQ(shownRelations().size(), 1u);
    CONCEPT_GRAPH::ELEM* kept = graph->elems[0];

    // The target gains <table avoir armoire>; the reload's frames gather it
    // beside the relation the graph showed, which keeps its record.
    ASSERT_FALSE(target.Command("concept armoire").empty());
    ASSERT_FALSE(target.Command("relation table avoir armoire").empty());
    const uintptr_t gained = target.At("node");
    ASSERT_NE(gained, 0u);
    window->Reload(0);
    for (int i = 0; i < 3; ++i)
        Frame();
    const std::vector<RELATION*> shown = shownRelations();
    ASSERT_EQ(shown.size(), 2u);
    std::vector<uintptr_t> remotes;
    for (RELATION* relation : shown)
        remotes.push_back(window->RemoteOfCopy(relation));
    std::sort(remotes.begin(), remotes.end());
    std::vector<uintptr_t> expected{target.At("relation"), gained};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(remotes, expected);
    EXPECT_TRUE(CONCEPT_GRAPH::IsLiveRecord(graph, kept));
    EXPECT_EQ(window->RemoteOfCopy(RELATION::Cast(kept)), target.At("relation"));
    EXPECT_EQ(graph->contents->focusEntries[0]->concept_, Copy()->FindConceptByName("table"));
}

TEST_F(WATCH_FRAME_TEST, TheElementListShownLaterIsDrawnInFrontOfThePanel)
{
    // The panel exists first; the list is shown afterwards (its chord).
    Frame();
    ShowElementList();
    Frame();
    Frame();
    ImGuiContext* ui = ImGui::GetCurrentContext();
    int32_t panel = -1, list = -1;
    for (int32_t i = 0; i < ui->Windows.Size; ++i) {
        if (std::strcmp(ui->Windows[i]->Name, "TaviMemory Watch") == 0)
            panel = i;
        if (std::strcmp(ui->Windows[i]->Name, "Memory") == 0)
            list = i;
    }
    ASSERT_GE(panel, 0);
    ASSERT_GE(list, 0) << "the element list was not drawn";
    EXPECT_GT(list, panel) << "the element list is drawn behind the full-window panel";
}

TEST_F(WATCH_FRAME_TEST, AMemoryWhoseTablesCannotBeReadWholeIsNotShown)
{
    ShowElementList();
    Frame();
    ASSERT_NE(DrawnText().find("Filter:("), std::string::npos) << DrawnText();
    // A read of one of its tables fails now, as when the target ends
    // between two reads of a reload.
    ASSERT_FALSE(target.Command("unreadable table").empty());
    window->Reload(0);
    Frame();
    Frame();
    const std::string text = DrawnText();
    EXPECT_EQ(text.find("Memoires:DebuggerTarget"), std::string::npos) << "a half-made copy is listed: " << text;
    EXPECT_EQ(text.find("Filter:("), std::string::npos) << "a half-made copy is shown: " << text;
    // No memory of the list has a table missing or an element that is none.
    MEMORIES_LIST* list = GetMemoriesList();
    for (int32_t i = 0; i < list->count; ++i) {
        if ((*list)[i]->GetTypeId() != MEMORY::kTypeId)
            continue;
        const MEMORY* memory = static_cast<const MEMORY*>((*list)[i]);
        for (int32_t t = 0; t < memory->tables.count; ++t) {
            ASSERT_NE(memory->tables[t], nullptr) << "table " << t;
            for (void* element : memory->tables[t]->elements)
                EXPECT_NE(element, nullptr) << "table " << t;
        }
    }
    // While the target runs, the next quiet poll loads it again.
    EXPECT_EQ(window->retryReload.load(), 1);
}

TEST_F(WATCH_FRAME_TEST, AfterItsTargetEndedTheWindowSaysSoAndShowsNoCopy)
{
    window->AddWatchRow(target.At("table"));
    ShowElementList();
    Frame();
    ASSERT_EQ(DrawnText().find("-Targetended-"), std::string::npos) << DrawnText();
    target.Kill();
    window->Reload(0);
    Frame();
    Frame();
    const std::string text = DrawnText();
    EXPECT_NE(text.find("-Targetended-"), std::string::npos) << text;
    EXPECT_EQ(text.find("Memoires:DebuggerTarget"), std::string::npos) << text;
    EXPECT_EQ(text.find("Filter:("), std::string::npos) << text;
    EXPECT_EQ(Copy(), nullptr) << "a copy of the ended target is listed";
    ASSERT_EQ(window->watchRows.count, 1);
    EXPECT_EQ(window->watchRows[0].copy, nullptr);
    EXPECT_NE(text.find("Objets\xE9mantiqueinconnu"), std::string::npos) << text;
}

} // namespace
