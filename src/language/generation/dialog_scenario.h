// Dialog scenarios: scripted tests of the agent. A scenario is an ordered
// list of situations; each situation injects something into the memory (a
// relation as a simulator sees it, a sentence as the user says it, a
// concept the user points at, texts for the operator) and lists the results
// expected of the agent afterwards (a relation appearing, an actuator being
// triggered), scored as the memory reports its events while the situation
// runs. The scenario file also carries points of interest ("POIs"):
// concepts of the scene created with their words, relations and position.
//
// Index of this file:
// [SECTION] Records
// [SECTION] Loading
// [SECTION] Playing and scoring
//
// Everything runs under the memory lock (LoadScenarioFile takes it). The
// running situation is kept per memory: each memory scores only the
// relations it creates itself.
#pragma once

#include "core/dyn_array.h"
#include "core/text.h"
#include "memory/model/relation.h"

#include <cstdint>

struct CONCEPT;
struct JSON_NODE;
struct MEMORY;
struct TYPE_DESC;
struct vMEMORY;

namespace DIALOG {

//-------------------------------------------------------------------------
// [SECTION] Records
//-------------------------------------------------------------------------

enum STEP_KIND : int32_t {
    STEP_SIMULATOR_INPUT = 0, // "Input simulateur :", the relation record
    STEP_DIALOG_INPUT = 1,    // "Dialog input :", the text
    STEP_INSTRUCTION = 2,     // an instruction shown on screen
    STEP_INTERVENTION = 3,    // an intervention of the operator
    STEP_POINTED_OBJECT = 4,  // "Objet point\xE9 :", the concept in the record's S end
};

struct STEP_t {
    int32_t kind = STEP_SIMULATOR_INPUT;
    RELATION_DATA_t relation;
    STRING text;
};

enum EXPECTED_STATE : int32_t { EXPECTED_WAITING = 0, EXPECTED_MISSED = 1, EXPECTED_REACHED = 2 };

struct EXPECTED_t {
    uint32_t kind = 0; // CRC-32 of "relation" or "actuator"; 0 is never reached
    RELATION_DATA_t pattern;
    int32_t state = EXPECTED_WAITING;
};

struct SCENARIO;

struct SITUATION {
    // The record's slot in its memory's table (kept in the first word).
    int32_t id = -1;
    // 1 when the situation has a step that Apply acts on (kinds 0, 1, 4).
    int32_t interactive = 0;
    DYN_ARRAY<STEP_t> steps;
    DYN_ARRAY<EXPECTED_t> expected;
    STRING description;
    int32_t number = 0;
    STRING comment;
    SCENARIO* scenario = nullptr;

    explicit SITUATION(vMEMORY* memory) { (void)memory; }
    SITUATION(const SITUATION&) = delete;
    SITUATION& operator=(const SITUATION&) = delete;

    STEP_t* PushStep();
    EXPECTED_t* PushExpected();
    // "User dit : %s" with the text of the first dialog input; else empty.
    void SetDefaultDescription();
    // Runs the steps in order (see the file's header).
    void Apply(MEMORY* memory);
    // The first waiting result of the kind whose pattern the relation
    // matches becomes reached; at most one per event.
    void NotifyEvent(RELATION* relation, uint32_t kind);
    // Every waiting result becomes missed.
    void MarkMissed();
};

struct SCENARIO {
    int32_t id = -1;
    STRING name;
    STRING comment;
    uint32_t nameId = 0; // CRC-32 of the Windows-1252 name
    MEMORY* memory = nullptr;
    DYN_ARRAY<SITUATION*> situations;

    explicit SCENARIO(vMEMORY* owner);
    SCENARIO(const SCENARIO&) = delete;
    SCENARIO& operator=(const SCENARIO&) = delete;

    void AddSituation(SITUATION* situation);
    int32_t CountExpected() const;
    int32_t CountReached() const;
    int32_t CountInteractive() const;
};

SCENARIO* CreateScenario(MEMORY* memory);
SITUATION* CreateSituation(MEMORY* memory);

//-------------------------------------------------------------------------
// [SECTION] Loading
//-------------------------------------------------------------------------

// The name of the scenario of the situations listed at a file's root.
inline constexpr const char* kDefaultScenarioName = "Cas general";

// Loads the file's points of interest, root situations and scenarios; a
// missing or invalid file loads nothing (one log line).
void LoadScenarioFile(MEMORY* memory, const char* path);
// The scenario of that name (UTF-8), created when missing.
SCENARIO* GetScenario(MEMORY* memory, const char* name);
void LoadSituations(MEMORY* memory, const JSON_NODE* list, SCENARIO* scenario);
SITUATION* LoadSituation(MEMORY* memory, const JSON_NODE* node, SCENARIO* defaultScenario);
void LoadPOIs(MEMORY* memory, const JSON_NODE* list);

// Called with each point of interest as it is loaded; answers the callback
// it replaces (one for the process).
using POI_CALLBACK = void (*)(CONCEPT* poi);
POI_CALLBACK ExchangePoiCallback(POI_CALLBACK callback);

//-------------------------------------------------------------------------
// [SECTION] Playing and scoring
//-------------------------------------------------------------------------

// The situation running in the memory (null: nothing is scored).
SITUATION* GetRunningSituation(MEMORY* memory);
void SetRunningSituation(MEMORY* memory, SITUATION* situation);

} // namespace DIALOG

// Tells the memory's running situation that an event of the kind (CRC-32
// of "relation" or "actuator") happened for the relation.
void NotifyScenarioEvent(RELATION* relation, uint32_t kind);

extern TYPE_DESC* g_DialogScenarioType;
extern TYPE_DESC* g_DialogSituationType;
