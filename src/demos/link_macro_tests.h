// Small self-tests of the knowledge memory run by the self-test runner: the
// main link of "morning" with the number 12, the shared power of a link with
// itself and with a more specific link, the detection of a macro-action from
// its two sub-actions on throw-away concepts, and (run by the unit tests
// only) a merge of two dogs given the same nickname.
#pragma once

struct CONCEPT;
struct MEMORY;
struct RELATION;

// Always 1. Writes "TestGetMainLink" {"ConceptFound", "fResult",
// "sDuration"}: fResult 1 when the best relation of "morning" to the number
// 12 has a link that is a kind of "valueAction".
float TestGetMainLink(MEMORY* memory);
// Always 1. Writes "TestGetSharedPower" {"fResult"}: true when the shared
// power of "geoPosAction" with itself equals that with "geoPosInsideAction".
float TestGetSharedPower(MEMORY* memory);
// Does nothing; 1.
float TestPlaceholder(MEMORY* memory);
// The mean of the five checks; writes "MacroActions" {"Tests", "fResult",
// "sDuration"}. Takes the memory lock; leaves the memory's tables as they were.
float TestMacroActions(MEMORY* memory);
// Runs the detection on r (with creation when create is set) and scores it:
// 1 when a macro-action was expected and the one detected is a kind of it,
// or when none was expected and none was detected; else 0. Writes {"Name",
// "fRes"}.
float CheckMacroAction(RELATION* r, const char* name, CONCEPT* expected, int create);
// Two of ten dogs named by their owner with the same nickname, then merged
// (CONCEPT::TryMerge). Writes nothing; leaves its concepts in the memory.
void TestNicknameMerge(MEMORY* memory);
