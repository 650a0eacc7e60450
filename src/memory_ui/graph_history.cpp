// Concept graphs: the edit history (concepts and links added, nodes merged,
// elements destroyed, snapshots of node positions), its replay step by step,
// the editing state that makes a graph editable, and the destructors of the
// graph and of its relation elements.
//
// A replay sets the graph's no-history flag, so that what it does (a merge
// goes through the node's MergeFrom) records no step of its own. Ids name
// concepts, or relations with bit 31 set; an id that names nothing any more
// is skipped, except a missing added concept, which the replay makes again.
// A merge or a destroy touches only elements the graph shows: a step that
// names others (a history from a file may name any id) is refused with a log
// line. A replay of a read layout (OpenEntry told not to change the memory)
// creates, merges and destroys nothing: it only places nodes and shows
// concepts that exist.
//
// Index of this file:
// [SECTION] Looking up ids
// [SECTION] Steps and replay
// [SECTION] Position snapshots
// [SECTION] Editing state
// [SECTION] Destructors
#include "core/crc32.h"
#include "core/log.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/static_types.h"
#include "memory/model/type_registry.h"
#include "memory_ui/concept_graph.h"
#include "memory_ui/graph_add_popup.h"

#include <cstring>
#include <unordered_set>

//-------------------------------------------------------------------------
// [SECTION] Looking up ids
//-------------------------------------------------------------------------

INTERFACEABLE* CONCEPT_GRAPH::FindElementById(CONCEPT_GRAPH* graph, int32_t id)
{
    MEMORY* memory = vMEMORY::FindMemory(graph->memory);
    if (!memory)
        return nullptr;
    const bool relation = (static_cast<uint32_t>(id) & kGraphRelationIdBit) != 0;
    TYPE_TABLE* table = memory->GetTableFor(StaticType(relation ? ST_RELATION : ST_CONCEPT));
    const int32_t key = static_cast<int32_t>(static_cast<uint32_t>(id) & ~kGraphRelationIdBit);
    return IdIndexFindExact(table, key, 0);
}

CONCEPT_GRAPH::C* CONCEPT_GRAPH::NodeOfId(CONCEPT_GRAPH* graph, INTERFACEABLE* element)
{
    if (!element)
        return nullptr;
    if (RELATION* relation = RELATION::Cast(element); relation && !AsConcept(element)) {
        ELEM* owner = FindElem(graph, relation);
        return owner ? ELEM::GetEndData(owner, 1) : nullptr;
    }
    return GetConceptData(graph, element);
}

CONCEPT_GRAPH::ELEM* CONCEPT_GRAPH::FindElemByOwnNode(CONCEPT_GRAPH* graph, const C* node)
{
    for (ELEM* element : graph->elems)
        if (IsLiveRecord(graph, element) && &element->ownNode == node)
            return element;
    return nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] Steps and replay
//-------------------------------------------------------------------------

namespace {

void ReplayConceptAdded(CONCEPT_GRAPH* graph, const GRAPH_HISTORY_STEP& step, bool changeMemory)
{
    MEMORY* memory = vMEMORY::FindMemory(graph->memory);
    const char* name = static_cast<const char*>(step.payload);
    if (!memory || !name || !name[0])
        return;
    CONCEPT* node = memory->FindConceptByNameId(Crc32(name, -1, 0));
    if (!node && !changeMemory) {
        LogPrintf("Graph \"%s\": a step adding a concept that does not exist is not replayed from its layout\n",
                  graph->name.c_str());
        return;
    }
    if (!node) {
        CONCEPT* parent =
            step.data[0] == -1 ? nullptr : memory->FindConceptByNameId(static_cast<uint32_t>(step.data[0]));
        node = memory->CreateConcept(parent, name, 512, 1.0f);
    }
    if (!node)
        return;
    CONCEPT_GRAPH::C* data = CONCEPT_GRAPH::GetConceptData(graph, node);
    if (data && graph->standaloneNodes.IndexOf(data) < 0)
        *graph->standaloneNodes.Push() = data;
}

void ReplayPositions(CONCEPT_GRAPH* graph, const GRAPH_HISTORY_STEP& step)
{
    const auto* records = static_cast<const GRAPH_POSITION_RECORD*>(step.payload);
    for (int32_t i = 0; records && i < step.data[1]; ++i) {
        INTERFACEABLE* element = CONCEPT_GRAPH::FindElementById(graph, records[i].id);
        if (CONCEPT_GRAPH::C* node = CONCEPT_GRAPH::NodeOfId(graph, element))
            node->position = ImVec2(records[i].x, records[i].y);
    }
}

} // namespace

bool CONCEPT_GRAPH::HoldsElement(CONCEPT_GRAPH* graph, INTERFACEABLE* element)
{
    if (!element || IsDestroyedElement(element))
        return false;
    if (RELATION* relation = RELATION::Cast(element); relation && !AsConcept(element))
        return FindElem(graph, relation) != nullptr;
    for (C* node : graph->standaloneNodes)
        if (IsLiveRecord(graph, node) && static_cast<INTERFACEABLE*>(CONCEPT::Cast(node)) == element)
            return true;
    for (ELEM* shown : graph->elems) {
        RELATION* relation = IsLiveRecord(graph, shown) ? RELATION::Cast(shown) : nullptr;
        if (!relation)
            continue;
        if (static_cast<INTERFACEABLE*>(relation) == element)
            return true;
        for (int32_t j = 0; ELEM::GetEndPosition(shown, j); ++j)
            if (j != 1 && relation->data.End(j) == element)
                return true;
    }
    return false;
}

void CONCEPT_GRAPH::OpenEntry(CONCEPT_GRAPH* graph, int32_t index, bool changeMemory)
{
    if (index < 0 || index >= graph->history.count)
        return;
    graph->historyCursor = index;
    const uint32_t noHistoryBefore = graph->flags & kGraphNoHistory;
    graph->flags |= kGraphNoHistory;
    // A copy: a replay may append to the history of another graph, never to
    // this one, but the array is not ours to hold a reference into.
    const GRAPH_HISTORY_STEP step = graph->history[index];
    switch (step.kind) {
    case kHistoryConceptAdded:
        ReplayConceptAdded(graph, step, changeMemory);
        break;
    case kHistoryLinkAdded:
        break;
    case kHistoryMerge: {
        INTERFACEABLE* kept = FindElementById(graph, step.data[0]);
        INTERFACEABLE* absorbed = FindElementById(graph, step.data[1]);
        if (!kept || !absorbed || kept == absorbed)
            break;
        if (!changeMemory)
            LogPrintf("Graph \"%s\": a merge step is not replayed from its layout\n", graph->name.c_str());
        else if (!HoldsElement(graph, kept) || !HoldsElement(graph, absorbed))
            LogPrintf("Graph \"%s\": a merge step names an element the graph does not show: refused\n",
                      graph->name.c_str());
        else
            INTERFACEABLE::Attach(kept, absorbed, 0);
        break;
    }
    case kHistoryDestroy: {
        INTERFACEABLE* element = FindElementById(graph, step.data[0]);
        if (!element)
            break;
        if (!changeMemory)
            LogPrintf("Graph \"%s\": a destroy step is not replayed from its layout\n", graph->name.c_str());
        else if (!HoldsElement(graph, element))
            LogPrintf("Graph \"%s\": a destroy step names an element the graph does not show: refused\n",
                      graph->name.c_str());
        else
            INTERFACEABLE::Destroy(element);
        break;
    }
    case kHistoryPositions:
        ReplayPositions(graph, step);
        break;
    default:
        break;
    }
    if (!noHistoryBefore)
        graph->flags &= ~kGraphNoHistory;
}

void CONCEPT_GRAPH::AppendStep(CONCEPT_GRAPH* graph, const GRAPH_HISTORY_STEP& step, const char* text)
{
    GRAPH_HISTORY_STEP* added = graph->history.Push();
    *added = step;
    added->payload = step.payload;
    if (step.kind == kHistoryConceptAdded) {
        const size_t length = text ? std::strlen(text) : 0;
        char* copy = new char[length + 1];
        if (length)
            std::memcpy(copy, text, length);
        copy[length] = 0;
        added->payload = copy;
    }
    graph->historyCursor = graph->history.count - 1;
}

void CONCEPT_GRAPH::ClearEntries(CONCEPT_GRAPH* graph)
{
    for (GRAPH_HISTORY_STEP& step : graph->history) {
        if (step.kind == kHistoryPositions)
            delete[] static_cast<GRAPH_POSITION_RECORD*>(step.payload);
        else if (step.kind == kHistoryConceptAdded)
            delete[] static_cast<char*>(step.payload);
        step.payload = nullptr;
    }
    graph->history.count = 0;
}

//-------------------------------------------------------------------------
// [SECTION] Position snapshots
//-------------------------------------------------------------------------

void CONCEPT_GRAPH::CollectMovedPositions(CONCEPT_GRAPH* graph, DYN_ARRAY<GRAPH_POSITION_RECORD>* records,
                                          const GRAPH_HISTORY_STEP* reference)
{
    std::unordered_set<int32_t> seen;
    const auto* stored = reference ? static_cast<const GRAPH_POSITION_RECORD*>(reference->payload) : nullptr;
    const int32_t storedCount = stored ? reference->data[1] : 0;
    for (ELEM* element : graph->elems) {
        if (!IsLiveRecord(graph, element))
            continue;
        RELATION* relation = RELATION::Cast(element);
        if (!relation)
            continue;
        for (int32_t j = 0;; ++j) {
            const ImVec2* position = ELEM::GetEndPosition(element, j);
            if (!position)
                break;
            int32_t id;
            if (j == 1) {
                id = static_cast<int32_t>(static_cast<uint32_t>(relation->id) | kGraphRelationIdBit);
            } else {
                INTERFACEABLE* end = relation->data.End(j);
                id = end ? end->id : -1;
            }
            if (!seen.insert(id).second)
                continue;
            bool unmoved = false;
            for (int32_t r = 0; r < storedCount; ++r) {
                if (stored[r].id != id)
                    continue;
                const float dx = stored[r].x - position->x;
                const float dy = stored[r].y - position->y;
                unmoved = dx * dx + dy * dy <= 1.0f;
                break;
            }
            if (!unmoved)
                *records->Push() = {position->x, position->y, id};
        }
    }
    // Concepts added on their own ("Add node") are nodes of the graph too.
    for (C* node : graph->standaloneNodes) {
        INTERFACEABLE* concept_ = IsLiveRecord(graph, node) ? CONCEPT::Cast(node) : nullptr;
        if (!concept_ || !seen.insert(concept_->id).second)
            continue;
        bool unmoved = false;
        for (int32_t r = 0; r < storedCount; ++r) {
            if (stored[r].id != concept_->id)
                continue;
            const float dx = stored[r].x - node->position.x;
            const float dy = stored[r].y - node->position.y;
            unmoved = dx * dx + dy * dy <= 1.0f;
            break;
        }
        if (!unmoved)
            *records->Push() = {node->position.x, node->position.y, concept_->id};
    }
}

void CONCEPT_GRAPH::PushPositions(CONCEPT_GRAPH* graph)
{
    const GRAPH_HISTORY_STEP* reference = nullptr;
    for (int32_t i = graph->history.count - 1; i >= 0 && !reference; --i)
        if (graph->history[i].kind == kHistoryPositions)
            reference = &graph->history[i];
    DYN_ARRAY<GRAPH_POSITION_RECORD> records;
    CollectMovedPositions(graph, &records, reference);
    if (records.count > 0) {
        auto* copy = new GRAPH_POSITION_RECORD[static_cast<size_t>(records.count)];
        std::memcpy(copy, records.data, sizeof(GRAPH_POSITION_RECORD) * static_cast<size_t>(records.count));
        GRAPH_HISTORY_STEP* step = graph->history.Push();
        *step = {kHistoryPositions, (graph->flags & kGraphMerged) ? 1 : 0, {0, records.count, 0, 0}, copy};
        graph->historyCursor += 1;
    }
    records.Free();
}

//-------------------------------------------------------------------------
// [SECTION] Editing state
//-------------------------------------------------------------------------

GRAPH_ADD_POPUP::GRAPH_ADD_POPUP(CONCEPT_GRAPH* owner) : graph(owner)
{
    Reset(this);
    newNodeName[0] = 0;
}

GRAPH_ADD_POPUP::~GRAPH_ADD_POPUP()
{
    search.results.Free();
    recentLinks.Free();
}

void GRAPH_ADD_POPUP::Reset(GRAPH_ADD_POPUP* popup)
{
    Open(popup, kAddPopupClosed);
    popup->newNodeName[0] = 0;
    popup->linkStart = nullptr;
    popup->previousSelection = nullptr;
    popup->truth = 1.0f;
}

void GRAPH_ADD_POPUP::Open(GRAPH_ADD_POPUP* popup, int32_t mode)
{
    popup->mode = mode;
    popup->search.picked = nullptr;
    popup->search.text[0] = 0;
    popup->search.selectedRow = -1;
    if (mode != kAddPopupClosed) {
        // One pop-up at a time: the graph's options menu closes.
        if (popup->graph)
            popup->graph->optionsMenu.Close();
        if (ImGui::GetCurrentContext()) {
            ImGui::SetWindowFocus(popup->title);
            popup->openingPosition = ImGui::GetIO().MousePos;
        }
    } else {
        popup->newNodeName[0] = 0;
    }
    popup->needsTarget = (mode == kAddPopupTriggerType || mode == kAddPopupSubActionType ||
                          mode == kAddPopupMacroActionType || mode == kAddPopupLinkType || mode == kAddPopupNodeType)
                             ? 1
                             : 0;
}

void CONCEPT_GRAPH::SetEditable(CONCEPT_GRAPH* graph, int on)
{
    if (on && !graph->editingPopup) {
        graph->editingPopup = new GRAPH_ADD_POPUP(graph);
    } else if (!on && graph->editingPopup) {
        delete graph->editingPopup; // its destructor releases the search candidates
        graph->editingPopup = nullptr;
    }
}

//-------------------------------------------------------------------------
// [SECTION] Destructors
//-------------------------------------------------------------------------

CONCEPT_GRAPH::ELEM::~ELEM()
{
    // A graph already destroyed has the invalid memory mark: its list is gone.
    if (graph && graph->memory == owner) {
        const int32_t i = graph->elems.IndexOf(this);
        if (i >= 0)
            graph->elems.RemoveAtSwap(i);
    }
}

void CONCEPT_GRAPH::ELEM::Release(ELEM* element)
{
    if (!element)
        return;
    if (TYPE_DESC* type = StaticType(ST_CONCEPT_GRAPH_ELEM))
        type->Give(element);
}
