// Attachment editors: see attachment_editors.h.
//
// The time attachment keeps its centre twice: as seconds and as the UTC
// calendar record the user edits. An edit is read back as UTC (the zone the
// record is kept in) and both are rebuilt from the seconds, so the record
// never drifts from the centre.
//
// Index of this file:
// [SECTION] Time
// [SECTION] Emotional values
#include "memory_ui/attachment_editors.h"

#include "memory/engine/structure/time_attachments.h"
#include "memory/engine/time_interval.h"
#include "memory/model/emotion.h"
#include "memory/model/memory.h"
#include "memory_ui/element_display.h"
#include "memory_ui/memory_gui.h"
#include "shell/ui/gui_backend.h"

#include "imgui.h"

#include <climits>
#include <cstdio>
#include <ctime>

//-------------------------------------------------------------------------
// [SECTION] Time
//-------------------------------------------------------------------------

namespace {

// Below this variance (seconds) the time is one date, from it on an interval.
constexpr int64_t kIntervalVariance = 60;

// One field of the date line: an integer input without step buttons.
bool DateField(const char* label, int32_t* field, float width, ImGuiInputTextFlags flags)
{
    char id[64];
    std::snprintf(id, sizeof(id), "%s%p", label, static_cast<void*>(field));
    ImGui::SetNextItemWidth(width);
    return ImGui::InputInt(id, field, 0, 100, flags);
}

void FormatLocalDate(char* out, int32_t size, int64_t t)
{
    TIME_RECORD local;
    LocalTimeRecord(&local, t);
    FormatDate(out, size, &local);
}

} // namespace

int64_t UtcTimeOfFields(const TIME_RECORD* record)
{
    if (!record)
        return -1;
    std::tm tm = {};
    tm.tm_sec = record->seconds;
    tm.tm_min = record->minutes;
    tm.tm_hour = record->hours;
    tm.tm_mday = record->dayOfMonth;
    tm.tm_mon = record->month;
    tm.tm_year = record->years;
    tm.tm_isdst = 0;
    const std::time_t composed = timegm(&tm);
    // timegm answers -1 both for failure and for 23:59:59 on 31/12/1969:
    // the memory keeps no time before 1970, so either is refused.
    if (composed < 0)
        return -1;
    return static_cast<int64_t>(composed);
}

bool DrawDateFields(ImGuiContext* ui, TIME_RECORD* record, bool readOnly)
{
    if (!ui || !record)
        return false;
    const ImGuiInputTextFlags flags = readOnly ? ImGuiInputTextFlags_ReadOnly : 0;
    bool changed = false;
    changed |= DateField("/##day", &record->dayOfMonth, 20.0f, flags);
    ImGui::SameLine();
    changed |= DateField("/##mon", &record->month, 20.0f, flags);
    ImGui::SameLine();
    changed |= DateField("##year", &record->years, 40.0f, flags);
    ImGui::SameLine();
    ImGui::TextUnformatted(UiText(" \xE0 "));
    ImGui::SameLine();
    changed |= DateField("h##hour", &record->hours, 20.0f, flags);
    ImGui::SameLine();
    changed |= DateField("##min", &record->minutes, 20.0f, flags);
    return changed && !readOnly;
}

int32_t DrawTimeEditor(ITIME* time)
{
    MEMORYGUI_CONTEXT* context = GetMemoryGuiState(time);
    if (!context)
        return 0;
    MEMORY* memory = INTERFACEABLE::GetMemory(time);
    const bool readOnly = IsReadOnlyMemory(memory);
    ID_SCOPE scope(context, kSiteTime, ScopeKeyOf(time));

    char text[160];
    ImGui::TextUnformatted("ITime :");
    if (time->p < kIntervalVariance) {
        FormatDate(text, sizeof(text), &time->calendar);
        context->TextF("%s", text);
    } else {
        TIME_BOUNDS bounds;
        TIME_INTERVAL::GetBounds(time, &bounds, nullptr);
        char lower[64];
        char upper[64];
        FormatLocalDate(lower, sizeof(lower), bounds.lower);
        FormatLocalDate(upper, sizeof(upper), bounds.upper);
        context->TextF("entre le %s et le %s ", lower, upper);
    }

    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(UiText("Centr\xE9 sur :"));
    ImGui::SameLine();
    TIME_RECORD fields = time->calendar;
    if (DrawDateFields(context->ui, &fields, readOnly)) {
        // -1 makes it the memory's current time.
        ITIME::SetTime(time, UtcTimeOfFields(&fields));
    }
    TIME_RECORD local;
    LocalTimeRecord(&local, time->t);
    context->TextF("UTC (%d heure de d\xE9" "calage)", local.hours - time->calendar.hours);

    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Variance : ");
    ImGui::SameLine();
    int32_t variance = time->p > INT_MAX ? INT_MAX : static_cast<int32_t>(time->p);
    char id[48];
    std::snprintf(id, sizeof(id), "s##sigma%p", static_cast<void*>(&time->p));
    if (ImGui::InputInt(id, &variance, 0, 100, readOnly ? ImGuiInputTextFlags_ReadOnly : 0) && !readOnly)
        time->p = variance;
    return 1;
}

//-------------------------------------------------------------------------
// [SECTION] Emotional values
//-------------------------------------------------------------------------

namespace {

constexpr uint32_t kEmotionHeadColour = 0xFF00FF88u;

// One row: its heads, then the stats of its dimensions. A table, not
// columns: a window's first frame, still without width, must not give the
// columns an empty clip rectangle.
void DrawEmotionRow(ImGuiContext* ui, const IEMOTION* emotion, int32_t first, int32_t count)
{
    char id[32];
    std::snprintf(id, sizeof(id), "##emotions%d", first);
    if (!ImGui::BeginTable(id, count, ImGuiTableFlags_Borders))
        return;
    ImGui::TableNextRow();
    for (int32_t d = first; d < first + count; ++d) {
        ImGui::TableNextColumn();
        ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(kEmotionHeadColour), "%s", IEMOTION::kDimensionNames[d]);
    }
    ImGui::TableNextRow();
    for (int32_t d = first; d < first + count; ++d)
        DrawEmotionStats(ui, &emotion->cells[d][0]);
    ImGui::EndTable();
}

} // namespace

void DrawEmotionStats(ImGuiContext* ui, const DISTRIBUTION* record)
{
    if (!ui || !record)
        return;
    ImGui::TableNextColumn();
    if (IEMOTION::IsUnset(record->mean))
        ImGui::TextUnformatted("M:INVALID");
    else
        ImGui::Text("M:%.3f", static_cast<double>(record->mean));
    if (IEMOTION::IsUnset(record->deviation))
        ImGui::TextUnformatted("SD:INVALID");
    else
        ImGui::Text("SD:%.3f", static_cast<double>(record->deviation));
}

int32_t DrawEmotionalValues(IEMOTION* emotion)
{
    MEMORYGUI_CONTEXT* context = GetMemoryGuiState(emotion);
    if (!context)
        return 0;
    ID_SCOPE scope(context, kSiteEmotion, ScopeKeyOf(emotion));
    ImGui::TextUnformatted("Emotional values : ");
    ImGui::Separator();
    DrawEmotionRow(context->ui, emotion, 0, 2);
    ImGui::Separator();
    DrawEmotionRow(context->ui, emotion, 2, 6);
    ImGui::Separator();
    DrawEmotionRow(context->ui, emotion, 8, 6);
    return 1;
}
