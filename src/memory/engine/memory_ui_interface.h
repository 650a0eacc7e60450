// MEMORY_UI_INTERFACE: the memory-UI object that a memory viewer module
// exports as "GetMemoryUiObject": a table of seven operations through which a
// host (another module, or this program's viewer link) shows memory viewers
// without knowing their classes. The memory's plug-in interface finds the
// object (MEMORY_INTERFACE::GetMemoryUiObject); the viewer module implements it.
#pragma once

#include <cstdint>

struct CONCEPT;
class GENERICVIEWER;
struct vMEMORY;
namespace platform {
struct NATIVE_WINDOW;
}

// The operations in slot order: the slot order is what a module that
// implements the object and a host that calls it agree on.
struct MEMORY_UI_INTERFACE {
    // The viewers bound to the window, then the toasts; inside its UI frame.
    virtual void DrawAll(GENERICVIEWER* window) = 0;
    // The memory's own viewer window frame, when it has a viewer.
    virtual void DrawMemoryGui(vMEMORY* memory) = 0;
    // Binds (or builds) the memory's viewer on the window; the window's UI context.
    virtual void* AttachWindow(vMEMORY* memory, GENERICVIEWER* window) = 0;
    // The graph window of the concept (null: the memory owner's concept).
    virtual void OpenMemoryGraph(vMEMORY* memory, CONCEPT* node) = 0;
    // The state word of the memory's viewer; 0 without one.
    virtual int32_t GetState(vMEMORY* memory) = 0;
    // The memory's main tool window, on a new thread when asked: the address
    // of the window's handle word (null when run inline).
    virtual platform::NATIVE_WINDOW** OpenMainTool(vMEMORY* memory, int32_t onNewThread) = 0;
    // The whole agent tool on the calling thread (does not return).
    virtual void MemoryUiMainThread(uint32_t options) = 0;

protected:
    ~MEMORY_UI_INTERFACE() = default;
};
