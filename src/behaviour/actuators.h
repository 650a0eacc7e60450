// Asked actions and actuators: at the end of every step of the behaviour
// loop the owner's wanted actions are executed. For every actuator the
// wanted action of greatest power it can perform is triggered, and the
// actuator's callback (an export of the program, bound by name) does the
// work. A wanted action no actuator can perform is marked; when it was asked
// of the agent (a kind of performAskedAction) the agent says so.
//
// Runs under the memory lock: the end step on the memory's update thread,
// the other operations on their caller's thread.
#pragma once

#include "core/time_budget.h"

#include <cstdint>

struct ACTUATOR;
struct BEHAVIOUR_LOOP;
struct CONCEPT;

// Flags of an action's relation record: marked when nothing could carry it
// out (no actuator, nothing found), running once its actuator was triggered.
inline constexpr uint32_t kRecordMarked = 0x40;
inline constexpr uint32_t kRecordRunning = 0x80;
// What the agent says of an asked action it cannot perform.
inline constexpr const char* kCannotDoText = "Je ne sais pas comment faire \xE7" "a...";
// Caption of the box that reports an actuator without callback.
inline constexpr const char* kMissingCallbackCaption = "Missing CB for Acutator";
// How long that box waits for the user before it closes itself.
inline constexpr uint32_t kMissingCallbackBoxMs = 30000;

// The end step: triggers the owner's wanted actions, one per actuator, and
// marks those without actuator; then stores the loop's load figure.
void BehaviourEnd(BEHAVIOUR_LOOP* loop, TIME_BUDGET* budget);

// Triggers the actuator of the action concept x (found by FindActuatorOf when
// null): the action's relation is marked running (0x80); for the owner's
// action of positive truth the callback runs. An actuator without callback
// is logged and reported in a box shown on a thread of its own, so that
// the memory lock is never held while a user is waited for.
void TriggerActuator(CONCEPT* x, ACTUATOR* actuator);

// The actuator of the concept's cluster, else the first one found depth first
// through its parents (each a kind of cls when cls is given); null when none.
ACTUATOR* FindActuatorOf(CONCEPT* node, CONCEPT* cls);
