// The contents record of memory graphs and inference views: focus entries,
// the label cache, and the gathering of network elements with their children
// and parallel counts.
//
// Index of this file:
// [SECTION] Contents record
// [SECTION] Label cache
// [SECTION] Network elements
// [SECTION] Parallel counts
#include "memory_ui/graph_contents.h"

#include "memory/engine/least_type.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/riter.h"
#include "memory/model/static_types.h"
#include "memory_ui/panel_hooks.h"

//-------------------------------------------------------------------------
// [SECTION] Contents record
//-------------------------------------------------------------------------

CONCEPT_GRAPH::DEMO_DATA::DEMO_DATA(CONCEPT_GRAPH* owner, int32_t languageIndex, CONCEPT* firstFocus, int32_t ring,
                                    int32_t inferenceDepth, const int32_t stamp[2])
    : graph(owner), ringCounter(ring), depth(inferenceDepth), language(languageIndex)
{
    tableStamp[0] = stamp ? stamp[0] : 0;
    tableStamp[1] = stamp ? stamp[1] : 0;
    auto* first = new FOCUS_ENTRY(firstFocus, nullptr);
    *focusEntries.Push() = first;
    currentFocus = first;
}

CONCEPT_GRAPH::DEMO_DATA::~DEMO_DATA()
{
    DestroyInferences(this);
    inferences.Free();
    focusCapsules.Free();
    for (FOCUS_ENTRY* entry : focusEntries)
        delete entry;
    focusEntries.Free();
    ClearLabelCache(this);
}

CONCEPT_GRAPH::DEMO_DATA::FOCUS_ENTRY* CONCEPT_GRAPH::DEMO_DATA::FindFocus(DEMO_DATA* contents, const CONCEPT* node)
{
    for (FOCUS_ENTRY* entry : contents->focusEntries)
        if (entry->concept_ == node)
            return entry;
    return nullptr;
}

CONCEPT_GRAPH::DEMO_DATA::FOCUS_ENTRY* CONCEPT_GRAPH::DEMO_DATA::AddFocus(DEMO_DATA* contents, CONCEPT* node)
{
    if (FOCUS_ENTRY* found = FindFocus(contents, node))
        return found;
    auto* entry = new FOCUS_ENTRY(node, &contents->defaultEntryPosition);
    *contents->focusEntries.Push() = entry;
    contents->rebuildRequested = 1;
    return entry;
}

//-------------------------------------------------------------------------
// [SECTION] Label cache
//-------------------------------------------------------------------------

namespace {

// The cache's spin lock: held only around a look-up or an insertion.
class CACHE_LOCK {
public:
    explicit CACHE_LOCK(std::atomic<int32_t>& word) : word_(word)
    {
        while (word_.exchange(1, std::memory_order_acquire) != 0) {
        }
    }
    ~CACHE_LOCK() { word_.store(0, std::memory_order_release); }
    CACHE_LOCK(const CACHE_LOCK&) = delete;
    CACHE_LOCK& operator=(const CACHE_LOCK&) = delete;

private:
    std::atomic<int32_t>& word_;
};

} // namespace

std::string CONCEPT_GRAPH::DEMO_DATA::LabelText(DEMO_DATA* contents, CONCEPT* node)
{
    if (!node)
        return std::string();
    const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(contents->language)) << 32) |
                         static_cast<uint32_t>(node->id);
    {
        CACHE_LOCK lock(contents->cacheLock);
        auto found = contents->labelCache.find(key);
        if (found != contents->labelCache.end())
            return found->second;
    }
    // The hook may ask the translation service: the cache is not held meanwhile.
    const MEMORY_UI_PANEL_HOOKS& hooks = MemoryUiPanelHooks();
    const char* text = nullptr;
    int32_t provisional = 0;
    if (hooks.conceptLabelText)
        text = hooks.conceptLabelText(&contents->translatedLabels, contents->language, node, &provisional);
    if (!text) {
        text = INTERFACEABLE::GetName(node);
        provisional = 0;
    }
    std::string label = text ? text : "";
    if (provisional)
        return label;
    CACHE_LOCK lock(contents->cacheLock);
    return contents->labelCache.emplace(key, std::move(label)).first->second;
}

void CONCEPT_GRAPH::DEMO_DATA::ClearLabelCache(DEMO_DATA* contents)
{
    void* labels = nullptr;
    {
        CACHE_LOCK lock(contents->cacheLock);
        contents->labelCache.clear();
        labels = contents->translatedLabels;
        contents->translatedLabels = nullptr;
    }
    if (labels && MemoryUiPanelHooks().releaseConceptLabels)
        MemoryUiPanelHooks().releaseConceptLabels(labels);
}

//-------------------------------------------------------------------------
// [SECTION] Network elements
//-------------------------------------------------------------------------

TYPE_DESC* CONCEPT_GRAPH::DEMO_DATA::NETWORK_ELEM::GetType() const
{
    return graph ? graph->networkElemType : StaticType(ST_CONCEPT_GRAPH_NETWORK_ELEM);
}

bool CONCEPT_GRAPH::DEMO_DATA::IsShownRelationOf(const RELATION* relation, const CONCEPT* node)
{
    INTERFACEABLE* link = relation->data.End(1);
    if (link == node)
        return false;
    const CONCEPT* linkConcept = AsConcept(link);
    const bool inheritance = linkConcept && (linkConcept->conceptFlags & kConceptInheritanceLink);
    return !(inheritance && relation->data.End(2) == node);
}

void CONCEPT_GRAPH::DEMO_DATA::AddRelationsOf(DEMO_DATA* contents, CONCEPT* node)
{
    RITER iterator(node, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    // The walk ends on the shared end entry, which holds no relation.
    for (;;) {
        COMPLETE_RELATION* entry = CONCEPT::NextRelation(node, &iterator);
        RELATION* relation = entry ? entry->relation.Get() : nullptr;
        if (!relation)
            break;
        if (IsShownRelationOf(relation, node))
            GetOrAddNetworkElem(contents, relation, node, nullptr);
    }
}

void CONCEPT_GRAPH::DEMO_DATA::GatherNetworkElems(DEMO_DATA* contents)
{
    MEMORY* memory = vMEMORY::FindMemory(contents->graph->memory);
    // Entries may be added while gathering: walk by index.
    for (int32_t i = 0; i < contents->focusEntries.count; ++i) {
        CONCEPT* node = contents->focusEntries[i]->concept_;
        if (IsDestroyedElement(node) || node->owner != memory)
            continue;
        AddRelationsOf(contents, node);
    }
}

namespace {

// The colour pass at full opacity for one new element: the colours of its
// link concept and of its ends' concepts.
void ColourElement(CONCEPT_GRAPH::DEMO_DATA::NETWORK_ELEM* element, RELATION* relation)
{
    if (INTERFACEABLE* link = relation->data.End(1))
        element->colour = INTERFACEABLE::GetColor(link);
    for (int32_t i = 0; i < 4; ++i)
        if (INTERFACEABLE* end = relation->data.End(i))
            if (CONCEPT_GRAPH::C* node = CONCEPT_GRAPH::ELEM::GetEndData(element, i))
                node->colour = INTERFACEABLE::GetColor(end);
}

} // namespace

CONCEPT_GRAPH::DEMO_DATA::NETWORK_ELEM* CONCEPT_GRAPH::DEMO_DATA::GetOrAddNetworkElem(DEMO_DATA* contents,
                                                                                      RELATION* relation,
                                                                                      CONCEPT* focus,
                                                                                      NETWORK_ELEM* parent)
{
    CONCEPT_GRAPH* graph = contents->graph;
    if (!relation)
        return nullptr;
    if (ELEM* found = FindElem(graph, relation))
        return static_cast<NETWORK_ELEM*>(found);
    // Every element hangs from a focus entry: a focus without one is refused
    // rather than given an order and a position it does not have.
    FOCUS_ENTRY* entry = FindFocus(contents, focus);
    if (!entry)
        return nullptr;
    auto* element = CreateElement<NETWORK_ELEM>(DescOfSize<NETWORK_ELEM>(StaticType(ST_CONCEPT_GRAPH_NETWORK_ELEM)),
                                                 graph->memory);
    if (!element)
        return nullptr;
    AdoptElem(graph, element, relation);
    element->contents = contents;
    element->linkIsRelation = RELATION::GetInterface(relation->data.End(1)) == relation ? 1 : 0;
    element->parent = parent;
    element->focusConcept = focus;
    element->focusPosition = &entry->position;
    entry->counter += 1;
    element->order = entry->counter;
    NETWORK_ELEM::CountParallels(element, relation);
    NETWORK_ELEM::AddChildren(element, relation, focus);
    ColourElement(element, relation);
    return element;
}

void CONCEPT_GRAPH::DEMO_DATA::NETWORK_ELEM::AddChildren(NETWORK_ELEM* element, RELATION* relation, CONCEPT* focus)
{
    element->hasChildren = 0;
    element->childSlots = 4;
    for (int32_t i = 0; i < 4; ++i) {
        element->children[i] = nullptr;
        if (i == 1)
            continue;
        CONCEPT* end = AsConcept(relation->data.End(i));
        RELATION* action = end ? CONCEPT::GetActionRelation(end) : nullptr;
        if (!action)
            continue;
        // An action already shown answers its element: a relation that
        // stands for itself ends the recursion there.
        element->children[i] = GetOrAddNetworkElem(element->contents, action, focus, element);
        if (element->children[i])
            element->hasChildren = 1;
    }
}

//-------------------------------------------------------------------------
// [SECTION] Parallel counts
//-------------------------------------------------------------------------

namespace {

struct SHARED_END {
    INTERFACEABLE* concept_;
    int32_t k; // index in the element's relation
    int32_t j; // index in the other relation
};

bool IsReflexive(const RELATION* relation)
{
    return relation->data.End(0) == relation->data.End(2);
}

} // namespace

void CONCEPT_GRAPH::DEMO_DATA::NETWORK_ELEM::CountParallels(NETWORK_ELEM* element, RELATION* relation)
{
    element->parallels = 0;
    element->crossings = 0;
    CONCEPT_GRAPH* graph = element->graph;
    const int32_t ownEnds = relation->data.EndCount();
    for (ELEM* other : graph->elems) {
        if (!IsLiveRecord(graph, other))
            continue;
        RELATION* otherRelation = RELATION::Cast(other);
        if (!otherRelation || otherRelation == relation)
            continue;
        const bool bothReflexive = IsReflexive(relation) && IsReflexive(otherRelation);
        const int32_t otherEnds = otherRelation->data.EndCount();
        bool haveFirst = false;
        SHARED_END g{nullptr, 0, 0};
        for (int32_t j = 0; j < otherEnds; ++j) {
            for (int32_t k = 0; k < ownEnds; ++k) {
                if (j == 1 && k == 1)
                    continue; // both links
                INTERFACEABLE* shared = otherRelation->data.End(j);
                if (shared != relation->data.End(k))
                    continue;
                if (!haveFirst) {
                    g = {shared, k, j};
                    haveFirst = true;
                    continue;
                }
                if (shared == g.concept_ && !bothReflexive)
                    continue;
                if ((g.j == 3 && g.k != 3 && j == 1) || (j == 3 && k != 3 && g.j == 1))
                    element->parallels += 1; // the other's link and fourth end meet two of ours
                else if (g.k == g.j && k == j)
                    element->parallels += 1; // same indices in both
                else if (g.k == j && g.j == k)
                    element->parallels += 1; // swapped
                else if ((g.k == 3 && g.j != 3 && k == 1) || (k == 3 && j != 3 && g.k == 1))
                    element->crossings += 1; // our link and fourth end meet two of the other's
            }
        }
    }
}
