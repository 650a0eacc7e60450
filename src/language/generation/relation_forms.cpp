// The hand-writing forms (see relation_forms.h).
//
// The relation form runs in three beats: OK resolves the four typed names to
// the concepts whose name id is their CRC-32; when one is missing the window
// "Créer la relation?" offers to make it ("Oui") or to drop the resolved ends
// ("Non"); once no question is open and the first three ends are resolved,
// the relation is made and the form empties. A name is never guessed: only an
// exact name resolves.
//
// Index of this file:
// [SECTION] Relation form
// [SECTION] Concept form
#include "language/generation/relation_forms.h"

#include "core/crc32.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"
#include "memory_ui/memory_gui.h"
#include "shell/ui/gui_backend.h"

#include "imgui.h"

#include <cstdio>

namespace {

constexpr float kEndWidth = 100.0f;
constexpr float kTruthWidth = 50.0f;
constexpr float kNameWidth = 200.0f;
constexpr uint32_t kNotActionWarningColour = 0xff0088ffu;
// A concept made by hand is an instance (level 1).
constexpr uint32_t kHandMadeConcept = 0x200;

MEMORY* FormMemory(MEMORYGUI_CONTEXT* context)
{
    MEMORYGUI* viewer = context ? context->GetMemoryGui() : nullptr;
    return viewer ? vMEMORY::FindMemory(viewer) : nullptr;
}

CONCEPT* ConceptNamed(MEMORY* memory, const char* text)
{
    if (!text || !text[0])
        return nullptr;
    const uint32_t id = Crc32(text, -1, 0);
    return static_cast<CONCEPT*>(vMEMORY::FindByNameId(memory, StaticType(ST_CONCEPT), &id));
}

void ClearEnd(CONCEPT_SEARCH_STATE* end)
{
    end->text[0] = 0;
    end->picked = nullptr;
    end->results.count = 0;
    end->selectedRow = 0;
}

// The question about the names that match no concept; true while it is shown.
bool ConfirmMissingConcepts(RELATION_FORM_STATE* form, MEMORY* memory)
{
    bool shown = false;
    if (ImGui::Begin(UiText("Cr\xE9" "er la relation?"))) {
        shown = true;
        for (CONCEPT_SEARCH_STATE& end : form->ends)
            if (end.text[0] && !end.picked) {
                char line[320];
                std::snprintf(line, sizeof line, "Le concept %s sera lui aussi cr\xE9\xE9", end.text);
                ImGui::TextUnformatted(UiText(line));
            }
        if (ImGui::Button("Oui")) {
            for (CONCEPT_SEARCH_STATE& end : form->ends)
                if (end.text[0] && !end.picked)
                    end.picked = memory->CreateConcept(nullptr, end.text, kHandMadeConcept, 1.0f);
            for (CONCEPT_SEARCH_STATE& end : form->ends) {
                end.text[0] = 0;
                end.results.count = 0;
            }
            form->confirming = 0;
        }
        ImGui::SameLine();
        if (ImGui::Button("Non")) {
            for (CONCEPT_SEARCH_STATE& end : form->ends)
                end.picked = nullptr;
            form->confirming = 0;
        }
    }
    ImGui::End();
    return shown;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Relation form
//-------------------------------------------------------------------------

RELATION* DrawCreateRelationForm(RELATION_FORM_STATE* form, MEMORYGUI_CONTEXT* context)
{
    MEMORY* memory = FormMemory(context);
    if (!form || !memory || !ImGui::GetCurrentContext())
        return nullptr;
    MEMORYGUI* viewer = context->GetMemoryGui();
    ImGui::PushID(form);
    ImGui::PushItemWidth(kEndWidth);
    ImGui::TextUnformatted("<");
    for (CONCEPT_SEARCH_STATE& end : form->ends) {
        ImGui::SameLine();
        ConceptSearchInput(&end, viewer);
        ImGui::SameLine();
        ImGui::TextUnformatted(",");
    }
    ImGui::SameLine();
    ImGui::PushItemWidth(kTruthWidth);
    ImGui::InputFloat("##fTruth", &form->truth, 0.0f, 0.0f, "%.3f");
    ImGui::PopItemWidth();
    ImGui::SameLine();
    ImGui::TextUnformatted(">");
    ImGui::PopItemWidth();

    CONCEPT_SEARCH_STATE* ends = form->ends;
    if (ends[0].text[0] && ends[1].text[0] && ends[2].text[0]) {
        ImGui::SameLine();
        if (ImGui::Button(" OK ##OKTicket")) {
            form->requested = 1;
            for (CONCEPT_SEARCH_STATE& end : form->ends)
                end.picked = ConceptNamed(memory, end.text);
            // The fourth end is optional, but a name given for it must resolve too.
            if (!ends[0].picked || !ends[1].picked || !ends[2].picked || (ends[3].text[0] && !ends[3].picked))
                form->confirming = 1;
        }
    }

    // Only a warning: a relation may be made with any link.
    if (ends[1].picked && !(ends[1].picked->conceptFlags & kConceptAction)) {
        const ImVec4 colour = ImGui::ColorConvertU32ToFloat4(kNotActionWarningColour);
        ImGui::TextColored(colour, "%s", "/!\\Le lien de la relation n'est pas une action /!\\");
    }

    RELATION* made = nullptr;
    const bool confirming = form->confirming && ConfirmMissingConcepts(form, memory);
    if (!confirming && form->requested && ends[0].picked && ends[1].picked && ends[2].picked) {
        made = CONCEPT::CreateRelation(ends[0].picked, ends[1].picked, ends[2].picked, ends[3].picked, form->truth, 0);
        form->requested = 0;
        // A refused relation keeps the names, so that nothing typed is lost.
        if (made)
            for (CONCEPT_SEARCH_STATE& end : form->ends)
                ClearEnd(&end);
    }
    ImGui::PopID();
    return made;
}

//-------------------------------------------------------------------------
// [SECTION] Concept form
//-------------------------------------------------------------------------

CONCEPT* DrawCreateConceptForm(CONCEPT_FORM_STATE* form, MEMORYGUI_CONTEXT* context)
{
    MEMORY* memory = FormMemory(context);
    if (!form || !memory || !ImGui::GetCurrentContext())
        return nullptr;
    ImGui::PushID(form);
    ImGui::PushItemWidth(kNameWidth);
    ImGui::TextUnformatted("Concept : ");
    ImGui::SameLine();
    InputTextAnsi("##CCreatInput", form->name, static_cast<int32_t>(sizeof form->name));
    ImGui::TextUnformatted("Parent : ");
    ImGui::SameLine();
    ConceptSearchInput(&form->parent, context->GetMemoryGui());
    ImGui::PopItemWidth();

    CONCEPT* made = nullptr;
    if (CONCEPT* parent = form->parent.picked) {
        if (ImGui::Button(UiText("Cr\xE9" "er##Concept"))) {
            // An empty name: the concept takes its parent's.
            made = memory->CreateConcept(parent, form->name, kHandMadeConcept, 1.0f);
            form->name[0] = 0;
            ClearEnd(&form->parent);
        }
    }
    ImGui::PopID();
    return made;
}
