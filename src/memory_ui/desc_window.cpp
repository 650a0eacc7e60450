// Description windows: the IM_DESC_WINDOW element, its opening by the viewer
// (MEMORYGUI::OpenDescWindow) and the drawing of an element's description.
//
// Index of this file:
// [SECTION] IM_DESC_WINDOW
// [SECTION] Opening
// [SECTION] Description
#include "memory_ui/desc_window.h"

#include "memory/engine/least_type.h"
#include "memory/model/element_create.h"
#include "memory/model/static_types.h"
#include "memory_ui/memory_gui.h"
#include "shell/ui/gui_backend.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <atomic>
#include <cstdio>
#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] IM_DESC_WINDOW
//-------------------------------------------------------------------------

namespace {

std::atomic<int32_t> g_descWindowSerial{0};

// The descriptor once the viewer completed it with this class's size.
TYPE_DESC* DescWindowType()
{
    return DescOfSize<IM_DESC_WINDOW>(StaticType(ST_IM_DESC_WINDOW));
}

} // namespace

IM_DESC_WINDOW::IM_DESC_WINDOW(vMEMORY* owner) : INTERFACEABLE(owner), serial(g_descWindowSerial.fetch_add(1)) {}

TYPE_DESC* IM_DESC_WINDOW::GetType() const
{
    return StaticType(ST_IM_DESC_WINDOW);
}

void IM_DESC_WINDOW::Open(INTERFACEABLE* element, const char* name)
{
    OnOpen();
    if (!element)
        return;
    const TYPE_DESC* type = element->GetType();
    // The hidden suffix keeps two windows apart: a long name is cut, never it.
    char suffix[128];
    std::snprintf(suffix, sizeof(suffix), "(%s)##%d%p", type && type->name ? type->name : "", serial,
                  static_cast<void*>(this));
    const int room = static_cast<int>(sizeof(title) - std::strlen(suffix) - 2);
    std::snprintf(title, sizeof(title), "%.*s %s", room > 0 ? room : 0, name ? name : "", suffix);
    INTERFACEABLE::Attach(element, this, 1);
    INTERFACEABLE::SetColor(this, INTERFACEABLE::GetColor(element));
}

IM_DESC_WINDOW* IM_DESC_WINDOW::Create(vMEMORY* owner)
{
    return CreateElement<IM_DESC_WINDOW>(DescWindowType(), owner);
}

IM_DESC_WINDOW* IM_DESC_WINDOW::GetInterface(INTERFACEABLE* element)
{
    if (!element || !element->cluster)
        return nullptr;
    return static_cast<IM_DESC_WINDOW*>(INTERFACEABLE::CLUSTER::FindMember(element->cluster, DescWindowType()));
}

IM_DESC_WINDOW* IM_DESC_WINDOW::Cast(INTERFACEABLE* element)
{
    if (element && element->GetType() == DescWindowType())
        return static_cast<IM_DESC_WINDOW*>(element);
    return GetInterface(element);
}

//-------------------------------------------------------------------------
// [SECTION] Opening
//-------------------------------------------------------------------------

namespace {

// The element's name; null for an element that has none (no cluster and no
// description of its own), which is told apart from an empty name.
const char* NameOrNull(INTERFACEABLE* element)
{
    if (element->cluster)
        return element->cluster->name.c_str();
    const char* description = element->GetDescription();
    return description == kNoDescription ? nullptr : description;
}

// Inside a UI frame of the context: the library's window calls may run.
bool InFrame(ImGuiContext* ui)
{
    return ui && ImGui::GetCurrentContext() == ui && ui->WithinFrameScope;
}

} // namespace

IM_DESC_WINDOW* MEMORYGUI::OpenDescWindow(INTERFACEABLE* element, int keepHidden, float x, float y)
{
    if (!element)
        return nullptr;
    IM_DESC_WINDOW* window = IM_DESC_WINDOW::GetInterface(element);
    if (window) {
        if (InFrame(context.ui))
            ImGui::SetWindowFocus(UiText(window->title));
        if (!keepHidden)
            window->windowFlags |= kDescShown;
        if (x >= 0.0f) {
            window->x = x;
            window->y = y;
        }
    } else {
        window = IM_DESC_WINDOW::Create(this);
        if (!window)
            return nullptr;
        const char* name = NameOrNull(element);
        char fallback[64];
        if (!name) {
            const TYPE_DESC* type = element->GetType();
            std::snprintf(fallback, sizeof(fallback), "%s(%p)", type && type->name ? type->name : "",
                          static_cast<void*>(element));
            name = fallback;
        }
        window->Open(element, name);
        INTERFACEABLE::SetColor(element, INTERFACEABLE::ComputeColor(element, 0.0f, kElementColourSaturation));
        if (!keepHidden)
            window->windowFlags |= kDescShown | kDescCentre;
        if (x >= 0.0f) {
            window->x = x;
            window->y = y;
        } else {
            const float displayWidth = context.ui ? context.ui->IO.DisplaySize.x : 0.0f;
            window->x = displayWidth * 0.5f;
            window->y = 15.0f * static_cast<float>(tables[kTableDescWindow]->elements.count);
        }
    }
    for (const MEMORYGUI_HOOK& hook : context.openHooks)
        hook.function(element, hook.user);
    return window;
}

//-------------------------------------------------------------------------
// [SECTION] Description
//-------------------------------------------------------------------------

void DrawDescription(INTERFACEABLE* element)
{
    INTERFACEABLE::CLUSTER* cluster = INTERFACEABLE::GetCluster(element);
    TYPE_DESC* clusterType = StaticType(ST_CLUSTER);
    if (cluster && clusterType && clusterType->displayHook)
        clusterType->displayHook(cluster);
}
