// The model-matching panel on the base memory: the sample built once per
// memory, the model drawn without a score and its two instances with theirs
// (the true copy closer), no inheritance listed, a memory missing a looked-up
// concept left untouched, a debugger's copy refused.
#include "demos/match_model_panel.h"

#include "demo_panel_fixture.h"

#include "core/exports.h"
#include "demos/demo_panel_frame.h"
#include "demos/demo_panels_state.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"
#include "shell/ui/gui_backend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

namespace {

// The scores drawn, in order.
std::vector<double> MatchModelScoresShown(const std::string& text)
{
    std::vector<double> scores;
    // Six decimals exactly: the lookahead refuses a seventh digit, so "0.1234567" gives no match
    // instead of a cut value. The optional minus lets a negative score through to the range check,
    // where it fails.
    const std::regex line("Match Model : (-?[0-9]+\\.[0-9]{6})(?![0-9])");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
        scores.push_back(std::atof((*it)[1].str().c_str()));
    return scores;
}

class MatchModelPanelTest : public DEMO_PANEL_UI_TEST {};

TEST_F(MatchModelPanelTest, TheSampleIsBuiltOnceAndTheTrueCopyMatchesBetter)
{
    // Counted before the first frame, so the difference taken after it is what the panel itself
    // created.
    const int32_t before = ConceptTotalOf(memory.get());
    LockedPanelFrame([&] { DemoMatchModel(memory.get()); });
    // Kept as a copy: the second frame's text is compared with it further down.
    const std::string first = logged;
    const int32_t afterFirst = ConceptTotalOf(memory.get());
    // Five named concepts and six unnamed things, and the relations' faces.
    EXPECT_GE(afterFirst - before, 11);
    // Fatal checks, since the next lines go through these pointers.
    ASSERT_NE(viewer->demoPanels, nullptr);
    CONCEPT* model = viewer->demoPanels->model;
    ASSERT_NE(model, nullptr);

    // A second frame must reuse the sample: same concept count, same model pointer, same text.
    LockedPanelFrame([&] { DemoMatchModel(memory.get()); });
    EXPECT_EQ(ConceptTotalOf(memory.get()), afterFirst);
    EXPECT_EQ(viewer->demoPanels->model, model);
    EXPECT_EQ(logged, first);

    EXPECT_EQ(memory->GetBlockKind(), 2);
    EXPECT_STREQ(memory->blockReason, "DemoMatchModel");
    // The opening quote and the closing colon are part of the search, so the model's title is not
    // found inside the false copy's, where "Faux " stands between the quote and the name. The
    // escape \xE9 ends at the "r", which is no hexadecimal digit.
    const std::string modelTitle = std::string("\"") + UiText("Am\xE9ricain") + "\" : ";
    const std::string trueTitle = std::string("\"") + UiText("Vrai am\xE9ricain") + "\" : ";
    const std::string falseTitle = std::string("\"") + UiText("Faux Am\xE9ricain") + "\" : ";
    const size_t modelAt = first.find(modelTitle), trueAt = first.find(trueTitle), falseAt = first.find(falseTitle);
    ASSERT_NE(modelAt, std::string::npos) << first;
    ASSERT_NE(trueAt, std::string::npos) << first;
    ASSERT_NE(falseAt, std::string::npos) << first;
    // The sections are cut by subtracting these unsigned offsets, so they mean something only in
    // this order: model, true copy, false copy.
    EXPECT_LT(modelAt, trueAt);
    EXPECT_LT(trueAt, falseAt);
    // The model has no score; each copy has one, six decimals, after its title.
    EXPECT_EQ(first.substr(modelAt, trueAt - modelAt).find("Match Model"), std::string::npos) << first;
    // Scores come in drawing order, so index 0 is read as the true copy's and index 1 as the false
    // copy's. The count is fatal because both are indexed.
    const std::vector<double> scores = MatchModelScoresShown(first);
    ASSERT_EQ(scores.size(), 2u) << first;
    EXPECT_NE(first.substr(trueAt, falseAt - trueAt).find("Match Model : "), std::string::npos) << first;
    // The true copy's own relations (the model's voter, a hamburger, a monster
    // truck) match the model's better than the false copy's; neither copy gets
    // credit for the relations it only inherits from the model.
    EXPECT_GT(scores[0], scores[1]) << first;
    // Stricter than the loop below, which accepts exactly 1: a perfect score for the true copy
    // fails here.
    EXPECT_LT(scores[0], 1.0) << first;
    for (double score : scores) {
        EXPECT_GE(score, 0.0) << first;
        EXPECT_LE(score, 1.0) << first;
    }
    {
        // The scores are computed again straight from the memory, outside a panel frame, so the
        // lock is taken here. The tolerance covers the rounding to six decimals: 0.1234567 is
        // drawn as 0.123457, about 0.0000003 away.
        MEMORY_LOCK lock(memory.get());
        EXPECT_NEAR(scores[0], CONCEPT::RelationMatchScore(viewer->demoPanels->trueCopy, model), 1e-6);
        EXPECT_NEAR(scores[1], CONCEPT::RelationMatchScore(viewer->demoPanels->falseCopy, model), 1e-6);
    }
}

TEST_F(MatchModelPanelTest, EachConceptListsItsOwnRelationsButNotItsInheritance)
{
    LockedPanelFrame([&] { DemoMatchModel(memory.get()); });
    const std::string text = logged;
    const std::string trueTitle = std::string("\"") + UiText("Vrai am\xE9ricain") + "\" : ";
    const std::string falseTitle = std::string("\"") + UiText("Faux Am\xE9ricain") + "\" : ";
    const size_t trueAt = text.find(trueTitle), falseAt = text.find(falseTitle);
    ASSERT_NE(trueAt, std::string::npos) << text;
    ASSERT_NE(falseAt, std::string::npos) << text;
    // Each section runs from one title to the next, the model's from the start of the text and the
    // false copy's to its end. The names shown for one copy are those hidden for the other, so a
    // false copy that also listed what it inherits from the model would fail.
    struct {
        const char* who;
        std::string section;
        std::vector<const char*> shown;
        std::vector<const char*> hidden;
    } cases[] = {
        {"model", text.substr(0, trueAt), {"hamburger", "Karmol", "monsterTruck"}, {"croissant", "bike", "Wexholm"}},
        {"true copy", text.substr(trueAt, falseAt - trueAt), {"hamburger", "Karmol", "monsterTruck"},
         {"croissant", "bike", "Wexholm"}},
        {"false copy", text.substr(falseAt), {"croissant", "Wexholm", "bike"}, {"hamburger", "Karmol", "monsterTruck"}},
    };
    for (const auto& c : cases) {
        for (const char* name : c.shown)
            EXPECT_NE(c.section.find(name), std::string::npos) << c.who << " lacks " << name << ": " << c.section;
        for (const char* name : c.hidden)
            EXPECT_EQ(c.section.find(name), std::string::npos) << c.who << " shows " << name << ": " << c.section;
    }
    // The true copy's only way to "Américain" (capital A) is its inheritance.
    EXPECT_EQ(cases[1].section.find(UiText("Am\xE9ricain")), std::string::npos) << cases[1].section;
}

TEST_F(MatchModelPanelTest, AMemoryWithoutTheLookedUpConceptsIsLeftAlone)
{
    // The callback adds nothing, so this memory lacks the concepts the panel looks up; eatAction
    // is the one it reports.
    auto bare = MakeBaseMemory("NoSample", [](MEMORY*) {});
    auto bareViewer = ViewerBoundHere(bare.get());
    const int32_t before = ConceptTotalOf(bare.get());
    // Two frames, because a failed look-up must create nothing on the first try or on the next
    // one.
    for (int frame = 0; frame < 2; ++frame) {
        LockedFrameOf(bare.get(), [&] { DemoMatchModel(bare.get()); });
        EXPECT_NE(logged.find("Concept absent : eatAction"), std::string::npos) << frame << ": " << logged;
        EXPECT_EQ(logged.find("Match Model"), std::string::npos) << logged;
    }
    EXPECT_EQ(ConceptTotalOf(bare.get()), before);
    // The viewer gets its panel state even here; only the model in it stays null.
    ASSERT_NE(bareViewer->demoPanels, nullptr);
    EXPECT_EQ(bareViewer->demoPanels->model, nullptr);
    // The viewer goes before the memory it was bound to.
    bareViewer.reset();
}

TEST_F(MatchModelPanelTest, ACopiedMemoryIsRefusedAndKeepsNoSample)
{
    auto copy = MakeBaseMemory("MatchModelCopy");
    // This flag is what makes the panel treat the memory as a copy. The frame is then drawn
    // through Frame, without the locking helper the other tests use.
    copy->internalFlags |= kMemoryNoLock;
    const int32_t before = ConceptTotalOf(copy.get());
    Frame([&] { DemoMatchModel(copy.get()); });
    EXPECT_EQ(ConceptTotalOf(copy.get()), before);
    // Cleared before the checks, so the memory is back in its usual state when it is destroyed.
    copy->internalFlags &= ~kMemoryNoLock;
    EXPECT_EQ(copy->GetBlockKind(), 0);
    EXPECT_NE(logged.find(UiText(kReadOnlyMemoryLine)), std::string::npos) << logged;
}

TEST_F(MatchModelPanelTest, TwoMemoriesBuildTwoSamples)
{
    auto other = MakeBaseMemory("OtherSample");
    auto otherViewer = ViewerBoundHere(other.get());
    LockedPanelFrame([&] { DemoMatchModel(memory.get()); });
    // Counted after the first memory's frame: concepts wrongly added here by that frame would not
    // count towards the eleven expected from this memory's own.
    const int32_t otherBefore = ConceptTotalOf(other.get());
    LockedFrameOf(other.get(), [&] { DemoMatchModel(other.get()); });
    EXPECT_GE(ConceptTotalOf(other.get()) - otherBefore, 11);
    ASSERT_NE(otherViewer->demoPanels, nullptr);
    ASSERT_NE(viewer->demoPanels, nullptr);
    // Each viewer holds its own model, so drawing the panel for one memory cannot hand it the
    // other's sample.
    EXPECT_NE(otherViewer->demoPanels->model, viewer->demoPanels->model);
    otherViewer.reset();
}

} // namespace
