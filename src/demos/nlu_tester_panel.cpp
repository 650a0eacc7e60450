// The NLU tester panel (see nlu_tester_panel.h). The sentence is kept as
// Windows-1252 in the tester's 256 bytes and edited as UTF-8.
#include "demos/nlu_tester_panel.h"

#include "core/exports.h"
#include "demos/demo_panel_frame.h"
#include "demos/demo_panels_state.h"
#include "language/generation/dialog_debug_window.h"
#include "language/understanding/reading_view.h"
#include "shell/ui/gui_backend.h"

#include "imgui.h"

#include <cstdio>

namespace {

// Lets the user type a sentence, runs the recogniser on it at the press of a button and shows the
// readings found. Text and readings live in the viewer's panel state, so they outlast the frame,
// and an edit discards readings made for the earlier text.
constexpr uint32_t kTesterTitleColour = 0xFFFFFF00u;

void DropReadings(TAL::SLOT_TABLE6* tester)
{
    // Clears the slots in use before the count is zeroed, since the count is what bounds the loop.
    for (int32_t i = 0; i < tester->table.count; ++i)
        tester->table.readings[i].Clear();
    tester->table.count = 0;
}

} // namespace

void DrawSimpleNLU_Demo(MEMORY* memory)
{
    DEMO_PANEL_FRAME frame(memory, "DrawSimpleNLU_Demo");
    if (DemoPanelStopped(frame))
        return;
    DEMO_PANELS_STATE* state = GetDemoPanelsState(frame.Viewer());
    if (!state)
        return;
    TAL::SLOT_TABLE6* tester = &state->nluTester;
    ImGui::Indent();
    ImGui::Indent();
    ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(kTesterTitleColour), "TESTEUR NLU");
    ImGui::TextUnformatted(UiText("Phrase \xE0 analyser:"));
    ImGui::SameLine();
    if (DemoTextInput("##NLU_Tester", tester->text, sizeof tester->text))
        DropReadings(tester);
    // Runs before the count is tested, so new readings show in the same frame.
    if (ImGui::Button("Analyser"))
        TAL::RecognizeReadings(tester);
    if (tester->table.count != 0)
        NLU_RESULT_VIEW(&tester->table, frame.Context(), true);
    ImGui::Unindent();
    ImGui::Separator();
    // Drawn whether or not the typed sentence has readings.
    DrawNluResult(memory);
    ImGui::Unindent();
}

BREVANTA_EXPORT(DrawSimpleNLU_Demo, DEMO_PANEL);
