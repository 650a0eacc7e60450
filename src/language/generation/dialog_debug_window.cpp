// The "Dialog Debug" window (see dialog_debug_window.h). The models view is
// drawn here and by the persona's expert mode.
//
// Index of this file:
// [SECTION] Helpers
// [SECTION] Pending questions
// [SECTION] Models
// [SECTION] Window
#include "language/generation/dialog_debug_window.h"

#include "language/generation/dialog_chain.h"
#include "language/understanding/nlu_test_panels.h"
#include "language/understanding/recognition_context.h"
#include "memory/engine/structure/model_structure.h"
#include "memory/engine/structure/sentence_model.h"
#include "memory/model/access_struct.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_api.h"
#include "memory_ui/memory_gui.h"
#include "memory_ui/panel_hooks.h"
#include "memory_ui/relation_panels.h"
#include "platform/thread.h"
#include "shell/ui/gui_backend.h"

#include "imgui.h"

#include <cstdio>

//-------------------------------------------------------------------------
// [SECTION] Helpers
//-------------------------------------------------------------------------

namespace {

// Packed colours for ImGui with the alpha in the top byte, so the grey of incomplete models is
// half transparent and the others are opaque.
constexpr uint32_t kUnderstoodColour = 0xFFFFAAAAu;
constexpr uint32_t kIncompleteModelColour = 0x80808080u;
constexpr uint32_t kLocutionaryModelColour = 0xFFFFFFFFu;
constexpr uint32_t kIllocutionaryOnlyColour = 0xFF00FF00u;
// Slot codes of a structure's word order; 7 ends the order.
constexpr int32_t kOrderEnd = 7;

// Null both without a memory and when no viewer is found for it; DrawPendingQuestions needs this
// context to draw relations and shows nothing without it.
MEMORYGUI_CONTEXT* ViewerContextOf(MEMORY* memory)
{
    auto* viewer = static_cast<MEMORYGUI*>(memory ? vMEMORY::FindMemoryGui(memory) : nullptr);
    return viewer ? &viewer->context : nullptr;
}

void ColouredText(uint32_t colour, const char* ansi)
{
    // The push and the pop must stay paired, or the colour would run into the widgets drawn next.
    // The text is drawn unformatted, so a percent sign in a model's name is harmless.
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    ImGui::TextUnformatted(UiText(ansi));
    ImGui::PopStyleColor();
}

// Gives 0 to 4. DrawSemanticModels needs at least 3 to show a model's details.
int32_t SetEnds(const RELATION_DATA_t& relation)
{
    int32_t set = 0;
    for (int32_t slot = 0; slot < 4; ++slot)
        set += relation.End(slot) ? 1 : 0;
    return set;
}

// Each word ends with a blank because the words are drawn one after another on the same line. An
// unknown code gives an empty text, so it leaves no word in the order.
const char* SlotCodeText(int32_t code)
{
    switch (code) {
    case 0:
        return "ACTOR ";
    case 1:
        return "ACTION ";
    case 2:
        return "TARGET ";
    case 3:
        return "PACKET ";
    default:
        return "";
    }
}

} // namespace

void DrawRelationPatternText(const RELATION_DATA_t& relation)
{
    // The pattern drawer takes a bracket, so the four ends and the truth are copied into a
    // temporary one; the relation itself is not changed.
    BRACKET pattern;
    for (int32_t slot = 0; slot < 4; ++slot)
        pattern.slots[slot] = relation.End(slot);
    pattern.truth = relation.fTruth;
    DrawPatternText(ImGui::GetCurrentContext(), &pattern);
}

//-------------------------------------------------------------------------
// [SECTION] Pending questions
//-------------------------------------------------------------------------

void DrawPendingQuestions(MEMORY* memory)
{
    MEMORYGUI_CONTEXT* context = ViewerContextOf(memory);
    if (!memory || !context)
        return;
    // The understanding of the last sentence, when the recogniser has run.
    if (auto* understood = static_cast<TAL::CONTEXT*>(memory->recognitionContext);
        understood && (understood->relations.count > 0 || understood->steps.count > 0)) {
        ImGui::Separator();
        ColouredText(kUnderstoodColour, "Compr\xE9hension :");
        DrawNluResultDetails(context, &understood->relations, &understood->steps);
    }
    // Returning here is balanced, as nothing has been indented or pushed yet. The list of
    // questions is also built only while the header is open, which spares the walk through the
    // dialog on other frames.
    if (!ImGui::CollapsingHeader("Questions en attente : "))
        return;
    CONCEPT* agent = memory->GetOwnerConcept();
    CONCEPT* user = memory->userAccess ? CONCEPT::Cast(memory->userAccess->Get()) : nullptr;
    DYN_ARRAY<RELATION*> questions;
    // The agent is the speaker, so these are its own questions. The user is passed along, but
    // ListPendingQuestions does not filter by listener.
    if (agent)
        ListPendingQuestions(agent, user, &questions);
    ImGui::Indent();
    for (RELATION* question : questions) {
        if (!question)
            continue;
        // The question's address separates widgets that would otherwise share an identifier when
        // two questions are drawn with the same text.
        ImGui::PushID(question);
        context->DrawRelationInline(&question->data);
        ImGui::PopID();
    }
    ImGui::Unindent();
}

//-------------------------------------------------------------------------
// [SECTION] Models
//-------------------------------------------------------------------------

namespace {

void DrawSemanticModels(MEMORY* memory)
{
    TYPE_TABLE* models = g_TalModelType ? memory->GetTableFor(g_TalModelType) : nullptr;
    if (!models)
        return;
    ImGui::Indent();
    for (void* element : models->elements) {
        auto* model = static_cast<TAL::MODEL*>(element);
        if (!model)
            continue;
        // The name is shown for complete and incomplete models alike; only the former get a header
        // that opens.
        const char* name = model->text.c_str();
        // A model that names fewer than three ends cannot be read: only its name.
        if (SetEnds(model->illocutionary.relation) < 3) {
            ColouredText(kIncompleteModelColour, name);
            continue;
        }
        // ImGui hides what follows "##" and uses it as identifier, so the header has no visible
        // label and two models of the same name stay apart. The name is drawn over the same line
        // afterwards, which lets it have a colour of its own.
        char id[32];
        std::snprintf(id, sizeof id, "##%p", static_cast<void*>(model));
        const bool open = ImGui::CollapsingHeader(id);
        ImGui::SameLine();
        // Drawn before the test on open, so that a closed model still shows its name.
        ColouredText(model->HasLocutionary() ? kLocutionaryModelColour : kIllocutionaryOnlyColour, name);
        if (!open)
            continue;
        // Scopes the indices pushed below to this model: pattern 0 of one model would otherwise
        // share its identifier with pattern 0 of the next.
        ImGui::PushID(model);
        ImGui::TextUnformatted("Illocutoire :");
        ImGui::Indent();
        DrawRelationPatternText(model->illocutionary.relation);
        ImGui::Unindent();
        if (model->HasLocutionary()) {
            ImGui::TextUnformatted("Locutoire(s) :");
            ImGui::Indent();
            for (int32_t i = 0; i < model->locutionary.count; ++i) {
                ImGui::PushID(i);
                DrawRelationPatternText(model->locutionary[i].relation);
                ImGui::PopID();
            }
            ImGui::Unindent();
        }
        ImGui::PopID();
    }
    ImGui::Unindent();
}

void DrawStructures(MEMORY* memory)
{
    TYPE_TABLE* structures = g_TalModelStructureType ? memory->GetTableFor(g_TalModelStructureType) : nullptr;
    if (!structures)
        return;
    ImGui::Indent();
    for (void* element : structures->elements) {
        auto* structure = static_cast<TAL::MODEL::STRUCTURE*>(element);
        if (!structure)
            continue;
        char label[300];
        // The address after "##" is not shown but tells structures of the same name apart. A
        // structure without a name gets a header with an empty label.
        std::snprintf(label, sizeof label, "%s##%p", structure->name ? structure->name : "",
                      static_cast<void*>(structure));
        if (!ImGui::CollapsingHeader(UiText(label)))
            continue;
        ImGui::Indent();
        for (int32_t i = 0; i < structure->orders.count; ++i) {
            const SLOT_ORDER_t& order = structure->orders[i].order;
            ImGui::Text("Order[%d] :", i);
            for (int32_t slot = 0; slot < order.Count(); ++slot) {
                // The end code stops the line before the order's full count. Codes 0, 1, 2, 7 are
                // drawn as "ACTOR ACTION TARGET ", whatever comes after the 7.
                const int32_t code = order.At(slot);
                if (code == kOrderEnd)
                    break;
                ImGui::SameLine();
                ImGui::TextUnformatted(SlotCodeText(code));
            }
        }
        ImGui::Unindent();
    }
    ImGui::Unindent();
}

} // namespace

void DrawNluResult(MEMORY* memory)
{
    if (!memory)
        return;
    if (ImGui::CollapsingHeader(UiText("Mod\xE8les s\xE9mantiques : ")))
        DrawSemanticModels(memory);
    if (ImGui::CollapsingHeader(UiText("Mod\xE8les structurels : ")))
        DrawStructures(memory);
}

//-------------------------------------------------------------------------
// [SECTION] Window
//-------------------------------------------------------------------------

void DrawDialogDebugWindow(MEMORY* memory)
{
    if (!memory)
        return;
    // ImGui requires End for each Begin, even when the window is collapsed, so nothing between the
    // two may return early.
    ImGui::Begin("Dialog Debug");
    ImGui::Text("Viewer Thread ID : %d", static_cast<int>(platform::CurrentThreadId()));
    // The element counts belong to the test benches; drawn once they are installed.
    if (MemoryUiPanelHooks().drawTypeCounts)
        MemoryUiPanelHooks().drawTypeCounts(memory);
    DrawPendingQuestions(memory);
    DrawNluResult(memory);
    DrawNluTestsPanel(memory);
    ImGui::End();
}

void InstallDialogDebugHooks()
{
    // The memory viewer reaches the window through this function pointer, so the hook has to be
    // installed before the viewer can draw it.
    MemoryUiPanelHooks().drawDialogDebugWindow = DrawDialogDebugWindow;
}
