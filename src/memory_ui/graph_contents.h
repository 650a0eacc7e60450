// The contents record of memory graphs and inference views: the focus
// concepts the view is built around, its display settings, the label text
// cache, and the network elements of a memory graph (one per relation of a
// focus concept, with a tree of child elements for ends that stand for
// actions, and counts of the other relations that join the same concepts).
//
// Index of this file:
// [SECTION] Contents record
// [SECTION] Network elements
//
// Drawing thread, under the memory lock; the label cache has a spin lock of
// its own, since the label translation reaches it from other code.
#pragma once

#include "core/dyn_array.h"
#include "memory_ui/concept_graph.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct COMPLETE_RELATION;
struct MEMORYGUI;
struct RELATION_DATA_t;

// A chain of the inference view: the entry a relation was found at, then the
// entries of the path the iterator took to reach it, nearest first.
using INFERENCE_CHAIN = std::vector<COMPLETE_RELATION*>;
using INFERENCE_CHAIN_LIST = std::vector<INFERENCE_CHAIN>;

//-------------------------------------------------------------------------
// [SECTION] Contents record
//-------------------------------------------------------------------------

struct CONCEPT_GRAPH::DEMO_DATA {
    struct FOCUS_ENTRY {
        CONCEPT* concept_ = nullptr;
        ImVec2 position{0.0f, 0.0f}; // the focus concept's place, graph units
        int32_t counter = 0;         // records created under this focus
    };
    struct NETWORK_ELEM;
    struct INFERENCE_ELEM;

    void* draggedCapsule = nullptr;
    void* selectedCapsule = nullptr;
    DYN_ARRAY<INFERENCE_ELEM*> inferences;
    DYN_ARRAY<void*> focusCapsules;
    CONCEPT_GRAPH* graph;
    std::atomic<int32_t> cacheLock{0};
    // Label texts keyed by concept id (low word) and language (high word).
    std::unordered_map<uint64_t, std::string> labelCache;
    int32_t ringCounter = 0;
    int32_t depth = 0;
    float rowStep = 30.0f;
    ImVec2 labelGap{40.0f, 0.0f};
    ImVec2 defaultEntryPosition{0.0f, 0.0f};
    ImVec2 firstPadding{0.0f, 0.0f};
    ImVec2 secondPadding{0.0f, 0.0f};
    ImVec2 measuredWindowSize{0.0f, 0.0f};
    int32_t transparency = 1;
    int32_t rebuildRequested = 0;
    int32_t tableStamp[2] = {0, 0};
    int32_t language = 0;
    int32_t placed = 0;
    FOCUS_ENTRY* currentFocus = nullptr;
    DYN_ARRAY<FOCUS_ENTRY*> focusEntries; // owned, the first one first

    // With the first focus entry at (0, 0), which becomes the current one.
    DEMO_DATA(CONCEPT_GRAPH* owner, int32_t languageIndex, CONCEPT* firstFocus, int32_t ring, int32_t inferenceDepth,
              const int32_t stamp[2]);
    ~DEMO_DATA();
    DEMO_DATA(const DEMO_DATA&) = delete;
    DEMO_DATA& operator=(const DEMO_DATA&) = delete;

    // Half the width of "x" in the viewer's own font (first pair) and in the
    // current font (second pair). Measured in the first frame that draws the
    // view, on the UI thread: the record may be built on another one.
    static void MeasurePaddings(DEMO_DATA* contents, MEMORYGUI* viewer);

    // The entry of the concept, or null.
    static FOCUS_ENTRY* FindFocus(DEMO_DATA* contents, const CONCEPT* node);
    // Appends an entry at the default entry position (the one of a concept
    // already listed is answered); asks for a rebuild.
    static FOCUS_ENTRY* AddFocus(DEMO_DATA* contents, CONCEPT* node);

    // The network element of the relation, made on first use under the
    // focus concept (which must have an entry), with its parallel counts and
    // children; null when the record cannot be made.
    static NETWORK_ELEM* GetOrAddNetworkElem(DEMO_DATA* contents, RELATION* relation, CONCEPT* focus,
                                             NETWORK_ELEM* parent);
    // The elements of the shown relations of one concept, and of every live
    // focus concept.
    static void AddRelationsOf(DEMO_DATA* contents, CONCEPT* node);
    static void GatherNetworkElems(DEMO_DATA* contents);
    // Whether a relation of the concept is shown in its memory graph: not
    // one whose link is the concept, nor an inheritance whose target it is.
    static bool IsShownRelationOf(const RELATION* relation, const CONCEPT* node);

    // The label of a concept in the chosen language (until translations are
    // installed: its name), kept in the cache.
    static std::string LabelText(DEMO_DATA* contents, CONCEPT* node);
    static void ResetLabels(DEMO_DATA* contents);

    // Inference view (inference_records.cpp): appends one chain per relation
    // reached from the first focus concept to chains, and makes the records
    // of the chains no record has yet.
    static void GatherInferences(DEMO_DATA* contents, INFERENCE_CHAIN_LIST* chains);
    // A new record of the relation ends reached through the chain at entry.
    static INFERENCE_ELEM* AddInference(DEMO_DATA* contents, vMEMORY* memory, const RELATION_DATA_t& ends,
                                        const INFERENCE_CHAIN& chain, COMPLETE_RELATION* entry);
    // Destroys every inference record, last first.
    static void DestroyInferences(DEMO_DATA* contents);
};

//-------------------------------------------------------------------------
// [SECTION] Network elements
//-------------------------------------------------------------------------

struct CONCEPT_GRAPH::DEMO_DATA::NETWORK_ELEM : CONCEPT_GRAPH::ELEM {
    int32_t laidOut = 0;
    int32_t linkIsRelation = 0; // the link concept stands for the relation itself
    int32_t order = 0;          // 1-based rank under its focus entry
    CONCEPT* focusConcept = nullptr;
    DEMO_DATA* contents = nullptr;
    int32_t labelCount = 4;
    ImVec2 labelSizes[4] = {};
    ImVec2* focusPosition = nullptr; // the focus entry's position
    int32_t parallels = 0;
    int32_t crossings = 0;
    uint32_t colour = 0;
    int32_t childSlots = 4;
    NETWORK_ELEM* children[4] = {};
    NETWORK_ELEM* parent = nullptr;
    int32_t hasChildren = 0;

    explicit NETWORK_ELEM(vMEMORY* owner) : ELEM(owner) {}
    TYPE_DESC* GetType() const override;

    // Counts, against every other element of the graph, the relations that
    // share two ends with this one (computed once, at creation).
    static void CountParallels(NETWORK_ELEM* element, RELATION* relation);
    // The elements of the action relations its ends (other than the link)
    // stand for.
    static void AddChildren(NETWORK_ELEM* element, RELATION* relation, CONCEPT* focus);
};
