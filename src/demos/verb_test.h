// The verb conjugation self-test: the lexicon conjugates every verb and
// tense of a list of reference conjugations ("Res/VerbsTest.json" beside the
// executable) in the six persons and compares each form with the reference
// (generation), and analyses each reference form back and checks that the
// analysis finds it (understanding). Writes the record "TestVerb".
//
// Reference file: {"tests": [{"sz": infinitive, "tense": name, "pP": six
// forms}, ...]} in UTF-8; an empty form means no reference for that person,
// which is then compared in neither direction.
//
// Scores: "fResNLG" = 1 - generation failures / forms compared against a
// reference, "fResNLU" = 1 - analysis failures / forms analysed. A run that
// compared nothing (no file, no known verb) writes both 0 with an "error".
#pragma once

#include "core/dyn_array.h"

#include <cstdint>

struct ASSOCIATION;
struct CONJUGATION_TEST;
struct JSON_NODE;
struct MEMORY;

// Runs the test on the reference file at path (null: "Res/VerbsTest.json"
// beside the executable).
void TestVerbs(MEMORY* memory, const char* path = nullptr);
// Appends one record per element of the file's "tests" (none for a missing
// or unreadable file or no "tests").
void LoadVerbsTest(DYN_ARRAY<CONJUGATION_TEST*>* table, MEMORY* memory, const char* path);
CONJUGATION_TEST* ParseConjugationTest(DYN_ARRAY<CONJUGATION_TEST*>* table, MEMORY* memory, const JSON_NODE* element);
// The tense bit of a tense name; 0 for any other text.
uint64_t TenseMaskFromName(const char* name);
// Tests one record's six persons.
void TestConjugation(ASSOCIATION* verb, uint64_t tenseMask, const char* const forms[6]);
