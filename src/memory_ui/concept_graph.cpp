// Concept graphs: construction and release of the graph record, its own type
// descriptors, its name and options menu, and the virtual operations of its
// display records.
//
// Index of this file:
// [SECTION] Own descriptors
// [SECTION] Construction
// [SECTION] Options menu
// [SECTION] Display records
// [SECTION] Per-thread placement source
#include "memory_ui/concept_graph.h"

#include "core/format.h"
#include "memory/model/static_types.h"
#include "memory_ui/graph_add_popup.h"
#include "memory_ui/graph_contents.h"
#include "voting/vote_rand.h"

#include <cstring>
#include <new>

//-------------------------------------------------------------------------
// [SECTION] Own descriptors
//-------------------------------------------------------------------------

namespace {

// The destroy hook of a graph's own descriptor: the record's destructor,
// then its cell back to the pool of the registered type it was taken from
// (the own descriptor has no pool of its own).
void DestroyGraphRecord(TYPE_DESC_BASE* type, void* object)
{
    if (!object)
        return;
    TYPE_DESC* global = TypeDescFindById(type->id);
    static_cast<INTERFACEABLE*>(object)->~INTERFACEABLE();
    if (global)
        global->Give(object);
}

// A graph's descriptor of a registered record type: its size, its table in
// the memory object (same table index, the memory object's class), no pool.
TYPE_DESC* MakeOwnType(STATIC_TYPE which, vMEMORY* memory)
{
    TYPE_DESC* global = StaticType(which);
    if (!global)
        return nullptr;
    auto* own = new TYPE_DESC(TYPE_KIND_POOLED_ELEMENT, global->name, global->objectSize,
                              FormatAlloc("%s CS", global->name));
    own->nameLength = global->nameLength;
    own->id = global->id;
    own->destroyHook = DestroyGraphRecord;
    own->factory = global->factory;
    own->baseOffset = global->baseOffset;
    own->tableIndex = global->tableIndex;
    own->ownerClassId = memory ? memory->GetTypeId() : 0;
    return own;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Construction
//-------------------------------------------------------------------------

CONCEPT_GRAPH::CONCEPT_GRAPH(vMEMORY* memoryObject, const char* graphName) : memory(memoryObject), optionsMenu(this)
{
    SetName(this, graphName);
    flags = kGraphLabelledArrows | kGraphRecentre | kGraphAutoLayout;
    elemType = MakeOwnType(ST_CONCEPT_GRAPH_ELEM, memoryObject);
    conceptDataType = MakeOwnType(ST_CONCEPT_GRAPH_C, memoryObject);
    networkElemType = MakeOwnType(ST_CONCEPT_GRAPH_NETWORK_ELEM, memoryObject);
}

CONCEPT_GRAPH::~CONCEPT_GRAPH()
{
    ClearElems(this);
    // Records that outlive the graph (the process is stopping) find the
    // invalid memory mark and leave the freed lists alone.
    memory = reinterpret_cast<vMEMORY*>(~uintptr_t{0});
    SetEditable(this, 0);
    delete contents;
    contents = nullptr;
    ClearEntries(this);
    history.Free();
    sideGraphs.Free();
    standaloneNodes.Free();
    elems.Free();
    delete networkElemType;
    delete conceptDataType;
    delete elemType;
}

CONCEPT_GRAPH* CONCEPT_GRAPH::Create(vMEMORY* memoryObject, const char* graphName)
{
    TYPE_DESC* type = StaticType(ST_CONCEPT_GRAPH);
    void* cell = type && type->objectSize == static_cast<int32_t>(sizeof(CONCEPT_GRAPH)) ? type->Take() : nullptr;
    return cell ? new (cell) CONCEPT_GRAPH(memoryObject, graphName) : nullptr;
}

void CONCEPT_GRAPH::Destroy(CONCEPT_GRAPH* graph)
{
    TYPE_DESC* type = StaticType(ST_CONCEPT_GRAPH);
    if (graph && type && type->destroyHook)
        type->destroyHook(type, graph);
}

void CONCEPT_GRAPH::SetName(CONCEPT_GRAPH* graph, const char* text)
{
    graph->name.Assign(text, -1);
    char* buffer = graph->optionsMenu.nameBuffer;
    // The buffer keeps the first characters of a long name; the name keeps all.
    std::strncpy(buffer, graph->name.c_str(), kGraphNameBufferSize - 1);
    buffer[kGraphNameBufferSize - 1] = 0;
}

//-------------------------------------------------------------------------
// [SECTION] Options menu
//-------------------------------------------------------------------------

GRAPH_OPTIONS_MENU_HOOK g_DrawGraphOptionsMenu = nullptr;
GRAPH_OPTIONS_MENU_HOOK g_DrawGraphActionToolbar = nullptr;

GRAPH_OPTIONS_MENU::GRAPH_OPTIONS_MENU(CONCEPT_GRAPH* owner) : LOCAL_BUTTON(1), graph(owner) {}

GRAPH_OPTIONS_MENU::~GRAPH_OPTIONS_MENU()
{
    excludedSearch.results.Free();
    wantedSearch.results.Free();
}

void GRAPH_OPTIONS_MENU::DrawMenuContents(ImGuiContext* ui)
{
    if (g_DrawGraphOptionsMenu)
        g_DrawGraphOptionsMenu(graph, ui);
}

//-------------------------------------------------------------------------
// [SECTION] Display records
//-------------------------------------------------------------------------

float CONCEPT_GRAPH_NODE_BASE::Similarity(INTERFACEABLE* other, uint32_t mode)
{
    (void)other;
    return (mode & 1u) ? 1.0f : 0.0f;
}

float CONCEPT_GRAPH_NODE_BASE::Compare(INTERFACEABLE* other, uint32_t mode)
{
    (void)other;
    (void)mode;
    return -1.0f;
}

TYPE_DESC* CONCEPT_GRAPH::C::GetType() const
{
    return graph ? graph->conceptDataType : StaticType(ST_CONCEPT_GRAPH_C);
}

void CONCEPT_GRAPH::C::MergeFrom(INTERFACEABLE* other)
{
    if (!graph)
        return;
    auto* absorbed = static_cast<C*>(GetFacet(other, graph->conceptDataType));
    if (absorbed && absorbed != this) {
        position.x = (position.x + absorbed->position.x) * 0.5f;
        position.y = (position.y + absorbed->position.y) * 0.5f;
    }
    if (!(graph->flags & kGraphNoHistory)) {
        const int32_t otherId = absorbed ? absorbed->id : (other ? other->id : -1);
        *graph->history.Push() = {kHistoryMerge, (graph->flags & kGraphMerged) ? 1 : 0, {id, otherId, 0, 0}};
        graph->historyCursor = graph->history.count - 1;
    }
    graph->flags |= kGraphMerged;
}

ImVec2 CONCEPT_GRAPH::C::GetScreenPos(const C* node)
{
    const CONCEPT_GRAPH* graph = node->graph;
    return GraphToScreen(graph, node->position);
}

TYPE_DESC* CONCEPT_GRAPH::ELEM::GetType() const
{
    return graph ? graph->elemType : StaticType(ST_CONCEPT_GRAPH_ELEM);
}

//-------------------------------------------------------------------------
// [SECTION] Per-thread placement source
//-------------------------------------------------------------------------

namespace {
thread_local uint32_t t_GraphRandState = kVoteRandSeed;
}

int32_t GraphRand()
{
    return VoteRandStep(&t_GraphRandState);
}

void GraphSrand(uint32_t seed)
{
    t_GraphRandState = seed;
}
