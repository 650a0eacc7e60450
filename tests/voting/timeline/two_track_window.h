// A small derived timeline window for the tests: two tracks ("Sine" and
// "Steps") with their own SI value axes, samples every half second from 0 to
// 100 s kept in sample stores, drawn as polylines by the data hook.
#pragma once

#include "voting/timeline/timeline_window.h"

#include <cmath>
#include <vector>

struct TWO_TRACK_WINDOW : TIMELINE_WINDOW {
    static constexpr double kBegin = 0.0;
    static constexpr double kEnd = 100.0;

    SI_PREFIX_FORMATTER axes[2];
    TRACK_DATA data[2];
    int32_t dataDrawn = 0; // frames in which the hook ran

    TWO_TRACK_WINDOW()
    {
        AddTrack("Sine", &axes[0], 0, 0xFF00FF00u);
        AddTrack("Steps", &axes[1], 1, 0xFF00A5FFu);
        for (int i = 0; i <= 200; ++i) {
            const double t = i * 0.5;
            data[0].Add(t, std::sin(t));
            data[1].Add(t, static_cast<double>((i / 20) % 4));
        }
        axes[0].scale = 3.0;
        axes[1].scale = 5.0;
        tracks[1].valueBase = 1.5;
    }

    float ValueToY(const TIMELINE_TRACK& t, double v) const
    {
        const float centre = (t.content.Min.y + t.content.Max.y) * 0.5f;
        return static_cast<float>(centre - (v - t.valueOffset - t.valueBase) * t.content.GetHeight() / t.axis->scale);
    }

    void DrawTrackData(ImGuiContext*, ImDrawList* dl) override
    {
        ++dataDrawn;
        std::vector<TRACK_SAMPLE_t> samples;
        for (int k = 0; k < 2; ++k) {
            TIMELINE_TRACK& t = tracks[k];
            if (!IsTrackShown(t))
                continue;
            data[k].Snapshot(&samples, nullptr, nullptr);
            dl->PushClipRect(t.content.Min, t.content.Max, true);
            std::vector<ImVec2> points;
            for (const TRACK_SAMPLE_t& s : samples) {
                t.WidenRange(s.value);
                points.push_back(ImVec2(TimeToX(s.time), ValueToY(t, s.value)));
            }
            dl->AddPolyline(points.data(), static_cast<int>(points.size()), t.colour, 0, 2.0f);
            dl->PopClipRect();
        }
    }
};
