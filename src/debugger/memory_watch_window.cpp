// MEMORY_WATCH_WINDOW: construction, watch rows and the window operations.
//
// Index of this file:
// [SECTION] Construction and destruction
// [SECTION] Watch rows
// [SECTION] Window operations
#include "debugger/memory_watch_window.h"

#include "core/exe_path.h"
#include "core/module_image.h"
#include "debugger/copy_fix_ups.h"
#include "memory/model/memory.h"
#include "memory_ui/memory_gui.h"
#include "platform/gl_window.h"
#include "platform/modules.h"

#include <cctype>
#include <cstring>
#include <new>

//-------------------------------------------------------------------------
// [SECTION] Construction and destruction
//-------------------------------------------------------------------------

MEMORY_WATCH_WINDOW::MEMORY_WATCH_WINDOW(REMOTE_PROCESS* remoteProcess, uintptr_t memProcInfoOffset)
    : process(remoteProcess)
{
    MakeExePath(layoutPath, "/%s", "TavMemWatch.config");
    copies.Reserve();
    // A memory of the vote workbench makes about half a million copies.
    copyMap.Reserve(1 << 19);
    copyOrigins.Reserve(1 << 19);
    // The target runs this program's file: its module is found by the same
    // export, and its class tables lie where ours do, moved by the
    // difference of the two load bases.
    if (process && process->IsRunning()) {
        if (const platform::PROCESS_MODULE* module = FindMemProcInfoModule(process->processId))
            remoteModuleBase = module->base;
        platform::PROCESS_MODULE own;
        if (remoteModuleBase && platform::ModuleOfAddress(&MemProcInfo, &own)) {
            classTableShift = remoteModuleBase - own.base;
            if (!process->ReadAll(remoteModuleBase + memProcInfoOffset, &memProcInfo, sizeof memProcInfo))
                memProcInfo = MEM_PROC_INFO{0, 0, 0};
        }
    }
    if (memProcInfo.typeList) {
        CS_GUARD guard(windowLock);
        LoadRemoteTypes();
        // The change test compares with the target as it was before this
        // load: a change made while it copies brings a reload.
        ReadChangeFingerprint(&changeFingerprint);
        LoadRemoteMemories();
        if (TargetGone())
            DropSnapshotOfEndedTarget();
    }
    StartWatchThread();
    parentIsDebugger = CheckParentDebugger("Debugger");
}

MEMORY_WATCH_WINDOW::~MEMORY_WATCH_WINDOW()
{
    windowState.store(kWindowGone);
    StopWatchThread();
    CS_GUARD guard(windowLock);
    // The process's list forgets the copies, and this window's viewer
    // objects go (they show copies that go with the window), each on its
    // memory's copy, so that what it built there goes too.
    for (auto& [remote, viewer] : viewersOfMemories)
        if (auto kept = keptMemories.find(remote); !viewer->memory && kept != keptMemories.end())
            viewer->memory = kept->second;
    // Its viewers are those it made, whether the list still holds them or
    // not (a window opened meanwhile takes the list over and leaves them out).
    DYN_ARRAY<MEMORYGUI*> viewers;
    for (auto& [remote, viewer] : viewersOfMemories)
        if (viewers.IndexOf(viewer) < 0)
            *viewers.Push() = viewer;
    if (MEMORIES_LIST* list = GetMemoriesList()) {
        for (int32_t i = list->count - 1; i >= 0; --i) {
            vMEMORY* object = (*list)[i];
            if (IsOwnMemoryGui(object)) {
                if (viewers.IndexOf(static_cast<MEMORYGUI*>(object)) < 0)
                    *viewers.Push() = static_cast<MEMORYGUI*>(object);
            } else if (copyOrigins.Find(reinterpret_cast<uintptr_t>(object))) {
                list->RemoveRangeOrdered(i, 1);
            }
        }
    }
    for (MEMORYGUI* viewer : viewers) {
        viewer->ReleaseMemoryFont();
        delete viewer;
    }
    ResetSnapshot();
    for (auto& [remote, kept] : keptMemories) {
        ReleaseMemoryLikeCopy(kept);
        ::operator delete(static_cast<void*>(kept), std::align_val_t{alignof(MEMORY)});
    }
    keptMemories.clear();
    viewersOfMemories.clear();
    for (OWNER_REGISTRY* registry : registries)
        delete registry;
    registries.Free();
    watchRows.Free();
    remoteTypes.Free();
    fixUpList.Free();
}

//-------------------------------------------------------------------------
// [SECTION] Watch rows
//-------------------------------------------------------------------------

uintptr_t ParseWatchAddress(const char* text)
{
    if (!text)
        return 0;
    uintptr_t value = 0;
    if (text[0] == '0' && text[1] == 'x') {
        for (const char* c = text + 2; std::isxdigit(static_cast<unsigned char>(*c)); ++c) {
            const int digit = std::isdigit(static_cast<unsigned char>(*c)) ? *c - '0'
                                                                          : std::tolower(static_cast<unsigned char>(*c)) - 'a' + 10;
            value = value * 16 + static_cast<uintptr_t>(digit);
        }
        return value;
    }
    const char* c = text;
    while (*c == ' ' || *c == '\t' || *c == '\n' || *c == '\r' || *c == '\v' || *c == '\f')
        ++c;
    bool negative = false;
    if (*c == '+' || *c == '-')
        negative = *c++ == '-';
    for (; std::isdigit(static_cast<unsigned char>(*c)); ++c)
        value = value * 10 + static_cast<uintptr_t>(*c - '0');
    return negative ? uintptr_t{0} - value : value;
}

void MEMORY_WATCH_WINDOW::WatchAddressText(const char* text)
{
    AddWatchRow(ParseWatchAddress(text));
}

void MEMORY_WATCH_WINDOW::AddWatchRow(uintptr_t remoteAddress)
{
    CS_GUARD guard(windowLock);
    if (remoteAddress == 0)
        return;
    WATCH_ROW* row = watchRows.Push();
    *row = WATCH_ROW{};
    ResolveWatchRow(row, remoteAddress);
    RequestRedraw();
    if (window)
        platform::RaiseNativeWindow(window);
}

//-------------------------------------------------------------------------
// [SECTION] Window operations
//-------------------------------------------------------------------------

void MEMORY_WATCH_WINDOW::OnMouseMove(uint32_t message, uint32_t keys, int32_t x, int32_t y, int32_t* handled)
{
    MEMORY_WINDOW::OnMouseMove(message, keys, x, y, handled);
    RequestRedraw();
}

void MEMORY_WATCH_WINDOW::OnMouseButton(uint32_t message, uint32_t keys, int32_t x, int32_t y, int32_t* handled)
{
    MEMORY_WINDOW::OnMouseButton(message, keys, x, y, handled);
    RequestRedraw();
}

void MEMORY_WATCH_WINDOW::OnKey(uint32_t message, uint32_t key, intptr_t lparam, uint32_t keyCode, int32_t* handled)
{
    MEMORY_WINDOW::OnKey(message, key, lparam, keyCode, handled);
    RequestRedraw();
}

void MEMORY_WATCH_WINDOW::OnDropFile(const char* path, int32_t index, int32_t count)
{
    (void)path;
    (void)index;
    (void)count;
}

// Private messages come from this process only (no other process can post to
// the window): their second parameter is an address of the target to watch.
void MEMORY_WATCH_WINDOW::OnUserMessage(uint32_t message, uintptr_t wparam, intptr_t lparam, int32_t* handled)
{
    (void)wparam;
    if (message <= WM_USER || message >= 0x8000)
        return;
    *handled = 1;
    if (message == kWatchFrameMessage) {
        // A UI frame, not a paint: the frame is painted only when what it
        // draws differs from the last one, so an idle target costs no render.
        MarkUiDirty();
        return;
    }
    AddWatchRow(static_cast<uintptr_t>(lparam));
}

namespace {
std::atomic<WATCH_WINDOW_OPENED_HOOK> g_watchWindowOpenedHook{nullptr};
} // namespace

void SetWatchWindowOpenedHook(WATCH_WINDOW_OPENED_HOOK hook)
{
    g_watchWindowOpenedHook.store(hook);
}

void MEMORY_WATCH_WINDOW::OnInit()
{
    MEMORY_WINDOW::OnInit();
    windowState.store(kWindowOpen);
    if (WATCH_WINDOW_OPENED_HOOK hook = g_watchWindowOpenedHook.load())
        hook(this);
}

void MEMORY_WATCH_WINDOW::PreCreateWindow(int32_t rect[4])
{
    (void)rect;
    // As the vote window: only the UI pass runs.
    settings.passFlags = VIEWER_PASS_UI;
    keepUiPicture = 1; // a caret's blink redraws the caret alone
}

