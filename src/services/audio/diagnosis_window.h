// The audio driver diagnosis window: what the recorder hears, as a scrolling
// history of the detection level of the last 512 drawn frames (grey while not
// recording, red while recording, green for the pre-roll stretch before a
// recording), and the current frame's signal and transformed signal.
//
// The history and its state are process-wide: every panel shares them. The
// history advances once per drawn frame of the panel, not per audio frame.
#pragma once

#include <cstdint>

struct ImGuiContext;

namespace AUDIO {

struct RECORDER;

constexpr int32_t kDiagnosisHistoryEntries = 512;
// The width the panel's own window starts at: a pixel per history entry for
// the level plot, beside the plots' margin, the window's padding and a
// vertical scroll bar (the three plots are taller than most screens).
constexpr float kDiagnosisWindowWidth = 600.0f;
// Packed UI colours (alpha in the top byte, red in the low byte).
constexpr uint32_t kDiagnosisGrey = 0xFF888888;
constexpr uint32_t kDiagnosisRed = 0xFF0000FF;
constexpr uint32_t kDiagnosisGreen = 0xFF66FF66;

// One history entry: the recorder's leading fields when the frame was drawn,
// its colour and its performance-counter time.
struct DIAGNOSIS_ENTRY {
    float preRollTime;
    uint32_t analysisWindow;
    int16_t meanLevel;
    int16_t bandLevel;
    uint32_t colour;
    int64_t time;
};

struct DIAGNOSIS_STATE {
    DIAGNOSIS_ENTRY* history = nullptr; // made on first use with a recorder
    int32_t writeIndex = 0;
    float largestMean = 0.0f;
    int32_t wasRecording = 0;
    int32_t paused = 0;
};

// Draws the panel into the current window, or into its own window
// "AUDIO::Driver Diagnosis Window" when the caller has none open. Without a
// recorder it shows only "Pas de driver audio autoris\xE9...".
void DrawDriverDiagnosisWindow(ImGuiContext* ctx, RECORDER* recorder);

// The process-wide state (for the panel's tests, which may also age entries).
DIAGNOSIS_STATE& DriverDiagnosisState();
// Back to the state before the first panel: no history, index 0, no pause.
void ResetDriverDiagnosisState();

} // namespace AUDIO
