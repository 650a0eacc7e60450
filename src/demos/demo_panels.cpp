// The three small demo panels and the pipeline queue line (see
// demo_panels.h). The larger panels live in files of their own; every panel
// starts with the frame of demo_panel_frame.h.
#include "demos/demo_panels.h"

#include "core/exports.h"
#include "demos/demo_panel_frame.h"
#include "language/understanding/nlu_test_panels.h"
#include "memory/model/access_struct.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/pipeline.h"
#include "memory_ui/memory_gui.h"
#include "shell/ui/gui_backend.h"
#include "shell/ui/param_widgets.h"
#include "shell/ui/ui_theme.h"

#include "imgui.h"

// Draws three small panels for note cards and the line of pipeline queue counts. The panels share
// one pattern: a DEMO_PANEL_FRAME is built first, DemoPanelStopped decides whether the body may
// run, and the frame's destructor restores the earlier UI context on whichever return is taken.
// The exports at the end make the panels reachable by name, while DrawTypeCounts is reached
// through a viewer hook.
const char* const kDemonstrateurParagraph =
    "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et "
    "dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation ullamco laboris nisi ut aliquip ex "
    "ea commodo consequat. Duis aute irure dolor in reprehenderit in voluptate velit esse cillum dolore eu fugiat "
    "nulla pariatur. Excepteur sint occaecat cupidatat non proident, sunt in culpa qui officia deserunt mollit "
    "anim id est laborum.";

namespace {

// Where the Actor's node sits: right of the cursor by half the window, and
// how far below its button the card goes on.
constexpr float kActorNodeDrop = 30.0f;
constexpr float kActorNodeSize = 30.0f;
constexpr int32_t kActorNodeSegments = 20;
constexpr float kActorNodeSpace = 80.0f;

} // namespace

void DrawTestsNLU_Demo(MEMORY* memory)
{
    DEMO_PANEL_FRAME frame(memory, nullptr);
    if (DemoPanelStopped(frame))
        return;
    DrawNluTestsPanel(memory);
}

void TestDemonstrateur(MEMORY* memory)
{
    DEMO_PANEL_FRAME frame(memory, nullptr);
    if (DemoPanelStopped(frame))
        return;
    // Read after the frame is built, because the frame may have switched the current context to
    // the viewer's.
    ImGuiContext* ui = ImGui::GetCurrentContext();
    LabelledSeparator(ui, nullptr, 1, 2);
    ImGui::TextUnformatted("DEMONSTRATEUR BATEAU");
    // A wrap position of 0 wraps at the window's right edge. The push needs its pop, or the text
    // drawn after the panel would wrap too.
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(kDemonstrateurParagraph);
    ImGui::PopTextWrapPos();
    LabelledSeparator(ui, nullptr, 1, 2);
}

void Draw_ACTOR_Node(MEMORY* memory)
{
    DEMO_PANEL_FRAME frame(memory, nullptr);
    if (DemoPanelStopped(frame))
        return;
    CONCEPT* actor = memory->GetAccessConcept(AX_Actor);
    if (!actor) {
        ImGui::TextUnformatted("Actor ?");
        return;
    }
    // The button is placed in screen coordinates, while the line after it moves the window's own
    // layout cursor to leave room for the node.
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    const ImVec2 at(cursor.x + ImGui::GetWindowWidth() * 0.5f, cursor.y + kActorNodeDrop);
    frame.Context()->ConceptButtonWithIcon(actor, at, kActorNodeSize, kActorNodeSegments);
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + kActorNodeSpace);
}

// Builds no panel frame: it draws in the context already current and only reads the memory.
void DrawTypeCounts(MEMORY* memory)
{
    if (!memory)
        return;
    const int32_t count = memory->pipeline.Count();
    int32_t i = 0;
    // Two limits end the walk, the end of the list and the count taken before it, so i stays below
    // the number of colours asked for.
    for (PIPELINE_ELEM* element = memory->pipeline.first; element && i < count; element = element->next, ++i) {
        if (i > 0) {
            ImGui::SameLine(0.0f, 0.0f);
            ImGui::TextUnformatted("/");
            ImGui::SameLine(0.0f, 0.0f);
        }
        // The alpha byte is forced to full so that the text is opaque whatever the colour function
        // returns there.
        const uint32_t colour =
            DistinctUiColour(static_cast<uint32_t>(i), static_cast<uint32_t>(count), 0.42f, 1.0f, 0.9f, 0.9f, 0.8f,
                             0.8f) |
            0xFF000000u;
        const char letter = element->name && element->name[0] ? element->name[0] : '?';
        ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(colour), "%c=%d", letter, element->workList.count);
    }
}

BREVANTA_EXPORT(DrawTestsNLU_Demo, DEMO_PANEL);
BREVANTA_EXPORT(TestDemonstrateur, DEMO_PANEL);
BREVANTA_EXPORT(Draw_ACTOR_Node, DEMO_PANEL);
