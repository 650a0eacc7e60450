// The debugger's own UI data across a reload, by the identity of what it
// shows (see carried_ui_data.h).
//
// Index of this file:
// [SECTION] Identities
// [SECTION] Graphs
#include "debugger/carried_ui_data.h"

#include "debugger/memory_watch_window.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/static_types.h"
#include "memory_ui/concept_graph.h"
#include "memory_ui/graph_contents.h"
#include "memory_ui/memory_graph_window.h"
#include "memory_ui/memory_gui.h"

//-------------------------------------------------------------------------
// [SECTION] Identities
//-------------------------------------------------------------------------

namespace {

int32_t NameIdOf(const INTERFACEABLE* element)
{
    return element->cluster ? static_cast<int32_t>(element->cluster->nameId) : 0;
}

void EndIdsOf(const RELATION* relation, int32_t ids[4])
{
    for (int32_t i = 0; i < 4; ++i) {
        const INTERFACEABLE* end = relation->data.End(i);
        ids[i] = end ? end->id : -1;
    }
}

} // namespace

bool IdentityOfCopy(const MEMORY_WATCH_WINDOW* window, INTERFACEABLE* element, ELEMENT_IDENTITY* identity)
{
    *identity = ELEMENT_IDENTITY{};
    if (!element || IsDestroyedElement(element))
        return false;
    INTERFACEABLE* shown = CONCEPT::Cast(element);
    int32_t kind = kIdentityConcept;
    if (!shown || !window->RemoteOfCopy(shown)) {
        shown = RELATION::Cast(element);
        kind = kIdentityRelation;
    }
    if (!shown || !window->RemoteOfCopy(shown))
        return false;
    vMEMORY* owner = shown->owner;
    if (!owner || !window->IsKeptMemoryCopy(owner))
        return false;
    identity->memory = static_cast<MEMORY*>(owner);
    identity->kind = kind;
    identity->id = shown->id;
    if (kind == kIdentityConcept)
        identity->check[0] = NameIdOf(shown);
    else
        EndIdsOf(static_cast<RELATION*>(shown), identity->check);
    return true;
}

bool COPY_IDENTITIES::Copied(const MEMORY* memory)
{
    const MEMORIES_LIST* list = GetMemoriesList();
    return memory && list && list->IndexOf(const_cast<MEMORY*>(memory)) >= 0;
}

INTERFACEABLE* COPY_IDENTITIES::Find(const ELEMENT_IDENTITY& identity)
{
    if (identity.kind == kIdentityNone || !Copied(identity.memory))
        return nullptr;
    // Each kind's map is built at its first look-up: a memory of a million
    // relations is not walked for a window that shows one concept.
    const bool concept_ = identity.kind == kIdentityConcept;
    const std::pair<const MEMORY*, bool> key(identity.memory, concept_);
    auto [place, made] = byMemory_.try_emplace(key);
    std::unordered_map<int32_t, INTERFACEABLE*>& map = place->second;
    if (made) {
        TYPE_DESC* type = StaticType(concept_ ? ST_CONCEPT : ST_RELATION);
        TYPE_TABLE* table = type ? identity.memory->GetTableFor(type) : nullptr;
        if (table) {
            map.reserve(static_cast<size_t>(table->elements.count));
            for (void* object : table->elements)
                if (auto* element = static_cast<INTERFACEABLE*>(object); element && !IsDestroyedElement(element))
                    map.emplace(element->id, element);
        }
    }
    const auto found = map.find(identity.id);
    if (found == map.end())
        return nullptr;
    INTERFACEABLE* copy = found->second;
    // The same id given to another element (the target reuses the ids of
    // the elements it dropped) is not the element held.
    if (identity.kind == kIdentityConcept)
        return NameIdOf(copy) == identity.check[0] ? copy : nullptr;
    int32_t ends[4];
    EndIdsOf(static_cast<RELATION*>(copy), ends);
    for (int32_t i = 0; i < 4; ++i)
        if (ends[i] != identity.check[i])
            return nullptr;
    return copy;
}

//-------------------------------------------------------------------------
// [SECTION] Graphs
//-------------------------------------------------------------------------

namespace {

using FOCUS_ENTRY = CONCEPT_GRAPH::DEMO_DATA::FOCUS_ENTRY;
using NETWORK_ELEM = CONCEPT_GRAPH::DEMO_DATA::NETWORK_ELEM;

// The focus entry whose place the element hangs from, or null.
FOCUS_ENTRY* EntryOf(CONCEPT_GRAPH::DEMO_DATA* contents, const NETWORK_ELEM* element)
{
    for (FOCUS_ENTRY* entry : contents->focusEntries)
        if (&entry->position == element->focusPosition)
            return entry;
    return nullptr;
}

// The graph's sub-windows close, which releases it.
void CloseGraph(MEMORYGUI* viewer, CONCEPT_GRAPH* graph)
{
    bool released = false;
    for (int32_t i = viewer->subWindows.count - 1; i >= 0; --i) {
        MEMORY_SUB_WINDOW* window = viewer->subWindows[i];
        if (window->user != reinterpret_cast<uintptr_t>(graph))
            continue;
        viewer->subWindows.RemoveRangeOrdered(i, 1);
        if (window->onClose) {
            window->onClose(window->user);
            released = true;
        }
        delete window;
        if (released)
            return;
    }
    ReleaseGraph(viewer, graph);
}

} // namespace

void HoldGraphs(const MEMORY_WATCH_WINDOW* window, MEMORYGUI* viewer, const WAITING_UI_DATA& waiting,
                std::vector<HELD_GRAPH>* held)
{
    for (CONCEPT_GRAPH* graph : viewer->createdGraphs) {
        if (!graph || !graph->contents)
            continue;
        const HELD_GRAPH* waited = nullptr;
        for (const HELD_GRAPH& record : waiting.graphs)
            if (record.graph == graph &&
                static_cast<int32_t>(record.focuses.size()) == graph->contents->focusEntries.count)
                waited = &record;
        HELD_GRAPH record{graph, {}};
        for (int32_t i = 0; i < graph->contents->focusEntries.count; ++i) {
            FOCUS_ENTRY* entry = graph->contents->focusEntries[i];
            ELEMENT_IDENTITY identity;
            if (!entry->concept_ && waited)
                identity = waited->focuses[static_cast<size_t>(i)];
            else
                IdentityOfCopy(window, entry->concept_, &identity);
            record.focuses.push_back(identity);
        }
        // Its inference records are made of the old copies' relation ends.
        CONCEPT_GRAPH::DEMO_DATA::DestroyInferences(graph->contents);
        held->push_back(std::move(record));
    }
}

void CarryGraphs(MEMORYGUI* viewer, const std::vector<HELD_GRAPH>& held, COPY_IDENTITIES* identities,
                 WAITING_UI_DATA* waiting)
{
    for (const HELD_GRAPH& record : held) {
        CONCEPT_GRAPH* graph = record.graph;
        CONCEPT_GRAPH::DEMO_DATA* contents = graph->contents;
        if (viewer->createdGraphs.IndexOf(graph) < 0 || !contents ||
            contents->focusEntries.count != static_cast<int32_t>(record.focuses.size()))
            continue;
        // A graph shows one memory: not copied this time, it waits on no
        // concept (its viewer draws nothing meanwhile).
        bool waits = false;
        for (const ELEMENT_IDENTITY& identity : record.focuses)
            waits = waits || (identity.kind != kIdentityNone && !COPY_IDENTITIES::Copied(identity.memory));
        if (waits) {
            for (int32_t i = 0; i < contents->focusEntries.count; ++i)
                if (record.focuses[static_cast<size_t>(i)].kind != kIdentityNone)
                    contents->focusEntries[i]->concept_ = nullptr;
            for (CONCEPT_GRAPH::ELEM* element : graph->elems)
                if (CONCEPT_GRAPH::IsLiveRecord(graph, element))
                    static_cast<NETWORK_ELEM*>(element)->focusConcept = nullptr;
            waiting->graphs.push_back(record);
            continue;
        }
        for (int32_t i = contents->focusEntries.count - 1; i >= 0; --i) {
            FOCUS_ENTRY* entry = contents->focusEntries[i];
            const ELEMENT_IDENTITY& identity = record.focuses[static_cast<size_t>(i)];
            if (identity.kind == kIdentityNone)
                continue; // not a copy: it stays
            if (CONCEPT* node = AsConcept(identities->Find(identity))) {
                entry->concept_ = node;
                continue;
            }
            // The concept is gone: its entry goes with what was gathered under it.
            for (int32_t e = graph->elems.count - 1; e >= 0; --e) {
                if (e >= graph->elems.count)
                    continue; // the list shrank under the walk
                auto* element = static_cast<NETWORK_ELEM*>(graph->elems[e]);
                if (CONCEPT_GRAPH::IsLiveRecord(graph, element) && element->focusPosition == &entry->position)
                    vMEMORY::DeleteElement(graph->memory, element, graph->networkElemType);
            }
            contents->focusEntries.RemoveRangeOrdered(i, 1);
            if (contents->currentFocus == entry)
                contents->currentFocus = nullptr;
            delete entry;
        }
        if (contents->focusEntries.count == 0) {
            CloseGraph(viewer, graph);
            continue;
        }
        if (!contents->currentFocus)
            contents->currentFocus = contents->focusEntries[0];
        // The elements that stay hang from their entry's new concept.
        for (CONCEPT_GRAPH::ELEM* element : graph->elems) {
            if (!CONCEPT_GRAPH::IsLiveRecord(graph, element))
                continue;
            auto* network = static_cast<NETWORK_ELEM*>(element);
            if (FOCUS_ENTRY* entry = EntryOf(contents, network))
                network->focusConcept = entry->concept_;
        }
        if (graph->selectedNode && !CONCEPT_GRAPH::IsLiveRecord(graph, graph->selectedNode))
            graph->selectedNode = nullptr;
        // Gathered again at the next frame: the relations the target gained
        // join, those it kept are found with their places.
        contents->tableStamp[0] = -1;
        contents->tableStamp[1] = -1;
        CONCEPT_GRAPH::DEMO_DATA::ResetLabels(contents);
    }
}
