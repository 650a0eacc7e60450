// MEMORY_DEBUGGER: the main tool window, a stand-alone viewer window on one
// memory. It is the memory viewer bound to a window and a thread of its own,
// with a main menu bar that holds the plug-in panels of the memory's modules,
// the "Memory" menu and the menus of the memory tools' window class.
//
// The object has two faces: a memory-like module (it enters the memory's
// module registry under the type id of "MEMORY_DEBUGGER", and the memory's
// update repaints it through its update step) and a viewer window (a
// MEMORY_WINDOW with the layout file "MemDbg.conf" beside the executable).
//
// Lock order: every frame takes the memory viewer object's lock
// ("UnnamedCS") first and the memory's lock inside it, so two tool windows on
// one memory draw one after the other. Nothing takes the viewer object's lock
// while holding the memory's.
//
// Index of this file:
// [SECTION] Hooks
// [SECTION] Plug-in panels
// [SECTION] MEMORY_DEBUGGER
// [SECTION] Program path and the update start
#pragma once

#include "core/dyn_array.h"
#include "memory/model/interfaceable.h"
#include "memory_ui/memory_window_base.h"

#include <atomic>
#include <cstdint>

struct MEMORY;
struct MEMORYGUI;
struct TYPE_DESC;

//-------------------------------------------------------------------------
// [SECTION] Hooks
//-------------------------------------------------------------------------

// The audio switches of a memory whose listening set-up runs: the
// recorder's flag word (0x2 "bAllowRecording"), its push-to-talk key (0:
// voice-activity detection) and the memory's speech-to-text switch.
struct MEMORY_AUDIO_SWITCHES {
    std::atomic<uint32_t>* recorderFlags = nullptr;
    std::atomic<uint32_t>* pushToTalkKey = nullptr;
    std::atomic<int32_t>* speechToText = nullptr;
    // Set instead of the switches when the memory asked for audio and its
    // capture device failed: why it records nothing.
    const char* unavailable = nullptr;
};

// Bit of MEMORY_AUDIO_SWITCHES::recorderFlags that lets the recorder record.
constexpr uint32_t kRecorderAllowed = 0x2;
// The push-to-talk key given when "Push to talk" is switched on without one.
constexpr uint32_t kDefaultPushToTalkKey = 145; // Scroll Lock

// What the tool window asks of later subsystems; each is null until its
// owner installs it, and the window then does without.
struct MAIN_TOOL_HOOKS {
    // The memory's audio switches, or why it has none; false when the
    // memory records nothing and was not asked to.
    bool (*audioSwitches)(MEMORY* memory, MEMORY_AUDIO_SWITCHES* out) = nullptr;
    // The listening loop of the whole agent tool (sentence models, cue
    // model, speech thread when the memory's options ask for it).
    void (*startListeningLoop)(MEMORY* memory) = nullptr;
};

MAIN_TOOL_HOOKS& MainToolHooks();

// Words of a memory that only the tool window reads and writes: the repair
// passes' switches (the "Memory" menu's check boxes) and the type id of the
// module whose plug-in panel a new tool window shows first. Kept beside the
// memory until its viewer object goes.
struct MEMORY_TOOL_WORDS {
    uint32_t repairOptions = 0;
    uint32_t defaultPluginTypeId = 0;
};
// Bits of MEMORY_TOOL_WORDS::repairOptions.
constexpr uint32_t kRepairPerfectBrotherMerge = 0x1;
constexpr uint32_t kRepairPowerAutoCheck = 0x2;
constexpr uint32_t kRepairRedundancyAutoCheck = 0x4;
// The memory's words, made on first use (null for no memory).
MEMORY_TOOL_WORDS* MemoryToolWords(const MEMORY* memory);
void ForgetMemoryToolWords(const MEMORY* memory);

//-------------------------------------------------------------------------
// [SECTION] Plug-in panels
//-------------------------------------------------------------------------

// A panel that another module's loader gives a tool window.
class MEMORY_PLUGIN_PANEL {
public:
    virtual ~MEMORY_PLUGIN_PANEL() = default;
    virtual void Draw() = 0;
    // Its entries of the main menu bar.
    virtual void DrawMenuBar() {}
    virtual const char* GetName() = 0;
    // Whether it draws its own entry of the "Plugins" menu, and that entry
    // (true when it was chosen).
    virtual bool HasOwnMenuEntry() { return false; }
    virtual bool DrawMenuEntry() { return false; }
    virtual void OnDropFile(const char* path) { (void)path; }
};

//-------------------------------------------------------------------------
// [SECTION] MEMORY_DEBUGGER
//-------------------------------------------------------------------------

class MEMORY_DEBUGGER : public vMEMORY, public MEMORY_WINDOW {
public:
    static constexpr uint32_t kTypeId = 0x26A800D2; // Crc32("MEMORY_DEBUGGER")
    // Posted by the memory's update thread: the window thread builds a UI
    // frame, and paints it when it differs from the last.
    static constexpr uint32_t kRedrawMessage = WM_USER + 0x210;

    MEMORY* memory = nullptr;
    MEMORYGUI* viewerObject = nullptr;
    MEMORY_PLUGIN_PANEL* activePanel = nullptr;
    std::atomic<int32_t> ready{0}; // 1 once the constructor has finished: nothing is drawn before
    uintptr_t module = 0;          // the module that holds the window's code
    DYN_ARRAY<MEMORY_PLUGIN_PANEL*> panels;
    // UI frames drawn (read by other threads).
    std::atomic<int32_t> framesDrawn{0};

    // Builds the window's memory viewer (the memory's own, rebound, or a new
    // one), loads the plug-in panels and enters the memory's registry.
    explicit MEMORY_DEBUGGER(MEMORY* memoryObject);
    // The registry's temporary: builds nothing, joins no list.
    explicit MEMORY_DEBUGGER(vMEMORY::TEMPORARY_TAG tag);
    // Releases the viewer's fonts and binding and the panels; leaves the
    // memory's registry. The memory viewer object stays with the memory.
    ~MEMORY_DEBUGGER() override;

    // Module face.
    uint32_t GetTypeId() const override { return kTypeId; }
    TYPE_DESC* GetType() const override;
    // After a memory update, asks the window for a UI frame (posted: this
    // runs on the update thread) when the memory changed, when the last
    // frame showed live data, or once a second.
    void UpdateStep() override;
    // What UpdateStep last saw of the memory, and when it last asked.
    uint64_t lastChangeWords = 0;
    int64_t lastFrameAsked = 0;

    // Window face.
    const char* GetLayoutFileName() override;
    void PreCreateWindow(int32_t rect[4]) override;
    void OnInit() override;
    void OnKey(uint32_t message, uint32_t key, intptr_t lparam, uint32_t keyCode, int32_t* handled) override;
    void OnDropFile(const char* path, int32_t index, int32_t count) override;
    void OnUserMessage(uint32_t message, uintptr_t wparam, intptr_t lparam, int32_t* handled) override;
    void DrawUI() override;

    // A dropped file: reactivation traces (".reac.hjson") are loaded into
    // the viewer's reactivation monitor as its loaded traces; any other file
    // goes to the active panel, when there is one. The path is UTF-8.
    void DropFile(const char* path);
    // The panel of the module's loader (looked up among the export
    // registry's plug-in loaders), appended even when null.
    void LoadPlugins(vMEMORY* moduleObject);
    // The main menu bar: "Plugins", the "Memory" menu, the window class's
    // menus and the active panel's entries.
    void DrawPluginsMenu();
    // The "Memory" menu, and its items alone (drawn inside an open menu).
    void DrawMemoryMenu();
    void DrawMemoryMenuItems();

    // The tool window of the memory (its registry's "MEMORY_DEBUGGER"), or null.
    static MEMORY_DEBUGGER* FindMainTool(vMEMORY* object);

private:
    void EnterRegistry();
    void LeaveRegistry();
};

// Completes the type "MEMORY_DEBUGGER" with the window's record size, its
// class table and its destroy hook (which closes the window: its thread then
// deletes it); runs at start-up, and again harmlessly.
void CompleteMainToolType();

// The title of a tool window on its own thread: "Memory Viewer - %s [%d]"
// with the memory's name and the process id (UTF-8, at most 255 bytes).
void MainToolTitle(MEMORY* memory, char* out, int32_t size);

// The window's message loop on the calling thread, then the window is
// deleted. Returns 0.
uint32_t MemoryViewerThread(void* window);

//-------------------------------------------------------------------------
// [SECTION] Program path and the update start
//-------------------------------------------------------------------------

// The path of the running program's file; "" when it cannot be told.
const char* GetProgramPath();
// "Push current version to server": starts the program's own file with
// "-UpdateServer" from an argument vector (no shell reads the path); true
// when it started.
bool StartUpdateServer();
