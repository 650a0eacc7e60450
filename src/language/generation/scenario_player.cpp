// The scenario player (see scenario_player.h).
//
// Playback applies at most one situation per second of the memory clock, and
// only once the memory has processed what the previous situation caused (its
// pipeline is idle). Events score against a situation from its application
// until the next one is applied; the last situation's waiting results stay
// waiting. "Stop" keeps the running situation, so that playing again marks
// it missed at the first step.
//
// Each player hangs on its memory's conversation state, beside the situation
// running in that memory, made on first use and freed with the memory; it is
// only read and written under the memory's lock. A scenario or situation
// that left its memory's table is dropped from the player before use, so a
// player never reaches a destroyed record.
//
// Index of this file:
// [SECTION] Players
// [SECTION] Playback
// [SECTION] Panel
#include "language/generation/scenario_player.h"

#include "language/generation/dialog_scenario.h"
#include "memory/engine/time_interval.h"
#include "memory/model/memory.h"
#include "memory/model/pipeline.h"
#include "memory_ui/memory_gui.h"
#include "shell/ui/gui_backend.h"

#include "imgui.h"

#include <cstdio>

//-------------------------------------------------------------------------
// [SECTION] Players
//-------------------------------------------------------------------------

namespace {

void ReleaseScenarioPlayer(SCENARIO_PLAYER* player)
{
    delete player;
}

bool InTable(MEMORY* memory, TYPE_DESC* type, const void* record)
{
    TYPE_TABLE* table = memory && type ? memory->GetTableFor(type) : nullptr;
    return table && record && table->elements.IndexOf(const_cast<void*>(record)) >= 0;
}

// Step colours and result states of the player (ABGR words).
constexpr uint32_t kStepColour = 0xFFC0C0FFu;
constexpr uint32_t kResultColours[3] = {0xFFFFFFFFu, 0xFF0000FFu, 0xFF00FF00u}; // waiting, missed, reached
constexpr uint32_t kActuatorKind = 0xEEB03ECEu; // Crc32("actuator")
constexpr uint32_t kRelationKind = 0x62894749u; // Crc32("relation")
constexpr float kCountsFromRight = 120.0f;
constexpr float kApplyFromRight = 15.0f;
constexpr float kNotInteractiveAlpha = 0.6f;

} // namespace

SCENARIO_PLAYER* GetScenarioPlayer(MEMORY* memory)
{
    if (!memory)
        return nullptr;
    if (!memory->io.scenarioPlayer) {
        memory->io.scenarioPlayer = new SCENARIO_PLAYER;
        memory->io.releaseScenarioPlayer = ReleaseScenarioPlayer;
    }
    SCENARIO_PLAYER* player = memory->io.scenarioPlayer;
    if (player->playing && !InTable(memory, g_DialogScenarioType, player->playing))
        player->playing = nullptr;
    if (player->selected && !InTable(memory, g_DialogSituationType, player->selected))
        player->selected = nullptr;
    return player;
}

//-------------------------------------------------------------------------
// [SECTION] Playback
//-------------------------------------------------------------------------

bool IsPipelineIdle(MEMORY* memory)
{
    if (!memory)
        return false;
    for (PIPELINE_ELEM* element = memory->pipeline.first; element; element = element->next)
        if (element->workList.count > 0)
            return false;
    return true;
}

void StepScenarioPlayer(MEMORY* memory)
{
    SCENARIO_PLAYER* player = GetScenarioPlayer(memory);
    if (!player || !player->playing || !IsPipelineIdle(memory))
        return;
    const int32_t now = memory->GetMemoryTime();
    if (!player->clockStarted) {
        player->lastStepTime = now;
        player->clockStarted = 1;
    }
    DIALOG::SCENARIO* scenario = player->playing;
    if (player->nextIndex >= scenario->situations.count) {
        player->playing = nullptr;
        DIALOG::SetRunningSituation(memory, nullptr);
        return;
    }
    if (now <= player->lastStepTime)
        return;
    if (DIALOG::SITUATION* running = DIALOG::GetRunningSituation(memory))
        running->MarkMissed();
    DIALOG::SITUATION* next = scenario->situations[player->nextIndex];
    player->nextIndex += 1;
    // Running before it is applied: what the application causes scores against it.
    DIALOG::SetRunningSituation(memory, next);
    next->Apply(memory);
    player->selected = next;
    player->lastStepTime = now;
}

//-------------------------------------------------------------------------
// [SECTION] Panel
//-------------------------------------------------------------------------

namespace {

const char* StepLabel(int32_t kind)
{
    switch (kind) {
    case DIALOG::STEP_SIMULATOR_INPUT:
        return "Input simulateur :";
    case DIALOG::STEP_DIALOG_INPUT:
        return "Dialog input :";
    case DIALOG::STEP_INSTRUCTION:
        return "Instruction affich\xE9" "e \xE0 l'\xE9" "cran :";
    case DIALOG::STEP_INTERVENTION:
        return "Intervention :";
    case DIALOG::STEP_POINTED_OBJECT:
        return "Objet point\xE9 :";
    default:
        return "";
    }
}

void TextInColour(uint32_t colour, const char* ansi)
{
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    ImGui::TextUnformatted(UiText(ansi));
    ImGui::PopStyleColor();
}

void DrawSteps(MEMORYGUI_CONTEXT* context, DIALOG::SITUATION* situation)
{
    for (int32_t i = 0; i < situation->steps.count; ++i) {
        const DIALOG::STEP_t& step = situation->steps[i];
        ImGui::PushID(i);
        ImGui::TextUnformatted("- ");
        ImGui::SameLine();
        TextInColour(kStepColour, StepLabel(step.kind));
        switch (step.kind) {
        case DIALOG::STEP_SIMULATOR_INPUT:
            if (context) {
                ImGui::Indent();
                context->DrawRelationInline(&step.relation);
                ImGui::Unindent();
            }
            break;
        case DIALOG::STEP_DIALOG_INPUT:
        case DIALOG::STEP_INSTRUCTION:
        case DIALOG::STEP_INTERVENTION:
            ImGui::SameLine();
            ImGui::Text(" \"%s\"", UiText(step.text.c_str()));
            break;
        case DIALOG::STEP_POINTED_OBJECT:
            if (context && step.relation.S) {
                ImGui::SameLine();
                context->ConceptButton(step.relation.S);
            }
            break;
        default:
            break;
        }
        ImGui::PopID();
    }
}

void DrawExpectedResults(MEMORYGUI_CONTEXT* context, DIALOG::SITUATION* situation)
{
    if (situation->expected.count == 0)
        return;
    ImGui::TextUnformatted(UiText("R\xE9sultat attendu :"));
    ImGui::Indent();
    for (int32_t i = 0; i < situation->expected.count; ++i) {
        const DIALOG::EXPECTED_t& result = situation->expected[i];
        const uint32_t colour = kResultColours[result.state >= 0 && result.state <= 2 ? result.state : 0];
        ImGui::PushID(i);
        const char* label = result.kind == kActuatorKind ? "Actuateur :" : result.kind == kRelationKind ? "Relation :" : "";
        TextInColour(colour, label);
        if (context) {
            ImGui::SameLine();
            ImGui::PushStyleColor(ImGuiCol_Text, colour);
            context->DrawRelationInline(&result.pattern);
            ImGui::PopStyleColor();
        }
        ImGui::PopID();
    }
    ImGui::Unindent();
}

void DrawSituation(MEMORY* memory, MEMORYGUI_CONTEXT* context, SCENARIO_PLAYER* player, DIALOG::SITUATION* situation)
{
    char label[600];
    std::snprintf(label, sizeof label, "%s##%p", situation->description.c_str(), static_cast<void*>(situation));
    if (!situation->interactive)
        ImGui::PushStyleVar(ImGuiStyleVar_Alpha, kNotInteractiveAlpha);
    if (ImGui::Selectable(UiText(label), player->selected == situation))
        player->selected = situation;
    if (!situation->interactive)
        ImGui::PopStyleVar();
    if (player->selected != situation)
        return;
    ImGui::PushID(situation);
    ImGui::Indent();
    if (situation->comment.c_str()[0]) {
        ImGui::TextUnformatted("Commentaire :");
        ImGui::SameLine();
        ImGui::TextUnformatted(UiText(situation->comment.c_str()));
    }
    DrawSteps(context, situation);
    DrawExpectedResults(context, situation);
    if (situation->interactive) {
        const char* apply = "Appliquer";
        const float width = ImGui::CalcTextSize(apply).x + 2.0f * ImGui::GetStyle().FramePadding.x;
        ImGui::SetCursorPosX(ImGui::GetWindowWidth() - width - kApplyFromRight);
        if (ImGui::Button(apply))
            situation->Apply(memory);
    }
    ImGui::Unindent();
    ImGui::PopID();
}

void DrawScenario(MEMORY* memory, MEMORYGUI_CONTEXT* context, SCENARIO_PLAYER* player, DIALOG::SCENARIO* scenario)
{
    char label[600];
    std::snprintf(label, sizeof label, "%s##%p", scenario->name.c_str(), static_cast<void*>(scenario));
    if (!ImGui::CollapsingHeader(UiText(label)))
        return;
    ImGui::SetCursorPosX(ImGui::GetWindowContentRegionMax().x - kCountsFromRight);
    ImGui::Text("%d/%d (%d)", scenario->CountReached(), scenario->CountExpected(), scenario->CountInteractive());
    ImGui::SameLine();
    if (player->playing == scenario) {
        if (ImGui::Button("Stop"))
            player->playing = nullptr; // the running situation stays
    } else {
        char play[48];
        std::snprintf(play, sizeof play, "Jouer##%p", static_cast<void*>(scenario));
        if (ImGui::Button(play)) {
            player->nextIndex = 0;
            player->playing = scenario;
        }
    }
    if (scenario->comment.c_str()[0]) {
        ImGui::TextUnformatted("Commentaire :");
        ImGui::SameLine();
        ImGui::TextUnformatted(UiText(scenario->comment.c_str()));
    }
    ImGui::Indent();
    for (DIALOG::SITUATION* situation : scenario->situations)
        if (situation)
            DrawSituation(memory, context, player, situation);
    ImGui::Unindent();
}

} // namespace

void DrawScenarioPlayer(ImGuiContext* ui, MEMORY* memory)
{
    SCENARIO_PLAYER* player = GetScenarioPlayer(memory);
    if (!ui || !player)
        return;
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(ui);
    auto* viewer = static_cast<MEMORYGUI*>(vMEMORY::FindMemoryGui(memory));
    MEMORYGUI_CONTEXT* context = viewer ? &viewer->context : nullptr;

    TIME_RECORD time = {};
    LocalTimeRecord(&time, memory->GetMemoryTime());
    ImGui::Text("Time: %2d:%02d:%02d Date: %02d/%02d/%d ", time.hours, time.minutes, time.seconds, time.dayOfMonth,
                time.month + 1, time.years + 1900);
    ImGui::TextUnformatted("SITUATIONS : ");
    ImGui::Indent();
    // No component of the program installs a drawer of the points of
    // interest: their header is never shown.
    if (TYPE_TABLE* scenarios = memory->GetTableFor(g_DialogScenarioType))
        for (void* element : scenarios->elements)
            if (auto* scenario = static_cast<DIALOG::SCENARIO*>(element))
                DrawScenario(memory, context, player, scenario);
    StepScenarioPlayer(memory);
    ImGui::Unindent();
    ImGui::SetCurrentContext(previous);
}
