// The desire-generation self-tests: the behaviour loop must turn a person's
// command to perform an action into the agent's desire of that very action,
// and a person's non-logical action into the desire to say something about
// that person. The fixtures are real concepts and relations, left in the
// memory, which each test blocks (kind 2) so that it is not written back.
#pragma once

struct CONCEPT;
struct MEMORY;
struct RELATION;
struct RELATION_DATA_t;

// Runs the two tests under the memory lock and writes "DesireGeneration"
// {"Tests", "fResult", "sDuration"}.
void DesireGeneration(MEMORY* memory);
// <P, commandToPerformAction, owner, <owner, eatAction, apple>>: 1 when the
// loop's desire is the commanded relation.
float TestPerformAskedAction(MEMORY* memory);
// <P, eatAction, apple> as a non-logical action: 1 when the loop's desire is
// <owner, sayNonLogicalAction, P, sentence>.
float TestInformNonLogicalEventAction(MEMORY* memory);
// Runs the behaviour loop's two steps on r; 1 when the element it answers is
// a relation whose target is a relation matching expected. Writes {"fRes",
// "Name"}.
float CheckDesire(RELATION* r, const RELATION_DATA_t* expected, const char* name);
// A new time concept, given as the time position of each listed concept (the
// list ends with null). Null without the memory's time concept.
CONCEPT* StampWithNewTime(MEMORY* memory, CONCEPT* first, ...);
