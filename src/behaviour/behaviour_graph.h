// Behaviours and behaviour graphs: which actions of a memory are behaviours,
// and the graph that shows one of them.
//
// A behaviour is an action concept A that follows other actions: the
// relation <A, followAction, B> (or a link that is a kind of followAction)
// between two action concepts says that B triggers A. The memory viewer
// marks A with a BEHAVIOUR record (kept in its own table, attached to A's
// cluster) and the behaviour editor lists those records. A behaviour graph
// shows the behaviour's own relation (its response, the relation A stands
// for), its triggers, the sub-actions and sentences of what is shown, and
// the relations that link shown elements. A fixed layout only fills node
// coordinates still at exactly 0, so positions set by hand or by the saved
// layout ("GraphsData/<behaviour>.BehaviourGraph") stay.
//
// Index of this file:
// [SECTION] Listing behaviours
// [SECTION] Behaviour graphs
// [SECTION] Layout steps
//
// Everything runs on the viewer's thread under the memory lock.
#pragma once

#include "core/dyn_array.h"
#include "memory_ui/concept_graph.h"
#include "memory_ui/viewer_types.h"

#include "imgui.h"

#include <cstdint>
#include <vector>

struct CONCEPT;
struct MEMORYGUI;
struct RELATION;

//-------------------------------------------------------------------------
// [SECTION] Listing behaviours
//-------------------------------------------------------------------------

// A new BEHAVIOUR in the viewer's table (attached to nothing yet).
BEHAVIOUR* CreateBehaviour(MEMORYGUI* viewer);

// For one relation <S, L, T>: null when S or T is not an action; S's
// BEHAVIOUR (possibly null) when L is not a kind of followAction or S has one
// already; else a new BEHAVIOUR attached to S.
BEHAVIOUR* GetOrCreateBehaviourOf(MEMORYGUI* viewer, RELATION* relation);

// Empties the list, makes the BEHAVIOUR of every relation of the memory (in
// table order), then lists every BEHAVIOUR of the viewer's table (in table
// order) except those whose concept is a sub-action of an action that
// carries a BEHAVIOUR. Answers the count listed.
int32_t RebuildBehaviourList(MEMORYGUI* viewer, DYN_ARRAY<BEHAVIOUR*>* list);

// The behaviour concept (the action the record is attached to), or null.
CONCEPT* BehaviourConcept(BEHAVIOUR* behaviour);
// The behaviour's own relation (the one its concept stands for), or null.
RELATION* BehaviourResponse(BEHAVIOUR* behaviour);

//-------------------------------------------------------------------------
// [SECTION] Behaviour graphs
//-------------------------------------------------------------------------

// The behaviour editor's margin around the graph, each coordinate.
constexpr float kBehaviourEditorMargin = 70.0f;
// Triggers placed in one column; further triggers start a new column this
// far to the left of the previous one.
constexpr int32_t kBehaviourTriggerColumn = 21;
constexpr float kBehaviourColumnSpacing = 200.0f;

// BEHAVIOUR::UpdateGraph(viewer, graph, behaviour, W, H), declared with the
// record: builds the behaviour graph in graph for a region (the editor
// window) of W x H. Names the graph "<behaviour>.BehaviourGraph", drops
// elements whose relation left the memory, empties the behaviour's lists
// (all four in the viewer's graph mode, else the triggers), places the
// response, the triggers and the links between shown elements, sets the
// canvas size to (W - 130, H - 130), loads the saved layout and selects
// again the concept that was selected. Answers graph.

// Drops the graph's elements whose relation, or one of whose ends, left the
// memory (or was never the graph's memory's).
void SyncBehaviourGraphElems(CONCEPT_GRAPH* graph);

//-------------------------------------------------------------------------
// [SECTION] Layout steps
//-------------------------------------------------------------------------

// One build of a behaviour graph: the graph, the behaviour, whether the
// lists beside the triggers are filled, the region, and the action
// concepts whose expansion has begun (a sub-action or sentence structure
// that comes back to one of them is not expanded again).
struct BEHAVIOUR_GRAPH_PASS {
    CONCEPT_GRAPH* graph = nullptr;
    BEHAVIOUR* behaviour = nullptr;
    MEMORY* memory = nullptr;
    int32_t graphMode = 0;
    float regionW = 0.0f;
    float regionH = 0.0f;
    std::vector<CONCEPT*> expanded;
};

// Sets each coordinate of the position to p's only where it is exactly 0.
void PlaceIfUnset(ImVec2* position, ImVec2 p);
// Places the slot (0 S, 1 L, 2 T, 3 P) of the relation's element at p.
void PlaceSlot(CONCEPT_GRAPH::ELEM* element, int32_t slot, ImVec2 p);

// The response at (W/4, 0) with its S above and T below; then its ends.
void PlaceResponse(BEHAVIOUR_GRAPH_PASS* pass);
// The triggers in columns at x = -W/4 (y = (j - n/2) x 100), each
// trigger's relation around its node, the follow link's node between the
// trigger and the behaviour concept.
void PlaceTriggers(BEHAVIOUR_GRAPH_PASS* pass);
// Relations between ends of the graph's relations, collected and shown.
void AddLinksBetweenShown(BEHAVIOUR_GRAPH_PASS* pass);
// Sentences and actions among the relation's ends are expanded.
void ExpandEnds(BEHAVIOUR_GRAPH_PASS* pass, RELATION* relation);
// A sentence's chain of words on an arc around the sentence's node.
void ExpandSentence(BEHAVIOUR_GRAPH_PASS* pass, CONCEPT* sentence);
// An action's sub-actions on an arc around its node, each with its relation.
void ExpandSubActions(BEHAVIOUR_GRAPH_PASS* pass, CONCEPT* action);
// The i-th of n relations: its T at angle i x spread / n + start (degrees
// for the spread, radians for the start) at radius from centre, its L
// halfway.
void PlaceOnArc(BEHAVIOUR_GRAPH_PASS* pass, ImVec2 centre, const std::vector<RELATION*>& relations, float radius,
                float spreadDegrees, float startAngle);
// Each relation's L at the midpoint of its S and T, pushed away from centre
// by 0.2 x |ST| / 250 of its offset when push is on.
void PlaceLinkNodes(BEHAVIOUR_GRAPH_PASS* pass, ImVec2 centre, const std::vector<RELATION*>& relations, int push);
