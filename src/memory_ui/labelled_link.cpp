// Labelled links: the rotation of drawn vertices, and the loop, curved and
// straight forms of a link with its arrow head and turned label.
//
// Index of this file:
// [SECTION] Rotation
// [SECTION] Labelled link
#include "memory_ui/labelled_link.h"

#include "memory_ui/graph_contents.h"
#include "memory_ui/graph_draw_helpers.h"

#include <cmath>

//-------------------------------------------------------------------------
// [SECTION] Rotation
//-------------------------------------------------------------------------

ROTATION2D::ROTATION2D(const ImVec2* about, float angle)
    : centre(about), cosine(std::cos(angle)), sine(std::sin(angle))
{
}

void ROTATION2D::ApplyToPoint(ImVec2* point) const
{
    // Both offsets are taken before the point is overwritten, since each new coordinate needs the
    // old x and y. With centre (10, 10) and a quarter turn, (15, 10) gives offsets 5 and 0 and
    // lands on (10, 15).
    const float x = point->x - centre->x;
    const float y = point->y - centre->y;
    *point = ImVec2(centre->x + cosine * x - sine * y, centre->y + sine * x + cosine * y);
}

ImVec2 ROTATION2D::FromAngle(float angle)
{
    return ImVec2(std::cos(angle), std::sin(angle));
}

ROTATED_DRAW_BLOCK::ROTATED_DRAW_BLOCK(ImDrawList* drawList, float turn, ImVec2 about)
    : angle(turn), centre(about), list(drawList)
{
    // The start is kept as an index, not a pointer, because the vertex buffer may move as it
    // grows.
    if (list && angle != 0.0f)
        firstVertex = list->VtxBuffer.Size;
}

void ROTATED_DRAW_BLOCK::Apply()
{
    // Clearing the list here and after the turn keeps the destructor from turning the same
    // vertices again after an explicit call.
    if (!list || angle == 0.0f) {
        list = nullptr;
        return;
    }
    const ROTATION2D rotation(&centre, angle);
    for (int32_t i = firstVertex; i < list->VtxBuffer.Size; ++i)
        rotation.ApplyToPoint(&list->VtxBuffer[i].pos);
    list = nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] Labelled link
//-------------------------------------------------------------------------


void CONCEPT_GRAPH::DrawLabelledLink(MEMORYGUI_CONTEXT* context, ImVec2 a, ImVec2 b, const LABELLED_LINK_ARGS& args)
{
    ImDrawList* list = ImGui::GetWindowDrawList();
    CONCEPT_GRAPH* graph = args.graph;
    DEMO_DATA* contents = graph ? graph->contents : nullptr;
    const uint32_t colour = args.colour ? *args.colour : 0xFFFFFFFFu;
    const float lineWidth = 0.1f * args.width;
    // Without graph contents the row step falls back to 30, and without a graph the zoom counts as
    // 1.
    const float rowStep = contents ? contents->rowStep : 30.0f;
    const float band = rowStep * (graph ? graph->zoom : 1.0f);
    const float s = args.arrowGap;
    const float e = args.extraGap;
    const float h = args.arrowHalfWidth;
    // Two coincident points give no direction: only the label is drawn.
    const bool hasDirection = a.x != b.x || a.y != b.y;
    if (args.loop) {
        const ImVec2 middle((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
        // The loop is laid out level, then turned about the midpoint when this block's scope
        // closes, before any label vertex exists, so the label gets only its own turn.
        ROTATED_DRAW_BLOCK upright(list, -args.loopAngle, middle);
        const ImVec2 end(b.x + s + e, b.y);
        // Higher curve indices push the control points further out, so parallel loops nest: with a
        // band of 30, index 0 gives 60 and index 1 gives 90.
        const float q = static_cast<float>(args.curveIndex + 2) * band;
        list->AddBezierCubic(ImVec2(a.x - s, a.y), ImVec2(a.x - q, a.y - q), ImVec2(end.x + q, end.y - q), end, colour,
                             lineWidth);
        list->AddTriangleFilled(ImVec2(b.x + s, b.y), ImVec2(end.x, end.y - h), ImVec2(end.x, end.y + h), colour);
    } else if (hasDirection) {
        const ImVec2 d = GraphUnit(a, b);
        // The normal is the direction turned a quarter: (1, 0) gives (0, 1). It spreads the arrow
        // head's base to both sides of the link.
        const ImVec2 n(-d.y, d.x);
        const ImVec2 end = GraphAlong(b, d, -(s + e));
        const ImVec2 tip = GraphAlong(b, d, -s);
        LINK_CHANNEL channel(list);
        if (args.curveIndex > 0) {
            ImVec2 c1, c2;
            CurveControlPoints(a, b, args.curveIndex, &c1, &c2);
            list->AddBezierCubic(GraphAlong(a, d, s), c1, c2, end, colour, lineWidth);
        } else {
            list->AddLine(GraphAlong(a, d, s), end, colour, lineWidth);
        }
        list->AddTriangleFilled(tip, GraphAlong(end, n, h), GraphAlong(end, n, -h), colour);
    }

    if (!args.labelCentre)
        return;
    const ImVec2 centre = *args.labelCentre;
    const float theta = args.loop ? args.loopAngle : SegmentAngle(a, b);
    // Declared before the box and the overline so that both are laid out level and turn together
    // when the function returns.
    ROTATED_DRAW_BLOCK turned(list, -theta, centre);
    if (args.labelBox && contents)
        DrawMemoryGraphNode(contents, context, args.label, args.labelSize, centre, args.focus, colour, 1,
                            args.highlight, args.width, static_cast<int32_t>(theta));
    if (args.overline) {
        // A highlighted label has its line higher: for a height of 20 it sits 15 above the centre
        // instead of 10.
        const float y = centre.y - (args.highlight ? 0.75f : 0.5f) * args.labelSize.y;
        list->AddLine(ImVec2(centre.x - args.labelSize.x * 0.5f, y), ImVec2(centre.x + args.labelSize.x * 0.5f, y),
                      colour, lineWidth);
    }
}
