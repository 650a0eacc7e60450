// The memory lapse test: its state, the reads (reactivation walks) and the
// window with the owner's relations chart, the word columns and the words
// written, found and missing.
//
// The test writes into the memory it is drawn on. A read leaves its changes
// deferred while its walk runs and applies them when the walk ends; each
// read is a reactivation wave of the memory, its changes numbered by step
// from 0, which the viewer's reactivation monitor records.
//
// Index of this file:
// [SECTION] State
// [SECTION] Reading
// [SECTION] Window
#include "memory_ui/memory_lapse_test.h"

#include "memory/model/access_names.h"
#include "memory/model/concept.h"
#include "memory/model/interfaceable.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/relation_face.h"
#include "memory/model/riter.h"
#include "memory_ui/free_window_place.h"
#include "memory_ui/memory_gui.h"
#include "memory_ui/panel_hooks.h"
#include "shell/ui/gui_backend.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] State
//-------------------------------------------------------------------------

namespace {

constexpr uint32_t kChartSeparator = 0xA0FFFFFFu;
constexpr float kColumnWidth = 200.0f;
constexpr float kChartCentre = 400.0f;
constexpr int32_t kReactivationStrength = 50;
constexpr uint32_t kC0CreationFlags = 512;
constexpr const char* kNoCopyText = "A memory copied by the debugger cannot be tested.";
// Windows-1252 bullet.
constexpr const char* kBullet = "\x95";

const char* const kChartHeaders[7] = {"Rank",  "Relation", "", "Power", "Number of reactivations",
                                      "Last reactivation", "Words written (in order)"};
const float kChartWidths[6] = {100.0f, 600.0f, 100.0f, 230.0f, 230.0f, 230.0f};
constexpr const char* kLapseWindowName = "MemoryLapseTest";
// The first height: the chart's header and its first rows; the rows that
// the reads add scroll.
constexpr float kLapseFirstHeight = 640.0f;

// A well-known concept of the memory (through its handle), or null.
CONCEPT* WellKnown(MEMORY* memory, ACCESS_INDEX index)
{
    return memory ? memory->GetAccessConcept(index) : nullptr;
}

// <owner, "groupAction", word> when it exists.
RELATION* FindGroupRelation(MEMORY* memory, CONCEPT* owner, INTERFACEABLE* word)
{
    CONCEPT* group = WellKnown(memory, AX_groupAction);
    if (!owner || !group || !word)
        return nullptr;
    RELATION_DATA_t pattern(owner, group, word, nullptr, 1.0f, 0);
    RITER it(owner, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    CONCEPT::SEARCH_RESULT result{};
    CONCEPT::SearchRelations(owner, &result, &pattern, &it, 0);
    return result.entry ? result.entry->relation.Get() : nullptr;
}

// Walks every relation of the element as a reactivation walk.
void ReactivationWalk(MEMORY* memory, CONCEPT* node)
{
    RITER it(node, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    it.flags |= kRiterWriteChanges;
    memory->changeContext[MEMORY::kChangeStep] = 0;
    while (COMPLETE_RELATION* entry = CONCEPT::NextRelation(node, &it))
        if (!entry->relation)
            break;
}

bool IsDebuggerCopy(const MEMORY* memory)
{
    return memory && (memory->internalFlags & kMemoryNoLock);
}

void DrawLapseTestHook(MEMORYGUI* viewer)
{
    DrawMemoryLapseTest(viewer);
}

struct LAPSE_TEST_HOOK_STARTER {
    LAPSE_TEST_HOOK_STARTER() { MemoryUiPanelHooks().drawLapseTest = DrawLapseTestHook; }
};
LAPSE_TEST_HOOK_STARTER g_lapseTestHookStarter;

} // namespace

LAPSE_TEST_DATA_FN& LapseTestDataHook()
{
    static LAPSE_TEST_DATA_FN hook = nullptr;
    return hook;
}

LAPSE_TEST_STATE& LapseTestState()
{
    static LAPSE_TEST_STATE* state = new LAPSE_TEST_STATE; // lives until the process ends
    return *state;
}

void ResetLapseTestState()
{
    LAPSE_TEST_STATE& state = LapseTestState();
    state.words.count = 0;
    state.written.count = 0;
    state.distinctWritten.count = 0;
    state.owner = nullptr;
    state.filled = 0;
    state.c0 = nullptr;
}

int32_t LapseWordColumn(int32_t index)
{
    // Words 1-6, 7-11, 12-16, then 17 on.
    if (index < 6)
        return 0;
    if (index < 11)
        return 1;
    if (index < 16)
        return 2;
    return 3;
}

//-------------------------------------------------------------------------
// [SECTION] Reading
//-------------------------------------------------------------------------

CONCEPT* FillLapseTestMemory(MEMORYGUI* viewer, ALLOC_ARRAY<CONCEPT*>* words)
{
    LAPSE_TEST_DATA_FN fill = LapseTestDataHook();
    if (!viewer || !viewer->memory || !fill || IsDebuggerCopy(viewer->memory))
        return nullptr;
    return fill(viewer->memory, words);
}

void ReadWordTest(MEMORYGUI* viewer, CONCEPT* word, CONCEPT* owner)
{
    MEMORY* memory = viewer ? viewer->memory : nullptr;
    if (!memory || !word || !owner || IsDebuggerCopy(memory))
        return;
    if (!FindGroupRelation(memory, owner, word)) {
        CONCEPT* group = WellKnown(memory, AX_groupAction);
        if (RELATION* relation = group ? CONCEPT::CreateRelation(owner, group, word, nullptr, 1.0f, 0) : nullptr) {
            INTERFACEABLE::SetWeight(relation, kLapseGroupWeight);
            GetOrCreateRelationConcept(relation, nullptr);
        }
    }
    ReactivationWalk(memory, word);
    // The walk's changes were applied when its iterator ended.
    memory->FlushDeferredChanges(0, -1, 0);
    memory->NextReactivationWave();
}

void CollectWordsWritten(MEMORYGUI* viewer, CONCEPT* owner, DYN_ARRAY<CONCEPT*>* written,
                         DYN_ARRAY<CONCEPT*>* distinct)
{
    written->count = 0;
    distinct->count = 0;
    MEMORY* memory = viewer ? viewer->memory : nullptr;
    if (!memory || !owner || IsDebuggerCopy(memory))
        return;
    CONCEPT* wordClass = WellKnown(memory, AX_word);
    DYN_ARRAY<CONCEPT*> ends; // gathered first: the searches below run walks of their own
    {
        RITER it(owner, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        it.flags |= kRiterWriteChanges;
        memory->changeContext[MEMORY::kChangeStep] = 0;
        while (COMPLETE_RELATION* entry = CONCEPT::NextRelation(owner, &it)) {
            RELATION* relation = entry->relation;
            if (!relation)
                break;
            for (int32_t i = 0; i < 4; ++i) {
                if (i == 1)
                    continue; // the link
                if (CONCEPT* end = CONCEPT::GetInterface(relation->data.End(i)))
                    *ends.Push() = end;
            }
        }
    }
    for (CONCEPT* end : ends) {
        if (end == wordClass || !wordClass || !CONCEPT::IsA(end, wordClass))
            continue;
        if (!FindGroupRelation(memory, owner, end))
            continue;
        *written->Push() = end;
        if (distinct->IndexOf(end) < 0)
            *distinct->Push() = end;
    }
    memory->FlushDeferredChanges(0, -1, 0);
    memory->NextReactivationWave();
}

//-------------------------------------------------------------------------
// [SECTION] Window
//-------------------------------------------------------------------------

namespace {

bool CentredButton(const char* label, float centreX)
{
    const float width = ImGui::CalcTextSize(UiText(label)).x;
    ImGui::SetCursorPosX(centreX - width / 2.0f);
    return ImGui::Button(UiText(label));
}

void ChartSeparators()
{
    ImGui::PushStyleColor(ImGuiCol_Separator, kChartSeparator);
    ImGui::Separator();
    ImGui::Separator();
    ImGui::PopStyleColor();
}

void CentreNextInColumn(const char* text)
{
    const float width = ImGui::GetColumnWidth();
    const float textWidth = ImGui::CalcTextSize(UiText(text)).x;
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (width - textWidth) / 2.0f - ImGui::GetStyle().ItemSpacing.x);
}

// The chart of the owner's relations; the width of its last column.
float DrawConceptRelationsChart(MEMORYGUI* viewer, CONCEPT* owner, const DYN_ARRAY<CONCEPT*>& distinct)
{
    MEMORYGUI::CONTEXT* context = &viewer->context;
    ChartSeparators();
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 10.0f);
    const char* heading = "RELATIONS OF THE CONCEPT :";
    ImGui::SetCursorPosX(kChartCentre - ImGui::CalcTextSize(heading).x / 2.0f);
    ImGui::TextUnformatted(heading);
    ImGui::SameLine();
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() - 3.0f);
    context->ConceptButton(owner);
    ChartSeparators();
    ImGui::NewLine();

    ImGui::Columns(7, "##LapseChart", false);
    for (int32_t c = 0; c < 6; ++c)
        ImGui::SetColumnWidth(c, kChartWidths[c]);
    const float lastWidth = ImGui::GetColumnWidth(6);
    const int32_t count = owner->RelationEndCount();
    for (int32_t column = 0; column < 7; ++column) {
        CentreNextInColumn(kChartHeaders[column]);
        ImGui::TextUnformatted(kChartHeaders[column]);
        if (column != 2 && kChartHeaders[column][0]) {
            const ImVec2 at = ImGui::GetItemRectMin();
            const ImVec2 end = ImGui::GetItemRectMax();
            ImGui::GetWindowDrawList()->AddLine(ImVec2(at.x, end.y), end, ImGui::GetColorU32(ImGuiCol_Text));
        }
        ImGui::NewLine();
        ImGui::Separator();
        for (int32_t j = 0; j < count; ++j) {
            COMPLETE_RELATION* entry = owner->relationEnds[j];
            RELATION* relation = entry ? entry->relation.Get() : nullptr;
            char text[256];
            switch (column) {
            case 0:
                ImGui::Text("[%d]", j);
                break;
            case 1:
                if (relation) {
                    relation->data.Print(text, static_cast<int32_t>(sizeof text));
                    CentreNextInColumn(text);
                    context->ConceptButton(relation, text);
                } else {
                    ImGui::NewLine();
                }
                break;
            case 2: {
                const ImVec2 size(ImGui::GetColumnWidth() / 2.3f, 19.0f);
                std::snprintf(text, sizeof text, "%s##%d", kBullet, j);
                if (ImGui::Button(UiText(text), size) && relation)
                    for (int32_t i = 0; i < 4; ++i)
                        if (COMPLETE_RELATION* end = relation->FindEndEntry(i); end && relation->data.End(i))
                            RELATION_ENTRY::Reactivate(end, kReactivationStrength, 0);
                ImGui::SameLine();
                std::snprintf(text, sizeof text, "+##%d", j);
                if (ImGui::Button(text, size) && relation) {
                    INTERFACEABLE::AddWeight(relation, 1.0f);
                    if (WEIGHT_RECORD* record = INTERFACEABLE::GetWeightRecord(relation))
                        record->level = static_cast<uint16_t>(record->level + 1);
                }
                break;
            }
            case 3:
                ImGui::Text("%f", relation ? static_cast<double>(relation->fPower) : 0.0);
                break;
            case 4:
                ImGui::Text("%d", relation ? relation->ReactivationCount() : 0);
                break;
            case 5:
                ImGui::Text("%d", relation ? relation->ReactivationStamp() : 0);
                break;
            default:
                if (j < distinct.count) {
                    CentreNextInColumn(INTERFACEABLE::GetName(distinct[j]) ? INTERFACEABLE::GetName(distinct[j]) : "");
                    context->ConceptButton(distinct[j]);
                } else {
                    ImGui::NewLine();
                }
                break;
            }
            ImGui::Separator();
        }
        ImGui::NextColumn();
    }
    ImGui::Columns(1);
    ImGui::NewLine();
    ImGui::NewLine();
    return lastWidth;
}

void DrawWordColumns(MEMORYGUI* viewer, const ALLOC_ARRAY<CONCEPT*>& words, CONCEPT* owner)
{
    ImGui::NewLine();
    ImGui::Columns(kLapseColumnCount, "##LapseWords", false);
    for (int32_t c = 0; c < kLapseColumnCount; ++c)
        ImGui::SetColumnWidth(c, kColumnWidth);
    int32_t column = 0;
    for (int32_t i = 0; i < words.count; ++i) {
        while (column < LapseWordColumn(i)) {
            ImGui::NextColumn();
            ++column;
        }
        CONCEPT* word = words[i];
        const char* name = INTERFACEABLE::GetName(word) ? INTERFACEABLE::GetName(word) : "";
        char label[128];
        std::snprintf(label, sizeof label, "%s##word%d", name, i);
        CentreNextInColumn(name);
        if (ImGui::Button(UiText(label)))
            ReadWordTest(viewer, word, owner);
    }
}

// The chart's width: its columns, the last one as wide as those before it.
float LapseChartWidth()
{
    float width = kChartWidths[5];
    for (float column : kChartWidths)
        width += column;
    return width;
}

// The room a window gives its content beside its padding and its vertical
// scrollbar.
float WindowMargins()
{
    const ImGuiStyle& style = ImGui::GetStyle();
    return 2.0f * style.WindowPadding.x + style.ScrollbarSize;
}

// The window's first size and place, when it has none of its own (none
// restored from the settings either): wide enough for the whole chart, and
// where it covers no open window when the display has room; else narrower,
// down to the relation column's width, where it covers none (the chart then
// scrolls sideways). A place that the caller set is kept.
void PlaceLapseTestWindow()
{
    const ImGuiNextWindowDataFlags set = GImGui->NextWindowData.Flags;
    if ((set & (ImGuiNextWindowDataFlags_HasPos | ImGuiNextWindowDataFlags_HasSize)) ||
        ImGui::FindWindowByName(kLapseWindowName))
        return;
    const ImVec2 work = ImGui::GetMainViewport()->WorkSize;
    const ImVec2 size(std::min(LapseChartWidth() + WindowMargins(), work.x), std::min(kLapseFirstHeight, work.y));
    const FREE_WINDOW_PLACE place = FreeWindowPlace(kLapseWindowName, size, kChartWidths[1] + WindowMargins());
    ImGui::SetNextWindowSize(place.size, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowPos(place.pos, ImGuiCond_FirstUseEver);
}

// The content's width: the window's, or the chart's when the window is
// narrower (it then scrolls sideways): the columns keep their widths.
float LapseContentWidth()
{
    const ImGuiWindow* window = ImGui::FindWindowByName(kLapseWindowName);
    const float inner = window ? window->Size.x - WindowMargins() : 0.0f;
    return std::max(LapseChartWidth(), inner);
}

} // namespace

void DrawMemoryLapseTest(MEMORYGUI* viewer)
{
    if (!viewer || !viewer->memory)
        return;
    LAPSE_TEST_STATE& state = LapseTestState();
    bool open = viewer->lapseTestShown != 0;
    PlaceLapseTestWindow();
    // The chart, once filled, keeps its columns' widths in a narrow window.
    const float contentWidth = state.filled ? LapseContentWidth() : 0.0f;
    if (state.filled)
        ImGui::SetNextWindowContentSize(ImVec2(contentWidth, 0.0f));
    if (!ImGui::Begin(kLapseWindowName, &open, ImGuiWindowFlags_HorizontalScrollbar)) {
        ImGui::End();
        viewer->lapseTestShown = open ? 1 : 0;
        return;
    }
    viewer->lapseTestShown = open ? 1 : 0;
    MEMORY* memory = viewer->memory;
    if (IsDebuggerCopy(memory)) {
        ImGui::TextUnformatted(kNoCopyText);
        ImGui::End();
        return;
    }
    if (!state.c0)
        if (CONCEPT* actor = WellKnown(memory, AX_Actor))
            state.c0 = memory->CreateConcept(actor, "C0", kC0CreationFlags, 1.0f);
    // A window narrower than its content lays its rows out as wide as the content.
    const float windowWidth = std::max(ImGui::GetWindowWidth(), contentWidth + WindowMargins());
    if (!state.filled) {
        if (CentredButton("Fill the memory for the test", ImGui::GetWindowWidth() / 2.0f)) {
            state.owner = FillLapseTestMemory(viewer, &state.words);
            state.filled = state.owner ? 1 : 0;
        }
        ImGui::End();
        return;
    }
    if (!state.owner) {
        ImGui::End();
        return;
    }
    const float chartWidth = DrawConceptRelationsChart(viewer, state.owner, state.distinctWritten);
    const float topY = ImGui::GetCursorPosY();
    if (ImGui::CollapsingHeader("Read a word (reactivation wave)")) {
        if (CentredButton("Read all the words in columns", ImGui::GetCursorPosX() + 400.0f))
            for (CONCEPT* word : state.words)
                ReadWordTest(viewer, word, state.owner);
        if (CentredButton("Show words written", ImGui::GetCursorPosX() + 400.0f))
            CollectWordsWritten(viewer, state.owner, &state.written, &state.distinctWritten);
        DrawWordColumns(viewer, state.words, state.owner);
        ImGui::Columns(1);
        ImGui::NewLine();
        if (ImGui::CollapsingHeader("Show words found"))
            for (CONCEPT* word : state.written)
                viewer->context.ConceptButton(word);
    }
    // The missing words line up in the chart's last column.
    const char* missing = "Missing words :";
    ImGui::SetCursorPos(ImVec2(windowWidth - chartWidth / 2.0f - ImGui::CalcTextSize(missing).x / 2.0f - 10.0f, topY));
    ImGui::TextUnformatted(missing);
    for (CONCEPT* word : state.words) {
        if (state.distinctWritten.IndexOf(word) >= 0)
            continue;
        const char* name = INTERFACEABLE::GetName(word) ? INTERFACEABLE::GetName(word) : "";
        ImGui::SetCursorPosX(windowWidth - chartWidth / 2.0f - ImGui::CalcTextSize(UiText(name)).x / 2.0f - 20.0f);
        viewer->context.ConceptButton(word);
    }
    ImGui::End();
}
