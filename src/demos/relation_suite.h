// The relation-semantics suite: which relations the relation iterator must
// yield along inheritance, perform, state, situation, position, follow and
// consequence links, checked on small graphs of throw-away concepts. Each
// test returns the mean score of its checks; RunTests runs the sixteen in
// their fixed order and writes the "Relations" record into the test dump.
#pragma once

struct MEMORY;

namespace RELATIONS_V2_1 {

void RunTests(MEMORY* memory);

float TestStateLegacy(MEMORY* memory);
float TestPerformLegacy(MEMORY* memory);
float TestInheriteLegacy(MEMORY* memory);
float TestSituationLegacy(MEMORY* memory);
float TestConsequences(MEMORY* memory);
float TestLoops(MEMORY* memory);
float TestOverride(MEMORY* memory);
float TestTargetLegacyWithPerform(MEMORY* memory);
float TestLegacy2(MEMORY* memory);
float TestModalitySituation(MEMORY* memory);
float TestSituation(MEMORY* memory);
float TestGeoPosUnisens(MEMORY* memory);
// Element lists (relation_list_tests.cpp).
float TestGetNextElement(MEMORY* memory);
float TestGetNextWord(MEMORY* memory);

} // namespace RELATIONS_V2_1

// The base knowledge (relation_list_tests.cpp): <baker, geoPosInsideAction,
// bakery> exists and <word:tourner, meanAction, movePosBackAction> does not;
// "truck" has no child. A concept missing from the memory scores 0 (with an
// "error" text naming it in the record of TestExistence).
float TestExistence(MEMORY* memory);
float TestTruckHasNoChild(MEMORY* memory);
