// The small demo panels and their common frame on the base memory: the
// exports are found by name as demo panels; the frame records only the first
// reason and refuses a debugger's copy; the placeholder paragraph, the
// Actor's node that leaves room below it, and the pipeline queue line.
#include "demos/demo_panels.h"

#include "demo_panel_fixture.h"

#include "core/exports.h"
#include "demos/demo_panel_frame.h"
#include "language/understanding/nlu_tests_file.h"
#include "memory/model/memory.h"
#include "memory/model/pipeline.h"
#include "memory_ui/todo_panel.h"
#include "shell/ui/gui_backend.h"
#include "shell/ui/ui_theme.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

// Empty on purpose: it gives these tests a suite name of their own while SetUp and TearDown still
// come from the shared fixture.
class DemoPanelsTest : public DEMO_PANEL_UI_TEST {};

TEST_F(DemoPanelsTest, TheSmallPanelsAreFoundByNameAsDemoPanels)
{
    struct {
        const char* name;
        DEMO_PANEL panel;
    } cases[] = {
        {"DrawTestsNLU_Demo", DrawTestsNLU_Demo},
        {"TestDemonstrateur", TestDemonstrateur},
        {"Draw_ACTOR_Node", Draw_ACTOR_Node},
    };
    // Compares addresses, so a name registered for another panel's function fails as well as a
    // name that isn't registered.
    for (const auto& c : cases)
        EXPECT_EQ(MODULE_RECORD::Own().Find<EXPORT_KIND::DEMO_PANEL>(c.name), c.panel) << c.name;
    // The queue line is no panel a note can name.
    EXPECT_EQ(MODULE_RECORD::Own().Find<EXPORT_KIND::DEMO_PANEL>("DrawTypeCounts"), nullptr);
}

TEST_F(DemoPanelsTest, ANoteShowsEachPanelInItsCard)
{
    TODO_PANEL* panel = viewer->todoPanel;
    ASSERT_NE(panel, nullptr);
    // The panel's files go to a folder of the test.
    char folder[] = "/tmp/brevanta_demo_notes_XXXXXX";
    // mkdtemp writes the unique suffix over the X characters in place, which is why folder is a
    // writable array and not a pointer to a literal.
    ASSERT_NE(mkdtemp(folder), nullptr);
    // Both paths are redirected before the first note is created, so that the note's work already
    // uses the test folder.
    std::snprintf(panel->notesPath, sizeof panel->notesPath, "%s/Notes.dat", folder);
    std::snprintf(panel->settingsPath, sizeof panel->settingsPath, "%s/NoteConfig.json", folder);
    NOTE* note = NOTE::Create(panel);
    ASSERT_NE(note, nullptr);
    // Each panel is recognised by a text it draws. The NLU row picks its text once, when the table
    // is built, from whether the tests are loaded at that moment.
    struct {
        const char* name;
        const char* shown;
    } cases[] = {
        {"TestDemonstrateur", "DEMONSTRATEUR BATEAU"},
        {"Draw_ACTOR_Node", "Actor"},
        {"DrawTestsNLU_Demo", TAL::AreTestsLoaded() ? "Liste des tests NLU" : "Charger les tests!"},
        {"DrawSimpleNLU_Demo", "TESTEUR NLU"},
        {"DemoMatchModel", "Match Model : "},
        {"DrawNewInferenceSystemDemo", "relations de Lorvane"},
        {"MY_LITTLE_PLANIF_Demo", "Run all steps"},
    };
    for (const auto& c : cases) {
        // One note serves all the rows: its demo function is replaced on each pass, and the
        // assertion stops the test at a name that can't be set.
        ASSERT_TRUE(NOTE::SetDemoFunction(note, c.name)) << c.name;
        note->demoShown = 1;
        LockedPanelFrame([&] { NOTE::DrawCard(note, &viewer->context, panel, 0, 0); });
        EXPECT_NE(logged.find(c.shown), std::string::npos) << c.name << ": " << logged;
    }
    // The viewer goes before the folder its panel's paths point into. TearDown resets the same
    // pointer again, which does nothing on an empty one.
    viewer.reset();
    std::system((std::string("rm -rf '") + folder + "'").c_str());
}

TEST_F(DemoPanelsTest, TheFrameKeepsTheFirstReasonAndRefusesACopy)
{
    ASSERT_EQ(memory->GetBlockKind(), 0);
    {
        // A frame given no reason still hands out a context but must leave the memory unblocked.
        DEMO_PANEL_FRAME none(memory.get(), nullptr);
        EXPECT_NE(none.Context(), nullptr);
    }
    // Read after the frame's scope has closed, so a block set by its destructor would be seen too.
    EXPECT_EQ(memory->GetBlockKind(), 0);
    {
        DEMO_PANEL_FRAME first(memory.get(), "FirstPanel");
        EXPECT_FALSE(first.Refused());
    }
    {
        DEMO_PANEL_FRAME second(memory.get(), "SecondPanel");
    }
    // Both named frames have come and gone: the kind is 2, and the second frame has not replaced
    // the reason.
    EXPECT_EQ(memory->GetBlockKind(), 2);
    EXPECT_STREQ(memory->blockReason, "FirstPanel");

    // A fresh memory is needed here because the fixture's own is already blocked by the frames
    // above; the flag is what makes the frame treat this one as a copy.
    auto copy = MakeBaseMemory("PanelCopy");
    copy->internalFlags |= kMemoryNoLock;
    {
        DEMO_PANEL_FRAME refused(copy.get(), "CopiedPanel");
        EXPECT_TRUE(refused.Refused());
        EXPECT_EQ(refused.Context(), nullptr);
    }
    // Plain Frame is used, as LockedPanelFrame would take the lock of the fixture's memory, not of
    // the copy.
    Frame([&] { TestDemonstrateur(copy.get()); });
    copy->internalFlags &= ~kMemoryNoLock;
    // Still 0 although the refused frame was given a reason: a refusal doesn't block the memory.
    EXPECT_EQ(copy->GetBlockKind(), 0);
    EXPECT_NE(logged.find(UiText(kReadOnlyMemoryLine)), std::string::npos) << logged;
    EXPECT_EQ(logged.find("DEMONSTRATEUR"), std::string::npos);
}

TEST_F(DemoPanelsTest, TheDemonstrateurShowsItsTitleAndParagraph)
{
    // Pins the length of the whole paragraph, since the searches below only look at its beginning
    // and its last word.
    EXPECT_EQ(std::strlen(kDemonstrateurParagraph), 445u);
    LockedPanelFrame([&] { TestDemonstrateur(memory.get()); });
    EXPECT_NE(logged.find("DEMONSTRATEUR BATEAU"), std::string::npos) << logged;
    EXPECT_NE(logged.find("Lorem ipsum dolor sit amet"), std::string::npos) << logged;
    EXPECT_NE(logged.find("laborum."), std::string::npos) << logged;
    EXPECT_EQ(memory->GetBlockKind(), 0);
}

TEST_F(DemoPanelsTest, TheActorNodeLeavesRoomBelowItsButton)
{
    // Taken inside the frame, where the cursor is valid, and compared after it. The 80 is the full
    // advance of the cursor, so it covers the button as well as the room under it.
    float before = 0.0f, after = 0.0f;
    LockedPanelFrame([&] {
        before = ImGui::GetCursorPosY();
        Draw_ACTOR_Node(memory.get());
        after = ImGui::GetCursorPosY();
    });
    EXPECT_FLOAT_EQ(after - before, 80.0f);
    EXPECT_NE(logged.find("Actor"), std::string::npos) << logged;
}

TEST_F(DemoPanelsTest, TheNluTestListOffersToLoadTheTests)
{
    // Whether the tests are loaded is asked without naming a memory, so the test accepts either
    // state and checks the text belonging to it.
    LockedPanelFrame([&] { DrawTestsNLU_Demo(memory.get()); });
    if (!TAL::AreTestsLoaded())
        EXPECT_NE(logged.find("Charger les tests!"), std::string::npos) << logged;
    else
        EXPECT_NE(logged.find("Liste des tests NLU"), std::string::npos) << logged;
    EXPECT_EQ(memory->GetBlockKind(), 0);
}

TEST_F(DemoPanelsTest, TheQueueLineShowsEachPipelineElement)
{
    std::string expected;
    int32_t elements = 0;
    // Builds the awaited line from the live list: the first letter of each name, "=", the length
    // of its work list, and a "/" before every element but the first. Two empty lists named P...
    // and X... would give "P=0/X=0".
    for (PIPELINE_ELEM* element = memory->pipeline.first; element; element = element->next, ++elements) {
        char part[32];
        std::snprintf(part, sizeof part, "%s%c=%d", elements ? "/" : "", element->name[0], element->workList.count);
        expected += part;
    }
    // Also keeps the search below meaningful: with no elements, expected would be empty and would
    // be found in any text.
    ASSERT_EQ(elements, 2);
    EXPECT_EQ(expected.substr(0, 2), "P=");
    LockedPanelFrame([&] { DrawTypeCounts(memory.get()); });
    // The log parts the items of one line with a blank.
    std::string line;
    for (char c : logged)
        if (c != ' ')
            line += c;
    EXPECT_NE(line.find(expected), std::string::npos) << logged << " / " << expected;
    // The first element in its colour, alpha forced opaque.
    EXPECT_FALSE(VerticesOf(DistinctUiColour(0, 2, 0.42f, 1.0f, 0.9f, 0.9f, 0.8f, 0.8f) | 0xFF000000u).empty());

    // Detaching the head makes the pipeline look empty. It is put back straight after the frame,
    // before the check and before TearDown destroys the memory.
    PIPELINE_ELEM* saved = memory->pipeline.first;
    memory->pipeline.first = nullptr;
    LockedPanelFrame([&] { DrawTypeCounts(memory.get()); });
    memory->pipeline.first = saved;
    // Every element's entry contains "=", so its absence shows that nothing was drawn for an empty
    // pipeline.
    EXPECT_EQ(logged.find("="), std::string::npos) << logged;
}

} // namespace
