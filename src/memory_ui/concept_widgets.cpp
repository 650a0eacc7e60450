// Concept widgets: the five small widgets through which every panel of the
// memory viewer shows an element (a button that reads as its name in its
// colour, the button above a dot, the dot alone, coloured text, a tree
// node). Each opens an identifier scope keyed by the element, so that two
// widgets of two elements never share an identifier.
#include "memory_ui/memory_gui.h"

#include "memory_ui/desc_window.h"
#include "shell/ui/gui_backend.h"
#include "shell/ui/param_widgets.h"

#include "imgui.h"

namespace {

uint32_t WithAlpha(uint32_t colour, int32_t alpha)
{
    const uint32_t a = static_cast<uint32_t>(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
    return (colour & 0x00FFFFFFu) | (a << 24);
}

} // namespace

bool MEMORYGUI_CONTEXT::ConceptButton(INTERFACEABLE* element, const char* text, INTERFACEABLE* colourSource,
                                      int32_t alpha)
{
    if (!element)
        return false;
    ID_SCOPE scope(this, kSiteConceptButton, ScopeKeyOf(element));
    BUTTON_DESC_t desc;
    desc.label = text ? text : INTERFACEABLE::GetName(element);
    desc.textColour = WithAlpha(INTERFACEABLE::GetColor(colourSource ? colourSource : element), alpha);
    desc.hasTextColour = 1;
    // Fully transparent: the button shows as coloured text.
    desc.buttonColour = 0;
    desc.hasButtonColour = 1;
    ImGui::AlignTextToFramePadding();
    // Drawn into the frame being built, whichever window the viewer is bound
    // to (a toast shows concepts of any memory).
    const bool pressed = ButtonFromDesc(nullptr, desc);
    ELEMENT_HOVER_EVENT event;
    event.element = element;
    event.hovered = ImGui::IsItemHovered();
    event.pressed = pressed;
    event.opensOnClick = 1;
    owner->HandleElementHover(event);
    if (pressed)
        owner->pickedConcept = element;
    return pressed;
}

int32_t MEMORYGUI_CONTEXT::ConceptButtonWithIcon(INTERFACEABLE* element, ImVec2 position, float radius,
                                                 int32_t segments)
{
    if (!element)
        return 0;
    ConceptDot(element, position, radius, 1, nullptr, segments, 1);
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(ImVec2(position.x, position.y - (ImGui::GetFontSize() + radius + 2.0f)));
    ConceptButton(element, nullptr, nullptr, 255);
    ImGui::SetCursorScreenPos(cursor);
    return 0;
}

int32_t MEMORYGUI_CONTEXT::ConceptDot(INTERFACEABLE* element, ImVec2 centre, float radius, int filled,
                                      const uint32_t* colour, int32_t segments, int hoverOff)
{
    if (!element)
        return 0;
    ID_SCOPE scope(this, kSiteConceptDot, ScopeKeyOf(element));
    uint32_t shown = colour ? *colour : INTERFACEABLE::GetColor(element);
    if (!hoverOff) {
        const ImVec2 mouse = ImGui::GetIO().MousePos;
        const float dx = mouse.x - centre.x, dy = mouse.y - centre.y;
        ELEMENT_HOVER_EVENT event;
        event.element = element;
        event.hovered = dx * dx + dy * dy < radius * radius;
        event.colour = &shown;
        event.opensOnClick = 1;
        owner->HandleElementHover(event);
    }
    ImDrawList* list = ImGui::GetWindowDrawList();
    if (filled)
        list->AddCircleFilled(centre, radius, shown, segments);
    else
        list->AddCircle(centre, radius, shown, segments, 1.0f);
    return 0;
}

int32_t MEMORYGUI_CONTEXT::ConceptText(INTERFACEABLE* element, const char* text)
{
    if (!element)
        return 0;
    ID_SCOPE scope(this, kSiteConceptText, ScopeKeyOf(element));
    ImGui::PushStyleColor(ImGuiCol_Text, INTERFACEABLE::GetColor(element));
    ImGui::TextUnformatted(UiText(text ? text : INTERFACEABLE::GetName(element)));
    ImGui::PopStyleColor();
    return 0;
}

bool MEMORYGUI_CONTEXT::ConceptTreeNode(const char* label, INTERFACEABLE* element, int32_t flags)
{
    if (!element)
        return false;
    // The scope's identifier is the node's own: an open node pushes it for
    // its children until the caller's TreePop.
    const uint32_t id = runningId + ScopeKeyOf(element) + static_cast<uint32_t>(kSiteConceptTreeNode);
    const bool open = ImGui::TreeNodeEx(reinterpret_cast<const void*>(static_cast<uintptr_t>(id)), flags, "%s",
                                        UiText(label ? label : ""));
    ELEMENT_HOVER_EVENT event;
    event.element = element;
    event.hovered = ImGui::IsItemHovered();
    event.opensOnClick = 1;
    owner->HandleElementHover(event);
    // Dragged out of the node: the description window tears off and follows
    // the mouse (MEMORYGUI::UpdateDragSource).
    if (event.hovered && ImGui::IsMouseDragging(ImGuiMouseButton_Left) && !owner->dragSource)
        owner->dragSource = owner->OpenDescWindow(element, 0, -1.0f, -1.0f);
    return open;
}
