// The main tool window without its window: its "Memory" menu drawn in the
// fixture's UI context (what it shows for the memory's state, and what its
// items do when clicked), dropped files, its place in the memory's registry,
// its registered type and the program path of "-UpdateServer".
#include "memory_ui_fixture.h"

#include "core/exports.h"
#include "memory/model/relation.h"
#include "memory/model/static_types.h"
#include "memory_ui/concept_graph.h"
#include "memory_ui/main_tool_window.h"
#include "memory_ui/reactivation_monitor.h"
#include "memory_ui/shortcuts.h"
#include "platform/file_system.h"
#include "platform/open_with_desktop.h"

#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

// The fake audio set-up the menu is shown.
struct FAKE_AUDIO {
    // The menu gets the addresses of these words, not copies, so a click on a switch writes into
    // the test's own object and the test can read the result back.
    std::atomic<uint32_t> flags{0};
    std::atomic<uint32_t> key{0};
    std::atomic<int32_t> speechToText{0};
};
// Null stands for a memory without a recorder: FakeAudio then answers false and the menu leaves
// the audio section out. A test points it at a local of its own, so it must not outlive that test.
FAKE_AUDIO* g_audio = nullptr;
// The argument vector of the latest start, program path first.
std::vector<std::string> g_started;

// Why the memory records nothing, when a test says so.
const char* g_audioUnavailable = nullptr;

// Gives one of three answers: a reason why nothing records, no audio at all, or the test's own
// words. The reason is looked at first, so it wins even when g_audio is set.
bool FakeAudio(MEMORY* memory, MEMORY_AUDIO_SWITCHES* out)
{
    (void)memory;
    if (g_audioUnavailable) {
        // Only the reason is filled in. Returning true keeps the audio section in the menu, which
        // then has something to explain.
        out->unavailable = g_audioUnavailable;
        return true;
    }
    if (!g_audio)
        return false;
    out->recorderFlags = &g_audio->flags;
    out->pushToTalkKey = &g_audio->key;
    out->speechToText = &g_audio->speechToText;
    return true;
}

// Takes the place of the real process starter, so no program is launched. It walks the vector up
// to its null end and copies each string, because the caller's array need not live past the call.
bool RecordStart(const char* const* argv)
{
    g_started.clear();
    for (; *argv; ++argv)
        g_started.emplace_back(*argv);
    return true;
}

// A panel of another module, given by the loader this test program exports
// under the memory's loader name (when a test asks for one).
struct TEST_PANEL final : MEMORY_PLUGIN_PANEL {
    int32_t draws = 0;
    std::vector<std::string> dropped;
    void Draw() override { ++draws; }
    const char* GetName() override { return "Test panel"; }
    void OnDropFile(const char* path) override { dropped.emplace_back(path); }
};
// Read while a MEMORY_DEBUGGER is being constructed, so a test that wants a panel must set it
// first and then build a new tool.
bool g_makePanel = false;
MEMORY* g_loadedFor = nullptr;

void* LoadTestPanel(ImGuiContext* ui, GX_DEVICE* device, MEMORY* memory)
{
    (void)ui;
    (void)device;
    g_loadedFor = memory;
    // Null is a valid answer: the tool still keeps an entry for it in its panel list, but no panel
    // becomes active.
    return g_makePanel ? new TEST_PANEL : nullptr;
}
BREVANTA_EXPORT_AS(LoadMemoryDefaultInterfacePlugin, MEMORY_PLUGIN_LOADER, LoadTestPanel);

// Builds a tool directly on the fixture's memory, without opening its window, and replaces the
// audio and process hooks around it. Tests then draw the menu by hand, read its text through
// MenuText and click through ClickItem.
class MainToolWindowTest : public MEMORY_UI_TEST {
protected:
    void SetUp() override
    {
        MEMORY_UI_TEST::SetUp();
        // The hooks are shared by the whole process, so the full set is copied before one is
        // replaced and put back in TearDown.
        savedToolHooks = MainToolHooks();
        MainToolHooks().audioSwitches = FakeAudio;
        savedStarter = platform::SetProcessStarter(RecordStart);
        g_started.clear();
        // The loader's switches are reset before the tool is made, because the constructor calls
        // the loader, which writes g_loadedFor. Clearing that afterwards would lose the answer.
        g_makePanel = false;
        g_loadedFor = nullptr;
        tool = new MEMORY_DEBUGGER(memory.get());
        // The tool made its window's UI context; the menu is drawn in the fixture's.
        ImGui::SetCurrentContext(ctx);
        viewer->context.ui = ctx;
    }
    void TearDown() override
    {
        // Null after a test that already deleted its tool, which makes this a no-op. It comes
        // before the base class's TearDown because the tool unbinds itself from the memory's
        // viewer as it goes.
        delete tool;
        ImGui::SetCurrentContext(ctx);
        // The object it pointed to was a local of the test body and is gone by now.
        g_audio = nullptr;
        MainToolHooks() = savedToolHooks;
        platform::SetProcessStarter(savedStarter);
        MEMORY_UI_TEST::TearDown();
    }

    // One frame of the menu's items in a window the size of the display;
    // what they wrote when text is given.
    void MenuFrame(std::string* text = nullptr)
    {
        Frame([&] {
            ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
            ImGui::SetNextWindowSize(ImVec2(800.0f, 600.0f));
            ImGui::Begin("MenuTest", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            // Logging starts inside the window and before the items, so the captured text holds
            // what the items write.
            if (text)
                ImGui::LogToBuffer();
            tool->DrawMemoryMenuItems();
            if (text) {
                *text = GImGui->LogBuffer.c_str();
                // LogFinish empties the log buffer, so the text has to be copied out before it.
                ImGui::LogFinish();
            }
            ImGui::End();
        });
    }
    std::string MenuText()
    {
        std::string text;
        MenuFrame(&text);
        return text;
    }
    // Clicks the item of that label (found by moving the mouse down the
    // window until it is hovered); false when it is not there.
    bool ClickItem(const char* label)
    {
        // Draws once before the lookup, since ImGui knows a window by name only after it has been
        // submitted.
        MenuFrame();
        ImGuiWindow* window = ImGui::FindWindowByName("MenuTest");
        if (!window)
            return false;
        // ImGui hashes the whole label with the window's id as seed, including any part after
        // "##". The caller must therefore pass the exact label, and the item must sit directly in
        // this window's id scope.
        const ImGuiID id = window->GetID(label);
        // Tries y = 2, 5, 8 and so on up to 599, one frame each. The step is kept well below the
        // height of a text row so that no item is jumped over.
        for (float y = 2.0f; y < 600.0f; y += 3.0f) {
            const ImVec2 at(30.0f, y);
            SetMouse(at);
            MenuFrame();
            if (GImGui->HoveredId != id)
                continue;
            // Press and release each get a frame of their own, so the item sees a complete click
            // whichever of the two it acts on.
            SetMouse(at, 0, true);
            MenuFrame();
            SetMouse(at, 0, false);
            MenuFrame();
            // This position is ImGui's way of saying there is no mouse, so the next frame does not
            // find the item still hovered.
            SetMouse(ImVec2(-FLT_MAX, -FLT_MAX));
            return true;
        }
        return false;
    }
    static bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

    // Owned by the fixture. A test that deletes it must set it to null or to a new tool, or
    // TearDown would delete it twice.
    MEMORY_DEBUGGER* tool = nullptr;
    MAIN_TOOL_HOOKS savedToolHooks;
    platform::PROCESS_STARTER savedStarter = nullptr;
};

TEST_F(MainToolWindowTest, TheMenuShowsLocalOnlyWhenBlockedAndPushOnlyWithoutWritePermission)
{
    struct {
        const char* what;
        int32_t blocked;
        int32_t writePermission;
        bool local;
        bool push;
    } cases[] = {
        {"unblocked with write permission", 0, 1, false, false},
        {"unblocked without write permission", 0, 0, false, true},
        {"blocked with write permission", 1, 1, true, false},
    };
    // Each pass points the tool at a memory local to the loop body, so the real one is remembered
    // here and put back before the tool is deleted.
    MEMORY* own = tool->memory;
    for (const auto& c : cases) {
        MEMORY other;
        if (c.blocked)
            other.SetBlockReason(2, "blocked for the test");
        if (c.writePermission)
            other.options |= kMemoryOptionWritePermission;
        tool->memory = &other;
        const std::string text = MenuText();
        EXPECT_TRUE(Has(text, "Save Memory")) << c.what;
        EXPECT_EQ(Has(text, "[local]"), c.local) << c.what;
        EXPECT_EQ(Has(text, "Push current version to server"), c.push) << c.what;
    }
    tool->memory = own;
}

TEST_F(MainToolWindowTest, PushStartsTheProgramsOwnFileWithTheUpdateOptionFromAnArgumentVector)
{
    // The push item shows only without write permission; with the bit set, ClickItem would find
    // nothing.
    memory->options &= ~kMemoryOptionWritePermission;
    ASSERT_TRUE(ClickItem("Push current version to server"));
    // Program and option arrive as two separate elements, so a path with blanks in it stays one
    // argument.
    ASSERT_EQ(g_started.size(), 2u);
    EXPECT_EQ(g_started[0], GetProgramPath());
    EXPECT_EQ(g_started[1], "-UpdateServer");
    char own[platform::kMaxPathBytes];
    ASSERT_GT(platform::ExecutablePath(own, sizeof own), 0);
    EXPECT_EQ(g_started[0], own) << "the running file itself, whatever the command line said";
}

TEST_F(MainToolWindowTest, CreerUnGraphOpensAnEditableGraphInANewSubWindow)
{
    // The counts before the click double as the indices of the new entries: with two windows open,
    // the new one is at index 2.
    const int32_t windows = viewer->subWindows.count;
    const int32_t graphs = viewer->createdGraphs.count;
    ASSERT_TRUE(ClickItem("Creer un graph"));
    ASSERT_EQ(viewer->subWindows.count, windows + 1);
    ASSERT_EQ(viewer->createdGraphs.count, graphs + 1);
    EXPECT_STREQ(viewer->subWindows[windows]->title.c_str(), "DefaultName");
    EXPECT_NE(viewer->createdGraphs[graphs]->editingPopup, nullptr) << "editable";
    EXPECT_NE(viewer->subWindows[windows]->onClose, nullptr) << "released when its window closes";
}

TEST_F(MainToolWindowTest, PauseAndResumeToggleTheRunningFlag)
{
    // The menu offers Pause only while this bit is set, so the test starts from a running memory.
    memory->internalFlags |= kMemoryRunning;
    EXPECT_TRUE(Has(MenuText(), "Pause Memory"));
    ASSERT_TRUE(ClickItem("Pause Memory"));
    EXPECT_EQ(memory->internalFlags & kMemoryRunning, 0u);
    const std::string text = MenuText();
    EXPECT_TRUE(Has(text, "Resume Memory"));
    EXPECT_FALSE(Has(text, "Pause Memory"));
    ASSERT_TRUE(ClickItem("Resume Memory"));
    EXPECT_NE(memory->internalFlags & kMemoryRunning, 0u);
}

TEST_F(MainToolWindowTest, PushToTalkWithoutAKeyTakesScrollLockAndOffClearsIt)
{
    FAKE_AUDIO audio;
    g_audio = &audio;
    EXPECT_TRUE(Has(MenuText(), "Audio recording\n"));
    EXPECT_FALSE(Has(MenuText(), "Push to talk")) << "the recorder's switches show only while it may record";
    audio.flags = kRecorderAllowed;
    EXPECT_TRUE(Has(MenuText(), "Push to talk"));
    EXPECT_FALSE(Has(MenuText(), "PTT Key"));
    // The key word itself tells whether the switch is on: from 0 the first click stores 145, shown
    // as VK_SCROLL, and the second click stores 0 again.
    ASSERT_TRUE(ClickItem("Push to talk"));
    EXPECT_EQ(audio.key.load(), 145u);
    EXPECT_TRUE(Has(MenuText(), "PTT Key : VK_SCROLL"));
    ASSERT_TRUE(ClickItem("Push to talk"));
    EXPECT_EQ(audio.key.load(), 0u);
    EXPECT_FALSE(Has(MenuText(), "PTT Key"));
    // A key already set is kept when the switch is on.
    audio.key = 112;
    EXPECT_TRUE(Has(MenuText(), "PTT Key : VK_F1"));
    // Without a recorder the whole section is gone.
    g_audio = nullptr;
    EXPECT_FALSE(Has(MenuText(), "Audio recording\n")) << "(a chord's name holds the words too)";
}

TEST_F(MainToolWindowTest, AMemoryWhoseDeviceFailedShowsItsSwitchOffWithTheReason)
{
    const char* reason = "Audio: the capture device \"default\" cannot be used: no sound card";
    // g_audio stays null here, yet the section must appear, because the reason alone makes
    // FakeAudio answer true.
    g_audioUnavailable = reason;
    const std::string text = MenuText();
    EXPECT_TRUE(Has(text, "Audio recording\n")) << text;
    EXPECT_TRUE(Has(text, reason)) << text;
    EXPECT_FALSE(Has(text, "Push to talk")) << text;
    EXPECT_FALSE(Has(text, "bSTT")) << text;
    // TearDown does not clear this word, so the test does. The checks above are EXPECTs, which
    // carry on after a failure, so this line is still reached.
    g_audioUnavailable = nullptr;
}

TEST_F(MainToolWindowTest, RepairSwitchesShowWithTheRepairPassesAndSetTheirBits)
{
    memory->options &= ~kMemoryOptionConceptPasses;
    EXPECT_FALSE(Has(MenuText(), "bPerfectBrotherMerge"));
    memory->options |= kMemoryOptionConceptPasses;
    const std::string text = MenuText();
    EXPECT_TRUE(Has(text, "bPerfectBrotherMerge"));
    EXPECT_TRUE(Has(text, "bRedundancyAutoCheck"));
    EXPECT_TRUE(Has(text, "bPowerAutoCheck"));
    MEMORY_TOOL_WORDS* words = MemoryToolWords(memory.get());
    char label[128];
    // The item's label carries the address of the option word and its name after "##". ImGui does
    // not show that part but hashes it, so the string must match the menu's character for
    // character.
    std::snprintf(label, sizeof label, "bPowerAutoCheck##%p%s", static_cast<void*>(&words->repairOptions),
                  "bPowerAutoCheck");
    ASSERT_TRUE(ClickItem(label));
    // Compared for equality rather than masked, so a click that also set another repair bit would
    // fail.
    EXPECT_EQ(words->repairOptions, kRepairPowerAutoCheck);
}

TEST_F(MainToolWindowTest, TheMenuListsEveryChordWithItsLabel)
{
    const std::string text = MenuText();
    // An empty list would let the loop below pass without checking anything.
    ASSERT_GT(ShortcutList().count, 0);
    for (SHORTCUT* chord : ShortcutList()) {
        EXPECT_TRUE(Has(text, chord->name)) << chord->name;
        EXPECT_TRUE(Has(text, chord->label)) << chord->label;
    }
}

TEST_F(MainToolWindowTest, ADroppedTraceFileLoadsIntoTheLoadedRecorderAndAnotherFileDoesNothing)
{
    CONCEPT* owner = Concept("owner");
    RELATION* r = CONCEPT::CreateRelation(owner, Concept("has"), Concept("a"), nullptr, 1.0f, 0);
    ASSERT_NE(r, nullptr);
    // One event, written with the ids of the concept and relation just made, so that the trace
    // refers to things this memory really has.
    const std::string event = "\t\t{\n\t\t\tTime\t\t\t: 0.500000000000\n\t\t\tNRJ_Us\t\t: 20\n"
                              "\t\t\tReactivationIdxOnThisWave    : 0\n\t\t\tConceptChanged\t: " +
                              std::to_string(owner->id) + "\n\t\t\tiWave    : 0\n\t\t\tReactivatedRelation : " +
                              std::to_string(r->id) +
                              "\n\t\t\tfReactivatedRelPowerBeforeReactivation\t\t\t: 1.000000000000\n"
                              "\t\t\tfReactivatedRelPowerAfterReactivation\t\t\t: 2.500000000000\n"
                              "\t\t\tRelations :\n\t\t\t[\n\t\t\t]\n\t\t},\n";
    const std::string text = "[\n\t[\n" + event + "\t],\n]\n";
    // The process id keeps test runs that share a temporary directory from overwriting each
    // other's files.
    const std::string base = ::testing::TempDir() + "dropped_" + std::to_string(getpid());
    const std::string other = base + ".json";
    const std::string trace = base + " with blanks \xC3\xA9.reac.hjson"; // a UTF-8 path, whole
    // Both files get the same valid trace text, so only the ending of the name can explain why one
    // loads and the other does not.
    for (const std::string& path : {other, trace}) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    ASSERT_NE(viewer->reactivationMonitor, nullptr);
    // The ignored file goes first, while the recorder is still empty; after the trace, a count of
    // 1 could not tell which file had loaded.
    tool->DropFile(other.c_str());
    EXPECT_EQ(viewer->reactivationMonitor->loaded.EventCount(), 0) << "no panel: nothing";
    tool->DropFile(trace.c_str());
    EXPECT_EQ(viewer->reactivationMonitor->loaded.EventCount(), 1);
    EXPECT_EQ(viewer->reactivationMonitor->live.EventCount(), 0) << "the traces go to the loaded recorder";
    std::remove(other.c_str());
    std::remove(trace.c_str());
}

TEST_F(MainToolWindowTest, TheToolEntersTheRegistryUnderItsTypeAndLeavesIt)
{
    EXPECT_EQ(MEMORY_DEBUGGER::FindMainTool(memory.get()), tool);
    EXPECT_EQ(viewer->viewer, static_cast<GENERICVIEWER*>(tool)) << "the memory's viewer is bound to the tool";
    EXPECT_EQ(viewer->pluginList, &tool->panels);
    EXPECT_EQ(g_loadedFor, memory.get()) << "the memory's loader was asked";
    ASSERT_EQ(tool->panels.count, 1) << "its answer is kept, even null";
    EXPECT_EQ(tool->panels[0], nullptr);
    EXPECT_EQ(tool->activePanel, nullptr);
    EXPECT_EQ(tool->ready.load(), 1);
    delete tool;
    tool = nullptr;
    ImGui::SetCurrentContext(ctx);
    EXPECT_EQ(MEMORY_DEBUGGER::FindMainTool(memory.get()), nullptr);
    EXPECT_EQ(viewer->viewer, nullptr) << "the viewer's binding goes with the window";
    EXPECT_EQ(viewer->pluginList, nullptr);
}

TEST_F(MainToolWindowTest, ALoadedPanelBecomesActiveDrawsInTheFrameAndTakesOtherDroppedFiles)
{
    // SetUp built its tool with the loader answering null, so that one is replaced by a tool made
    // after the switch is set.
    delete tool;
    g_makePanel = true;
    tool = new MEMORY_DEBUGGER(memory.get());
    ImGui::SetCurrentContext(ctx);
    viewer->context.ui = ctx;
    ASSERT_EQ(tool->panels.count, 1);
    auto* panel = static_cast<TEST_PANEL*>(tool->panels[0]);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(tool->activePanel, panel) << "the first panel becomes active";
    const std::string text = LoggedFrame([&] { tool->DrawUI(); });
    EXPECT_EQ(panel->draws, 1);
    EXPECT_EQ(tool->framesDrawn.load(), 1);
    for (const char* menu : {"Plugins", "Memory", "Style"})
        EXPECT_NE(text.find(menu), std::string::npos) << menu << " in the main menu bar: " << text;
    // The test creates neither file: the ending of the path alone decides who receives it.
    tool->DropFile("/tmp/notes.txt");
    tool->DropFile("/tmp/none.reac.hjson");
    EXPECT_EQ(panel->dropped, (std::vector<std::string>{"/tmp/notes.txt"})) << "trace files go to the monitor";
}

TEST_F(MainToolWindowTest, TheTypeIsTheWindowsSingletonWithItsClassTable)
{
    TYPE_DESC* type = StaticType(ST_MEMORY_DEBUGGER);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->id, MEMORY_DEBUGGER::kTypeId);
    EXPECT_EQ(type->kind, TYPE_KIND_SINGLETON);
    EXPECT_EQ(type->objectSize, static_cast<int32_t>(sizeof(MEMORY_DEBUGGER)));
    ASSERT_NE(type->factory, nullptr);
    ASSERT_NE(type->destroyHook, nullptr);
    EXPECT_EQ(tool->GetType(), type);
    // The class table read from a temporary is the one of a real window.
    void* storage = ::operator new(sizeof(MEMORY_DEBUGGER), std::align_val_t{16});
    vMEMORY temporaryOwner{vMEMORY::TEMPORARY_TAG{}};
    auto* made = static_cast<vMEMORY*>(type->factory(storage, &temporaryOwner));
    ASSERT_NE(made, nullptr);
    // Compares the first word of both objects, which is the pointer to the class's virtual table.
    // Equal words mean the factory built the same dynamic class as a real tool.
    EXPECT_EQ(*reinterpret_cast<void**>(made), *reinterpret_cast<void**>(static_cast<vMEMORY*>(tool)));
    EXPECT_EQ(made->GetTypeId(), MEMORY_DEBUGGER::kTypeId);
    // The factory built the object in storage the test allocated, so the destructor is called by
    // hand and the storage is then freed with the same 16-byte alignment it was requested with.
    made->~vMEMORY();
    ::operator delete(storage, std::align_val_t{16});
    // The destroy hook deletes a tool whose window never ran.
    type->destroyHook(type, static_cast<vMEMORY*>(tool));
    // The hook has already freed the tool, so the pointer is cleared to keep TearDown from
    // deleting it again.
    tool = nullptr;
    ImGui::SetCurrentContext(ctx);
    EXPECT_EQ(MEMORY_DEBUGGER::FindMainTool(memory.get()), nullptr);
}

TEST_F(MainToolWindowTest, TheWindowTitleNamesTheMemoryAndTheProcess)
{
    // The name holds one Latin-1 byte, E9, while the title is UTF-8, so that byte must come out as
    // the pair C3 A9.
    memory->name.Assign("Caf\xE9", -1);
    char title[256];
    MainToolTitle(memory.get(), title, sizeof title);
    EXPECT_EQ(std::string(title), "Memory Viewer - Caf\xC3\xA9 [" + std::to_string(getpid()) + "]");
    const std::string layout = tool->GetLayoutFileName();
    // Only the last path component is compared, since the directory depends on where the test
    // program was built.
    EXPECT_EQ(layout.substr(layout.rfind('/')), "/MemDbg.conf") << "beside the executable";
}

} // namespace
