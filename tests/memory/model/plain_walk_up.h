// The is-a walk written plainly, along each concept's whole array: what the
// walks that read the index of subject records, and the answers kept across
// walks, are measured against.
#pragma once

#include "memory/model/concept.h"

#include <unordered_set>
#include <vector>

// The is-a walk written plainly: depth first along the plain parent
// relations in array order, with the shortcut test at each parent; the
// strength of the first path that reaches a yes and the start's relation it
// leaves by.
struct PLAIN_ANSWER {
    float strength = 0.0f;
    COMPLETE_RELATION* first = nullptr;
};

inline PLAIN_ANSWER PlainWalkUp(CONCEPT* child, CONCEPT* parent)
{
    struct STEP {
        CONCEPT* node;
        int32_t next;
        float strength;
        COMPLETE_RELATION* first;
    };
    std::unordered_set<CONCEPT*> marked{child};
    std::vector<STEP> path{{child, 0, 1.0f, nullptr}};
    while (!path.empty()) {
        STEP& top = path.back();
        COMPLETE_RELATION* entry = nullptr;
        while (top.next < top.node->relationEnds.count) {
            COMPLETE_RELATION* candidate = top.node->relationEnds[top.next++];
            if (!candidate)
                break;
            if (IsPlainParentEntry(top.node, candidate)) {
                entry = candidate;
                break;
            }
        }
        if (!entry) {
            path.pop_back();
            continue;
        }
        CONCEPT* next = CONCEPT::Cast(entry->relation->data.T);
        if (!next || !marked.insert(next).second)
            continue;
        const float strength = top.strength * entry->relation->data.fTruth;
        COMPLETE_RELATION* first = top.first ? top.first : entry;
        const IS_A_SHORTCUT answer = IsAShortcut(next, parent);
        if (answer == IS_A_YES)
            return {strength, first};
        if (answer == IS_A_OPEN)
            path.push_back({next, 0, strength, first});
    }
    return {};
}
