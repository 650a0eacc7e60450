// The debugger's own UI data across a reload, by the identity of what it
// shows. An element of the target is known again in the new snapshot by its
// id, checked against its name (a concept) or its ends' ids (a relation),
// never by its address: the target may have put another element where a
// gone one was. What the target no longer has leaves the UI data.
//
// The graphs of the debugger's viewers keep, on the new copies, their focus
// walk, their nodes and places (the records follow the clusters) and their
// history (which names elements by id); their inference records, made of
// the old copies' relation ends, are gathered again.
//
// A memory that a load could not copy whole is not shown until a later load
// does: what the viewer built on it waits meanwhile, detached, with the
// identities it is to find again.
//
// Window lock held throughout; the old snapshot is still whole when the
// graphs are held, the new one when they are carried.
#pragma once

#include "memory/model/interfaceable.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

class MEMORY_WATCH_WINDOW;
struct CONCEPT_GRAPH;
struct INTERFACEABLE;
struct MEMORY;
struct MEMORYGUI;

// Kinds of ELEMENT_IDENTITY.
constexpr int32_t kIdentityNone = 0;
constexpr int32_t kIdentityConcept = 1;
constexpr int32_t kIdentityRelation = 2;

// Who a copied concept or relation is.
struct ELEMENT_IDENTITY {
    MEMORY* memory = nullptr; // the place of its memory's copy, kept across reloads
    int32_t kind = kIdentityNone;
    int32_t id = -1;
    // A concept: its cluster's name id; a relation: its four ends' ids (-1: none).
    int32_t check[4] = {-1, -1, -1, -1};
};

// The identity of the concept (else the relation) that element stands for:
// the element itself when it is a copy, else the copy in its cluster. False
// (kind none) when it stands for no copied concept or relation of a kept
// memory copy.
bool IdentityOfCopy(const MEMORY_WATCH_WINDOW* window, INTERFACEABLE* element, ELEMENT_IDENTITY* identity);

// The new snapshot's copies by id, per memory, built at the first look-up.
class COPY_IDENTITIES {
public:
    // Whether the load copied the memory whole (its copy is shown).
    static bool Copied(const MEMORY* memory);
    // The copy of the same id and check, or null when the target no longer
    // has it (or the memory was not copied whole this time).
    INTERFACEABLE* Find(const ELEMENT_IDENTITY& identity);

private:
    // Copies by id, per memory and kind (true: concepts, false: relations).
    struct KEY_HASH {
        size_t operator()(const std::pair<const MEMORY*, bool>& key) const
        {
            return std::hash<const void*>()(key.first) * 2 + (key.second ? 1 : 0);
        }
    };
    std::unordered_map<std::pair<const MEMORY*, bool>, std::unordered_map<int32_t, INTERFACEABLE*>, KEY_HASH>
        byMemory_;
};

// What a graph of a viewer held of the old snapshot outside its records.
struct HELD_GRAPH {
    CONCEPT_GRAPH* graph;
    // Its focus entries' concepts, in the entries' order (kind none: a
    // concept of this process, kept as it is).
    std::vector<ELEMENT_IDENTITY> focuses;
};

// What waits for a memory that the last load could not copy whole: records
// that stood for its elements (detached), local clusters' members, and its
// graphs (their focus entries on no concept meanwhile).
struct WAITING_UI_DATA {
    std::vector<std::pair<INTERFACEABLE*, ELEMENT_IDENTITY>> elements;
    std::vector<std::pair<INTERFACEABLE::CLUSTER*, ELEMENT_IDENTITY>> members;
    std::vector<HELD_GRAPH> graphs;
};

// Before the reset: the identities of the focus concepts of every graph the
// viewer made (a waiting graph's from waiting), and the graphs' inference
// records dropped.
void HoldGraphs(const MEMORY_WATCH_WINDOW* window, MEMORYGUI* viewer, const WAITING_UI_DATA& waiting,
                std::vector<HELD_GRAPH>* held);

// After the load, once the records have rejoined their elements: each focus
// entry on the new copy of its concept, or gone with the elements gathered
// under it; the graph gathers its relations again at its next frame. A
// memory graph left without a focus closes. A graph of a memory this load
// did not copy whole waits.
void CarryGraphs(MEMORYGUI* viewer, const std::vector<HELD_GRAPH>& held, COPY_IDENTITIES* identities,
                 WAITING_UI_DATA* waiting);
