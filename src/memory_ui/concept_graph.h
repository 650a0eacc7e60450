// Concept graphs: a two-dimensional view of part of a memory, concepts as
// labelled nodes and relations as links between the nodes of their ends.
//
// A graph owns no concept and no relation. Its display state lives in small
// records attached to the clusters of the elements it shows: one
// CONCEPT_GRAPH::C per concept (its place in this graph) and one
// CONCEPT_GRAPH::ELEM per relation. Every graph carries its own three type
// descriptors and its records answer them, so one concept holds a record for
// each graph that shows it and each graph finds its own by its descriptor.
// The records live in the tables of the graph's memory object (the memory
// viewer) and return to the pools of the registered types.
//
// Index of this file:
// [SECTION] Constants
// [SECTION] Display records
// [SECTION] Options menu
// [SECTION] Graph record
// [SECTION] Per-thread placement source
//
// Everything runs on a drawing thread under the memory lock.
#pragma once

#include "core/alloc_array.h"
#include "core/dyn_array.h"
#include "core/text.h"
#include "memory/model/interfaceable.h"
#include "memory_ui/concept_search.h"
#include "voting/plots/local_button.h"

#include "imgui.h"

#include <cstdint>
#include <cstdio>
#include <string>

struct CONCEPT;
struct JSON_NODE;
struct CONCEPT_WALK;
struct MEMORYGUI_CONTEXT;
struct MEMORYGUI;
struct MEMORY;
struct RELATION;
struct GRAPH_ADD_POPUP;
struct CONCEPT_GRAPH;
struct LABELLED_LINK_ARGS;

//-------------------------------------------------------------------------
// [SECTION] Constants
//-------------------------------------------------------------------------

// Graph flags.
constexpr uint32_t kGraphLabelledArrows = 0x1; // relations without a concept of their own drawn as labelled arrows
constexpr uint32_t kGraphRecentre = 0x2;       // recentre in this frame
constexpr uint32_t kGraphAutoLayout = 0x4;     // one automatic layout step a frame
constexpr uint32_t kGraphFillWindow = 0x8;
constexpr uint32_t kGraphCanvasHovered = 0x10; // nodes may be dragged this frame
constexpr uint32_t kGraphMerged = 0x20;        // changed by a merge
constexpr uint32_t kGraphNoHistory = 0x40;     // record no history step

// Graph modes.
constexpr int32_t kGraphPlain = 0;
constexpr int32_t kGraphMemory = 1;    // the memory graph of a concept
constexpr int32_t kGraphInference = 2; // what the memory infers about a concept

// The id word of a node that stands for a relation carries this bit.
constexpr uint32_t kGraphRelationIdBit = 0x80000000u;

// One node's place in a positions snapshot: graph units, and the id of the
// element it stands for (a relation's own node: its id with bit 31 set).
struct GRAPH_POSITION_RECORD {
    float x;
    float y;
    int32_t id;
};

// One step of a graph's history: kind, the merged flag as 0 or 1, four words
// of ids and counts, and what a step points to (pointer-sized, apart from
// the id words): the name text of an added concept, the records of a
// positions snapshot. Both are owned by the step.
struct GRAPH_HISTORY_STEP {
    int32_t kind;
    int32_t flag;
    int32_t data[4];
    void* payload = nullptr;
};
constexpr int32_t kHistoryConceptAdded = 0; // data[0]: parent's name id or -1; payload: the name
constexpr int32_t kHistoryLinkAdded = 1;    // data[0..2]: subject, link and target ids
constexpr int32_t kHistoryMerge = 2;        // data[0]: kept id, data[1]: absorbed id
constexpr int32_t kHistoryDestroy = 3;      // data[0]: destroyed id
constexpr int32_t kHistoryPositions = 4;    // payload: the records, data[1]: their count

//-------------------------------------------------------------------------
// [SECTION] Display records
//-------------------------------------------------------------------------

// The fields of the graph record are declared after the nested records, so
// the records reach their graph through these.
struct CONCEPT_GRAPH_NODE_BASE : INTERFACEABLE {
    explicit CONCEPT_GRAPH_NODE_BASE(vMEMORY* owner) : INTERFACEABLE(owner) {}
    // Similarity: 1.0 when bit 0 of the mode is set; Compare: -1.0.
    float Similarity(INTERFACEABLE* other, uint32_t mode) override;
    float Compare(INTERFACEABLE* other, uint32_t mode) override;
};

//-------------------------------------------------------------------------
// [SECTION] Options menu
//-------------------------------------------------------------------------

constexpr int32_t kGraphNameBufferSize = 128;

// The graph's "Graph options" menu, opened by the right button over the
// canvas. Its body is drawn by the behaviour subsystem (the options-menu
// hook); the two search inputs and the name buffer are kept here.
struct GRAPH_OPTIONS_MENU : LOCAL_BUTTON {
    CONCEPT_GRAPH* graph;
    CONCEPT_SEARCH_STATE wantedSearch;   // "Add filter (wanted) : "
    CONCEPT_SEARCH_STATE excludedSearch; // "Add filter (excluded) : "
    char nameBuffer[kGraphNameBufferSize] = {};
    // The menu's own visibility (the base's visible is its open flag): set
    // from the canvas hover state when the button is released over it.
    int32_t menuVisible = 0;

    explicit GRAPH_OPTIONS_MENU(CONCEPT_GRAPH* owner);
    ~GRAPH_OPTIONS_MENU() override;
    void DrawMenuContents(ImGuiContext* ui) override;
    void Reset() override { menuVisible = 0; }
};

// The body of the options menu, drawn by the behaviour subsystem; null until
// it installs one (the menu then opens empty).
using GRAPH_OPTIONS_MENU_HOOK = void (*)(CONCEPT_GRAPH* graph, ImGuiContext* ui);
extern GRAPH_OPTIONS_MENU_HOOK g_DrawGraphOptionsMenu;
// The editing toolbar and its add popup, drawn under an editable graph once a
// frame by the behaviour subsystem; null until it installs one.
extern GRAPH_OPTIONS_MENU_HOOK g_DrawGraphActionToolbar;

//-------------------------------------------------------------------------
// [SECTION] Graph record
//-------------------------------------------------------------------------

struct CONCEPT_GRAPH {
    // One concept's (or relation's) node in this graph.
    struct C : CONCEPT_GRAPH_NODE_BASE {
        CONCEPT_GRAPH* graph = nullptr;
        ImVec2 position{0.0f, 0.0f}; // graph units
        int32_t drawn = 0;           // accepted for drawing in the current pass
        int32_t pass = -1;           // the drawing pass that last accepted it
        uint32_t colour = 0;         // packed 0xAABBGGRR

        explicit C(vMEMORY* owner) : CONCEPT_GRAPH_NODE_BASE(owner) {}
        TYPE_DESC* GetType() const override;
        // The mean of both positions, and a merge step in the history.
        void MergeFrom(INTERFACEABLE* other) override;

        // zoom x position + origin, each product rounded to float first.
        static ImVec2 GetScreenPos(const C* node);
        // Draws the node of end index of the relation (a standalone node:
        // index -1, no relation) once a frame and lets it be dragged; 1 when
        // drawn, 0 when skipped.
        static int32_t DrawEndNode(C* node, MEMORYGUI_CONTEXT* context, CONCEPT_WALK* walk, int32_t index,
                                   RELATION* relation);
        // The boxed node of a memory graph (memory_graph_nodes.cpp): drawn
        // by the pass that first accepts it in a frame, dragged by its box;
        // moving the focus concept's node moves its focus entry. Always 1.
        static int32_t DrawNode(C* node, MEMORYGUI_CONTEXT* context, CONCEPT_WALK* walk, CONCEPT* concept_,
                                ImVec2 boxSize, int32_t passId, int32_t extra);
    };

    // One relation's element: its own node stands for the relation when the
    // relation has no concept of its own.
    struct ELEM : CONCEPT_GRAPH_NODE_BASE {
        CONCEPT_GRAPH* graph = nullptr;
        C ownNode;
        int32_t labelled = 0; // drawn as one labelled arrow this frame

        explicit ELEM(vMEMORY* owner) : CONCEPT_GRAPH_NODE_BASE(owner), ownNode(nullptr) {}
        // Leaves its graph's element list when it is there.
        ~ELEM() override;
        TYPE_DESC* GetType() const override;
        // Returns the record's cell to its pool (null: nothing).
        static void Release(ELEM* element);

        // The node of end index (0 subject, 1 link, 2 target, 3 fourth end),
        // or null for an empty end or an index of 4 or more.
        static C* GetEndData(ELEM* element, int32_t index);
        static ImVec2* GetEndPosition(ELEM* element, int32_t index);
        static CONCEPT* GetEndConcept(ELEM* element, int32_t index);
        // Draws the relation (a labelled arrow, or lines, arrow and wedges
        // through its link node), then its end nodes.
        static void Draw(ELEM* element, MEMORYGUI_CONTEXT* context, CONCEPT_WALK* walk);
    };

    struct DEMO_DATA;

    int32_t poolWord = -1;
    // The graph's own descriptors (owned): every record of this graph
    // answers one of them.
    TYPE_DESC* elemType = nullptr;
    TYPE_DESC* conceptDataType = nullptr;
    TYPE_DESC* networkElemType = nullptr;
    vMEMORY* memory;                          // the memory object whose tables hold the records
    GRAPH_ADD_POPUP* editingPopup = nullptr;  // present while the graph is editable
    GRAPH_OPTIONS_MENU optionsMenu;
    ALLOC_ARRAY<CONCEPT*> excludedKinds;
    ALLOC_ARRAY<CONCEPT*> requiredKinds;
    DYN_ARRAY<ELEM*> elems;
    int32_t mode = kGraphPlain;
    DEMO_DATA* contents = nullptr; // modes 1 and 2 (owned)
    DYN_ARRAY<C*> standaloneNodes;
    DYN_ARRAY<CONCEPT_GRAPH*> sideGraphs;
    DYN_ARRAY<GRAPH_HISTORY_STEP> history;
    int32_t historyCursor = 0;
    CONCEPT_GRAPH* linkedGraph = nullptr;
    int32_t gripState = 0;               // 1 while the height grip is dragged
    ImVec2 gripMouse{0.0f, 0.0f};        // the mouse at the grip's last frame
    INTERFACEABLE* draggedElement = nullptr;
    C* selectedNode = nullptr;
    // The node of the concept whose relations the graph shows: the view
    // opens on it and the automatic layout moves the others around it.
    C* anchor = nullptr;
    ImVec2 windowPos{0.0f, 0.0f};
    ImVec2 panOffset{0.0f, 0.0f};
    ImVec2 canvasMin{0.0f, 0.0f};
    ImVec2 canvasMax{0.0f, 0.0f};
    ImVec2 lastMouse{0.0f, 0.0f};
    ImVec2 extent{0.0f, 0.0f};
    ImVec2 origin{0.0f, 0.0f};
    float widthFraction = 1.0f;
    float zoom = 1.0f;
    STRING name;
    uint32_t walkMark[3] = {};
    uint32_t flags = 0;

    // Builds a graph of the memory object's elements; name may be null.
    CONCEPT_GRAPH(vMEMORY* memoryObject, const char* graphName);
    // Clears its display records, then frees what it owns.
    ~CONCEPT_GRAPH();
    CONCEPT_GRAPH(const CONCEPT_GRAPH&) = delete;
    CONCEPT_GRAPH& operator=(const CONCEPT_GRAPH&) = delete;

    // A graph from the "CONCEPT_GRAPH" pool; null when the type cannot give
    // a cell. Destroy returns it (null: nothing).
    static CONCEPT_GRAPH* Create(vMEMORY* memoryObject, const char* graphName);
    static void Destroy(CONCEPT_GRAPH* graph);

    static vMEMORY* GetMemory(const CONCEPT_GRAPH* graph) { return graph->memory; }
    static void SetName(CONCEPT_GRAPH* graph, const char* text);

    // The element's node in this graph, made on first use. Never null.
    static C* GetConceptData(CONCEPT_GRAPH* graph, INTERFACEABLE* element);
    // The relation's element, made and (with place) laid in a new row on
    // first use.
    static ELEM* GetOrAddElem(CONCEPT_GRAPH* graph, RELATION* relation, int place);

    // The live element of the relation in the graph's list, or null.
    static ELEM* FindElem(CONCEPT_GRAPH* graph, const RELATION* relation);
    // A new element of the graph joins its list and its relation's cluster.
    static void AdoptElem(CONCEPT_GRAPH* graph, ELEM* element, RELATION* relation);

    static ImVec2 GraphToScreen(const CONCEPT_GRAPH* graph, ImVec2 point);
    static ImVec2 ScreenToGraph(const CONCEPT_GRAPH* graph, ImVec2 point);

    // Destroys every display record of the graph (not the memory's elements).
    static void ClearElems(CONCEPT_GRAPH* graph);
    // Moves the graph's centre of mass to (0, 0) and the view onto it, or
    // onto the anchor node when the graph has one.
    static void Recentre(CONCEPT_GRAPH* graph);
    // The anchor node while it is a live record of this graph, else null.
    static C* AnchorNode(const CONCEPT_GRAPH* graph);
    // Moves every node by the same offset so that the anchor node is back at
    // place (nothing without an anchor node).
    static void KeepAnchorAt(CONCEPT_GRAPH* graph, ImVec2 place);
    // Calls back with every end node of every element (until its first
    // empty end), then every standalone node, inside a walk whose end
    // restores the marks the callback wrote.
    using NODE_CALLBACK = void (*)(C* node, CONCEPT_WALK* walk, void* accumulator);
    static void ForEachNodeData(CONCEPT_GRAPH* graph, NODE_CALLBACK callback, void* accumulator);
    // A fresh frame stamp in the walk mark: {0, tag, next frame number}.
    static void StampFrame(CONCEPT_GRAPH* graph);

    // Draws the graph in the current window of the viewer at that share of
    // the window's width, and handles the mouse and keys over it
    // (concept_graph_window.cpp).
    static void Draw(CONCEPT_GRAPH* graph, float widthFraction);
    // Whether the relation passes the graph's excluded and required kinds.
    static bool PassesKindFilters(const CONCEPT_GRAPH* graph, const RELATION* relation);

    // Automatic layout (graph_layout.cpp), all in graph units: one step is
    // the repulsion of the nodes of different elements, the pull of links
    // towards their length, and the straightening of each arrow.
    static void RelaxLayout(CONCEPT_GRAPH* graph);
    static void RelaxRepulsion(CONCEPT_GRAPH* graph);
    static void RelaxLinks(CONCEPT_GRAPH* graph);
    static void RelaxStraightening(CONCEPT_GRAPH* graph);
    // Pushes an end of a short arrow aside, away from the other end.
    static void PushAside(ImVec2* end, ImVec2 link, ImVec2 otherEnd);
    // The zoom after a wheel movement w: zoom / (1 - 0.1 w), the divisor
    // kept at 0.1 at least.
    static float ZoomAfterWheel(float zoom, float wheel);
    // The node under a drag (the drag rule of every node kind): grabbed when
    // nothing is dragged and the mouse is in its grab zone, or when it is the
    // dragged concept's selected node; then moved by the mouse movement
    // over the zoom and selected. Answers 1 when the node moved.
    static int32_t ApplyDragRule(CONCEPT_GRAPH* graph, C* node, INTERFACEABLE* concept_, bool inGrabZone,
                                 ImVec2 mouse);
    // Whether the nodes under the pointer follow it this frame: over the
    // canvas while the left button is down, and in the frame that shows its
    // release while something (dragged) is still held, so that a press,
    // move and release that all fall between two frames move it all the same.
    static bool FollowsPointer(const CONCEPT_GRAPH* graph, const void* dragged);
    // Puts the link node of every labelled element that touches the concept
    // at the midpoint of its subject and target.
    static void CentreLinkNodes(CONCEPT_GRAPH* graph, INTERFACEABLE* concept_);

    // Memory graph nodes (memory_graph_nodes.cpp): the boxed node with its
    // translated label, and the selection frame around a label.
    static int32_t DrawMemoryGraphNode(DEMO_DATA* contents, MEMORYGUI_CONTEXT* context, CONCEPT* concept_,
                                       ImVec2 boxSize, ImVec2 centre, int focus, uint32_t colour, int highlight,
                                       int framed, float frameWidth, int32_t extra);
    static void DrawLabelFrame(DEMO_DATA* contents, MEMORYGUI* viewer, CONCEPT* concept_, ImVec2 centre, int focus,
                               uint32_t colour);
    // The size of a label's text plus twice a padding pair: in the viewer's
    // own font with the first pair, else in the current font with the second.
    static ImVec2 MeasureLabel(MEMORYGUI* viewer, const char* text, int viewerFont, DEMO_DATA* contents);
    // 1 when the concept is a word or has a translated text to show.
    static int32_t HasDisplayText(MEMORY* memory, CONCEPT* concept_, DEMO_DATA* contents, int isLinkEnd);

    // A link between two node boxes into the draw list (box_link.cpp).
    static void DrawBoxLink(ImDrawList* list, const ImVec2 reference[2], ImVec2 a, ImVec2 b, ImVec2 sizeA,
                            ImVec2 sizeB, bool curved, int32_t curveIndex, uint32_t colour, float thickness,
                            float gap, float turnB);

    // The labelled link from a to b (labelled_link.cpp): a loop, curve or
    // line with its arrow head, and the label turned along it.
    static void DrawLabelledLink(MEMORYGUI_CONTEXT* context, ImVec2 a, ImVec2 b, const LABELLED_LINK_ARGS& args);

    // Whether a record pointer of the graph's lists still names a live
    // record of this graph's memory (its cell may have been destroyed).
    static bool IsLiveRecord(const CONCEPT_GRAPH* graph, const void* record);

    // History and editing state (graph_history.cpp).
    // Makes step index current and replays it, recording no step meanwhile.
    // A merge or destroy step that names an element the graph does not show
    // is refused (logged). changeMemory false (a layout just read): nothing
    // is created, merged or destroyed, only nodes placed and existing
    // concepts shown.
    static void OpenEntry(CONCEPT_GRAPH* graph, int32_t index, bool changeMemory = true);
    // Whether the graph shows element: a relation of its list, an end of one,
    // or a concept added on its own.
    static bool HoldsElement(CONCEPT_GRAPH* graph, INTERFACEABLE* element);
    // The concept of an id, or the relation of an id with bit 31 set; exact
    // ids only, null when none.
    static INTERFACEABLE* FindElementById(CONCEPT_GRAPH* graph, int32_t id);
    // Appends a snapshot of the nodes moved by more than one unit since the
    // last snapshot (every node when there is none); nothing when none moved.
    static void PushPositions(CONCEPT_GRAPH* graph);
    // The records a new snapshot needs: each end node once, skipped when the
    // reference snapshot holds it within one unit.
    static void CollectMovedPositions(CONCEPT_GRAPH* graph, DYN_ARRAY<GRAPH_POSITION_RECORD>* records,
                                      const GRAPH_HISTORY_STEP* reference);
    // Appends a step (the text of a concept-added step is copied) and makes
    // it current.
    static void AppendStep(CONCEPT_GRAPH* graph, const GRAPH_HISTORY_STEP& step, const char* text);
    // Frees what the steps own and empties the history (the cursor stays).
    static void ClearEntries(CONCEPT_GRAPH* graph);
    // "Set Editable" / "Set Uneditable": builds or frees the editing state.
    static void SetEditable(CONCEPT_GRAPH* graph, int on);
    // The element of the list whose own node is node, or null.
    static ELEM* FindElemByOwnNode(CONCEPT_GRAPH* graph, const C* node);
    // The node a snapshot record of the element stands for: a relation's
    // link-end node in this graph, a concept's node.
    static C* NodeOfId(CONCEPT_GRAPH* graph, INTERFACEABLE* element);

    // Layout files "GraphsData/<name>" beside the program: defined by the
    // behaviour library (behaviour/graph_layout_file.cpp), which owns them;
    // nothing below that library calls them. Texts are built in out.
    // Writes the file (temporary file, then renamed over the old one);
    // nothing without a name. 1 written, 0 not.
    static int32_t SavePositions(CONCEPT_GRAPH* graph);
    // Reads and applies the file; nothing without a name. 1 when a file was
    // read and applied, 0 otherwise (the graph keeps what it had).
    static int32_t LoadPositions(CONCEPT_GRAPH* graph);
    // The history part, or without history the positions part under key.
    static void WriteActionPositions(CONCEPT_GRAPH* graph, std::string* out, const char* key);
    static void WriteHistoryStep(const GRAPH_HISTORY_STEP& step, std::string* out);
    static void WritePosition(const GRAPH_POSITION_RECORD* records, int32_t count, std::string* out);
    // false, step untouched, when the node has no "t".
    static bool ReadHistoryStep(GRAPH_HISTORY_STEP* step, const JSON_NODE* node);
    // A new array (null when the list is empty) and its count.
    static void ReadPositions(GRAPH_POSITION_RECORD** records, int32_t* count, const JSON_NODE* list);
    static void ApplyPositions(CONCEPT_GRAPH* graph, const JSON_NODE* list);
    // The whole graph as one object into an open file (name, relations,
    // link drawing bit, standalone concepts, history or positions), then
    // the layout file as well. Always 1.
    static int32_t ExportText(CONCEPT_GRAPH* graph, std::FILE* file);
    // Reads such an object: members in order, then the layout file.
    static void ImportText(CONCEPT_GRAPH* graph, const JSON_NODE* object);

    // Editing (behaviour/graph_editing.cpp, installed as the hooks above).
    // The toolbar of the selected element and the add popup, once a frame.
    static void DrawActionToolbar(GRAPH_ADD_POPUP* popup, ImGuiContext* ui);
    // The add popup's window while its mode is not closed.
    static void DrawAddPopup(GRAPH_ADD_POPUP* popup, ImGuiContext* ui);
    // The body of "Graph options".
    static void DrawOptionsMenu(GRAPH_OPTIONS_MENU* menu, ImGuiContext* ui);
};

//-------------------------------------------------------------------------
// [SECTION] Per-thread placement source
//-------------------------------------------------------------------------

// The run-time library's rand() recurrence, one state per thread (graphs are
// drawn on several viewer threads), so placements are reproducible.
int32_t GraphRand();
void GraphSrand(uint32_t seed);
