// The "NLG" window (see nlg_demo.h).
//
// A request is judged when "Gen Sentence" is pressed: it needs a drive, an
// entry relation and at least one relation in the list, and the truth must
// fit the drive (0 to ask, anything else to inform or command). A refused
// request leaves its reason shown in the "Sentence" section until the next
// accepted one; no request reads the truth of a missing entry relation.
// Every text that comes from the memory (names, words, the sentence) is
// drawn as it stands, never used as a format.
//
// Index of this file:
// [SECTION] State
// [SECTION] Generate Sentence
// [SECTION] Sentence details
// [SECTION] Tests
// [SECTION] Window
#include "demos/nlg_demo.h"

#include "demos/demo_panel_frame.h"
#include "language/generation/generated_sentence.h"
#include "language/generation/sentence_entry.h"
#include "memory/model/access_struct.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/relation_face.h"
#include "memory_ui/memory_gui.h"
#include "shell/ui/gui_backend.h"
#include "shell/ui/param_widgets.h"

#include "imgui.h"

namespace {

// Draws the window where the user builds relations, picks one as the entry and has a sentence
// generated from it. NLGDemo fetches the state kept on the viewer and hands it to the section
// drawers, so choices made in one frame are still there in the next. Within a frame DrawDriveTest
// first updates the drive, flags and relation list, then serves a pressed button through Generate,
// then draws the controls that act on the sentence. Listed relations belong to the memory and can
// vanish between frames, so DropGoneRelations has to run before the rows read them.
constexpr uint32_t kGroupConceptColour = 0xFF00FF00u;
// ImGui's default packing puts red in the lowest byte, so this is opaque red and the constant
// above is opaque green.
constexpr uint32_t kGroupMainWordColour = 0xFF0000FFu;

// Stored in the viewer beside the state so that the viewer can free it; the destructor then
// deletes the listed pairs through ClearRelations.
void ReleaseNlgDemoState(NLG_DEMO_STATE* state)
{
    delete state;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] State
//-------------------------------------------------------------------------

void NLG_DEMO_STATE::AddRelation(RELATION* relation)
{
    auto* pair = new NLG_DEMO_RELATION;
    pair->relation = relation;
    // Records the relation at the moment it is listed; DropGoneRelations later checks the pointer
    // against this record.
    pair->kept.Keep(relation);
    *relations.Push() = pair;
}

void NLG_DEMO_STATE::DropGoneRelations()
{
    // Compacts the array in place: kept never passes i, so no unread pair is overwritten. With
    // three pairs and the middle one gone, pair 0 stays, pair 1 is deleted, pair 2 moves to slot 1
    // and the count becomes 2.
    int32_t kept = 0;
    for (int32_t i = 0; i < relations.count; ++i) {
        NLG_DEMO_RELATION* pair = relations[i];
        if (pair->kept.StillHolds(pair->relation)) {
            relations[kept++] = pair;
            continue;
        }
        // Compares pointers without reading the deleted relation. Clearing the entry keeps a later
        // GetTruth from being called on it.
        if (entryRelation == pair->relation)
            entryRelation = nullptr;
        delete pair;
    }
    relations.count = kept;
}

void NLG_DEMO_STATE::ClearRelations()
{
    // The array holds bare pointers, so freeing it alone would leak the pairs.
    for (NLG_DEMO_RELATION* pair : relations)
        delete pair;
    relations.Free();
}

NLG_DEMO_STATE* GetNlgDemoState(MEMORYGUI* viewer)
{
    if (!viewer)
        return nullptr;
    // The release function is set together with the state, so a state made here always comes with
    // the means to free it.
    if (!viewer->nlgDemo) {
        viewer->nlgDemo = new NLG_DEMO_STATE;
        viewer->releaseNlgDemo = ReleaseNlgDemoState;
    }
    return viewer->nlgDemo;
}

//-------------------------------------------------------------------------
// [SECTION] Generate Sentence
//-------------------------------------------------------------------------

namespace {

// Stores the memory's own concept for the chosen drive. RefusalText and RequestAccepted recognise
// a question by comparing this pointer with the askAction concept, so "Ask" must take it from the
// same grammar table.
void DrawDriveMenu(NLG_DEMO_STATE* state, MEMORY* memory)
{
    if (!ImGui::BeginMenu("Choose Drive"))
        return;
    if (ImGui::MenuItem("Inform"))
        state->drive = memory->GetAccessConcept(AX_informAction);
    if (ImGui::MenuItem("Ask"))
        state->drive = memory->GetGrammarConcept(GX_askAction);
    if (ImGui::MenuItem("CommandToPerform"))
        state->drive = memory->GetGrammarConcept(GX_commandToPerformAction);
    ImGui::EndMenu();
}

void DrawFlagBoxes(NLG_DEMO_STATE* state)
{
    struct SWITCH {
        const char* label;
        int32_t* value;
    };
    const SWITCH switches[] = {{"Respect Mark", &state->respectMark},
                               {"Verbose", &state->verbose},
                               {"Very Verbose", &state->veryVerbose}};
    for (size_t i = 0; i < 3; ++i) {
        if (i > 0)
            ImGui::SameLine();
        // The checkbox works on a bool while the state holds an int32_t, hence the copy in and the
        // write back on a click.
        bool on = *switches[i].value != 0;
        if (ImGui::Checkbox(switches[i].label, &on))
            *switches[i].value = on ? 1 : 0;
    }
    // Rebuilt from the switches on every draw, so the zero written by Reset lasts only until then.
    // Respect Mark with Very Verbose gives 0x800 | 0x2000 | 0x8000 = 0xA800.
    state->flags = kNlgDemoBaseFlags | (state->respectMark ? kNlgDemoRespectMark : 0) |
                   (state->verbose ? kNlgDemoVerbose : 0) | (state->veryVerbose ? kNlgDemoVeryVerbose : 0);
}

void DrawRelationRow(NLG_DEMO_STATE* state, int32_t index, MEMORYGUI_CONTEXT* context)
{
    NLG_DEMO_RELATION* pair = state->relations[index];
    RELATION* relation = pair->relation;
    // The rows share the label "##selected"; the index on the ID stack keeps their boxes apart.
    ImGui::PushID(index);
    bool selected = pair->selected != 0;
    if (ImGui::Checkbox("##selected", &selected)) {
        pair->selected = selected ? 1 : 0;
        // Ticking one box unticks the others, and new pairs start unticked, so at most one row is
        // selected.
        if (selected)
            for (NLG_DEMO_RELATION* other : state->relations)
                if (other != pair)
                    other->selected = 0;
    }
    if (pair->selected)
        state->entryRelation = relation;
    ImGui::SameLine();
    context->ConceptButton(relation, "Relation");
    ImGui::SameLine(0.0f, 0.0f);
    ImGui::TextUnformatted(" :  ");
    ImGui::SameLine(0.0f, 0.0f);
    ImGui::TextUnformatted("<");
    for (int32_t end = 0; end < 4; ++end) {
        INTERFACEABLE* element = relation->data.End(end);
        // The fourth end is optional and left out when null; the first three keep their place
        // between the commas even when null.
        if (end == 3 && !element)
            break;
        ImGui::SameLine(0.0f, 0.0f);
        context->ConceptButton(element);
        ImGui::SameLine(0.0f, 0.0f);
        ImGui::TextUnformatted(",");
    }
    ImGui::SameLine(0.0f, 0.0f);
    ImGui::Text(" %g ", static_cast<double>(relation->GetTruth()));
    ImGui::SameLine(0.0f, 0.0f);
    ImGui::TextUnformatted(">");
    ImGui::PopID();
}

// The reason of a refused request, the first that applies.
const char* RefusalText(const NLG_DEMO_STATE* state, MEMORY* memory)
{
    if (state->entryRelation && state->entryRelation->GetTruth() != 0.0f && state->drive &&
        state->drive == memory->GetGrammarConcept(GX_askAction))
        return "The truth value must be 0.f if you want to ask a question !";
    if (!state->drive)
        return "Choose a drive !";
    if (state->relations.count == 0)
        return "You need at least a relation to generated a sentence !";
    if (!state->entryRelation)
        return "Choose an entry relation !";
    return nullptr;
}

bool RequestAccepted(const NLG_DEMO_STATE* state, MEMORY* memory)
{
    // Has to come first, because the truth is read through entryRelation below.
    if (!state->drive || !state->entryRelation || state->relations.count == 0)
        return false;
    const bool asking = state->drive == memory->GetGrammarConcept(GX_askAction);
    const bool truthZero = state->entryRelation->GetTruth() == 0.0f;
    // Accepted when both are true or both false: asking with truth 0 and informing with truth 1
    // pass, asking with truth 1 and informing with truth 0 do not. The comparison with zero is
    // exact, so 0.1 counts as non-zero.
    return asking == truthZero;
}

void Generate(NLG_DEMO_STATE* state, MEMORY* memory)
{
    // Cleared before the check so that a refused press is not tried again in the next frame.
    state->generate = 0;
    if (!RequestAccepted(state, memory)) {
        state->error = 1;
        return;
    }
    state->error = 0;
    // Without a user access the sentence is generated with a null listener.
    CONCEPT* listener = memory->userAccess ? CONCEPT::Cast(memory->userAccess->Get()) : nullptr;
    state->sentence = GenerateSentenceFromRel(state->drive, state->entryRelation, memory->GetOwnerConcept(),
                                              listener, nullptr, state->flags, nullptr, nullptr);
}

void Reset(NLG_DEMO_STATE* state)
{
    state->generate = 0;
    state->details = 0;
    state->sentence = nullptr;
    state->ClearRelations();
    // ClearRelations leaves this pointer alone; kept, it would name a relation that no row shows.
    state->entryRelation = nullptr;
    state->flags = 0;
    state->drive = nullptr;
}

} // namespace

void DrawDriveTest(NLG_DEMO_STATE* state, MEMORY* memory, MEMORYGUI_CONTEXT* context)
{
    ImGuiContext* ui = ImGui::GetCurrentContext();
    LabelledSeparator(ui, "Drive");
    DrawDriveMenu(state, memory);
    if (state->drive)
        context->ConceptButton(state->drive);

    LabelledSeparator(ui, "Flags");
    DrawFlagBoxes(state);

    LabelledSeparator(ui, "Relations");
    state->DropGoneRelations();
    for (int32_t i = 0; i < state->relations.count; ++i)
        DrawRelationRow(state, i, context);
    // The rows are already drawn at this point, so a relation made now gets its row in the next
    // frame.
    if (RELATION* made = DrawCreateRelationForm(&state->relationForm, context)) {
        GetOrCreateRelationConcept(made, nullptr);
        state->AddRelation(made);
    }
    if (ImGui::Button("Gen Sentence"))
        state->generate = 1;

    LabelledSeparator(ui, "Sentence");
    // The reason is worked out again on each draw from the current choices, so it can change as
    // the user corrects them, before the button is pressed again.
    if (state->error)
        if (const char* reason = RefusalText(state, memory))
            ImGui::TextUnformatted(reason);
    // Generate clears the request, so the press is remembered here; the quoted sentence is skipped
    // in that frame and appears from the next one.
    const bool generatedNow = state->generate != 0;
    if (state->generate)
        Generate(state, memory);
    if (!generatedNow && state->sentence) {
        ImGui::TextUnformatted("Generated Sentence : ");
        ImGui::SameLine(0.0f, 0.0f);
        ImGui::TextUnformatted("\" ");
        ImGui::SameLine(0.0f, 0.0f);
        ImGui::TextUnformatted(UiText(state->sentence->szText));
        ImGui::SameLine(0.0f, 0.0f);
        ImGui::TextUnformatted(" \"");
    }
    if (!state->sentence)
        return;
    if (ImGui::Button("Reset")) {
        Reset(state);
        // The sentence is null after Reset, and the details below would read through it.
        return;
    }
    if (ImGui::Button(state->details ? "Show Less" : "Show Details"))
        state->details = !state->details;
    if (state->details)
        DrawDriveSentence(state, state->sentence, context);
}

//-------------------------------------------------------------------------
// [SECTION] Sentence details
//-------------------------------------------------------------------------

void DrawDriveSentence(NLG_DEMO_STATE* state, GENERATED_SENTENCE* sentence, MEMORYGUI_CONTEXT* context)
{
    (void)state;
    struct LINE {
        const char* text;
        CONCEPT* concept_;
    };
    const LINE lines[] = {{"Speaker\t: ", sentence->pSpeaker},
                          {"Listener\t: ", sentence->pListener},
                          {"Drive\t: ", sentence->pSpeechAct},
                          {"Sentence Concept : ", sentence->pUtterance},
                          {"Plan Used\t: ", sentence->pSentenceKind}};
    for (const LINE& line : lines) {
        ImGui::TextUnformatted(line.text);
        ImGui::SameLine();
        context->ConceptButton(line.concept_);
        // Ends the row that SameLine left open when there is no concept to show.
        if (!line.concept_)
            ImGui::NewLine();
    }
    // Columns needs its count up front, so the linked list is walked once to count and again to
    // draw.
    int32_t groups = 0;
    for (GENERATED_WORD_GROUP* group = sentence->pFirstGroup; group; group = group->pNext)
        ++groups;
    // A sentence without word groups has no columns to show.
    if (groups == 0)
        return;
    ImGui::Columns(groups, "WordGroups", true);
    int32_t i = 0;
    for (GENERATED_WORD_GROUP* group = sentence->pFirstGroup; group; group = group->pNext, ++i) {
        ImGui::PushID(i);
        // The CollapsingHeader flag includes NoTreePushOnOpen, so an open node needs no TreePop.
        // The ID comes from the fixed string and the pushed index, not from the numbered label.
        if (ImGui::TreeNodeEx("WordGroup", ImGuiTreeNodeFlags_CollapsingHeader, "WordGroup %d", i)) {
            ImGui::PushStyleColor(ImGuiCol_Text, kGroupConceptColour);
            ImGui::TextUnformatted("Concept  : ");
            ImGui::SameLine();
            ImGui::TextUnformatted(UiText(group->pConcept ? INTERFACEABLE::GetName(group->pConcept) : ""));
            ImGui::PopStyleColor();
            ImGui::PushStyleColor(ImGuiCol_Text, kGroupMainWordColour);
            ImGui::TextUnformatted("MainWord : ");
            ImGui::SameLine();
            ImGui::TextUnformatted(UiText(group->pHeadWord ? group->pHeadWord->szText : ""));
            ImGui::PopStyleColor();
            for (int32_t w = 0; w < group->aWords.count; ++w) {
                ImGui::PushID(w);
                ImGui::TextUnformatted(UiText(group->aWords[w] ? group->aWords[w]->szText : ""));
                ImGui::PopID();
            }
        }
        ImGui::PopID();
        ImGui::NextColumn();
    }
    // Back to a single column, or whatever the window draws next would land in the group columns.
    ImGui::Columns(1);
}

//-------------------------------------------------------------------------
// [SECTION] Tests
//-------------------------------------------------------------------------

void DrawNlgGlobalResult(NLG_DEMO_STATE* state, MEMORY* memory)
{
    (void)memory;
    ImGui::Text("NLG Global Result : %g (%.3gsec)", static_cast<double>(state->globalScore),
                static_cast<double>(state->durationMs / 1000.0f));
    ImGui::Separator();
    const float width = ImGui::GetWindowWidth();
    ImGui::Columns(3, "NlgResults", true);
    ImGui::SetColumnWidth(0, 50.0f);
    // Leaves 15% of the window free beside the two fixed columns: at width 800 this is 800 - (120
    // + 120) = 560, and 50 + 560 + 70 = 680.
    ImGui::SetColumnWidth(1, width - (0.15f * width + 120.0f));
    ImGui::SetColumnWidth(2, 70.0f);
    // Three cells fill the header row, and the last NextColumn wraps back to the first column for
    // the results.
    for (const char* header : {"%", "Text", "Duration"}) {
        ImGui::TextUnformatted(header);
        ImGui::NextColumn();
    }
    for (const NLG_DEMO_RESULT& result : state->results) {
        ImGui::Text("%g", static_cast<double>(result.score));
        ImGui::NextColumn();
        ImGui::TextUnformatted(UiText(result.text));
        ImGui::NextColumn();
        ImGui::Text("%gms", static_cast<double>(result.durationMs));
        ImGui::NextColumn();
    }
    ImGui::Columns(1);
}

//-------------------------------------------------------------------------
// [SECTION] Window
//-------------------------------------------------------------------------

void NLG::NLGDemo(MEMORY* memory)
{
    DEMO_PANEL_FRAME frame(memory, "NLG::NLGDemo");
    if (frame.Refused()) {
        if (ImGui::Begin("NLG"))
            ImGui::TextUnformatted(UiText(kReadOnlyMemoryLine));
        // ImGui requires End after Begin even when Begin returns false, so it stays outside the
        // condition.
        ImGui::End();
        return;
    }
    MEMORYGUI_CONTEXT* context = frame.Context();
    NLG_DEMO_STATE* state = GetNlgDemoState(frame.Viewer());
    // Leaves before Begin, so no End is owed.
    if (!context || !state)
        return;
    if (ImGui::Begin("NLG")) {
        if (ImGui::CollapsingHeader("Generate Sentence")) {
            DrawDriveTest(state, memory, context);
            ImGui::Separator();
        }
        if (ImGui::CollapsingHeader("Tests"))
            DrawNlgGlobalResult(state, memory);
    }
    ImGui::End();
}
