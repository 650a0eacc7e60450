// The behaviour editor window on a small action vocabulary: the list kept in
// step with the memory's relations, the selection that falls back when its
// behaviour goes, "NEW Behaviour", the graph's two labels, and the text
// view's sub-action order, short patterns and supplementary links.
#include "../memory_ui/concept_graph_fixture.h"
#include "behaviour_vocabulary.h"

#include "behaviour/behaviour_editor.h"
#include "behaviour/behaviour_graph.h"
#include "behaviour/graph_editing.h"
#include "core/crc32.h"
#include "memory_ui/graph_add_popup.h"

#include "imgui_internal.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Vertex colour that picks the trigger label's glyphs out of the window's draw list. The
// measurement holds as long as nothing else in that window is drawn in this colour.
constexpr uint32_t kEditorTriggerLabel = 0xFFCCFF00u;

// Whether the pieces appear in the text in this order.
bool AppearInOrder(const std::string& text, const std::vector<std::string>& pieces)
{
    size_t at = 0;
    for (const std::string& piece : pieces) {
        at = text.find(piece, at);
        if (at == std::string::npos)
            return false;
        // The search goes on after the piece just found, so a repeated piece needs a second
        // occurrence: {"<", "S", ",", "L", ","} asks for two commas. Other text may stand between
        // the pieces, and an empty list of pieces gives true.
        at += piece.size();
    }
    return true;
}

} // namespace

// Fixture that joins the viewer and memory of the base fixture to a small vocabulary. Tests state
// facts in the memory, draw a frame with EditorFrame, then read both the logged text and the state
// behind Editor(). A change in the memory is checked after the next frame, since drawing is what
// brings the editor's list up to date.
class BEHAVIOUR_EDITOR_TEST : public CONCEPT_GRAPH_TEST {
protected:
    void SetUp() override
    {
        // The base set-up comes first: the vocabulary is built on the memory it provides.
        CONCEPT_GRAPH_TEST::SetUp();
        words.reset(new BEHAVIOUR_VOCABULARY(memory.get()));
        entity = words->entity;
        action = words->action;
        follow = words->follow;
        situation = words->situation;
        folder.reset(new TEMP_GRAPHS_FOLDER);
        InstallGraphEditingHooks();
        InstallBehaviourEditorHooks();
    }
    void TearDown() override
    {
        // These hooks and the handler below are globals, so they are cleared here to keep them
        // from reaching tests that use other fixtures.
        g_DrawGraphActionToolbar = nullptr;
        g_DrawGraphOptionsMenu = nullptr;
        SetNewBehaviourHandler(nullptr);
        folder.reset();
        CONCEPT_GRAPH_TEST::TearDown();
    }

    CONCEPT* Kind(const char* name, CONCEPT* parent) { return words->Kind(name, parent); }
    CONCEPT* Act(const char* name) { return words->Act(name); }
    RELATION* Fact(CONCEPT* s, CONCEPT* l, CONCEPT* t, CONCEPT* p = nullptr) { return words->Fact(s, l, t, p); }
    // The relation is returned, and the concept that stands for it comes back through face. Follow
    // links are stated between such faces, not between the relations themselves.
    RELATION* StandingRelation(const char* name, CONCEPT* s, CONCEPT* l, CONCEPT* t, CONCEPT** face = nullptr)
    {
        return words->StandingRelation(name, s, l, t, face);
    }

    // One frame of the editor window at (0, 0), 800 x 600; the text written.
    std::string EditorFrame()
    {
        // The frame is drawn for its effect as much as for its text: it also updates the list, the
        // selection and the graph, so several tests call this and drop the result. Fixed place and
        // size keep the layout the same from frame to frame.
        return LoggedFrame([&] {
            ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
            ImGui::SetNextWindowSize(ImVec2(800.0f, 600.0f));
            DrawBehaviourEditor(viewer, ctx);
        });
    }
    BEHAVIOUR_EDITOR_STATE* Editor() { return viewer->behaviourEditor; }

    std::unique_ptr<BEHAVIOUR_VOCABULARY> words;
    std::unique_ptr<TEMP_GRAPHS_FOLDER> folder;
    CONCEPT* entity = nullptr;
    CONCEPT* action = nullptr;
    CONCEPT* follow = nullptr;
    CONCEPT* situation = nullptr;
};

//-------------------------------------------------------------------------
// List and selection
//-------------------------------------------------------------------------

TEST_F(BEHAVIOUR_EDITOR_TEST, AFollowRelationBetweenTwoActionsIsListedAtTheNextFrame)
{
    CONCEPT* answer = Act("answer");
    CONCEPT* ask = Act("ask");
    // Two actions with no follow relation between them are not a behaviour, so this first frame
    // shows the window with an empty list.
    std::string text = EditorFrame();
    EXPECT_NE(text.find("Available Behaviours :"), std::string::npos) << text;
    EXPECT_EQ(Editor()->behaviours.count, 0);
    // The popup object exists while the graph is editable, so a null pointer here is how the test
    // sees that editing is off.
    EXPECT_EQ(BehaviourEditorGraph(viewer)->editingPopup, nullptr) << "nothing listed: not editable";
    EXPECT_EQ(text.find("BEHAVIOUR RESPONSE"), std::string::npos) << text;

    // The subject is the behaviour and the target its trigger: "answer" follows "ask", so the
    // listed behaviour's concept is "answer".
    Fact(answer, follow, ask);
    text = EditorFrame();
    ASSERT_EQ(Editor()->behaviours.count, 1);
    BEHAVIOUR* behaviour = Editor()->behaviours[0];
    EXPECT_EQ(BehaviourConcept(behaviour), answer);
    EXPECT_EQ(Editor()->selectedBehaviour, behaviour);
    EXPECT_NE(BehaviourEditorGraph(viewer)->editingPopup, nullptr);
    EXPECT_STREQ(BehaviourEditorGraph(viewer)->name.c_str(), "answer.BehaviourGraph");
    EXPECT_NE(text.find("answer"), std::string::npos) << text;
    EXPECT_NE(text.find("TRIGGER EVENT"), std::string::npos) << text;
    EXPECT_NE(text.find("BEHAVIOUR RESPONSE"), std::string::npos) << text;
    EXPECT_NE(text.find("NEW Behaviour"), std::string::npos) << text;
    // No new relation: the list is not built again.
    const int32_t counter = Editor()->relationCounter;
    EditorFrame();
    // The same counter after a second frame means the list was taken as up to date; the zero below
    // means no graph rebuild is left pending either.
    EXPECT_EQ(Editor()->relationCounter, counter);
    EXPECT_EQ(Editor()->rebuildGraph, 0);
}

TEST_F(BEHAVIOUR_EDITOR_TEST, ASelectedBehaviourThatLeavesFallsBackToTheFirst)
{
    CONCEPT* first = Act("first");
    CONCEPT* second = Act("second");
    Fact(first, follow, Act("cue1"));
    Fact(second, follow, Act("cue2"));
    EditorFrame();
    ASSERT_EQ(Editor()->behaviours.count, 2);
    // Index and pointer describe the same selection, so they are set together, as a choice of the
    // second entry would leave them.
    Editor()->selectedIndex = 1;
    Editor()->selectedBehaviour = Editor()->behaviours[1];
    BEHAVIOUR* gone = Editor()->behaviours[1];
    // The editor still holds this pointer as its selection when the next frame starts. That frame
    // has to replace it with the first remaining behaviour and load that one's graph, hence
    // "first.BehaviourGraph" below.
    INTERFACEABLE::Destroy(gone);
    EditorFrame();
    ASSERT_EQ(Editor()->behaviours.count, 1);
    EXPECT_EQ(Editor()->selectedIndex, 0);
    EXPECT_EQ(Editor()->selectedBehaviour, Editor()->behaviours[0]);
    EXPECT_STREQ(BehaviourEditorGraph(viewer)->name.c_str(), "first.BehaviourGraph");
}

TEST_F(BEHAVIOUR_EDITOR_TEST, NewBehaviourAttachesToTheTargetAndSelectsIt)
{
    Fact(Act("existing"), follow, Act("cue"));
    EditorFrame();
    CONCEPT_GRAPH* graph = BehaviourEditorGraph(viewer);
    ASSERT_NE(graph->editingPopup, nullptr);
    GRAPH_ADD_POPUP::Open(graph->editingPopup, kAddPopupBehaviourType);
    const std::string text = EditorFrame();
    EXPECT_NE(text.find("Behaviour Type"), std::string::npos) << text;
    CONCEPT* fresh = Act("wander");
    // Stands in for a pick in the popup's search box. "wander" has no follow relation yet, so the
    // behaviour found for it below comes from performing the popup.
    graph->editingPopup->search.picked = fresh;
    ASSERT_EQ(PerformAddPopup(graph->editingPopup), 1);
    EditorFrame();
    BEHAVIOUR* made = BEHAVIOUR::GetInterface(fresh);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Editor()->selectedBehaviour, made);
    // The new entry's place in the list is not assumed. The bounds are fatal checks because the
    // index is used right after them.
    ASSERT_GE(Editor()->selectedIndex, 0);
    ASSERT_LT(Editor()->selectedIndex, Editor()->behaviours.count);
    EXPECT_EQ(Editor()->behaviours[Editor()->selectedIndex], made);
    EXPECT_STREQ(graph->name.c_str(), "wander.BehaviourGraph");
}

TEST_F(BEHAVIOUR_EDITOR_TEST, NewBehaviourWithNothingListedStillOffersThePopup)
{
    EditorFrame();
    CONCEPT_GRAPH* graph = BehaviourEditorGraph(viewer);
    // With nothing listed the editor leaves the graph not editable, and so without a popup. It is
    // switched on by hand here to give Open an object to work on.
    CONCEPT_GRAPH::SetEditable(graph, 1);
    GRAPH_ADD_POPUP::Open(graph->editingPopup, kAddPopupBehaviourType);
    const std::string text = EditorFrame();
    // An empty list would normally turn editing off and drop the popup during this frame. The
    // check is fatal because the pointer is used just below.
    ASSERT_NE(graph->editingPopup, nullptr) << "kept while the popup is open";
    EXPECT_NE(text.find("Behaviour Type"), std::string::npos) << text;
    graph->editingPopup->search.picked = Act("first");
    ASSERT_EQ(PerformAddPopup(graph->editingPopup), 1);
    EditorFrame();
    ASSERT_EQ(Editor()->behaviours.count, 1);
    // Concepts are looked up by the CRC of their name, so this finds the "first" made by Act above
    // without keeping its pointer.
    EXPECT_EQ(BehaviourConcept(Editor()->selectedBehaviour), memory->FindConceptByNameId(Crc32("first", -1, 0)));
}

//-------------------------------------------------------------------------
// Graph labels
//-------------------------------------------------------------------------

TEST_F(BEHAVIOUR_EDITOR_TEST, TheTriggerLabelIsCentredOverTheTriggersAndAbsentWithoutOne)
{
    CONCEPT* respond = Act("respond");
    std::vector<CONCEPT*> cues;
    for (const char* name : {"cueA", "cueB", "cueC"}) {
        cues.push_back(Act(name));
        Fact(respond, follow, cues.back());
    }
    EditorFrame();
    ASSERT_EQ(Editor()->behaviours.count, 1);
    std::string text = EditorFrame();
    EXPECT_NE(text.find("TRIGGER EVENT"), std::string::npos) << text;
    CONCEPT_GRAPH* graph = BehaviourEditorGraph(viewer);
    float mean = 0.0f;
    // The division by 3 matches the three cues above and must change with their number. For
    // example, nodes at x = 90, 100 and 110 would give a mean of 100.
    for (CONCEPT* cue : cues)
        mean += CONCEPT_GRAPH::C::GetScreenPos(CONCEPT_GRAPH::GetConceptData(graph, cue)).x / 3.0f;
    // The label's glyphs start half its width left of the mean.
    const float width = ImGui::CalcTextSize("TRIGGER EVENT").x;
    // The bounds start inverted, so if no vertex has the label's colour, left stays above right
    // and the ASSERT_LT below stops the test before the comparisons.
    float left = 1e9f, right = -1e9f;
    ImGuiWindow* window = ImGui::FindWindowByName("Behaviour Editor");
    ASSERT_NE(window, nullptr);
    for (const ImDrawVert& v : window->DrawList->VtxBuffer)
        if (v.col == kEditorTriggerLabel) {
            left = std::min(left, v.pos.x);
            right = std::max(right, v.pos.x);
        }
    ASSERT_LT(left, right);
    // The extent is taken from the glyphs' quads, which need not fill the measured text width
    // exactly, so the centre and the width are allowed 3 pixels.
    EXPECT_NEAR((left + right) * 0.5f, mean, 3.0f);
    EXPECT_NEAR(right - left, width, 3.0f);

    // Without triggers: the response label alone.
    for (CONCEPT* cue : cues)
        INTERFACEABLE::Destroy(cue);
    text = EditorFrame();
    EXPECT_EQ(text.find("TRIGGER EVENT"), std::string::npos) << text;
    EXPECT_NE(text.find("BEHAVIOUR RESPONSE"), std::string::npos) << text;
}

//-------------------------------------------------------------------------
// Text view
//-------------------------------------------------------------------------

TEST_F(BEHAVIOUR_EDITOR_TEST, SubActionsFollowTheirFollowLinks)
{
    CONCEPT* agent = Kind("agent", entity);
    CONCEPT* faceB = nullptr;
    CONCEPT* faceC = nullptr;
    CONCEPT* faceD = nullptr;
    RELATION* b = StandingRelation("stepB", agent, Act("open"), Kind("door", entity), &faceB);
    RELATION* c = StandingRelation("stepC", agent, Act("cross"), Kind("hall", entity), &faceC);
    RELATION* d = StandingRelation("stepD", agent, Act("sit"), Kind("chair", entity), &faceD);
    // The subject comes after the target, so this link puts stepC behind stepB. The links join the
    // faces, whereas OrderSubActions is given the relations and has to match the two.
    RELATION* cAfterB = Fact(faceC, follow, faceB);
    RELATION* dAfterC = Fact(faceD, follow, faceC);
    // With {d, c, b} listed and the links "d after c" and "c after b", the chain starts at b and
    // gives {b, c, d}. With {c, d, b} and "c after b" alone, the chain gives b, c, and d, which no
    // link reaches, is added at the end. The order of the links does not matter either: the fourth
    // case passes them reversed.
    const struct {
        std::vector<RELATION*> listed;
        std::vector<RELATION*> links;
        std::vector<RELATION*> expected;
    } cases[] = {
        {{b, c}, {cAfterB}, {b, c}},
        {{c, b}, {cAfterB}, {b, c}},
        {{b, c, d}, {cAfterB, dAfterC}, {b, c, d}},
        {{d, c, b}, {dAfterC, cAfterB}, {b, c, d}},
        {{c, b}, {}, {c, b}},      // no follow link: as listed
        {{d}, {dAfterC}, {d}},     // a single one stands alone
        {{b, c, d}, {cAfterB}, {b, c, d}}, // what the chain does not reach comes after it
        {{c, d, b}, {cAfterB}, {b, c, d}},
    };
    int n = 0;
    for (const auto& k : cases) {
        const std::vector<RELATION*> ordered = OrderSubActions(k.listed, k.links);
        EXPECT_EQ(ordered, k.expected) << "case " << n;
        ++n;
    }
}

TEST_F(BEHAVIOUR_EDITOR_TEST, ARelationIsPrintedShortWithNullForAMissingEnd)
{
    CONCEPT* s = Kind("S", entity);
    CONCEPT* l = Act("L");
    CONCEPT* p = Kind("P", entity);
    // The target is left null to bring out the NULL text, and the fourth concept is set so the
    // test can show that the short form omits it.
    RELATION* relation = Fact(s, l, nullptr, p);
    ASSERT_NE(relation, nullptr);
    const std::string text = LoggedFrame([&] {
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(600.0f, 200.0f));
        // NoDecoration also hides the title bar. The name "PatternHost" contains a capital P,
        // which in the logged text would upset the search for "P" below.
        ImGui::Begin("PatternHost", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        DrawPatternShort(&viewer->context, relation);
        ImGui::End();
    });
    EXPECT_TRUE(AppearInOrder(text, {"<", "S", ",", "L", ",", "NULL", ">"})) << text;
    EXPECT_EQ(text.find("P"), std::string::npos) << text;
}

TEST_F(BEHAVIOUR_EDITOR_TEST, TheTextViewShowsBothTreesAndTheOtherLinks)
{
    CONCEPT* robot = Kind("robot", entity);
    CONCEPT* user = Kind("user", entity);
    CONCEPT* wave = nullptr;
    // "wave" stands for the pattern <robot, waveAt, user>; the text view is expected to print that
    // pattern under the response title.
    RELATION* response = StandingRelation("wave", robot, Act("waveAt"), user, &wave);
    CONCEPT* enter = Act("enter");
    Fact(wave, follow, enter);
    // This relation ties an end of the response to the trigger but is neither the response pattern
    // nor the follow link, so it belongs under the supplementary title.
    RELATION* knows = Fact(user, Kind("knows", entity), enter);
    // Despite the name, 1 selects the text view: the checks below expect the two trees and neither
    // the graph's label nor the "NEW Behaviour" button.
    viewer->graphMode = 1;
    EditorFrame();
    ASSERT_EQ(Editor()->behaviours.count, 1);
    const std::string text = EditorFrame();
    EXPECT_NE(text.find("TRIGGERING SITUATION"), std::string::npos) << text;
    EXPECT_NE(text.find("RESPONSE BEHAVIOUR"), std::string::npos) << text;
    EXPECT_NE(text.find("SUPPLEMENTARY INFORMATIONS"), std::string::npos) << text;
    EXPECT_EQ(text.find("NEW Behaviour"), std::string::npos) << "none in graph mode: " << text;
    EXPECT_EQ(text.find("BEHAVIOUR RESPONSE"), std::string::npos) << "no graph in graph mode: " << text;
    // The response's pattern, then the other link after the title.
    EXPECT_TRUE(AppearInOrder(text, {"RESPONSE BEHAVIOUR", "<", "robot", ",", "user", ">"})) << text;
    EXPECT_TRUE(AppearInOrder(text, {"SUPPLEMENTARY INFORMATIONS", "user", "knows", "enter"})) << text;
    // The titles are drawn larger than the text around them.
    ImGuiWindow* window = ImGui::FindWindowByName("Behaviour Editor");
    ASSERT_NE(window, nullptr);
    float top = 1e9f, bottom = -1e9f;
    for (const ImDrawVert& v : window->DrawList->VtxBuffer)
        if (v.col == 0xFF00FFB2u) {
            top = std::min(top, v.pos.y);
            bottom = std::max(bottom, v.pos.y);
        }
    ASSERT_LT(top, bottom);
    // The vertical extent of the title-coloured vertices must exceed one and a half times the
    // current font size: with a 13 pixel font, more than 19.5 pixels.
    EXPECT_GT(bottom - top, ImGui::GetFontSize() * 1.5f);
    (void)response;
    (void)knows;
    viewer->graphMode = 0;
}

TEST_F(BEHAVIOUR_EDITOR_TEST, TheViewerDrawsTheEditorWhileItIsShown)
{
    Fact(Act("answer"), follow, Act("ask"));
    // The viewer's chord panels, the editor among them, belong to the developers' tree.
    SetDevelopmentTreeOverride(1);
    // Set directly instead of through the chord. Draw then goes through the viewer's own drawing,
    // unlike EditorFrame, which calls DrawBehaviourEditor itself, so this test depends on the hook
    // installed in SetUp.
    Editor()->shown = 1;
    Draw();
    EXPECT_NE(ImGui::FindWindowByName("Behaviour Editor"), nullptr);
    EXPECT_EQ(Editor()->behaviours.count, 1);
}
