// The recorder's capture callback: frame analysis, the voice-activity
// decision (push-to-talk key or adaptive noise floor) and the hand-over of
// each frame to the recording or to the pre-roll history.
//
// The noise floor trains on the first 20 detection-mode frames by summing
// level + 40 (a sum, not a mean: the first start threshold is 2.5 times that
// sum, 2000 in silence, and decays as the floor moves 1/20 of the way toward
// each quiet frame's level + 40). A recording starts on the frame whose band
// level exceeds 2.5 x floor and ends on the 31st consecutive frame below the
// floor (about 0.72 s).
//
// Index of this file:
// [SECTION] Capture callback
// [SECTION] Analysis
// [SECTION] Voice activity
// [SECTION] Frame copy for display
#include "services/audio/recorder.h"

#include "services/audio/audio_in.h"
#include "services/audio/frame_analysis.h"
#include "platform/key_state.h"

#include <cstring>

namespace AUDIO {

//-------------------------------------------------------------------------
// [SECTION] Capture callback
//-------------------------------------------------------------------------

void RECORDER::OnFrameCaptured(void* state, const int16_t* samples, uint32_t count, uint32_t)
{
    VAD_STATE* vad = static_cast<VAD_STATE*>(state);
    RECORDER* r = vad ? vad->recorder : nullptr;
    if (!r || !samples || count == 0 || count > 0x7FFFFFFFu)
        return;
    if (!r->IsAllowed())
        return; // neither analysed nor written: the levels keep their last values
    const int32_t n = static_cast<int32_t>(count);
    r->AnalyseFrame(samples, n);
    bool written = false;
    if (r->UpdateVoiceActivity(*vad)) {
        r->WriteSamples(samples, n);
        r->flags.fetch_or(RECORDER_RECORDING);
        written = true;
    }
    if (vad->active == 0 && r->IsRecording())
        r->StopRecording();
    // Every frame heard outside a recording may become the next one's pre-roll.
    if (!written && !r->IsRecording())
        r->history.Push(samples, n);
}

//-------------------------------------------------------------------------
// [SECTION] Analysis
//-------------------------------------------------------------------------

void RECORDER::AnalyseFrame(const int16_t* samples, int32_t n)
{
    const int32_t m = n < kAnalysisBufferSamples ? n : kAnalysisBufferSamples;
    std::memcpy(signalCopy, samples, static_cast<size_t>(m) * sizeof(int16_t));
    std::memcpy(transformedCopy, samples, static_cast<size_t>(m) * sizeof(int16_t));
    FftInt16(transformedCopy, m);
    bandLevel.store(static_cast<int16_t>(BandLevel(transformedCopy, m, kBandThreshold)));
    meanLevel.store(static_cast<int16_t>(MeanAbsLevel(samples, m)));
    frameSampleCount.store(m);
}

//-------------------------------------------------------------------------
// [SECTION] Voice activity
//-------------------------------------------------------------------------

int RECORDER::UpdateVoiceActivity(VAD_STATE& state)
{
    const int32_t level = bandLevel.load();
    if (const uint32_t key = pushToTalkKey.load()) {
        // Frame for frame with the key; the detector is left alone.
        state.active = platform::IsVirtualKeyDown(key) ? 1 : 0;
        return state.active;
    }
    if (state.trainingFrames < kTrainingFrames) {
        UpdateNoiseFloor(state, level);
        return state.active;
    }
    if (IsRecording() && level < state.noiseFloor) {
        if (state.quietFrames++ >= kQuietFrameLimit) {
            state.active = 0;
            RecorderLog("Recording auto-Stoped\n");
        }
    } else if (!IsRecording() && static_cast<double>(state.noiseFloor) * 2.5 < static_cast<double>(level)) {
        state.active = 1;
        // A recording that starts right on the frame after the previous one
        // ended would inherit its full quiet count and end on its first quiet
        // frame: every recording starts counting afresh.
        state.quietFrames = 0;
    } else {
        // Also loud frames during a recording: they reset the quiet count and
        // pull the floor up.
        UpdateNoiseFloor(state, level);
    }
    return state.active;
}

int RECORDER::UpdateNoiseFloor(VAD_STATE& state, int32_t level)
{
    state.quietFrames = 0;
    const int32_t v = level + 40;
    if (state.trainingFrames < kTrainingFrames) {
        state.noiseFloor += v;
        return ++state.trainingFrames == kTrainingFrames ? 1 : 0;
    }
    state.noiseFloor = (state.noiseFloor * 19 + v) / 20;
    return 0;
}

//-------------------------------------------------------------------------
// [SECTION] Frame copy for display
//-------------------------------------------------------------------------

int32_t RECORDER::CopyFrame(int16_t* signal, int16_t* transformed)
{
    // The capture callback writes the buffers under the device's lock. The
    // device stays open until the recorder is destroyed, which no drawing
    // overlaps.
    AudioIn* open = device.load();
    CS_GUARD guard(open ? AudioIn_GetLock(open) : nullptr);
    int32_t n = frameSampleCount.load();
    if (n < 0)
        n = 0;
    if (n > kAnalysisBufferSamples)
        n = kAnalysisBufferSamples;
    if (signal)
        std::memcpy(signal, signalCopy, static_cast<size_t>(n) * sizeof(int16_t));
    if (transformed)
        std::memcpy(transformed, transformedCopy, static_cast<size_t>(n) * sizeof(int16_t));
    return n;
}

} // namespace AUDIO
