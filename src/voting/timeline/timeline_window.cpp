// Timeline window: style defaults, the sample store, the frame of the widget
// (input, animations, layout, legend) and its menus (see timeline_window.h).
//
// Index of this file:
// [SECTION] Style and sample store
// [SECTION] Window and contents
// [SECTION] View mapping
// [SECTION] Frame
// [SECTION] Layout and drawing
// [SECTION] Menus
#include "voting/timeline/timeline_window.h"

#include "voting/timeline/graduated_axis.h"

#include "core/crc32.h"
#include "core/spin_lock.h"
#include "shell/ui/gui_backend.h"
#include "shell/ui/param_widgets.h"
#include "shell/ui/title_bar_buttons.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Only the top byte is replaced. alpha must stay within 0 to 255, as higher bits would be shifted
// out.
uint32_t WithAlpha(uint32_t colour, uint32_t alpha) { return (colour & 0x00FFFFFFu) | (alpha << 24); }

ImVec2 Vec(float x, float y) { return ImVec2(x, y); }

// The right and bottom edges are excluded, so a pixel on the border of two adjoining rectangles
// belongs to one of them only. An empty rectangle, such as the legend when none is drawn, contains
// nothing.
bool Contains(const ImRect& r, ImVec2 p) { return p.x >= r.Min.x && p.y >= r.Min.y && p.x < r.Max.x && p.y < r.Max.y; }

// The label every empty timeline shows.
const char* const kNoTrackText = "Select an Axis to display";

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Style and sample store
//-------------------------------------------------------------------------

void TIMELINE_STYLE::SetDefaults()
{
    flags = TIMELINE_HAS_MENU_BAR;
    textSize = 13.0f;
    legendWidth = 100;
    // DrawLegend fits the legend's width to its content only when the minimum is 1 or more, so -1
    // keeps legendWidth fixed. A negative maximum means no upper limit.
    minLegendWidth = -1;
    maxLegendWidth = -1;
    textPadding = 10;
    rightMargin = 50;
    minStretchedHeight = 20.0f;
    minHeight = 20.0f;
    reservedSizes[0] = reservedSizes[1] = 120.0f;
    deadZoomPortion = 0.1f;
    reservedInt = 20;
    trackSpacing = 1;
    invertX = 0;
    drawLegend = 1;
    legendAtLeft = 0;
    legendOverTimeline = 1;
    drawScaleX = 1;
    drawScaleY = 1;
    reservedFloat = 0.36f;
    autoZoomY = 0;
    zoomOnSelectionX = 0;
    zoomOnSelectionY = 0;
    showScrollbars = 1;
    yMargin = 0;
    // Length of the zoom animations in frames.
    smooth = 5;
    legendOnlyResizeHandle = 0;
    timeBandColour = 0x80FFFFFFu;
    separatorColour = 0xFF000000u;
    legendLineColour = 0x0DFFFFFFu;
    labelBoxColour = 0xDD333333u;
    reservedColour = 0x80404040u;
    scaleBandColour = 0xFF1A1A1Au;
    scaleTextColour = 0xFFFFFFFFu;
    axisColour = 0xFFFFFFFFu;
    selectionRect = ImRect(0.0f, 0.0f, 0.0f, 0.0f);
    timeAxis.SetUnits(DURATION_UNITS, kDurationUnitCount);
    // One millisecond per pixel: a timeline 1000 pixels wide shows one second.
    timeAxis.Reset(0.001);
}

// Samples are kept in the order they arrive, not sorted by time. Only firstTime and lastTime
// follow the smallest and largest time.
void TRACK_DATA::Add(double time, double value)
{
    SPIN_GUARD guard(&lock);
    // The test for an empty store is needed because Clear leaves both times at -1. Without it a
    // first sample at time 5 would leave firstTime at -1.
    if (records.empty() || time < firstTime)
        firstTime = time;
    if (records.empty() || time > lastTime)
        lastTime = time;
    records.push_back({time, value});
}

void TRACK_DATA::Clear()
{
    // The same lock as in Add and Snapshot, so no reader gets samples from before the clear with
    // times from after it.
    SPIN_GUARD guard(&lock);
    firstTime = -1.0;
    lastTime = -1.0;
    records.clear();
}

// Samples and their time range are copied under one hold of the lock, so they belong together, and
// the caller can then work on the copy without blocking Add. Each output may be null. For an empty
// store both times are -1.
void TRACK_DATA::Snapshot(std::vector<TRACK_SAMPLE_t>* out, double* first, double* last)
{
    SPIN_GUARD guard(&lock);
    if (out)
        *out = records;
    if (first)
        *first = firstTime;
    if (last)
        *last = lastTime;
}

//-------------------------------------------------------------------------
// [SECTION] Window and contents
//-------------------------------------------------------------------------

TIMELINE_WINDOW::TIMELINE_WINDOW() = default;

// The returned index is the track's position in tracks. firstShownTrack, hoveredTrack, pannedTrack
// and resizedTrack hold the same kind of index, so reordering or removing tracks changes what they
// refer to.
int32_t TIMELINE_WINDOW::AddTrack(const char* name, TIMELINE_AXIS* axis, uintptr_t value, uint32_t colour)
{
    TIMELINE_TRACK track;
    track.name = name;
    track.nameId = name ? Crc32(name) : 0;
    track.axis = axis;
    track.value = value;
    track.colour = colour;
    tracks.push_back(track);
    return static_cast<int32_t>(tracks.size()) - 1;
}

bool TIMELINE_WINDOW::DrawWindow(ImGuiContext* ctx, const char* title, ImGuiWindowFlags flags, bool asWindow,
                                 bool* open, double end, double begin)
{
    if (!ctx || !title)
        return false;
    // Collects menu, legend and header changes over this one call and is handed back as the
    // result.
    menuChanged_ = false;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, Vec(0.0f, 0.0f));
    if (asWindow) {
        // The style alone decides about the menu bar, so a menu bar flag from the caller is
        // dropped first.
        flags &= ~ImGuiWindowFlags_MenuBar;
        if (style.flags & TIMELINE_HAS_MENU_BAR)
            flags |= ImGuiWindowFlags_MenuBar;
        // The widget takes the wheel and scrolls its own way.
        flags |= ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
        const bool shown = BeginTitledWindow(title, open, flags);
        // The close button can clear *open during the begin call, in which case the contents are
        // skipped for this frame.
        if (shown && (!open || *open))
            DrawContents(ctx, end, begin, 0);
        // Dear ImGui requires End after Begin even when the window is collapsed or closed, so this
        // stands outside the condition.
        ImGui::End();
    } else {
        // When embedded in another window, the ID derived from the title tells DrawContents to
        // open a child region. The 0 passed above makes it draw straight into the current window.
        DrawContents(ctx, end, begin, ImGui::GetID(title));
    }
    ImGui::PopStyleVar();
    return menuChanged_;
}

bool TIMELINE_WINDOW::DrawContents(ImGuiContext* ctx, double end, double begin, ImGuiID id)
{
    ImGuiWindow* window = ctx->CurrentWindow;
    if (!window)
        return false;
    // An embedded widget gets its menu only if the host window itself was opened with a menu bar.
    if ((style.flags & TIMELINE_HAS_MENU_BAR) && (window->Flags & ImGuiWindowFlags_MenuBar) && ImGui::BeginMenuBar()) {
        // DrawWindow has set the window padding to zero, which the popup menus would inherit, so
        // normal padding is restored while the menu is drawn.
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, Vec(8.0f, 8.0f));
        if (DrawAxisMenu(ctx))
            menuChanged_ = true;
        ImGui::PopStyleVar();
        ImGui::EndMenuBar();
    }
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const ImVec2 max(min.x + avail.x, min.y + avail.y);
    const ImGuiIO& io = ctx->IO;
    // Nothing is laid out when the region lies wholly off the display or has no area. The negated
    // comparisons also catch NaN sizes.
    if (max.x <= 0.0f || max.y <= 0.0f || min.x >= io.DisplaySize.x || min.y >= io.DisplaySize.y ||
        !(avail.x > 0.0f) || !(avail.y > 0.0f))
        return menuChanged_;
    if (id) {
        ImGui::BeginChild(id, avail, true, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
        // Measured again inside the child, since its border and padding can make the usable region
        // differ from the one outside.
        const ImVec2 cmin = ImGui::GetCursorScreenPos();
        const ImVec2 cavail = ImGui::GetContentRegionAvail();
        ScrollableTimelines(ctx, cmin.x, cmin.y, cmin.x + cavail.x, cmin.y + cavail.y, end, begin, true);
        ImGui::EndChild();
    } else {
        ScrollableTimelines(ctx, min.x, min.y, max.x, max.y, end, begin, true);
    }
    return menuChanged_;
}

//-------------------------------------------------------------------------
// [SECTION] View mapping
//-------------------------------------------------------------------------

// The right edge of the timeline shows end + offset (left edge when the axis
// is inverted), so that with offset 0 the latest time is in view and a
// negative offset scrolls back: d below is at most 0 for the times shown.
float TIMELINE_WINDOW::TimeToX(double t) const
{
    // With endTime 10, offset -2 and scale 0.01, the right edge shows time 8. Time 7 gives d =
    // -100, which is 100 pixels left of the right edge, or 100 pixels right of the left edge when
    // inverted.
    const double d = (t - (endTime + offset)) / style.timeAxis.scale;
    if (style.invertX)
        return static_cast<float>(area.Min.x - d);
    return static_cast<float>(area.Max.x + d);
}

// Starts an animated zoom that makes the times a to b fill the timeline. Only the targets are set
// here; UpdateTimeAnimation moves scale and offset towards them over the next frames.
void TIMELINE_WINDOW::ZoomTo(double a, double b)
{
    if (firstShownTrack < 0 || firstShownTrack >= static_cast<int32_t>(tracks.size()))
        return;
    const double width = tracks[firstShownTrack].timeline.GetWidth();
    if (!(width > 0.0) || !(b > a))
        return;
    TIMELINE_AXIS& axis = style.timeAxis;
    // For a = 2, b = 4, a width of 200 pixels and endTime 10, the scale is 0.01. The right edge
    // then belongs at time 0.01 * 200 / 2 + 3 = 4, so the target offset is -6.
    const double e = std::clamp((b - a) / width, axis.minimumScale, axis.maximumScale);
    axis.targetScale = e;
    // The right edge goes to the selection's centre plus half the new width.
    targetOffset = std::min(e * width * 0.5 + (a + b) / 2.0 - endTime, 0.0);
    // At least one frame, since the targets are applied only while this counter is above 0.
    timeAnimationFrames = std::max(style.smooth, 1);
}

double TIMELINE_WINDOW::YToValue(const TIMELINE_TRACK& track, float y) const
{
    const TIMELINE_AXIS* axis = track.axis;
    const float h = track.content.GetHeight();
    // Without an axis or a height there is nothing to map, so the value at the track's centre is
    // returned.
    if (!axis || !(h > 0.0f))
        return track.valueOffset + track.valueBase;
    if (axis->mode != TIMELINE_AXIS_MAGNITUDE) {
        // Label bands of equal height, index 0 at the bottom.
        const int32_t n = std::max(axis->unitCount, 1);
        const double band = h / n;
        // With four labels on 80 pixels a band is 20 pixels, and a point 25 pixels above the
        // bottom gives floor(1.25) = 1. The clamp covers points above or below the content.
        const double i = std::floor((track.content.Max.y - y) / band);
        return std::clamp(i, 0.0, static_cast<double>(n - 1));
    }
    const float centre = (track.content.Min.y + track.content.Max.y) * 0.5f;
    // For a value axis, scale is the span of the whole content height, not of one pixel as on the
    // time axis. With scale 10, height 100 and a centre value of 0, a point 25 pixels above the
    // centre reads 2.5.
    return track.valueOffset + track.valueBase - (y - centre) * axis->scale / h;
}

void TIMELINE_WINDOW::GetTrackRange(const TIMELINE_TRACK& track, int64_t* range, int64_t* minimum) const
{
    double r, m;
    // The second test rejects the reversed range (DBL_MAX, -DBL_MAX) that each frame starts from,
    // which would otherwise give a meaningless difference.
    if ((track.flags & TRACK_RANGE_KNOWN) && track.dataMax >= track.dataMin) {
        r = track.dataMax - track.dataMin;
        m = track.dataMin;
    } else {
        r = track.axis ? track.axis->scale : 1.0;
        m = 0.0;
    }
    // Held to the int64 range: a float64 beyond it has no integer.
    auto toInt = [](double v) -> int64_t {
        // Written as a negated comparison so that NaN also gives 0. Values in range are truncated
        // towards zero by the cast.
        if (!(std::fabs(v) < 9.2e18))
            return 0;
        return static_cast<int64_t>(v);
    };
    if (range)
        *range = toInt(r);
    if (minimum)
        *minimum = toInt(m);
}

double TIMELINE_WINDOW::GetScrollExtent() const
{
    if (endTime == beginTime || firstShownTrack < 0 || firstShownTrack >= static_cast<int32_t>(tracks.size()))
        return 0.0;
    const double width = tracks[firstShownTrack].timeline.GetWidth();
    return (width - 50.0) * style.timeAxis.scale - (endTime - beginTime);
}

float TIMELINE_WINDOW::GetScrollMetrics(float viewWidth) const
{
    const double extent = GetScrollExtent();
    // Returning the plain view width tells the child region that there is nothing to scroll.
    if (!(extent < 0.0) || !(style.timeAxis.scale > 0.0))
        return viewWidth;
    // The hidden time is turned into pixels: an extent of -12 at scale 0.01 adds 1200 to the view
    // width. The cap keeps a very small scale from producing an enormous content size.
    return static_cast<float>(viewWidth + std::min(-extent / style.timeAxis.scale, 1e7));
}

void TIMELINE_WINDOW::FormatTimeLabel(char* text, int32_t size, double duration) const
{
    int32_t unit = 0;
    // The unit follows the size of the duration, so 0.25 s is written as 250.00ms.
    const double v = style.timeAxis.ChooseUnit(duration, &unit);
    snprintf(text, static_cast<size_t>(size), "%3.2f%s", v, style.timeAxis.UnitName(unit));
}

//-------------------------------------------------------------------------
// [SECTION] Frame
//-------------------------------------------------------------------------

void TIMELINE_WINDOW::UpdateTimeAnimation()
{
    if (timeAnimationFrames <= 0)
        return;
    --timeAnimationFrames;
    TIMELINE_AXIS& axis = style.timeAxis;
    // t falls to 0 as the frames run out, so each frame covers a larger part of the distance left.
    // With smooth at 5 the parts are 20, 40, 60, 80 and 100 %, and a distance of 100 shrinks to
    // 80, 48, 19.2, 3.84 and 0.
    const double t = std::clamp(static_cast<double>(timeAnimationFrames) / std::max(style.smooth, 1), 0.0, 1.0);
    // A target of -1 leaves the scale alone, while the offset below still moves.
    if (axis.targetScale > 0.0)
        axis.scale += (1.0 - t) * (axis.targetScale - axis.scale);
    offset += (1.0 - t) * (targetOffset - offset);
    if (timeAnimationFrames == 0) {
        // The end of the animation drops the target and the selection, which stayed visible while
        // the view was moving. The value zoom starts only now, after the time zoom is over.
        axis.targetScale = -1.0;
        selectionState = 0;
        if (style.zoomOnSelectionY)
            valueAnimationFrames = std::max(style.smooth, 1);
    }
}

void TIMELINE_WINDOW::UpdateValueAnimation()
{
    if (valueAnimationFrames <= 0)
        return;
    --valueAnimationFrames;
    const double t = std::clamp(static_cast<double>(valueAnimationFrames) / std::max(style.smooth, 1), 0.0, 1.0);
    for (TIMELINE_TRACK& track : tracks) {
        // A track whose axis has no target keeps both its scale and its value offset, even while
        // other tracks are moving.
        if (!IsTrackShown(track) || !track.axis || !(track.axis->targetScale > 0.0))
            continue;
        // The same easing as for the time axis, so the last frame lands on the target.
        track.axis->scale += (1.0 - t) * (track.axis->targetScale - track.axis->scale);
        track.valueOffset += (1.0 - t) * (track.targetValueOffset - track.valueOffset);
    }
}

// Changes the time scale by one wheel step around an anchor time, normally the one under the
// cursor. It sets scale and offset at once, without an animation.
void TIMELINE_WINDOW::ZoomWheel(ImGuiContext* ctx, TIMELINE_TRACK& track, float wheel, bool overLegend)
{
    TIMELINE_AXIS& axis = style.timeAxis;
    const bool zoomIn = wheel > 0.0f;
    // The two factors are reciprocal, so a step in followed by a step out returns to the same
    // scale unless a limit gets in the way.
    double newScale = axis.scale * (zoomIn ? 0.75 : 4.0 / 3.0);
    const double width = track.timeline.GetWidth();
    const double range = endTime - beginTime;
    // Zooming out stops once the whole range covers no more than 1 % of the
    // track's width.
    if (!zoomIn && endTime != beginTime && range / newScale <= 0.01 * width)
        return;
    // Only the limit in the direction of travel is applied, so a scale already beyond the other
    // limit is not pulled back in one jump.
    newScale = zoomIn ? std::max(newScale, axis.minimumScale) : std::min(newScale, axis.maximumScale);
    // A zero or non-finite scale would spoil the divisions by scale in TimeToX and the scroll
    // code, so such a step is ignored.
    if (!(newScale > 0.0) || !std::isfinite(newScale))
        return;
    double anchor = cursorTime;
    // A cursor left of the data has no useful time, so the zoom is anchored at the right edge of
    // the view instead.
    if (anchor < beginTime)
        anchor = endTime + offset;
    // Near either end of the data the anchor snaps to that end. With a portion of 0.1, a view of 8
    // s and a range of 20 s, a cursor within 0.8 s of endTime zooms around endTime itself.
    const double dead = style.deadZoomPortion * std::min(width * axis.scale, range);
    if (std::fabs(endTime - anchor) < dead)
        anchor = endTime;
    else if (std::fabs(anchor - beginTime) < dead)
        anchor = beginTime;
    // With offset 0 and the anchor 4 s before endTime, zooming in by 0.75 gives -4 + 4 * 0.75 =
    // -1. The anchor is then 3 s from the right edge at the smaller scale, which is the same pixel
    // distance. Over the legend the offset is kept, so the right edge holds its time.
    if (!overLegend) {
        // The anchor stays under the same pixel.
        offset = anchor - endTime - (anchor - endTime - offset) * newScale / axis.scale;
    }
    axis.scale = newScale;
    redrawRequested = true;
    (void)ctx;
}

void TIMELINE_WINDOW::HandleTrackInput(ImGuiContext* ctx, int32_t index, TIMELINE_TRACK& track, ImVec2 selectionDelta,
                                       bool overLegend)
{
    ImGuiIO& io = ctx->IO;
    const ImVec2 mouse = io.MousePos;
    const float wheel = io.MouseWheel;
    // a. A left press starts a pan (not on the resize handle of the track).
    if (ImGui::IsMouseClicked(0) && pannedTrack < 0 && resizedTrack < 0 &&
        !Contains(ImRect(track.separator.Min.x, track.separator.Min.y - 2.0f, track.separator.Max.x,
                         track.separator.Max.y + 2.0f),
                  mouse)) {
        // Only the starting offsets are stored here. ScrollableTimelines derives the pan from them
        // and the whole drag distance each frame, so rounding does not build up.
        pannedTrack = index;
        offsetAtDragStart = offset;
        track.valueOffsetAtDragStart = track.valueOffset;
        // A press stops a running zoom, which would otherwise go on moving the offset under the
        // drag. It also clears the selection, because panning is allowed only while selectionState
        // is 0.
        if (style.zoomOnSelectionX && selectionState != 0) {
            timeAnimationFrames = 0;
            style.timeAxis.targetScale = -1.0;
            selectionState = 0;
        }
    } else if (wheel == 0.0f) {
        // Reached only without a wheel step or a newly started pan. In those frames hoveredTrack
        // keeps the -1 set at the start of the frame, and the no-hover hook runs.
        hoveredTrack = index;
        hoveredValue = static_cast<float>(YToValue(track, mouse.y));
    }
    // The plain wheel zooms the time axis shared by all tracks, and Ctrl with the wheel zooms this
    // track's value axis. The latter is off with automatic value zoom, where FitValues chooses the
    // scale.
    if (wheel != 0.0f && !io.KeyCtrl) {
        ZoomWheel(ctx, track, wheel, overLegend);
    } else if (wheel != 0.0f && io.KeyCtrl && !style.autoZoomY && track.axis) {
        track.axis->scale *= wheel > 0.0f ? 0.75 : 4.0 / 3.0;
        redrawRequested = true;
    }
    // e. Selection with the right button.
    if (ImGui::IsMouseDown(1) && !ImGui::IsMouseDown(0)) {
        // A selection begins once the right drag has moved to the right. After that
        // ScrollableTimelines extends it in either direction from the anchor stored here.
        if (!selecting && selectionDelta.x > 0.0f) {
            selecting = 1;
            selectionState = -1;
            selectionAnchor_ = cursorTime;
            selectionStart = cursorTime;
            selectionEnd = cursorEnd;
        } else if (!selecting && selectionDelta.x < 0.0f && selectionState == 0) {
            selecting = 0;
        }
    }
}

// Gives each automatically fitted track a target scale and offset from the data range of this
// frame. It must run after the track data has been drawn and before UpdateValueAnimation.
void TIMELINE_WINDOW::FitValues()
{
    if (!style.autoZoomY)
        return;
    bool start = false;
    for (TIMELINE_TRACK& track : tracks) {
        if (!IsTrackShown(track) || !(track.flags & TRACK_AUTO_FIT) || !track.axis)
            continue;
        TIMELINE_AXIS& axis = *track.axis;
        // Clears the old target first, so a track without a usable range in this frame does not
        // keep moving towards an earlier one.
        axis.targetScale = -1.0;
        // A flat range, where maximum equals minimum, gives no fit and the axis keeps its scale.
        if (!(track.flags & TRACK_RANGE_KNOWN) || !(track.dataMax > track.dataMin))
            continue;
        // 2 x the power of ten of |max|.
        double s = 2.0;
        const double m = std::fabs(track.dataMax);
        if (m > 0.0 && std::isfinite(m)) {
            double p = 1.0;
            // The limit of 400 steps exceeds the roughly 308 decades of a double, so the loop ends
            // even for extreme values.
            for (int32_t k = 0; k < 400 && m / p > 10.0; ++k)
                p *= 10.0;
            for (int32_t k = 0; k < 400 && m / p < 1.0; ++k)
                p *= 0.1;
            s *= p;
        }
        axis.targetScale = std::max(axis.targetScale, s);
        // YToValue puts valueOffset + valueBase at the centre, so the base is taken off the middle
        // of the range. Data from 10 to 30 with a base of 5 gives an offset of 15.
        track.targetValueOffset = (track.dataMax + track.dataMin) / 2.0 - track.valueBase;
        if (axis.targetScale > 0.0 &&
            (axis.targetScale != axis.scale || track.targetValueOffset != track.valueOffset))
            start = true;
    }
    // A running animation is not restarted. Otherwise data that changes every frame would reset
    // the counter each time and the easing would never finish.
    if (start && valueAnimationFrames == 0)
        valueAnimationFrames = std::max(style.smooth, 1);
}

// Runs one frame of the widget, and its order matters: the time animation settles the scale, the
// layout sets the rectangles, the cursor and input read them, the data is drawn, and only then are
// fit, legend and overlays handled. The scroll bar comes last because it needs the final offset.
void TIMELINE_WINDOW::ScrollableTimelines(ImGuiContext* ctx, float x0, float y0, float x1, float y1, double end,
                                          double begin, bool drawScale)
{
    if (!ctx || !ctx->CurrentWindow)
        return;
    ImGuiIO& io = ctx->IO;
    ImGuiWindow* outer = ctx->CurrentWindow;
    bool changed = false;

    // 1. Scale band.
    const bool band = style.drawScaleX && drawScale;
    if (band) {
        scaleBand = ImRect(x0, y0, x1, y0 + kTimelineScaleBandHeight - 1.0f);
        // Keeps the ruler's ticks and its label inside the band, since the label box may widen
        // beyond the space it is given.
        ImGui::PushClipRect(scaleBand.Min, scaleBand.Max, true);
        style.timeAxis.DrawScaleBar(ctx, scaleBand.Min.x, scaleBand.Min.y, scaleBand.Max.x, scaleBand.Max.y,
                                    style.scaleBandColour, style.scaleTextColour);
        ImGui::PopClipRect();
        ImGui::SetCursorScreenPos(Vec(x0, y0 + kTimelineScaleBandHeight));
    } else {
        // Without a visible band the rectangle is placed just above the tracks, because
        // DrawLabelBox still takes its position from it.
        scaleBand = ImRect(x0, y0 - kTimelineScaleBandHeight, x1, y0);
    }
    const float top = band ? y0 + kTimelineScaleBandHeight : y0;

    // 2. First shown track; per-frame flags.
    firstShownTrack = -1;
    for (int32_t i = 0; i < static_cast<int32_t>(tracks.size()); ++i) {
        // These flags describe a single frame and are cleared for all tracks. TRACK_HIDDEN and
        // TRACK_DISABLED last between frames and are kept.
        tracks[i].flags &= ~(TRACK_HOVERED | TRACK_LAID_OUT | TRACK_MARGINS | TRACK_RANGE_KNOWN);
        if (firstShownTrack < 0 && !(tracks[i].flags & (TRACK_HIDDEN | TRACK_DISABLED)))
            firstShownTrack = i;
    }

    // 3-4. The child region and its horizontal scroll bar.
    const bool scrollbars = style.showScrollbars && firstShownTrack >= 0 && begin < end;
    if (scrollbars) {
        // The times are stored early here because GetScrollMetrics reads them, and Dear ImGui
        // takes the content size only before BeginChild. The track width it uses is the one from
        // the previous layout.
        endTime = end;
        beginTime = begin;
        ImGui::SetNextWindowContentSize(Vec(GetScrollMetrics(x1 - x0 - 2.0f), 0.0f));
    }
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, Vec(0.0f, 0.0f));
    ImGuiWindowFlags childFlags = ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoScrollbar;
    if (style.showScrollbars)
        childFlags |= ImGuiWindowFlags_HorizontalScrollbar;
    ImGui::BeginChild("ScrollableTimelines", Vec(x1 - x0, y1 - top), true, childFlags);
    ImGuiWindow* child = ctx->CurrentWindow;
    ImDrawList* dl = child->DrawList;
    const ImRect inner = child->InnerRect;
    // A drag on the scroll bar must not count as hovering the tracks, and it decides at the end of
    // the frame whether the bar moves the view or follows it.
    const bool scrollDragged = ctx->ActiveId != 0 && ctx->ActiveId == ImGui::GetWindowScrollbarID(child, ImGuiAxis_X);

    // 5. Times of the frame.
    endTime = end;
    beginTime = begin;
    // Set again by HandleTrackInput if the mouse is over a track.
    hoveredTrack = -1;

    // 6. Heights.
    float freeHeight = inner.GetHeight();
    int32_t stretched = 0;
    for (TIMELINE_TRACK& t : tracks) {
        if (t.flags & (TRACK_HIDDEN | TRACK_DISABLED))
            continue;
        // Spacing and fixed heights are taken off first, and what is left is shared by the
        // stretched tracks.
        freeHeight -= static_cast<float>(style.trackSpacing);
        if (t.height == TRACK_HEIGHT_STRETCHED)
            ++stretched;
        else
            freeHeight -= t.height;
    }
    for (TIMELINE_TRACK& t : tracks) {
        if (t.flags & (TRACK_HIDDEN | TRACK_DISABLED))
            continue;
        float h = t.height;
        // In a region of 300 pixels with a spacing of 1, one track of 100 and two stretched ones
        // leave 300 - 3 - 100 = 197, so each stretched track gets 98. stretched is at least 1
        // here, because this track was counted.
        if (h == TRACK_HEIGHT_STRETCHED)
            h = std::max(std::floor(freeHeight / static_cast<float>(stretched)), style.minStretchedHeight);
        if (t.flags & TRACK_AUTO_FIT)
            h += 2.0f * static_cast<float>(style.yMargin);
        // The minimum is applied last and can make the tracks together taller than the region.
        t.computedHeight = std::max(h, style.minHeight);
    }

    // 7. Mouse over the widget; drag deltas of the pan and the selection.
    const ImVec2 mouse = io.MousePos;
    // Pressing the widget makes its own item active, which would normally end the hover state. The
    // flag keeps it, so the cursor time goes on updating during a drag.
    const bool hovered = ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) &&
                         Contains(inner, mouse) && !scrollDragged;
    hoverState = hovered ? 1 : 0;
    // The widget is an item of its own: a press on it neither moves the
    // window nor reaches what lies behind. The header buttons drawn later
    // over it still take the mouse.
    {
        const ImGuiID id = ImGui::GetID("##timelines");
        if (ImGui::ItemAdd(inner, id)) {
            bool itemHovered = false, itemHeld = false;
            ImGui::ButtonBehavior(inner, id, &itemHovered, &itemHeld,
                                  static_cast<ImGuiButtonFlags>(ImGuiButtonFlags_AllowItemOverlap) |
                                      ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
            ImGui::SetItemAllowOverlap();
        }
    }
    ImVec2 panDelta(0.0f, 0.0f), selectionDelta(0.0f, 0.0f);
    // The left button takes precedence when both are down. The threshold of 0 makes the drag count
    // from the first pixel.
    if (ImGui::IsMouseDown(0))
        panDelta = ImGui::GetMouseDragDelta(0, 0.0f);
    else if (ImGui::IsMouseDown(1))
        selectionDelta = ImGui::GetMouseDragDelta(1, 0.0f);

    // 8. Time animation.
    UpdateTimeAnimation();

    // 10. Layout (the area's top sits below the scale band).
    LayoutTracks(ctx, inner.Min.x, inner.Min.y - (band ? kTimelineScaleBandHeight : 0.0f), inner.Max.x, inner.Max.y);

    // 9. Cursor.
    const double scale = style.timeAxis.scale;
    // The inverse of TimeToX, using the area just laid out and the scale after this frame's
    // animation step. Off the widget the last cursor time is kept, so a selection in progress does
    // not jump.
    if (hovered) {
        if (style.invertX)
            cursorTime = endTime + offset + (area.Min.x - mouse.x) * scale;
        else
            cursorTime = endTime + offset + (mouse.x - area.Max.x) * scale;
        // The cursor covers the time of one pixel, so even a resting cursor has a width to draw.
        cursorEnd = cursorTime + scale;
    }

    // Covers both a timeline without tracks and one whose tracks are all hidden or disabled.
    if (firstShownTrack < 0 || !IsTrackShown(tracks[firstShownTrack])) {
        dl->AddRectFilled(inner.Min, inner.Max, style.labelBoxColour);
        const ImVec2 size = ImGui::CalcTextSize(kNoTrackText);
        ImGui::PushStyleColor(ImGuiCol_Text, 0xBBFFFFFFu);
        ImGui::RenderText(Vec(std::floor((inner.Min.x + inner.Max.x - size.x) * 0.5f),
                              std::floor((inner.Min.y + inner.Max.y - size.y) * 0.5f)),
                          kNoTrackText);
        ImGui::PopStyleColor();
    }

    // 11. Input on the hovered track.
    for (int32_t i = 0; i < static_cast<int32_t>(tracks.size()); ++i) {
        TIMELINE_TRACK& t = tracks[i];
        if (!IsTrackShown(t) || !hovered)
            continue;
        const bool overLegend = style.drawLegend && Contains(t.legend, mouse);
        // The separator counts as part of the track, so the mouse does not lose the track on the
        // line below it.
        if (!Contains(t.timeline, mouse) && !Contains(t.separator, mouse) && !overLegend)
            continue;
        t.flags |= TRACK_HOVERED;
        // Over the legend the mouse points at no time, so the hook for a hovered value is
        // suppressed.
        if (overLegend)
            hoverState = 0;
        HandleTrackInput(ctx, i, t, selectionDelta, overLegend);
    }
    // f. The pan follows the left drag wherever the mouse goes.
    if (pannedTrack >= 0 && pannedTrack < static_cast<int32_t>(tracks.size()) && selectionState == 0 &&
        ImGui::IsMouseDown(0)) {
        TIMELINE_TRACK& t = tracks[pannedTrack];
        // Dragging 50 pixels to the right at 0.01 s per pixel lowers the offset by 0.5 s, so
        // earlier times come in and the picture follows the mouse. An inverted axis needs the
        // opposite sign.
        const bool overLegend = style.drawLegend && Contains(t.legend, mouse);
        if (!overLegend && !(t.flags & TRACK_NO_TIME_PAN))
            offset = offsetAtDragStart + (style.invertX ? panDelta.x : -panDelta.x) * scale;
        // With Ctrl the values follow the mouse as well: 50 pixels down on a height of 100 and a
        // scale of 10 raises the offset by 5. Automatic value zoom blocks this, since it sets the
        // offset itself.
        if (io.KeyCtrl && !(t.flags & TRACK_NO_VALUE_PAN) && !style.autoZoomY && t.axis &&
            t.content.GetHeight() > 0.0f)
            t.valueOffset = panDelta.y / (t.content.GetHeight() / t.axis->scale) + t.valueOffsetAtDragStart;
    }
    // g. The selection grows with the cursor from where it began (state -1
    // growing later, 1 earlier); at the release it zooms to it when asked.
    if (selecting) {
        if (ImGui::IsMouseDown(1)) {
            selectionState = cursorTime < selectionAnchor_ ? 1 : -1;
            selectionStart = std::min(selectionAnchor_, cursorTime);
            // The anchor's own pixel stays in the selection, even when the cursor has moved to its
            // left.
            selectionEnd = std::max(selectionAnchor_ + scale, cursorEnd);
        } else {
            selecting = 0;
            const bool overlaps = selectionEnd >= beginTime && selectionStart <= endTime;
            // Shift asks for a zoom even when the option is off. In that case the selection stays
            // until the animation ends; without a zoom it disappears at the release.
            if ((style.zoomOnSelectionX || io.KeyShift) && overlaps) {
                ZoomTo(selectionStart, selectionEnd);
                redrawRequested = true;
            } else {
                selectionState = 0;
            }
        }
    }

    // 12. The view never passes the end time.
    offset = std::min(offset, 0.0);
    // The target needs the same limit as the offset, or the animation would pull the view past the
    // end again.
    targetOffset = std::min(targetOffset, 0.0);
    for (TIMELINE_TRACK& t : tracks) {
        if (!IsTrackShown(t))
            continue;
        // An empty range to start from: the first value compared against it replaces both ends.
        t.dataMin = DBL_MAX;
        t.dataMax = -DBL_MAX;
        if (style.autoZoomY && (t.flags & TRACK_AUTO_FIT))
            t.flags |= TRACK_MARGINS;
        else
            t.flags &= ~TRACK_MARGINS;
    }

    // 13. The data.
    DrawTrackData(ctx, dl);

    // 14. Vertical fit and its animation.
    FitValues();
    // Called right after FitValues, so a fit that starts in this frame also takes its first step
    // in it.
    UpdateValueAnimation();

    // 15. Legend column.
    DrawLegend(ctx, dl, &changed);

    // 16. Time band and hover hooks.
    if (selectionState != 0)
        DrawScale(ctx, selectionStart, selectionEnd);
    else if (hovered && firstShownTrack >= 0)
        DrawScale(ctx, cursorTime, cursorEnd);
    // Exactly one of the two hooks runs in each frame, which lets a derived window clear what it
    // showed for an earlier hover.
    if (hoverState && hoveredTrack >= 0)
        OnValueHovered(ctx, hoveredTrack, mouse.x, hoveredValue);
    else
        OnNoHover();
    OnFrameEnd(ctx);

    // 17. Scroll bar: dragged, it moves the view; else it follows the view.
    const double extent = GetScrollExtent();
    // Both ratios below divide by these values, so they are used only when there is something to
    // scroll.
    if (child->ScrollMax.x > 0.0f && extent < 0.0) {
        if (scrollDragged) {
            // On a normal axis the bar's right end is the newest time. With an extent of -12, a
            // bar at one quarter gives a ratio of 0.75 and an offset of -9.
            double ratio = child->Scroll.x / child->ScrollMax.x;
            if (!style.invertX)
                ratio = 1.0 - ratio;
            offset = std::min(ratio * extent, 0.0);
        } else {
            // The reverse mapping: an offset of -3 with an extent of -12 is 0.25, which places the
            // bar at three quarters.
            double ratio = std::clamp(offset / extent, 0.0, 1.0);
            if (!style.invertX)
                ratio = 1.0 - ratio;
            ImGui::SetScrollX(static_cast<float>(ratio * child->ScrollMax.x));
        }
    }
    ImGui::EndChild();
    ImGui::PopStyleVar();
    // Passes legend button presses on to DrawWindow's result.
    if (changed)
        menuChanged_ = true;
    (void)outer;
}

//-------------------------------------------------------------------------
// [SECTION] Layout and drawing
//-------------------------------------------------------------------------

void TIMELINE_WINDOW::LayoutTracks(ImGuiContext* ctx, float x0, float y0, float x1, float y1)
{
    ImDrawList* dl = ctx->CurrentWindow->DrawList;
    // The caller passes y0 raised by the band's height, and adding it back puts the first track at
    // the top of the child region.
    float y = y0 + (style.drawScaleX ? kTimelineScaleBandHeight : 0.0f);
    const float top = y;
    const float lw = static_cast<float>(style.legendWidth);
    const float margin = static_cast<float>(style.yMargin);
    bool any = false;
    for (TIMELINE_TRACK& t : tracks) {
        if (t.flags & (TRACK_HIDDEN | TRACK_DISABLED))
            continue;
        const float h = t.computedHeight;
        if (!style.drawLegend) {
            t.timeline = ImRect(x0, y, x1, y + h);
            // An empty rectangle at the right edge, so later code can read the legend's position
            // without a special case.
            t.legend = ImRect(x1, y, x1, y + h);
        } else if (!style.legendAtLeft) {
            t.timeline = ImRect(x0, y, x1 - lw, y + h);
            t.legend = ImRect(x1 - lw, y, x1, y + h);
        } else {
            // Keeps the timeline at least one pixel wide. With a legend of 100 and a margin of 50,
            // any right edge up to 150 becomes 151. x1 is a local copy, so the change applies to
            // the remaining tracks but not to the caller.
            if (!(x1 > x0 + lw + static_cast<float>(style.rightMargin)))
                x1 = x0 + lw + static_cast<float>(style.rightMargin) + 1.0f;
            t.timeline = ImRect(x0 + lw, y, x1 - static_cast<float>(style.rightMargin), y + h);
            t.legend = ImRect(x0, y, x0 + lw, y + h);
        }
        t.whole = t.timeline;
        if (style.legendOverTimeline && style.drawLegend)
            t.whole.Add(t.legend);
        // The separator lies below the track and spans timeline and legend. It is also the basis
        // for the resize handle.
        t.separator = ImRect(x0, y + h, x1, y + h + static_cast<float>(style.trackSpacing));
        t.flags |= TRACK_LAID_OUT;
        dl->AddRectFilled(t.whole.Min, t.whole.Max, style.scaleBandColour);
        t.content = t.whole;
        if ((t.flags & TRACK_MARGINS) && margin > 0.0f) {
            dl->AddRectFilled(t.whole.Min, Vec(t.whole.Max.x, t.whole.Min.y + margin), 0x55000000u);
            dl->AddRectFilled(Vec(t.whole.Min.x, t.whole.Max.y - margin), t.whole.Max, 0x55000000u);
            t.content.Min.y += margin;
            t.content.Max.y -= margin;
            t.timeline.Min.y += margin;
            t.timeline.Max.y -= margin;
        }
        dl->AddRectFilled(t.separator.Min, t.separator.Max, style.separatorColour);
        y += h + static_cast<float>(style.trackSpacing);
        any = true;
    }
    // TimeToX and the cursor time measure from the sides of this area, so they come from a
    // timeline rectangle and leave the legend out. Its height reaches from the first track to the
    // end of the last separator.
    if (any && firstShownTrack >= 0) {
        const TIMELINE_TRACK& first = tracks[firstShownTrack];
        area = ImRect(first.timeline.Min.x, top, first.timeline.Max.x, y);
    } else {
        area = ImRect(x0, top, x1, y1);
    }
}

void TIMELINE_WINDOW::DrawLabelBox(ImGuiContext* ctx, float centreX, float w, const char* text, uint32_t boxColour,
                                   uint32_t textColour, bool line)
{
    ImDrawList* dl = ctx->CurrentWindow->DrawList;
    const float x = std::floor(centreX);
    const char* ui = UiText(text);
    const ImVec2 size = ctx->Font->CalcTextSizeA(style.textSize, FLT_MAX, 0.0f, ui);
    // The box is as wide as asked for, but leaves at least 6 pixels on each side of the text.
    const float bw = std::max(w, size.x + 12.0f);
    const ImRect box(x - bw * 0.5f, scaleBand.Min.y + 3.0f, x + bw * 0.5f, scaleBand.Max.y - 2.0f);
    // The band lies outside the child's clip rectangle.
    ImGui::PushClipRect(scaleBand.Min, scaleBand.Max, false);
    dl->AddRectFilled(box.Min, box.Max, boxColour, 4.0f, ImDrawFlags_RoundCornersAll);
    dl->AddText(ctx->Font, style.textSize,
                Vec(std::floor(x - size.x * 0.5f), std::floor((box.Min.y + box.Max.y - size.y) * 0.5f)), textColour,
                ui);
    ImGui::PopClipRect();
    if (line)
        dl->AddLine(Vec(x, area.Min.y), Vec(x, area.Max.y), boxColour, 1.0f);
}

void TIMELINE_WINDOW::DrawScale(ImGuiContext* ctx, double t0, double t1)
{
    ImDrawList* dl = ctx->CurrentWindow->DrawList;
    const float xa = TimeToX(t0), xb = TimeToX(t1);
    // An inverted axis puts the later time on the left, so the two edges are ordered before
    // drawing.
    dl->AddRectFilled(Vec(std::min(xa, xb), area.Min.y), Vec(std::max(xa, xb), area.Max.y),
                      WithAlpha(style.timeBandColour, 0x20));
    char label[64];
    // For a selection the label gives its duration. For the plain cursor it gives the time covered
    // by one pixel.
    FormatTimeLabel(label, sizeof(label), selectionState != 0 ? t1 - t0 : style.timeAxis.scale);
    DrawLabelBox(ctx, (xa + xb) * 0.5f, selectionState != 0 ? std::fabs(xb - xa) : 0.0f, label, style.labelBoxColour,
                 style.timeBandColour, false);
}

float TIMELINE_WINDOW::DrawTrackAxis(ImGuiContext* ctx, int32_t, TIMELINE_TRACK& track, ImVec2 position)
{
    if (!track.axis || !track.axis->enabled)
        return 0.0f;
    GRADUATED_AXIS_STYLE axisStyle;
    const uint32_t c = style.axisColour;
    axisStyle.majorTickColour = WithAlpha(c, 0x3D);
    axisStyle.minorTickColour = WithAlpha(c, 0x1E);
    axisStyle.labelColour = WithAlpha(c, 0x5F);
    axisStyle.gridColour = c;
    // The lower edge of the content gives the first value and the upper edge the last, through the
    // same mapping that reads the hovered value, so ticks and readout agree.
    double lo = YToValue(track, track.content.Max.y);
    double hi = YToValue(track, track.content.Min.y);
    // An axis with a single label maps both edges to index 0, and the range is widened so that it
    // is not empty.
    if (lo == hi)
        hi += track.axis->scale;
    const int32_t w = DrawGraduatedAxis(axisStyle, ctx, ctx->CurrentWindow->DrawList, position,
                                        track.content.GetHeight(), lo, hi, *track.axis, 1,
                                        style.legendAtLeft ? AXIS_SIDE_FIRST : 0);
    return static_cast<float>(std::max(w, 0));
}

// Places the buttons from the right edge inwards and moves x on only for those that are present,
// so no gaps appear. Returns the width used, which DrawLegend needs for the automatic legend
// width.
float TIMELINE_WINDOW::DrawHeader(ImGuiContext* ctx, bool* changed, int32_t index, TIMELINE_TRACK& track,
                                  const ImRect& rect)
{
    const float r = ctx->FontSize * 0.5f;
    const float cy = rect.Min.y + r + 1.0f;
    float x = rect.Max.x - r - 1.0f;
    // All tracks use the same button names, and the index keeps their IDs apart.
    ImGui::PushID(index);
    bool pressed = false;
    if (ImGui::CloseButton(ImGui::GetID("#CLOSE"), Vec(x - r, cy - r))) {
        track.flags |= TRACK_HIDDEN;
        pressed = true;
    }
    x -= 2.0f * r;
    // A track that is already stretched has no use for this button.
    if (track.height != TRACK_HEIGHT_STRETCHED) {
        if (StretchButton(ctx, ImGui::GetID("#STRETCH"), Vec(x, cy), r - 2.0f)) {
            track.height = TRACK_HEIGHT_STRETCHED;
            pressed = true;
        }
        x -= 2.0f * r;
    }
    // A track that is already near the minimum height gets no collapse button. With automatic fit
    // the threshold is raised by both margins.
    const float fitMargin = (track.flags & TRACK_AUTO_FIT) ? 2.0f * static_cast<float>(style.yMargin) : 0.0f;
    if (track.height == TRACK_HEIGHT_STRETCHED || track.height > style.minHeight + fitMargin) {
        if (MinimiseButton(ctx, ImGui::GetID("#COLLAPSE"), Vec(x, cy), r - 2.0f)) {
            track.height = TRACK_HEIGHT_COLLAPSED;
            pressed = true;
        }
        x -= 2.0f * r;
    }
    ImGui::PopID();
    if (pressed) {
        if (changed)
            *changed = true;
        redrawRequested = true;
    }
    // x is the centre of the next free place, so x + r is the left edge of the last button. With a
    // font size of 13, three buttons take 1 + 3 * 13 = 40 pixels.
    return rect.Max.x - (x + r);
}

float TIMELINE_WINDOW::DrawTrackName(ImGuiContext* ctx, ImDrawList* dl, TIMELINE_TRACK& track, const ImRect& rect)
{
    const char* ui = UiText(track.name);
    const ImVec2 size = ctx->Font->CalcTextSizeA(style.textSize, FLT_MAX, 0.0f, ui);
    const float pad = static_cast<float>(style.textPadding);
    dl->AddText(ctx->Font, style.textSize,
                Vec(rect.Min.x + pad, std::floor((rect.Min.y + rect.Max.y - size.y) * 0.5f)), track.colour, ui);
    // Counts the padding on both sides, so an automatically sized legend leaves space after the
    // name.
    return 2.0f * pad + size.x;
}

void TIMELINE_WINDOW::DrawLegend(ImGuiContext* ctx, ImDrawList* dl, bool* changed)
{
    ImGuiIO& io = ctx->IO;
    const ImVec2 mouse = io.MousePos;
    float widest = 0.0f;
    if (style.drawLegend) {
        for (int32_t i = 0; i < static_cast<int32_t>(tracks.size()); ++i) {
            TIMELINE_TRACK& t = tracks[i];
            if (!IsTrackShown(t))
                continue;
            dl->AddRectFilled(t.legend.Min, t.legend.Max, style.scaleBandColour);
            float content = 0.0f;
            if (style.legendWidth > 0 && t.legend.GetWidth() > 0.0f) {
                ImGui::PushClipRect(t.legend.Min, t.legend.Max, true);
                float axisWidth = 0.0f;
                if (!(t.flags & TRACK_NO_VALUE_AXIS) && style.drawScaleY) {
                    // The axis stands on the legend's edge that touches the timeline: the right
                    // one for a left legend, otherwise the left one.
                    const ImVec2 at(style.legendAtLeft ? t.legend.Max.x - 1.0f : t.legend.Min.x, t.content.Max.y);
                    axisWidth = DrawTrackAxis(ctx, i, t, at);
                }
                // With the legend on the right the axis takes up its left side, so the name starts
                // after it. In a left legend the axis is at the far end and the name keeps its
                // place.
                ImRect nameRect = t.legend;
                if (!style.legendAtLeft)
                    nameRect.Min.x += axisWidth;
                content = axisWidth + DrawTrackName(ctx, dl, t, nameRect);
                content += DrawHeader(ctx, changed, i, t, t.legend);
                dl->AddRect(t.legend.Min, t.legend.Max, style.legendLineColour);
                ImGui::PopClipRect();
            }
            widest = std::max(widest, content);
            dl->AddRectFilled(t.separator.Min, t.separator.Max, style.separatorColour);
        }
    }
    // Resize handles: the separator (its legend part only when asked), at
    // least 5 pixels tall.
    for (int32_t i = 0; i < static_cast<int32_t>(tracks.size()); ++i) {
        TIMELINE_TRACK& t = tracks[i];
        if (!IsTrackShown(t))
            continue;
        ImRect handle = t.separator;
        if (style.legendOnlyResizeHandle && style.drawLegend && style.legendWidth > 0) {
            handle.Min.x = t.legend.Min.x;
            handle.Max.x = t.legend.Max.x;
        }
        // A separator of 1 pixel grows by 2 on each side. HandleTrackInput keeps the same 2 pixels
        // free of panning, so a press on the handle resizes without moving the view.
        if (handle.GetHeight() < 5.0f) {
            const float grow = (5.0f - handle.GetHeight()) * 0.5f;
            handle.Min.y -= grow;
            handle.Max.y += grow;
        }
        const bool over = hoverState >= 0 && ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) &&
                          Contains(handle, mouse);
        // Once started, a resize goes on wherever the mouse is, since a quick movement leaves the
        // narrow handle at once.
        if (resizedTrack == i) {
            dl->AddRectFilled(handle.Min, handle.Max, 0xFFFFFFFFu);
            ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS);
            if (ImGui::IsMouseDown(0)) {
                // Dragging gives the track a fixed height, measured from its top. Values below the
                // minimum are stored as they are and raised only when the next frame computes the
                // heights.
                t.height = std::max(mouse.y - t.whole.Min.y, 0.0f);
                redrawRequested = true;
            }
        } else if (over) {
            dl->AddRectFilled(handle.Min, handle.Max, 0x55FFFFFFu);
            ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS);
            // A double click with the right button lets the track share the free height again.
            if (ImGui::IsMouseDoubleClicked(1)) {
                t.height = TRACK_HEIGHT_STRETCHED;
                redrawRequested = true;
            } else if (ImGui::IsMouseClicked(0) && resizedTrack < 0 && pannedTrack < 0) {
                resizedTrack = i;
            }
        }
    }
    // Drags end only when no mouse button is down at all. This runs after the input handling, so
    // the frame of the release still sees the old state.
    if (!ImGui::IsAnyMouseDown()) {
        resizedTrack = -1;
        pannedTrack = -1;
    }
    // The layout of this frame is already done, so a new width takes effect in the next one. The
    // maximum is applied after the minimum and wins if the two conflict.
    if (style.minLegendWidth >= 1 && widest > 0.0f) {
        int32_t w = static_cast<int32_t>(widest);
        if (style.minLegendWidth >= 0)
            w = std::max(w, style.minLegendWidth);
        if (style.maxLegendWidth >= 0)
            w = std::min(w, style.maxLegendWidth);
        style.legendWidth = w;
    }
    if (style.drawLegend && firstShownTrack >= 0) {
        const float x = style.legendAtLeft ? tracks[firstShownTrack].legend.Max.x : tracks[firstShownTrack].legend.Min.x;
        dl->AddLine(Vec(x, area.Min.y), Vec(x, area.Max.y), style.separatorColour, 1.0f);
    }
}

//-------------------------------------------------------------------------
// [SECTION] Menus
//-------------------------------------------------------------------------

namespace {

// The style keeps its switches as int32 while Dear ImGui expects a bool, so the value goes through
// a local. Returns true only in the frame in which the item is chosen.
bool Toggle(const char* label, int32_t* value, bool enabled = true)
{
    bool on = *value != 0;
    if (ImGui::MenuItem(label, nullptr, &on, enabled)) {
        *value = on ? 1 : 0;
        return true;
    }
    return false;
}

} // namespace

bool TIMELINE_WINDOW::DrawOptionsMenu(ImGuiContext* ctx)
{
    bool changed = false;
    // The results are joined with |= rather than ||, which would skip drawing the remaining items
    // after the first change.
    changed |= Toggle("Draw Scale X", &style.drawScaleX);
    changed |= Toggle("Invert X Axis", &style.invertX);
    changed |= Toggle("Draw Legend", &style.drawLegend);
    if (style.drawLegend) {
        ImGui::Indent();
        changed |= Toggle("Legend At Left", &style.legendAtLeft);
        changed |= Toggle("Legend Over Timeline", &style.legendOverTimeline);
        ImGui::Unindent();
    }
    changed |= Toggle("Show Scrollbars", &style.showScrollbars);
    changed |= SliderFloatDesc(ctx, "Dead Zoom Portion", &style.deadZoomPortion, 0.0f, 0.33f, "%.3f");
    ImGui::Separator();
    changed |= Toggle("Draw Scale Y", &style.drawScaleY);
    changed |= Toggle("Auto Zoom Y", &style.autoZoomY);
    changed |= Toggle("Zoom on Selection X", &style.zoomOnSelectionX);
    // Greyed out unless selection zoom is on for X, because the value zoom is started at the end
    // of that animation. Automatic value zoom rules it out as well.
    changed |= Toggle("Zoom on Selection Y", &style.zoomOnSelectionY, style.zoomOnSelectionX && !style.autoZoomY);
    // The animation length is offered only when an option that uses it is on.
    if (style.autoZoomY || style.zoomOnSelectionX) {
        int v = style.smooth;
        if (SliderIntDesc(ctx, "Smooth", &v, 1, 10, "%.0f")) {
            // The stored value is held to the slider's range regardless of what the widget
            // returns.
            style.smooth = std::clamp(v, 1, 10);
            changed = true;
        }
    }
    if (style.autoZoomY || (style.zoomOnSelectionX && style.zoomOnSelectionY)) {
        int v = style.yMargin;
        if (SliderIntDesc(ctx, "Y Margin", &v, 0, 50, "%.0f")) {
            style.yMargin = std::clamp(v, 0, 50);
            changed = true;
        }
    }
    return changed;
}

bool TIMELINE_WINDOW::DrawAxisMenu(ImGuiContext* ctx)
{
    bool changed = false;
    // EndMenu may be called only when BeginMenu returned true, so the closed menu returns before
    // anything else.
    if (!ImGui::BeginMenu("Axis"))
        return false;
    changed |= DrawOptionsMenu(ctx);
    ImGui::Separator();
    for (int32_t i = 0; i < static_cast<int32_t>(tracks.size()); ++i) {
        TIMELINE_TRACK& t = tracks[i];
        // Tracks may share a name, and the index keeps their menu items apart.
        ImGui::PushID(i);
        ImGui::PushStyleColor(ImGuiCol_Text, t.colour);
        bool shown = (t.flags & TRACK_HIDDEN) == 0;
        // shown is only for the check mark; the flag itself is flipped below. Disabled tracks are
        // listed but cannot be switched.
        if (ImGui::MenuItem(UiText(t.name), nullptr, &shown, (t.flags & TRACK_DISABLED) == 0)) {
            t.flags ^= TRACK_HIDDEN;
            changed = true;
        }
        ImGui::PopStyleColor();
        ImGui::PopID();
    }
    ImGui::Separator();
    if (ImGui::MenuItem("Show None")) {
        // With every track hidden, the next frame finds no first shown track and the prompt to
        // select an axis appears.
        for (TIMELINE_TRACK& t : tracks)
            t.flags |= TRACK_HIDDEN;
        changed = true;
    }
    if (ImGui::MenuItem("Show ALL")) {
        // Disabled tracks also lose the hidden flag but stay out of the layout, which tests both
        // flags.
        for (TIMELINE_TRACK& t : tracks)
            t.flags &= ~TRACK_HIDDEN;
        changed = true;
    }
    ImGui::EndMenu();
    return changed;
}
