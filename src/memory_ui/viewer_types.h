// The registered types of the memory viewer: the object model enters them by
// name in their least form, and the viewer completes the ones whose classes
// it holds (record size, pool cells, destroy hook, factory). The small types
// that no panel owns live here too: per-concept UI data, the closest-concepts
// list, the behaviour attachment and the personal reference. The concept
// graphs' types are completed here too; those of the notes and persona by the
// parts that hold their classes; the personal memory module keeps its least form, since no
// operation of the program makes one (it is only ever looked up).
//
// Index of this file:
// [SECTION] Completion
// [SECTION] Small element types
#pragma once

#include "core/dyn_array.h"
#include "memory/model/interfaceable.h"

#include <cstdint>

struct CONCEPT;
struct CONCEPT_GRAPH;
struct MEMORYGUI;
struct RELATION;

//-------------------------------------------------------------------------
// [SECTION] Completion
//-------------------------------------------------------------------------

// Completes the viewer's types; runs at start-up, and again harmlessly.
void CompleteViewerTypes();

//-------------------------------------------------------------------------
// [SECTION] Small element types
//-------------------------------------------------------------------------

// Per-concept UI data: one flag word whose bits belong to the concept window.
struct ICONCEPT_UIDATA : INTERFACEABLE {
    uint32_t uiFlags = 0;

    explicit ICONCEPT_UIDATA(vMEMORY* owner) : INTERFACEABLE(owner) {}
    TYPE_DESC* GetType() const override;

    // Created in the owner's table of the type.
    static ICONCEPT_UIDATA* Create(vMEMORY* owner);
    static ICONCEPT_UIDATA* GetInterface(INTERFACEABLE* element);
};

// One concept of a closest-concepts list and how similar it is.
struct PROXIMITY_PAIR {
    CONCEPT* node;
    float similarity;
};

// The closest-concepts list of a concept, while the concept window shows it:
// the concept table's next free identifier and element count when it was
// computed (it is computed again when either changes), and the pairs by
// decreasing similarity.
struct PROXIMITY_DATA : INTERFACEABLE {
    int32_t nextFreeId = 0;
    int32_t conceptCount = 0;
    DYN_ARRAY<PROXIMITY_PAIR> pairs;

    explicit PROXIMITY_DATA(vMEMORY* owner) : INTERFACEABLE(owner) {}
    TYPE_DESC* GetType() const override;

    static PROXIMITY_DATA* Create(vMEMORY* owner);
    static PROXIMITY_DATA* GetInterface(INTERFACEABLE* element);
};

// The behaviour attachment of an action concept that follows other actions
// (the behaviour concept, which stands for its response relation). Its four
// lists are filled when its graph is built; all but the triggers only while
// the viewer is in graph mode. Freed last to first. It lives in the viewer's
// table and is never written with its cluster.
struct BEHAVIOUR : INTERFACEABLE {
    DYN_ARRAY<CONCEPT*> triggers;          // T of each <behaviour concept, followAction, T>
    DYN_ARRAY<RELATION*> triggerRelations; // the relation each trigger stands for
    DYN_ARRAY<RELATION*> responses;        // the behaviour's own relation
    DYN_ARRAY<RELATION*> shownLinks;       // relations found between ends of shown relations

    explicit BEHAVIOUR(vMEMORY* owner) : INTERFACEABLE(owner) {}
    ~BEHAVIOUR() override;
    TYPE_DESC* GetType() const override;
    int32_t IsWrittenWithCluster() const override { return 0; }

    // A new record in the owner's table (the memory viewer's).
    static BEHAVIOUR* Create(vMEMORY* owner);
    // The element's BEHAVIOUR through its cluster (itself included), or null.
    static BEHAVIOUR* GetInterface(INTERFACEABLE* element);
    // The element when it is a BEHAVIOUR, else GetInterface.
    static BEHAVIOUR* Cast(INTERFACEABLE* element);

    // The behaviour graph and its automatic layout: defined by the behaviour
    // library (behaviour/behaviour_graph.cpp); see behaviour/behaviour_graph.h.
    static CONCEPT_GRAPH* UpdateGraph(MEMORYGUI* viewer, CONCEPT_GRAPH* graph, BEHAVIOUR* behaviour, float regionW,
                                      float regionH);
};

// Personal reference: marks an element as known to a personal memory.
struct PERSONAL_REF : INTERFACEABLE {
    explicit PERSONAL_REF(vMEMORY* owner) : INTERFACEABLE(owner) {}
    TYPE_DESC* GetType() const override;

    // A new reference in the personal memory of the module (the module
    // itself when it is one, else the one registered beside it); null
    // without one.
    static PERSONAL_REF* Create(vMEMORY* module);
};
