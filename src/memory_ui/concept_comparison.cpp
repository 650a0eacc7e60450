// The comparison section of the concept window: see concept_comparison.h.
//
// The panel's state is the memory's comparison context: the concept held
// while a pick is dragged, the chosen second operand, whether the outcome is
// shown and the history step shown. It survives closing the window and is
// the same in every concept window of the memory.
//
// Index of this file:
// [SECTION] Comparison
// [SECTION] History
#include "memory_ui/concept_comparison.h"

#include "memory/model/comparison_context.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/riter.h"
#include "memory_ui/element_display.h"
#include "memory_ui/memory_gui.h"
#include "shell/ui/gui_backend.h"

#include "imgui.h"

#include <atomic>
#include <cstdio>

//-------------------------------------------------------------------------
// [SECTION] Comparison
//-------------------------------------------------------------------------

namespace {

// End indices of the target and the fourth end.
constexpr int32_t kTargetEnd = 2;
constexpr int32_t kFourthEnd = 3;

// A link that yields no concept counts as no inheritance link.
bool IsInheritance(INTERFACEABLE* link)
{
    CONCEPT* node = CONCEPT::GetInterface(link);
    return node && (node->conceptFlags & kConceptInheritanceLink) != 0;
}

// "Show Text History" of the history's "Options" menu.
std::atomic<int32_t> g_showTextHistory{1};

} // namespace

// True means that the comparison was run, not that it succeeded; ComparisonSucceeded reads the
// outcome from the memory's context.
bool CompareWithSecondOperand(CONCEPT* node, CONCEPT* second)
{
    if (!node || !second)
        return false;
    CONCEPT* link = nullptr;
    {
        // The enclosing braces destroy the iterator before CONCEPT::Compare is called.
        RITER it(node, &RITER_FILTERS[1], &RITER_FILTERS[1]);
        for (;;) {
            COMPLETE_RELATION* entry = CONCEPT::NextRelation(node, &it);
            if (!entry || !entry->relation)
                break;
            const int32_t end = entry->EndIndex();
            // Relations in which node stands at any other end are passed over. The first one
            // accepted settles the search: if its link yields no concept, later relations are not
            // tried and the function returns false.
            if (IsInheritance(entry->relation->data.L) || (end != kTargetEnd && end != kFourthEnd))
                continue;
            link = CONCEPT::GetInterface(entry->relation->data.L);
            break;
        }
    }
    if (!link)
        return false;
    CONCEPT::Compare(node, second, link);
    return true;
}

bool ComparisonSucceeded(const MEMORY* memory)
{
    if (!memory)
        return false;
    // A recorded failure overrides the rest. Without a result the history must hold a step, so a
    // context whose fields are all zero does not read as a success.
    const COMPARISON_CONTEXT& c = memory->comparison;
    // A chain already in the memory decided, or the inference made a relation.
    return c.failure == 0 && (c.hasResult != 0 || (c.inferred == 0 && c.history.count > 0));
}

void DrawConceptComparison(CONCEPT* node, MEMORYGUI* viewer)
{
    MEMORY* memory = node ? INTERFACEABLE::GetMemory(node) : nullptr;
    if (!memory || !viewer)
        return;
    COMPARISON_CONTEXT& c = memory->comparison;
    // Scopes the widget identifiers to this section and node, since the same labels recur in every
    // concept window.
    ID_SCOPE scope(&viewer->context, kSiteComparison, ScopeKeyOf(node));
    ImGui::Separator();
    ImGui::TextUnformatted("Comparison mode");
    ImGui::Separator();

    char label[300];
    // ImGui takes the identifier from the part starting at ###, so the button stays the same
    // widget while its visible text follows the chosen operand.
    std::snprintf(label, sizeof(label), "%s###C2", c.chosenOperand ? INTERFACEABLE::GetName(c.chosenOperand) : "C2");
    ImGui::PushStyleColor(ImGuiCol_Button, kComparisonButtonColour);
    ImGui::PushStyleColor(ImGuiCol_Text, kComparisonButtonText);
    ImGui::Button(UiText(label));
    ImGui::PopStyleColor(2);
    // Copied before the release test below, so a pick first seen in the very frame of the release
    // still lands. The held operand stays in the shared context until it is dropped on a C2
    // button.
    if (CONCEPT* picked = CONCEPT::GetInterface(viewer->pickedConcept))
        c.heldOperand = picked;
    // The button reacts to the mouse over it whichever widget took the press
    // (the drag starts on another concept's button).
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem)) {
        if (ImGui::IsMouseReleased(ImGuiMouseButton_Left) && c.heldOperand) {
            c.chosenOperand = c.heldOperand;
            c.heldOperand = nullptr;
            // The pick is consumed: it is not held again at the next frame.
            viewer->pickedConcept = nullptr;
        } else if (ImGui::IsMouseDown(ImGuiMouseButton_Left) && !c.heldOperand) {
            // Reached only with nothing held, so dragging a pick across the button does not clear
            // the operand already chosen.
            c.chosenOperand = nullptr;
        }
    }
    ImGui::SameLine();
    // The button comes first in the condition so that it is drawn even without an operand.
    if (ImGui::Button("Compare") && c.chosenOperand) {
        if (CompareWithSecondOperand(node, c.chosenOperand)) {
            // Set only when a comparison ran; a refused one leaves the display as it was.
            c.outcomeShown = 1;
            c.shownStep = 0;
        }
    }
    ImGui::SameLine();
    if (ImGui::Button("Reset")) {
        // Only hides the outcome and drops the operand; the history and result stay in the
        // memory's context.
        c.outcomeShown = 0;
        c.chosenOperand = nullptr;
    }
    // Without a step nothing is shown, even if the comparison just ran.
    if (c.history.count < 1)
        c.outcomeShown = 0;
    if (c.outcomeShown)
        DrawComparisonHistory(viewer);
}

//-------------------------------------------------------------------------
// [SECTION] History
//-------------------------------------------------------------------------

namespace {

void LabelledButton(MEMORYGUI_CONTEXT* context, const char* label, INTERFACEABLE* element)
{
    // Lowers the text to the baseline of the framed button that follows on the same line.
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(label);
    ImGui::SameLine();
    if (element)
        context->ConceptButton(element);
    else
        ImGui::TextUnformatted("NONE");
}

void SameLineButton(MEMORYGUI_CONTEXT* context, const char* label, INTERFACEABLE* element)
{
    // Continues the previous row; LabelledButton then joins its own label and button.
    ImGui::SameLine();
    LabelledButton(context, label, element);
}

// The colour is packed with alpha highest and red lowest, so 0xFF0000FF is opaque red and
// 0xFFFF0000 opaque blue.
void ColouredText(uint32_t colour, const char* text)
{
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    ImGui::TextUnformatted(text);
    ImGui::PopStyleColor();
}

// Needs at least one step in the history, which the caller checks; the reset to step 0 below would
// otherwise index an empty array.
void DrawHistoryStep(MEMORYGUI* viewer, COMPARISON_CONTEXT& c)
{
    MEMORYGUI_CONTEXT* context = &viewer->context;
    // The shown step outlives the history it was chosen in: with step 7 shown and a new history of
    // 3 steps, the view returns to step 0.
    if (c.shownStep < 0 || c.shownStep >= c.history.count)
        c.shownStep = 0;
    // The slider at the end writes shownStep after this step is drawn, so a move takes effect at
    // the next frame.
    const COMPARISON_HISTORY* step = c.history[c.shownStep];
    ImGui::Separator();
    ImGui::Text("History Info : %i", c.shownStep);
    ImGui::Separator();
    LabelledButton(context, "Current Concept  :", step->concept_);
    if (step->concept_ && ImGui::CollapsingHeader("Relations")) {
        ImGui::Indent();
        RITER it(step->concept_, &RITER_FILTERS[1], &RITER_FILTERS[1]);
        for (;;) {
            COMPLETE_RELATION* entry = CONCEPT::NextRelation(step->concept_, &it);
            if (!entry || !entry->relation)
                break;
            // Leaves out inheritance links as CompareWithSecondOperand does, but lists the others
            // whichever end the concept stands at.
            if (!IsInheritance(entry->relation->data.L))
                context->DrawRelationDetails(&entry->relation->data);
        }
        ImGui::Unindent();
    }
    // Kind 0 is labelled as a path check and shows the step's second concept; other kinds show the
    // value found, if there is one.
    if (step->walkKind == 0) {
        ImGui::TextUnformatted("Test Type        : VerifyingExistingPath");
        LabelledButton(context, "Target Concept   : ", step->second);
    } else {
        if (step->value)
            LabelledButton(context, "Interfaceable    :", step->value);
        else
            ImGui::TextUnformatted("No Interfaceable Found");
        // This one test decides the three lines below: kind 2 prints TARGET, true and
        // InterfaceableTest, and other non-zero kinds print PACKET, false and CommonInterfaceable.
        const bool target = step->walkKind == 2;
        ImGui::Text("TargetRole       : %s", target ? "TARGET" : "PACKET");
        ImGui::Text("bCompare         : %s", target ? "true" : "false");
        ImGui::Text("Test Type        : %s", target ? "InterfaceableTest" : "CommonInterfaceable");
    }
    ImGui::TextUnformatted("Test Result      :");
    ImGui::SameLine();
    if (step->code == kComparisonStepFailed)
        ColouredText(kComparisonFailedColour, "Failed");
    else
        ColouredText(kComparisonSucceededColour, "Succeeded");
    // An integer slider prints its value as an integer.
    ImGui::SliderInt("Timeline", &c.shownStep, 0, c.history.count - 1, "%d");
}

} // namespace

void DrawComparisonHistory(MEMORYGUI* viewer)
{
    MEMORY* memory = viewer ? viewer->memory : nullptr;
    // The null test comes first, so no header is drawn without a memory; a collapsed header skips
    // everything below.
    if (!memory || !ImGui::CollapsingHeader("Comparison History"))
        return;
    COMPARISON_CONTEXT& c = memory->comparison;
    MEMORYGUI_CONTEXT* context = &viewer->context;
    if (ImGui::BeginMenu("Options")) {
        // The checkbox needs a plain bool to edit, so the atomic is copied and written back only
        // on a change. The setting is shared by the whole process, unlike the rest of the panel's
        // state.
        bool shown = g_showTextHistory.load() != 0;
        if (ImGui::Checkbox("Show Text History", &shown))
            g_showTextHistory.store(shown ? 1 : 0);
        ImGui::EndMenu();
    }
    ImGui::Separator();
    ImGui::TextUnformatted("General Info");
    ImGui::Separator();
    LabelledButton(context, "C1     ::", c.first);
    LabelledButton(context, "C2     ::", c.second);
    // The link decides whether the whole row appears; the other three then print NONE where they
    // are null.
    if (c.links.link) {
        LabelledButton(context, "ACTION :: Attribute : ", c.links.link);
        SameLineButton(context, " Property : ", c.links.measure);
        SameLineButton(context, " Opposition : ", c.links.opposite);
        SameLineButton(context, " Parent : ", c.links.comparisonClass);
    }
    ImGui::Text("bSup  : %s", c.direction ? "true" : "false");
    ImGui::TextUnformatted("Comparison Result ::");
    ImGui::SameLine();
    // Worked out afresh each frame from the shared context, so a comparison run from another
    // concept window of this memory shows here too.
    if (ComparisonSucceeded(memory))
        ColouredText(kComparisonSucceededColour, "SUCCEEDED");
    else
        ColouredText(kComparisonImpossibleColour, "IMPOSSIBLE");
    // Tested apart from the verdict above, so the relation is drawn whenever the context holds
    // one.
    if (c.result)
        context->DrawRelationInline(&c.result->data);
    ImGui::Separator();
    // The count test upholds what DrawHistoryStep requires, whatever the menu setting.
    if (g_showTextHistory.load() && c.history.count > 0)
        DrawHistoryStep(viewer, c);
}
