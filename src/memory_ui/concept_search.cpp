// The concept search input and its drop-down; the concept search by text;
// the Windows-1252 text input.
//
// The drop-down comes to the front without taking the keyboard focus: the
// input keeps it, so typing goes on while the list follows the text.
//
// Index of this file:
// [SECTION] Search by text
// [SECTION] Text input
// [SECTION] Search input
#include "memory_ui/concept_search.h"

#include "core/crc32.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"
#include "memory_ui/memory_gui.h"
#include "memory_ui/text_filter.h"
#include "shell/ui/gui_backend.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <cstdio>
#include <cstring>

namespace {

// These are Windows virtual-key codes handed straight to ImGui::IsKeyPressed, so they work only
// while the backend indexes ImGui's key array by the same codes.
constexpr int kSearchKeyEnter = 13;
constexpr int kVkUp = 38;
constexpr int kVkDown = 40;

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Search by text
//-------------------------------------------------------------------------

CONCEPT_SEARCH_STATE::CONCEPT_SEARCH_STATE()
{
    // Copying is deleted in the header, so this address stays the state's own and ImGui recognises
    // the same input from frame to frame.
    std::snprintf(label, sizeof(label), "##%p", static_cast<void*>(this));
}

void FindConceptsByText(MEMORY* memory, const char* text, DYN_ARRAY<CONCEPT*>* found)
{
    // The count is checked before MT_CONCEPT is used as an index, so a memory with too few tables
    // yields no matches.
    if (!memory || !text || !found || memory->tables.count < MT_COUNT)
        return;
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    for (void* object : memory->tables[MT_CONCEPT]->elements) {
        auto* node = static_cast<CONCEPT*>(object);
        if (ContainsFolded(INTERFACEABLE::GetName(node), text, length))
            *found->Push() = node;
    }
}

//-------------------------------------------------------------------------
// [SECTION] Text input
//-------------------------------------------------------------------------

bool InputTextAnsi(const char* label, char* text, int32_t size, int32_t flags)
{
    // A Windows-1252 character takes at most three bytes of UTF-8.
    char utf8[3 * 256 + 1];
    // A size of 100 gives room for 301 bytes; 256 gives 769, the whole buffer. Anything larger is
    // capped there, so longer text is cut.
    const int32_t room = size * 3 + 1 < static_cast<int32_t>(sizeof(utf8)) ? size * 3 + 1 : sizeof(utf8);
    std::snprintf(utf8, static_cast<size_t>(room), "%s", UiText(text));
    // The field edits the local copy; text is written only once ImGui reports a change.
    if (!ImGui::InputText(label, utf8, static_cast<size_t>(room), flags))
        return false;
    AnsiFromUiText(utf8, text, size);
    return true;
}

//-------------------------------------------------------------------------
// [SECTION] Search input
//-------------------------------------------------------------------------

namespace {

// Emptying the results is what closes the drop-down: the next ConceptSearchInput call returns
// before opening its window.
CONCEPT* Pick(CONCEPT_SEARCH_STATE* state, CONCEPT* node)
{
    state->results.count = 0;
    std::snprintf(state->text, sizeof(state->text), "%s", INTERFACEABLE::GetName(node));
    state->picked = node;
    return node;
}

} // namespace

CONCEPT* ConceptSearchInput(CONCEPT_SEARCH_STATE* state, MEMORYGUI* viewer)
{
    if (!state || !viewer || !ImGui::GetCurrentContext())
        return nullptr;
    MEMORY* memory = viewer->memory;
    // Taken before the input is drawn, since drawing moves the cursor; its x lines the list up
    // with the field.
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    if (InputTextAnsi(state->label, state->text, static_cast<int32_t>(sizeof(state->text)))) {
        // FindConceptsByText appends, so the old matches must go first or they would be listed
        // twice.
        state->results.count = 0;
        // With no row highlighted after an edit, Enter looks up the exact text, and the first Down
        // lands on row 0.
        state->selectedRow = -1;
        FindConceptsByText(memory, state->text, &state->results);
        if (!state->text[0])
            state->picked = nullptr;
    }
    if (state->results.count == 0)
        return nullptr;

    // Refers to the last item submitted, so it must be read before any other widget follows the
    // input.
    const float inputBottom = ImGui::GetItemRectMax().y;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(cursor.x, inputBottom));
    if (state->listHeight != 0.0f) {
        // With a display 1080 high and the input ending at 900, 160 remains, so a stored height of
        // 400 is reduced to 160. The zero width leaves that axis to auto-fit.
        const float room = display.y - inputBottom - 20.0f;
        ImGui::SetNextWindowSize(ImVec2(0.0f, room < state->listHeight ? room : state->listHeight));
    }
    CONCEPT* picked = nullptr;
    const ImGuiWindowFlags flags =
        ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoFocusOnAppearing;
    if (ImGui::Begin("ToolTip", nullptr, flags)) {
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
        for (int32_t row = 0; row < state->results.count && !picked; ++row) {
            char rowLabel[300];
            // The row number after "##" is not displayed; it keeps the identifiers of concepts
            // with equal names apart.
            std::snprintf(rowLabel, sizeof(rowLabel), "%s##%d", INTERFACEABLE::GetName(state->results[row]), row);
            if (ImGui::Selectable(UiText(rowLabel), row == state->selectedRow))
                picked = state->results[row];
        }
        const int32_t last = state->results.count - 1;
        if (!picked) {
            // With three results the highlight stops at 2 going down and at 0 going up; only an
            // edit brings back -1.
            if (ImGui::IsKeyPressed(kVkDown) && state->selectedRow < last)
                ++state->selectedRow;
            if (ImGui::IsKeyPressed(kVkUp) && state->selectedRow > 0)
                --state->selectedRow;
            if (ImGui::IsKeyPressed(kSearchKeyEnter, false)) {
                if (state->selectedRow >= 0 && state->selectedRow <= last) {
                    picked = state->results[state->selectedRow];
                } else {
                    // The name's id is looked up in the memory, not among the listed rows. If
                    // nothing matches, picked stays null and the list stays open.
                    const uint32_t id = Crc32(state->text, -1, 0);
                    picked = static_cast<CONCEPT*>(vMEMORY::FindByNameId(memory, StaticType(ST_CONCEPT), &id));
                }
            }
            // A Selectable reports its click on release, so the press arrives first with nothing
            // picked. Without the hover test that press would empty the list before the row could
            // be chosen. The flag keeps the test true while another item, such as the text field,
            // is active.
            if (!picked && ImGui::IsMouseClicked(ImGuiMouseButton_Left) &&
                !ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem)) {
                state->results.count = 0;
                state->selectedRow = 0;
            }
        }
        state->listHeight = ImGui::GetWindowHeight();
    }
    // ImGui requires End even when Begin returned false.
    ImGui::End();
    return picked ? Pick(state, picked) : nullptr;
}
