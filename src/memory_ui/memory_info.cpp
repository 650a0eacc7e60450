// "Memory Info": see memory_info.h.
//
// The build lines read the program's own file: the build number is the first
// four bytes of its build identifier and the build time its file's
// modification time. The memory and the viewer are parts of one program, so
// both lines name the same build.
//
// Index of this file:
// [SECTION] Update elements
// [SECTION] Window
#include "memory_ui/memory_info.h"

#include "core/string_format.h"
#include "memory/engine/time_interval.h"
#include "memory/model/core_types.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"
#include "memory/model/type_registry.h"
#include "memory_ui/memory_gui.h"
#include "memory_ui/panel_hooks.h"
#include "platform/modules.h"
#include "shell/ui/gui_backend.h"
#include "shell/viewer/generic_viewer.h"
#include "voting/plots/memory_activity_series.h"

#include "imgui.h"

#include <cstdio>
#include <memory>

//-------------------------------------------------------------------------
// [SECTION] Update elements
//-------------------------------------------------------------------------

const void* CollectUpdateElements(MEMORY* memory, MEMORY_UPDATE* update)
{
    if (!memory || !update)
        return nullptr;
    // An existing list is returned as it stands, so an element that joins the update later does
    // not show up in it.
    if (update->elementList)
        return update->elementList;
    // The list is allocated before any element is tested. An update that created nothing therefore
    // keeps an empty list, which spares the next frame the walk through the tables and lets
    // DrawUpdateElements dereference the pointer.
    update->elementList = new DYN_ARRAY<INTERFACEABLE*>;
    for (TYPE_TABLE* table : memory->tables) {
        // The elements are stored as void pointers and cast to INTERFACEABLE below, so a table
        // that is not of an element type has to be left out here.
        if (!table || !table->type || !table->type->AsElementType())
            continue;
        for (void* element : table->elements) {
            auto* member = static_cast<INTERFACEABLE*>(element);
            if (member->currentUpdate == update && member->IsWrittenWithCluster() && !member->PinsCluster())
                *update->elementList->Push() = member;
        }
    }
    return update->elementList;
}

//-------------------------------------------------------------------------
// [SECTION] Window
//-------------------------------------------------------------------------

namespace {

// Colours (packed 0xAABBGGRR).
constexpr uint32_t kRunningColour = 0xFF00FF00u;
// Red is the lowest byte: 0xFF33B2FF is alpha FF, blue 33, green B2, red FF, an orange.
constexpr uint32_t kStoppedColour = 0xFF33B2FFu;
constexpr uint32_t kPlainColour = 0xFFFFFFFFu;

// The timing plot's state, shared by every window of the process.
PLOT_STATE& TimingPlot()
{
    static PLOT_STATE state;
    // The comma expression sets the flags during the first call only. Later calls return the same
    // state with whatever the plot has changed in it since.
    static const bool made = (state.flags = 0x81, true);
    (void)made;
    return state;
}

void DrawBuildLine(const char* what, const void* code)
{
    // Starts at zero so that the line prints defined values even if the look-up fills nothing in.
    platform::MODULE_BUILD_INFO build{0, 0};
    platform::ModuleBuildInfo(code, &build);
    TIME_RECORD when;
    LocalTimeRecord(&when, build.buildTime);
    char line[160];
    // Months count from 0 and years from 1900, so month 0 of year 124 prints as 01/2024. The text
    // is Windows-1252 (\xE0 is an accented a) and passes through UiText before ImGui gets it.
    std::snprintf(line, sizeof(line), "Build %s %u du %02d/%02d/%d \xE0 %02dh%02d:%02d", what, build.buildNumber, when.dayOfMonth, when.month + 1, when.years + 1900,
                  when.hours, when.minutes, when.seconds);
    ImGui::TextUnformatted(UiText(line));
}

void ColouredUiText(uint32_t colour, const char* text)
{
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    ImGui::TextUnformatted(UiText(text));
    ImGui::PopStyleColor();
}

void DrawTitleEditor(MEMORY_UPDATE* update)
{
    // An update without title gets an empty one to edit.
    if (update->text.text.count == 0)
        update->text.Assign("", 0);
    ImGui::TextUnformatted("Titre");
    char title[kUpdateTitleSize];
    // The buffer is refilled from the record each frame and holds 127 characters and the
    // terminator. A longer title is cut in the buffer, but the record keeps its full text until an
    // edit is written back.
    std::snprintf(title, sizeof(title), "%s", update->text.c_str());
    char id[48];
    std::snprintf(id, sizeof(id), "##title%p", static_cast<void*>(update));
    // The title goes in as an argument of "%s", so a percent sign typed by the user stays plain
    // text.
    if (InputTextAnsi(id, title, sizeof(title)))
        SetFormattedMember(update->text, "%s", title);
    // ImGui shows only what precedes "##". The address after it keeps the buttons of several open
    // updates apart.
    std::snprintf(id, sizeof(id), "Back##%p", static_cast<void*>(update));
    if (ImGui::Button(id))
        update->flags &= ~kUpdateTitleEdit;
}

void DrawUpdateElements(MEMORY* memory, MEMORYGUI* viewer, MEMORY_UPDATE* update)
{
    // Called for its side effect: it makes sure elementList exists before the next line
    // dereferences it. This needs a non-null memory and update, which DrawMemoryInfo and the table
    // walk provide.
    CollectUpdateElements(memory, update);
    const DYN_ARRAY<INTERFACEABLE*>& elements = *update->elementList;
    char line[96];
    std::snprintf(line, sizeof(line), "Objets cr\xE9\xE9s \xE0 cette version (%d) :", elements.count);
    ImGui::TextUnformatted(UiText(line));
    // Measured from the right edge of the content: with an edge at 400, the button starts at x =
    // 360.
    ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - 40.0f);
    char id[48];
    std::snprintf(id, sizeof(id), "Edit##%p", static_cast<void*>(update));
    if (ImGui::Button(id))
        update->flags |= kUpdateTitleEdit;
    ImGui::Indent();
    for (INTERFACEABLE* element : elements) {
        // The element's own name (an unnamed one reads as its description).
        const bool named = element->cluster && element->cluster->name.Length() > 0;
        RELATION* relation = nullptr;
        // A named element becomes a button that can open its description. An unnamed one is tried
        // as a relation and drawn by its ends, and anything else gets a fixed text.
        if (named)
            viewer->context.ConceptButton(element);
        else if ((relation = RELATION::GetInterface(element)) != nullptr)
            viewer->context.DrawRelationInline(&relation->data);
        else
            ImGui::TextUnformatted("Nothing to display for this type");
        ImGui::SameLine();
        TYPE_DESC* type = element->GetType();
        ImGui::Text("<%s>", type ? type->name : "?");
    }
    ImGui::Unindent();
}

void DrawVersions(MEMORY* memory, MEMORYGUI* viewer)
{
    TYPE_TABLE* table = memory->GetTableFor(StaticType(ST_MEMORY_UPDATE));
    // The table is tested first, so a memory without an update table shows no header at all.
    if (!table || !ImGui::CollapsingHeader("Versions:"))
        return;
    ImGui::Indent();
    for (void* element : table->elements) {
        auto* update = static_cast<MEMORY_UPDATE*>(element);
        char id[48];
        std::snprintf(id, sizeof(id), "##update%p", static_cast<void*>(update));
        // The label is all identifier and shows nothing; the coloured line drawn after it serves
        // as the visible text. The result is kept because that line has to appear for closed nodes
        // too.
        const bool open = ImGui::TreeNode(id);
        ImGui::SameLine();
        TIME_RECORD when;
        GmTimeRecord(&when, update->time);
        const char* author = update->user ? INTERFACEABLE::GetName(update->user) : "???";
        char line[400];
        std::snprintf(line, sizeof(line), "Update[%d] le %02d/%02d/%d par %s", update->id, when.dayOfMonth,
                      when.month + 1, when.years + 1900, author && author[0] ? author : "???");
        ColouredUiText((update->flags & kUpdateShownGreen) ? kRunningColour : kPlainColour, line);
        if (update->text.Length() > 0) {
            ImGui::SameLine();
            ImGui::TextUnformatted(UiText(update->text.c_str()));
        }
        // A closed node must skip TreePop as well, since ImGui pushes a tree level only when
        // TreeNode returns true.
        if (!open)
            continue;
        ImGui::Indent();
        // The flag lives in the update record, so each version switches between its title editor
        // and its element list on its own. "Edit" sets it and "Back" clears it, with effect from
        // the next frame.
        if (update->flags & kUpdateTitleEdit)
            DrawTitleEditor(update);
        else
            DrawUpdateElements(memory, viewer, update);
        ImGui::Unindent();
        ImGui::TreePop();
    }
    ImGui::Unindent();
}

void DrawMemoryInfoHook(MEMORYGUI* viewer)
{
    if (viewer)
        DrawMemoryInfo(viewer->memory, viewer);
}

struct MEMORY_INFO_HOOK_STARTER {
    MEMORY_INFO_HOOK_STARTER() { MemoryUiPanelHooks().drawMemoryInfo = DrawMemoryInfoHook; }
};
// Its constructor registers the hook during static initialisation, so no other code has to name
// this window's function.
MEMORY_INFO_HOOK_STARTER g_memoryInfoHookStarter;

} // namespace

void DrawMemoryInfo(MEMORY* memory, MEMORYGUI* viewer)
{
    if (!memory || !viewer)
        return;
    // Begin returns false when the window is collapsed or clipped. The contents are then skipped,
    // but End must still be called.
    if (ImGui::Begin("Memory Info")) {
        // Declared inside the block so that the scope closes before ImGui::End.
        ID_SCOPE scope(&viewer->context, kSiteMemoryInfo, ScopeKeyOf(memory));
        // One program holds both: the memory's code and the viewer's.
        DrawBuildLine("m\xE9moire", reinterpret_cast<const void*>(&CollectUpdateElements));
        DrawBuildLine("viewer", reinterpret_cast<const void*>(&DrawMemoryInfo));
        ColouredUiText(kRunningColour, "version RELEASE");
        ImGui::SameLine();
        if (memory->internalFlags & kMemoryRunning)
            ColouredUiText(kRunningColour, "Brain RUNNING");
        else
            ColouredUiText(kStoppedColour, "Brain STOP");
        // The series is rebuilt over the memory's activity each frame, while the plot's own state
        // persists in TimingPlot.
        FRAME_TIME_SERIES series(&memory->activity);
        DrawPlot(viewer->context.ui, series, TimingPlot());
        // The plot moves with every update of the memory.
        if (viewer->viewer)
            viewer->viewer->frameShowsLiveData.store(1);
        // The element counts are optional: without a registered hook the window goes straight on
        // to the versions.
        if (MEMORY_UI_PANEL_HOOKS& hooks = MemoryUiPanelHooks(); hooks.drawTypeCounts)
            hooks.drawTypeCounts(memory);
        DrawVersions(memory, viewer);
    }
    ImGui::End();
}
