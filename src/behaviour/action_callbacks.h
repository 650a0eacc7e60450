// The program's exported callbacks for the agent's actions, bound by name by
// the actuators of the memory (and the side-action score, only exported):
// searching the memory for the answer to a question, creating the missing
// trigger of what the agent wants as an open question, and saying the
// phrase that fits a meaning. Each callback takes the action's relation A
// (S acts, L the action, T receives the result, P the object), clears A's
// running mark (0x80) and answers 0.0.
//
// The callbacks run on the memory's update thread under the memory lock.
#pragma once

#include <cstdint>

struct INTERFACEABLE;
struct RELATION;
struct RELATION_DATA_t;

extern "C" {
float Actuator_SearchForInformationIntoMemoryAction(RELATION* a);
float Actuator_SearchForMissingInformationLinkedTo(RELATION* a);
float Actuator_SayAction(RELATION* a);
// 1/(d+1) for a horizontal distance d below 10 between the two elements'
// positions, -1.0 from 10 on, 0.0 when either has no position.
float Verify_SideAction(INTERFACEABLE* first, INTERFACEABLE* second);
}

// The missing trigger of what w wants through d (a behaviour that follows d),
// created as an open question (truth 0); null when nothing is missing.
RELATION* FindMissingInformation(RELATION* d, INTERFACEABLE* w);

// The element's position: its own, else that of the place it is located at
// (through geoPosAction, followed up to a bounded depth). False when none.
bool GetPosition3D(INTERFACEABLE* element, double out[3]);
