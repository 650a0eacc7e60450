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
};

// Equal length and, step by step, the same relation.
bool SameInferenceChain(const INFERENCE_CHAIN& a, const INFERENCE_CHAIN& b);

