// The reactivation monitor as a timeline window: the track "Concepts" with a
// row per concept named by the events and a dot per event, events of a wave
// joined by lines, the live recorder compared with the loaded one event by
// event; and the selected concept's track, where each of its events shows
// the concept's relations as stacked bands (5 px per unit of power), in the
// order before the change at the column's left edge and after it at the
// right edge, the reactivated relation rising over those it overtook.
//
// Drawing holds the live recorder's spin lock and then the loaded one's for
// all the event drawing, so that the memory's hooks never change a recorder
// being drawn.
//
// Index of this file:
// [SECTION] Selection, labels and menu
// [SECTION] Events
// [SECTION] Relation stacks
#include "memory_ui/reactivation_monitor.h"

#include "core/colour.h"
#include "core/crc32.h"
#include "core/spin_lock.h"
#include "memory/model/concept.h"
#include "memory/model/relation.h"
#include "shell/ui/gui_backend.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdio>

// Pairs the events of the live and loaded recorders by position and turns each pair into dots,
// joining lines, tooltips and relation stacks. DrawTrackData enters DrawTrackContents, which takes
// both locks and then walks the pairs through DrawRecorders for the first track and
// DrawSelectedConceptTrack for a later one. Input feeds back into the drawing: a click on a
// concept's name changes what the second track shows, and a click on a dot toggles that event's
// own flag. The two globals below are written while drawing, by DrawEvent and WaveColour, and are
// shared by all monitors.
int32_t g_ReactivationHoveredEvent = -1;
int64_t g_ReactivationEnergyMaximum = 0;

namespace {

// Colours are packed with alpha in the high byte, then blue, green and red in ImGui's default
// order, so the next two are yellow and magenta. Grey marks a pair in which both recorders moved
// the same relation.
constexpr uint32_t kEqualColour = 0xFF555555u;
constexpr uint32_t kLiveColour = 0xFF00FFFFu;
constexpr uint32_t kLoadedColour = 0xFFFF00FFu;
// Height of a concept row at the axis' unit scale.
constexpr float kConceptRowPixels = 20.0f;
constexpr float kPixelsPerPower = 5.0f;
constexpr float kRelationTextSize = 13.0f;

// Replaces the alpha and keeps the other three bytes: 0xFF00FFFF with 128 gives 0x8000FFFF. Alpha
// must stay within 0 to 255, since higher bits are shifted out.
uint32_t WithAlphaByte(uint32_t colour, uint32_t alpha)
{
    return (colour & 0x00FFFFFFu) | (alpha << 24);
}

// Never returns null, so the result can go straight to a %s format or to UiText; a null element
// and an unnamed one both give an empty text.
const char* TracedNameOf(INTERFACEABLE* element)
{
    const char* name = element ? INTERFACEABLE::GetName(element) : nullptr;
    return name ? name : "";
}

// Holds the live recorder's lock, then the loaded one's.
class RECORDERS_GUARD {
public:
    explicit RECORDERS_GUARD(REACTIVATION_MONITOR* monitor) : live_(monitor->live.lock), loaded_(monitor->loaded.lock)
    {
        // The live lock comes first here and is released last. Other code that needs both must
        // take them in this same order, or two threads could each hold one and wait for the other
        // for ever.
        SpinLockAcquire(&live_);
        SpinLockAcquire(&loaded_);
    }
    ~RECORDERS_GUARD()
    {
        SpinLockRelease(&loaded_);
        SpinLockRelease(&live_);
    }
    RECORDERS_GUARD(const RECORDERS_GUARD&) = delete;
    RECORDERS_GUARD& operator=(const RECORDERS_GUARD&) = delete;

private:
    // References into the monitor's recorders, so the monitor must outlive the guard.
    int32_t& live_;
    int32_t& loaded_;
};

} // namespace

// Maps the energy's share of the maximum to a hue: a share of 1 gives hue 0 (red), 0.5 gives about
// 0.33 (green) and 0 gives about 0.66 (blue). The maximum can grow during drawing, so an event
// drawn red may turn bluer once a stronger one has been seen.
uint32_t REACTIVATION_EVENT_t::WaveColour(const REACTIVATION_EVENT_t& event)
{
    // The maximum is raised before the division, so the ratio never exceeds 1 and the hue never
    // falls below 0.
    if (event.energy > g_ReactivationEnergyMaximum)
        g_ReactivationEnergyMaximum = event.energy;
    // While no positive energy has been seen the ratio is 0, which avoids a division by zero.
    const double ratio = g_ReactivationEnergyMaximum > 0
                             ? static_cast<double>(event.energy) / static_cast<double>(g_ReactivationEnergyMaximum)
                             : 0.0;
    const float hue = static_cast<float>((1.0 - ratio) * 0.65555555);
    return HsvToRgb(hue, 1.0f, 1.0f) | 0xFF000000u;
}

//-------------------------------------------------------------------------
// [SECTION] Selection, labels and menu
//-------------------------------------------------------------------------

void REACTIVATION_MONITOR::SelectConcept(CONCEPT* node)
{
    // The selection and its label are set even when the second track does not exist; only the
    // track's own fields depend on it.
    selectedConcept = node;
    if (node)
        std::snprintf(selectedLabel, sizeof(selectedLabel), "%s", TracedNameOf(node));
    else
        std::snprintf(selectedLabel, sizeof(selectedLabel), "No Selected Concept");
    if (tracks.size() < 2)
        return;
    TIMELINE_TRACK& track = tracks[1];
    // The track carries the concept's address as its value. DrawTrackContents treats 0 as nothing
    // to draw, and DrawSelectedConceptTrack casts the value back to a concept.
    track.value = reinterpret_cast<uintptr_t>(node);
    // The id is computed from the label as stored, so a name cut to the 255 characters that fit is
    // hashed in its cut form.
    track.nameId = Crc32(selectedLabel);
    if (node)
        track.flags &= ~TRACK_HIDDEN;
    else
        track.flags |= TRACK_HIDDEN;
}

// Row 0 is the lowest row, and a new row pushes the existing ones down. At scale 1 and offset 0,
// three rows put row 0 at 60 px below the top of the track and row 2 at 20 px. The offset counts
// rows, not pixels: an offset of 1 moves everything up by 20 px.
float REACTIVATION_MONITOR::RowY(int32_t row)
{
    const TIMELINE_TRACK& track = tracks[0];
    const double unit = kConceptRowPixels * conceptAxis.scale;
    return static_cast<float>(track.content.Min.y + (RowCount() - row) * unit - track.valueOffset * unit);
}

float REACTIVATION_MONITOR::ConceptRowY(CONCEPT* node)
{
    return RowY(ConceptRow(node));
}

// Draws the names of the first track itself and leaves other tracks to the base window. Names end
// at the rectangle's right edge and are centred on the same RowY as the row lines and dots, so the
// three stay aligned. Returns the width of the widest name, 0 when there are no rows.
float REACTIVATION_MONITOR::DrawTrackLabel(ImGuiContext* ctx, ImDrawList* dl, TIMELINE_TRACK& track,
                                           const ImRect& rect)
{
    if (&track != &tracks[0])
        return TIMELINE_WINDOW::DrawTrackName(ctx, dl, track, rect);
    const ImVec2 mouse = ctx->IO.MousePos;
    float widest = 0.0f;
    CONCEPT* clicked = nullptr;
    {
        // Keeps the flush hooks out while the rows are walked, because they hold this lock for the
        // whole of a flush.
        SPIN_GUARD guard(&live.lock);
        OPEN_HASH::ENTRY* slot = nullptr;
        while (conceptRows.Next(&slot)) {
            auto* node = reinterpret_cast<CONCEPT*>(slot->key);
            const char* name = UiText(TracedNameOf(node));
            const ImVec2 size = ctx->Font->CalcTextSizeA(style.textSize, FLT_MAX, 0.0f, name);
            const float y = RowY(static_cast<int32_t>(slot->value));
            const ImRect label(rect.Max.x - size.x, y - size.y * 0.5f, rect.Max.x, y + size.y * 0.5f);
            // The hover outline takes precedence, so the selected concept shows the dimmer one
            // only while the mouse is elsewhere.
            if (label.Contains(mouse)) {
                dl->AddRect(label.Min, label.Max, 0xFFFFFFFFu, 2.0f, ImDrawFlags_RoundCornersAll, 1.0f);
                if (ImGui::IsMouseClicked(ImGuiMouseButton_Left))
                    clicked = node;
            } else if (node == selectedConcept) {
                dl->AddRect(label.Min, label.Max, 0xAAAAAAAAu, 2.0f, ImDrawFlags_RoundCornersAll, 1.0f);
            }
            dl->AddText(ctx->Font, style.textSize, label.Min, INTERFACEABLE::GetColor(node), name);
            if (size.x > widest)
                widest = size.x;
        }
    }
    // The click is acted on after the walk and outside the lock. Clicking the concept that is
    // already selected clears the selection, which hides the second track.
    if (clicked)
        SelectConcept(clicked == selectedConcept ? nullptr : clicked);
    return widest;
}

bool REACTIVATION_MONITOR::DrawMenu(ImGuiContext* ctx)
{
    // Only the base menu's answer is returned; saving traces does not count as an axis change.
    const bool changed = TIMELINE_WINDOW::DrawAxisMenu(ctx);
    if (ImGui::BeginMenu("Run")) {
        // Offered, and nothing is read yet.
        ImGui::MenuItem("Read in columns");
        ImGui::MenuItem("Read in lines");
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Traces")) {
        if (ImGui::MenuItem("Save reactivation traces"))
            SaveTraces();
        ImGui::EndMenu();
    }
    return changed;
}

bool REACTIVATION_MONITOR::DrawAxisMenu(ImGuiContext* ctx)
{
    return DrawMenu(ctx);
}

float REACTIVATION_MONITOR::DrawTrackName(ImGuiContext* ctx, ImDrawList* dl, TIMELINE_TRACK& track,
                                          const ImRect& rect)
{
    return DrawTrackLabel(ctx, dl, track, rect);
}

void REACTIVATION_MONITOR::DrawTrackData(ImGuiContext* ctx, ImDrawList* dl)
{
    (void)ctx;
    DrawTrackContents(dl);
}

//-------------------------------------------------------------------------
// [SECTION] Events
//-------------------------------------------------------------------------

void REACTIVATION_MONITOR::DrawTrackContents(ImDrawList* dl)
{
    // Held until the last track is done, since the event pointers handed to the drawing functions
    // point into the recorders' arrays, which may move when an event is added.
    RECORDERS_GUARD guard(this);
    for (size_t i = 0; i < tracks.size(); ++i) {
        TIMELINE_TRACK& track = tracks[i];
        // Skipped before the clip rectangle is pushed, so that each push keeps its matching pop.
        if (!IsTrackShown(track))
            continue;
        dl->PushClipRect(track.content.Min, track.content.Max, true);
        if (i == 0) {
            OPEN_HASH::ENTRY* slot = nullptr;
            while (conceptRows.Next(&slot)) {
                const float y = RowY(static_cast<int32_t>(slot->value));
                const uint32_t colour = INTERFACEABLE::GetColor(reinterpret_cast<INTERFACEABLE*>(slot->key));
                // The row lines go into the draw list before the events, so dots and joining lines
                // are painted over them.
                dl->AddLine(ImVec2(track.content.Min.x, y), ImVec2(track.content.Max.x, y), WithAlphaByte(colour, 128),
                            1.0f);
            }
            DrawRecorders(dl, kReactivationXByWave);
        } else if (track.value) {
            DrawSelectedConceptTrack(track, dl, kReactivationXByWave);
        }
        dl->PopClipRect();
    }
}

namespace {

// The index is a position in the wave array, not a wave number, so live and loaded waves are
// matched by their order in the record. Null past the end lets the longer record be walked to its
// end.
const REACTIVATION_WAVE* WaveAt(const REACTIVATION_RECORDER& recorder, int32_t w)
{
    return w < recorder.waves.count ? &recorder.waves[w] : nullptr;
}

// Gives a writable event even from a const wave, which is what lets DrawEvent toggle the
// selection.
REACTIVATION_EVENT_t* EventAt(const REACTIVATION_WAVE* wave, int32_t j)
{
    return wave && j < wave->events.count ? &wave->events.data[j] : nullptr;
}

} // namespace

// The column of an event's relation stack: half the screen distance between
// the first two events of its wave on one side of its x (live left, loaded
// right), or on both sides when only one recorder has the event.
static void EventColumn(REACTIVATION_MONITOR* monitor, const REACTIVATION_RECORDER& recorder,
                        const REACTIVATION_WAVE& wave, const REACTIVATION_EVENT_t& event, int32_t mode, int side,
                        float* left, float* right)
{
    // The wave holds at least the event passed in, so its first entry exists.
    const double x0 = REACTIVATION_RECORDER::EventX(recorder, wave.events[0], mode);
    // A wave with a single event has no second x to measure against, so one axis unit stands in
    // for the distance.
    const double x1 = wave.events.count > 1 ? REACTIVATION_RECORDER::EventX(recorder, wave.events[1], mode) : x0 + 1.0;
    // With the first two events at 100 and 140 px, d is 40. An event at 140 then gets the column
    // 120 to 140 for side -1, 140 to 160 for side 1 and 120 to 160 for side 0.
    const float d = std::fabs(monitor->TimeToX(x1) - monitor->TimeToX(x0));
    const float x = monitor->TimeToX(REACTIVATION_RECORDER::EventX(recorder, event, mode));
    *left = side > 0 ? x : x - d * 0.5f;
    *right = side < 0 ? x : x + d * 0.5f;
}

namespace {

// Calls visit(live wave, loaded wave, live event, loaded event) for every
// position of every wave in either recorder; a missing wave or event is null.
template <typename VISIT>
void ForEachEventPair(const REACTIVATION_RECORDER& live, const REACTIVATION_RECORDER& loaded, VISIT visit)
{
    const int32_t waveCount = live.waves.count > loaded.waves.count ? live.waves.count : loaded.waves.count;
    for (int32_t w = 0; w < waveCount; ++w) {
        const REACTIVATION_WAVE* a = WaveAt(live, w);
        const REACTIVATION_WAVE* b = WaveAt(loaded, w);
        const int32_t na = a ? a->events.count : 0;
        const int32_t nb = b ? b->events.count : 0;
        // Running to the longer of the two waves means at least one event of each visited pair is
        // not null. With 5 live and 3 loaded events, positions 3 and 4 arrive with a null loaded
        // event.
        const int32_t n = na > nb ? na : nb;
        for (int32_t j = 0; j < n; ++j)
            visit(a, b, EventAt(a, j), EventAt(b, j));
    }
}

} // namespace

// The relation stacks of a pair of events on the track, each when asked,
// in the columns of EventColumn.
static void DrawStackPair(REACTIVATION_MONITOR* monitor, TIMELINE_TRACK& track, ImDrawList* dl, int32_t mode,
                          const REACTIVATION_WAVE* a, const REACTIVATION_WAVE* b, REACTIVATION_EVENT_t* x,
                          REACTIVATION_EVENT_t* y, bool drawX, bool drawY)
{
    float left = 0.0f, right = 0.0f;
    if (x && drawX) {
        // The side depends on whether the other recorder has an event here, not on whether its
        // stack is drawn, so a live stack keeps to the left half even when it stands alone. A
        // non-null event implies a non-null wave, which makes the dereference valid.
        EventColumn(monitor, monitor->live, *a, *x, mode, y ? -1 : 0, &left, &right);
        monitor->DrawRelations(track, dl, monitor->live, mode, *x, left, right);
    }
    if (y && drawY) {
        EventColumn(monitor, monitor->loaded, *b, *y, mode, x ? 1 : 0, &left, &right);
        monitor->DrawRelations(track, dl, monitor->loaded, mode, *y, left, right);
    }
}

void REACTIVATION_MONITOR::DrawRecorders(ImDrawList* dl, int32_t mode)
{
    TIMELINE_TRACK* second = tracks.size() > 1 && IsTrackShown(tracks[1]) ? &tracks[1] : nullptr;
    ForEachEventPair(live, loaded, [&](const REACTIVATION_WAVE* a, const REACTIVATION_WAVE* b, REACTIVATION_EVENT_t* x,
                                       REACTIVATION_EVENT_t* y) {
        const float mx = ImGui::GetIO().MousePos.x, my = ImGui::GetIO().MousePos.y;
        if (x && y) {
            // Compares the addresses of the relation ends, so both recorders must refer to the
            // same objects in memory for a pair to count as equal.
            const bool same = x->end == y->end;
            // Both events are drawn before any tooltip is chosen, so a hover on one never leaves
            // the other undrawn. The live dot is filled and the loaded one is a ring, so both can
            // be seen at the same place.
            const bool hx = DrawEvent(live, *a, mode, false, same ? kEqualColour : kLiveColour, *x, dl);
            const bool hy = DrawEvent(loaded, *b, mode, true, same ? kEqualColour : kLoadedColour, *y, dl);
            if (x->concept_ == y->concept_) {
                if (hx)
                    DrawEventTooltip(x->end, dl, mx, my);
                // Both events lie on the same concept's row, so the second relation is shown 20 px
                // lower, and only when it differs from the first.
                if (hx && !same)
                    DrawEventTooltip(y->end, dl, mx, my + 20.0f);
            } else if (hx) {
                // With different concepts only one tooltip is shown, and the live event wins when
                // both are hovered.
                DrawEventTooltip(x->end, dl, mx, my);
            } else if (hy) {
                DrawEventTooltip(y->end, dl, mx, my);
            }
        } else {
            // ForEachEventPair never passes two nulls, so when the live event is missing the
            // loaded one is there.
            REACTIVATION_RECORDER& recorder = x ? live : loaded;
            const REACTIVATION_WAVE& wave = x ? *a : *b;
            REACTIVATION_EVENT_t& event = x ? *x : *y;
            // When both recorders have the wave but only one has this event, the colour tells
            // which recorder it came from. When the whole wave exists on one side only, as when no
            // trace is loaded, there is nothing to compare and the energy gives the colour.
            const uint32_t colour = a && b ? (x ? kLiveColour : kLoadedColour) : REACTIVATION_EVENT_t::WaveColour(event);
            if (DrawEvent(recorder, wave, mode, !x, colour, event, dl))
                DrawEventTooltip(event.end, dl, mx, my);
        }
        if (second)
            DrawStackPair(this, *second, dl, mode, a, b, x, y, x && x->selected, y && y->selected);
    });
}

void REACTIVATION_MONITOR::DrawSelectedConceptTrack(TIMELINE_TRACK& track, ImDrawList* dl, int32_t mode)
{
    auto* node = reinterpret_cast<CONCEPT*>(track.value);
    ForEachEventPair(live, loaded, [&](const REACTIVATION_WAVE* a, const REACTIVATION_WAVE* b, REACTIVATION_EVENT_t* x,
                                       REACTIVATION_EVENT_t* y) {
        // Picks events by their concept and ignores the click flag, unlike the stacks asked for by
        // DrawRecorders.
        DrawStackPair(this, track, dl, mode, a, b, x, y, x && x->concept_ == node, y && y->concept_ == node);
    });
}

// Draws the dot and the line to its predecessor, and handles hover and click. The event must be an
// element of the wave's own array, because its position is found by pointer subtraction.
bool REACTIVATION_MONITOR::DrawEvent(REACTIVATION_RECORDER& recorder, const REACTIVATION_WAVE& wave, int32_t mode,
                                     bool isLoaded, uint32_t colour, REACTIVATION_EVENT_t& event, ImDrawList* dl)
{
    const ImVec2 p(TimeToX(REACTIVATION_RECORDER::EventX(recorder, event, mode)), ConceptRowY(event.concept_));
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    // The sensitive area reaches 10 px to either side and 30 px up and down, well beyond the dot
    // itself.
    const bool hovered = std::fabs(p.x - mouse.x) < 10.0f && std::fabs(p.y - mouse.y) < 30.0f;
    const int32_t position = static_cast<int32_t>(&event - wave.events.data);
    g_ReactivationHoveredEvent = hovered ? position : -1;
    if (hovered) {
        // Under the mouse the relation's own colour replaces the one passed in, for the line to
        // the previous event as well as for the dot.
        if (event.end && event.end->relation)
            colour = INTERFACEABLE::GetColor(event.end->relation);
        if (ImGui::IsMouseClicked(ImGuiMouseButton_Left))
            event.selected = !event.selected;
    }
    if (isLoaded)
        dl->AddCircle(p, hovered ? 8.0f : 4.0f, colour, 0, 1.0f);
    else
        dl->AddCircleFilled(p, hovered ? 6.0f : 3.0f, colour, 12);
    const int32_t previous = event.index - 1;
    // The recorded index serves as a position in the wave here. A wave may hold fewer events than
    // the index suggests: with index 5 and two events kept, position 4 does not exist and no line
    // is drawn.
    if (event.index > 0 && previous < wave.events.count) {
        const REACTIVATION_EVENT_t& before = wave.events[previous];
        const ImVec2 q(TimeToX(REACTIVATION_RECORDER::EventX(recorder, before, mode)), ConceptRowY(before.concept_));
        dl->AddLine(p, q, colour, 1.0f);
    }
    return hovered;
}

void REACTIVATION_MONITOR::DrawEventTooltip(COMPLETE_RELATION* end, ImDrawList* dl, float x, float y)
{
    (void)dl;
    // The relation is read when drawn, not when recorded. Returning before BeginTooltip keeps the
    // begin and end calls paired.
    RELATION* relation = end ? end->relation.Get() : nullptr;
    if (!relation)
        return;
    char text[256];
    relation->data.Print(text, sizeof(text));
    // Must come before BeginTooltip, since it applies to the next window begun; the offset keeps
    // the text clear of the pointer.
    ImGui::SetNextWindowPos(ImVec2(x + 8.0f, y + 6.0f));
    ImGui::BeginTooltip();
    ImGui::PushStyleColor(ImGuiCol_Text, INTERFACEABLE::GetColor(relation));
    // Drawn unformatted, so a percent sign in the relation's text is not taken as a format.
    ImGui::TextUnformatted(UiText(text));
    ImGui::PopStyleColor();
    ImGui::EndTooltip();
}

//-------------------------------------------------------------------------
// [SECTION] Relation stacks
//-------------------------------------------------------------------------

// One band edge drawn from its left height to its right height.
static void BandEdge(ImDrawList* dl, float left, float right, float yLeft, float yRight, uint32_t colour,
                     float thickness)
{
    // Both control points share the middle x and keep the height of their own end, so the edge
    // leaves and arrives horizontally; equal heights give a straight line.
    const float mid = (left + right) * 0.5f;
    dl->AddBezierCubic(ImVec2(left, yLeft), ImVec2(mid, yLeft), ImVec2(mid, yRight), ImVec2(right, yRight), colour,
                       thickness);
}

// Stacks the bands from the track's bottom edge upwards, rank 0 lowest, with the left edge in the
// old order and the right edge in the new one. The new order is not stored in the event but worked
// out here from the old rank and the energy. The return value speaks only of the texts; bands and
// tooltip are drawn in any case.
bool REACTIVATION_MONITOR::DrawRelations(TIMELINE_TRACK& track, ImDrawList* dl, REACTIVATION_RECORDER& recorder,
                                         int32_t mode, const REACTIVATION_EVENT_t& event, float leftX, float rightX)
{
    (void)mode;
    const int32_t n = event.relationCount;
    // Stays -1 when the event's relation is not among those recorded, or when none were; no band
    // is then treated as moved.
    int32_t oldRank = -1;
    for (int32_t i = 0; i < n && oldRank < 0; ++i)
        if (event.Relation(recorder, i) == event.end)
            oldRank = i;
    int32_t newRank = oldRank;
    if (oldRank >= 0 && event.end)
        newRank = COMPLETE_RELATION::ComputeReactivatedRank(event.end, oldRank, event.energy);
    // A relation can only move towards rank 0 here. A negative result, or one beyond the old rank,
    // counts as no move, which keeps the loops below within the recorded relations.
    if (newRank < 0 || newRank > oldRank)
        newRank = oldRank;
    const float baseline = track.content.Max.y;
    // Height of the reactivated band, by which each overtaken band shifts at the right edge.
    const float moved = oldRank >= 0 ? event.Power(recorder, oldRank) * kPixelsPerPower : 0.0f;
    // Bottoms of the bands in the order before; the overtaken ones go down by
    // the reactivated band's height, which rises by theirs.
    float bottom = baseline;
    float rise = 0.0f;
    // Sums the heights of the overtaken bands. With powers 4, 3, 2, old rank 2 and new rank 0, the
    // rise is 20 + 15 = 35 px and the moved height is 10 px.
    for (int32_t i = newRank; i >= 0 && i < oldRank; ++i)
        rise += event.Power(recorder, i) * kPixelsPerPower;
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    COMPLETE_RELATION* hoveredEnd = nullptr;
    float reactivatedLeft = baseline, reactivatedRight = baseline;
    for (int32_t i = 0; i < n; ++i) {
        COMPLETE_RELATION* other = event.Relation(recorder, i);
        const float h = event.Power(recorder, i) * kPixelsPerPower;
        const float top = bottom - h;
        float rightBottom = bottom;
        // Screen y grows downwards, so adding brings a band nearer the baseline. With the powers
        // 4, 3, 2 and a baseline at 300, the reactivated band goes from 265 to 300, and the
        // overtaken ones from 300 to 290 and from 280 to 270. At the right edge the bands then
        // stack again without gaps: 300, 290, 270, 255.
        if (i == oldRank)
            rightBottom = bottom + rise;
        else if (i >= newRank && i < oldRank)
            rightBottom = bottom - moved;
        const uint32_t colour = other && other->relation ? INTERFACEABLE::GetColor(other->relation) : 0xFFFFFFFFu;
        // The reactivated band gets a thick red outline and the overtaken ones black edges, both
        // unfilled; only bands that keep their place are filled with their relation's colour.
        if (i == oldRank) {
            reactivatedLeft = bottom;
            reactivatedRight = rightBottom;
            BandEdge(dl, leftX, rightX, bottom, rightBottom, 0xFF0000FFu, 4.0f);
            BandEdge(dl, leftX, rightX, top, rightBottom - h, 0xFF0000FFu, 4.0f);
            dl->AddLine(ImVec2(leftX, top), ImVec2(leftX, bottom), 0xFF0000FFu, 4.0f);
            dl->AddLine(ImVec2(rightX, rightBottom - h), ImVec2(rightX, rightBottom), 0xFF0000FFu, 4.0f);
        } else if (i >= newRank && i < oldRank) {
            BandEdge(dl, leftX, rightX, bottom, rightBottom, 0xFF000000u, 2.0f);
            BandEdge(dl, leftX, rightX, top, rightBottom - h, 0xFF000000u, 2.0f);
        } else if (h > 0.0f) {
            dl->AddRectFilled(ImVec2(leftX, top), ImVec2(rightX, bottom), colour);
        }
        // The test uses the heights of the left edge over the full width of the column, so
        // hovering follows the order before the change even near the right edge.
        if (mouse.x >= leftX && mouse.x < rightX && mouse.y >= top && mouse.y < bottom)
            hoveredEnd = other;
        // The next band starts where this one ends. After the loop this is the top of the whole
        // stack, which places the text block further down.
        bottom = top;
    }
    if (hoveredEnd)
        DrawEventTooltip(hoveredEnd, dl, mouse.x, mouse.y);
    // Texts need a column wider than 340 px; exactly 340 is not enough.
    if (!((rightX - leftX) * 0.5f > 170.0f))
        return false;
    ImFont* font = ImGui::GetFont();
    RELATION* relation = event.end ? event.end->relation.Get() : nullptr;
    const uint32_t colour = relation ? INTERFACEABLE::GetColor(relation) : 0xFFFFFFFFu;
    char text[256];
    std::snprintf(text, sizeof(text), "%.2f", static_cast<double>(event.powerBefore));
    // Text is placed by its upper left corner, so subtracting the text size makes it rest on the
    // reactivated band's lower edge on that side, or on the baseline when no band was found.
    dl->AddText(font, kRelationTextSize, ImVec2(leftX + 2.0f, reactivatedLeft - kRelationTextSize), colour, text);
    std::snprintf(text, sizeof(text), "%.2f", static_cast<double>(event.powerAfter));
    dl->AddText(font, kRelationTextSize, ImVec2(rightX - 40.0f, reactivatedRight - kRelationTextSize), colour, text);
    // Leaves room for three lines of 15 px above the stack, starting 45, 30 and 15 px over its
    // top.
    float y = bottom - 3.0f * (kRelationTextSize + 2.0f);
    // Computed for the concept as it is at drawing time, so this figure can change while the
    // recorded powers beside it stay fixed.
    const float energyNow = event.concept_ ? CONCEPT::ComputeEnergy(event.concept_, 0) : 0.0f;
    std::snprintf(text, sizeof(text), "Relations of '%s' (Pwr : %.2f)", TracedNameOf(event.concept_),
                  static_cast<double>(energyNow));
    dl->AddText(font, kRelationTextSize, ImVec2(leftX + 2.0f, y), 0xFFFFFFFFu, UiText(text));
    y += kRelationTextSize + 2.0f;
    std::snprintf(text, sizeof(text), "NRJ for reactivation : %" PRId64 " ", event.energy);
    dl->AddText(font, kRelationTextSize, ImVec2(leftX + 2.0f, y), 0xFFFFFFFFu, text);
    y += kRelationTextSize + 2.0f;
    // Ranks are shown counted from 0, and both read -1 when the relation was not found in the
    // recorded order.
    std::snprintf(text, sizeof(text), "Previous Rank : %d - New Rank : %d", oldRank, newRank);
    dl->AddText(font, kRelationTextSize, ImVec2(leftX + 2.0f, y), 0xFFFFFFFFu, text);
    return true;
}
