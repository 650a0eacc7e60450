// The behaviour loop: every relation that left the post-creation loop is
// asked whether it completes the triggers of a behaviour (an action that
// follows its triggers, <A, followAction, T>). When every trigger of an
// action is present and the action's subject is the agent (the memory's
// owner), the agent takes the action on: its relation is made at the time
// of the triggering relation, linked after its triggers, and the agent comes
// to want it (<owner, wantAction, action>). A person's command to perform an
// action of the agent's, addressed to the agent, makes the agent want that
// action directly.
//
// Runs in the memory update under the memory lock.
#pragma once

#include <cstdint>
#include <vector>

struct BEHAVIOUR_LOOP;
struct INTERFACEABLE;
struct RELATION;
struct RELATION_DATA_t;

// Keeps the owner concept in the loop and queues the behaviours whose action
// concepts stand at an end of a queued relation. Always 1.
int32_t BehaviourBegin(BEHAVIOUR_LOOP* loop);
// The want relation made for the owner, or null.
RELATION* BehaviourProcess(BEHAVIOUR_LOOP* loop, INTERFACEABLE* queued);

// The triggers of a: those present (found) and those missing, p being the
// record of the triggering relation. True when none is missing. search: the
// missing-information search's binding (open ends accepted, truth unset).
bool CheckBehaviourTriggers(RELATION* a, const RELATION_DATA_t* p, std::vector<RELATION*>* found,
                            std::vector<RELATION*>* missing, int search);
