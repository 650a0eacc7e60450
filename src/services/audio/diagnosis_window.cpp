// The audio driver diagnosis window: history update, pre-roll marking and the
// three bar plots (the program's PlotEx).
//
// The recorder's levels and flags are atomics; its two frame buffers are
// copied under the capture lock (RECORDER::CopyFrame), so a plot never shows
// a frame half replaced. The process-wide history needs no lock of its own:
// panels are drawn inside UI frames, which the UI backend runs one at a time
// under its process-wide context lock.
//
// Index of this file:
// [SECTION] State
// [SECTION] Plot getters
// [SECTION] Panel
#include "services/audio/diagnosis_window.h"

#include "services/audio/recorder.h"
#include "shell/ui/gui_backend.h"
#include "shell/ui/plot_ex.h"
#include "platform/clock.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <new>

namespace AUDIO {

//-------------------------------------------------------------------------
// [SECTION] State
//-------------------------------------------------------------------------

namespace {

DIAGNOSIS_STATE g_state;

// The frame shown: copies of the recorder's buffers, made once per panel.
struct FRAME_COPY {
    int16_t signal[kAnalysisBufferSamples];
    int16_t transformed[kAnalysisBufferSamples];
    int32_t count;
};
FRAME_COPY g_frame;

bool EnsureHistory()
{
    if (g_state.history)
        return true;
    DIAGNOSIS_ENTRY* history = new (std::nothrow) DIAGNOSIS_ENTRY[kDiagnosisHistoryEntries];
    if (!history)
        return false;
    for (int32_t i = 0; i < kDiagnosisHistoryEntries; ++i)
        history[i] = DIAGNOSIS_ENTRY{0.0f, 0, 0, 0, kDiagnosisGrey, 0};
    g_state.history = history;
    return true;
}

void UpdateHistory(const RECORDER& recorder)
{
    DIAGNOSIS_ENTRY& entry = g_state.history[g_state.writeIndex];
    entry.preRollTime = recorder.preRollTime;
    entry.analysisWindow = recorder.analysisWindow;
    entry.meanLevel = recorder.meanLevel.load();
    entry.bandLevel = recorder.bandLevel.load();
    if (entry.meanLevel > g_state.largestMean)
        g_state.largestMean = entry.meanLevel;
    const bool recording = recorder.IsRecording();
    entry.colour = recording ? kDiagnosisRed : kDiagnosisGrey;
    entry.time = platform::PerformanceCounter();
    if (recording && !g_state.wasRecording) {
        // The stretch just before the start: the pre-roll the file begins
        // with. The walk stops at the block's first entry (no wrap).
        const double frequency = static_cast<double>(platform::PerformanceFrequency());
        for (int32_t i = g_state.writeIndex - 1; i >= 0; --i) {
            DIAGNOSIS_ENTRY& older = g_state.history[i];
            if (static_cast<double>(entry.time - older.time) / frequency >= recorder.preRollTime)
                break;
            older.colour = kDiagnosisGreen;
        }
    }
    g_state.wasRecording = recording ? 1 : 0;
}

//-------------------------------------------------------------------------
// [SECTION] Plot getters
//-------------------------------------------------------------------------

float EntryBandLevel(void*, int32_t index)
{
    return static_cast<float>(g_state.history[index].bandLevel);
}

const uint32_t* EntryColour(uint32_t*, void*, int32_t index)
{
    return &g_state.history[index].colour;
}

float SampleOf(void* buffer, int32_t index)
{
    return static_cast<float>(static_cast<const int16_t*>(buffer)[index]);
}

void Plot(const char* caption, PLOT_VALUE_GETTER getter, void* data, int32_t count, float minimum, float maximum,
          float width, PLOT_COLOUR_CALLBACK colour = nullptr)
{
    PLOT_BAR_DESC_t desc;
    desc.kind = PLOT_BARS;
    // No label beside the plot: the caption is its overlay.
    desc.valueGetter = getter;
    desc.user = data;
    desc.count = count;
    desc.overlay = caption;
    desc.scaleMin = minimum;
    desc.scaleMax = maximum;
    desc.graphWidth = width;
    desc.graphHeight = 300.0f;
    desc.colourCallback = colour;
    PlotEx(nullptr, desc);
}

} // namespace

DIAGNOSIS_STATE& DriverDiagnosisState()
{
    return g_state;
}

void ResetDriverDiagnosisState()
{
    delete[] g_state.history;
    g_state = DIAGNOSIS_STATE();
}

//-------------------------------------------------------------------------
// [SECTION] Panel
//-------------------------------------------------------------------------

void DrawDriverDiagnosisWindow(ImGuiContext* ctx, RECORDER* recorder)
{
    ImGuiContext* previous = ImGui::GetCurrentContext();
    if (ctx)
        ImGui::SetCurrentContext(ctx);
    if (!ImGui::GetCurrentContext())
        return;
    // Outside any window of the caller the library's implicit fallback
    // window is current: the panel then opens its own.
    const ImGuiWindow* current = GImGui->CurrentWindow;
    const bool ownWindow = !current || current->IsFallbackWindow;
    if (ownWindow) {
        // The plots take the window's width, so the window cannot take
        // theirs: fitted to its content it would shrink at every frame. It
        // starts as wide as a readable history, its height fitted to the
        // plots; the user's resizing is kept afterwards.
        ImGui::SetNextWindowSize(ImVec2(kDiagnosisWindowWidth, 0.0f), ImGuiCond_FirstUseEver);
        ImGui::Begin("AUDIO::Driver Diagnosis Window");
    }

    if (!recorder) {
        ImGui::TextUnformatted(UiText("Pas de driver audio autoris\xE9..."));
    } else if (EnsureHistory()) {
        if (!g_state.paused)
            UpdateHistory(*recorder);
        if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Space), false))
            g_state.paused = !g_state.paused;
        g_frame.count = recorder->CopyFrame(g_frame.signal, g_frame.transformed);

        const float width = ImGui::GetContentRegionAvail().x - 20.0f;
        Plot("Puissance RMS", EntryBandLevel, nullptr, kDiagnosisHistoryEntries, 0.0f, 1000.0f, width, EntryColour);
        Plot("Signal Buffer", SampleOf, g_frame.signal, g_frame.count, -g_state.largestMean, g_state.largestMean,
             width);
        Plot("Signal FFT", SampleOf, g_frame.transformed, g_frame.count / 2, 0.0f, 3000.0f, width);
        // The index moves on each drawn frame, also while paused.
        g_state.writeIndex = (g_state.writeIndex + 1) % kDiagnosisHistoryEntries;
    }

    if (ownWindow)
        ImGui::End();
    if (ctx)
        ImGui::SetCurrentContext(previous);
}

} // namespace AUDIO
