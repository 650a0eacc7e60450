// The state the note cards' demo panels keep between frames: the NLU
// tester's sentence and readings, the model-matching sample, the
// inference scene once built, the planning demo's graphs and the learning
// demo's run.
//
// It belongs to the memory's viewer (MEMORYGUI::demoPanels), made by the
// first panel that needs it and freed with the viewer: every note of one
// memory shares it, a window of another memory has its own, and a panel never
// keeps pointers into a memory it was not drawn for.
#pragma once

#include "demos/learning_demo_state.h"
#include "language/understanding/reading_slots.h"

struct CONCEPT;
struct CONCEPT_GRAPH;
struct MEMORYGUI;

struct DEMO_PANELS_STATE {
    // The NLU tester: its sentence, its readings and the memory it works in.
    TAL::SLOT_TABLE6 nluTester;
    // The model-matching sample, null until built: the model and its two copies.
    CONCEPT* model = nullptr;
    CONCEPT* trueCopy = nullptr;
    CONCEPT* falseCopy = nullptr;
    // The inference scene, null until built: the concept named after " to "
    // and the one whose inferences are listed ("switch" exchanges them).
    CONCEPT* inferenceShown = nullptr;
    CONCEPT* inferenceInspected = nullptr;

    //---------------------------------------------------------------------
    // The planning demo (planning_demo_panel.h): its two graphs, made with
    // the plan and ended with the viewer (MEMORYGUI::createdGraphs); the
    // actor, the step realised last and the realisation's time.
    CONCEPT_GRAPH* planGraph = nullptr;
    CONCEPT_GRAPH* realisationGraph = nullptr;
    bool planToBuild = true;
    bool planRunning = true;
    bool planRunAll = false; // set by "Run all steps", never cleared
    CONCEPT* planActor = nullptr;
    CONCEPT* planCurrentStep = nullptr;
    CONCEPT* planNow = nullptr;
    //---------------------------------------------------------------------

    // ---- The learning demo (learning_demo.h): its panel's run, its
    // sentence and its understanding.
    LEARNING_DEMO_STATE learning;
};

// The viewer's state, made on the first call; null without a viewer.
DEMO_PANELS_STATE* GetDemoPanelsState(MEMORYGUI* viewer);
