// Editing a concept graph: the toolbar offered for each kind of selection,
// the link made by selecting two concepts with Ctrl held (driven by the mouse
// and keys through the popup's own fields), the truth kept within [-1, 1],
// the recent links, each mode's edit on the memory, the kind checks, "Add
// node" and its history steps, refused edits, and the options menu's body.
#include "../memory_ui/concept_graph_fixture.h"

#include "behaviour/graph_editing.h"
#include "core/crc32.h"
#include "memory/model/access_names.h"
#include "memory/model/relation.h"
#include "memory_ui/graph_add_popup.h"

#include "imgui_internal.h"

#include <cstring>
#include <string>

namespace {

// TypeOver passes it to HoldKeys to erase the text it has just selected.
constexpr int kEditVkBack = 8;

// The relation <s, l, t> among the subject's ends, or null.
RELATION* FindEditedRelation(CONCEPT* s, CONCEPT* l, CONCEPT* t)
{
    // The subject's end list also holds relations in which it is not the subject: a parent
    // concept, for instance, gains an end when something is attached under it. So S is compared as
    // well as L and T. An empty entry, or one whose relation is gone, is passed over.
    for (int32_t i = 0; i < s->RelationEndCount(); ++i) {
        COMPLETE_RELATION* entry = s->relationEnds[i];
        RELATION* relation = entry ? entry->relation.Get() : nullptr;
        if (relation && relation->data.S == s && relation->data.L == l && relation->data.T == t)
            return relation;
    }
    return nullptr;
}

} // namespace

class GRAPH_EDITING_TEST : public CONCEPT_GRAPH_TEST {
protected:
    // A fatal assertion here makes gtest skip the test's body, so tests may use graph and popup
    // without checking them. The base SetUp has to run first, since the concepts and the graph
    // below are made through the fixture it prepares. The popup pointer is taken after the graph
    // has become editable.
    void SetUp() override
    {
        CONCEPT_GRAPH_TEST::SetUp();
        // The well-known links the edits reach by name.
        follow = Concept("followAction", kConceptAction);
        situation = Concept("situationAction", kConceptAction);
        word = Concept("word");
        sentence = Concept("sentence");
        perform = Concept("performAction", kConceptAction);
        Concept("groupAction", kConceptAction);
        graph = Graph("edited");
        ASSERT_NE(graph, nullptr);
        CONCEPT_GRAPH::SetEditable(graph, 1);
        popup = graph->editingPopup;
        ASSERT_NE(popup, nullptr);
    }

    CONCEPT_GRAPH::C* NodeOf(CONCEPT* node) { return CONCEPT_GRAPH::GetConceptData(graph, node); }
    // Writes the graph's field directly, so the popup learns of the new selection only when a
    // toolbar frame is next drawn. That is why tests call ToolbarFrame between Select and opening
    // a mode. Null clears the selection.
    void Select(CONCEPT* node) { graph->selectedNode = node ? NodeOf(node) : nullptr; }

    // One frame of the toolbar (and its popup) under a host window; the text
    // every window wrote.
    std::string ToolbarFrame()
    {
        // The host window is pinned to the origin at a fixed size and reads no saved settings, so
        // its items lie at the same place in each frame. The probing by coordinates in
        // LocateInPopup and in the TurnToConcept test depends on this.
        return LoggedFrame([&] {
            ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
            ImGui::SetNextWindowSize(ImVec2(600.0f, 480.0f));
            ImGui::Begin("EditHost", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            CONCEPT_GRAPH::DrawActionToolbar(popup, ctx);
            ImGui::End();
        });
    }
    // The id of a labelled item of the popup's window.
    static ImGuiID PopupItemId(const char* label)
    {
        // Rebuilds the id as ImGui does, by hashing the whole label with the window's id as seed.
        // The label must therefore include its hidden part, as in "OK##Cr", and the item must sit
        // directly in this window with no id pushed around it. The result is 0 until the popup has
        // been drawn once.
        ImGuiWindow* window = ImGui::FindWindowByName("Concept type Edition");
        return window ? ImHashStr(label, 0, window->ID) : 0;
    }
    // Where the popup's item is: probed over the popup's window until a
    // frame reports it hovered.
    bool LocateInPopup(ImGuiID id, ImVec2* at)
    {
        ImGuiWindow* window = ImGui::FindWindowByName("Concept type Edition");
        if (!window || !id)
            return false;
        // The window's box is read once, so the search relies on the popup staying where it is.
        // Each probe costs a whole frame: a window of 200 by 100 takes up to 25 columns times 25
        // rows, or 625 frames. An item narrower than 8 or lower than 4 pixels could slip through
        // the grid.
        const ImVec2 min = window->Pos;
        const ImVec2 max(window->Pos.x + window->Size.x, window->Pos.y + window->Size.y);
        for (float y = min.y + 2.0f; y < max.y; y += 4.0f)
            for (float x = min.x + 4.0f; x < max.x; x += 8.0f) {
                SetMouse(ImVec2(x, y));
                ToolbarFrame();
                // ImGui clears the hovered id at the start of a frame and fills it in as items are
                // submitted, so the value read here belongs to the frame just drawn. On a hit the
                // mouse stays over the item.
                if (GImGui->HoveredId == id) {
                    *at = ImVec2(x, y);
                    return true;
                }
            }
        return false;
    }
    // Takes three frames because ImGui compares the mouse with the frame before: one to hover, one
    // to press and one to release. A plain button fires on the release, and only if the press
    // began on it.
    void ClickAt(ImVec2 at)
    {
        SetMouse(at, 0, false);
        ToolbarFrame();
        SetMouse(at, 0, true);
        ToolbarFrame();
        SetMouse(at, 0, false);
        ToolbarFrame();
    }
    // Selects all of the focused field's text and types text over it.
    void TypeOver(const char* text)
    {
        // The key states need a frame each for the field to see them as separate presses: Ctrl+A
        // first, then the erasing key alone. Ctrl has to be up before the characters arrive,
        // because an ImGui text field ignores typed characters while it is held.
        ImGui::GetIO().KeyCtrl = true;
        HoldKeys({kVkControl, 'A'});
        ToolbarFrame();
        ImGui::GetIO().KeyCtrl = false;
        HoldKeys({kEditVkBack});
        ToolbarFrame();
        HoldKeys({});
        // Each byte is queued as a character of its own, so the text has to be ASCII. All of them
        // reach the field in the single frame below, and a half-typed value such as a lone "-" is
        // not seen at the end of any frame.
        for (const char* ch = text; *ch; ++ch)
            ImGui::GetIO().AddInputCharacter(static_cast<unsigned char>(*ch));
        ToolbarFrame();
    }
    // Selecting first, then second with Ctrl held: the link mode opens.
    void SelectPairWithCtrl(CONCEPT* first, CONCEPT* second)
    {
        // The order matters. The first frame, without Ctrl, lets the popup remember the first
        // concept as its previous selection. The second frame sees the selection change while Ctrl
        // is down and opens link mode from the remembered concept to the new one. For Alice then
        // Bob, linkStart is Alice and previousSelection is Bob.
        Select(first);
        ToolbarFrame();
        Select(second);
        ImGui::GetIO().KeyCtrl = true;
        HoldKeys({kVkControl});
        ToolbarFrame();
        ImGui::GetIO().KeyCtrl = false;
        HoldKeys({});
    }

    CONCEPT* follow = nullptr;
    CONCEPT* situation = nullptr;
    CONCEPT* word = nullptr;
    CONCEPT* sentence = nullptr;
    CONCEPT* perform = nullptr;
    CONCEPT_GRAPH* graph = nullptr;
    GRAPH_ADD_POPUP* popup = nullptr;
};

//-------------------------------------------------------------------------
// Toolbar
//-------------------------------------------------------------------------

TEST_F(GRAPH_EDITING_TEST, TheToolbarOffersWhatTheSelectionAllows)
{
    CONCEPT* action = Concept("courir", kConceptAction);
    CONCEPT* plain = Concept("chat");
    CONCEPT* said = Concept("salutation");
    CONCEPT::AddParent(said, sentence, 1.0f);
    // The small ids of a bare memory fall among the built-in action
    // categories, which the new parent link recomputed: a sentence is no action.
    said->conceptFlags &= ~kConceptAction;
    // One row for each kind of selection, with the buttons expected beside the common "Parent".
    // The action gets "Trigger" and "SubAction", the sentence gets "Word", and the plain concept
    // gets none of the three.
    const struct {
        CONCEPT* selected;
        bool trigger;
        bool subAction;
        bool word;
    } cases[] = {{action, true, true, false}, {plain, false, false, false}, {said, false, false, true}};
    // The checks look for substrings in everything the frame wrote, so a concept whose name held
    // one of the button words would upset them. The names used above contain none.
    for (const auto& c : cases) {
        Select(c.selected);
        const std::string text = ToolbarFrame();
        const char* name = INTERFACEABLE::GetName(c.selected);
        EXPECT_NE(text.find("Parent"), std::string::npos) << name << ": " << text;
        EXPECT_EQ(text.find("Trigger") != std::string::npos, c.trigger) << name << ": " << text;
        EXPECT_EQ(text.find("SubAction") != std::string::npos, c.subAction) << name << ": " << text;
        EXPECT_EQ(text.find("Word") != std::string::npos, c.word) << name << ": " << text;
        EXPECT_EQ(text.find("Concept"), std::string::npos) << name << ": " << text;
    }
    Select(nullptr);
    EXPECT_EQ(ToolbarFrame().find("Parent"), std::string::npos);
}

TEST_F(GRAPH_EDITING_TEST, TurnToConceptGivesABareRelationItsConceptAndClearsTheSelection)
{
    // The relation must start with no concept standing for it, which the AsConcept check below
    // confirms, or the button would have nothing to make.
    RELATION* relation = Relation(Concept("chat"), Concept("aime"), Concept("lait"));
    CONCEPT_GRAPH::ELEM* element = CONCEPT_GRAPH::GetOrAddElem(graph, relation, 0);
    ASSERT_NE(element, nullptr);
    ASSERT_EQ(AsConcept(relation), nullptr);
    graph->selectedNode = &element->ownNode;
    const std::string text = ToolbarFrame();
    EXPECT_NE(text.find("TURN"), std::string::npos) << text;
    EXPECT_EQ(text.find("Parent"), std::string::npos) << text;
    // Probe the host window for the button and click it.
    ImVec2 at(0.0f, 0.0f);
    // The button is found by position instead of by id: any hovered item counts as the hit. This
    // works while the button is the first item the scan meets. The point is stored in the same
    // pass that sets found, so it is the hit itself when both loops stop.
    bool found = false;
    for (float y = 4.0f; y < 80.0f && !found; y += 6.0f)
        for (float x = 4.0f; x < 80.0f && !found; x += 6.0f) {
            SetMouse(ImVec2(x, y));
            ToolbarFrame();
            found = GImGui->HoveredId != 0;
            at = ImVec2(x, y);
        }
    ASSERT_TRUE(found);
    ClickAt(at);
    EXPECT_NE(AsConcept(relation), nullptr);
    EXPECT_EQ(graph->selectedNode, nullptr);
}

//-------------------------------------------------------------------------
// Link mode
//-------------------------------------------------------------------------

TEST_F(GRAPH_EDITING_TEST, CtrlSelectionThenOkMakesTheLinkWithTheTypedTruth)
{
    CONCEPT* a = Concept("Alice");
    CONCEPT* b = Concept("Bob");
    CONCEPT* link = Concept("aider", kConceptAction);
    SelectPairWithCtrl(a, b);
    ASSERT_EQ(popup->mode, kAddPopupLinkType);
    EXPECT_EQ(popup->linkStart, a);
    EXPECT_EQ(popup->previousSelection, b);
    EXPECT_NE(ToolbarFrame().find("Link Type"), std::string::npos);
    // Puts the link straight into the search result, as if it had been chosen from the list. It
    // has to be an action, or the popup would show the kind message where "OK" is looked for
    // below.
    popup->search.picked = link;

    ImVec2 at;
    ASSERT_TRUE(LocateInPopup(PopupItemId("fTruth"), &at));
    ClickAt(at);
    TypeOver("0.5");
    EXPECT_FLOAT_EQ(popup->truth, 0.5f);

    // Counted just before "OK", so that the comparison further down sees only the steps this edit
    // adds.
    const int32_t steps = graph->history.count;
    ASSERT_TRUE(LocateInPopup(PopupItemId("OK##Cr"), &at));
    ClickAt(at);
    RELATION* made = FindEditedRelation(a, link, b);
    ASSERT_NE(made, nullptr);
    EXPECT_FLOAT_EQ(made->data.fTruth, 0.5f);
    ASSERT_GE(popup->recentLinks.count, 1);
    EXPECT_EQ(popup->recentLinks[0], link);
    // A successful "OK" also resets the popup: it closes, and the truth goes from the typed 0.5
    // back to its default of 1, ready for the next link.
    EXPECT_EQ(popup->mode, kAddPopupClosed);
    EXPECT_FLOAT_EQ(popup->truth, 1.0f);
    // Shown in the graph, with its link node midway, and one link step.
    CONCEPT_GRAPH::ELEM* element = CONCEPT_GRAPH::FindElem(graph, made);
    ASSERT_NE(element, nullptr);
    // Ends are numbered 0 for the subject, 1 for the link and 2 for the target. The link node
    // belongs at the mean of the other two: with ends at x 100 and 300 it would be at 200.
    const ImVec2 s = *CONCEPT_GRAPH::ELEM::GetEndPosition(element, 0);
    const ImVec2 t = *CONCEPT_GRAPH::ELEM::GetEndPosition(element, 2);
    const ImVec2 l = *CONCEPT_GRAPH::ELEM::GetEndPosition(element, 1);
    EXPECT_FLOAT_EQ(l.x, (s.x + t.x) * 0.5f);
    EXPECT_FLOAT_EQ(l.y, (s.y + t.y) * 0.5f);
    ASSERT_EQ(graph->history.count, steps + 1);
    const GRAPH_HISTORY_STEP& step = graph->history[graph->history.count - 1];
    EXPECT_EQ(step.kind, kHistoryLinkAdded);
    EXPECT_EQ(step.data[0], a->id);
    EXPECT_EQ(step.data[1], link->id);
    EXPECT_EQ(step.data[2], b->id);
    // The cursor is the index of the newest step, not a count: with a single step in the history
    // it is 0.
    EXPECT_EQ(graph->historyCursor, graph->history.count - 1);
}

TEST_F(GRAPH_EDITING_TEST, TheTypedTruthStaysWithinPlusMinusOne)
{
    SelectPairWithCtrl(Concept("Alice"), Concept("Bob"));
    ASSERT_EQ(popup->mode, kAddPopupLinkType);
    ImVec2 at;
    ASSERT_TRUE(LocateInPopup(PopupItemId("fTruth"), &at));
    ClickAt(at);
    // The field keeps its focus from the click above, so each case simply types over the last one.
    // Values outside the range stop at the nearer limit, 3 becoming 1 and -7 becoming -1, while
    // 0.25 and the limit -1 itself pass unchanged.
    const struct {
        const char* typed;
        float expected;
    } cases[] = {{"3", 1.0f}, {"-7", -1.0f}, {"0.25", 0.25f}, {"-1", -1.0f}};
    for (const auto& c : cases) {
        TypeOver(c.typed);
        EXPECT_FLOAT_EQ(popup->truth, c.expected) << c.typed;
    }
}

TEST_F(GRAPH_EDITING_TEST, RecentLinksKeepFiveNewestFirst)
{
    CONCEPT* links[6];
    for (int i = 0; i < 6; ++i) {
        const std::string name = "lien" + std::to_string(i);
        links[i] = Concept(name.c_str(), kConceptAction);
    }
    // After these pushes the order is 4, 3, 2, 1, 0. Pushing 4 again changes nothing, pushing 1
    // gives 1, 4, 3, 2, 0, and pushing 5 then drops 0 from the end, leaving 5, 1, 4, 3, 2.
    for (int i = 0; i < 5; ++i)
        PushRecentLink(popup, links[i]);
    ASSERT_EQ(popup->recentLinks.count, 5);
    EXPECT_EQ(popup->recentLinks[0], links[4]);
    // Again the newest: nothing moves; an older one comes first, once.
    PushRecentLink(popup, links[4]);
    PushRecentLink(popup, links[1]);
    ASSERT_EQ(popup->recentLinks.count, 5);
    const CONCEPT* afterMove[] = {links[1], links[4], links[3], links[2], links[0]};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(popup->recentLinks[i], afterMove[i]) << i;
    // A sixth distinct link pushes out the oldest.
    PushRecentLink(popup, links[5]);
    ASSERT_EQ(popup->recentLinks.count, 5);
    const CONCEPT* afterSixth[] = {links[5], links[1], links[4], links[3], links[2]};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(popup->recentLinks[i], afterSixth[i]) << i;
}

TEST_F(GRAPH_EDITING_TEST, ALinkTypedByNameIsMadeAsAnActionAndADestroyedRecentLinkLeaves)
{
    SelectPairWithCtrl(Concept("Alice"), Concept("Bob"));
    ASSERT_EQ(popup->mode, kAddPopupLinkType);
    CONCEPT* gone = Concept("ancien", kConceptAction);
    CONCEPT* kept = Concept("garde", kConceptAction);
    PushRecentLink(popup, gone);
    PushRecentLink(popup, kept);
    // Filling the search buffer directly stands in for typing. The next frame reads it and offers
    // to create a link of that name.
    std::snprintf(popup->search.text, sizeof(popup->search.text), "%s", "saluer");
    std::string text = ToolbarFrame();
    // The literal is split after the escape because a hex escape takes in every hex digit that
    // follows it, and the "c" and "e" of the next letters are hex digits. The same split is needed
    // before "er" in the labels below.
    EXPECT_NE(text.find("Liens r\xC3\xA9" "cemment utilis\xC3\xA9s :"), std::string::npos) << text;
    EXPECT_NE(text.find("Cr\xC3\xA9" "er le lien 'saluer'"), std::string::npos) << text;
    // The popup must not keep a pointer to a destroyed concept. Once the next frame has been
    // drawn, the list holds only the other link.
    INTERFACEABLE::Destroy(gone);
    ToolbarFrame();
    ASSERT_EQ(popup->recentLinks.count, 1);
    EXPECT_EQ(popup->recentLinks[0], kept);

    ImVec2 at;
    // The button's id comes from its visible label, which contains the typed name, so the label
    // here must match the search text exactly. Clicking leaves the new concept in search.picked,
    // and its parent performAction is what makes it an action.
    ASSERT_TRUE(LocateInPopup(PopupItemId("Cr\xC3\xA9" "er le lien 'saluer'"), &at));
    ClickAt(at);
    CONCEPT* made = popup->search.picked;
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(INTERFACEABLE::GetName(made), "saluer");
    EXPECT_TRUE(CONCEPT::IsA(made, perform));
}

//-------------------------------------------------------------------------
// Modes
//-------------------------------------------------------------------------

TEST_F(GRAPH_EDITING_TEST, AChosenConceptOfTheWrongKindShowsTheModesMessageInsteadOfOk)
{
    CONCEPT* plain = Concept("chat");
    CONCEPT* action = Concept("courir", kConceptAction);
    CONCEPT* aWord = Concept("word:chat");
    CONCEPT::AddParent(aWord, word, 1.0f);
    // The modes that start from the selection close when there is none, so a subject is selected
    // for the whole table.
    Select(Concept("sujet"));
    ToolbarFrame();
    const struct {
        int32_t mode;
        CONCEPT* chosen;
        const char* message; // null: "OK" is offered
    } cases[] = {
        {kAddPopupMacroActionType, plain, "Unknwown Error"},
        {kAddPopupBehaviourType, plain, "Unknwown Error"},
        {kAddPopupTriggerType, plain, "Concept type has to be an action!!"},
        {kAddPopupSubActionType, plain, "Concept type has to be an action!!"},
        {kAddPopupLinkType, plain, "Concept type has to be an action!!"},
        {kAddPopupWordType, plain, "Concept type have to a word!!"},
        {kAddPopupWordType, aWord, nullptr},
        {kAddPopupTriggerType, action, nullptr},
        {kAddPopupParentName, plain, nullptr},
        {kAddPopupNodeType, plain, nullptr},
    };
    for (const auto& c : cases) {
        GRAPH_ADD_POPUP::Open(popup, c.mode);
        // Set by hand, since link mode is opened here directly and not through a Ctrl selection,
        // which would have filled it in. Both this and the picked concept are written after Open,
        // so that whatever Open sets up cannot replace them.
        popup->linkStart = plain;
        popup->search.picked = c.chosen;
        const std::string text = ToolbarFrame();
        const char* error = AddPopupKindError(popup, c.chosen);
        if (c.message) {
            ASSERT_NE(error, nullptr) << c.mode;
            EXPECT_STREQ(error, c.message) << c.mode;
            EXPECT_NE(text.find(c.message), std::string::npos) << c.mode << ": " << text;
            EXPECT_EQ(text.find("OK"), std::string::npos) << c.mode << ": " << text;
            // "OK" forced anyway creates nothing.
            const int32_t relations = memory->GetTableFor(StaticType(ST_RELATION))->elements.count;
            EXPECT_EQ(PerformAddPopup(popup), 0) << c.mode;
            EXPECT_EQ(memory->GetTableFor(StaticType(ST_RELATION))->elements.count, relations) << c.mode;
        } else {
            EXPECT_EQ(error, nullptr) << c.mode;
            EXPECT_NE(text.find("OK"), std::string::npos) << c.mode << ": " << text;
        }
        // "OK" forgot the selection: the next frame sees it again.
        GRAPH_ADD_POPUP::Reset(popup);
        ToolbarFrame();
    }
}

TEST_F(GRAPH_EDITING_TEST, ModesThatStartFromTheSelectionCloseWithoutOne)
{
    const int32_t modes[] = {kAddPopupParentName, kAddPopupTriggerType, kAddPopupWordType, kAddPopupSubActionType,
                             kAddPopupMacroActionType, kAddPopupLinkType};
    for (int32_t mode : modes) {
        // The frame after clearing matters: the popup keeps its own record of the last selection
        // and has to see that it is gone. The new-behaviour mode is left out of the list, because
        // it works from its chosen target alone, as NewBehaviourGoesToTheHandlerWithTheTarget
        // shows.
        Select(nullptr);
        ToolbarFrame();
        GRAPH_ADD_POPUP::Open(popup, mode);
        ToolbarFrame();
        EXPECT_EQ(popup->mode, kAddPopupClosed) << mode;
    }
    // "Add node" needs no selection.
    GRAPH_ADD_POPUP::Open(popup, kAddPopupNodeType);
    const std::string text = ToolbarFrame();
    EXPECT_EQ(popup->mode, kAddPopupNodeType);
    EXPECT_NE(text.find("Node type"), std::string::npos) << text;
    EXPECT_NE(text.find("Node name :"), std::string::npos) << text;
}

TEST_F(GRAPH_EDITING_TEST, EachModeMakesItsRelationFromTheSelectionAndTheTarget)
{
    // Says which end the selection takes. kSelectionFirst expects <selection, link, target> and
    // kTargetFirst expects <target, link, selection>, which is how the macro-action mode differs
    // from the sub-action mode although both use situationAction.
    enum Shape { kSelectionFirst, kTargetFirst };
    const struct {
        int32_t mode;
        int bChild;
        CONCEPT* link;
        Shape shape;
        bool shown;
    } cases[] = {
        {kAddPopupTriggerType, 0, follow, kSelectionFirst, true},
        {kAddPopupTriggerType, 1, follow, kSelectionFirst, true},
        {kAddPopupSubActionType, 0, situation, kSelectionFirst, true},
        {kAddPopupSubActionType, 1, situation, kSelectionFirst, true},
        {kAddPopupMacroActionType, 0, situation, kTargetFirst, true},
        {kAddPopupParentName, 0, nullptr, kSelectionFirst, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Fresh names for each row, such as choisi0, type0 and enfant0, so that a relation left by
        // an earlier row cannot satisfy a later lookup.
        const std::string suffix = std::to_string(n++);
        CONCEPT* selection = Concept(("choisi" + suffix).c_str(), kConceptAction);
        CONCEPT* chosen = Concept(("type" + suffix).c_str(), kConceptAction);
        Select(selection);
        ToolbarFrame();
        GRAPH_ADD_POPUP::Open(popup, c.mode);
        // Open gives the flag a starting value of its own, 1 for "Add node" and 0 for the word
        // mode, so the row's value has to be written afterwards.
        popup->needsTarget = c.bChild;
        std::snprintf(popup->newNodeName, sizeof(popup->newNodeName), "enfant%s", suffix.c_str());
        popup->search.picked = chosen;
        ASSERT_EQ(PerformAddPopup(popup), 1) << c.mode;
        // Without a child, the chosen concept is itself the target. With one, the edit first makes
        // a concept named enfant1, say, under the chosen concept, and the relation goes to that
        // new concept.
        CONCEPT* target = chosen;
        if (c.bChild) {
            target = memory->FindConceptByNameId(Crc32(("enfant" + suffix).c_str(), -1, 0));
            ASSERT_NE(target, nullptr) << c.mode;
            EXPECT_TRUE(CONCEPT::IsA(target, chosen)) << c.mode;
        }
        // A null link in the table stands for the parent link, which is looked up by name once the
        // edit has been performed.
        CONCEPT* link = c.link ? c.link : memory->FindConceptByNameId(Crc32("inheriteAction", -1, 0));
        RELATION* made = c.shape == kSelectionFirst ? FindEditedRelation(selection, link, target)
                                                    : FindEditedRelation(target, link, selection);
        ASSERT_NE(made, nullptr) << c.mode << " bChild " << c.bChild;
        EXPECT_EQ(CONCEPT_GRAPH::FindElem(graph, made) != nullptr, c.shown) << c.mode;
        EXPECT_EQ(popup->mode, kAddPopupClosed);
    }
}

TEST_F(GRAPH_EDITING_TEST, AWordIsAppendedToTheSelectedSentence)
{
    CONCEPT* said = Concept("salutation");
    CONCEPT::AddParent(said, sentence, 1.0f);
    CONCEPT* hello = Concept("word:bonjour");
    CONCEPT::AddParent(hello, word, 1.0f);
    Select(said);
    ToolbarFrame();
    GRAPH_ADD_POPUP::Open(popup, kAddPopupWordType);
    EXPECT_EQ(popup->needsTarget, 0);
    popup->search.picked = hello;
    const int32_t before = said->RelationEndCount();
    ASSERT_EQ(PerformAddPopup(popup), 1);
    EXPECT_GT(said->RelationEndCount(), before);
    // With bChild: a new instance of the word, under the word's own name.
    ToolbarFrame();
    // The first edit reset the popup and made it forget the selection. Without the frame above,
    // this mode would open with no sentence to append to.
    GRAPH_ADD_POPUP::Open(popup, kAddPopupWordType);
    popup->needsTarget = 1;
    popup->search.picked = hello;
    const int32_t wordEnds = hello->RelationEndCount();
    ASSERT_EQ(PerformAddPopup(popup), 1);
    EXPECT_GT(hello->RelationEndCount(), wordEnds) << "the instance's parent link";
    int32_t named = 0;
    TYPE_TABLE* concepts = memory->GetTableFor(StaticType(ST_CONCEPT));
    for (int32_t i = 0; i < concepts->elements.count; ++i) {
        const char* name = INTERFACEABLE::GetName(static_cast<INTERFACEABLE*>(concepts->elements[i]));
        // Compares the 12 characters of "word:bonjour" only, so an instance whose name continues
        // after them is counted too.
        named += name && std::strncmp(name, "word:bonjour", 12) == 0 ? 1 : 0;
    }
    EXPECT_EQ(named, 2) << "the word and its instance";
}

TEST_F(GRAPH_EDITING_TEST, AddNodeWithChildAndNoChosenConceptMakesAnUnparentedNodeAndTwoSteps)
{
    // Origin and zoom are chosen so that the conversion from screen to graph shows: (300 - 100) /
    // 2 = 100 across and (250 - 50) / 2 = 100 down. A position that ignored either of them would
    // fail the checks below.
    graph->origin = ImVec2(100.0f, 50.0f);
    graph->zoom = 2.0f;
    GRAPH_ADD_POPUP::Open(popup, kAddPopupNodeType);
    EXPECT_EQ(popup->needsTarget, 1);
    popup->openingPosition = ImVec2(300.0f, 250.0f);
    std::snprintf(popup->newNodeName, sizeof(popup->newNodeName), "%s", "X");
    const std::string text = ToolbarFrame();
    EXPECT_NE(text.find("OK"), std::string::npos) << text;
    const int32_t steps = graph->history.count;
    ASSERT_EQ(PerformAddPopup(popup), 1);
    CONCEPT* made = memory->FindConceptByNameId(Crc32("X", -1, 0));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(CONCEPT::GetMainParent(made).parent, nullptr);
    CONCEPT_GRAPH::C* node = CONCEPT_GRAPH::GetConceptData(graph, made);
    EXPECT_FLOAT_EQ(node->position.x, 100.0f);
    EXPECT_FLOAT_EQ(node->position.y, 100.0f);
    EXPECT_GE(graph->standaloneNodes.IndexOf(node), 0);
    ASSERT_EQ(graph->history.count, steps + 2);
    // The steps come in a fixed order, the concept first and the positions second. The concept's
    // step carries the node's name as payload, and -1 here, where no parent was chosen. From an
    // empty history they are steps 0 and 1, and the cursor ends on 1.
    const GRAPH_HISTORY_STEP& added = graph->history[steps];
    EXPECT_EQ(added.kind, kHistoryConceptAdded);
    EXPECT_EQ(added.flag, 0);
    EXPECT_EQ(added.data[0], -1);
    EXPECT_STREQ(static_cast<const char*>(added.payload), "X");
    const GRAPH_HISTORY_STEP& positions = graph->history[steps + 1];
    EXPECT_EQ(positions.kind, kHistoryPositions);
    EXPECT_EQ(positions.flag, 1);
    EXPECT_EQ(graph->flags & kGraphMerged, 0u);
    EXPECT_EQ(graph->historyCursor, steps + 1);
}

TEST_F(GRAPH_EDITING_TEST, ARefusedEditLeavesTheGraphAndItsHistoryAndStillResets)
{
    // Trigger mode in a memory without followAction: the memory refuses.
    INTERFACEABLE::Destroy(follow);
    CONCEPT* selection = Concept("apres", kConceptAction);
    Select(selection);
    ToolbarFrame();
    GRAPH_ADD_POPUP::Open(popup, kAddPopupTriggerType);
    popup->needsTarget = 0;
    popup->search.picked = Concept("avant", kConceptAction);
    // Taken after the setup, so that equality afterwards shows the refused edit added neither a
    // history step nor an element.
    const int32_t steps = graph->history.count;
    const int32_t elems = graph->elems.count;
    EXPECT_EQ(PerformAddPopup(popup), 0);
    EXPECT_EQ(graph->history.count, steps);
    EXPECT_EQ(graph->elems.count, elems);
    EXPECT_EQ(popup->mode, kAddPopupClosed);
}

TEST_F(GRAPH_EDITING_TEST, NewBehaviourGoesToTheHandlerWithTheTarget)
{
    // Static because the handler is a lambda without captures, which could not reach an ordinary
    // local variable.
    static CONCEPT* s_handled = nullptr;
    SetNewBehaviourHandler([](CONCEPT_GRAPH*, CONCEPT* target) { s_handled = target; });
    CONCEPT* action = Concept("saluer", kConceptAction);
    GRAPH_ADD_POPUP::Open(popup, kAddPopupBehaviourType);
    EXPECT_EQ(popup->needsTarget, 0);
    popup->search.picked = action;
    EXPECT_EQ(PerformAddPopup(popup), 1);
    EXPECT_EQ(s_handled, action);
    // The handler is set for the whole program and not for this graph, so it has to be taken off
    // again. The checks above are EXPECTs, which carry on after a failure, so this line is still
    // reached.
    SetNewBehaviourHandler(nullptr);
}

//-------------------------------------------------------------------------
// Options menu
//-------------------------------------------------------------------------

TEST_F(GRAPH_EDITING_TEST, TheOptionsMenuShowsItsItemsForTheGraphsState)
{
    // Draws the menu's body in an ordinary window, so no popup has to be opened first. It reads
    // the graph's state anew at each call, which lets the loop below change that state and ask
    // again.
    const auto menuText = [&] {
        return LoggedFrame([&] {
            ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
            ImGui::SetNextWindowSize(ImVec2(400.0f, 400.0f));
            ImGui::Begin("MenuHost", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            CONCEPT_GRAPH::DrawOptionsMenu(&graph->optionsMenu, ctx);
            ImGui::End();
        });
    };
    const struct {
        bool named;
        bool editable;
        bool arrows;
        int graphMode;
    } cases[] = {{true, true, true, 0}, {false, false, false, 0}, {true, false, false, 1}};
    for (const auto& c : cases) {
        CONCEPT_GRAPH::SetName(graph, c.named ? "edited" : "");
        CONCEPT_GRAPH::SetEditable(graph, c.editable ? 1 : 0);
        // Changes only the arrow bit and keeps the graph's other flags.
        graph->flags = c.arrows ? (graph->flags | kGraphLabelledArrows) : (graph->flags & ~kGraphLabelledArrows);
        viewer->graphMode = c.graphMode;
        const std::string text = menuText();
        EXPECT_EQ(text.find("Graph Name :") != std::string::npos, c.graphMode == 0) << text;
        EXPECT_EQ(text.find("Save positions") != std::string::npos, c.named) << text;
        EXPECT_EQ(text.find("Load positions") != std::string::npos, c.named) << text;
        // These two labels name the state a click would lead to, not the present one: a graph that
        // draws arrows offers "Draw links as node", and an editable one offers "Set Uneditable".
        EXPECT_NE(text.find(c.arrows ? "Draw links as node" : "Draw links as arrow"), std::string::npos) << text;
        EXPECT_NE(text.find(c.editable ? "Set Uneditable" : "Set Editable"), std::string::npos) << text;
        EXPECT_NE(text.find("Push positions"), std::string::npos) << text;
        EXPECT_EQ(text.find("Add node") != std::string::npos, c.editable) << text;
        EXPECT_EQ(text.find("Filters") != std::string::npos, c.graphMode == 0) << text;
    }
    viewer->graphMode = 0;
}

TEST_F(GRAPH_EDITING_TEST, FiltersListEachConceptOnceInItsColour)
{
    CONCEPT* excluded = Concept("exclu");
    // Push returns a pointer to the new slot, and the [0] stores the concept in it.
    graph->excludedKinds.Push()[0] = excluded;
    graph->requiredKinds.Push()[0] = Concept("voulu");
    const std::string text = LoggedFrame([&] {
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(400.0f, 400.0f));
        ImGui::Begin("MenuHost", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        CONCEPT_GRAPH::DrawOptionsMenu(&graph->optionsMenu, ctx);
        ImGui::End();
    });
    bool red = false, green = false;
    ImDrawData* data = ImGui::GetDrawData();
    // Colours do not appear in the logged text, so they are looked for in the vertices of the
    // frame just drawn, which ImGui keeps until the next frame begins. In its default packing red
    // is the lowest byte: 0xFF0000FF is opaque red, for the excluded concept, and 0xFF00FF00 is
    // opaque green, for the required one.
    for (int i = 0; data && i < data->CmdListsCount; ++i)
        for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer) {
            red = red || v.col == 0xFF0000FFu;
            green = green || v.col == 0xFF00FF00u;
        }
    EXPECT_NE(text.find("exclu"), std::string::npos) << text;
    EXPECT_NE(text.find("voulu"), std::string::npos) << text;
    EXPECT_TRUE(red);
    EXPECT_TRUE(green);
}

TEST_F(GRAPH_EDITING_TEST, PushPositionsOnABlockedMemoryShowsTheReasonAndSavesNothing)
{
    Concept("noeud");
    CONCEPT_GRAPH::GetConceptData(graph, Concept("place"));
    ASSERT_EQ(memory->SetBlockReason(2, "GenerateSentenceFromRel"), 1);
    // Removes toasts left from earlier, so that the single one counted below can only come from
    // this call.
    ClearToasts();
    EXPECT_EQ(PushPositionsAndSave(graph), 0);
    ASSERT_EQ(ToastCount(), 1);
    TOAST_t toast;
    ASSERT_TRUE(GetToast(0, &toast));
    EXPECT_NE(std::strstr(toast.text, "GenerateSentenceFromRel"), nullptr) << toast.text;
}

TEST_F(GRAPH_EDITING_TEST, TheInstalledHooksDrawTheToolbarUnderAnEditableGraph)
{
    InstallGraphEditingHooks();
    CONCEPT* action = Concept("courir", kConceptAction);
    RELATION* relation = Relation(action, Concept("vers"), Concept("maison"));
    CONCEPT_GRAPH::GetOrAddElem(graph, relation, 0);
    Select(action);
    // Goes through the graph's own Draw instead of calling DrawActionToolbar, so the toolbar can
    // appear only by way of the installed hook. The second call shows that an uneditable graph
    // draws no toolbar even with the hook in place.
    const auto draw = [&] {
        return LoggedFrame([&] {
            ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
            ImGui::SetNextWindowSize(ImVec2(600.0f, 480.0f));
            ImGui::Begin("GraphHost", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            CONCEPT_GRAPH::Draw(graph, 1.0f);
            ImGui::End();
        });
    };
    std::string text = draw();
    EXPECT_NE(text.find("Trigger"), std::string::npos) << text;
    CONCEPT_GRAPH::SetEditable(graph, 0);
    text = draw();
    EXPECT_EQ(text.find("Trigger"), std::string::npos) << text;
    // The hooks are globals that outlast the fixture. Clearing them keeps graphs drawn by later
    // tests free of the toolbar and menu.
    g_DrawGraphActionToolbar = nullptr;
    g_DrawGraphOptionsMenu = nullptr;
}
