// The recorder's analysis of one captured frame (1024 samples at 44100 Hz):
// copies, transform, band and mean levels. The capture callback runs every
// 23 ms; the goal is one frame within 100 us.
#include "services/audio/frame_analysis.h"
#include "services/audio/recorder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

std::vector<int16_t> SpeechLikeFrame()
{
    std::vector<int16_t> frame(AUDIO::kRecorderFrameSamples);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<int16_t>(6000.0 * std::sin(2.0 * M_PI * 220.0 * i / 44100.0) +
                                        2500.0 * std::sin(2.0 * M_PI * 1870.0 * i / 44100.0));
    return frame;
}

void BM_AnalyseFrame(benchmark::State& state)
{
    AUDIO::RECORDER recorder;
    recorder.Init(0);
    const std::vector<int16_t> frame = SpeechLikeFrame();
    for (auto _ : state) {
        recorder.AnalyseFrame(frame.data(), static_cast<int32_t>(frame.size()));
        benchmark::DoNotOptimize(recorder.bandLevel.load());
    }
}
BENCHMARK(BM_AnalyseFrame)->Unit(benchmark::kMicrosecond);

// The whole capture callback in silence after training: analysis, the
// detector's decision and the frame's way into the pre-roll history.
void BM_OnFrameCaptured(benchmark::State& state)
{
    AUDIO::RECORDER recorder;
    recorder.Init(0);
    const std::vector<int16_t> silence(AUDIO::kRecorderFrameSamples, 0);
    for (int i = 0; i < AUDIO::kTrainingFrames; ++i)
        AUDIO::RECORDER::OnFrameCaptured(&recorder.vad, silence.data(), AUDIO::kRecorderFrameSamples, 0);
    for (auto _ : state)
        AUDIO::RECORDER::OnFrameCaptured(&recorder.vad, silence.data(), AUDIO::kRecorderFrameSamples, 0);
}
BENCHMARK(BM_OnFrameCaptured)->Unit(benchmark::kMicrosecond);

} // namespace
