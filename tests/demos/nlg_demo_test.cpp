// The "NLG" window on the base memory: refused requests show the first
// reason that applies; "Ask" on a relation of truth 0 says a question; one
// relation at most is ticked; "Reset" keeps the three switches; a collapsed
// window draws nothing; names are shown as they stand; a debugger's copy is
// refused.
#include "demos/nlg_demo.h"

#include "demo_panel_fixture.h"

#include "demos/demo_panel_frame.h"
#include "language/generation/generated_sentence.h"
#include "memory/model/access_struct.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "shell/ui/gui_backend.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The refusal column of the cases below indexes this array: a change of order here must be made
// there too.
const char* const kNlgRefusals[] = {"The truth value must be 0.f if you want to ask a question !",
                                    "Choose a drive !",
                                    "You need at least a relation to generated a sentence !",
                                    "Choose an entry relation !"};

// SetUp draws the window once so that it and its state exist. The tests then write the state's
// fields or click, draw more frames, and read both the state and the logged text.
class NlgDemoTest : public DEMO_PANEL_UI_TEST {
protected:
    void SetUp() override
    {
        DEMO_PANEL_UI_TEST::SetUp();
        // Held until SetUp returns, so the first frame is drawn under it too.
        MEMORY_LOCK lock(memory.get());
        pierre = memory->FindConceptByName("personPierre");
        eat = memory->FindConceptByName("eatAction");
        CONCEPT* appleClass = memory->FindConceptByName("apple");
        // A fatal failure in SetUp keeps the test body from running, so no test meets a null
        // concept here.
        ASSERT_TRUE(pierre && eat && appleClass);
        // An unnamed concept made from the class, used as the object of the relations in most
        // tests below.
        apple = memory->CreateConcept(appleClass, nullptr, 0, 1.0f);
        // The window at a known place, both sections open from the second frame.
        NlgFrame();
        // ImGui knows a window by name only once it has been drawn, hence the frame just before.
        ImGuiWindow* window = ImGui::FindWindowByName("NLG");
        ASSERT_NE(window, nullptr);
        // ImGui keeps whether a section is open in the window's storage, under the section's
        // identifier; writing 1 opens it without a click.
        window->DC.StateStorage->SetInt(window->GetID("Generate Sentence"), 1);
        window->DC.StateStorage->SetInt(window->GetID("Tests"), 1);
        // Borrowed from the viewer, which got it during the first frame; the fixture does not free
        // it.
        state = viewer->nlgDemo;
        ASSERT_NE(state, nullptr);
    }

    std::function<void()> NlgBody(bool collapsed = false)
    {
        // The flag is captured by value, so the body can run after this method returns, but not
        // after the fixture is gone. The SetNextWindow calls apply to the next window begun and so
        // must precede the panel. Fixing place and size in every frame keeps the click area valid.
        return [this, collapsed] {
            ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
            ImGui::SetNextWindowSize(ImVec2(780.0f, 580.0f));
            ImGui::SetNextWindowCollapsed(collapsed);
            NLG::NLGDemo(memory.get());
        };
    }
    void NlgFrame() { LockedPanelFrame(NlgBody()); }

    RELATION* PierreEatsApple(float truth)
    {
        MEMORY_LOCK lock(memory.get());
        return CONCEPT::CreateRelation(pierre, eat, apple, nullptr, truth, 0);
    }

    CONCEPT* Drive(int32_t which)
    {
        // Any other number, such as the 0 of the refusal cases, means that no drive is chosen.
        switch (which) {
        case 1: return memory->GetAccessConcept(AX_informAction);
        case 2: return memory->GetGrammarConcept(GX_askAction);
        case 3: return memory->GetGrammarConcept(GX_commandToPerformAction);
        default: return nullptr;
        }
    }

    // Identifiers in the window "NLG" (its root, or under a relation row).
    ImGuiID NlgId(const char* label)
    {
        return ImGui::FindWindowByName("NLG")->GetID(label);
    }
    ImGuiID RowBoxId(int32_t row)
    {
        // Follows ImGui's own hashing: the row number is hashed with the window's identifier as
        // seed, then the label with that result as seed. The row has to stay a 32-bit integer,
        // because its bytes are what is hashed.
        const ImGuiID seed = ImHashData(&row, sizeof row, ImGui::FindWindowByName("NLG")->ID);
        return ImHashStr("##selected", 0, seed);
    }
    // Below the drive menu, which opens as soon as the mouse passes over it.
    bool ClickInNlg(ImGuiID id)
    {
        // The right and bottom limits are the window size set in NlgBody.
        return ClickPanelWidget(id, ImRect(0.0f, 110.0f, 780.0f, 580.0f), NlgBody());
    }

    CONCEPT* pierre = nullptr;
    CONCEPT* eat = nullptr;
    CONCEPT* apple = nullptr;
    NLG_DEMO_STATE* state = nullptr;
};

TEST_F(NlgDemoTest, RefusedRequestsShowTheFirstReasonThatApplies)
{
    // Several cases have more than one thing wrong, which fixes the order of the reasons: with no
    // drive and nothing listed, the missing drive is named. With -1 the request still fails, but
    // none of the four texts appears.
    struct {
        const char* what;
        int32_t drive;
        bool listed;
        bool entry;
        float truth;
        int32_t refusal; // index in kNlgRefusals, -1 for none shown
    } cases[] = {
        {"ask on truth 1", 2, true, true, 1.0f, 0},
        {"no drive", 0, true, true, 1.0f, 1},
        {"no drive and nothing listed", 0, false, false, 1.0f, 1},
        {"ask with nothing listed", 2, false, false, 0.0f, 2},
        {"inform without entry", 1, true, false, 1.0f, 3},
        {"inform on truth 0", 1, true, true, 0.0f, -1},
        {"command on truth 0", 3, true, true, 0.0f, -1},
    };
    for (const auto& c : cases) {
        // All cases share one fixture, so what the previous one left is cleared by hand.
        state->ClearRelations();
        state->entryRelation = nullptr;
        state->sentence = nullptr;
        state->drive = Drive(c.drive);
        if (c.listed) {
            state->AddRelation(PierreEatsApple(c.truth));
            state->relations[0]->selected = c.entry ? 1 : 0;
        }
        // Raises the request directly, without going through the button.
        state->generate = 1;
        NlgFrame();
        // The checks come after a second frame, so the error and its text must outlast the
        // handling of the request.
        NlgFrame();
        EXPECT_EQ(state->error, 1) << c.what;
        EXPECT_EQ(state->sentence, nullptr) << c.what;
        // Compares two truth values: a text must be there exactly when its index is the expected
        // one. For -1 no index is equal, so all four must be absent.
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(logged.find(kNlgRefusals[i]) != std::string::npos, i == c.refusal) << c.what << ": " << i;
    }
}

TEST_F(NlgDemoTest, AskOnARelationOfTruthZeroSaysAQuestion)
{
    state->drive = Drive(2);
    state->AddRelation(PierreEatsApple(0.0f));
    state->relations[0]->selected = 1;
    ASSERT_TRUE(ClickInNlg(NlgId("Gen Sentence")));
    NlgFrame();
    EXPECT_EQ(state->error, 0);
    ASSERT_NE(state->sentence, nullptr);
    const std::string text = state->sentence->szText;
    // Fatal, because back() on an empty string is undefined.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '?') << text;
    EXPECT_NE(logged.find("Generated Sentence : "), std::string::npos);
    EXPECT_NE(logged.find(UiText(text.c_str())), std::string::npos) << logged;
    // The window recorded its reason before the generation recorded its own.
    EXPECT_EQ(memory->GetBlockKind(), 2);
    EXPECT_STREQ(memory->blockReason, "NLG::NLGDemo");

    // Turns on the detailed view of the sentence already generated; no new request is made.
    state->details = 1;
    NlgFrame();
    for (const char* shown : {"Speaker", "Listener", "Plan Used", "WordGroup 0", "Show Less"})
        EXPECT_NE(logged.find(shown), std::string::npos) << shown;
}

TEST_F(NlgDemoTest, ASecondTickUnselectsTheFirst)
{
    RELATION* first = PierreEatsApple(1.0f);
    RELATION* second = PierreEatsApple(0.0f);
    state->AddRelation(first);
    state->AddRelation(second);
    NlgFrame();
    // A real click on the row's box, so the panel's own handling of ticks is what is tested.
    ASSERT_TRUE(ClickInNlg(RowBoxId(0)));
    EXPECT_EQ(state->relations[0]->selected, 1);
    EXPECT_EQ(state->entryRelation, first);
    ASSERT_TRUE(ClickInNlg(RowBoxId(1)));
    // The panel itself has to clear the first row when the second is ticked, and move the entry
    // relation along with it.
    EXPECT_EQ(state->relations[0]->selected, 0);
    EXPECT_EQ(state->relations[1]->selected, 1);
    EXPECT_EQ(state->entryRelation, second);
}

TEST_F(NlgDemoTest, ARelationDeletedFromTheMemoryLeavesTheList)
{
    RELATION* kept = PierreEatsApple(1.0f);
    RELATION* gone = PierreEatsApple(0.0f);
    state->AddRelation(kept);
    state->AddRelation(gone);
    // Ticked by hand; the next frame derives the entry relation from the ticked row. The check
    // after it makes sure that the relation about to be deleted really is the entry.
    state->relations[1]->selected = 1;
    NlgFrame();
    ASSERT_EQ(state->entryRelation, gone);
    {
        MEMORY_LOCK lock(memory.get());
        // From here on the pointer to the deleted relation must not be followed; the checks use
        // only the kept one.
        memory->DeleteRelation(gone);
    }
    NlgFrame();
    // Fatal, since the remaining row is read next.
    ASSERT_EQ(state->relations.count, 1);
    EXPECT_EQ(state->relations[0]->relation, kept);
    EXPECT_EQ(state->entryRelation, nullptr) << "the entry relation went with its row";
    ASSERT_TRUE(ClickInNlg(NlgId("Gen Sentence")));
    NlgFrame();
    EXPECT_EQ(state->error, 1) << "no entry relation: the request is refused";
}

TEST_F(NlgDemoTest, ResetKeepsTheThreeSwitches)
{
    state->respectMark = state->verbose = state->veryVerbose = 1;
    state->drive = Drive(1);
    state->AddRelation(PierreEatsApple(1.0f));
    state->relations[0]->selected = 1;
    state->generate = 1;
    NlgFrame();
    ASSERT_NE(state->sentence, nullptr);
    // The flags are the base value plus one bit for each switch that is on.
    EXPECT_EQ(state->flags, kNlgDemoBaseFlags | kNlgDemoRespectMark | kNlgDemoVerbose | kNlgDemoVeryVerbose);
    ASSERT_TRUE(ClickInNlg(NlgId("Reset")));
    EXPECT_EQ(state->sentence, nullptr);
    EXPECT_EQ(state->drive, nullptr);
    EXPECT_EQ(state->entryRelation, nullptr);
    EXPECT_EQ(state->relations.count, 0);
    // Each switch was set to 1, so a sum of 3 means that Reset turned none of them off.
    EXPECT_EQ(state->respectMark + state->verbose + state->veryVerbose, 3);
    // One more frame shows that the flags still follow the switches and that the old sentence is
    // no longer drawn.
    NlgFrame();
    EXPECT_EQ(state->flags, kNlgDemoBaseFlags | kNlgDemoRespectMark | kNlgDemoVerbose | kNlgDemoVeryVerbose);
    EXPECT_EQ(logged.find("Generated Sentence : "), std::string::npos);
}

TEST_F(NlgDemoTest, ACollapsedWindowDrawsNothingAndLeavesTheUiBalanced)
{
    // The starting values differ on purpose: if the body never ran, -1 against -2 would fail the
    // comparisons below.
    int32_t windowsBefore = -1, windowsAfter = -2, idsBefore = -1, idsAfter = -2;
    LockedPanelFrame([&] {
        // Measured inside the frame, around the panel alone. ImGui wants an End for every Begin,
        // even when Begin reports a collapsed window, and a PopID for every PushID; a missed one
        // would leave a stack longer.
        windowsBefore = GImGui->CurrentWindowStack.Size;
        idsBefore = GImGui->CurrentWindow->IDStack.Size;
        NlgBody(true)();
        windowsAfter = GImGui->CurrentWindowStack.Size;
        idsAfter = GImGui->CurrentWindow->IDStack.Size;
    });
    EXPECT_EQ(windowsBefore, windowsAfter);
    EXPECT_EQ(idsBefore, idsAfter);
    for (const char* hidden : {"Generate Sentence", "Tests", "Drive", "NLG Global Result"})
        EXPECT_EQ(logged.find(hidden), std::string::npos) << hidden;
    // NlgBody asks for an open window by default, so this frame unfolds it and its contents must
    // come back.
    NlgFrame();
    EXPECT_NE(logged.find("NLG Global Result : 0 (0sec)"), std::string::npos) << logged;
}

TEST_F(NlgDemoTest, NamesAreShownAsTheyStand)
{
    CONCEPT* odd = nullptr;
    {
        MEMORY_LOCK lock(memory.get());
        // A name that is also a printf format: passed as the format itself, it would read
        // arguments that were not given, and %n would write through one.
        odd = memory->CreateConcept(nullptr, "%s%n", 0, 1.0f);
    }
    ASSERT_NE(odd, nullptr);
    // Held to the end of the test, over the relation's creation and the frame alike.
    MEMORY_LOCK lock(memory.get());
    state->AddRelation(CONCEPT::CreateRelation(pierre, eat, odd, nullptr, 1.0f, 0));
    NlgFrame();
    EXPECT_NE(logged.find("%s%n"), std::string::npos) << logged;
}

TEST_F(NlgDemoTest, ACopiedMemoryIsRefused)
{
    auto copy = MakeBaseMemory("NlgCopy");
    auto copyViewer = std::make_unique<MEMORYGUI>(copy.get(), nullptr);
    // This viewer is built directly, so it is given the fixture's ImGui context by hand.
    copyViewer->context.ui = ctx;
    copy->internalFlags |= kMemoryNoLock;
    Frame([&] {
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        NLG::NLGDemo(copy.get());
    });
    copy->internalFlags &= ~kMemoryNoLock;
    EXPECT_NE(logged.find(UiText(kReadOnlyMemoryLine)), std::string::npos) << logged;
    EXPECT_EQ(logged.find("Generate Sentence"), std::string::npos);
    EXPECT_EQ(copy->GetBlockKind(), 0);
    // The refusal comes before any window state is made for this viewer.
    EXPECT_EQ(copyViewer->nlgDemo, nullptr);
    // The viewer is destroyed while the memory it was built on still exists.
    copyViewer.reset();
}

} // namespace
