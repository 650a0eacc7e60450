// Merge tools: the potential-merges window, its states, the dry run that
// fills it and its rows, relation-distance table and float cells.
//
// Index of this file:
// [SECTION] States and the dry run
// [SECTION] Window
// [SECTION] Candidate rows
// [SECTION] Relation pairs
// [SECTION] Float cells
#include "memory_ui/merge_tools.h"

#include "core/random_range.h"
#include "memory/model/concept.h"
#include "memory/model/interfaceable.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/similarity.h"
#include "memory/model/update_deadline.h"
#include "memory_ui/memory_gui.h"
#include "shell/ui/gui_backend.h"
#include "voting/plots/local_button.h"

#include "imgui.h"

#include <cstdio>
#include <mutex>

// Shows which concepts a given concept could merge with, by running the merge engine with a
// strategy whose callbacks record decisions instead of carrying them out. Opening the window
// stores the concept as the draw callback's argument, and the pre-draw hook selects the window's
// state for the current thread. "Update all" enumerates partners into that state and evaluates
// each, and the rows then draw the stored plans, similarities and decisions. A row's draw function
// returns true when its candidate has to be evaluated again. The thread-local current state and
// candidate tell the engine's callbacks where to write, so they must be set before the engine is
// called. The two thresholds here affect colours and verdict texts in this code.
float g_RelationMergeThreshold = kRelationMergeThreshold;
float g_EndMergeThreshold = kConceptMergeThreshold;

//-------------------------------------------------------------------------
// [SECTION] States and the dry run
//-------------------------------------------------------------------------

namespace {

// The range excludes 0, because DrawMergeCandidates takes a marker of 0 to mean that the candidate
// has not been evaluated yet.
constexpr int32_t kMarkerLow = 160;
constexpr int32_t kMarkerEnd = 200; // markers are drawn in [160, 200)

// Indexed by the decision's value, as are the letters below, so both tables must follow the order
// of MERGE_DECISION. A value outside 0 to 3 is drawn with entry 0.
constexpr uint32_t kDecisionColours[4] = {0xFF808080u, 0xFF00FF00u, 0xFF0000FFu, 0xFF00FFFFu};
constexpr const char* kDecisionLetters[4] = {"N ", "S ", "M ", "G "};
constexpr uint32_t kEqualEndColour = 0xFF00FFFFu;
// The exact, close and far colours equal those MergeClassColour gives to classes 3, 1 and 0;
// change them together to keep ends and distances matching.
constexpr uint32_t kExactEndColour = 0xFF33FF33u;
constexpr uint32_t kCloseEndColour = 0xFF33B2FFu;
constexpr uint32_t kFarEndColour = 0xFF334DFFu;

// States are kept for the process's life: a later sub-window at the same
// address finds its predecessor's state.
struct STATE_LIST {
    // Guards the array of states, not what a state holds. Once found, a state is used without this
    // lock.
    std::mutex lock;
    // Pointers, so that a state keeps its address when the array grows; t_currentState holds on to
    // that address after the lock is released.
    DYN_ARRAY<POTENTIAL_MERGES_STATE*> states;
};

STATE_LIST& States()
{
    static STATE_LIST* list = new STATE_LIST; // read until the process ends
    return *list;
}

// One generator state for all viewer threads, hence the lock around each draw from it.
uint32_t g_markerState = 1;
std::mutex g_markerLock;

int32_t NewMarker()
{
    std::lock_guard<std::mutex> guard(g_markerLock);
    return RandomRange(kMarkerLow, kMarkerEnd, g_markerState);
}

// Each thread has its own current state and current candidate, so dry runs
// on two viewer threads never meet.
thread_local POTENTIAL_MERGES_STATE* t_currentState = nullptr;
// Null outside ComputeMergeCandidate, in which case Record stores nothing.
thread_local MERGE_CANDIDATE* t_currentCandidate = nullptr;

CONCEPT* Record(MERGE_DECISION decision, CONCEPT* first, CONCEPT* second)
{
    if (MERGE_CANDIDATE* candidate = t_currentCandidate) {
        candidate->decision = decision;
        // For the other decisions the pair keeps the order in which it was collected, so a row
        // still reads from the examined concept to its partner.
        if (decision == kMergeDecisionAddParent) {
            candidate->a = first;
            candidate->b = second;
        }
    }
    // No concept comes out of a dry run, so the engine is told that there is no result.
    return nullptr;
}

CONCEPT* RecordAbsorb(CONCEPT* first, CONCEPT* second, MERGE_PLAN*, uintptr_t)
{
    return Record(kMergeDecisionAbsorb, first, second);
}
CONCEPT* RecordAddParent(CONCEPT* first, CONCEPT* second, MERGE_PLAN*, uintptr_t)
{
    return Record(kMergeDecisionAddParent, first, second);
}
CONCEPT* RecordNothing(CONCEPT* first, CONCEPT* second, MERGE_PLAN*, uintptr_t)
{
    return Record(kMergeDecisionNothing, first, second);
}
CONCEPT* RecordParentGroup(CONCEPT* first, CONCEPT* second, MERGE_PLAN*, uintptr_t)
{
    return Record(kMergeDecisionParentGroup, first, second);
}

// Filled by position: absorb, add parent, nothing, parent group. Two callbacks swapped here would
// compile, as their signatures are the same, but would record each other's decisions.
const MERGE_STRATEGY kDryRun = {RecordAbsorb, RecordAddParent, RecordNothing, RecordParentGroup, 0};

// The next slot of the current state: a new record once the cursor reaches
// the storage's end.
void CollectMergeCandidate(CONCEPT* node, CONCEPT* candidate, const MERGE_STRATEGY* strategy)
{
    (void)strategy;
    POTENTIAL_MERGES_STATE* state = t_currentState;
    if (!state)
        return;
    // Records of earlier runs are used again before new ones are made. With 3 stored and 5
    // partners found, the first three are overwritten and two are added; with only 2 found, the
    // third stays in storage but not in the list.
    if (state->cursor >= state->candidates.count) {
        auto* made = new MERGE_CANDIDATE;
        made->marker = NewMarker();
        *state->candidates.Push() = made;
    }
    MERGE_CANDIDATE* slot = state->candidates[state->cursor++];
    *state->list.Push() = slot;
    // Both ends are set again even on a reused record, since an earlier add-parent decision may
    // have left the pair in the other order.
    slot->a = node;
    slot->b = candidate;
    ComputeMergeCandidate(slot);
}

// Gives an empty text for a null element or a missing name, so callers can pass the result
// straight to a %s format.
const char* ElementNameOf(INTERFACEABLE* element)
{
    const char* name = element ? INTERFACEABLE::GetName(element) : nullptr;
    return name ? name : "";
}

} // namespace

// Finds the state by comparing window addresses, without reading through the pointer, and makes
// one if there is none. It also makes that state current for the calling thread, which
// CurrentPotentialMergesState and DrawPotentialMerges rely on.
POTENTIAL_MERGES_STATE* GetPotentialMergesState(MEMORY_SUB_WINDOW* window)
{
    STATE_LIST& list = States();
    std::lock_guard<std::mutex> guard(list.lock);
    POTENTIAL_MERGES_STATE* found = nullptr;
    for (POTENTIAL_MERGES_STATE* state : list.states)
        if (state->window == window) {
            found = state;
            break;
        }
    if (!found) {
        found = new POTENTIAL_MERGES_STATE;
        found->window = window;
        *list.states.Push() = found;
    }
    t_currentState = found;
    return found;
}

POTENTIAL_MERGES_STATE* CurrentPotentialMergesState()
{
    return t_currentState;
}

const MERGE_STRATEGY* DryRunMergeStrategy()
{
    return &kDryRun;
}

void ComputeMergeCandidate(MERGE_CANDIDATE* candidate)
{
    if (!candidate)
        return;
    // The decision is written only by the strategy's callbacks, so without this reset an
    // evaluation that calls none would show the previous decision.
    candidate->decision = kMergeDecisionNothing;
    candidate->result = 0;
    candidate->mergeable = 0;
    candidate->similarity = 0.0f;
    // A pair where one is a kind of the other leaves the plan untouched: no
    // pairing of an earlier evaluation may stay behind.
    MERGE_PLAN& plan = candidate->plan;
    plan.comparisons.count = 0;
    for (MERGE_LIST* list : {&plan.listA, &plan.listB}) {
        list->entries.count = 0;
        list->mergeableCount = 0;
        list->matchedWeight = list->ownCoverage = list->sharedCoverage = 0.0f;
    }
    // Saved and put back rather than cleared, so that an evaluation started inside another one
    // returns the callbacks to the outer candidate.
    MERGE_CANDIDATE* saved = t_currentCandidate;
    t_currentCandidate = candidate;
    MERGE_EVALUATION evaluation;
    // The pair is read before the evaluation: the add-parent decision
    // rewrites it with the parent first.
    CONCEPT* a = candidate->a;
    CONCEPT* b = candidate->b;
    // The candidate's own plan is passed, so the relation pairs found by the engine stay available
    // to the rows in later frames.
    EvaluateMerge(a, b, &kDryRun, &candidate->plan, &evaluation);
    t_currentCandidate = saved;
    candidate->result = evaluation.result;
    candidate->mergeable = evaluation.mergeable;
    candidate->similarity = evaluation.similarity;
    candidate->marker = NewMarker();
}

void UpdateAllMergeCandidates(POTENTIAL_MERGES_STATE* state, CONCEPT* node)
{
    if (!state || !node)
        return;
    MEMORY* memory = INTERFACEABLE::GetMemory(node);
    // Held to the end of the function, so it covers the enumeration and the evaluations made from
    // within it.
    NO_DEADLINE noDeadline(memory);
    // Goes through the whole storage, not just the listed candidates: a record that this run does
    // not reuse would otherwise keep relation pairs from an earlier one.
    for (MERGE_CANDIDATE* candidate : state->candidates) {
        candidate->plan.listA.entries.count = 0;
        candidate->plan.listB.entries.count = 0;
    }
    state->list.count = 0;
    state->cursor = 0;
    // CollectMergeCandidate receives no state argument and finds its target through
    // t_currentState. The earlier value returns afterwards, so updating a state that is not the
    // current one leaves the thread's selection alone.
    POTENTIAL_MERGES_STATE* saved = t_currentState;
    t_currentState = state;
    EnumerateMergeCandidates(node, CollectMergeCandidate, &kDryRun);
    t_currentState = saved;
    state->cursor = 0;
}

void SortMergeCandidates(POTENTIAL_MERGES_STATE* state)
{
    if (!state)
        return;
    // An exchange sort that steps back after each swap: equal values never
    // swap, so they keep their order.
    DYN_ARRAY<MERGE_CANDIDATE*>& list = state->list;
    const bool ascending = state->ascending != 0;
    // Descending over 0.2, 0.9, 0.5: the first swap gives 0.9, 0.2, 0.5, the second gives 0.9,
    // 0.5, 0.2, and after one step back the walk reaches the end. The work grows with the square
    // of the list's length in the worst case.
    for (int32_t i = 1; i < list.count;) {
        const float before = list[i - 1]->similarity;
        const float here = list[i]->similarity;
        const bool outOfOrder = ascending ? here < before : here > before;
        if (!outOfOrder) {
            ++i;
            continue;
        }
        MERGE_CANDIDATE* swapped = list[i];
        list[i] = list[i - 1];
        list[i - 1] = swapped;
        // At i = 1 there is no earlier pair to check again, so the index stays and the next
        // comparison moves it on.
        if (i > 1)
            --i;
    }
    // The direction flips after each sort, so pressing "Sort" repeatedly alternates between the
    // two orders.
    state->ascending = ascending ? 0 : 1;
}

//-------------------------------------------------------------------------
// [SECTION] Window
//-------------------------------------------------------------------------

namespace {

// Selects the state before the window's content is drawn. The draw callback receives only the
// concept, so it could not tell by itself which window's state to use.
void PotentialMergesPreDraw(MEMORY_SUB_WINDOW* window)
{
    GetPotentialMergesState(window);
}

} // namespace

MEMORY_SUB_WINDOW* OpenPotentialMergesWindow(MEMORYGUI* viewer, CONCEPT* node)
{
    if (!viewer || !node)
        return nullptr;
    // The concept's address travels as the integer argument that DrawPotentialMerges casts back,
    // so the two casts must stay in step.
    MEMORY_SUB_WINDOW* window = viewer->OpenSubWindow(DrawPotentialMerges, reinterpret_cast<uintptr_t>(node));
    STRING title;
    title.Format("Potential merges of %s", ElementNameOf(node));
    window->title.Assign(title.c_str(), -1);
    window->preDraw = PotentialMergesPreDraw;
    return window;
}

void DrawPotentialMerges(uintptr_t user)
{
    auto* node = reinterpret_cast<CONCEPT*>(user);
    POTENTIAL_MERGES_STATE* state = t_currentState;
    MEMORYGUI* viewer = node ? FindMemoryGui(INTERFACEABLE::GetMemory(node)) : nullptr;
    if (!state || !viewer)
        return;
    // Numbers are given out in drawing order, from 0 in each frame. A cell therefore keeps its
    // number between frames only while the same cells are drawn before it.
    ResetFloatCellNumbering();
    state->cursor = 0;
    MEMORYGUI::CONTEXT* context = &viewer->context;
    {
        char title[512];
        std::snprintf(title, sizeof title, "%s's potential merges", ElementNameOf(node));
        const float width = ImGui::CalcTextSize(UiText(title)).x;
        // Centres the line by its full text: in a window 600 wide, a title 200 wide starts at 200.
        // The name itself is then drawn as a button, followed directly by the rest of the text.
        ImGui::SetCursorPosX((ImGui::GetWindowWidth() - width) / 2.0f);
        context->ConceptButton(node);
        ImGui::SameLine(0.0f, 0.0f);
        ImGui::TextUnformatted("'s potential merges");
    }
    if (ImGui::Button("Update all"))
        UpdateAllMergeCandidates(state, node);
    ImGui::SameLine();
    if (ImGui::Button("Sort"))
        SortMergeCandidates(state);
    for (int32_t i = 0; i < state->list.count; ++i) {
        MERGE_CANDIDATE* candidate = state->list[i];
        // Only the row that asks for it is evaluated again, after it was drawn, so its new values
        // appear in the next frame. A merge done from a row also comes back through here.
        if (DrawMergeCandidates(candidate, viewer))
            ComputeMergeCandidate(candidate);
    }
}

//-------------------------------------------------------------------------
// [SECTION] Candidate rows
//-------------------------------------------------------------------------

namespace {

// The text followed by "(<similarity>% similar)", as one plain text.
void DrawSimilarity(const MERGE_CANDIDATE* candidate, const char* text)
{
    char line[1024];
    // The share is shown as a percentage, so 0.25 prints as "25% similar". The line goes out
    // unformatted afterwards, so a percent sign inside a name is not read as a format.
    std::snprintf(line, sizeof line, "%s(%g%c similar)", text, static_cast<double>(candidate->similarity) * 100.0,
                  '%');
    ImGui::TextUnformatted(UiText(line));
}

void DrawDecisionLine(const MERGE_CANDIDATE* candidate)
{
    char text[768];
    switch (candidate->decision) {
    case kMergeDecisionAbsorb:
        std::snprintf(text, sizeof text, "Generalize would make %s absorb %s", ElementNameOf(candidate->a),
                      ElementNameOf(candidate->b));
        break;
    case kMergeDecisionAddParent:
        // Relies on Record having stored the pair with the parent first for this decision.
        std::snprintf(text, sizeof text, "Generalize would add %s as parent of %s", ElementNameOf(candidate->a),
                      ElementNameOf(candidate->b));
        break;
    case kMergeDecisionParentGroup:
        std::snprintf(text, sizeof text, "Merge would create a parent group for %s and %s", ElementNameOf(candidate->a),
                      ElementNameOf(candidate->b));
        break;
    default:
        // The number is what is left of kMergeGroupingCount after the mergeable relations of both
        // sides: one on each side leaves the count less 2.
        std::snprintf(text, sizeof text, "Merge wouldn't do anything [ %d more mergeable relation to go for grouping]",
                      kMergeGroupingCount - candidate->plan.listA.mergeableCount -
                          candidate->plan.listB.mergeableCount);
        break;
    }
    DrawSimilarity(candidate, text);
}

} // namespace

// Draws one row and returns true when the caller should evaluate the candidate again: it has no
// evaluation yet, "Update" was pressed, or a merge was attempted. A closed row shows just its
// decision, mergeable count and partner.
bool DrawMergeCandidates(MERGE_CANDIDATE* candidate, MEMORYGUI* viewer)
{
    if (!candidate || candidate->marker == 0)
        return true;
    MEMORYGUI::CONTEXT* context = &viewer->context;
    const int32_t decision = candidate->decision >= 0 && candidate->decision < 4 ? candidate->decision : 0;
    ImGui::PushStyleColor(ImGuiCol_Text, kDecisionColours[decision]);
    ImGui::Text("%s%d ", kDecisionLetters[decision], candidate->mergeable);
    ImGui::PopStyleColor();
    ImGui::SameLine();
    char label[128];
    // ImGui hides what follows "##" but builds the widget's identity from the whole label. The two
    // addresses therefore keep rows apart although their visible text is the same.
    std::snprintf(label, sizeof label, "Merge with##%pmerge%p", static_cast<void*>(candidate->a),
                  static_cast<void*>(candidate->b));
    const bool open = ImGui::CollapsingHeader(label);
    ImGui::SameLine();
    context->ConceptButton(candidate->b);
    if (!open)
        return false;
    ImGui::Indent();
    std::snprintf(label, sizeof label, "Update##%pmerge%p", static_cast<void*>(candidate->a),
                  static_cast<void*>(candidate->b));
    if (ImGui::Button(label)) {
        // Each way out after Indent has to undo it, or the rows below would drift to the right.
        ImGui::Unindent();
        return true;
    }
    DrawMergeDistanceRow(viewer, candidate->a, candidate->b);
    DrawRelationsDistance(candidate, viewer);
    DrawDecisionLine(candidate);
    char button[768];
    std::snprintf(button, sizeof button, "Merge %s with %s##%p+%p", ElementNameOf(candidate->a), ElementNameOf(candidate->b),
                  static_cast<void*>(candidate->a), static_cast<void*>(candidate->b));
    // Only here does the memory change: the engine's own decision table.
    const bool merge = !(viewer->memory && (viewer->memory->internalFlags & kMemoryNoLock)) &&
                       ImGui::Button(UiText(button));
    ImGui::Unindent();
    if (!merge)
        return false;
    // The default strategy replaces the dry run here, so the engine carries out its decision
    // instead of recording it.
    CONCEPT::TryMerge(candidate->a, candidate->b, DefaultMergeStrategy());
    return true;
}

//-------------------------------------------------------------------------
// [SECTION] Relation pairs
//-------------------------------------------------------------------------

namespace {

void DrawMergeDistanceFormula(MEMORYGUI* viewer, const void* argument)
{
    (void)viewer;
    (void)argument;
    ImGui::Columns(2, "##MergeFormula", false);
    ImGui::TextUnformatted("fDistEpiW");
    ImGui::NextColumn();
    ImGui::TextUnformatted("fDistSemW");
    ImGui::NextColumn();
    ImGui::Separator();
    ImGui::Separator();
    // Back to a single column, so the formula spans the full width below the two terms.
    ImGui::Columns(1);
    ImGui::TextUnformatted("MergeDistance = (fDistSemW +  fDistEpiW)/(SemFactor + 1/SemFactor)");
}

// Adapts the untyped cell argument: whoever passes this function as a tooltip must pass a
// MERGE_ENTRY or null with it. DrawRelationsDistance passes the pair of the row.
void ExplainMergeRefusalCell(MEMORYGUI* viewer, const void* argument)
{
    ExplainMergeRefusal(viewer, static_cast<const MERGE_ENTRY*>(argument));
}

// The relation of one side with its ends coloured by how alike they are.
void DrawMergePairSide(MEMORYGUI* viewer, const MERGE_ENTRY& pair, const RELATION_DATA_t* record,
                       const RELATION_DATA_t* other)
{
    if (!record)
        return;
    // The tint goes onto the clusters themselves, because the relation's drawing takes its colours
    // from there. Ends without a cluster stay null here and are skipped when the colours are put
    // back.
    INTERFACEABLE::CLUSTER* clusters[4] = {};
    uint32_t saved[4] = {};
    for (int32_t i = 0; i < 4; ++i) {
        INTERFACEABLE* end = record->End(i);
        if (!end || !end->cluster)
            continue;
        const float similarity = pair.comparison.endSimilarity[i];
        clusters[i] = end->cluster;
        saved[i] = end->cluster->colour;
        // The exact match is tested first; otherwise a similarity of 1 would count as merely close
        // under a threshold below 1.
        end->cluster->colour = similarity == 1.0f                  ? kExactEndColour
                               : similarity > g_EndMergeThreshold ? kCloseEndColour
                                                                   : kFarEndColour;
    }
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "%p%p", static_cast<const void*>(record), static_cast<const void*>(other));
    // Cuts the suffix to at most 20 characters; a shorter one keeps the end that snprintf gave it.
    suffix[20] = 0;
    viewer->context.DrawRelationDetails(record, suffix);
    // Restored last to first: a cluster met twice gets its first colour back.
    for (int32_t i = 3; i >= 0; --i)
        if (clusters[i])
            clusters[i]->colour = saved[i];
}

} // namespace

// Packs two yes-or-no answers into 0 to 3: mergeable counts 2, a value above the threshold counts
// 1. A mergeable pair below the threshold is class 2, and one above it that is not mergeable is
// class 1. MergeClassColour and the verdict texts are indexed by this number.
int32_t MergePairClass(const MERGE_ENTRY& pair)
{
    return (pair.mergeable ? 2 : 0) + (pair.comparison.value > g_RelationMergeThreshold ? 1 : 0);
}

uint32_t MergeClassColour(int32_t mergeClass)
{
    switch (mergeClass) {
    case 0:
        return 0xFF334DFFu;
    case 1:
        return 0xFF33B2FFu;
    case 2:
        return 0xFF00FFB2u;
    case 3:
        return 0xFF33FF33u;
    default:
        return 0xFFFFFFFFu;
    }
}

// Opens its own column set and returns to one column at the end. Column sets do not nest within an
// ImGui window, so call it only where no other set is open, or inside a tooltip or menu.
void DrawMergeDistanceRow(MEMORYGUI* viewer, CONCEPT* a, CONCEPT* b)
{
    static const char* const kHeaders[5] = {"Merge distance", "fDistEpi", "fDistSem", "fSemFactor", "Closest Parent"};
    ImGui::Columns(5, "##MergeDistance", false);
    for (const char* header : kHeaders) {
        ImGui::TextUnformatted(header);
        ImGui::NextColumn();
    }
    ImGui::Separator();
    // Computed anew each time the row is drawn, not taken from the candidate, so it can differ
    // from the similarity stored at the last evaluation. A null concept on either side gives 0.
    const float similarity = a && b ? SIMILARITY_t(a, b, kSimilarityStore | kSimilaritySymmetric).result : 0.0f;
    DrawFloatColumnMenu(viewer, DrawMergeDistanceFormula, similarity, nullptr, nullptr);
    ImGui::Columns(1);
    ImGui::Separator();
}

void DrawRelationsDistance(MERGE_CANDIDATE* candidate, MEMORYGUI* viewer)
{
    MERGE_LIST& own = candidate->plan.listA;
    MERGE_LIST& other = candidate->plan.listB;
    // Leaves before any column is opened, so no column set is left behind for an empty plan.
    if (own.entries.count == 0)
        return;
    MEMORYGUI::CONTEXT* context = &viewer->context;
    ImGui::Columns(3, "##RelationsDistance", false);
    // The middle column is 70 wide and the sides share the rest: in a window 680 wide with the
    // cursor at 10, it runs from 300 to 370.
    const float start = (ImGui::GetWindowWidth() - ImGui::GetCursorPosX() - 70.0f) / 2.0f;
    ImGui::SetColumnOffset(1, start);
    ImGui::SetColumnOffset(2, start + 70.0f);
    ImGui::Separator();
    ImGui::TextUnformatted("Relations of ");
    ImGui::SameLine();
    context->ConceptButton(candidate->a);
    ImGui::NextColumn();
    ImGui::TextUnformatted("Distance");
    ImGui::NextColumn();
    ImGui::TextUnformatted("Relations of ");
    ImGui::SameLine();
    context->ConceptButton(candidate->b);
    ImGui::NextColumn();
    ImGui::Separator();
    for (int32_t i = 0; i < own.entries.count; ++i) {
        const MERGE_ENTRY& pair = own.entries[i];
        DrawMergePairSide(viewer, pair, pair.comparison.a, pair.comparison.b);
        ImGui::NextColumn();
        const uint32_t colour = MergeClassColour(MergePairClass(pair));
        // The distance and its colour come from the left list's entry. This call also moves on to
        // the next column, so no NextColumn follows it here.
        DrawFloatColumnMenu(viewer, ExplainMergeRefusalCell, pair.comparison.value, &pair, &colour);
        // A shorter right list leaves the cell empty, but the column still advances; otherwise the
        // following rows would shift by one cell.
        if (i < other.entries.count)
            DrawMergePairSide(viewer, other.entries[i], other.entries[i].comparison.a, other.entries[i].comparison.b);
        ImGui::NextColumn();
    }
    ImGui::Separator();
    ImGui::Columns(1);
}

void ExplainMergeRefusal(MEMORYGUI* viewer, const MERGE_ENTRY* pair)
{
    if (!pair)
        return;
    static const char* const kVerdicts[4] = {
        "The 2 relations won't be merged, are too different...",
        "The 2 relations can't be merged because one element of\neach relation is too different.",
        ("The 2 relations are too different to be merged now but\nif the 2 owners are getting merged,then the 2 "
         "relations are getting merged too"),
        "The 2 relations can be merged!"};
    // The class picks both the sentence and its colour, so the order of kVerdicts must follow the
    // numbering of MergePairClass.
    const int32_t mergeClass = MergePairClass(*pair);
    const uint32_t colour = MergeClassColour(mergeClass);
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    ImGui::TextUnformatted(kVerdicts[mergeClass]);
    ImGui::PopStyleColor();
    ImGui::Text("fValue/fValueI = %g/%g \t Threshold = %g", static_cast<double>(pair->comparison.value),
                static_cast<double>(pair->comparison.partialValue), static_cast<double>(g_RelationMergeThreshold));
    const RELATION_DATA_t* a = pair->comparison.a;
    const RELATION_DATA_t* b = pair->comparison.b;
    MEMORYGUI::CONTEXT* context = &viewer->context;
    for (int32_t i = 0; a && b && i < 4; ++i) {
        INTERFACEABLE* own = a->End(i);
        INTERFACEABLE* theirs = b->End(i);
        // Ends are compared by position, and a position that is empty in either relation has
        // nothing to compare.
        if (!own || !theirs)
            continue;
        // The same element on both sides needs no distance, so it gets an equality line in its own
        // colour instead of a distance row.
        if (own == theirs) {
            ImGui::PushStyleColor(ImGuiCol_Text, kEqualEndColour);
            ImGui::TextUnformatted("*");
            ImGui::PopStyleColor();
            ImGui::SameLine();
            context->ConceptButton(own);
            ImGui::SameLine();
            ImGui::TextUnformatted(" == ");
            ImGui::SameLine();
            context->ConceptButton(theirs);
            continue;
        }
        ImGui::PushStyleColor(ImGuiCol_Text, colour);
        ImGui::TextUnformatted("*");
        ImGui::PopStyleColor();
        ImGui::SameLine();
        ImGui::TextUnformatted("Distance between");
        ImGui::SameLine();
        context->ConceptButton(own);
        ImGui::SameLine();
        ImGui::TextUnformatted(" and ");
        ImGui::SameLine();
        context->ConceptButton(theirs);
        DrawMergeDistanceRow(viewer, CONCEPT::GetInterface(own), CONCEPT::GetInterface(theirs));
    }
    ImGui::Columns(1);
}

//-------------------------------------------------------------------------
// [SECTION] Float cells
//-------------------------------------------------------------------------

namespace {

// The one menu of the float cells: what the right-clicked cell shows.
struct FLOAT_CELL_MENU final : LOCAL_BUTTON {
    FLOAT_CELL_TOOLTIP tooltip = nullptr;
    const void* argument = nullptr;
    MEMORYGUI* viewer = nullptr;
    // Cells are numbered from 0, so -1 matches none of them and means that no cell is remembered.
    int32_t cell = -1;

    FLOAT_CELL_MENU() : LOCAL_BUTTON(1) {}
    void DrawMenuContents(ImGuiContext* ui) override
    {
        (void)ui;
        if (tooltip)
            tooltip(viewer, argument);
    }
    // Forgetting the cell stops DrawFloatColumnMenu from drawing the menu until another right
    // click. The viewer may stay, since it is used only together with a tooltip.
    void Reset() override
    {
        tooltip = nullptr;
        argument = nullptr;
        cell = -1;
    }
};

thread_local int32_t t_cellCounter = 0;
// Thread-local like the counter, so a right click in one viewer thread does not open a menu in
// another.
thread_local FLOAT_CELL_MENU* t_cellMenu = nullptr;

FLOAT_CELL_MENU& CellMenu()
{
    if (!t_cellMenu)
        t_cellMenu = new FLOAT_CELL_MENU; // one per viewer thread, for the thread's life
    return *t_cellMenu;
}

} // namespace

void ResetFloatCellNumbering()
{
    t_cellCounter = 0;
}

// Reads the pointer directly rather than through CellMenu, so asking does not create a menu on a
// thread that has none.
int32_t OpenFloatCellMenu()
{
    return t_cellMenu && t_cellMenu->visible ? t_cellMenu->cell : -1;
}

// Draws one number as a cell of the open column set, shows the tooltip function while the mouse is
// over it, and shows the same content in a menu after a right click. It ends by moving to the next
// column, so callers must not do that themselves.
void DrawFloatColumnMenu(MEMORYGUI* viewer, FLOAT_CELL_TOOLTIP tooltip, float value, const void* argument,
                         const uint32_t* colour)
{
    // Taken before anything is drawn, because a tooltip may draw float cells of its own, and those
    // then receive later numbers.
    const int32_t number = t_cellCounter++;
    if (colour)
        ImGui::PushStyleColor(ImGuiCol_Text, *colour);
    ImGui::Text("%g", static_cast<double>(value));
    if (colour)
        ImGui::PopStyleColor();
    FLOAT_CELL_MENU& menu = CellMenu();
    // Refers to the last item drawn, which is the number; an item drawn in between would take over
    // the hover and the click.
    if (ImGui::IsItemHovered()) {
        if (ImGui::IsMouseClicked(1)) {
            menu.tooltip = tooltip;
            menu.argument = argument;
            menu.viewer = viewer;
            menu.cell = number;
        }
        if (tooltip) {
            ImGui::BeginTooltip();
            tooltip(viewer, argument);
            ImGui::EndTooltip();
        }
    }
    // Only the cell whose number was remembered draws the shared menu, so the other cells do not
    // draw it again. A click on a cell without a tooltip function is remembered but opens nothing.
    if (menu.cell == number && menu.tooltip) {
        // The remembered cell draws the menu with its own argument of this frame.
        menu.argument = argument;
        menu.DrawMenu(ImGui::GetCurrentContext(), "DisplayFloatColumnMenu");
    }
    ImGui::NextColumn();
}
