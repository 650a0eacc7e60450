// MEMORY_DEBUGGER: the main tool window, its "Memory" menu, its dropped
// files, its plug-in panels and its registered type.
//
// Index of this file:
// [SECTION] Hooks and type
// [SECTION] Construction and registry
// [SECTION] Window operations
// [SECTION] Frame and menus
// [SECTION] Threads
// [SECTION] Program path and the update start
#include "memory_ui/main_tool_window.h"

#include "core/exe_path.h"
#include "core/exports.h"
#include "core/named_cs.h"
#include "core/text_encoding.h"
#include "memory/engine/least_type.h"
#include "memory/engine/memory_load_save.h"
#include "memory/engine/repair_passes.h"
#include "memory/model/element_create.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/static_types.h"
#include "memory_ui/concept_graph.h"
#include "memory_ui/frame_memory_take.h"
#include "memory_ui/memory_font.h"
#include "memory_ui/memory_graph_window.h"
#include "memory_ui/memory_gui.h"
#include "memory_ui/owner_registry_entry.h"
#include "memory_ui/reactivation_monitor.h"
#include "memory_ui/shortcuts.h"
#include "memory_ui/virtual_key_name.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/modules.h"
#include "platform/open_with_desktop.h"
#include "platform/thread.h"
#include "shell/ui/toasts.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <new>

//-------------------------------------------------------------------------
// [SECTION] Hooks and type
//-------------------------------------------------------------------------

namespace {

// The longest a frame waits for the memory before it skips; a frame that
// shows new input (a click, a key, a character) waits longer, since the input
// would be lost with the frame.
constexpr uint32_t kFrameLockWaitMs = 200;
constexpr uint32_t kInputFrameLockWaitMs = 2000;
constexpr uint32_t kLocalRed = 0xff0000ffu;
constexpr const char* kTraceFileMark = ".reac.hjson";

// The registered instance goes with its window: a window whose loop runs is
// closed (its thread deletes it); one that never ran is deleted here.
void DestroyMainTool(TYPE_DESC_BASE* type, void* object)
{
    (void)type;
    auto* tool = static_cast<MEMORY_DEBUGGER*>(static_cast<vMEMORY*>(object));
    if (!tool)
        return;
    if (tool->window)
        tool->Close(0, 0);
    else
        delete tool;
}

struct MAIN_TOOL_TYPE_STARTER {
    MAIN_TOOL_TYPE_STARTER() { CompleteMainToolType(); }
};
MAIN_TOOL_TYPE_STARTER g_mainToolTypeStarter;

} // namespace

MAIN_TOOL_HOOKS& MainToolHooks()
{
    static MAIN_TOOL_HOOKS hooks;
    return hooks;
}

namespace {

struct TOOL_WORDS_TABLE {
    std::mutex lock;
    std::map<const MEMORY*, MEMORY_TOOL_WORDS*> words;
};

TOOL_WORDS_TABLE& ToolWordsTable()
{
    static TOOL_WORDS_TABLE* table = new TOOL_WORDS_TABLE; // read until the process ends
    return *table;
}

} // namespace

MEMORY_TOOL_WORDS* MemoryToolWords(const MEMORY* memory)
{
    if (!memory)
        return nullptr;
    TOOL_WORDS_TABLE& table = ToolWordsTable();
    std::lock_guard<std::mutex> guard(table.lock);
    MEMORY_TOOL_WORDS*& words = table.words[memory];
    if (!words)
        words = new MEMORY_TOOL_WORDS;
    return words;
}

void ForgetMemoryToolWords(const MEMORY* memory)
{
    TOOL_WORDS_TABLE& table = ToolWordsTable();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.words.find(memory);
    if (found == table.words.end())
        return;
    delete found->second;
    table.words.erase(found);
}

void CompleteMainToolType()
{
    CompleteLeastType(StaticType(ST_MEMORY_DEBUGGER), static_cast<int32_t>(sizeof(MEMORY_DEBUGGER)), DestroyMainTool,
                      ConstructTemporary<MEMORY_DEBUGGER>, nullptr);
}

TYPE_DESC* MEMORY_DEBUGGER::GetType() const
{
    return StaticType(ST_MEMORY_DEBUGGER);
}

//-------------------------------------------------------------------------
// [SECTION] Construction and registry
//-------------------------------------------------------------------------

MEMORY_DEBUGGER::MEMORY_DEBUGGER(vMEMORY::TEMPORARY_TAG tag) : vMEMORY(tag) {}

MEMORY_DEBUGGER::MEMORY_DEBUGGER(MEMORY* memoryObject) : memory(memoryObject)
{
    CompleteMainToolType();
    viewerObject = GetOrCreateMemoryGui(memory, this);
    if (viewerObject)
        viewerObject->pluginList = &panels;
    module = MODULE_RECORD::Own().module;
    if (!memory)
        return;
    MEMORY_LOCK lock(memory);
    ready.store(1);
    OWNER_REGISTRY* registry = memory->ownerRegistry;
    if (registry && registry != NotLiveRegistry()) {
        for (int32_t serial = 0; serial < registry->pool.nextSerial; ++serial)
            if (ID_TREE_NODE* node = registry->pool.NodeAt(serial); node && node->value)
                LoadPlugins(reinterpret_cast<vMEMORY*>(node->value));
    } else {
        LoadPlugins(memory);
    }
    if (!activePanel)
        for (MEMORY_PLUGIN_PANEL* panel : panels)
            if (panel) {
                activePanel = panel;
                break;
            }
    EnterRegistry();
}

MEMORY_DEBUGGER::~MEMORY_DEBUGGER()
{
    if (!vMEMORY::IsLive(this) && !memory)
        return; // the registry's temporary
    LeaveRegistry();
    if (viewerObject) {
        CS_GUARD guard(viewerObject->lock);
        if (viewerObject->pluginList == &panels)
            viewerObject->pluginList = nullptr;
        if (viewerObject->viewer == this)
            viewerObject->ReleaseMemoryFont();
    }
    for (MEMORY_PLUGIN_PANEL* panel : panels)
        delete panel;
    panels.Free();
}

void MEMORY_DEBUGGER::EnterRegistry()
{
    // The viewer object made the registry: none means no viewer.
    EnterOwnerRegistry(this, kTypeId, memory->ownerRegistry);
}

void MEMORY_DEBUGGER::LeaveRegistry()
{
    if (!memory || !ownerRegistry || ownerRegistry == NotLiveRegistry())
        return;
    MEMORY_LOCK lock(memory);
    LeaveOwnerRegistry(this, kTypeId);
    ownerRegistry = nullptr;
}

MEMORY_DEBUGGER* MEMORY_DEBUGGER::FindMainTool(vMEMORY* object)
{
    return static_cast<MEMORY_DEBUGGER*>(vMEMORY::FindModule(object, kTypeId));
}

void MEMORY_DEBUGGER::LoadPlugins(vMEMORY* moduleObject)
{
    const char* name = moduleObject ? moduleObject->GetPluginName() : nullptr;
    // The memory's own panel comes from this loader name.
    if (!name && moduleObject && moduleObject->GetTypeId() == MEMORY::kTypeId)
        name = "LoadMemoryDefaultInterfacePlugin";
    if (!name || !name[0])
        return;
    const MEMORY_PLUGIN_LOADER loader = MODULE_RECORD::Own().Find<EXPORT_KIND::MEMORY_PLUGIN_LOADER>(name);
    if (!loader)
        return;
    auto* panel = static_cast<MEMORY_PLUGIN_PANEL*>(
        loader(GetViewerUiContext(this), devicePointer ? devicePointer : &device, vMEMORY::FindMemory(moduleObject)));
    *panels.Push() = panel;
    if (panel && memory && moduleObject->GetTypeId() == MemoryToolWords(memory)->defaultPluginTypeId)
        activePanel = panel;
}

namespace {

// The longest an idle memory's window goes without a UI frame: what moves
// slowly without a change of the memory (energies, the clock) shows.
constexpr int64_t kQuietFrameEveryMs = 1000;

} // namespace

void MEMORY_DEBUGGER::UpdateStep()
{
    // From the memory's update thread, under the memory's lock: only the
    // window's own thread draws.
    if (!memory)
        return;
    const uint64_t words = MemoryShapeWords(memory);
    const int64_t now = platform::PerformanceCounter();
    const bool quietTooLong = now - lastFrameAsked >= platform::PerformanceFrequency() * kQuietFrameEveryMs / 1000;
    if (words == lastChangeWords && !frameShowsLiveData.load() && !quietTooLong)
        return;
    lastChangeWords = words;
    lastFrameAsked = now;
    PostMessage(kRedrawMessage, 0, 0);
}

//-------------------------------------------------------------------------
// [SECTION] Window operations
//-------------------------------------------------------------------------

const char* MEMORY_DEBUGGER::GetLayoutFileName()
{
    static char path[kExeDirectoryCapacity + 16];
    if (!path[0])
        MakeExePath(path, "MemDbg.conf");
    return path;
}

void MEMORY_DEBUGGER::PreCreateWindow(int32_t rect[4])
{
    (void)rect;
    // As the memory watch window: only the UI pass runs.
    settings.passFlags = VIEWER_PASS_UI;
    pixelFormatOptions |= 0x20;
}

void MEMORY_DEBUGGER::OnInit()
{
    MEMORY_WINDOW::OnInit();
    if (ImGuiContext* ui = GetViewerUiContext(this)) {
        ComputeTheme(ui);
        // Set on the context itself, never through the library's current
        // context: that is one for the whole process, and another viewer's
        // thread may switch it or end its own in between.
        ui->Style.WindowBorderSize = 1.0f;
    }
    // The memory shows at once, without waiting for the window's first
    // exposure or input (a window under others may get neither).
    RequestRedraw();
}

void MEMORY_DEBUGGER::OnKey(uint32_t message, uint32_t key, intptr_t lparam, uint32_t keyCode, int32_t* handled)
{
    MEMORY_WINDOW::OnKey(message, key, lparam, keyCode, handled);
    RequestRedraw();
}

void MEMORY_DEBUGGER::OnDropFile(const char* path, int32_t index, int32_t count)
{
    (void)index;
    (void)count;
    DropFile(path);
    RequestRedraw();
}

void MEMORY_DEBUGGER::OnUserMessage(uint32_t message, uintptr_t wparam, intptr_t lparam, int32_t* handled)
{
    (void)wparam;
    (void)lparam;
    if (message != kRedrawMessage)
        return;
    *handled = 1;
    // A UI frame, painted only when it draws something new: an idle memory
    // costs no render.
    MarkUiDirty();
}

void MEMORY_DEBUGGER::DropFile(const char* path)
{
    if (!path || !path[0])
        return;
    if (std::strstr(path, kTraceFileMark)) {
        if (viewerObject && viewerObject->reactivationMonitor)
            viewerObject->reactivationMonitor->LoadTraces(path, 0, 1);
        return;
    }
    if (activePanel)
        activePanel->OnDropFile(path);
}

//-------------------------------------------------------------------------
// [SECTION] Frame and menus
//-------------------------------------------------------------------------

void MEMORY_DEBUGGER::DrawUI()
{
    if (!ready.load() || !viewerObject || !memory)
        return;
    CS_GUARD viewerGuard(viewerObject->lock);
    MEMORY_LOCK lock(memory, kMemoryStopping, gui.FrameShowsNewInput() ? kInputFrameLockWaitMs : kFrameLockWaitMs,
                     FrameMemoryTake(this));
    if (!lock.Held() && !(memory->internalFlags & kMemoryNoLock)) {
        // The memory was busy: the next tick tries again, and its frames show
        // the keys and the click this one could not hand to the panels.
        gui.ShowKeysAgainNextFrame();
        gui.NoteWindowsNotDrawn(true);
        RequestRedraw();
        return;
    }
    DrawMemoryGuis();
    {
        MEMORY_FONT_SCOPE font(viewerObject);
        DrawPluginsMenu();
        if (activePanel)
            activePanel->Draw();
    }
    framesDrawn.fetch_add(1);
}

void MEMORY_DEBUGGER::DrawPluginsMenu()
{
    if (!ImGui::BeginMainMenuBar())
        return;
    if (ImGui::BeginMenu("Plugins")) {
        for (MEMORY_PLUGIN_PANEL* panel : panels) {
            if (!panel)
                continue;
            const bool chosen = panel->HasOwnMenuEntry()
                                    ? panel->DrawMenuEntry()
                                    : ImGui::MenuItem(UiText(panel->GetName()), nullptr, panel == activePanel);
            if (chosen)
                activePanel = panel;
        }
        ImGui::EndMenu();
    }
    ImGui::TextUnformatted(" ");
    DrawMemoryMenu();
    DrawStyleMenu(ImGui::GetCurrentContext());
    if (activePanel)
        activePanel->DrawMenuBar();
    ImGui::EndMainMenuBar();
}

void MEMORY_DEBUGGER::DrawMemoryMenu()
{
    if (!ImGui::BeginMenu("Memory"))
        return;
    DrawMemoryMenuItems();
    ImGui::EndMenu();
}

namespace {

// A check box on bits of a word, its id made from an address and its name.
void FlagCheckbox(const char* name, const void* address, uint32_t* word, uint32_t bit)
{
    char label[128];
    std::snprintf(label, sizeof label, "%s##%p%s", name, address, name);
    ImGui::CheckboxFlags(label, word, bit);
}

void DrawAudioItems(MEMORY* memory)
{
    MEMORY_AUDIO_SWITCHES audio;
    const MAIN_TOOL_HOOKS& hooks = MainToolHooks();
    if (!hooks.audioSwitches || !hooks.audioSwitches(memory, &audio))
        return;
    if (audio.unavailable) {
        // The switch stays in its place, off and out of reach, with the reason.
        bool off = false;
        ImGui::BeginDisabled();
        ImGui::Checkbox("Audio recording##bAllowRecording", &off);
        ImGui::EndDisabled();
        ImGui::Indent();
        ImGui::TextDisabled("%s", audio.unavailable);
        ImGui::Unindent();
        return;
    }
    if (!audio.recorderFlags)
        return;
    bool recording = (audio.recorderFlags->load() & kRecorderAllowed) != 0;
    if (ImGui::Checkbox("Audio recording##bAllowRecording", &recording)) {
        if (recording)
            audio.recorderFlags->fetch_or(kRecorderAllowed);
        else
            audio.recorderFlags->fetch_and(~kRecorderAllowed);
    }
    if (!recording)
        return;
    ImGui::Indent();
    if (audio.speechToText) {
        bool stt = audio.speechToText->load() != 0;
        if (ImGui::Checkbox("bSTT", &stt))
            audio.speechToText->store(stt ? 1 : 0);
    }
    if (audio.pushToTalkKey) {
        bool pushToTalk = audio.pushToTalkKey->load() != 0;
        if (ImGui::Checkbox("Push to talk", &pushToTalk)) {
            if (!pushToTalk)
                audio.pushToTalkKey->store(0);
            else if (audio.pushToTalkKey->load() == 0)
                audio.pushToTalkKey->store(kDefaultPushToTalkKey);
        }
        if (const uint32_t key = audio.pushToTalkKey->load(); key != 0)
            ImGui::Text("PTT Key : %s", VirtualKeyName(key));
    }
    ImGui::Unindent();
}

} // namespace

void MEMORY_DEBUGGER::DrawMemoryMenuItems()
{
    if (!memory)
        return;
    if (ImGui::MenuItem("Creer un graph") && viewerObject) {
        if (CONCEPT_GRAPH* graph = CONCEPT_GRAPH::Create(viewerObject, nullptr)) {
            *viewerObject->createdGraphs.Push() = graph;
            CONCEPT_GRAPH::SetEditable(graph, 1);
            OpenGraphWindow(viewerObject, graph, 1, "DefaultName");
        }
    }
    if (ImGui::MenuItem("Save Memory") && !MemorySave(memory, 1, 1) && LastMemorySaveFailure()[0])
        PushToastF("%s", LastMemorySaveFailure());
    if (memory->GetBlockKind() != 0) {
        ImGui::SameLine();
        ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(kLocalRed), "[local]");
    }
    if (!(memory->options & kMemoryOptionWritePermission) && ImGui::MenuItem("Push current version to server"))
        StartUpdateServer();
    if (ImGui::MenuItem((memory->internalFlags & kMemoryRunning) ? "Pause Memory" : "Resume Memory"))
        static_cast<MEMORY_INTERFACE*>(memory)->SetPaused((memory->internalFlags & kMemoryRunning) ? 1 : 0);
    if (ImGui::MenuItem("Memory Fix Tool"))
        MemoryFix::RunAll(memory, 1);
    if (memory->options & kMemoryOptionConceptPasses) {
        uint32_t* repair = &MemoryToolWords(memory)->repairOptions;
        ImGui::Indent();
        FlagCheckbox("bPerfectBrotherMerge", repair, repair, kRepairPerfectBrotherMerge);
        FlagCheckbox("bRedundancyAutoCheck", repair, repair, kRepairRedundancyAutoCheck);
        FlagCheckbox("bPowerAutoCheck", repair, repair, kRepairPowerAutoCheck);
        ImGui::Unindent();
    }
    DrawAudioItems(memory);
    ImGui::Separator();
    // The chords work from the keyboard only: choosing an item does nothing.
    for (SHORTCUT* chord : ShortcutList())
        ImGui::MenuItem(chord->name, chord->label);
}

//-------------------------------------------------------------------------
// [SECTION] Threads
//-------------------------------------------------------------------------

void MainToolTitle(MEMORY* memory, char* out, int32_t size)
{
    if (!out || size <= 0)
        return;
    const char* name = memory ? memory->name.c_str() : "";
    char ansi[256];
    std::snprintf(ansi, sizeof ansi, "Memory Viewer - %s [%d]", name ? name : "",
                  static_cast<int>(platform::CurrentProcessId()));
    char utf8[3 * sizeof ansi + 1];
    const int32_t length = AnsiToUtf8(ansi, static_cast<int32_t>(std::strlen(ansi)), utf8);
    utf8[length] = 0;
    std::snprintf(out, static_cast<size_t>(size), "%s", utf8);
}

uint32_t MemoryViewerThread(void* argument)
{
    auto* tool = static_cast<MEMORY_DEBUGGER*>(argument);
    char title[256];
    MainToolTitle(tool->memory, title, sizeof title);
    ViewerMain(tool, title, nullptr, nullptr);
    delete tool;
    return 0;
}

//-------------------------------------------------------------------------
// [SECTION] Program path and the update start
//-------------------------------------------------------------------------

const char* GetProgramPath()
{
    static char path[platform::kMaxPathBytes];
    if (!path[0])
        platform::ExecutablePath(path, static_cast<int32_t>(sizeof path));
    return path;
}

bool StartUpdateServer()
{
    const char* program = GetProgramPath();
    if (!program[0])
        return false;
    const char* argv[] = {program, "-UpdateServer", nullptr};
    return platform::StartProgram(argv);
}
