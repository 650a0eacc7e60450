// The vote workbench panel: the window-filling panel of every UI frame with
// the rule, "Save", the generation and vote-process sections, the counts,
// "Re-do votes" and the three views of the results.
//
// Actions run synchronously inside the frame: a batch started by
// "Re-do votes" is complete, and shown, before the frame ends.
//
// Index of this file:
// [SECTION] Texts
// [SECTION] Template record and data-set status
// [SECTION] Elected counts in the bar chart
// [SECTION] Parallel coordinates
// [SECTION] Panel
#include "voting/vote_panel.h"

#include "memory/model/interfaceable.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "shell/ui/gui_backend.h"
#include "shell/ui/param_widgets.h"
#include "shell/ui/plot_ex.h"
#include "shell/ui/toasts.h"
#include "voting/soc_dataset.h"
#include "voting/vote_viewer.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

//-------------------------------------------------------------------------
// [SECTION] Texts
//-------------------------------------------------------------------------

const char* const kTooManyOptionsToast = "Maximal number of options : 12 (due to 32bits calculations)";
const char* const kTooFewSimulationsToastF =
    "Quantity of vote simulations canno't be lower than %d (due to equaly distributed variables)";
const char* const kDataViewNames[3] = {"Distribution", "Paralleles graphes", "Accumulation graph"};
const char* const kVoteRuleNames[2] = {"PLURAL", "BORDA"};

void DrawCentredTitle(VOTE_VIEWER* viewer, ImGuiContext* ui, const char* format, ...)
{
    (void)viewer;
    if (ui)
        ImGui::SetCurrentContext(ui);
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    const char* shown = UiText(text);
    const float width = ImGui::CalcTextSize(shown).x;
    const float x = (ImGui::GetWindowWidth() - width) * 0.5f;
    if (x > 0.0f)
        ImGui::SetCursorPosX(x);
    ImGui::TextUnformatted(shown);
}

//-------------------------------------------------------------------------
// [SECTION] Template record and data-set status
//-------------------------------------------------------------------------

VOTE_RECORD_t MakePanelTemplateRecord(const VOTE_VIEWER& viewer)
{
    VOTE_RECORD_t record = viewer.MakeTemplateRecord();
    for (const VOTE_PARAMETER& parameter : viewer.parameters) {
        if (!parameter.generation || parameter.disabled)
            continue;
        if (parameter.ModelsMean() && parameter.mean.slot >= 0 && parameter.mean.slot < kVoteSlotCount)
            record.slots[parameter.mean.slot] = parameter.mean.fixedValue;
        if (parameter.ModelsEntropy() && parameter.entropy.slot >= 0 && parameter.entropy.slot < kVoteSlotCount)
            record.slots[parameter.entropy.slot] = parameter.entropy.fixedValue;
    }
    return record;
}

const char* DatasetStatusText(const VOTE_VIEWER& viewer, const VOTE_RECORD_t& templateRecord)
{
    if (!viewer.generationSwitch)
        return "Dataset WON'T be regenerated.";
    if (!viewer.IsDatasetStable())
        return "Dataset WILL be regen for EACH vote.";
    if (VOTE_RECORD_t::SameDataset(templateRecord, LastGeneratedRecord()))
        return "Dataset WON'T be regenerated.";
    return "Dataset WILL be regenerated ONCE";
}

//-------------------------------------------------------------------------
// [SECTION] Elected counts in the bar chart
//-------------------------------------------------------------------------

static const ELECTED_COUNT_t* ElectedEntry(void* counts, int32_t index)
{
    const auto* entries = static_cast<const DYN_ARRAY<ELECTED_COUNT_t>*>(counts);
    if (!entries || index < 0 || index >= entries->count)
        return nullptr;
    return &entries->data[index];
}

const char* ElectedTooltip(void* counts, int32_t index, float)
{
    static char text[1024];
    const ELECTED_COUNT_t* entry = ElectedEntry(counts, index);
    if (!entry)
        return "";
    const char* name = entry->option ? INTERFACEABLE::GetName(reinterpret_cast<INTERFACEABLE*>(entry->option)) : nullptr;
    std::snprintf(text, sizeof(text), "Elected : %s\nSocial welfare : %g", name ? name : "NULL",
                  static_cast<double>(entry->welfare));
    return text;
}

float ElectedCountValue(void* counts, int32_t index)
{
    const ELECTED_COUNT_t* entry = ElectedEntry(counts, index);
    return entry ? static_cast<float>(entry->count) : 0.0f;
}

const uint32_t* ElectedCountColour(uint32_t* out, void*, int32_t index)
{
    *out = VoteSeriesColour(index);
    return out;
}

//-------------------------------------------------------------------------
// [SECTION] Parallel coordinates
//-------------------------------------------------------------------------

static const char* const kVoteAxisLabels[9] = {
    "Grades Differences\nMean Mean",      "Grades Differences\nMean Entropy", "Grades Differences\nEntropy Mean",
    "Grades Differences\nEntropy Entropy", "Ranking\nOrders Entropy",         "Show\nentropy",
    "Research\nEnergy entropy",           "Research\nEnergy AVG",             "Social welfare\n(RESULT)"};

const char* VoteAxisLabel(int32_t index)
{
    return index >= 0 && index < 9 ? kVoteAxisLabels[index] : "";
}

float VOTE_SERIES::GetValue(int32_t s, int32_t p)
{
    if (!records || s < 0 || s >= recordCount || p < 0 || p > kVoteSlotCount)
        return 0.0f;
    return p < kVoteSlotCount ? records[s].slots[p] : records[s].welfare;
}

uint32_t VOTE_SERIES::GetColour(int32_t s)
{
    return VoteSeriesColour(s);
}

PLOT_RANGE_t* VOTE_SERIES::GetPointRange(int32_t p)
{
    if (!axisRanges || p < 0 || p >= axisCount)
        return nullptr;
    return reinterpret_cast<PLOT_RANGE_t*>(axisRanges[p]);
}

int32_t VOTE_SERIES::FormatX(PLOT_LABEL& text, float value, float tick, const PLOT_STATE&)
{
    const float at = value * tick;
    const int32_t index = std::isfinite(at) ? static_cast<int32_t>(std::lround(at)) : -1;
    return std::snprintf(text, sizeof(text), "%s", VoteAxisLabel(index));
}

static std::unique_ptr<PLOT_STATE> g_votePlotState;

PLOT_STATE& VotePlotState()
{
    if (!g_votePlotState)
        g_votePlotState.reset(new PLOT_STATE(PLOT_ARG_GRID | PLOT_ARG_NO_GRIP));
    return *g_votePlotState;
}

void RebuildVotePlotState()
{
    g_votePlotState.reset(new PLOT_STATE(PLOT_ARG_GRID | PLOT_ARG_NO_GRIP));
}

//-------------------------------------------------------------------------
// [SECTION] Panel
//-------------------------------------------------------------------------

// A plot or chart area: what is left of the window beyond the cursor, less a
// margin, never below a few pixels (a tiny window must not give negative sizes).
static ImVec2 RemainingArea(float marginX, float marginY)
{
    const ImVec2 window = ImGui::GetWindowSize();
    const ImVec2 cursor = ImGui::GetCursorPos();
    return ImVec2(std::fmax(window.x - cursor.x - marginX, 16.0f), std::fmax(window.y - cursor.y - marginY, 16.0f));
}

// True when a window of the frame is still hidden while it measures itself
// (a pop-up or tooltip that opened this frame shows only in the next): the
// next frame must be built even though no input comes to ask for it.
static bool WindowAppearing(ImGuiContext* ui)
{
    if (!ui)
        return false;
    for (ImGuiWindow* window : ui->Windows)
        if (window->Active && (window->HiddenFramesCanSkipItems > 0 || window->HiddenFramesCannotSkipItems > 0))
            return true;
    return false;
}

bool VOTE_VIEWER::ApplyLinearGrading()
{
    bool changed = false;
    for (VOTE_PARAMETER& parameter : parameters) {
        if (!parameter.generation || std::strcmp(parameter.name, kRankingOrdersName) == 0)
            continue;
        changed |= parameter.disabled != linearGrading;
        parameter.disabled = linearGrading;
    }
    return changed;
}

int32_t VOTE_VIEWER::TakeVoterCount(int32_t typed, const VOTE_RECORD_t& templateRecord)
{
    SetVoterCount(memory, participantType, gradeLink, typed, templateRecord);
    CountElectorate();
    return voterCount;
}

int32_t VOTE_VIEWER::TakeOptionCount(int32_t typed, const VOTE_RECORD_t& templateRecord)
{
    if (typed > kMaxVoteOptions) {
        PushToast(kTooManyOptionsToast, nullptr);
        return optionCount;
    }
    // A negative count is taken as none (it would index the list below 0).
    SetOptionCount(memory, participantType, gradeLink, optionType, typed > 0 ? typed : 0, templateRecord);
    CountElectorate();
    return optionCount;
}

int32_t VOTE_VIEWER::TakeSimulationCount(int32_t typed)
{
    numberOfSimulations = typed > kMaxVoteSimulations ? kMaxVoteSimulations : typed;
    if (numberOfSimulations < gridProduct) {
        numberOfSimulations = gridProduct;
        PushToastF(kTooFewSimulationsToastF, gridProduct);
    }
    return numberOfSimulations;
}

// Begins a window over the whole display, with no title and fixed in place;
// true when its contents are to be drawn (ImGui::End follows either way).
static bool BeginWholeWindowPanel(const char* name, ImGuiWindowFlags extraFlags)
{
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoBringToFrontOnFocus | extraFlags;
    return ImGui::Begin(name, nullptr, flags);
}

void VOTE_VIEWER::DrawLoadingNotice()
{
    const ImGuiIO& io = ImGui::GetIO();
    if (BeginWholeWindowPanel("Loading", ImGuiWindowFlags_NoInputs)) {
        const ImVec2 size = ImGui::CalcTextSize(kVoteLoadingText);
        ImGui::SetCursorPos(ImVec2((io.DisplaySize.x - size.x) * 0.5f, (io.DisplaySize.y - size.y) * 0.5f));
        ImGui::TextUnformatted(kVoteLoadingText);
    }
    ImGui::End();
}

void VOTE_VIEWER::DrawUI()
{
    // While the memory loads beside the window's first frames nothing the
    // load writes is read: the window says that it loads.
    if (!constructed) {
        DrawLoadingNotice();
        return;
    }
    MEMORY_LOCK lock(memory);
    ImGuiContext* ui = ImGui::GetCurrentContext();
    if (BeginWholeWindowPanel("Test", 0)) {
        int ruleIndex = rule == kVoteRulePlural ? 0 : 1;
        if (ImGui::Combo("##Voting rule", &ruleIndex, kVoteRuleNames, 2))
            rule = ruleIndex;
        ImGui::SameLine();
        // A save that failed kept the old file: the user is told which and why.
        const char* why = nullptr;
        if (DrawButton(ui, "Save") && !SaveCache(&why))
            PushToastF("\"%s\" not saved: %s", cachePath, why ? why : "unknown reason");
        LabelledSeparator(ui, nullptr, 1, 1);
        DrawWorkbench();
    }
    ImGui::End();
    // The refusals of the panel are told by toasts: while one shows, frames
    // keep being built so that it fades and leaves the screen.
    if (DrawToastList(ui) > 0 || WindowAppearing(ui))
        MarkUiDirty();
}

void VOTE_VIEWER::DrawWorkbench()
{
    ImGuiContext* ui = ImGui::GetCurrentContext();
    VotePlotState();
    uiContext = ui;
    DYN_ARRAY<VOTE_PARAMETER*> generationParameters;
    DYN_ARRAY<VOTE_PARAMETER*> voteParameters;
    for (VOTE_PARAMETER& parameter : parameters)
        *(parameter.generation ? generationParameters.Push() : voteParameters.Push()) = &parameter;
    const VOTE_RECORD_t templateRecord = MakePanelTemplateRecord(*this);
    const ImGuiInputTextFlags countFlags = ImGuiInputTextFlags_EnterReturnsTrue;
    const ImGuiInputTextFlags lockedCountFlags = countFlags | (generationSwitch ? 0 : ImGuiInputTextFlags_ReadOnly);
    const ImVec4 green = ImGui::ColorConvertU32ToFloat4(0xFF00FF00u);

    ImGui::Columns(2, "##VoteSections", true);
    // --- Generation parameters and the electorate ---
    float generationHeight = 0.0f;
    if (ImGui::BeginChild("Generation", ImVec2(0.0f, sectionHeight), false)) {
        ImGui::TextColored(green, " GENERATION PARAMETERS");
        ImGui::Separator();
        if (generationSwitch) {
            if (generationParameters.count > 0)
                ImGui::Columns(generationParameters.count, "##GenerationCells", false);
            bool changed = ApplyLinearGrading();
            for (VOTE_PARAMETER* parameter : generationParameters) {
                changed |= parameter->DrawCell(ui);
                ImGui::NextColumn();
            }
            ImGui::Columns(1);
            if (changed)
                PlanGrid();
        } else {
            // Once on, the switch stays on: nothing turns it off again.
            CheckboxEx(ui, "Use Dataset Generation parameters", nullptr, &generationSwitch);
        }
        ImGui::Separator();
        ImGui::TextUnformatted("Quantity of voters :");
        ImGui::SameLine();
        int32_t typedVoters = voterCount;
        if (ImGui::InputInt("##Nvoters", &typedVoters, 1, 10, lockedCountFlags) && generationSwitch)
            TakeVoterCount(typedVoters, templateRecord);
        ImGui::TextUnformatted("Quantity of Options :");
        ImGui::SameLine();
        int32_t typedOptions = optionCount;
        if (ImGui::InputInt("##Noptions", &typedOptions, 1, 10, lockedCountFlags) && generationSwitch)
            TakeOptionCount(typedOptions, templateRecord);
        if (CheckboxEx(ui, "Linear grading", nullptr, &linearGrading, generationSwitch)) {
            // The cells above were drawn with the old value: the plan must not
            // wait for the next frame to drop or take back their values.
            ApplyLinearGrading();
            PlanGrid();
        }
        ImGui::SameLine();
        CheckboxEx(ui, "Force regen at each vote simulation", nullptr, &forceRegeneration, generationSwitch);
        ImGui::TextUnformatted(DatasetStatusText(*this, templateRecord));
        generationHeight = ImGui::GetCursorPosY();
    }
    ImGui::EndChild();
    ImGui::NextColumn();

    // --- Vote-process parameters and the batch size ---
    float voteHeight = 0.0f;
    if (ImGui::BeginChild("Vote", ImVec2(0.0f, sectionHeight), false)) {
        ImGui::TextColored(green, " VOTE PROCESS PARAMETERS");
        ImGui::Separator();
        if (voteParameters.count > 0)
            ImGui::Columns(voteParameters.count, "##VoteCells", false);
        bool changed = false;
        for (VOTE_PARAMETER* parameter : voteParameters) {
            changed |= parameter->DrawCell(ui);
            ImGui::NextColumn();
        }
        ImGui::Columns(1);
        if (changed)
            PlanGrid();
        ImGui::Separator();
        ImGui::TextUnformatted("Quantity of vote simulations : ");
        ImGui::SameLine();
        int32_t typedSimulations = numberOfSimulations;
        if (ImGui::InputInt("##nVotes", &typedSimulations, 1, 10, countFlags))
            TakeSimulationCount(typedSimulations);
        voteHeight = ImGui::GetCursorPosY();
    }
    ImGui::EndChild();
    sectionHeight = std::fmax(generationHeight, voteHeight);
    if (sectionHeight < 1.0f)
        sectionHeight = 110.0f; // both sections clipped away: keep the start height
    ImGui::Columns(1);

    // --- Views of the results ---
    ImGui::Separator();
    ImGui::TextUnformatted("Display type");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(200.0f);
    int view = dataView >= 0 && dataView < 3 ? dataView : VOTE_VIEW_ACCUMULATION;
    const bool viewChanged = ImGui::Combo("##Data view", &view, kDataViewNames, 3);
    dataView = view;
    ImGui::SameLine();
    BUTTON_DESC_t redo;
    redo.label = "Re-do votes";
    redo.flags = BUTTON_BEVEL | BUTTON_PRESSED_ON_CLICK_RELEASE;
    const bool redone = ButtonFromDesc(ui, redo);
    if (redone)
        RedoVotes();
    if (redone || viewChanged)
        RebuildVotePlotState();
    PLOT_STATE& state = VotePlotState();
    state.flags |= PLOT_SHOW_GRID;
    state.flags &= ~PLOT_SHOW_GRIP;

    if (dataView == VOTE_VIEW_DISTRIBUTION) {
        if (datasetStable) {
            DrawCentredTitle(this, ui, "NUMBER OF VOTE SIMULATIONS THAT ELECTED EACH CANDIDATE");
            DrawCentredTitle(this, ui, "(sorted by social welfare)");
            PLOT_BAR_DESC_t bars;
            bars.Init();
            bars.kind = PLOT_BARS;
            bars.valueGetter = ElectedCountValue;
            bars.count = electedCounts.count;
            bars.scaleMin = 0.0f;
            bars.scaleMax = 1.3f * static_cast<float>(largestElectedCount);
            bars.colourCallback = ElectedCountColour;
            bars.labelCallback = ElectedTooltip;
            bars.user = &electedCounts;
            const ImVec2 area = RemainingArea(20.0f, 50.0f);
            bars.graphWidth = area.x;
            bars.graphHeight = area.y;
            PlotEx(ui, bars);
        } else {
            DrawCentredTitle(this, ui, "This graph doesn't mean anything when dataset changes between two vote simulations");
        }
    } else if (dataView == VOTE_VIEW_PARALLEL) {
        DrawCentredTitle(this, ui, "VOTE SIMULATIONS");
        DrawCentredTitle(this, ui,
                         "(Each colored polyline shows the set of paramaters used for a vote simulation and the social "
                         "welfare obtained)");
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + 50.0f);
        state.flags &= ~PLOT_FIT_SPAN_X;
        state.spanX = 9.0f;
        const ImVec2 area = RemainingArea(120.0f, 60.0f);
        state.width = area.x;
        state.height = area.y;
        VOTE_SERIES series;
        series.records = voteRecords.data;
        series.recordCount = voteRecords.count;
        series.axisRanges = axisRanges;
        series.axisCount = axisRanges ? kVoteAxisCount : 0;
        DrawPlot(ui, series, state);
    } else {
        DrawAccumulationView();
    }
}
