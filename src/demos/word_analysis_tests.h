// The lexicon's and the recogniser's regression self-tests: inflected forms
// brought back to their base form, function words given their category
// ("TestWordAnalysis", run by the self-test runner), and short phrases merged
// into their known word groups with their meaning
// ("TestWordGroupRecognition", run by the unit tests). Each test holds the
// dump for its whole run so that its cases land inside its "tests" array.
#pragma once

#include "memory/engine/word_meanings.h"

struct JsonFileWriter;
struct MEMORY;

// The 28 word cases; writes "TestWordAnalysis" {"tests", "fResult", "sDuration"}.
void TestWordAnalysis(MEMORY* memory);
// 1 when the word's analysis is the expected base form (two absent forms
// are equal), the word's own form, or the accepted other form; else 0.
int CheckWordBaseForm(MEMORY* memory, const char* word, const char* expected, const char* other);
// 1 when the word's analysed mask holds every bit of the expected mask.
int CheckWordCategory(MEMORY* memory, const char* word, WORD_FLAGS_t expected);
// One case record {"sz", "res" (once or twice), "bSuc"}.
void WriteWordCase(const char* word, int result, const char* first, const char* second);
// An unnamed case record with "sz" = text; EndWordCase ends it and releases the dump.
void BeginWordCase(JsonFileWriter* dump, const char* text);
void EndWordCase(JsonFileWriter* dump);
// The sentence's words and groups: 1.0 when no group is expected and the
// sentence does not collapse into one element; with an expected group, 0.5
// when the one element is a kind of it and 0.5 when it means the expected
// meaning (or when no meaning is expected). Writes one case record.
float CheckWordGroups(MEMORY* memory, const char* sentence, const char* group, const char* meaning);

namespace TAL {
// The nine phrase cases; writes "TestWordGroupRecognition"; blocks the
// memory (kind 2): the recogniser leaves its words and groups in it.
void TestWordGroupRecognition(MEMORY* memory);
} // namespace TAL
