// MEMORYGUI: the per-memory home of the memory viewer. One object per memory,
// bound to one viewer window, holding what the memory panels keep between
// frames: the windows that are open, the graphs, the menus, the panel states,
// the fonts and the filter window. It is itself a memory-like module: it
// enters the memory's module registry under the type id of "MEMORYGUI" and
// carries its own seven per-type tables, so that the viewer's elements
// (description windows, graph elements, per-concept UI data...) live in its
// tables and not in the memory's.
//
// Every drawing of the object runs on the thread of its bound viewer, under
// the memory's lock (taken once per frame by MEMORYGUI::DrawMemoryWindow).
//
// Index of this file:
// [SECTION] Constants
// [SECTION] Panel context and identifier scopes
// [SECTION] Sub-windows
// [SECTION] Element hover event
// [SECTION] MEMORYGUI
// [SECTION] Look-ups
#pragma once

#include "core/dyn_array.h"
#include "core/named_cs.h"
#include "core/text.h"
#include "memory/model/interfaceable.h"
#include "memory_ui/concept_search.h"

#include "imgui.h"

#include <cstdint>

struct COMPLETE_RELATION;
struct CONCEPT;
struct BEHAVIOUR;
struct CONCEPT_GRAPH;
class GENERICVIEWER;
struct ImFont;
struct ImGuiWindow;
struct IM_DESC_WINDOW;
struct INTERFACEABLE_MENU;
struct MEMORY;
struct MEMORY_FILTER_WINDOW;
struct MODULE_RECORD;
struct NLG_DEMO_STATE;
struct DEMO_PANELS_STATE;
struct PEMROD;
struct REACTIVATION_MONITOR;
struct RELATION_DATA_t;
struct RITER;
struct TODO_PANEL;

//-------------------------------------------------------------------------
// [SECTION] Constants
//-------------------------------------------------------------------------

// Bits of MEMORYGUI::flags.
constexpr uint32_t kViewerBuilt = 0x4;          // set at creation
constexpr uint32_t kViewerAudioShown = 0x10;    // the audio diagnosis window is shown
constexpr uint32_t kViewerConceptHover = 0x20;  // an element widget is hovered in this frame

// Windows background of the panels (packed 0xAABBGGRR).
constexpr uint32_t kPanelBackground = 0xff1a1a1a;

// A press shorter than this (seconds) and released over an element opens it.
constexpr float kElementClickSeconds = 0.4f;

// Hue amount of the colour an element takes when its window opens or a
// middle click stores it.
constexpr float kElementColourSaturation = 0.36f;

//-------------------------------------------------------------------------
// [SECTION] Panel context and identifier scopes
//-------------------------------------------------------------------------

struct MEMORYGUI_HOOK {
    void (*function)(INTERFACEABLE* element, uintptr_t user);
    uintptr_t user;
};

// Site numbers of the panel functions that open identifier scopes.
enum MEMORYGUI_SITE : int32_t {
    kSiteNone = 0,
    kSiteConceptButton = 1,
    kSiteConceptDot = 2,
    kSiteConceptText = 3,
    kSiteConceptTreeNode = 4,
    kSiteToast = 5,
    kSiteFilterList = 6,
    // Description windows and their panels.
    kSiteCluster = 7,
    kSiteMemoryName = 8,
    kSiteUserMarks = 9,
    kSiteNotes = 10,
    kSiteConceptList = 11,
    kSiteRelationEnds = 12,
    kSiteRelationLabel = 13,
    kSiteRelationInline = 14,
    kSiteRelationDetails = 15,
    kSiteRelationEntry = 16,
    kSiteRelation = 17,
    kSiteConcept = 18,
    kSiteComparison = 19,
    kSiteTime = 20,
    kSiteEmotion = 21,
    kSiteSnippet = 22,
    kSiteWordForm = 23,
    kSiteMemoryInfo = 24,
    kSiteNoteCard = 25,
};

struct MEMORYGUI_CONTEXT {
    // The viewer object that embeds this context.
    MEMORYGUI* owner = nullptr;
    // Called with the element whenever MEMORYGUI::OpenDescWindow opens or
    // raises its description window.
    DYN_ARRAY<MEMORYGUI_HOOK> openHooks;
    // Called with the element whenever an element widget is clicked to open
    // its description. The program registers no hook of either kind.
    DYN_ARRAY<MEMORYGUI_HOOK> pickHooks;
    // The UI context of the bound viewer; null while none is bound.
    ImGuiContext* ui = nullptr;
    int32_t site = 0;        // of the panel function whose scope is open
    uint32_t runningId = 0;  // sum of the keys of the open scopes
    int32_t reserved = 0;

    MEMORYGUI_CONTEXT() = default;
    MEMORYGUI_CONTEXT(const MEMORYGUI_CONTEXT&) = delete;
    MEMORYGUI_CONTEXT& operator=(const MEMORYGUI_CONTEXT&) = delete;

    MEMORYGUI* GetMemoryGui() { return owner; }

    // Concept widgets: every one hands hovering and clicks to the viewer's
    // common element handling (MEMORYGUI::HandleElementHover).
    // A button that reads as the element's name (or text) in the display
    // colour of colourSource (default: the element) with the given alpha.
    bool ConceptButton(INTERFACEABLE* element, const char* text = nullptr, INTERFACEABLE* colourSource = nullptr,
                       int32_t alpha = 255);
    // A dot of radius at position, the button above it; only the button reacts.
    int32_t ConceptButtonWithIcon(INTERFACEABLE* element, ImVec2 position, float radius, int32_t segments);
    int32_t ConceptDot(INTERFACEABLE* element, ImVec2 centre, float radius, int filled, const uint32_t* colour,
                       int32_t segments, int hoverOff);
    int32_t ConceptText(INTERFACEABLE* element, const char* text = nullptr);
    // A tree node; dragging it out tears off the element's description window.
    bool ConceptTreeNode(const char* label, INTERFACEABLE* element, int32_t flags);

    // Scopes (ID_SCOPE).
    void OpenIdScope(int32_t siteNumber, uint32_t key, uint32_t* saved);
    void CloseIdScope(uint32_t saved);

    // On the same line as the previous item: formatted Windows-1252 text in
    // the style's text colour, or in a packed colour (0xAABBGGRR).
    void TextF(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void TextColoredF(const uint32_t* colour, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // Relation widgets (relation_panels.cpp). A relation record as one line
    // of its ends and values; in angle brackets, the "<" a button of the
    // relation; as a detail tree whose node opens the relation's description.
    void DrawRelationLabel(const RELATION_DATA_t* record, COMPLETE_RELATION* entry, int buttonMode);
    void DrawRelationInline(const RELATION_DATA_t* record);
    int32_t DrawRelationDetails(const RELATION_DATA_t* record, const char* suffix = nullptr,
                                COMPLETE_RELATION* entry = nullptr, RITER* iterator = nullptr);
};

// The key of an object in an identifier scope: its address folded into 32 bits.
uint32_t ScopeKeyOf(const void* object);

// An identifier scope for one panel function: opened when made, closed on
// every exit.
class ID_SCOPE {
public:
    ID_SCOPE(MEMORYGUI_CONTEXT* context, int32_t siteNumber, uint32_t key) : context_(context)
    {
        context_->OpenIdScope(siteNumber, key, &saved_);
    }
    ~ID_SCOPE() { context_->CloseIdScope(saved_); }
    ID_SCOPE(const ID_SCOPE&) = delete;
    ID_SCOPE& operator=(const ID_SCOPE&) = delete;

private:
    MEMORYGUI_CONTEXT* context_;
    uint32_t saved_ = 0;
};

//-------------------------------------------------------------------------
// [SECTION] Sub-windows
//-------------------------------------------------------------------------

// One floating window of the viewer that is not a description window.
struct MEMORY_SUB_WINDOW {
    void (*draw)(uintptr_t user) = nullptr;                 // while the window is visible
    void (*preDraw)(MEMORY_SUB_WINDOW* window) = nullptr;   // before the window begins
    void (*onClose)(uintptr_t user) = nullptr;              // when the record is deleted
    uintptr_t user = 0;                                     // the object drawn
    uint32_t windowFlags = 0x60;
    STRING title;         // the window's UI name ("DefaultName" at creation)
    int32_t closeRequest = 0;
    int32_t focusRequest = 1;

    MEMORY_SUB_WINDOW() { title.Assign("DefaultName", -1); }

    // Begins and draws the window; false once its close was requested.
    bool Draw(ImGuiContext* ui);
};

//-------------------------------------------------------------------------
// [SECTION] Element hover event
//-------------------------------------------------------------------------

struct ELEMENT_HOVER_EVENT {
    INTERFACEABLE* element = nullptr;
    int32_t hovered = 0;
    int32_t pressed = 0;           // pressed by the widget itself
    uint32_t* colour = nullptr;    // brightened while hovered; optional
    int32_t opensOnClick = 0;
    int32_t graphNode = 0;
    int32_t reserved = 0;
    float position[2] = {0.0f, 0.0f};
    CONCEPT_GRAPH* graph = nullptr;
    int32_t keepActions = 0;
};

//-------------------------------------------------------------------------
// [SECTION] MEMORYGUI
//-------------------------------------------------------------------------

// The behaviour editor's state: the behaviours it lists, the one chosen, and
// its graph; the editor window (drawn through the panel hook) fills them.
struct BEHAVIOUR_EDITOR_STATE {
    int32_t shown = 0;
    DYN_ARRAY<BEHAVIOUR*> behaviours;
    // The relation table's next free id when the list was built (0: never).
    int32_t relationCounter = 0;
    int32_t selectedIndex = 0;
    BEHAVIOUR* selectedBehaviour = nullptr;
    int32_t rebuildGraph = 0;       // the graph is built again at the next frame
    CONCEPT_GRAPH* graph = nullptr; // made at the editor's first frame, one of the viewer's graphs
    float size[2] = {70.0f, 70.0f};
};

// The inputs of the concept window's "Tests" section: search 0 the parent
// of "Is Descendant of", 1 of "Is Contrary Descendant of", 2 to 4 the link,
// target and fourth end of "HasRelation"; the relations its last hit came
// through.
struct CONCEPT_WINDOW_TEST_INPUTS {
    CONCEPT_SEARCH_STATE searches[5];
    DYN_ARRAY<COMPLETE_RELATION*> list;
    float factor = 1.0f;
};

// Room of an actuator name typed in the concept window.
constexpr int32_t kActuatorNameSize = 512;

// The actuator being bound in a concept window: one at a time per viewer.
struct ACTUATOR_EDIT_RECORD {
    char name[kActuatorNameSize] = {};
    void* resolved = nullptr; // the actuator callback exported under the name, or null
    CONCEPT* concept_ = nullptr;
};

// Bits of MEMORYGUI::displaySwitches (the concept window's relation list).
constexpr uint32_t kShowNullRelations = 0x1;
constexpr uint32_t kShowOverriddenRelations = 0x2;
constexpr uint32_t kListFilteredRelations = 0x4;

struct MEMORYGUI : vMEMORY {
    static constexpr uint32_t kTypeId = 0x3AB48794; // Crc32("MEMORYGUI")
    static constexpr int32_t kTableCount = 7;
    // The per-type tables, in their fixed order.
    enum TABLE : int32_t {
        kTableDescWindow,
        kTableGraphElem,
        kTableGraphConcept,
        kTableProximity,
        kTableBehaviour,
        kTableConceptUiData,
        kTableNetworkElem,
    };
    using CONTEXT = MEMORYGUI_CONTEXT;

    MEMORY* memory = nullptr;
    BEHAVIOUR_EDITOR_STATE* behaviourEditor = nullptr; // owned
    int32_t graphMode = 0;   // set while a memory graph opened through the memory-UI object is shown
    int32_t stateWord = 0;   // 1 once a memory graph of the owner's concept was opened
    CONCEPT_GRAPH* currentMemoryGraph = nullptr;
    DYN_ARRAY<CONCEPT_GRAPH*> memoryGraphs;
    DYN_ARRAY<CONCEPT_GRAPH*> createdGraphs; // every graph this object allocated (owned)
    void* pluginList = nullptr;              // the main tool window's plug-in panels
    DYN_ARRAY<MEMORY_SUB_WINDOW*> subWindows; // owned
    INTERFACEABLE_MENU* menu = nullptr;      // owned
    CONCEPT_WINDOW_TEST_INPUTS* testInputs = nullptr; // owned
    REACTIVATION_MONITOR* reactivationMonitor = nullptr;
    IM_DESC_WINDOW* dragSource = nullptr;
    PEMROD* persona = nullptr;
    CONTEXT context;
    GENERICVIEWER* viewer = nullptr;
    TODO_PANEL* todoPanel = nullptr;
    MEMORY_FILTER_WINDOW* drawnFilterWindow = nullptr; // the filter window drawn last
    // The NLG window's state and how it is freed, both set by the window when
    // it makes the state; freed with the viewer.
    NLG_DEMO_STATE* nlgDemo = nullptr;
    void (*releaseNlgDemo)(NLG_DEMO_STATE* state) = nullptr;
    // The note cards' demo panels' state (samples built, tester's sentence),
    // set the same way by the first panel that needs it; freed with the viewer.
    DEMO_PANELS_STATE* demoPanels = nullptr;
    void (*releaseDemoPanels)(DEMO_PANELS_STATE* state) = nullptr;
    void* reserved = nullptr;
    uint32_t flags = 0;
    int32_t reservedWord = 0;
    int32_t lapseTestShown = 0;
    ImFont* smallFont = nullptr; // 9 points
    ImFont* largeFont = nullptr; // 13 points
    ImGuiContext* fontContext = nullptr; // the UI context the fonts belong to
    MODULE_RECORD* moduleRecord = nullptr;
    TYPE_TABLE* tables[kTableCount] = {};
    MEMORY_FILTER_WINDOW* filterWindow = nullptr; // owned
    INTERFACEABLE* pickedConcept = nullptr;
    // Switches of panels drawn through the panel hooks: the persona panel,
    // and the project follow-up panel's bits (0x10 shown by its chord).
    int32_t personaShown = 0;
    uint32_t todoPanelBits = 0;
    // The concept window's relation list (kShowNullRelations...), its
    // setting "Show Relations as sentences", and the actuator being bound.
    uint32_t displaySwitches = kListFilteredRelations;
    int32_t showRelationsAsSentences = 0;
    ACTUATOR_EDIT_RECORD* actuatorEdit = nullptr; // owned
    NAMED_CS lock{"UnnamedCS"};

    // Builds the viewer of the memory bound to the viewer window (which may
    // be null): takes the memory's lock while it runs.
    MEMORYGUI(MEMORY* memory, GENERICVIEWER* viewer);
    // The registry's temporary: builds nothing, joins no list.
    explicit MEMORYGUI(vMEMORY::TEMPORARY_TAG tag);
    // Releases everything it owns: the description windows and other
    // elements of its tables, the sub-windows, the graphs it made, the filter
    // window; leaves the memory's module registry.
    ~MEMORYGUI() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    TYPE_DESC* GetType() const override;
    TYPE_TABLE* GetTableByIndex(int32_t index) override;
    int32_t GetTableCount() const override { return tables[0] ? kTableCount : 0; }

    // Binds the viewer window and its UI context (made on first use); the
    // UI context.
    ImGuiContext* SetViewer(GENERICVIEWER* viewerWindow);

    // The per-frame entry (memory_window.cpp).
    void DrawMemoryWindow();
    // Opens (or raises) the description window of the element (desc_window.cpp).
    IM_DESC_WINDOW* OpenDescWindow(INTERFACEABLE* element, int keepHidden, float x, float y);
    // The common mouse handling of every element widget (element_hover.cpp).
    void HandleElementHover(const ELEMENT_HOVER_EVENT& event);
    // Its branch for a node of a concept graph.
    void HandleGraphNodeHover(const ELEMENT_HOVER_EVENT& event);
    // A double-click on a graph node: the concept it shows (a relation's
    // link concept) joins the current memory graph, or a memory graph of it
    // opens; an action concept only when the widget keeps actions.
    void WalkGraphNode(INTERFACEABLE* element, int keepActions);
    // A double-click on the label of a relation graph's node or arrow, the
    // last item drawn: walked as a memory graph's node.
    void WalkOnDoubleClick(INTERFACEABLE* element);

    // A sub-window of (draw, user): the one already open gets the focus,
    // else a new one is appended.
    MEMORY_SUB_WINDOW* OpenSubWindow(void (*draw)(uintptr_t user), uintptr_t user);

    // Drag source: follows the mouse while the left button is dragged, else
    // is dropped.
    void UpdateDragSource();

    // Fonts (memory_font.cpp).
    void LoadMemoryFont();
    void ReleaseMemoryFont();

private:
    void BuildTables();
    void EnterRegistry();
};

//-------------------------------------------------------------------------
// [SECTION] Look-ups
//-------------------------------------------------------------------------

// The viewer of the memory-like object (through its module registry), or null.
MEMORYGUI* FindMemoryGui(vMEMORY* object);
// The module registered under the type id of "PERSONAL_MEMORY", or null.
vMEMORY* FindPersonalMemory(vMEMORY* object);

// The viewer window's UI context, made and initialised on first use; null
// without a viewer.
ImGuiContext* GetViewerUiContext(GENERICVIEWER* viewer);

// Copies the list of every viewer object of the process into out (viewers
// enter and leave the list under its lock, which is never held while a
// memory's lock is taken).
void SnapshotMemoryGuis(DYN_ARRAY<MEMORYGUI*>* out);
