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

        // At the position given, or at (0, 0).
        FOCUS_ENTRY(CONCEPT* node, const ImVec2* at) : concept_(node), position(at ? *at : ImVec2(0.0f, 0.0f)) {}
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
    void* translatedLabels = nullptr; // the label hook's record of this graph, or null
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

    // The label of a concept in the chosen language: the label hook's text,
    // else (no hook, or no text from it) the concept's name; kept in the
    // cache unless the hook calls it provisional.
    static std::string LabelText(DEMO_DATA* contents, CONCEPT* node);
    // Empties the label cache under its lock, and ends the hook's record.
    static void ClearLabelCache(DEMO_DATA* contents);

    // Inference view (inference_records.cpp): appends one chain per relation
    // reached from the first focus concept to chains, and makes the records
    // of the chains no record has yet.
    static void GatherInferences(DEMO_DATA* contents, INFERENCE_CHAIN_LIST* chains);
    // A new record of the relation ends reached through the chain at entry.
    static INFERENCE_ELEM* AddInference(DEMO_DATA* contents, vMEMORY* memory, const RELATION_DATA_t& ends,
                                        const INFERENCE_CHAIN& chain, COMPLETE_RELATION* entry);
    // Destroys every inference record, last first.
    static void DestroyInferences(DEMO_DATA* contents);

    // Points of the network layout (network_layout.cpp), graph units unless
    // said otherwise. The label of a loop: above the subject, turned by -angle.
    static ImVec2 LoopPoint(const DEMO_DATA* contents, ImVec2 subject, int32_t curveIndex, float angle);
    // The label of a curved link from a to b (screen points): three quarters
    // of the way from the chord's middle to the control points' middle.
    static ImVec2 CurvePoint(const DEMO_DATA* contents, ImVec2 a, ImVec2 b, int32_t curveIndex);
    // A quarter of the way back from the target, 40 units lower.
    static ImVec2 FourthEndPoint(const DEMO_DATA* contents, ImVec2 subject, ImVec2 target);
    static ImVec2 LeftOfLabel(const DEMO_DATA* contents, ImVec2 point, ImVec2 a, ImVec2 b);
    static ImVec2 RightOfLabel(const DEMO_DATA* contents, ImVec2 point, ImVec2 a, ImVec2 b);

    // Passes over the contents (graph_passes.cpp).
    // Gathers again after a change of the memory's relations; in the
    // inference view, records no longer reached go with their successors.
    static void Rebuild(DEMO_DATA* contents);
    static void ResetNodePasses(DEMO_DATA* contents);
    static void DestroyRecord(DEMO_DATA* contents, INFERENCE_ELEM* record);
    static void DestroyRecordWithSuccessors(DEMO_DATA* contents, INFERENCE_ELEM* record);
    static void RelinkAll(DEMO_DATA* contents);
    // First measure and layout of a shown record, once.
    static void PrepareRecord(DEMO_DATA* contents, INFERENCE_ELEM* record);
    // A shown record measured and its capsules placed again.
    static void RefreshRecord(DEMO_DATA* contents, INFERENCE_ELEM* record);
    static void MeasureRecordLabels(DEMO_DATA* contents, INFERENCE_ELEM* record);
    // The element once laid out, or null when it is not visible.
    static NETWORK_ELEM* PrepareNetworkElem(DEMO_DATA* contents, NETWORK_ELEM* element);
    static void RefreshNetworkElem(DEMO_DATA* contents, NETWORK_ELEM* element);
    // The label sizes of the element's ends, the focus concept's in the
    // viewer's own font.
    static void MeasureEndLabels(DEMO_DATA* contents, NETWORK_ELEM* element);
    static void DrawInferences(DEMO_DATA* contents, CONCEPT_WALK* walk);
    static void DrawNetwork(DEMO_DATA* contents, MEMORYGUI* viewer, CONCEPT_WALK* walk);
    // After the depth slider moved: shown chains measured once and placed.
    static void PlaceChainsForDepth(DEMO_DATA* contents);
    // Labels measured again and the label cache emptied (language change,
    // new focus, renamed concept). Outside a frame the measure waits for the
    // window's next frame.
    static void ResetLabels(DEMO_DATA* contents);
    // The colour pass: full colours on elements that touch the focus, faded
    // (alpha 95) elsewhere when the transparency option is on.
    static void RecolourAll(DEMO_DATA* contents);
    static void ClearColours(DEMO_DATA* contents);
    static MEMORYGUI* ViewerOf(const DEMO_DATA* contents);
};

// A packed colour with its alpha byte replaced by 95.
constexpr uint32_t FadedColour(uint32_t colour)
{
    return (colour & 0x00FFFFFFu) | (0x5Fu << 24);
}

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
    float boxTurns[4] = {}; // turn of each end's label box this frame (a child's link label)

    explicit NETWORK_ELEM(vMEMORY* owner) : ELEM(owner) {}
    // Its children lose their parent; a parent left with no other child
    // loses its has-children mark.
    ~NETWORK_ELEM() override;
    TYPE_DESC* GetType() const override;
    static void Release(NETWORK_ELEM* element);

    // Layout (network_layout.cpp): the link positions of laid-out children
    // into the ends, then the first placement of the unplaced ends.
    static void Layout(NETWORK_ELEM* element);
    static void PlaceEnds(NETWORK_ELEM* element);
    // Draws the element: its labelled link, its end nodes (pass id
    // 10 index + end) and the link to its fourth end.
    static void Draw(NETWORK_ELEM* element, MEMORYGUI_CONTEXT* context, CONCEPT_WALK* walk, int32_t index);
    // The border points of the subject and target boxes on the segment
    // between them (screen points).
    static void BorderPoints(NETWORK_ELEM* element, ImVec2* a, ImVec2* b);
    // The link node's point in graph units (screen: its screen point).
    static ImVec2 LinkNodePoint(NETWORK_ELEM* element, ImVec2 a, ImVec2 b, int loop, int32_t curveIndex,
                                float loopAngle, ImVec2* screen);
    // The live child at end i, or null.
    static NETWORK_ELEM* Child(NETWORK_ELEM* element, int32_t i);

    // Passes (graph_passes.cpp).
    static int32_t IsVisible(NETWORK_ELEM* element);
    static int32_t IsSelectedEnd(NETWORK_ELEM* element, int32_t i);
    static int32_t TouchesFocus(NETWORK_ELEM* element);
    static void RefreshColours(NETWORK_ELEM* element, int faded);
    static void UpdateColours(NETWORK_ELEM* element, int faded);

    // Counts, against every other element of the graph, the relations that
    // share two ends with this one (computed once, at creation).
    static void CountParallels(NETWORK_ELEM* element, RELATION* relation);
    // The elements of the action relations its ends (other than the link)
    // stand for.
    static void AddChildren(NETWORK_ELEM* element, RELATION* relation, CONCEPT* focus);
};
