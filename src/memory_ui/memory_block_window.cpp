// The body of the memory window: the count line with the block check box and
// its tooltip, the options button, the text filter, the filter options and
// the list of matching entities.
//
// The block box shows whether the memory is blocked for writing (block kind,
// bits 6-10 of its options). A click blocks it with kind 2 and
// kManualBlockReason; a memory keeps its first block reason, so the box
// never unblocks. Memories copied by the process debugger are read-only:
// the box and the options stay, but nothing is written to the memory.
//
// Index of this file:
// [SECTION] Block box
// [SECTION] Options
// [SECTION] Body
#include "memory_ui/memory_filter_window.h"

#include "memory/model/access_struct.h"
#include "memory/model/core_types.h"
#include "memory/model/memory.h"
#include "memory/model/similarity.h"
#include "memory_ui/memory_gui.h"
#include "shell/ui/gui_backend.h"
#include "shell/ui/param_widgets.h"

#include "imgui.h"

#include <cstdio>

//-------------------------------------------------------------------------
// [SECTION] Block box
//-------------------------------------------------------------------------

namespace {

constexpr uint32_t kBlockRed = 0xff1c1cbb;
constexpr uint32_t kBlockMark = 0xffffff44;

USER* UserOf(ACCESS_STRUCT_t* access)
{
    return access ? AsUser(access->Get()) : nullptr;
}

// The tooltip of the block box, by the memory's block state.
void DrawBlockTooltip(MEMORY* memory, MEMORYGUI* viewer, USER* holder, bool holderIsOwnUser)
{
    ImGui::BeginTooltip();
    const int32_t kind = memory->GetBlockKind();
    char line[320];
    if (kind != 0) {
        ImGui::TextUnformatted(UiText("La m\xE9moire est actuellement bloqu\xE9" "e,"));
        switch (kind) {
        case 1:
            if (holder && viewer)
                viewer->context.ConceptButton(holder);
            else
                ImGui::TextUnformatted("'Unknown user'");
            ImGui::SameLine();
            ImGui::TextUnformatted(UiText("est en train d'\xE9" "crire dedans..."));
            break;
        case 2:
            std::snprintf(line, sizeof(line), "pour la raison suivante : %s",
                          memory->blockReason ? memory->blockReason : "NULL");
            ImGui::TextUnformatted(UiText(line));
            break;
        case -1:
            ImGui::TextUnformatted(UiText("la connexion a \xE9t\xE9 interdite par le serveur (apr\xE8s avoir \xE9t\xE9 "
                                          "autoris\xE9" "e)."));
            break;
        case -2:
            ImGui::TextUnformatted(UiText("le server ne peut cr\xE9" "er le lockfile..."));
            break;
        default:
            std::snprintf(line, sizeof(line), "pour une raison inconnue (%d)...", kind);
            ImGui::TextUnformatted(line);
            break;
        }
    } else if (holderIsOwnUser) {
        ImGui::TextUnformatted(UiText("Vous bloquez actuellement la m\xE9moire"));
    } else {
        ImGui::TextUnformatted(UiText("Les modifications de la m\xE9moire peuvent \xEAtre enregistr\xE9" "es"));
    }
    ImGui::EndTooltip();
}

void DrawBlockBox(MEMORY* memory, MEMORYGUI* viewer, float windowWidth)
{
    ImGui::SameLine(windowWidth - 50.0f);
    USER* holder = UserOf(memory->lockHolderAccess);
    USER* ownUser = UserOf(memory->userAccess);
    const bool holderIsOwnUser = holder && holder == ownUser;
    const bool blink = holderIsOwnUser && (memory->GetMemoryTime() & 1);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, blink ? kBlockRed : ImGui::GetColorU32(ImGuiCol_FrameBg));
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, kBlockRed);
    ImGui::PushStyleColor(ImGuiCol_CheckMark, kBlockMark);
    bool blocked = memory->GetBlockKind() != 0;
    const bool clicked = ImGui::Checkbox("##BlockMemory", &blocked);
    ImGui::PopStyleColor(3);
    // A debugger copy is not written to.
    if (clicked && !(memory->internalFlags & kMemoryNoLock))
        memory->SetBlockReason(2, kManualBlockReason);
    if (ImGui::IsItemHovered())
        DrawBlockTooltip(memory, viewer, holder, holderIsOwnUser);
}

//-------------------------------------------------------------------------
// [SECTION] Options
//-------------------------------------------------------------------------

void OptionBox(MEMORY_FILTER_WINDOW* window, const char* label, const char* idName, uint32_t bit)
{
    char text[128];
    std::snprintf(text, sizeof(text), "%s##%p%s", label, static_cast<void*>(&window->settings), idName);
    unsigned int value = window->settings;
    if (ImGui::CheckboxFlags(text, &value, bit))
        window->settings = value;
}

void DrawOptions(MEMORY_FILTER_WINDOW* window)
{
    const uint32_t before = window->settings;
    OptionBox(window, "Show concepts", "DisplayConcepts", kFilterConcepts);
    OptionBox(window, "Show internal concepts", "DisplayHidden", kFilterHidden);
    OptionBox(window, "Show emotional words", "ShowEmotionalWords", kFilterEmotions);
    OptionBox(window, "Show word snippets", "DisplaySnippets", kFilterSnippets);
    OptionBox(window, "Filter Depth", "FilterDepth", kFilterDepth);
    if (window->settings & kFilterDepth) {
        // The bounds apply at the next rebuild: moving a slider alone does not
        // rebuild.
        const float highest = static_cast<float>(window->memory->highestLevel);
        ImGui::TextUnformatted("Min depth :");
        ImGui::SameLine();
        ImGui::SliderFloat("##sliderMinDepth", &window->minLevel, 0.0f, highest, "%.0f");
        ImGui::TextUnformatted("Max depth :");
        ImGui::SameLine();
        ImGui::SliderFloat("##sliderMaxDepth", &window->maxLevel, 0.0f, highest, "%.0f");
    }
    OptionBox(window, "Show only actions", "ShowOnlyActions", kFilterOnlyActions);
    if (window->settings & kFilterOnlyActions) {
        ImGui::Indent();
        OptionBox(window, "Only ontological", "ShowActionsOnto", kFilterOntological);
        OptionBox(window, "Without object", "ShowActionsWithoutObject", kFilterWithoutObject);
        OptionBox(window, "With object", "ShowActionsWithObject", kFilterWithObject);
        ImGui::Unindent();
    }
    if (window->settings != before)
        window->settings |= kFilterRebuild;
    ImGui::Text("Distance Cache size = %dko", DistanceCacheBytes(window->memory) / 1024);
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Body
//-------------------------------------------------------------------------

void DrawMemoryBlockWindow(MEMORY_FILTER_WINDOW* window, ImGuiContext* ui, float width)
{
    MEMORY* memory = window->memory;
    if (!memory)
        return;
    MEMORYGUI* viewer = FindMemoryGui(memory);
    window->RefreshResults();

    ImGui::Text("Filter:(%d)", window->results.count);
    const float windowWidth = ImGui::GetWindowWidth();
    DrawBlockBox(memory, viewer, windowWidth);
    ImGui::SameLine(windowWidth - 35.0f);
    const bool optionsShown = (window->settings & kFilterOptionsShown) != 0;
    if (DrawButton(ui, optionsShown ? " - " : " + "))
        window->settings ^= kFilterOptionsShown;

    ImGui::SetNextItemWidth(-1.0f);
    if (InputTextAnsi("####filterConceptList", window->filter.text, TEXT_FILTER::kTextSize))
        window->filter.Parse();
    const ImVec2 boxMin = ImGui::GetItemRectMin(), boxMax = ImGui::GetItemRectMax();
    window->filterBox[0] = boxMin.x;
    window->filterBox[1] = boxMin.y;
    window->filterBox[2] = boxMax.x;
    window->filterBox[3] = boxMax.y;
    window->filterEditing = ImGui::IsItemActive();
    if (window->settings & kFilterOptionsShown)
        DrawOptions(window);

    if (ImGui::BeginChild("ObjectList", ImVec2(0.95f * width, 0.0f), true)) {
        // Only the visible rows are drawn; the clipper keeps the space of
        // the others so that scrolling stays right on long lists.
        ImGuiListClipper clipper;
        clipper.Begin(window->results.count);
        while (clipper.Step())
            for (int32_t row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
                INTERFACEABLE::CLUSTER* cluster = window->results[row];
                const bool live = cluster && cluster->members.count > 0 && cluster->memory == memory;
                if (!live) {
                    ImGui::Dummy(ImVec2(0.0f, ImGui::GetFrameHeight()));
                    continue;
                }
                INTERFACEABLE* first = cluster->members[0];
                if (viewer)
                    viewer->context.ConceptButton(first, cluster->name.c_str());
                else
                    ImGui::TextUnformatted(UiText(cluster->name.c_str()));
            }
        clipper.End();
    }
    ImGui::EndChild();
}
