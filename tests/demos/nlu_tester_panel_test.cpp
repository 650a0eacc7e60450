// The NLU tester panel on the base memory: its title and input, at most six
// readings after "Analyser" and none before, typing that drops them at once,
// the sentence kept between frames, a debugger's copy refused; both panels
// of the tester's family found by name.
#include "demos/nlu_tester_panel.h"

#include "demo_panel_fixture.h"

#include "core/exports.h"
#include "demos/demo_panel_frame.h"
#include "demos/demo_panels_state.h"
#include "demos/match_model_panel.h"
#include "memory/model/memory.h"
#include "shell/ui/gui_backend.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

class NluTesterPanelTest : public DEMO_PANEL_UI_TEST {
protected:
    // The recogniser's sentence models are the program's start's own: the
    // fixture adds none.
    std::function<void()> TesterBody()
    {
        return [this] { DrawSimpleNLU_Demo(memory.get()); };
    }
    ImGuiID TesterWidget(const char* label) const { return ImGui::FindWindowByName(kWindowName)->GetID(label); }
    // The panel's first lines: title, input, button.
    ImRect TesterArea() const { return ImRect(0.0f, 0.0f, 600.0f, 120.0f); }
    TAL::SLOT_TABLE6& Tester() { return viewer->demoPanels->nluTester; }
};

TEST_F(NluTesterPanelTest, BothPanelsAreFoundByNameAsDemoPanels)
{
    struct {
        const char* name;
        DEMO_PANEL panel;
    } cases[] = {
        {"DrawSimpleNLU_Demo", DrawSimpleNLU_Demo},
        {"DemoMatchModel", DemoMatchModel},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MODULE_RECORD::Own().Find<EXPORT_KIND::DEMO_PANEL>(c.name), c.panel) << c.name;
}

TEST_F(NluTesterPanelTest, TheFirstFrameShowsTheEmptyTesterAndRecordsItsName)
{
    LockedPanelFrame(TesterBody());
    EXPECT_NE(logged.find("TESTEUR NLU"), std::string::npos) << logged;
    EXPECT_NE(logged.find(UiText("Phrase \xE0 analyser:")), std::string::npos) << logged;
    EXPECT_NE(logged.find("Analyser"), std::string::npos) << logged;
    // No reading: the readings' captions ("... le(s) plus proche(s)") are not drawn.
    EXPECT_EQ(logged.find("plus proche"), std::string::npos) << logged;
    ASSERT_NE(viewer->demoPanels, nullptr);
    EXPECT_EQ(Tester().table.count, 0);
    EXPECT_EQ(Tester().text[0], '\0');
    EXPECT_EQ(Tester().memory, memory.get());
    EXPECT_EQ(memory->GetBlockKind(), 2);
    EXPECT_STREQ(memory->blockReason, "DrawSimpleNLU_Demo");
}

TEST_F(NluTesterPanelTest, AnalyseShowsAtMostSixReadingsAndTypingDropsThem)
{
    LockedPanelFrame(TesterBody());
    std::snprintf(Tester().text, sizeof Tester().text, "%s", "Pierre mange une pomme.");
    ASSERT_TRUE(ClickPanelWidget(TesterWidget("Analyser"), TesterArea(), TesterBody()));
    EXPECT_GT(Tester().table.count, 0);
    EXPECT_LE(Tester().table.count, 6);
    LockedPanelFrame(TesterBody());
    EXPECT_NE(logged.find("plus proche"), std::string::npos) << logged;
    // The sentence and readings stay between frames.
    const int32_t readings = Tester().table.count;
    LockedPanelFrame(TesterBody());
    EXPECT_EQ(Tester().table.count, readings);
    EXPECT_STREQ(Tester().text, "Pierre mange une pomme.");

    // Typing one character into the input: the readings go in that frame.
    ASSERT_TRUE(ClickPanelWidget(TesterWidget("##NLU_Tester"), TesterArea(), TesterBody()));
    ImGui::GetIO().AddInputCharactersUTF8("\xC3\xA9");
    LockedPanelFrame(TesterBody());
    EXPECT_EQ(Tester().table.count, 0);
    for (const TAL::READING& reading : Tester().table.readings)
        EXPECT_EQ(reading.model, nullptr);
    // Typed as UTF-8, kept as Windows-1252.
    EXPECT_NE(std::strchr(Tester().text, '\xE9'), nullptr) << Tester().text;
    LockedPanelFrame(TesterBody());
    EXPECT_EQ(logged.find("plus proche"), std::string::npos) << logged;
}

TEST_F(NluTesterPanelTest, ACopiedMemoryIsRefused)
{
    auto copy = MakeBaseMemory("TesterCopy");
    copy->internalFlags |= kMemoryNoLock;
    Frame([&] { DrawSimpleNLU_Demo(copy.get()); });
    copy->internalFlags &= ~kMemoryNoLock;
    EXPECT_EQ(copy->GetBlockKind(), 0);
    EXPECT_NE(logged.find(UiText(kReadOnlyMemoryLine)), std::string::npos) << logged;
    EXPECT_EQ(logged.find("TESTEUR NLU"), std::string::npos) << logged;
}

} // namespace
