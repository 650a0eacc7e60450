// Labelled links of memory graphs and inference views: a line, a curve or a
// loop from one label box to another with an arrow head, and the link
// concept's label on it, turned along the link. Labels are turned by
// rotating the vertices already written to the draw list, so text drawing
// stays axis-aligned and no extra render pass is needed.
//
// Index of this file:
// [SECTION] Rotation
// [SECTION] Labelled link
//
// UI thread, inside a frame.
#pragma once

#include "memory_ui/box_link.h"
#include "memory_ui/concept_graph.h"

#include "imgui.h"

#include <cstdint>

//-------------------------------------------------------------------------
// [SECTION] Rotation
//-------------------------------------------------------------------------

// A turn by an angle about a centre (screen y grows downwards, so a positive
// angle turns clockwise on screen).
struct ROTATION2D {
    const ImVec2* centre;
    float cosine;
    float sine;

    ROTATION2D(const ImVec2* about, float angle);
    // p <- c + (cos (p - c).x - sin (p - c).y, sin (p - c).x + cos (p - c).y)
    void ApplyToPoint(ImVec2* point) const;
    // (cos, sin) of the angle.
    static ImVec2 FromAngle(float angle);
};

// Turns, when it ends, every vertex added to the draw list since it began by
// its angle about its centre; an angle of 0 does nothing.
struct ROTATED_DRAW_BLOCK {
    int32_t firstVertex = 0;
    float angle = 0.0f;
    ImVec2 centre{0.0f, 0.0f};
    ImDrawList* list = nullptr;

    ROTATED_DRAW_BLOCK(ImDrawList* drawList, float turn, ImVec2 about);
    ~ROTATED_DRAW_BLOCK() { Apply(); }
    ROTATED_DRAW_BLOCK(const ROTATED_DRAW_BLOCK&) = delete;
    ROTATED_DRAW_BLOCK& operator=(const ROTATED_DRAW_BLOCK&) = delete;
    // Turns the vertices now; the block then does nothing more.
    void Apply();
};

//-------------------------------------------------------------------------
// [SECTION] Labelled link
//-------------------------------------------------------------------------

struct LABELLED_LINK_ARGS {
    uint32_t* colour = nullptr; // packed 0xAABBGGRR of lines, arrow, label box
    float width = 30.0f;        // lines are 0.1 x width thick
    CONCEPT_GRAPH* graph = nullptr;
    CONCEPT* label = nullptr;
    ImVec2 labelSize{0.0f, 0.0f};
    const ImVec2* labelCentre = nullptr;
    float arrowHalfWidth = 7.0f;
    float arrowGap = 0.0f;
    float extraGap = 10.0f;
    int32_t highlight = 0; // dark label box, framed
    int32_t focus = 0;     // the label in the viewer's own font
    float alpha = 1.0f;
    int32_t overline = 0; // negative truth: a line over the label
    int32_t labelBox = 1;
    int32_t loop = 0;
    float loopAngle = 0.0f;
    int32_t curveIndex = 0;
};
