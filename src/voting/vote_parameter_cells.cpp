// The cell of a vote parameter in the panel: its name with the distribution
// tooltip, its help mark, and the editors of its mean and entropy.
//
// Index of this file:
// [SECTION] Distribution curve and its tooltip
// [SECTION] Editors and cell
#include "voting/vote_parameter.h"

#include "shell/ui/gui_backend.h"
#include "shell/ui/param_widgets.h"
#include "voting/plots/plot_widget.h"

#include "imgui.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

//-------------------------------------------------------------------------
// [SECTION] Distribution curve and its tooltip
//-------------------------------------------------------------------------

constexpr float kDistributionStep = 0.025f;

// The 40 points reach only from 0 to 0.975, so any weight outside that stretch is not drawn. With
// mean 1.0 and deviation 2.0, point 0 has z = -0.5 and a value of about 0.176, and the curve rises
// up to the last point.
void ComputeDistributionCurve(float m, float e, float points[kDistributionPointCount])
{
    // Written as a negated test so that a NaN deviation takes this branch too; e <= 0 would let it
    // through.
    if (!(e > 0.0f)) {
        // A mean of 0.5 gives index 20, so point 20 becomes 40 and the rest 0. A mean of 1.0 gives
        // index 40, one past the last point, and the whole curve stays at 0.
        int32_t nearest = static_cast<int32_t>(std::lround(m / kDistributionStep));
        // lround has no meaningful result for an infinite or NaN mean; -1 matches no point, which
        // leaves the curve flat at 0.
        if (!std::isfinite(m))
            nearest = -1;
        for (int32_t k = 0; k < kDistributionPointCount; ++k)
            points[k] = k == nearest ? 1.0f / kDistributionStep : 0.0f;
        return;
    }
    const float norm = 1.0f / (e * std::sqrt(6.2831855f));
    for (int32_t k = 0; k < kDistributionPointCount; ++k) {
        const float z = (kDistributionStep * static_cast<float>(k) - m) / e;
        points[k] = std::exp(-0.5f * z * z) * norm;
    }
}

namespace {

// The curve of the tooltip, kept for the process with the values it was made for.
struct DISTRIBUTION_SERIES : PLOT_SERIES {
    float points[kDistributionPointCount] = {};
    float mean = NAN;
    float deviation = NAN;

    float GetValue(int32_t, int32_t p) override
    {
        return p >= 0 && p < kDistributionPointCount ? points[p] : 0.0f;
    }
    int32_t GetSeriesCount() override { return 1; }
    int32_t GetPointCount(int32_t) override { return kDistributionPointCount; }
    uint32_t GetColour(int32_t) override { return 0xFF00FF00u; }
    const char* GetName(int32_t) override { return ""; }
    bool DrawMenu(ImGuiContext*, int32_t, int32_t) override { return true; }
};

// One series serves the tooltips of all parameters: hovering a parameter with other values
// overwrites the curve of the previous one.
DISTRIBUTION_SERIES& DistributionSeries()
{
    static DISTRIBUTION_SERIES series;
    return series;
}

PLOT_STATE& DistributionPlotState()
{
    static PLOT_STATE state(PLOT_ARG_GRID | PLOT_ARG_NO_GRIP);
    return state;
}

} // namespace

void VOTE_PARAMETER::DrawDistributionTooltip(ImGuiContext* ui, float m, float e)
{
    if (ui)
        ImGui::SetCurrentContext(ui);
    // Applies to the next window begun, so it has to come before BeginTooltip.
    ImGui::SetNextWindowSize(ImVec2(300.0f, 300.0f));
    ImGui::BeginTooltip();
    DISTRIBUTION_SERIES& series = DistributionSeries();
    PLOT_STATE& state = DistributionPlotState();
    // Compared bit for bit: a NaN start value always differs.
    if (!(series.mean == m) || !(series.deviation == e)) {
        // The values are kept as the key of the cached curve, so that the points and bounds are
        // worked out again only when the mean or deviation changes, not on every hovered frame.
        series.mean = m;
        series.deviation = e;
        ComputeDistributionCurve(m, e, series.points);
        state.ScanBounds(series, true);
    }
    state.flags &= ~(PLOT_FIT_SPAN_X | PLOT_FIT_OFFSET_Y);
    state.spanX = 30.0f;
    state.offsetY = 0.0f;
    // The region belongs to the current window, so it can be read only once the tooltip has begun.
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    state.width = avail.x - 30.0f;
    state.height = avail.y - 30.0f;
    DrawPlot(ui ? ui : ImGui::GetCurrentContext(), series, state);
    ImGui::EndTooltip();
}

//-------------------------------------------------------------------------
// [SECTION] Editors and cell
//-------------------------------------------------------------------------

static const char* const kValueTypeNames[] = {"RANDOM_VALUE", "FIXED_VALUE", "EQUALY_DISTRIBUTED_VALUE"};

// The widget labels are built from the addresses of the value and its fields, which keeps the many
// editors of one panel apart. ImGui tracks an active widget by that identity, so a value that
// moves in memory during a drag loses the drag.
bool VOTE_PARAMETER::DrawEditor(VOTE_PARAMETER_VALUE_t* value, ImGuiContext* ui)
{
    if (ui)
        ImGui::SetCurrentContext(ui);
    bool changed = false;
    ImGui::TextUnformatted(value->kind == kVoteValueMean ? "Mean :" : "Entropy :");
    ImGui::SameLine();
    char label[64];
    std::snprintf(label, sizeof(label), "##TypeCombo%" PRIxPTR, reinterpret_cast<uintptr_t>(value));
    // The combo works on a copy: a stored type outside the enum is shown as RANDOM_VALUE but stays
    // stored until the user picks an entry.
    int type = value->type;
    if (type < RANDOM_VALUE || type > EQUALY_DISTRIBUTED_VALUE)
        type = RANDOM_VALUE;
    // The picked index is stored as the type, so kValueTypeNames must keep the order of
    // VOTE_VALUE_TYPE.
    if (ImGui::Combo(label, &type, kValueTypeNames, 3)) {
        value->type = type;
        changed = true;
    }
    // Tests the stored type after the combo, so a newly picked type shows its own slider in the
    // same frame.
    if (value->type == FIXED_VALUE) {
        std::snprintf(label, sizeof(label), "##SliderFloat%" PRIxPTR, reinterpret_cast<uintptr_t>(&value->fixedValue));
        // The descriptor takes the addresses of the bounds and the label buffer, which must
        // therefore outlive the SliderFromDesc call.
        const float low = 0.0f;
        SLIDER_DESC_t slider;
        slider.Init();
        slider.label = label;
        slider.dataType = SLIDER_FLOAT;
        slider.value = &value->fixedValue;
        slider.minimum = &low;
        slider.maximum = &value->range;
        slider.format = "%.3f";
        changed |= SliderFromDesc(ui, slider);
    } else if (value->type == EQUALY_DISTRIBUTED_VALUE) {
        ImGui::TextUnformatted("Amount of values : ");
        std::snprintf(label, sizeof(label), "##SliderInt%" PRIxPTR, reinterpret_cast<uintptr_t>(&value->amount));
        const int32_t low = kVoteAmountMin;
        const int32_t high = kVoteAmountMax;
        SLIDER_DESC_t slider;
        slider.Init();
        slider.label = label;
        slider.dataType = SLIDER_S32;
        slider.value = &value->amount;
        slider.minimum = &low;
        slider.maximum = &high;
        slider.format = "%.0f";
        changed |= SliderFromDesc(ui, slider);
    }
    return changed;
}

bool VOTE_PARAMETER::DrawCell(ImGuiContext* ui)
{
    if (ui)
        ImGui::SetCurrentContext(ui);
    ImGui::TextUnformatted(UiText(name));
    // Asks about the last item submitted, so nothing may be drawn between the name and this test.
    // The tooltip uses the fixed values whatever type is selected.
    if (ImGui::IsItemHovered())
        DrawDistributionTooltip(ui, mean.fixedValue, entropy.fixedValue);
    if (help) {
        ImGui::SameLine();
        ImGui::TextUnformatted("[?]");
        if (ImGui::IsItemHovered()) {
            ImGui::BeginTooltip();
            ImGui::TextUnformatted(UiText(help));
            ImGui::EndTooltip();
        }
    }
    // Comes after the name and help so that both stay readable on a disabled parameter. The stored
    // values are left as they are, and false spares the caller a new plan.
    if (disabled) {
        ImGui::TextUnformatted("Parameter disabled");
        return false;
    }
    bool changed = false;
    if (ModelsMean())
        changed |= DrawEditor(&mean, ui);
    else
        ImGui::TextUnformatted("Mean doesn't model anything");
    // The compound assignment draws the entropy editor even when the mean has already changed; a
    // short-circuiting || would drop it for that frame.
    if (ModelsEntropy())
        changed |= DrawEditor(&entropy, ui);
    else
        ImGui::TextUnformatted("Entropy doesn't model anything");
    return changed;
}
