// MEMORYGUI: construction and release, the module registry, the viewer
// binding, identifier scopes, sub-windows and the drag source.
//
// The object and its memory share one module registry (type id -> module):
// the memory finds its viewer through it, the viewer its memory. A registry
// made here lives as long as the process, because the memory and every other
// module keep pointing at it.
//
// Index of this file:
// [SECTION] Process-wide lists
// [SECTION] Construction and release
// [SECTION] Viewer binding
// [SECTION] Identifier scopes
// [SECTION] Sub-windows and drag source
// [SECTION] Look-ups
#include "memory_ui/memory_gui.h"
#include "memory_ui/main_tool_window.h"

#include "core/exports.h"
#include "core/id_tree.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/static_types.h"
#include "memory_ui/desc_window.h"
#include "memory_ui/interfaceable_menu.h"
#include "memory_ui/memory_filter_window.h"
#include "memory_ui/owner_registry_entry.h"
#include "memory_ui/panel_hooks.h"
#include "memory_ui/reactivation_monitor.h"
#include "memory_ui/todo_panel.h"
#include "memory_ui/viewer_types.h"
#include "shell/ui/gui_backend.h"
#include "shell/viewer/generic_viewer.h"

#include "imgui.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

//-------------------------------------------------------------------------
// [SECTION] Process-wide lists
//-------------------------------------------------------------------------

namespace {

// Every viewer object, and the registries the viewers made. The lock is a
// leaf: nothing else is taken while it is held.
struct VIEWER_LISTS {
    std::mutex lock;
    DYN_ARRAY<MEMORYGUI*> viewers;
    DYN_ARRAY<OWNER_REGISTRY*> registries;
};

VIEWER_LISTS& Lists()
{
    // Never destroyed: the registries must outlive every memory.
    static VIEWER_LISTS* lists = new VIEWER_LISTS;
    return *lists;
}

} // namespace

void SnapshotMemoryGuis(DYN_ARRAY<MEMORYGUI*>* out)
{
    VIEWER_LISTS& lists = Lists();
    std::lock_guard<std::mutex> guard(lists.lock);
    out->count = 0;
    for (MEMORYGUI* viewer : lists.viewers)
        *out->Push() = viewer;
}

//-------------------------------------------------------------------------
// [SECTION] Construction and release
//-------------------------------------------------------------------------

MEMORYGUI::MEMORYGUI(vMEMORY::TEMPORARY_TAG tag) : vMEMORY(tag) {}

MEMORYGUI::MEMORYGUI(MEMORY* memoryObject, GENERICVIEWER* viewerWindow) : memory(memoryObject)
{
    CompleteViewerTypes();
    context.owner = this;
    moduleRecord = &MODULE_RECORD::Own();
    BuildTables();
    filterWindow = new MEMORY_FILTER_WINDOW(memory, 1);
    {
        MEMORY_LOCK guard(memory);
        flags = kViewerBuilt;
        EnterRegistry();
        IndexTypeTables(this);
        behaviourEditor = new BEHAVIOUR_EDITOR_STATE;
        menu = new INTERFACEABLE_MENU(this);
        testInputs = new CONCEPT_WINDOW_TEST_INPUTS;
        SetViewer(viewerWindow);
        reactivationMonitor = new REACTIVATION_MONITOR(memory);
        todoPanel = new TODO_PANEL(memory);
        if (MemoryUiPanelHooks().createPersona)
            persona = MemoryUiPanelHooks().createPersona(this);
    }
    VIEWER_LISTS& lists = Lists();
    std::lock_guard<std::mutex> guard(lists.lock);
    *lists.viewers.Push() = this;
}

MEMORYGUI::~MEMORYGUI()
{
    // First, and outside the memory lock: the panel waits for its
    // synchronisation step, which may be waiting for that lock.
    delete todoPanel;
    todoPanel = nullptr;
    if (nlgDemo && releaseNlgDemo)
        releaseNlgDemo(nlgDemo);
    if (demoPanels && releaseDemoPanels)
        releaseDemoPanels(demoPanels);
    nlgDemo = nullptr;
    ForgetMemoryToolWords(memory);
    // The persona leaves the module registry before the update thread could
    // call it again.
    if (persona) {
        TYPE_DESC* personaType = StaticType(ST_PEMROD);
        void* gone = persona;
        persona = nullptr;
        if (memory && personaType && personaType->destroyHook) {
            MEMORY_LOCK guard(memory);
            personaType->destroyHook(personaType, gone);
        }
    }
    {
        VIEWER_LISTS& lists = Lists();
        std::lock_guard<std::mutex> guard(lists.lock);
        const int32_t i = lists.viewers.IndexOf(this);
        if (i >= 0)
            lists.viewers.RemoveRangeOrdered(i, 1);
    }
    if (!IsValid() || !tables[0]) {
        // The memory is not live: there are no hooks to put back.
        if (reactivationMonitor)
            reactivationMonitor->hooksInstalled = false;
        delete reactivationMonitor;
        reactivationMonitor = nullptr;
        return;
    }
    // Runs while the memory lives: the elements of the tables leave the
    // memory's clusters.
    MEMORY_LOCK guard(memory);
    // No flush may find the monitor once it starts going: the pointer is
    // cleared under the change lock that every flush holds.
    // A debugger's viewer whose copy went with a reload has no memory left.
    REACTIVATION_MONITOR* monitor = nullptr;
    if (memory) {
        CS_GUARD changes(memory->changeLock);
        monitor = reactivationMonitor;
        reactivationMonitor = nullptr;
    } else {
        monitor = reactivationMonitor;
        reactivationMonitor = nullptr;
    }
    delete monitor;
    for (int32_t i = subWindows.count - 1; i >= 0; --i) {
        MEMORY_SUB_WINDOW* window = subWindows[i];
        if (window->onClose)
            window->onClose(window->user);
        delete window;
    }
    subWindows.Free();
    if (TYPE_DESC* graphType = StaticType(ST_CONCEPT_GRAPH); graphType && graphType->destroyHook)
        for (CONCEPT_GRAPH* graph : createdGraphs)
            graphType->destroyHook(graphType, graph);
    createdGraphs.Free();
    memoryGraphs.Free();
    delete behaviourEditor;
    delete menu;
    delete testInputs;
    delete actuatorEdit;
    for (int32_t t = kTableCount - 1; t >= 0; --t) {
        TYPE_TABLE* table = tables[t];
        while (table->elements.count > 0)
            table->Remove(table->elements[table->elements.count - 1]);
        delete table;
        tables[t] = nullptr;
    }
    delete filterWindow;
    // The memory's registry must not hand out this object any more.
    LeaveOwnerRegistry(this, kTypeId);
}

TYPE_DESC* MEMORYGUI::GetType() const
{
    return StaticType(ST_MEMORYGUI);
}

TYPE_TABLE* MEMORYGUI::GetTableByIndex(int32_t index)
{
    return index >= 0 && index < kTableCount ? tables[index] : nullptr;
}

void MEMORYGUI::BuildTables()
{
    const STATIC_TYPE order[kTableCount] = {ST_IM_DESC_WINDOW,   ST_CONCEPT_GRAPH_ELEM, ST_CONCEPT_GRAPH_C,
                                            ST_PROXIMITY_DATA,   ST_BEHAVIOUR,          ST_ICONCEPT_UIDATA,
                                            ST_CONCEPT_GRAPH_NETWORK_ELEM};
    for (int32_t i = 0; i < kTableCount; ++i)
        tables[i] = new TYPE_TABLE(StaticType(order[i]), TableSetSlotFlags, TableGetSlotFlags);
}

void MEMORYGUI::EnterRegistry()
{
    OWNER_REGISTRY* registry = memory->ownerRegistry;
    if (!registry || registry == NotLiveRegistry()) {
        registry = new OWNER_REGISTRY;
        registry->Insert(MEMORY::kTypeId, reinterpret_cast<uintptr_t>(memory));
        memory->ownerRegistry = registry;
        VIEWER_LISTS& lists = Lists();
        std::lock_guard<std::mutex> guard(lists.lock);
        *lists.registries.Push() = registry;
    }
    // A second viewer of the memory replaces the first.
    EnterOwnerRegistry(this, kTypeId, registry);
}

//-------------------------------------------------------------------------
// [SECTION] Viewer binding
//-------------------------------------------------------------------------

ImGuiContext* GetViewerUiContext(GENERICVIEWER* viewer)
{
    if (!viewer)
        return nullptr;
    if (!viewer->gui.HasContext())
        viewer->gui.CreateContext();
    return viewer->gui.context;
}

ImGuiContext* MEMORYGUI::SetViewer(GENERICVIEWER* viewerWindow)
{
    viewer = viewerWindow;
    context.ui = GetViewerUiContext(viewerWindow);
    return context.ui;
}

//-------------------------------------------------------------------------
// [SECTION] Identifier scopes
//-------------------------------------------------------------------------

uint32_t ScopeKeyOf(const void* object)
{
    const uint64_t bits = reinterpret_cast<uintptr_t>(object);
    return static_cast<uint32_t>(bits ^ (bits >> 32));
}

void MEMORYGUI_CONTEXT::OpenIdScope(int32_t siteNumber, uint32_t key, uint32_t* saved)
{
    *saved = runningId;
    site = siteNumber;
    runningId += key;
    ImGui::PushID(static_cast<int>(runningId + static_cast<uint32_t>(siteNumber)));
}

void MEMORYGUI_CONTEXT::CloseIdScope(uint32_t saved)
{
    runningId = saved;
    site = 0;
    ImGui::PopID();
}

namespace {

// On the same line: the formatted text in the colour, or the style's.
void SameLineTextV(const uint32_t* colour, const char* format, va_list args)
{
    char text[1024];
    std::vsnprintf(text, sizeof(text), format, args);
    ImGui::SameLine();
    ImGui::PushStyleColor(ImGuiCol_Text, colour ? *colour : ImGui::GetColorU32(ImGuiCol_Text));
    ImGui::TextUnformatted(UiText(text));
    ImGui::PopStyleColor();
}

} // namespace

void MEMORYGUI_CONTEXT::TextF(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    SameLineTextV(nullptr, format, args);
    va_end(args);
}

void MEMORYGUI_CONTEXT::TextColoredF(const uint32_t* colour, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    SameLineTextV(colour, format, args);
    va_end(args);
}

//-------------------------------------------------------------------------
// [SECTION] Sub-windows and drag source
//-------------------------------------------------------------------------

bool MEMORY_SUB_WINDOW::Draw(ImGuiContext* ui)
{
    (void)ui;
    if (preDraw)
        preDraw(this);
    if (focusRequest) {
        focusRequest = 0;
        ImGui::SetNextWindowFocus();
    }
    ImGui::PushStyleColor(ImGuiCol_WindowBg, kPanelBackground);
    bool open = true;
    if (ImGui::Begin(UiText(title.c_str()), &open, 0) && draw)
        draw(user);
    ImGui::End();
    ImGui::PopStyleColor();
    if (!open)
        closeRequest = 1;
    return !closeRequest;
}

MEMORY_SUB_WINDOW* MEMORYGUI::OpenSubWindow(void (*draw)(uintptr_t user), uintptr_t user)
{
    for (MEMORY_SUB_WINDOW* window : subWindows)
        if (window->draw == draw && window->user == user) {
            window->focusRequest = 1;
            return window;
        }
    auto* window = new MEMORY_SUB_WINDOW;
    window->draw = draw;
    window->user = user;
    *subWindows.Push() = window;
    return window;
}

void MEMORYGUI::UpdateDragSource()
{
    if (dragSource && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) {
        const ImVec2 mouse = ImGui::GetIO().MousePos;
        dragSource->x = mouse.x;
        dragSource->y = mouse.y;
    } else {
        dragSource = nullptr;
    }
}

//-------------------------------------------------------------------------
// [SECTION] Look-ups
//-------------------------------------------------------------------------

MEMORYGUI* FindMemoryGui(vMEMORY* object)
{
    return static_cast<MEMORYGUI*>(vMEMORY::FindMemoryGui(object));
}

vMEMORY* FindPersonalMemory(vMEMORY* object)
{
    constexpr uint32_t kPersonalMemoryId = 0xB2B1A51D; // Crc32("PERSONAL_MEMORY")
    return vMEMORY::FindModule(object, kPersonalMemoryId);
}
