// FRAME_TIME_SERIES: the memory's activity history as nine plot series.
#include "voting/plots/memory_activity_series.h"

#include "memory/model/activity_history.h"
#include "memory/model/relation.h"

#include "imgui.h"

namespace {

struct SERIES_ROW {
    const char* name;
    uint32_t colour; // 0xAABBGGRR
};

const SERIES_ROW kSeriesRows[FRAME_TIME_SERIES::kSeriesCount] = {
    {"fRedundancyCheckActivity", 0xFF9F005Fu}, // purple
    {"fWordAutoMergeActivity", 0xFF00FF00u},   // green
    {"fPowerAutoCheckActivity", 0xFF000FFFu},  // red
    {"fBehaviourActivity", 0xFF008FFFu},       // orange
    {"fPostCreationActivity", 0xFFFFFF00u},    // cyan
    {"fAutoMerge", 0xFF888800u},               // teal
    {"Decisions", 0xFF00FFFFu},                // yellow
    {"Desires", 0xFFFF405Fu},                  // blue
    {"Sensor inputs", 0xFFFF00FFu},            // magenta
};

constexpr uint32_t kNotHappenedColour = 0xFF0000FFu; // red
constexpr int32_t kRelationTextSize = 512;

bool IsSeries(int32_t s)
{
    return s >= 0 && s < FRAME_TIME_SERIES::kSeriesCount;
}

// Entry p of the event list of series s (s >= 6), or null.
const ACTIVITY_EVENT_t* EventAt(const MEMORY_ACTIVITY_HISTORY* history, int32_t s, int32_t p)
{
    if (!history || s < FRAME_TIME_SERIES::kActivitySeries || !IsSeries(s))
        return nullptr;
    const DYN_ARRAY<ACTIVITY_EVENT_t>& list = history->events[s - FRAME_TIME_SERIES::kActivitySeries];
    return p >= 0 && p < list.count ? &list[p] : nullptr;
}

const ACTIVITY_ROW_t* RowAt(const MEMORY_ACTIVITY_HISTORY* history, int32_t s, int32_t p)
{
    if (!history || s < 0 || s >= FRAME_TIME_SERIES::kActivitySeries)
        return nullptr;
    return p >= 0 && p < history->rows.count ? &history->rows[p] : nullptr;
}

} // namespace

float FRAME_TIME_SERIES::GetValue(int32_t s, int32_t p)
{
    if (const ACTIVITY_ROW_t* row = RowAt(history, s, p))
        return row->values[s];
    const ACTIVITY_EVENT_t* event = EventAt(history, s, p);
    return event ? event->value : 0.0f;
}

int32_t FRAME_TIME_SERIES::GetPointCount(int32_t s)
{
    if (!history || !IsSeries(s))
        return 0;
    if (s < kActivitySeries)
        return history->rows.count;
    return history->events[s - kActivitySeries].count;
}

uint32_t FRAME_TIME_SERIES::GetColour(int32_t s)
{
    return IsSeries(s) ? kSeriesRows[s].colour : PLOT_SERIES::GetColour(s);
}

const char* FRAME_TIME_SERIES::GetName(int32_t s)
{
    return IsSeries(s) ? kSeriesRows[s].name : PLOT_SERIES::GetName(s);
}

int32_t FRAME_TIME_SERIES::GetSetting(const MEMORY_ACTIVITY_HISTORY* activityHistory, int32_t s)
{
    // The period lies in the history itself (not found beside it in the
    // memory): the series reads nothing outside the record it was given.
    const int32_t period = activityHistory ? activityHistory->periodMs : 0;
    const int32_t settings[kSeriesCount] = {1, 1, 1, period, period, 1, -1, -1, -1};
    return IsSeries(s) ? settings[s] : -1;
}

float FRAME_TIME_SERIES::GetX(int32_t s, int32_t p)
{
    if (RowAt(history, s, p))
        return static_cast<float>(history->firstFrame + static_cast<uint32_t>(p));
    const ACTIVITY_EVENT_t* event = EventAt(history, s, p);
    return event ? static_cast<float>(event->frame) : static_cast<float>(p);
}

void FRAME_TIME_SERIES::DrawTooltip(ImGuiContext* ui, int32_t s, int32_t p)
{
    DrawValueTooltip(ui, s, p);
    const ACTIVITY_EVENT_t* event = EventAt(history, s, p);
    if (!event)
        return;
    ImGui::SameLine();
    ImGui::Text("[Frame : %d]", static_cast<int>(event->frame));
    // A relation destroyed since it was recorded (its cell may even hold
    // another element by now) is not read at all.
    RELATION* relation = ActivityEventRelation(*event);
    if (!relation)
        return;
    if (!relation->IsPlain())
        ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(kNotHappenedColour), "Did not actually happen!");
    char text[kRelationTextSize];
    text[0] = 0;
    relation->data.Print(text, kRelationTextSize);
    ImGui::Text("%s", text);
}
