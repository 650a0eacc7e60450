// CONCEPT_WALK: the depth-first walk of the inheritance graph with a visitor,
// visit marks restored when the walk ends, and the answer codes that let a
// visitor continue, skip a branch or stop the walk; the two-walk searches of
// common ancestors built on it.
//
// Walks are stack objects of one thread, run under the memory lock. They keep
// their path and undo list on the thread's frame allocator and never recurse,
// so a deep or cyclic hierarchy cannot exhaust the stack.
#pragma once

#include "core/frame_array.h"
#include "memory/model/concept.h"

#include <cstdint>

struct CONCEPT_WALK {
    static constexpr uint32_t kMarkStart = 0x1;
    static constexpr uint32_t kMarks = 0x4; // mark every concept reached, enter none twice

    struct SAVED_MARK {
        CONCEPT* node;
        uint32_t mark[3];
    };
    FRAME_ARRAY<SAVED_MARK> undo;
    uint32_t mark[3];
    int32_t undoAtStart;
    void* user;
    int32_t continueCode;
    int32_t skipCode;
    uint32_t flags;
    CONCEPT_VISITOR visitor;

    // kind: the visitor's tag written into the marks; a skip code of 0 with a
    // non-zero continue code means the continue code.
    CONCEPT_WALK(int markStart, CONCEPT* start, CONCEPT_VISITOR walkVisitor, void* userData, int32_t continueAnswer,
                 int32_t skipAnswer, uint32_t kind = 0x57A1C0DE);
    // Restores the marks this walk wrote, newest first.
    ~CONCEPT_WALK();
    CONCEPT_WALK(const CONCEPT_WALK&) = delete;
    CONCEPT_WALK& operator=(const CONCEPT_WALK&) = delete;

    bool Carries(const CONCEPT* node) const;
    // Upward from the concept: the visitor's answer code of the walk. Both
    // steps are timed: once the memory's update deadline has passed, the walk
    // ends after the step into a neighbour returns, answering the continue code.
    int32_t StepUp(CONCEPT* node, RELATION* through);
    int32_t StepDown(CONCEPT* node, RELATION* through);
    // The upward walk that calls the visitor before marking a concept, so the
    // visitor still sees another walk's mark on it. Not timed.
    int32_t StepUpMarked(CONCEPT* node, RELATION* through);

private:
    int32_t Walk(CONCEPT* node, RELATION* through, bool up, bool markAfterVisit);
};

// User data of the second walk of CONCEPT::WalkAncestorsOfBoth: the first
// walk's mark, the search's value and the caller's user data.
struct COMMON_WALK_DATA {
    uint32_t firstMark[3];
    void* value;
    void* user;
};

struct ANCESTOR_ENERGIES {
    float a;
    float b;
    float shared;
};
