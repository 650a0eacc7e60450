// MEMORYGUI::DrawMemoryWindow: the memory viewer's frame, drawn once per UI
// frame for every viewer bound to the window being drawn. In this order: the
// memory window (filter and block), the description windows, the floating
// sub-windows, the panels the chords switch on, the element context menu and
// its pending command.
//
// The frame runs under the memory's lock. The wait for it is bounded: a
// window whose memory is held elsewhere (the vote window holds its memory for
// its whole life) skips the memory's frame and asks for another one, rather
// than freeze. A memory copied by the process debugger takes no lock.
//
// Index of this file:
// [SECTION] Chord panels
// [SECTION] Description windows
// [SECTION] The frame
#include "memory_ui/memory_gui.h"

#include "core/log.h"
#include "memory/engine/memory_load_save.h"
#include "memory/model/access_struct.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory_ui/desc_window.h"
#include "memory_ui/frame_memory_take.h"
#include "memory_ui/interfaceable_menu.h"
#include "memory_ui/memory_filter_window.h"
#include "memory_ui/memory_font.h"
#include "memory_ui/panel_hooks.h"
#include "memory_ui/shortcuts.h"
#include "platform/thread.h"
#include "shell/ui/gui_backend.h"
#include "shell/viewer/generic_viewer.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <atomic>

namespace {

// The longest a frame waits for its memory; a frame that shows new input (a
// click, a key, a character) waits longer, since the input would be lost with
// the frame.
constexpr uint32_t kMemoryFrameLockWaitMs = 100;
constexpr uint32_t kMemoryInputFrameLockWaitMs = 2000;

//-------------------------------------------------------------------------
// [SECTION] Chord panels
//-------------------------------------------------------------------------

uint32_t EmptyThread(void* argument)
{
    (void)argument;
    return 0;
}

// A chord that toggles a process-wide switch, then the switch's panel.
void SwitchedPanel(MEMORY_CHORD chord, std::atomic<int32_t>& shown, ImGuiContext* ui, void (*draw)(MEMORYGUI*),
                   MEMORYGUI* viewer)
{
    if (MemoryChord(chord).IsPressed(ui))
        shown.store(!shown.load());
    if (shown.load() && draw)
        draw(viewer);
}

void DrawDevelopmentPanels(MEMORYGUI* viewer, ImGuiContext* ui)
{
    MEMORY_UI_PANEL_HOOKS& hooks = MemoryUiPanelHooks();
    MEMORY* memory = viewer->memory;
    // Each persona loads its pictures on its viewer's first frame, into
    // that viewer's GL context (the hook does nothing once they are loaded).
    if (hooks.loadPersonaImages)
        hooks.loadPersonaImages(viewer, viewer->viewer ? &viewer->viewer->device : nullptr);

    if (MemoryChord(kChordThread).IsPressed(ui))
        if (platform::THREAD* thread = platform::CreateThread(EmptyThread, nullptr))
            platform::Release(thread);

    const bool userResolved = memory->userAccess && memory->userAccess->Get();
    if (userResolved && !(memory->internalFlags & kMemoryNoLock)) {
        if (MemoryChord(kChordTodo).IsPressed(ui))
            viewer->todoPanelBits ^= 0x10;
        if (hooks.drawTodoPanel)
            hooks.drawTodoPanel(viewer);
    }

    if (MemoryChord(kChordPersona).IsPressed(ui))
        viewer->personaShown = !viewer->personaShown;
    if (viewer->personaShown && hooks.drawPersonaPanel)
        hooks.drawPersonaPanel(viewer);

    if (MemoryChord(kChordJunk).IsPressed(ui) && hooks.startJunkFiller)
        hooks.startJunkFiller(memory);

    MEMORY_CHORD_SWITCHES& switches = MemoryChordSwitches();
    if (MemoryChord(kChordNluDebug).IsPressed(ui))
        switches.nluDebug.store(!switches.nluDebug.load());
    if (switches.nluDebug.load() && hooks.drawDialogDebugWindow)
        hooks.drawDialogDebugWindow(memory);

    if (MemoryChord(kChordBehaviour).IsPressed(ui))
        viewer->behaviourEditor->shown = !viewer->behaviourEditor->shown;
    if (viewer->behaviourEditor->shown && hooks.drawBehaviourEditor)
        hooks.drawBehaviourEditor(viewer, ui);

    SwitchedPanel(kChordNlg, switches.nlgDemo, ui, hooks.drawNlgDemo, viewer);

    if (MemoryChord(kChordAudio).IsPressed(ui))
        viewer->flags ^= kViewerAudioShown;
    if ((viewer->flags & kViewerAudioShown) && hooks.drawAudioDiagnosis)
        hooks.drawAudioDiagnosis(viewer, ui);

    SwitchedPanel(kChordVersions, switches.memoryVersions, ui, hooks.drawMemoryInfo, viewer);
}

//-------------------------------------------------------------------------
// [SECTION] Description windows
//-------------------------------------------------------------------------

void PlaceDescWindow(IM_DESC_WINDOW* window)
{
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    if (window->windowFlags & kDescCentre) {
        ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
        window->windowFlags &= ~kDescCentre;
    } else if (window->x != 0.0f || window->y != 0.0f) {
        ImGui::SetNextWindowPos(ImVec2(window->x, window->y), ImGuiCond_Always, ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(display.x - window->x, 0.0f), ImGuiCond_Always);
        window->x = window->y = 0.0f;
    } else if (window->windowFlags & kDescFocusOnce) {
        ImGui::SetNextWindowFocus();
        window->windowFlags &= ~kDescFocusOnce;
    }
    if (window->windowFlags & kDescKeepFocus)
        ImGui::SetNextWindowFocus();
}

bool HoldsOnlyViewerMembers(const INTERFACEABLE::CLUSTER* cluster, const MEMORYGUI* viewer)
{
    for (INTERFACEABLE* member : cluster->members)
        if (member && member->owner != viewer)
            return false;
    return true;
}

void DeleteViewerMembers(IM_DESC_WINDOW* window, MEMORYGUI* viewer)
{
    DYN_ARRAY<INTERFACEABLE*> members;
    if (window->cluster)
        for (INTERFACEABLE* member : window->cluster->members)
            if (member && member != window)
                *members.Push() = member;
    for (INTERFACEABLE* member : members)
        vMEMORY::DeleteElement(viewer, member, member->GetType());
    vMEMORY::DeleteElement(viewer, window, window->GetType());
}

void DrawDescWindows(MEMORYGUI* viewer)
{
    TYPE_TABLE* table = viewer->tables[MEMORYGUI::kTableDescWindow];
    for (int32_t i = table->elements.count - 1; i >= 0; --i) {
        // A description may destroy elements, windows with them.
        if (i >= table->elements.count)
            continue;
        auto* window = static_cast<IM_DESC_WINDOW*>(table->elements[i]);
        // The element has gone: nothing but the viewer's own members (the
        // window, the concept window's UI data and closest-concepts list)
        // is left in its cluster; they all go.
        if (!window->cluster || HoldsOnlyViewerMembers(window->cluster, viewer)) {
            DeleteViewerMembers(window, viewer);
            continue;
        }
        if (!(window->windowFlags & kDescShown))
            continue;
        const uint32_t colour = INTERFACEABLE::GetColor(window);
        ImGui::PushStyleColor(ImGuiCol_Border, colour);
        ImGui::PushStyleColor(ImGuiCol_TitleBg, colour);
        ImGui::PushStyleColor(ImGuiCol_TitleBgActive, colour);
        ImGui::PushStyleColor(ImGuiCol_TitleBgCollapsed, colour);
        ImGui::PushStyleColor(ImGuiCol_ScrollbarGrab, 0xff000000u);
        PlaceDescWindow(window);
        bool open = true;
        if (ImGui::Begin(UiText(window->title), &open, 0)) {
            window->windowFlags |= kDescDrawn;
            DrawDescription(window);
        }
        ImGui::End();
        ImGui::PopStyleColor(5);
        if (!open && i < table->elements.count && table->elements[i] == window)
            vMEMORY::DeleteElement(viewer, window, window->GetType());
    }
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] The frame
//-------------------------------------------------------------------------

void MEMORYGUI::DrawMemoryWindow()
{
    ImGuiContext* ui = ImGui::GetCurrentContext();
    if (!memory || !ui || !tables[0])
        return;
    const bool debuggerCopy = (memory->internalFlags & kMemoryNoLock) != 0;
    MEMORY_LOCK lock(memory, kMemoryStopping,
                     viewer && viewer->gui.FrameShowsNewInput() ? kMemoryInputFrameLockWaitMs : kMemoryFrameLockWaitMs,
                     FrameMemoryTake(viewer));
    if (!lock.Held() && !debuggerCopy) {
        // The chords read below are not read in this frame: the next one
        // shows their keys again. A click waits for the window to be back.
        if (viewer) {
            viewer->gui.ShowKeysAgainNextFrame();
            viewer->gui.NoteWindowsNotDrawn(false);
            viewer->MarkUiDirty();
        }
        return;
    }
    MEMORY_UI_PANEL_HOOKS& hooks = MemoryUiPanelHooks();
    if (hooks.installDisplayCallbacks)
        hooks.installDisplayCallbacks(viewer ? &viewer->device : nullptr);
    MEMORY_FONT_SCOPE font(this);
    UpdateDragSource();

    // The memory window, unless another tool draws its own filter window.
    if (!drawnFilterWindow || (drawnFilterWindow->settings & kFilterBuiltByViewer)) {
        if (MemoryWindowChord().IsPressed(ui)) {
            filterWindow->settings ^= kFilterShown;
            filterWindow->SaveConfig();
        }
        if (filterWindow->settings & kFilterShown) {
            float x = 0.0f;
            filterWindow->Draw(ui, "Memory", nullptr, &x, kMemoryWindowWidthRequest);
        }
    }

    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 7.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.5f);
    DrawDescWindows(this);
    for (int32_t i = subWindows.count - 1; i >= 0; --i) {
        MEMORY_SUB_WINDOW* window = subWindows[i];
        if (window->Draw(ui))
            continue;
        if (window->onClose)
            window->onClose(window->user);
        delete window;
        subWindows.RemoveAtSwap(i);
    }
    for (void* window : tables[kTableDescWindow]->elements)
        static_cast<IM_DESC_WINDOW*>(window)->windowFlags &= ~kDescDrawn;
    // The lexicon's word popup, opened from its pieces' and forms' editors.
    if (hooks.drawWordContextMenu)
        hooks.drawWordContextMenu(this);

    // What "Crash" does is ours to choose: it must neither crash the process
    // nor damage stored data, so it only says it was pressed.
    if (MemoryChord(kChordCrash).IsPressed(ui))
        LogPrintf("Memory viewer: the \"Crash\" chord is listed but does nothing\n");
    if (MemoryChord(kChordLapseTest).IsPressed(ui))
        lapseTestShown = !lapseTestShown;
    if (lapseTestShown && hooks.drawLapseTest)
        hooks.drawLapseTest(this);
    if (MemoryChord(kChordPause).IsPressed(ui))
        static_cast<MEMORY_INTERFACE*>(memory)->SetPaused((memory->internalFlags & kMemoryRunning) ? 1 : 0);
    if (IsDevelopmentTree())
        DrawDevelopmentPanels(this, ui);

    if (menu->target) {
        if (ImGui::IsMouseReleased(ImGuiMouseButton_Right) && !(flags & kViewerConceptHover))
            menu->Clear();
        else if (hooks.drawInterfaceableMenu)
            hooks.drawInterfaceableMenu(this, ui);
    }
    flags &= ~kViewerConceptHover;
    if (hooks.runPendingCommand)
        hooks.runPendingCommand(this);
    ImGui::PopStyleVar(2);
}
