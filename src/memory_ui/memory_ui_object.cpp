// The memory-UI object: a process-wide object with a virtual table and
// nothing else, returned by the export "GetMemoryUiObject". Its operations
// bind memory viewers to viewer windows and draw them inside the host's UI
// frame, and open the memory's main tool window on a thread of its own, or
// run the whole agent tool on the calling thread.
#include "memory_ui/memory_ui_object.h"

#include "core/exports.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory_ui/main_tool_window.h"
#include "memory_ui/memory_gui.h"
#include "memory_ui/panel_hooks.h"
#include "memory_ui/toast_drawing.h"
#include "shell/viewer/generic_viewer.h"

#include "platform/thread.h"

#include "imgui.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// The longest AttachWindow and OpenMemoryGraph wait for a memory.
constexpr uint32_t kMemoryWaitMs = 1000;

// Serialises AttachWindow, so that one memory never gets two viewers.
// Taken before the memory's lock, never while holding it.
std::mutex g_attachLock;

// Serialises OpenMainTool, so that one memory never gets two tool windows.
std::mutex g_mainToolLock;

constexpr const char* kAgentMemoryName = "Pemrod";
constexpr const char* kAgentToolTitle = "MemoryUI - Main Tool";

class MEMORY_UI_OBJECT final : public MEMORY_UI_INTERFACE {
public:
    void DrawAll(GENERICVIEWER* window) override
    {
        DYN_ARRAY<MEMORYGUI*> viewers;
        SnapshotMemoryGuis(&viewers);
        for (MEMORYGUI* viewer : viewers)
            if (viewer->viewer == window)
                viewer->DrawMemoryWindow();
        // A window that shows a toast builds its next frame too, so that the
        // toast fades and leaves.
        if (DrawToasts(ImGui::GetCurrentContext()) > 0 && window)
            window->MarkUiDirty();
    }

    void DrawMemoryGui(vMEMORY* memory) override
    {
        if (MEMORYGUI* viewer = FindMemoryGui(memory))
            viewer->DrawMemoryWindow();
    }

    void* AttachWindow(vMEMORY* object, GENERICVIEWER* window) override
    {
        std::lock_guard<std::mutex> guard(g_attachLock);
        MEMORY* memory = vMEMORY::FindMemory(object);
        if (!memory)
            return nullptr;
        MEMORY_LOCK lock(memory, kMemoryStopping, kMemoryWaitMs);
        if (!lock.Held() && !(memory->internalFlags & kMemoryNoLock))
            return nullptr;
        MEMORYGUI* viewer = FindMemoryGui(object);
        if (!viewer)
            viewer = new MEMORYGUI(memory, window);
        return viewer->SetViewer(window);
    }

    void OpenMemoryGraph(vMEMORY* object, CONCEPT* node) override
    {
        MEMORYGUI* viewer = FindMemoryGui(object);
        if (!viewer || !viewer->memory)
            return;
        MEMORY_LOCK lock(viewer->memory, kMemoryStopping, kMemoryWaitMs);
        if (!lock.Held() && !(viewer->memory->internalFlags & kMemoryNoLock))
            return;
        viewer->graphMode = 1;
        if (!node)
            node = viewer->memory->GetOwnerConcept();
        if (MEMORY_UI_PANEL_HOOKS& hooks = MemoryUiPanelHooks(); hooks.drawMemoryGraphWindow && node)
            hooks.drawMemoryGraphWindow(viewer, node);
    }

    int32_t GetState(vMEMORY* object) override
    {
        MEMORYGUI* viewer = FindMemoryGui(object);
        return viewer ? viewer->stateWord : 0;
    }

    platform::NATIVE_WINDOW** OpenMainTool(vMEMORY* object, int32_t onNewThread) override
    {
        MEMORY_DEBUGGER* tool = nullptr;
        {
            std::lock_guard<std::mutex> guard(g_mainToolLock);
            if (MEMORY_DEBUGGER* open = MEMORY_DEBUGGER::FindMainTool(object))
                return &open->window;
            MEMORY* memory = vMEMORY::FindMemory(object);
            if (!memory)
                return nullptr;
            tool = new MEMORY_DEBUGGER(memory);
        }
        if (!onNewThread) {
            MemoryViewerThread(tool);
            return nullptr;
        }
        platform::THREAD* thread = platform::CreateThread(MemoryViewerThread, tool);
        if (!thread) {
            delete tool;
            return nullptr;
        }
        // The window thread deletes the window when its loop ends; the
        // address of the handle word stays valid until then.
        platform::NATIVE_WINDOW** handle = &tool->window;
        platform::Release(thread);
        return handle;
    }

    void MemoryUiMainThread(uint32_t options) override
    {
        platform::SetCurrentThreadName("MemoryUI - MainThread");
        MEMORY_OPTIONS_t startOptions;
        startOptions.options = options;
        {
            MEMORY memory(kAgentMemoryName, startOptions);
            if (const auto start = MainToolHooks().startListeningLoop)
                start(&memory);
            auto* tool = new MEMORY_DEBUGGER(&memory);
            ViewerMain(tool, kAgentToolTitle, nullptr, nullptr);
            delete tool;
        }
        // The window and then the memory are gone (an orderly shut-down):
        // the process ends here, whatever other threads still run.
        std::fflush(nullptr);
        std::_Exit(0);
    }
};

MEMORY_UI_OBJECT g_memoryUiObject;

} // namespace

MEMORY_UI_INTERFACE* MemoryUiObject()
{
    return &g_memoryUiObject;
}

void* GetMemoryUiObject()
{
    // The hosts cast the answer back to MEMORY_UI_INTERFACE*.
    return static_cast<MEMORY_UI_INTERFACE*>(&g_memoryUiObject);
}

BREVANTA_EXPORT(GetMemoryUiObject, MEMORY_UI_OBJECT);
