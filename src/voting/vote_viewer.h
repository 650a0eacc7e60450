// VOTE_VIEWER: the vote window, a GENERICVIEWER that owns the whole state of
// the workbench: the three concepts through which voters, options and grades
// live in the memory, the five parameters with their grid plan, the records
// of the last batch, the elected counts and the accumulation graphs.
//
// The state and the batch need no window: a VOTE_VIEWER can be built and run
// its batches before (or without) its window exists.
//
// Index of this file:
// [SECTION] VOTE_VIEWER
#pragma once

#include "core/dyn_array.h"
#include "shell/viewer/generic_viewer.h"
#include "voting/accumulation_graph.h"
#include "voting/vote_parameter.h"
#include "voting/vote_record.h"

#include <atomic>
#include <cstdint>

struct CONCEPT;
struct MEMORY;
struct ImGuiContext;
struct PLOT_SERIES;

// Views of the panel under the parameters.
enum VOTE_DATA_VIEW : int32_t {
    VOTE_VIEW_DISTRIBUTION = 0,
    VOTE_VIEW_PARALLEL = 1,
    VOTE_VIEW_ACCUMULATION = 2,
};

constexpr int32_t kVoteAxisCount = 9;
constexpr int32_t kDefaultVoteSimulations = 125;
// The window's text while the memory and the data set load.
constexpr const char* kVoteLoadingText = "Loading...";

//-------------------------------------------------------------------------
// [SECTION] VOTE_VIEWER
//-------------------------------------------------------------------------

class VOTE_VIEWER : public GENERICVIEWER {
public:
    // Builds the workbench on the memory: the concepts "Participant",
    // "VoteOption" and "Finds best", the data set (the file at datasetPath
    // first when given, else "Res/ED-00014-00000001.soc" beside the program,
    // else the embedded copy), the counts, the defaults, the five
    // parameters, the grid plan and the graphs of the vote cache (the file at
    // cachePath when given, else VoteCachePath()).
    explicit VOTE_VIEWER(MEMORY* memory, const char* datasetPath = nullptr, const char* cachePath = nullptr);
    // The same construction in three steps, so that the window can be made
    // while the memory loads: this constructor keeps only the cache path;
    // BuildElectorate (under the memory lock, on any thread, before the
    // window's first frame) makes the concepts, the data set and the counts;
    // FinishConstruction (on the window's thread, under the memory lock)
    // the defaults, the parameters, the grid plan, the load warning and the
    // vote cache. A stop (optional) set meanwhile ends the data set's load
    // early, leaving an unfinished electorate: that memory is to be discarded.
    struct DEFERRED_t {};
    explicit VOTE_VIEWER(DEFERRED_t, const char* cachePath = nullptr);
    void BuildElectorate(MEMORY* owner, const char* datasetPath = nullptr, const std::atomic<bool>* stop = nullptr);
    void FinishConstruction();
    ~VOTE_VIEWER() override;
    // True once FinishConstruction ran (on the window's thread): before, a
    // UI frame shows only that the workbench is loading.
    bool IsConstructed() const { return constructed; }

    // The grid plan (grid values, leaf values, grid product) of the
    // parameters that are not disabled, mean before entropy; the number of
    // simulations is raised to the grid product. Answers the number of
    // simulations before planning.
    int32_t PlanGrid();
    // Appends the value to the grid list (EQUALY_DISTRIBUTED_VALUE) or to the
    // leaf list; its amount when it joins the grid, else 1.
    static int32_t AddPlannedValue(DYN_ARRAY<VOTE_PARAMETER_VALUE_t*>* grid,
                                   DYN_ARRAY<VOTE_PARAMETER_VALUE_t*>* leaves, VOTE_PARAMETER_VALUE_t* value);

    // One batch of numberOfSimulations simulations over the grid with the
    // current rule, switches and parameters: the vote records, the elected
    // counts (ascending welfare), the largest count, the stable flag and one
    // new shown accumulation graph.
    void RedoVotes();
    // One level of the grid walk from grid entry gridIndex; stores records
    // while fewer than numberOfSimulations are stored. The sum of the
    // welfare of the records it stored.
    float RunGridLevel(int32_t gridIndex, int32_t* counter, VOTE_RECORD_t* templateRecord);
    // True when the generation switch is off; false with force regeneration;
    // else true unless a generation parameter that is not disabled models a
    // value that is not FIXED_VALUE.
    bool IsDatasetStable() const;
    // The record the panel and the batch start from: the rule, the three
    // switches and slots 0-3 = 0, 1, 0, 1.
    VOTE_RECORD_t MakeTemplateRecord() const;

    // The vote cache: written only on request, read once by the constructor.
    // SaveCache answers 1 when written; 0 leaves the old file as it was, and
    // *reason (when given) says why. A cache the load found damaged is told
    // in a toast, and set aside under a dated name by the first save before
    // it writes (no save replaces it while it cannot be set aside).
    int32_t SaveCache(const char** reason = nullptr);
    int32_t LoadCache();

    // Counts the voters and the options (children of their type concepts).
    void CountElectorate();

    // --- The window (vote_window.cpp) ---
    // Every key message that reaches the window asks for a redraw after the
    // base handler: keys are never swallowed.
    void OnKey(uint32_t message, uint32_t key, intptr_t lparam, uint32_t keyCode, int32_t* handled) override;
    // Pixel-format option 0x20 and only the UI pass.
    void PreCreateWindow(int32_t rect[4]) override;

    // --- The panel (vote_panel.cpp) ---
    // The whole-window panel of every UI frame, under the memory lock, then
    // the toast list.
    void DrawUI() override;
    // What a UI frame shows before the workbench is built: kVoteLoadingText
    // in the middle of the window.
    void DrawLoadingNotice();
    // Everything below the panel's first separator.
    void DrawWorkbench();
    // "Linear grading" disables every generation parameter but "Ranking
    // orders". True when a disabled flag changed: the grid must be planned
    // again, as the values of a disabled parameter leave the plan.
    bool ApplyLinearGrading();
    // The counts typed into the panel, taken as the panel takes them. Voters:
    // SetVoterCount with the template record. Options: above 12 the toast
    // "Maximal number of options : 12 ..." and no change; else (below 0 taken
    // as 0) SetOptionCount. Simulations: capped at kMaxVoteSimulations, and
    // below the grid product raised to it with the toast. Each answers the
    // count kept.
    int32_t TakeVoterCount(int32_t typed, const VOTE_RECORD_t& templateRecord);
    int32_t TakeOptionCount(int32_t typed, const VOTE_RECORD_t& templateRecord);
    int32_t TakeSimulationCount(int32_t typed);

    // --- The accumulation view (accumulation_view.cpp) ---
    // The list of graphs, "Clear", the plot of the shown graphs and the
    // averages axis.
    void DrawAccumulationView();
    // Label callback of the list box: draws entry index of the graph list
    // (viewer: this VOTE_VIEWER) over the list box's row and leaves the
    // entry's own label empty. False for an index outside the list.
    static bool DrawAccumulationItemLabel(void* viewer, int32_t index, const char** label);
    // The point menu of shown graph s: name, description, "Suppress", "Ok".
    // True closes the menu.
    bool DrawAccumulationMenu(PLOT_SERIES* series, ImGuiContext* ui, int32_t s, int32_t p);

    // Fields of the workbench, in order.
    MEMORY* memory = nullptr;                 // not owned
    int32_t rule = kVoteRuleBorda;
    // State of the workbench's own generator for RANDOM_VALUE leaves; it
    // starts at 0 so that a run is reproducible from start-up.
    uint32_t randomState = 0;
    CONCEPT* participantType = nullptr;       // "Participant"
    CONCEPT* gradeLink = nullptr;             // "Finds best"
    CONCEPT* optionType = nullptr;            // "VoteOption"
    DYN_ARRAY<VOTE_PARAMETER> parameters;
    int32_t dataView = VOTE_VIEW_ACCUMULATION;
    DYN_ARRAY<VOTE_RECORD_t> voteRecords;
    DYN_ARRAY<ELECTED_COUNT_t> electedCounts;
    ACCUMULATION_LISTS accumulations;         // the graphs and the shown ones
    void* uiContext = nullptr;                // stored by the panel every frame
    DYN_ARRAY<VOTE_PARAMETER_VALUE_t*> gridValues;  // ended by a null pointer
    DYN_ARRAY<VOTE_PARAMETER_VALUE_t*> leafValues;
    int32_t largestElectedCount = 0;
    float (*axisRanges)[2] = nullptr;         // kVoteAxisCount {lower, upper} pairs
    int32_t numberOfSimulations = kDefaultVoteSimulations;
    float sectionHeight = 110.0f;
    int32_t voterCount = 0;
    bool constructed = false; // read and written on the window's thread only
    int32_t optionCount = 0;
    int32_t generationSwitch = 0;
    int32_t linearGrading = 0;
    int32_t forceRegeneration = 0;
    int32_t datasetStable = 1;
    int32_t gridProduct = 1;
    char cachePath[1024] = {};
    int32_t cacheDamaged = 0; // the loaded cache held more than was read: kept aside before the next save
};
