// Relation panels: see relation_panels.h.
//
// A record held by a RELATION element (flag 0x1) is that element's data; a
// record without it stands alone: a search pattern, or a relation the
// iterator presents through a view (inherited or inferred). Only held
// records have an element to open, to raise or to turn into a concept.
//
// Index of this file:
// [SECTION] Label and inline form
// [SECTION] Detail tree
// [SECTION] Sentence form
// [SECTION] The RELATION display
// [SECTION] Inference explanation and pattern text
#include "memory_ui/relation_panels.h"

#include "core/frame_array.h"
#include "memory/engine/relation_questions.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_api.h"
#include "memory/model/relation_face.h"
#include "memory/model/riter.h"
#include "memory/engine/time_interval.h"
#include "memory_ui/desc_window.h"
#include "memory_ui/element_display.h"
#include "memory_ui/memory_gui.h"
#include "memory_ui/panel_hooks.h"
#include "shell/ui/gui_backend.h"

#include "imgui.h"

#include <cstdio>
#include <cstring>

namespace {

// Nested relations shown in a label before "[...]" stands for the rest: a
// relation whose end is (through its faces) itself must not recurse forever.
constexpr int32_t kMaxNestedLabels = 6;

// Concept flag of an inheritance link.
bool IsInheritanceLink(INTERFACEABLE* link)
{
    return link && (ConceptFlagsOf(link) & kConceptInheritanceLink) != 0;
}

// The relation an end stands for: the end is a relation, not the concept
// face of one.
RELATION* NestedRelationOf(INTERFACEABLE* end)
{
    RELATION* relation = RELATION::GetInterface(end);
    if (!relation)
        return nullptr;
    return CONCEPT::GetInterface(end) == end ? nullptr : relation;
}

void SameLineText(const char* text)
{
    ImGui::SameLine();
    ImGui::TextUnformatted(text);
}

void SameLineColouredText(uint32_t colour, const char* text)
{
    ImGui::SameLine();
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    ImGui::TextUnformatted(text);
    ImGui::PopStyleColor();
}

void DrawLabel(MEMORYGUI_CONTEXT* context, const RELATION_DATA_t* record, COMPLETE_RELATION* entry, int buttonMode,
               int32_t depth)
{
    MEMORY* memory = context->owner ? context->owner->memory : nullptr;
    ImGui::TextUnformatted("");
    INTERFACEABLE* ends[4] = {record->S, record->L, record->T, record->P};
    const int32_t set = record->EndCount();
    for (int32_t i = 0; i < set && i < 4; ++i) {
        INTERFACEABLE* end = ends[i];
        if (!end) {
            SameLineText("NULL");
        } else if (IsDestroyedElement(end) || INTERFACEABLE::GetMemory(end) != memory) {
            SameLineColouredText(kDestroyedEndColour, "DESTROYED");
        } else if (RELATION* nested = NestedRelationOf(end)) {
            SameLineText("[");
            if (depth < kMaxNestedLabels) {
                ImGui::SameLine();
                DrawLabel(context, &nested->data, nullptr, 0, depth + 1);
            } else {
                SameLineText("...");
            }
            SameLineText("]");
        } else {
            ImGui::SameLine();
            if (buttonMode)
                context->ConceptButton(end);
            else
                context->ConceptText(end);
        }
        SameLineText(" ");
    }
    SameLineText("(");
    char text[96];
    std::snprintf(text, sizeof(text), "fTruth = %.2f", static_cast<double>(record->fTruth));
    SameLineColouredText(record->fTruth > 0.0f ? kPositiveTruthColour : kNonPositiveTruthColour, text);
    std::snprintf(text, sizeof(text), "/ Pow = %.1f) ", static_cast<double>(record->GetPower()));
    SameLineText(text);
    if (RELATION* holder = record->Holder()) {
        std::snprintf(text, sizeof(text), "[Mod = %d]", static_cast<int32_t>(holder->versionStamp));
        SameLineText(text);
    }
    if (entry) {
        std::snprintf(text, sizeof(text), "{%d%c}",
                      static_cast<int32_t>(COMPLETE_RELATION::EndWeightRatio(entry) * 100.0f), '%');
        SameLineText(text);
    }
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Label and inline form
//-------------------------------------------------------------------------

void MEMORYGUI_CONTEXT::DrawRelationLabel(const RELATION_DATA_t* record, COMPLETE_RELATION* entry, int buttonMode)
{
    if (!record)
        return;
    ID_SCOPE scope(this, kSiteRelationLabel, 0x4C42u);
    DrawLabel(this, record, entry, buttonMode, 0);
}

void MEMORYGUI_CONTEXT::DrawRelationInline(const RELATION_DATA_t* record)
{
    if (!record)
        return;
    ID_SCOPE scope(this, kSiteRelationInline, ScopeKeyOf(record));
    ImGui::BeginGroup();
    if (RELATION* holder = record->Holder())
        ConceptButton(holder, "<");
    else
        ImGui::TextUnformatted("<");
    ImGui::SameLine();
    DrawRelationLabel(record, nullptr, 1);
    SameLineText(">");
    ImGui::EndGroup();
}

//-------------------------------------------------------------------------
// [SECTION] Detail tree
//-------------------------------------------------------------------------

namespace {

// "Chaine d'héritage:": the relations the iterator came through to the
// record, from the farthest; then the record itself.
void DrawInheritanceChain(MEMORYGUI_CONTEXT* context, const RELATION_DATA_t* record, RITER* iterator)
{
    ImGui::BeginTooltip();
    ImGui::TextUnformatted(UiText("Chaine d'h\xE9ritage:"));
    FRAME_ARRAY<COMPLETE_RELATION*> chain;
    iterator->CollectEntries(chain);
    bool first = true;
    for (int32_t i = chain.Count() - 1; i >= 0; --i) {
        COMPLETE_RELATION* link = chain[i];
        if (!link || !link->relation)
            continue;
        ImGui::TextUnformatted(first ? "Puisque" : "Et que");
        ImGui::SameLine();
        context->DrawRelationLabel(&link->relation->data, link, 0);
        first = false;
    }
    ImGui::TextUnformatted("Alors");
    ImGui::SameLine();
    context->DrawRelationLabel(record, nullptr, 0);
    ImGui::EndTooltip();
}

// The concept button of an element of an access step followed by "/ ", or
// "NONE".
void AccessEnd(MEMORYGUI_CONTEXT* context, INTERFACEABLE* element)
{
    if (!element) {
        SameLineText("NONE");
        return;
    }
    ImGui::SameLine();
    context->ConceptButton(element);
    SameLineText("/ ");
}

// "Access data": how the walk reached the relation of the entry it stands
// on when that relation belongs to another element than the walk's start:
// one line per step of the path, nearest first, with the element the step
// came to ("From"), the link it went through ("Herit Link"), the truth along
// the way ("fTruth") and the relation it went through ("pOrig").
void DrawAccessData(MEMORYGUI_CONTEXT* context, COMPLETE_RELATION* entry, RITER* iterator)
{
    if (!entry || !iterator || iterator->CurrentEntry() != entry || !iterator->IsInherited())
        return;
    FRAME_ARRAY<ITER_FILTER_t> path = FRAME_ARRAY<ITER_FILTER_t>::CreateReserved(8);
    iterator->CopyHistory(path);
    if (path.Count() == 0)
        return;
    char label[48];
    std::snprintf(label, sizeof(label), "Access data##%p", static_cast<void*>(entry));
    ImGui::Indent();
    if (ImGui::TreeNode(label)) {
        ImGui::Indent();
        for (int32_t i = 0; i < path.Count(); ++i) {
            const ITER_FILTER_t& step = path[i];
            // The same concept may stand on two lines: each line has its own ids.
            ImGui::PushID(i);
            ImGui::TextUnformatted("From :");
            AccessEnd(context, step.element);
            SameLineText("Herit Link :");
            AccessEnd(context, step.link);
            SameLineText("fTruth :");
            char truth[48];
            std::snprintf(truth, sizeof(truth), "%g / ", static_cast<double>(step.weight));
            SameLineText(truth);
            SameLineText("pOrig :");
            if (step.entry && step.entry->relation) {
                ImGui::SameLine();
                context->DrawRelationLabel(&step.entry->relation->data, step.entry, 0);
            } else {
                SameLineText("NONE");
            }
            ImGui::PopID();
        }
        ImGui::Unindent();
        ImGui::TreePop();
    }
    ImGui::Unindent();
}

} // namespace

int32_t MEMORYGUI_CONTEXT::DrawRelationDetails(const RELATION_DATA_t* record, const char* suffix,
                                               COMPLETE_RELATION* entry, RITER* iterator)
{
    if (!record)
        return 0;
    ID_SCOPE recordScope(this, kSiteRelationDetails, ScopeKeyOf(record));
    ID_SCOPE entryScope(this, kSiteRelationEntry, ScopeKeyOf(entry));
    if (RELATION* relation = record->Holder()) {
        if (!IsReadOnlyMemory(INTERFACEABLE::GetMemory(relation))) {
            const float side = ImGui::GetFontSize();
            if (ImGui::Button(" + ", ImVec2(side, side)))
                INTERFACEABLE::SetInstanceLevel(relation, INTERFACEABLE::GetInstanceLevel(relation) + 1, 0);
            ImGui::SameLine();
        }
        char label[64];
        std::snprintf(label, sizeof(label), "##RDH%p%s%p", static_cast<const void*>(record), suffix ? suffix : "",
                      static_cast<void*>(entry));
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, 0.0f));
        const bool open = ConceptTreeNode(label, relation, ImGuiTreeNodeFlags_CollapsingHeader);
        ImGui::PopStyleVar();
        ImGui::SameLine();
        DrawRelationLabel(record, entry, 0);
        if (open) {
            DrawDescription(relation);
            DrawAccessData(this, entry, iterator);
        }
        return 0;
    }
    // A record that stands alone: a view of an inherited or inferred
    // relation. Alt shows the stored relation the view came from.
    const bool stored = entry && entry->relation && ImGui::GetIO().KeyAlt;
    ImGui::TextUnformatted(stored ? "[INHERITED CREL]" : "[INFERENCE]");
    if (iterator && ImGui::IsItemHovered())
        DrawInheritanceChain(this, record, iterator);
    ImGui::SameLine();
    DrawRelationInline(stored ? &entry->relation->data : record);
    // The view of an inherited relation says where it was inherited from.
    DrawAccessData(this, entry, iterator);
    return 0;
}

//-------------------------------------------------------------------------
// [SECTION] Sentence form
//-------------------------------------------------------------------------

namespace {

// The generated sentence that means the relation's concept, or null.
const char* FindRelationSentence(RELATION* relation, CONCEPT* face)
{
    MEMORY* memory = INTERFACEABLE::GetMemory(relation);
    MEMORY_UI_PANEL_HOOKS& hooks = MemoryUiPanelHooks();
    if (!memory || !face || !hooks.generatedSentenceText)
        return nullptr;
    CONCEPT* sentence = memory->GetAccessConcept(AX_sentence);
    CONCEPT* mean = memory->GetAccessConcept(AX_meanAction);
    if (!sentence || !mean)
        return nullptr;
    RELATION* found = QuerySubject(sentence, mean, face, nullptr, 1);
    INTERFACEABLE* subject = found ? found->data.S : nullptr;
    return subject && !IsDestroyedElement(subject) ? hooks.generatedSentenceText(subject) : nullptr;
}

} // namespace

void DrawRelationAsSentence(RELATION* relation, CONCEPT* node, MEMORYGUI_CONTEXT* context)
{
    if (!relation || !context)
        return;
    if (relation->data.flags & kRelationSentenceGenerated) {
        CONCEPT* face = CONCEPT::GetInterface(relation);
        if (const char* text = FindRelationSentence(relation, face)) {
            ImGui::PushID(text);
            const bool open = context->ConceptTreeNode("##sentence", node ? node : face, 0);
            ImGui::SameLine();
            ImGui::TextUnformatted(UiText(text));
            if (open) {
                if (face)
                    DrawDescription(face);
                else
                    DisplayRelation(relation);
                ImGui::TreePop();
            }
            ImGui::PopID();
            return;
        }
    }
    // No sentence (any more): the concept window generates it again.
    relation->data.flags &= ~kRelationSentenceGenerated;
    context->DrawRelationDetails(&relation->data);
}

//-------------------------------------------------------------------------
// [SECTION] The RELATION display
//-------------------------------------------------------------------------

namespace {

constexpr const char* kSectionEnd = "-------------------";

// The button that makes the concept standing for the relation.
void DrawTurnToConceptButton(MEMORYGUI_CONTEXT* context, RELATION* relation)
{
    char tip[300];
    std::snprintf(tip, sizeof(tip), "Turn %s to concept", INTERFACEABLE::GetName(relation));
    if (RightIconButton(RelationIconTexture(context->owner), "[C]##turn", tip))
        GetOrCreateRelationConcept(relation, nullptr);
}

void DrawDetailList(MEMORYGUI_CONTEXT* context, const DYN_ARRAY<RELATION*>& relations)
{
    ImGui::Indent();
    for (RELATION* relation : relations)
        context->DrawRelationDetails(&relation->data);
    ImGui::Unindent();
}

// "Consequences :" (the children of the result role) and "Is a consequence
// of :" (the actions the concept is found with).
void DrawConsequences(MEMORYGUI_CONTEXT* context, CONCEPT* face)
{
    // A list of this call: a detail tree opened inside draws its own.
    DYN_ARRAY<RELATION*> found;
    if (CONCEPT* result = CONCEPT::GetSubElement(face, 5, 0)) {
        RITER it(result, &RITER_FILTERS[1], &RITER_FILTERS[1]);
        while (RELATION* child = CONCEPT::NextChildRelation(result, &it))
            *found.Push() = child;
    }
    if (found.count > 0) {
        if (ImGui::CollapsingHeader("Consequences :"))
            DrawDetailList(context, found);
        ImGui::TextUnformatted(kSectionEnd);
    }
    found.count = 0;
    MEMORY* memory = INTERFACEABLE::GetMemory(face);
    if (CONCEPT* action = memory ? memory->GetAccessConcept(AX_Action) : nullptr) {
        RITER it(face, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        uint32_t flags = 0x1A8 | 0x1;
        for (;;) {
            CONCEPT::SEARCH_RESULT result;
            CONCEPT::FindRelation(face, &result, action, flags, &it);
            flags = 0x1A8;
            if (!result.entry || !result.entry->relation)
                break;
            *found.Push() = result.entry->relation;
        }
    }
    if (ImGui::CollapsingHeader("Is a consequence of :"))
        DrawDetailList(context, found);
    ImGui::TextUnformatted(kSectionEnd);
    found.Free();
}

} // namespace

int32_t DisplayRelation(RELATION* relation)
{
    MEMORYGUI_CONTEXT* context = GetMemoryGuiState(relation);
    if (!context)
        return 0;
    MEMORY* memory = INTERFACEABLE::GetMemory(relation);
    const bool readOnly = IsReadOnlyMemory(memory);
    ID_SCOPE scope(context, kSiteRelation, ScopeKeyOf(relation));
    SCOPED_INDENT indent;
    ImGui::Indent();
    context->DrawRelationInline(&relation->data);
    CONCEPT* face = CONCEPT::GetInterface(relation);
    if (!face && !readOnly)
        DrawTurnToConceptButton(context, relation);

    TIME_RECORD created;
    GmTimeRecord(&created, relation->creationTime);
    ImGui::Text("Creation : %d/%d/%d", created.dayOfMonth, created.month + 1, created.years + 1900);
    const uint32_t* stamps = INTERFACEABLE::GetStampCounter(relation);
    ImGui::SameLine();
    ImGui::Text("[RCreationIdx = %d] [modif = %d]", relation->id,
                static_cast<int32_t>((stamps ? *stamps : 0) - relation->versionStamp));

    if (ImGui::CollapsingHeader("Credal info")) {
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted("Truth :");
        ImGui::SameLine();
        char id[32];
        std::snprintf(id, sizeof(id), "##fTruth%p", static_cast<void*>(relation));
        float truth = relation->GetTruth();
        if (readOnly)
            ImGui::BeginDisabled();
        if (ImGui::SliderFloat(id, &truth, -1.0f, 1.0f, "%0.3f") && !readOnly)
            relation->data.SetTruthPropagated(truth);
        if (readOnly)
            ImGui::EndDisabled();
    }
    if (face)
        DrawConsequences(context, face);
    return 0;
}

int32_t DisplayCompleteRelation(COMPLETE_RELATION* entry)
{
    if (!entry || !entry->relation)
        return 0;
    MEMORYGUI_CONTEXT* context = GetMemoryGuiState(entry->relation);
    if (!context)
        return 0;
    return context->DrawRelationDetails(&entry->relation->data, nullptr, entry);
}

//-------------------------------------------------------------------------
// [SECTION] Inference explanation and pattern text
//-------------------------------------------------------------------------

std::atomic<int32_t>& ShowAllInferences()
{
    static std::atomic<int32_t> shown{0};
    return shown;
}

void DrawInferenceExplanation(MEMORYGUI_CONTEXT* context, RITER* iterator)
{
    if (!context || !iterator)
        return;
    const bool inferred = iterator->current && iterator->current != iterator->start;
    const RELATION_DATA_t* view = iterator->GetCurrentView();
    INTERFACEABLE* link = view ? view->L : nullptr;
    if (!ShowAllInferences().load() && (!inferred || IsInheritanceLink(link)))
        return;
    COMPLETE_RELATION* current = iterator->CurrentEntry();
    if (inferred) {
        constexpr uint32_t kExplanation = 0xFFCCFF00u;
        ImGui::PushStyleColor(ImGuiCol_Text, kExplanation);
        ImGui::TextUnformatted(" Puisque [");
        ImGui::SameLine();
        DrawRelationEnds(context, current ? current->relation.Get() : nullptr);
        SameLineText(" ] et que [");
        ImGui::SameLine();
        DrawRelationEnds(context, iterator->state.entry ? iterator->state.entry->relation.Get() : nullptr);
        SameLineText("] alors ");
        ImGui::PopStyleColor();
        ImGui::SameLine();
    }
    if (inferred && view)
        DrawPatternEnds(context, view);
    else
        DrawRelationEnds(context, current ? current->relation.Get() : nullptr);
    if (inferred && !IsInheritanceLink(link))
        SameLineColouredText(0xFF00FF00u, "*");
}

namespace {

void AppendPatternEnd(const BRACKET* pattern, int32_t slot, char* out, size_t size)
{
    const size_t used = std::strlen(out);
    if (used >= size)
        return;
    const char* separator = slot > 0 ? ", " : "";
    if (const BRACKET* nested = pattern->GetNested(slot)) {
        std::snprintf(out + used, size - used, "%s<...>", separator);
        (void)nested;
    } else if (CONCEPT* node = pattern->GetConcept(slot)) {
        std::snprintf(out + used, size - used, "%s%s", separator, INTERFACEABLE::GetName(node));
    } else {
        std::snprintf(out + used, size - used, "%sNONE", separator);
    }
}

} // namespace

void DrawPatternText(ImGuiContext* ui, const BRACKET* pattern)
{
    if (!ui || !pattern)
        return;
    char text[1024] = "<";
    for (int32_t slot = 0; slot < 4; ++slot)
        AppendPatternEnd(pattern, slot, text, sizeof(text));
    const size_t used = std::strlen(text);
    std::snprintf(text + used, sizeof(text) - used, ", %g>", static_cast<double>(pattern->truth));
    ImGui::TextWrapped("%s", UiText(text));
}
