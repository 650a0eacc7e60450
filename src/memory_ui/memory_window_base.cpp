// MEMORY_WINDOW: theme colours and the layout file of the memory tools'
// viewer windows.
#include "memory_ui/memory_window_base.h"

#include "core/crc32.h"
#include "core/json_reader.h"
#include "core/temp_file.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory_ui/memory_gui.h"
#include "memory_ui/toast_drawing.h"
#include "platform/gl_window.h"

#include <new>

#include "imgui.h"

namespace {

// Keeps a tool window's screen place in a layout file and draws the memory viewers bound to that
// window. Initialisation reads the file through LoadLayout, which places the window and hands the
// remaining members to the subclass. From then on, moves and size changes go through SaveLayout,
// which writes the file again from the live window. The layoutLoaded flag joins the two halves:
// until it is set, nothing is written.
constexpr uint32_t kWndRectId = 0x13F2F443; // Crc32("WndRect")

} // namespace

void MEMORY_WINDOW::OnSize(int32_t width, int32_t height)
{
    GENERICVIEWER::OnSize(width, height);
    SaveLayout();
}

void MEMORY_WINDOW::OnMove(int32_t x, int32_t y)
{
    GENERICVIEWER::OnMove(x, y);
    SaveLayout();
}

void MEMORY_WINDOW::OnInit()
{
    GENERICVIEWER::OnInit();
    LoadLayout();
}

// Turns position and size into edges: a window at (100, 50) sized 800 by 600 gives {100, 50, 900,
// 650}. On false, rect is left untouched.
bool MEMORY_WINDOW::GetWindowRect(int32_t rect[4]) const
{
    if (!window)
        return false;
    int32_t x = 0, y = 0, width = 0, height = 0;
    platform::NativeWindowPosition(window, &x, &y);
    platform::NativeWindowSize(window, &width, &height);
    rect[0] = x;
    rect[1] = y;
    rect[2] = x + width;
    rect[3] = y + height;
    return true;
}

void MEMORY_WINDOW::SetWindowRect(const int32_t rect[4])
{
    if (!window)
        return;
    // A rectangle from the layout file: brought onto the monitors, as no
    // window can be larger than the screen that shows it.
    constexpr int32_t kMaxMonitors = 16;
    VIEWER_RECT monitors[kMaxMonitors];
    const int32_t count = GetMonitorRects(monitors, kMaxMonitors);
    VIEWER_RECT fitted;
    if (!FitRectToMonitors({rect[0], rect[1], rect[2], rect[3]}, monitors, count, &fitted))
        return;
    platform::SetNativeWindowPosition(window, fitted.left, fitted.top);
    platform::SetNativeWindowSize(window, fitted.right - fitted.left, fitted.bottom - fitted.top);
}

void MEMORY_WINDOW::LoadLayout()
{
    // Set ahead of the early returns, so a window whose file is missing or malformed can still
    // write one at its next move.
    layoutLoaded = 1;
    const char* path = GetLayoutFileName();
    if (!path || !path[0])
        return;
    // A rectangle and a few window entries.
    constexpr size_t kWindowLayoutMaxBytes = 64u << 10;
    JSON_DOC doc;
    if (!doc.Load(path, kWindowLayoutMaxBytes) || !doc.Parse() || !(doc.root.flags & kJsonObject))
        return;
    JSON_CHILDREN members = JSON_NODE::GetChildren(&doc.root);
    for (int32_t i = 0; i < members.count; ++i) {
        const JSON_NODE* member = &members.first[i];
        if (member->keyId != kWndRectId) {
            LoadLayoutEntry(member);
            continue;
        }
        int32_t rect[4];
        // A WndRect that does not read as a rectangle is passed over, and the members after it are
        // still handled.
        if (ReadLayoutRect(member, rect))
            SetWindowRect(rect);
    }
}

bool MEMORY_WINDOW::ReadLayoutRect(const JSON_NODE* member, int32_t rect[4])
{
    JSON_CHILDREN corners = JSON_NODE::GetChildren(member);
    if (!member || !(member->flags & kJsonArray) || corners.count != 4)
        return false;
    int32_t read[4];
    for (int32_t k = 0; k < 4; ++k) {
        // A corner no coordinate holds would convert to nothing defined.
        const double corner = JSON_NODE::GetNumber(&corners.first[k], false);
        // Written as a negated in-range test, so that a NaN, which fails both comparisons, is
        // refused too.
        if (!(corner >= -2147483648.0 && corner <= 2147483647.0))
            return false;
        read[k] = static_cast<int32_t>(corner);
    }
    // Copied only after all four corners have passed, so a refused member leaves the caller's rect
    // unchanged.
    for (int32_t k = 0; k < 4; ++k)
        rect[k] = read[k];
    return true;
}

void MEMORY_WINDOW::SaveLayout()
{
    if (!layoutLoaded)
        return;
    int32_t rect[4];
    const char* path = GetLayoutFileName();
    if (!GetWindowRect(rect) || !path || !path[0])
        return;
    // Replaced whole: a save cut short leaves the previous layout.
    TEMP_FILE saving;
    if (!saving.Open(path, "wb"))
        return;
    FILE* file = saving.file;
    std::fprintf(file, "{\n");
    std::fprintf(file, "WndRect:[%d, %d, %d, %d],\n", rect[0], rect[1], rect[2], rect[3]);
    SaveLayoutEntries(file);
    std::fprintf(file, "}\n");
    // The stream's error flag stays set once raised, so one test here also covers the subclass's
    // entries.
    if (std::ferror(file))
        saving.finalName[0] = 0;
    saving.Commit();
}

MEMORYGUI* MEMORY_WINDOW::GetOrCreateMemoryGui(MEMORY* memory, GENERICVIEWER* window)
{
    if (!memory)
        return nullptr;
    // An existing viewer is bound to the given window instead of a second one being made for the
    // same memory.
    if (MEMORYGUI* viewer = FindMemoryGui(memory)) {
        viewer->SetViewer(window);
        return viewer;
    }
    MEMORY_LOCK lock(memory);
    return new (std::nothrow) MEMORYGUI(memory, window);
}

void MEMORY_WINDOW::DrawMemoryGuis()
{
    MEMORIES_LIST* list = GetMemoriesList();
    DYN_ARRAY<MEMORYGUI*> viewers;
    // MEMORYGUI objects sit in the memories list among other types, so the type id is tested
    // before the cast. Collecting first keeps the drawing loop off the list itself, which may
    // change while a viewer draws.
    for (int32_t i = 0; list && i < list->count; ++i)
        if ((*list)[i]->GetTypeId() == MEMORYGUI::kTypeId)
            if (MEMORYGUI* viewer = static_cast<MEMORYGUI*>((*list)[i]); viewer->viewer == this)
                *viewers.Push() = viewer;
    for (MEMORYGUI* viewer : viewers)
        viewer->DrawMemoryWindow();
    DrawToasts(ImGui::GetCurrentContext());
}
