// Tests of the parameter cells: the distribution curve (with a deviation of
// 0, which would divide by zero), the cell of a disabled parameter and the
// tooltip's geometry.
#include "vote_panel_fixture.h"
#include "voting/vote_parameter.h"

#include "imgui_internal.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the curve of a parameter as numbers, then the cell that shows it as drawn output. The
// curve cases call ComputeDistributionCurve directly; the other tests draw a VOTE_PARAMETER with
// DrawCell inside PANEL_UI window frames and inspect its state or the vertices left by the last
// frame.
TEST(VoteParameterCells, DistributionCurve)
{
    // Height of a normal curve at its mean, 1 / (deviation x sqrt(2 pi)), about 1.596 for 0.25.
    // Point k lies at k x 0.025, so the mean 0.5 is point 20 and one deviation below it is point
    // 10. With no deviation the whole area falls on one point of width 0.025, hence 40.
    const float peak = 1.0f / (0.25f * std::sqrt(6.2831855f));
    struct {
        const char* name;
        float m, e;
        int32_t point;
        float expected;
    } cases[] = {
        {"peak at the mean", 0.5f, 0.25f, 20, peak},
        {"one deviation away", 0.5f, 0.25f, 10, peak * std::exp(-0.5f)},
        {"default values, first point", 1.0f, 2.0f, 0, std::exp(-0.125f) / (2.0f * std::sqrt(6.2831855f))},
        {"deviation 0: all at the nearest point", 0.5f, 0.0f, 20, 40.0f},
        {"deviation 0: nothing elsewhere", 0.5f, 0.0f, 19, 0.0f},
        {"deviation 0, mean beyond the curve", 2.0f, 0.0f, 39, 0.0f},
        {"negative deviation taken as 0", 0.25f, -1.0f, 10, 40.0f},
        {"deviation not a number", 0.25f, NAN, 10, 40.0f},
    };
    for (const auto& c : cases) {
        float points[kDistributionPointCount];
        ComputeDistributionCurve(c.m, c.e, points);
        EXPECT_NEAR(points[c.point], c.expected, 1e-4f) << c.name;
        for (int k = 0; k < kDistributionPointCount; ++k)
            ASSERT_TRUE(std::isfinite(points[k])) << c.name << ", point " << k;
    }
}

TEST(VoteParameterCells, DisabledCellReportsNoChange)
{
    PANEL_UI ui;
    VOTE_PARAMETER p(1, kGradesDifferencesMeanName, kGradesDifferencesMeanHelp, kVoteModelsMean | kVoteModelsEntropy);
    p.disabled = 1;
    // Starts as true so that the false below must come from DrawCell.
    bool changed = true;
    ui.WindowFrame([&] { changed = p.DrawCell(ui.context); });
    EXPECT_FALSE(changed);
    EXPECT_EQ(p.mean.type, RANDOM_VALUE);
    EXPECT_EQ(p.entropy.type, RANDOM_VALUE);
}

// Counts the vertices of exactly this packed colour in the last rendered frame. Before any render
// the draw data is null and the count is 0. The faded edge vertices of smoothed lines have another
// alpha and are not counted.
int CountColour(uint32_t colour)
{
    int n = 0;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int i = 0; data && i < data->CmdListsCount; ++i)
        for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer)
            n += v.col == colour;
    return n;
}

// Hovering the name opens the tooltip with the green curve of the fixed
// values; with an entropy of 0 every vertex stays finite.
TEST(VoteParameterCells, TooltipShowsTheCurve)
{
    struct {
        const char* name;
        float mean, entropy;
    } cases[] = {{"normal curve", 0.5f, 0.25f}, {"entropy 0", 0.5f, 0.0f}, {"default values", 1.0f, 2.0f}};
    for (const auto& c : cases) {
        // A new context per case, so no tooltip or hover state carries over.
        PANEL_UI ui;
        VOTE_PARAMETER p(0, kResearchEnergyName, kResearchEnergyHelp, kVoteModelsEntropy | kVoteModelsMean);
        p.entropy.fixedValue = c.entropy;
        p.mean.fixedValue = c.mean;
        ui.Mouse(ImVec2(20.0f, 14.0f), false); // over the name, the window's first item
        for (int frame = 0; frame < 3; ++frame)
            ui.WindowFrame([&] { p.DrawCell(ui.context); });
        EXPECT_TRUE(ui.AllFinite()) << c.name;
        bool tooltip = false;
        // ImGui keeps windows of earlier frames in this list, so the tooltip flag alone is not
        // enough; Active limits the search to those of the current frame.
        for (ImGuiWindow* w : ui.context->Windows)
            tooltip |= w->Active && (w->Flags & ImGuiWindowFlags_Tooltip);
        EXPECT_TRUE(tooltip) << c.name << ": hovering the name shows the distribution";
        EXPECT_GT(CountColour(0xFF00FF00u), 0) << c.name << ": the curve is drawn in green";
    }
}

} // namespace
