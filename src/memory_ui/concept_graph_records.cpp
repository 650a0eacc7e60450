// Concept graphs: finding and making the display records, the ends of an
// element, the transform between graph units and screen pixels, clearing
// and recentring.
//
// The graph's lists keep pointers to records that the memory may destroy
// behind the graph's back (a concept or relation removed takes its cluster's
// records with it): their cells stay in the pool with the destroyed mark, so
// every list walk tests a record with IsLiveRecord before it calls it.
//
// Index of this file:
// [SECTION] Records
// [SECTION] Ends of an element
// [SECTION] Transform
// [SECTION] Walks, clearing and recentring
#include "memory_ui/concept_graph.h"

#include "memory/engine/least_type.h"
#include "memory/model/concept.h"
#include "memory/model/concept_walk.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/static_types.h"
#include "memory_ui/graph_contents.h"

#include <atomic>

//-------------------------------------------------------------------------
// [SECTION] Records
//-------------------------------------------------------------------------

bool CONCEPT_GRAPH::IsLiveRecord(const CONCEPT_GRAPH* graph, const void* record)
{
    if (IsDestroyedElement(record))
        return false;
    return static_cast<const INTERFACEABLE*>(record)->owner == graph->memory;
}

CONCEPT_GRAPH::C* CONCEPT_GRAPH::GetConceptData(CONCEPT_GRAPH* graph, INTERFACEABLE* element)
{
    if (!element)
        return nullptr;
    if (auto* found = static_cast<C*>(GetFacet(element, graph->conceptDataType)))
        return found;
    C* node = CreateElement<C>(DescOfSize<C>(StaticType(ST_CONCEPT_GRAPH_C)), graph->memory);
    if (!node)
        return nullptr;
    node->graph = graph;
    INTERFACEABLE::Attach(element, node, 0);
    if (CONCEPT* concept_ = AsConcept(element))
        node->id = concept_->id;
    else if (RELATION* relation = RELATION::Cast(element))
        node->id = static_cast<int32_t>(static_cast<uint32_t>(relation->id) | kGraphRelationIdBit);
    else
        node->id = -1;
    return node;
}

CONCEPT_GRAPH::ELEM* CONCEPT_GRAPH::FindElem(CONCEPT_GRAPH* graph, const RELATION* relation)
{
    for (ELEM* element : graph->elems)
        if (IsLiveRecord(graph, element) && RELATION::Cast(element) == relation)
            return element;
    return nullptr;
}

void CONCEPT_GRAPH::AdoptElem(CONCEPT_GRAPH* graph, ELEM* element, RELATION* relation)
{
    element->graph = graph;
    element->ownNode.graph = graph;
    element->ownNode.id = static_cast<int32_t>(static_cast<uint32_t>(relation->id) | kGraphRelationIdBit);
    *graph->elems.Push() = element;
    INTERFACEABLE::Attach(relation, element, 0);
}

CONCEPT_GRAPH::ELEM* CONCEPT_GRAPH::GetOrAddElem(CONCEPT_GRAPH* graph, RELATION* relation, int place)
{
    if (!relation)
        return nullptr;
    if (ELEM* found = FindElem(graph, relation))
        return found;
    ELEM* element = CreateElement<ELEM>(DescOfSize<ELEM>(StaticType(ST_CONCEPT_GRAPH_ELEM)), graph->memory);
    if (!element)
        return nullptr;
    AdoptElem(graph, element, relation);

    // The ends of the new relation form a row, one row per element: a
    // concept already shown moves to the newest row.
    const int32_t k = relation->data.EndCount();
    const int32_t n = graph->elems.count;
    if (place) {
        for (int32_t i = 0; i < k; ++i) {
            if (ImVec2* position = ELEM::GetEndPosition(element, i)) {
                const int32_t x = 120 * i + 20 + GraphRand() % 20 - 10;
                const int32_t y = 40 * n + GraphRand() % 20 - 10;
                *position = ImVec2(static_cast<float>(x), static_cast<float>(y));
            }
        }
    }
    graph->extent = ImVec2(static_cast<float>(120 * k + 20), static_cast<float>(40 * n + 40));
    return element;
}

//-------------------------------------------------------------------------
// [SECTION] Ends of an element
//-------------------------------------------------------------------------

CONCEPT_GRAPH::C* CONCEPT_GRAPH::ELEM::GetEndData(ELEM* element, int32_t index)
{
    if (!element || index < 0 || index >= 4)
        return nullptr;
    RELATION* relation = RELATION::Cast(element);
    if (!relation)
        return nullptr;
    // A relation with no concept of its own has no shared link node: the
    // element's own node stands for it.
    if (index == 1 && !AsConcept(relation))
        return &element->ownNode;
    INTERFACEABLE* end = relation->data.End(index);
    return end ? GetConceptData(element->graph, end) : nullptr;
}

ImVec2* CONCEPT_GRAPH::ELEM::GetEndPosition(ELEM* element, int32_t index)
{
    C* node = GetEndData(element, index);
    return node ? &node->position : nullptr;
}

CONCEPT* CONCEPT_GRAPH::ELEM::GetEndConcept(ELEM* element, int32_t index)
{
    return CONCEPT::Cast(GetEndData(element, index));
}

//-------------------------------------------------------------------------
// [SECTION] Transform
//-------------------------------------------------------------------------

ImVec2 CONCEPT_GRAPH::GraphToScreen(const CONCEPT_GRAPH* graph, ImVec2 point)
{
    const float x = graph->zoom * point.x;
    const float y = graph->zoom * point.y;
    return ImVec2(x + graph->origin.x, y + graph->origin.y);
}

ImVec2 CONCEPT_GRAPH::ScreenToGraph(const CONCEPT_GRAPH* graph, ImVec2 point)
{
    const float inverse = 1.0f / graph->zoom;
    return ImVec2((point.x - graph->origin.x) * inverse, (point.y - graph->origin.y) * inverse);
}

//-------------------------------------------------------------------------
// [SECTION] Walks, clearing and recentring
//-------------------------------------------------------------------------

namespace {

constexpr uint32_t kGraphStampTag = 0x47524146; // "GRAF"
std::atomic<uint32_t> g_GraphFrameCounter{0};

// The per-node step of the recentring sums: each concept once (by the
// walk's stamp), nodes without a concept always.
struct CENTRE_SUMS {
    const uint32_t* stamp;
    double x = 0.0;
    double y = 0.0;
    int32_t count = 0;
    float meanX = 0.0f;
    float meanY = 0.0f;
};

bool FirstVisit(CONCEPT_GRAPH::C* node, CONCEPT_WALK* walk, const uint32_t* stamp)
{
    CONCEPT* concept_ = CONCEPT::Cast(node);
    return !concept_ || CONCEPT::MarkVisited(walk, concept_, stamp);
}

void AddToSums(CONCEPT_GRAPH::C* node, CONCEPT_WALK* walk, void* accumulator)
{
    auto* sums = static_cast<CENTRE_SUMS*>(accumulator);
    if (!FirstVisit(node, walk, sums->stamp))
        return;
    sums->x += node->position.x;
    sums->y += node->position.y;
    sums->count += 1;
}

void SubtractMean(CONCEPT_GRAPH::C* node, CONCEPT_WALK* walk, void* accumulator)
{
    auto* sums = static_cast<CENTRE_SUMS*>(accumulator);
    if (!FirstVisit(node, walk, sums->stamp))
        return;
    node->position.x -= sums->meanX;
    node->position.y -= sums->meanY;
}

void SubtractMeanFromAll(CONCEPT_GRAPH* graph, float x, float y)
{
    CONCEPT_GRAPH::StampFrame(graph);
    CENTRE_SUMS sums;
    sums.stamp = graph->walkMark;
    sums.meanX = x;
    sums.meanY = y;
    CONCEPT_GRAPH::ForEachNodeData(graph, SubtractMean, &sums);
}

// The record type of the graph's elements: network elements in a graph with
// contents. Chosen by the graph itself, not by the viewer's graph-mode flag,
// which a memory graph opened elsewhere may have set while this one is plain.
TYPE_DESC* ElementTypeOf(const CONCEPT_GRAPH* graph)
{
    return graph->contents ? graph->networkElemType : graph->elemType;
}

} // namespace

void CONCEPT_GRAPH::StampFrame(CONCEPT_GRAPH* graph)
{
    graph->walkMark[0] = 0;
    graph->walkMark[1] = kGraphStampTag;
    graph->walkMark[2] = g_GraphFrameCounter.fetch_add(1, std::memory_order_relaxed) + 1;
}

void CONCEPT_GRAPH::ForEachNodeData(CONCEPT_GRAPH* graph, NODE_CALLBACK callback, void* accumulator)
{
    CONCEPT_WALK walk(0, nullptr, nullptr, nullptr, 0, 0);
    for (int32_t e = 0; e < graph->elems.count; ++e) {
        ELEM* element = graph->elems[e];
        if (!IsLiveRecord(graph, element))
            continue;
        for (int32_t i = 0;; ++i) {
            C* node = ELEM::GetEndData(element, i);
            if (!node)
                break;
            callback(node, &walk, accumulator);
        }
    }
    for (C* node : graph->standaloneNodes)
        if (IsLiveRecord(graph, node))
            callback(node, &walk, accumulator);
}

void CONCEPT_GRAPH::ClearElems(CONCEPT_GRAPH* graph)
{
    if (!ProcessRunFlag())
        return;
    vMEMORY* memory = graph->memory;
    TYPE_DESC* elementType = ElementTypeOf(graph);
    for (int32_t e = graph->elems.count - 1; e >= 0; --e) {
        ELEM* element = graph->elems[e];
        if (!IsLiveRecord(graph, element))
            continue;
        RELATION* relation = RELATION::GetInterface(element);
        if (!relation || IsDestroyedElement(relation)) {
            // The relation is gone and its ends with it; the element itself
            // is still the graph's record, and once the list is emptied no
            // one would destroy it.
            vMEMORY::DeleteElement(memory, element, elementType);
            continue;
        }
        for (int32_t i = 0; i < 4 && !IsDestroyedElement(relation); ++i) {
            INTERFACEABLE* end = relation->data.End(i);
            if (!end)
                continue;
            if (INTERFACEABLE* node = GetFacet(end, graph->conceptDataType))
                vMEMORY::DeleteElement(memory, node, graph->conceptDataType);
        }
        if (IsLiveRecord(graph, element))
            vMEMORY::DeleteElement(memory, element, elementType);
    }
    if (graph->contents)
        CONCEPT_GRAPH::DEMO_DATA::DestroyInferences(graph->contents);
    for (int32_t i = graph->standaloneNodes.count - 1; i >= 0; --i)
        if (IsLiveRecord(graph, graph->standaloneNodes[i]))
            vMEMORY::DeleteElement(memory, graph->standaloneNodes[i], graph->conceptDataType);
    graph->standaloneNodes.count = 0;
    graph->elems.count = 0;
    ClearEntries(graph);
    graph->historyCursor = 0;
}

void CONCEPT_GRAPH::Recentre(CONCEPT_GRAPH* graph)
{
    const ImVec2 size = graph->extent;
    DEMO_DATA* contents = graph->contents;
    if (contents && contents->currentFocus) {
        const DEMO_DATA::FOCUS_ENTRY* focus = contents->currentFocus;
        MEMORY* memory = vMEMORY::FindMemory(graph->memory);
        const bool onOwner = graph->mode == kGraphMemory && memory && focus->concept_ == memory->GetOwnerConcept();
        const ImVec2 centre(onOwner ? size.x / 8.0f : size.x / 2.0f, size.y / 2.0f);
        graph->panOffset = ImVec2(centre.x - graph->zoom * focus->position.x, centre.y - graph->zoom * focus->position.y);
    } else {
        graph->panOffset = ImVec2(size.x / 2.0f, size.y / 2.0f);
    }
    graph->flags &= ~kGraphRecentre;

    // A fresh stamp: no concept carries it, so each is counted once.
    StampFrame(graph);
    CENTRE_SUMS sums;
    sums.stamp = graph->walkMark;
    ForEachNodeData(graph, AddToSums, &sums);
    if (sums.count == 0)
        return;
    const double inverse = 1.0 / sums.count;
    SubtractMeanFromAll(graph, static_cast<float>(sums.x * inverse), static_cast<float>(sums.y * inverse));
    // A graph of one concept's relations shows that concept in the middle.
    if (const C* anchor = AnchorNode(graph))
        graph->panOffset = ImVec2(size.x / 2.0f - graph->zoom * anchor->position.x,
                                  size.y / 2.0f - graph->zoom * anchor->position.y);
}

CONCEPT_GRAPH::C* CONCEPT_GRAPH::AnchorNode(const CONCEPT_GRAPH* graph)
{
    C* anchor = graph->anchor;
    return anchor && IsLiveRecord(graph, anchor) && anchor->graph == graph ? anchor : nullptr;
}

void CONCEPT_GRAPH::KeepAnchorAt(CONCEPT_GRAPH* graph, ImVec2 place)
{
    const C* anchor = AnchorNode(graph);
    if (!anchor || (anchor->position.x == place.x && anchor->position.y == place.y))
        return;
    SubtractMeanFromAll(graph, anchor->position.x - place.x, anchor->position.y - place.y);
}
