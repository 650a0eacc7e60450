// The inference view's records: every relation that a relation iterator
// reaches from the view's first focus concept, directly or through a chain
// of other relations, becomes a record with four capsules (the nodes of its
// ends). Records of longer chains hang after the records of the shorter
// chains they extend; the window shows chains up to a chosen depth.
//
// Index of this file:
// [SECTION] Records and capsules
//
// The gathering itself (DEMO_DATA::GatherInferences, AddInference) is
// declared with the contents record.
//
// Drawing thread, under the memory lock; the iterator defers relation
// changes while it is open.
#pragma once

#include "memory/model/relation.h"
#include "memory_ui/graph_contents.h"

//-------------------------------------------------------------------------
// [SECTION] Records and capsules
//-------------------------------------------------------------------------

struct CONCEPT_GRAPH::DEMO_DATA::INFERENCE_ELEM {
    // The node of one end: shown while its record is set (not kDeadRecord)
    // and its memory is the graph's.
    struct CAPSULE {
        int32_t poolWord = 0;
        CONCEPT* concept_ = nullptr; // null for an empty end
        ImVec2 position{0.0f, 0.0f};
        vMEMORY* ownerMemory = nullptr;
        INFERENCE_ELEM* record = nullptr;

        // A capsule from the capsule pool, or null; Release gives it back
        // with its record word set dead (null: nothing). Both under the
        // pool's lock.
        static CAPSULE* Alloc();
        static void Release(CAPSULE* capsule);
        // Shown: its record lives and its concept is still the graph's
        // memory's.
        static bool IsLive(const CONCEPT_GRAPH* graph, const CAPSULE* capsule);
        // Draws the capsule's node and lets it be dragged by its box; a
        // dragged focus capsule moves every focus capsule and the focus entry.
        static void Draw(CAPSULE* capsule, MEMORYGUI_CONTEXT* context, CONCEPT_WALK* walk, ImVec2 labelSize,
                         int highlight, int framed, float thickness);
    };

    int32_t laidOut = 0;
    int32_t directSelfLink = 0; // one step, and the link concept stands for the relation itself
    int32_t serial = 0;         // the focus entry's counter at creation
    CONCEPT* focusConcept = nullptr;
    DEMO_DATA* contents = nullptr;
    int32_t labelCount = 0;
    ImVec2 labelSizes[4] = {};
    RELATION_DATA_t relationData; // the reached relation as seen from the focus
    vMEMORY* memory = nullptr;
    COMPLETE_RELATION* foundEntry = nullptr;
    INFERENCE_CHAIN chain;
    DYN_ARRAY<INFERENCE_ELEM*> predecessors; // shorter chains this one extends, shortest first, then itself
    DYN_ARRAY<INFERENCE_ELEM*> successors;
    DYN_ARRAY<CAPSULE*> capsules; // one per end index

    // The record word of a capsule whose record was destroyed.
    static INFERENCE_ELEM* DeadRecord() { return reinterpret_cast<INFERENCE_ELEM*>(~uintptr_t{0}); }

    static void LinkPredecessors(INFERENCE_ELEM* record);
    static void LinkSuccessors(INFERENCE_ELEM* record);
    // Shown while its predecessor count is at most depth + 1.
    static bool IsShown(const INFERENCE_ELEM* record);
    // Marks its capsules dead, returns them to their pool (and out of the
    // focus capsules), frees the record.
    static void Destroy(INFERENCE_ELEM* record);

    // Layout and drawing (inference_layout.cpp). Direct records go on rings
    // around the focus, longer chains below the record they start from.
    static void Layout(INFERENCE_ELEM* record);
    static void PlaceOnRing(INFERENCE_ELEM* record);
    static void PlaceInChain(INFERENCE_ELEM* record);
    static void PlaceCapsules(INFERENCE_ELEM* record);
    // Every shown successor placed in its chain again.
    static void LayoutSuccessors(INFERENCE_ELEM* record);
    static void Draw(INFERENCE_ELEM* record, MEMORYGUI_CONTEXT* context, CONCEPT_WALK* walk);
    // An end that stands for an action relation: that relation drawn around
    // the end's point (screen points, not scaled by the zoom).
    static void DrawNestedAction(INFERENCE_ELEM* record, RELATION* action, MEMORYGUI_CONTEXT* context, ImVec2 anchor,
                                 float thickness, float arrowHalfWidth, float arrowGap, float extraGap,
                                 int viewerFontForLink);
    // The focus stands only at the record's fourth end.
    static int32_t IsFocusFourthEnd(const INFERENCE_ELEM* record);
    static ImVec2* GetCapsulePosition(INFERENCE_ELEM* record, int32_t i);
    static int32_t IsFocusCapsule(const INFERENCE_ELEM* record, int32_t i);
    // The main segment's end points on screen, clipped to the label boxes.
    static void SegmentEnds(INFERENCE_ELEM* record, ImVec2* subjectEnd, ImVec2* targetEnd);
};

// Equal length and, step by step, the same relation.
bool SameInferenceChain(const INFERENCE_CHAIN& a, const INFERENCE_CHAIN& b);

