// The accumulation view of the vote panel: the list of graphs, "Clear", the
// plot of the shown graphs with their point menu, and the averages axis.
//
// Index of this file:
// [SECTION] Labels
// [SECTION] ACCUMULATION_SERIES
// [SECTION] Widgets
// [SECTION] View
#include "voting/accumulation_view.h"

#include "core/text.h"
#include "shell/ui/gui_backend.h"
#include "shell/ui/param_widgets.h"
#include "voting/vote_panel.h"
#include "voting/vote_viewer.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

//-------------------------------------------------------------------------
// [SECTION] Labels
//-------------------------------------------------------------------------

int32_t PercentLabel(PLOT_LABEL& text, float value, float tick)
{
    // The four percent signs print as two: value 21 with tick 5 gives "105%%". Being a reference
    // to an array, text lets sizeof give the full label size here.
    const int n = std::snprintf(text, sizeof(text), "%g%%%%", static_cast<double>(value * tick));
    // snprintf returns the length the whole text would have had, so a label that was cut is
    // reported at the length stored, without the final NUL. A failed format counts as 0.
    return n < 0 ? 0 : (n < PLOT_LABEL_SIZE ? n : PLOT_LABEL_SIZE - 1);
}

// Writes the stamp in the machine's local time zone and returns the characters stored. A negative
// stamp, or one that cannot be converted, leaves the fields at zero and prints "- 00/01/1900 -
// 00h00m00s", since month and year are offset below. Stamp 0 counts as a real time.
int32_t FormatGraphTime(char* text, int32_t size, int32_t timeStamp)
{
    std::tm local{};
    local.tm_mday = 0;
    local.tm_mon = 0;
    local.tm_year = 0;
    if (timeStamp >= 0) {
        const std::time_t t = static_cast<std::time_t>(timeStamp);
        // Converted apart from local, so that a failed conversion leaves the zero fields
        // untouched.
        std::tm converted{};
        if (localtime_r(&t, &converted))
            local = converted;
    }
    const int n = std::snprintf(text, static_cast<size_t>(size), "- %02d/%02d/%04d - %02dh%02dm%02ds", local.tm_mday,
                                local.tm_mon + 1, local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    return n < 0 ? 0 : (n < size ? n : size - 1);
}

// Returns string literals, so the caller frees nothing. An unknown rule shows the bare dash.
const char* GraphRuleText(int32_t rule)
{
    return rule == 0 ? "- BEST" : (rule == 1 ? "- SUM" : "- ");
}

//-------------------------------------------------------------------------
// [SECTION] ACCUMULATION_SERIES
//-------------------------------------------------------------------------

ACCUMULATION_GRAPH* ACCUMULATION_SERIES::Shown(int32_t s) const
{
    // s is a position in the shown list, not in the owned list. Hiding a graph moves the last
    // entry into its place, so the same s can name another graph later; the methods below look it
    // up afresh on each call.
    if (!lists || s < 0 || s >= lists->shown.count)
        return nullptr;
    return lists->shown[s];
}

// Turns a count into a share of all simulations, held in point 0: with points[0] = 200 and
// points[50] = 50, point 50 gives 25. The range check on p also proves that points[0] exists.
float ACCUMULATION_SERIES::GetValue(int32_t s, int32_t p)
{
    const ACCUMULATION_GRAPH* graph = Shown(s);
    if (!graph || p < 0 || p >= graph->points.count)
        return 0.0f;
    // A graph of no simulation (or a cache entry without a total) has no
    // percentage: 0 rather than a division by zero.
    const float total = graph->points[0];
    // Written as a negation so that a NaN total is turned away too.
    if (!(total > 0.0f))
        return 0.0f;
    return graph->points[p] / total * 100.0f;
}

int32_t ACCUMULATION_SERIES::GetSeriesCount()
{
    return lists ? lists->shown.count : 0;
}

int32_t ACCUMULATION_SERIES::GetPointCount(int32_t s)
{
    const ACCUMULATION_GRAPH* graph = Shown(s);
    return graph ? graph->points.count : 0;
}

// The serial keeps a graph's colour the same when its place in the shown list changes; s stands in
// only when there is no such graph.
uint32_t ACCUMULATION_SERIES::GetColour(int32_t s)
{
    const ACCUMULATION_GRAPH* graph = Shown(s);
    return VoteSeriesColour(graph ? graph->serial : s);
}

int32_t ACCUMULATION_SERIES::FormatX(PLOT_LABEL& text, float value, float tick, const PLOT_STATE&)
{
    return PercentLabel(text, value, tick);
}

int32_t ACCUMULATION_SERIES::FormatY(PLOT_LABEL& text, float value, float tick, const PLOT_STATE&)
{
    return PercentLabel(text, value, tick);
}

const char* ACCUMULATION_SERIES::GetName(int32_t s)
{
    const ACCUMULATION_GRAPH* graph = Shown(s);
    return graph ? UiText(graph->name.c_str()) : "";
}

bool ACCUMULATION_SERIES::DrawMenu(ImGuiContext* ui, int32_t s, int32_t p)
{
    // Without a viewer there is nothing to draw, and the answer is the one "Ok" gives.
    return viewer ? viewer->DrawAccumulationMenu(this, ui, s, p) : true;
}

void ACCUMULATION_SERIES::DrawTooltip(ImGuiContext* ui, int32_t s, int32_t p)
{
    if (ui)
        ImGui::SetCurrentContext(ui);
    ACCUMULATION_GRAPH* graph = Shown(s);
    if (!graph)
        return;
    // Continues the line the caller has already begun.
    ImGui::SameLine();
    ImGui::Text("%g%%", static_cast<double>(GetValue(s, p)));
    if (graph->description.Length() > 0)
        ImGui::TextUnformatted(UiText(graph->description.c_str()));
    // A borrowed pointer: whoever destroys this graph must clear it first, as DrawAccumulationMenu
    // does.
    lastTooltipGraph = graph;
}

//-------------------------------------------------------------------------
// [SECTION] Widgets
//-------------------------------------------------------------------------

int32_t ListBoxVisibleCount(int32_t count, int32_t heightInItems)
{
    // A positive height wins; otherwise the count is held between 1 and 7: 0 items give 1 row, 3
    // give 3, 20 give 7.
    if (heightInItems > 0)
        return heightInItems;
    return count < 1 ? 1 : (count > 7 ? 7 : count);
}

// True only in a frame where a row was clicked, with its index in *current; a null current makes
// the list read-only. labelOf may either hand back a text to draw or draw the row itself and leave
// the text empty.
bool ListBoxWithLabels(ImGuiContext* ui, const char* label, int32_t* current, LIST_LABEL_CALLBACK labelOf, void* data,
                       int32_t count, int32_t heightInItems, float width, int32_t skip)
{
    if (ui)
        ImGui::SetCurrentContext(ui);
    const ImGuiStyle& style = ImGui::GetStyle();
    const int32_t shownRows = ListBoxVisibleCount(count, heightInItems);
    // Room for a quarter row more, so that the box shows it holds more.
    const float height = ImGui::GetTextLineHeightWithSpacing() * (static_cast<float>(shownRows) + 0.25f) +
                         style.FramePadding.y * 2.0f;
    // EndListBox may be called only after BeginListBox returned true, hence the early return.
    if (!ImGui::BeginListBox(label, ImVec2(width, height)))
        return false;
    bool changed = false;
    const auto row = [&](int32_t i) {
        // All rows share the label "##row"; the pushed index is what makes their ids distinct.
        ImGui::PushID(i);
        const ImVec2 start = ImGui::GetCursorScreenPos();
        const bool selected = current && *current == i;
        if (ImGui::Selectable("##row", selected) && current) {
            *current = i;
            changed = true;
        }
        // The selectable is laid out first to take the click, then the label is drawn over it from
        // the saved start. This position is where the next row must begin.
        const ImVec2 after = ImGui::GetCursorScreenPos();
        ImGui::SetCursorScreenPos(start);
        const char* text = "";
        if (labelOf && labelOf(data, i, &text) && text && text[0]) {
            // The callback may have moved the cursor, so the row's start is set again.
            ImGui::SetCursorScreenPos(start);
            ImGui::TextUnformatted(UiText(text));
        }
        // Undoes any cursor movement by the label, so that rows keep the even height the clipper
        // counts on.
        ImGui::SetCursorScreenPos(after);
        ImGui::PopID();
    };
    if (skip) {
        // Only rows in view are built, so labelOf is not called for the others.
        ImGuiListClipper clipper;
        clipper.Begin(count);
        while (clipper.Step())
            for (int32_t i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i)
                row(i);
    } else {
        for (int32_t i = 0; i < count; ++i)
            row(i);
    }
    ImGui::EndListBox();
    return changed;
}

// Grows by half at each step until needed fits: from 0 with needed 20 it goes 10, 15, 22. The
// result stops at INT32_MAX / 2, even if needed is larger.
int32_t GrowTextCapacity(int32_t capacity, int32_t needed)
{
    int32_t grown = capacity > 0 ? capacity : 10;
    while (grown < needed) {
        // Computed in 64 bits because three times a large capacity would overflow 32.
        const int64_t next = static_cast<int64_t>(grown) * 3 / 2;
        grown = next > INT32_MAX / 2 ? INT32_MAX / 2 : static_cast<int32_t>(next);
        // At the ceiling the size can grow no more, so a larger needed would loop forever without
        // this exit.
        if (grown == INT32_MAX / 2)
            break;
    }
    return grown;
}

namespace {

// The UTF-8 edit buffer of a growing input, resized by the library's callback.
struct GROWING_BUFFER {
    // Its size is the capacity told to the library, not the length of the text.
    std::vector<char> bytes;
};

// The library calls this when the edited text outgrows the buffer. BufTextLen leaves out the NUL,
// hence the extra byte.
int GrowingCallback(ImGuiInputTextCallbackData* data)
{
    if (data->EventFlag != ImGuiInputTextFlags_CallbackResize)
        return 0;
    auto* buffer = static_cast<GROWING_BUFFER*>(data->UserData);
    const int32_t needed = data->BufTextLen + 1;
    if (needed > static_cast<int32_t>(buffer->bytes.size())) {
        buffer->bytes.resize(static_cast<size_t>(GrowTextCapacity(static_cast<int32_t>(buffer->bytes.size()), needed)));
        // Resizing keeps the bytes but may move them, so the library must get the new address and
        // size before it writes on.
        data->Buf = buffer->bytes.data();
        data->BufSize = static_cast<int>(buffer->bytes.size());
    }
    return 0;
}

} // namespace

// The buffer is rebuilt from text on each call and copied back only when an edit is reported. A
// text of 12 bytes needs 13 with its NUL and starts with a capacity of 15.
bool InputTextGrowing(ImGuiContext* ui, const char* label, STRING* text, int32_t flags)
{
    if (ui)
        ImGui::SetCurrentContext(ui);
    if (!text)
        return false;
    GROWING_BUFFER buffer;
    const char* utf8 = UiText(text->c_str());
    const int32_t length = static_cast<int32_t>(std::strlen(utf8));
    // The zero fill ends the string, as the copy below brings no NUL.
    buffer.bytes.assign(static_cast<size_t>(GrowTextCapacity(0, length + 1)), '\0');
    std::memcpy(buffer.bytes.data(), utf8, static_cast<size_t>(length));
    const bool changed = ImGui::InputText(label, buffer.bytes.data(), buffer.bytes.size(),
                                          static_cast<ImGuiInputTextFlags>(flags) | ImGuiInputTextFlags_CallbackResize,
                                          GrowingCallback, &buffer);
    // Read through the vector again, since the callback may have moved its storage.
    if (changed)
        text->AssignFromUtf8(buffer.bytes.data());
    return changed;
}

//-------------------------------------------------------------------------
// [SECTION] View
//-------------------------------------------------------------------------

bool VOTE_VIEWER::DrawAccumulationItemLabel(void* data, int32_t index, const char** label)
{
    // Static, so the viewer arrives through data. The row is drawn here and *label stays empty,
    // which keeps ListBoxWithLabels from drawing a second text over it.
    auto* viewer = static_cast<VOTE_VIEWER*>(data);
    if (label)
        *label = "";
    if (!viewer || index < 0 || index >= viewer->accumulations.graphs.count)
        return false;
    if (viewer->uiContext)
        ImGui::SetCurrentContext(static_cast<ImGuiContext*>(viewer->uiContext));
    const ACCUMULATION_GRAPH* graph = viewer->accumulations.graphs[index];
    const ImVec2 start = ImGui::GetCursorScreenPos();
    char text[1200];
    std::snprintf(text, sizeof(text), "[%c] %s", graph->shown ? 'X' : ' ', graph->name.c_str());
    ImGui::TextUnformatted(UiText(text));
    const ImVec4 grey = ImGui::ColorConvertU32ToFloat4(0xFF808080u);
    ImGui::SameLine();
    // The buffer can be reused because the name has already been drawn.
    FormatGraphTime(text, sizeof(text), graph->timeStamp);
    ImGui::TextColored(grey, "%s", text);
    ImGui::SameLine();
    ImGui::TextColored(grey, "%s", GraphRuleText(graph->rule));
    ImGui::SetCursorScreenPos(start);
    return true;
}

// True means the menu is finished: the graph is gone, was suppressed, or "Ok" was pressed. Edits
// go straight into the graph as they are typed, so "Ok" has nothing to save.
bool VOTE_VIEWER::DrawAccumulationMenu(PLOT_SERIES* series, ImGuiContext* ui, int32_t s, int32_t)
{
    if (ui)
        ImGui::SetCurrentContext(ui);
    auto* accumulation = static_cast<ACCUMULATION_SERIES*>(series);
    ACCUMULATION_GRAPH* graph = accumulation ? accumulation->Shown(s) : nullptr;
    if (!graph)
        return true; // the graph went since the menu opened
    ImGui::TextUnformatted("Graph name : ");
    InputTextGrowing(ui, "##GraphName", &graph->name, 0);
    ImGui::TextUnformatted("Description : ");
    ImGui::SetNextItemWidth(400.0f);
    InputTextGrowing(ui, "##GraphDesc", &graph->description, 0);
    BUTTON_DESC_t suppress;
    suppress.label = "Suppress";
    suppress.flags = BUTTON_BEVEL | BUTTON_PRESSED_ON_CLICK_RELEASE;
    if (ButtonFromDesc(ui, suppress)) {
        // Must come before the suppression, which destroys the graph and would leave this pointer
        // dangling.
        if (accumulation->lastTooltipGraph == graph)
            accumulation->lastTooltipGraph = nullptr;
        // s counts in the shown list while SuppressAccumulation wants an index in the owned one,
        // hence the search. The graph must not be touched after this call.
        SuppressAccumulation(&accumulations, accumulations.graphs.IndexOf(graph));
        return true;
    }
    return DrawButton(ui, "Ok");
}

void VOTE_VIEWER::DrawAccumulationView()
{
    // Toggling and clearing come before the plot, so the curves and the averages below already
    // show the lists as changed in this frame.
    ImGuiContext* ui = ImGui::GetCurrentContext();
    // 1. The list, on the line of "Re-do votes"; no entry looks selected.
    ImGui::SameLine();
    const float listWidth = ImGui::GetWindowWidth() - (ImGui::GetCursorPosX() + 100.0f);
    int32_t current = -1;
    if (ListBoxWithLabels(ui, "Accumulation graphes to show", &current, DrawAccumulationItemLabel, this,
                          accumulations.graphs.count, -1, listWidth, 1))
        ToggleAccumulationShown(&accumulations, current);
    // 2. "Clear".
    ImGui::SameLine();
    if (DrawButton(ui, "Clear", ImVec2(0.0f, 0.0f), "Suppress all accumulation graphes"))
        ClearAccumulations(&accumulations);
    // 3. The title.
    DrawCentredTitle(this, ui, "y = percentage  of vote simulations giving at least x as social welfare");
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + 20.0f);
    // 4. The plot on 105 x 105 units from 0.
    PLOT_STATE& state = VotePlotState();
    // The state outlives this call, so flags, range and size are set again on each draw.
    state.flags &= ~(PLOT_FIT_SPAN_X | PLOT_FIT_SPAN_Y | PLOT_FIT_OFFSET_X | PLOT_FIT_OFFSET_Y);
    state.spanX = 105.0f;
    state.spanY = 105.0f;
    state.offsetX = 0.0f;
    state.offsetY = 0.0f;
    const ImVec2 window = ImGui::GetWindowSize();
    const ImVec2 cursor = ImGui::GetCursorPos();
    // The right margin leaves room for the averages axis; the floor of 16 keeps the size positive
    // in a tiny window.
    state.width = std::fmax(window.x - cursor.x - 120.0f, 16.0f);
    state.height = std::fmax(window.y - cursor.y - 50.0f, 16.0f);
    ACCUMULATION_SERIES series;
    series.lists = &accumulations;
    series.viewer = this;
    // The result is used as left, top, right and bottom in x, y, z and w. The plot can open the
    // menu that suppresses a graph, so the shown list is read again afterwards.
    const ImVec4 clip = DrawPlot(ui, series, state);
    if (!(clip.z > clip.x) || !(clip.w > clip.y))
        return; // the plot is not visible
    // 5. The averages axis, 20 pixels right of the plot.
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const float axisX = clip.z + 20.0f;
    const float bottom = clip.w;
    const float plotHeight = clip.w - clip.y;
    drawList->AddLine(ImVec2(axisX, bottom), ImVec2(axisX, clip.y), 0xFF808080u, 1.0f);
    static ImVec2 averagesSize(-1.0f, -1.0f);
    // Measured on the first visible draw, when a font is in use; -1 marks it as not yet measured.
    if (averagesSize.x < 0.0f)
        averagesSize = ImGui::CalcTextSize("Averages");
    drawList->AddText(ImVec2(axisX - averagesSize.x * 0.5f, clip.y - 5.0f - averagesSize.y), 0xFFFFFFFFu, "Averages");
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    for (const ACCUMULATION_GRAPH* graph : accumulations.shown) {
        // 100/105: a welfare of 1.0 sits at 100 on the plot's 105-unit scale.
        const ImVec2 centre(axisX, bottom - graph->averageWelfare * plotHeight * 0.952381f);
        drawList->AddCircleFilled(centre, 3.0f, VoteSeriesColour(graph->serial), 12);
        const float dx = mouse.x - centre.x;
        const float dy = mouse.y - centre.y;
        // Compares squares, 9 being the dot's radius of 3 squared, so no root is needed. Where
        // dots overlap, the tooltip of the last one shown replaces the others.
        if (dx * dx + dy * dy <= 9.0f) {
            char text[1200];
            std::snprintf(text, sizeof(text), "%s : %.01f%%", graph->name.c_str(),
                          static_cast<double>(graph->averageWelfare * 100.0f));
            ImGui::SetTooltip("%s", UiText(text));
        }
    }
}
