// The inference demo panel on the base memory: the scene built once per
// memory, "switch" exchanging the shown and the inspected concept, only
// inferred relations listed while the switch is off (every one with it on),
// the choking relation false, a memory missing a looked-up concept left
// untouched.
#include "demos/inference_demo_panel.h"

#include "demo_panel_fixture.h"

#include "core/exports.h"
#include "demos/demo_panel_frame.h"
#include "demos/demo_panels_state.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/riter.h"
#include "memory/model/static_types.h"
#include "memory_ui/relation_panels.h"
#include "shell/ui/gui_backend.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Counts the matches without overlap, since each search resumes past the whole part found: "aa" in
// "aaa" counts once. The part must not be empty, because the search moves on by its length and
// would otherwise stay in place.
size_t InferenceTextCount(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The "show all" switch lives outside the fixture, so it is set to off both before and after each
// test; a test that turns it on then leaves nothing behind for the next.
class InferenceDemoPanelTest : public DEMO_PANEL_UI_TEST {
protected:
    void SetUp() override
    {
        DEMO_PANEL_UI_TEST::SetUp();
        ShowAllInferences().store(0);
    }
    void TearDown() override
    {
        ShowAllInferences().store(0);
        DEMO_PANEL_UI_TEST::TearDown();
    }
    // The body reads the fixture's memory when the frame runs, not when it is built, so it must
    // not outlive the fixture.
    std::function<void()> InferenceBody()
    {
        return [this] { DrawNewInferenceSystemDemo(memory.get()); };
    }
    // Needs a frame drawn beforehand: ImGui knows no window of that name until its first Begin,
    // and the lookup would give null. The id is computed from the window because ImGui seeds a
    // widget's id with that of its window.
    bool ClickSwitch()
    {
        const ImGuiID id = ImGui::FindWindowByName(kWindowName)->GetID("switch");
        return ClickPanelWidget(id, ImRect(0.0f, 0.0f, 200.0f, 40.0f), InferenceBody());
    }
    // The accents are single-byte escapes, passed through UiText so that the title can be compared
    // with the logged text. A hex escape takes in every hex digit after it, so these work only
    // because an "r" and a space follow them.
    std::string TitleFor(const char* name) const
    {
        return UiText((std::string("Inf\xE9rences \xE0 partir des relations de ") + name).c_str());
    }
};

TEST_F(InferenceDemoPanelTest, ThePanelIsFoundByNameAndBuildsItsSceneOnce)
{
    EXPECT_EQ(MODULE_RECORD::Own().Find<EXPORT_KIND::DEMO_PANEL>("DrawNewInferenceSystemDemo"),
              DrawNewInferenceSystemDemo);
    const int32_t before = ConceptTotalOf(memory.get());
    LockedPanelFrame(InferenceBody());
    const int32_t afterFirst = ConceptTotalOf(memory.get());
    // Building the scene adds more than 20 concepts; the second frame must then add none.
    EXPECT_GT(afterFirst, before + 20) << logged;
    LockedPanelFrame(InferenceBody());
    EXPECT_EQ(ConceptTotalOf(memory.get()), afterFirst);
    EXPECT_EQ(memory->GetBlockKind(), 2);
    EXPECT_STREQ(memory->blockReason, "DrawNewInferenceSystemDemo");
    EXPECT_NE(logged.find(TitleFor("Lorvane")), std::string::npos) << logged;
    EXPECT_NE(logged.find(" to "), std::string::npos) << logged;
}

TEST_F(InferenceDemoPanelTest, SwitchExchangesTheShownAndTheInspectedConcept)
{
    LockedPanelFrame(InferenceBody());
    ASSERT_NE(viewer->demoPanels, nullptr);
    CONCEPT* lorvane = viewer->demoPanels->inferenceInspected;
    CONCEPT* cuts = viewer->demoPanels->inferenceShown;
    ASSERT_NE(lorvane, nullptr);
    ASSERT_NE(cuts, nullptr);
    EXPECT_STREQ(INTERFACEABLE::GetName(lorvane), "Lorvane");
    EXPECT_STREQ(INTERFACEABLE::GetName(cuts), "coupe");
    struct {
        const char* title;
        const char* button;
    } steps[] = {{"coupe", "Lorvane"}, {"Lorvane", "coupe"}};
    for (const auto& step : steps) {
        // The click exchanges the two concepts, and a further frame is drawn before the log is
        // read. The first step expects "coupe" in the title, the second "Lorvane" again.
        ASSERT_TRUE(ClickSwitch()) << step.title;
        LockedPanelFrame(InferenceBody());
        EXPECT_NE(logged.find(TitleFor(step.title)), std::string::npos) << step.title << ": " << logged;
        // The concept's button follows " to ", before the check box.
        const size_t to = logged.find(" to ");
        const size_t box = logged.find(UiText("Montrer toutes les inf\xE9rences"));
        ASSERT_NE(to, std::string::npos) << logged;
        ASSERT_NE(box, std::string::npos) << logged;
        // Both names can also occur in the title or in the listed relations, so only the text from
        // " to " to the check box tells which name the button carries.
        const std::string between = logged.substr(to, box - to);
        EXPECT_NE(between.find(step.button), std::string::npos) << step.title << ": " << between;
    }
    // Two exchanges cancel out, so the very same concepts are back in their first places.
    EXPECT_EQ(viewer->demoPanels->inferenceInspected, lorvane);
    EXPECT_EQ(viewer->demoPanels->inferenceShown, cuts);
}

TEST_F(InferenceDemoPanelTest, SwitchedOffOnlyInferencesAreListed)
{
    // Lorvane's own relation to Tobrel, as its ends are drawn, and as the
    // premise of an inference.
    const std::string own = "[ Lorvane ]    [ bigAction ]    [ Tobrel ]";
    const std::string premise = "et que [ " + own;
    LockedPanelFrame(InferenceBody());
    LockedPanelFrame(InferenceBody());
    const std::string off = logged;
    const size_t inferredOff = InferenceTextCount(off, " Puisque [");
    EXPECT_GT(inferredOff, 0u) << off;
    // Every entry drawn is an inference with its two premises.
    EXPECT_EQ(InferenceTextCount(off, "] alors "), inferredOff) << off;
    // The premise text contains the relation's own text, so each premise adds one to both counts.
    // Equal counts mean the relation is never drawn outside a premise; with everything shown, the
    // strict comparison below requires at least one such extra entry.
    EXPECT_EQ(InferenceTextCount(off, own), InferenceTextCount(off, premise)) << off;
    // The chain of bigAction is followed: Lorvane is bigger than dorvel.
    EXPECT_NE(off.find("alors  [ Lorvane ]    [ bigAction ]    [ dorvel ]"), std::string::npos) << off;

    ShowAllInferences().store(1);
    LockedPanelFrame(InferenceBody());
    const std::string all = logged;
    EXPECT_GE(InferenceTextCount(all, " Puisque ["), inferredOff) << all;
    EXPECT_GT(InferenceTextCount(all, own), InferenceTextCount(all, premise)) << all;
}

TEST_F(InferenceDemoPanelTest, ChokingOnTheAppleIsFalse)
{
    LockedPanelFrame(InferenceBody());
    ASSERT_NE(viewer->demoPanels, nullptr);
    CONCEPT* lorvane = viewer->demoPanels->inferenceInspected;
    ASSERT_NE(lorvane, nullptr);
    MEMORY_LOCK lock(memory.get());
    int32_t toApple = 0, falseToApple = 0;
    RITER it(lorvane, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    // An entry without a relation ends the walk just as a null entry does.
    for (COMPLETE_RELATION* entry = CONCEPT::NextRelation(lorvane, &it); entry && entry->relation;
         entry = CONCEPT::NextRelation(lorvane, &it)) {
        // Relations where Lorvane is not the subject are skipped. The target is matched by its
        // name, not by its pointer.
        const RELATION_DATA_t& data = entry->relation->data;
        if (data.S != lorvane || std::strcmp(INTERFACEABLE::GetName(data.T), "une pomme") != 0)
            continue;
        ++toApple;
        if (data.fTruth == -1.0f)
            ++falseToApple;
    }
    // Three relations lead from Lorvane to the apple and exactly one has truth -1, so the false
    // one does not spread to the other two.
    EXPECT_EQ(toApple, 3);
    EXPECT_EQ(falseToApple, 1);
}

TEST_F(InferenceDemoPanelTest, AMemoryWithoutTheSceneConceptsIsLeftAlone)
{
    // The empty setup callback adds nothing to this memory, so the panel's lookup of "apple"
    // fails.
    auto bare = MakeBaseMemory("NoScene", [](MEMORY*) {});
    auto bareViewer = ViewerBoundHere(bare.get());
    const int32_t before = ConceptTotalOf(bare.get());
    // The second frame shows that a failed lookup is not taken for a built scene: the message
    // comes again and still no concept is added.
    for (int frame = 0; frame < 2; ++frame) {
        LockedFrameOf(bare.get(), [&] { DrawNewInferenceSystemDemo(bare.get()); });
        EXPECT_NE(logged.find("Concept absent : apple"), std::string::npos) << frame << ": " << logged;
    }
    EXPECT_EQ(ConceptTotalOf(bare.get()), before);
    // The viewer is released while the memory it was bound to still exists.
    bareViewer.reset();
}

} // namespace
