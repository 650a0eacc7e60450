// The diagnosis window drawn through the UI backend on a GL context (run
// under Xvfb): the level history's bars in their colours (grey, the green
// pre-roll stretch, red while recording), the signal and its transform. The
// frame is kept as artefacts/audio/driver_diagnosis.png beside the test
// program, and its pixels are checked.
#include "../../shell/gui_gl_test.h"

#include "services/audio/diagnosis_window.h"
#include "services/audio/recorder.h"
#include "platform/clock.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

class DiagnosisWindowGl : public GUI_GL_TEST_SIZED<800, 1000> {
protected:
    void SetUp() override
    {
        GUI_GL_TEST_SIZED::SetUp();
        AUDIO::ResetDriverDiagnosisState();
        ASSERT_EQ(recorder.Init(0), 1);
    }
    void TearDown() override
    {
        AUDIO::ResetDriverDiagnosisState();
        GUI_GL_TEST_SIZED::TearDown();
    }

    // One UI frame with the panel in a window covering the target; the
    // plots' frames are kept from the layout the library gives.
    void DrawFrame(int16_t band, bool recording)
    {
        recorder.bandLevel.store(band);
        if (recording)
            recorder.flags.fetch_or(AUDIO::RECORDER_RECORDING);
        else
            recorder.flags.fetch_and(~uint32_t(AUDIO::RECORDER_RECORDING));
        ASSERT_TRUE(gui.NewFrame(input, kWidth, kHeight));
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(static_cast<float>(kWidth), static_cast<float>(kHeight)));
        ImGui::Begin("Audio", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        const ImGuiStyle& style = ImGui::GetStyle();
        const ImVec2 start = ImGui::GetCursorScreenPos();
        const float width = ImGui::GetContentRegionAvail().x - 20.0f;
        AUDIO::DrawDriverDiagnosisWindow(gui.context, &recorder);
        ImGui::End();
        gui.EndFrame();
        for (int i = 0; i < 3; ++i) {
            const float top = start.y + i * (300.0f + style.ItemSpacing.y);
            plots[i] = ImRect(start.x + style.FramePadding.x, top + style.FramePadding.y,
                              start.x + width - style.FramePadding.x, top + 300.0f - style.FramePadding.y);
        }
        DrawAndReadBack();
    }

    // Colour at the middle of history entry i's bar, a few pixels above the
    // plot's bottom.
    uint32_t BarColour(int32_t entry) const
    {
        const ImRect& r = plots[0];
        const float x = r.Min.x + (entry + 0.5f) * r.GetWidth() / AUDIO::kDiagnosisHistoryEntries;
        return RgbAtPixel(static_cast<int32_t>(x), static_cast<int32_t>(r.Max.y) - 3);
    }

    // Pixels of colour rgb (0x00BBGGRR) inside plot i.
    int CountInPlot(int plot, uint32_t rgb) const
    {
        const ImRect& r = plots[plot];
        int n = 0;
        for (int y = static_cast<int>(r.Min.y) + 1; y < static_cast<int>(r.Max.y) - 1; ++y)
            for (int x = static_cast<int>(r.Min.x) + 1; x < static_cast<int>(r.Max.x) - 1; ++x)
                n += RgbAtPixel(x, y) == rgb ? 1 : 0;
        return n;
    }

    AUDIO::RECORDER recorder;
    ImRect plots[3];
};

// 0x00BBGGRR of a packed UI colour (0xAABBGGRR).
uint32_t Rgb(uint32_t packed)
{
    return packed & 0xFFFFFF;
}

TEST_F(DiagnosisWindowGl, ThreePlotsWithThePreRollGreenScreenshot)
{
    // A 1 kHz tone as the last frame: the signal and its transform.
    std::vector<int16_t> tone(1024);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<int16_t>(6000.0 * std::sin(2.0 * M_PI * 1000.0 * i / 44100.0));
    recorder.AnalyseFrame(tone.data(), 1024);

    for (int i = 0; i < 200; ++i)
        DrawFrame(300, false);
    // Entries 0-189 heard long before the start, 190-199 just before it.
    AUDIO::DIAGNOSIS_ENTRY* h = AUDIO::DriverDiagnosisState().history;
    const int64_t now = platform::PerformanceCounter();
    for (int i = 0; i < 200; ++i)
        h[i].time = i < 190 ? now - 10 * platform::PerformanceFrequency() : now;
    for (int i = 0; i < 100; ++i)
        DrawFrame(600, true);
    ASSERT_NE(KeepScreenshot("audio", "driver_diagnosis.png"), "");

    struct { int32_t entry; uint32_t rgb; const char* what; } bars[] = {
        {20, Rgb(AUDIO::kDiagnosisGrey), "not recording"},
        {185, Rgb(AUDIO::kDiagnosisGrey), "older than the pre-roll"},
        {195, Rgb(AUDIO::kDiagnosisGreen), "the pre-roll"},
        {250, Rgb(AUDIO::kDiagnosisRed), "recording"},
    };
    for (const auto& b : bars)
        EXPECT_EQ(BarColour(b.entry), b.rgb) << "entry " << b.entry << ": " << b.what;
    // Entries not written yet have no bar: the frame's background shows.
    const uint32_t background = BarColour(450);
    EXPECT_NE(background, Rgb(AUDIO::kDiagnosisGrey));
    EXPECT_NE(background, Rgb(AUDIO::kDiagnosisRed));

    // Bar heights: 300 and 600 on the scale 0-1000.
    const ImRect& r = plots[0];
    auto topOf = [&](int32_t entry, uint32_t rgb) {
        const int x = static_cast<int>(r.Min.x + (entry + 0.5f) * r.GetWidth() / AUDIO::kDiagnosisHistoryEntries);
        int y = static_cast<int>(r.Max.y) - 3;
        while (y > r.Min.y && RgbAtPixel(x, y - 1) == rgb)
            --y;
        return (r.Max.y - y) / r.GetHeight();
    };
    EXPECT_NEAR(topOf(20, Rgb(AUDIO::kDiagnosisGrey)), 0.3f, 0.02f);
    EXPECT_NEAR(topOf(250, Rgb(AUDIO::kDiagnosisRed)), 0.6f, 0.02f);

    // The signal and its transform draw their bars in the plot colour.
    const uint32_t histogram = Rgb(ImGui::ColorConvertFloat4ToU32(gui.context->Style.Colors[ImGuiCol_PlotHistogram]));
    EXPECT_GT(CountInPlot(1, histogram), 500) << "Signal Buffer";
    EXPECT_GT(CountInPlot(2, histogram), 100) << "Signal FFT";
    EXPECT_EQ(device.gl11.glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace
