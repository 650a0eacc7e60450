// Timeline window driven frame by frame with the mouse: the empty window's
// text, zooming within its limits, panning that never passes the end time,
// selection zoom with Shift, the separator's double click, the header's close
// button, the view mapping and the track layout.
#include "voting/timeline/timeline_window.h"

#include "timeline_ui_test.h"
#include "two_track_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Plays mouse, wheel and key input into a two-track timeline one UI frame at a time and checks the
// window's fields afterwards. Input is written to Io() first and takes effect in the next Draw().
// The track rectangles that tests aim at come from the frame drawn last, so a test draws before it
// reads them. Frame() clears the wheel after rendering, while the mouse position, buttons and
// modifier keys stay as set until a test changes them. Zooms and fits are animated over
// style.smooth frames, which Run() lets pass.
class TimelineWindow : public TIMELINE_UI_TEST {
protected:
    // One frame of the window inline in the test window.
    void Draw()
    {
        // The end time comes before the begin time in this call.
        Frame([&] { window.DrawWindow(ctx, "Timeline", 0, false, nullptr, TWO_TRACK_WINDOW::kEnd,
                                      TWO_TRACK_WINDOW::kBegin); });
    }
    // Callers pass style.smooth plus one to three frames, so that an animation started earlier has
    // ended before its result is checked.
    void Run(int frames)
    {
        for (int i = 0; i < frames; ++i)
            Draw();
    }

    ImGuiIO& Io() { return ImGui::GetIO(); }
    void MoveTo(ImVec2 p) { Io().MousePos = p; }

    // A drag with a button from a to b in steps frames, then the release.
    void Drag(int button, ImVec2 a, ImVec2 b, int steps = 4)
    {
        // One frame with the button still up brings the mouse to a, so the press in the next frame
        // has no movement mixed into it.
        MoveTo(a);
        Draw();
        Io().MouseDown[button] = true;
        Draw();
        // The fraction ends at exactly 1, so the last move lands on b. A 100-pixel drag in 4 steps
        // moves 25 pixels a frame; with steps = 0 the loop is skipped and the drag becomes a click
        // at a.
        for (int i = 1; i <= steps; ++i) {
            const float f = static_cast<float>(i) / static_cast<float>(steps);
            MoveTo(ImVec2(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f));
            Draw();
        }
        Io().MouseDown[button] = false;
        Draw();
    }

    // Rounded down to whole pixels so that drag distances stay exact. The rectangle is that of the
    // last drawn frame, so a Draw() must come first.
    ImVec2 TimelineCentre(int track) const
    {
        const ImRect& r = window.tracks[track].timeline;
        return ImVec2(std::floor((r.Min.x + r.Max.x) * 0.5f), std::floor((r.Min.y + r.Max.y) * 0.5f));
    }

    TWO_TRACK_WINDOW window;
};

TEST_F(TimelineWindow, EveryTrackHiddenShowsOnlyTheNoAxisText)
{
    Draw();
    EXPECT_EQ(logged.find("Select an Axis to display"), std::string::npos) << "tracks are shown";
    EXPECT_GT(window.dataDrawn, 0);
    for (TIMELINE_TRACK& t : window.tracks)
        t.flags |= TRACK_HIDDEN;
    // Taken before the next frame, because the hook counts itself before it looks at the tracks:
    // the count rises even with both hidden.
    const int drawn = window.dataDrawn;
    Draw();
    EXPECT_NE(logged.find("Select an Axis to display"), std::string::npos);
    for (const TIMELINE_TRACK& t : window.tracks)
        EXPECT_FALSE(window.IsTrackShown(t));
    EXPECT_EQ(window.firstShownTrack, -1);
    EXPECT_EQ(window.dataDrawn, drawn + 1) << "the hook runs, with nothing to draw";
    // A disabled track cannot be shown either.
    window.tracks[0].flags = TRACK_DISABLED;
    // The assignment replaced track 0's flags, so TRACK_HIDDEN is gone from it and TRACK_DISABLED
    // alone keeps it out. Track 1 is still hidden.
    Draw();
    EXPECT_EQ(window.firstShownTrack, -1);
    EXPECT_NE(logged.find("Select an Axis to display"), std::string::npos);
    window.tracks[1].flags = 0;
    Draw();
    // An index into tracks, not a position among the shown ones: with track 0 disabled the answer
    // is 1.
    EXPECT_EQ(window.firstShownTrack, 1);
    EXPECT_EQ(logged.find("Select an Axis to display"), std::string::npos);
}

TEST_F(TimelineWindow, TwoStretchedTracksShareTheHeightBesideTheLegend)
{
    Draw();
    Draw();
    const TIMELINE_TRACK& a = window.tracks[0];
    const TIMELINE_TRACK& b = window.tracks[1];
    ASSERT_TRUE(window.IsTrackShown(a) && window.IsTrackShown(b));
    EXPECT_EQ(a.computedHeight, b.computedHeight);
    EXPECT_EQ(b.whole.Min.y, a.whole.Max.y + 1.0f) << "one pixel of track spacing";
    EXPECT_EQ(a.legend.GetWidth(), 100.0f);
    EXPECT_EQ(a.legend.Min.x, a.timeline.Max.x) << "the legend at the right";
    EXPECT_EQ(window.area.Min.y, window.scaleBand.Max.y + 1.0f) << "tracks below the 20-pixel scale band";
    // The area ends where the timeline does, so the legend's 100 pixels lie outside it and take no
    // part in the mapping of time to x.
    EXPECT_EQ(window.area.Max.x, a.timeline.Max.x);
}

TEST_F(TimelineWindow, TheViewIsAnchoredAtTheEndTime)
{
    Draw();
    EXPECT_FLOAT_EQ(window.TimeToX(TWO_TRACK_WINDOW::kEnd), window.area.Max.x) << "offset 0: the end at the right";
    // The scale is in seconds per pixel: at 0.001, 100 pixels left of the right edge is 0.1 s
    // before the end.
    const double scale = window.style.timeAxis.scale;
    EXPECT_FLOAT_EQ(window.TimeToX(TWO_TRACK_WINDOW::kEnd - 100.0 * scale), window.area.Max.x - 100.0f);
    // Inverting mirrors the mapping inside the area, so the same earlier time is now 100 pixels to
    // the right of the left edge.
    window.style.invertX = 1;
    Draw();
    EXPECT_FLOAT_EQ(window.TimeToX(TWO_TRACK_WINDOW::kEnd), window.area.Min.x) << "inverted: the end at the left";
    EXPECT_FLOAT_EQ(window.TimeToX(TWO_TRACK_WINDOW::kEnd - 100.0 * scale), window.area.Min.x + 100.0f);
}

TEST_F(TimelineWindow, ZoomingStopsAtItsLimits)
{
    Draw();
    // The wheel acts on the track under the mouse, so the pointer must rest on one before the
    // first notch.
    MoveTo(TimelineCentre(0));
    Draw();
    const double width = window.tracks[0].timeline.GetWidth();
    const double range = TWO_TRACK_WINDOW::kEnd - TWO_TRACK_WINDOW::kBegin;
    // Out: until the whole range would fit in 1 % of the width.
    for (int i = 0; i < 80; ++i) {
        // Set again in each pass because the fixture zeroes the wheel after a frame; one pass is
        // one notch.
        Io().MouseWheel = -1.0f;
        Draw();
    }
    // The two checks below bracket the limit. With a 500-pixel track the range must keep more than
    // 5 pixels, so the scale stays under 20; from 0.001, at a factor of 4/3 a notch, that takes
    // about 34 notches, well within the 80.
    const double out = window.style.timeAxis.scale;
    EXPECT_GT(range / out, 0.01 * width) << "the last step out was taken";
    EXPECT_LE(range / (out * 4.0 / 3.0), 0.01 * width) << "the next one is refused";
    EXPECT_LE(window.offset, 0.0);
    // In: held at the minimum scale.
    window.style.timeAxis.minimumScale = 1e-4;
    // From a scale near 20, at a factor of 0.75 a notch, 1e-4 is reached after about 43 notches;
    // the others push against the limit.
    for (int i = 0; i < 120; ++i) {
        Io().MouseWheel = 1.0f;
        Draw();
    }
    // Compared exactly: the scale is set to the minimum itself, not left at the last step above
    // it.
    EXPECT_EQ(window.style.timeAxis.scale, 1e-4);
    EXPECT_LE(window.offset, 0.0);
}

TEST_F(TimelineWindow, WheelZoomKeepsTheTimeUnderTheMouse)
{
    Draw();
    // Scrolled back a little so that the anchor is outside the dead zones.
    window.style.timeAxis.scale = 0.01;
    // The offset is in seconds, so the right edge now shows 60 s.
    window.offset = -40.0;
    const ImVec2 at = TimelineCentre(0);
    MoveTo(at);
    Draw();
    const double before = window.cursorTime;
    Io().MouseWheel = 1.0f;
    Draw();
    EXPECT_DOUBLE_EQ(window.style.timeAxis.scale, 0.0075);
    // A frame without the wheel, so that cursorTime is taken with the new scale and offset. For a
    // mouse 250 pixels from the right edge, 60 - 2.5 = 57.5 s must stay under it; at 0.0075 that
    // needs the offset to move by -0.625.
    Draw();
    EXPECT_NEAR(window.cursorTime, before, 1e-9);
}

TEST_F(TimelineWindow, CtrlWheelScalesTheTrackValuesOnly)
{
    Draw();
    MoveTo(TimelineCentre(1));
    Draw();
    const double time = window.style.timeAxis.scale;
    struct {
        float wheel;
        double factor;
    } cases[] = {{1.0f, 0.75}, {-1.0f, 4.0 / 3.0}};
    // Stays down for both cases, since the fixture resets the wheel but not the modifiers.
    Io().KeyCtrl = true;
    for (const auto& c : cases) {
        // Read anew in each pass, as the second case starts from the first one's result: 5 goes to
        // 3.75 and back to 5.
        const double before = window.axes[1].scale, other = window.axes[0].scale;
        Io().MouseWheel = c.wheel;
        Draw();
        EXPECT_DOUBLE_EQ(window.axes[1].scale, before * c.factor) << "wheel " << c.wheel;
        EXPECT_EQ(window.axes[0].scale, other) << "the other track keeps its scale";
        EXPECT_EQ(window.style.timeAxis.scale, time) << "the time axis keeps its scale";
    }
    Io().KeyCtrl = false;
}

TEST_F(TimelineWindow, ScrollBarFollowsTheOffset)
{
    window.style.timeAxis.scale = 0.01; // a few seconds of the 100 in view
    Draw();
    Draw();
    ImGuiWindow* child = nullptr;
    // The library builds a child window's full name from its parent's name and an id, so the child
    // is found by a part of its name.
    for (ImGuiWindow* w : ctx->Windows)
        if (std::string(w->Name).find("ScrollableTimelines") != std::string::npos)
            child = w;
    ASSERT_NE(child, nullptr);
    ASSERT_GT(child->ScrollMax.x, 0.0f) << "the range is wider than the view";
    // The lowest offset the view can scroll to, negative because offsets run back from the end
    // time.
    const double extent = window.GetScrollExtent();
    ASSERT_LT(extent, 0.0);
    struct {
        const char* name;
        double offset;
        float ratio; // of the scroll range
    } cases[] = {{"at the end: scrolled fully right", 0.0, 1.0f},
                 {"fully back: scrolled left", extent, 0.0f},
                 {"half way", extent * 0.5, 0.5f}};
    for (const auto& c : cases) {
        window.offset = c.offset;
        // Two frames, since the library applies a requested scroll position when the window next
        // begins.
        Draw();
        Draw();
        EXPECT_NEAR(child->Scroll.x, c.ratio * child->ScrollMax.x, 1.0f) << c.name;
        // One pixel is worth 0.01 s at this scale, so an offset recomputed from a bar position
        // rounded to pixels would miss this tolerance.
        EXPECT_NEAR(window.offset, c.offset, 1e-9) << c.name << ": the view stays";
    }
}

TEST_F(TimelineWindow, PanningNeverPassesTheEndTime)
{
    Draw();
    const double scale = window.style.timeAxis.scale;
    const ImVec2 c = TimelineCentre(0);
    // Dragging the content to the left would show times after the end.
    Drag(0, c, ImVec2(c.x - 120.0f, c.y));
    // The drag would give +120 pixels' worth of time; the offset is held at exactly 0.
    EXPECT_EQ(window.offset, 0.0);
    // Dragging it right scrolls back by the dragged pixels.
    Drag(0, c, ImVec2(c.x + 100.0f, c.y));
    EXPECT_NEAR(window.offset, -100.0 * scale, 1e-9);
    // From 100 pixels back, 300 to the left would end 200 pixels past the end time, so the offset
    // stops at 0 again.
    Drag(0, c, ImVec2(c.x - 300.0f, c.y));
    EXPECT_EQ(window.offset, 0.0);
    EXPECT_EQ(window.pannedTrack, -1) << "released";
}

TEST_F(TimelineWindow, ShiftSelectionZoomsEvenWithoutZoomOnSelection)
{
    Draw();
    // At 0.05 s a pixel the 200 pixels from a to b select 10 s; on a 500-pixel track the zoom
    // would then end at a scale of 0.02.
    window.style.timeAxis.scale = 0.05;
    Draw();
    const ImVec2 c = TimelineCentre(1);
    const ImVec2 a(c.x - 150.0f, c.y), b(c.x + 50.0f, c.y);
    ASSERT_EQ(window.style.zoomOnSelectionX, 0);

    Drag(1, a, b); // no Shift: only a selection
    // Waits as long as a zoom would take, so that one started by mistake would show in the scale.
    Run(window.style.smooth + 2);
    EXPECT_EQ(window.style.timeAxis.scale, 0.05);
    EXPECT_EQ(window.selectionState, 0);

    Io().KeyShift = true;
    Drag(1, a, b);
    // Let go after the drag has returned, so Shift is still down in the frame that sees the button
    // released.
    Io().KeyShift = false;
    // Kept before the animation runs, to be compared with the view it ends in.
    const double start = window.selectionStart, end = window.selectionEnd;
    EXPECT_LT(start, end);
    Run(window.style.smooth + 2);
    const double width = window.tracks[0].timeline.GetWidth();
    EXPECT_NEAR(window.style.timeAxis.scale, (end - start) / width, 1e-9);
    EXPECT_NEAR(window.TimeToX(start), window.area.Min.x, 0.01) << "the selection fills the track";
    EXPECT_NEAR(window.TimeToX(end), window.area.Max.x, 0.01);
    EXPECT_EQ(window.selectionState, 0) << "over once the animation ends";
}

TEST_F(TimelineWindow, ZoomToSpansTheInterval)
{
    Draw();
    struct {
        double a, b;
    } cases[] = {{90.0, 95.0}, {0.0, 100.0}, {99.9, 100.0}, {10.0, 10.5}};
    // The view is not reset between cases, so each zoom starts from the one before. For 90 to 95 s
    // the offset must end at -5; for the two intervals that end at 100 s it must end at 0.
    for (const auto& c : cases) {
        window.ZoomTo(c.a, c.b);
        Run(window.style.smooth + 1);
        EXPECT_NEAR(window.TimeToX(c.a), window.area.Min.x, 0.01) << c.a << ".." << c.b;
        EXPECT_NEAR(window.TimeToX(c.b), window.area.Max.x, 0.01) << c.a << ".." << c.b;
        EXPECT_LE(window.offset, 0.0);
    }
}

TEST_F(TimelineWindow, RightDoubleClickOnTheSeparatorStretchesTheTrack)
{
    window.tracks[0].height = 60.0f;
    Draw();
    Draw();
    EXPECT_EQ(window.tracks[0].computedHeight, 60.0f);
    // A copy, because the double click changes the layout the rectangle comes from.
    const ImRect s = window.tracks[0].separator;
    MoveTo(ImVec2(std::floor((s.Min.x + s.Max.x) * 0.5f), s.Min.y));
    Draw();
    // The second press follows the first by two frames, about 33 ms at the fixture's frame time,
    // which is inside the library's default double-click time.
    for (int click = 0; click < 2; ++click) {
        Io().MouseDown[1] = true;
        Draw();
        Io().MouseDown[1] = false;
        Draw();
    }
    EXPECT_EQ(window.tracks[0].height, TRACK_HEIGHT_STRETCHED);
    // The click changes the stored height; computedHeight follows when the next frame is laid out.
    Draw();
    EXPECT_EQ(window.tracks[0].computedHeight, window.tracks[1].computedHeight) << "its share of the free height";
}

TEST_F(TimelineWindow, LeftDragOnTheSeparatorResizesTheTrack)
{
    Draw();
    Draw();
    const ImRect s = window.tracks[0].separator;
    // The height follows the mouse's distance from the track's top, so both drag targets are
    // measured from here.
    const float top = window.tracks[0].whole.Min.y;
    const ImVec2 at(std::floor((s.Min.x + s.Max.x) * 0.5f), s.Min.y);
    Drag(0, at, ImVec2(at.x, top + 40.0f));
    EXPECT_EQ(window.tracks[0].height, 40.0f);
    EXPECT_EQ(window.offset, 0.0) << "resizing does not pan";
    // Grabs the separator where the first drag left it. The target lies 30 pixels above the top,
    // which would mean a height of -30.
    Drag(0, ImVec2(at.x, top + 40.0f), ImVec2(at.x, top - 30.0f));
    EXPECT_EQ(window.tracks[0].height, 0.0f) << "never negative";
    Draw();
    EXPECT_EQ(window.tracks[0].computedHeight, window.style.minHeight) << "raised to the minimum height";
}

TEST_F(TimelineWindow, HeaderCloseButtonHidesTheTrack)
{
    Draw();
    Draw();
    const ImRect legend = window.tracks[1].legend;
    // The button is aimed at half a font height plus one pixel from the legend's right and top
    // edges: 7.5 pixels with a 13-pixel font.
    const float r = ImGui::GetFontSize() * 0.5f;
    const ImVec2 close(legend.Max.x - r - 1.0f, legend.Min.y + r + 1.0f);
    MoveTo(close);
    Draw();
    // Hover, press and release each get their own frame, as the library's buttons act on a release
    // over the item that was pressed.
    Io().MouseDown[0] = true;
    Draw();
    Io().MouseDown[0] = false;
    Draw();
    EXPECT_TRUE(window.tracks[1].flags & TRACK_HIDDEN);
    EXPECT_FALSE(window.tracks[0].flags & TRACK_HIDDEN);
    EXPECT_TRUE(window.redrawRequested);
}

TEST_F(TimelineWindow, AutoZoomYFitsTheData)
{
    window.style.autoZoomY = 1;
    window.tracks[1].flags |= TRACK_AUTO_FIT;
    // The data hook reports the values through WidenRange while it draws, so the range is known
    // only after a drawn frame; the other frames let the fit's animation end.
    Run(window.style.smooth + 3);
    const TIMELINE_TRACK& t = window.tracks[1];
    // Steps go 0..3: the scale is 2 x the power of ten of 3, the centre 1.5.
    EXPECT_NEAR(t.axis->scale, 2.0, 1e-9);
    // ValueToY subtracts this sum, so it is the value at the middle of the track's height.
    EXPECT_NEAR(t.valueOffset + t.valueBase, 1.5, 1e-9);
    EXPECT_TRUE(t.flags & TRACK_MARGINS);
}

TEST(TrackData, ClearResetsTheTimesAndRecords)
{
    TRACK_DATA data;
    // Added out of time order on purpose: the first and last times are the least and greatest
    // seen, not those of the first and last call.
    data.Add(3.0, 1.0);
    data.Add(1.0, 2.0);
    data.Add(2.0, 3.0);
    EXPECT_EQ(data.firstTime, 1.0);
    EXPECT_EQ(data.lastTime, 3.0);
    EXPECT_EQ(data.records.size(), 3u);
    data.Clear();
    EXPECT_EQ(data.firstTime, -1.0);
    EXPECT_EQ(data.lastTime, -1.0);
    EXPECT_TRUE(data.records.empty());
    EXPECT_EQ(data.lock, 0) << "released";
}

TEST(TimelineStyle, DefaultsAndTimeLabels)
{
    TIMELINE_WINDOW w;
    EXPECT_EQ(w.style.timeAxis.scale, 0.001);
    EXPECT_EQ(w.style.timeAxis.unitCount, kDurationUnitCount);
    EXPECT_EQ(w.offset, 0.0);
    // The start value is the greatest finite float held in a double.
    EXPECT_EQ(w.beginTime, 3.4028234663852886e38);
    // A duration of exactly one unit is written in the next smaller one, so 1 s reads 1000.00ms.
    // The micro sign is the single byte 0xB5, not a UTF-8 pair.
    struct {
        double duration;
        const char* label;
    } cases[] = {{1.0, "1000.00ms"}, {0.001, "1000.00\xB5s"}, {90.0, "1.50min"}, {2.5e-9, "2.50ns"}};
    for (const auto& c : cases) {
        char label[64];
        w.FormatTimeLabel(label, sizeof(label), c.duration);
        EXPECT_STREQ(label, c.label) << c.duration;
    }
}

} // namespace
