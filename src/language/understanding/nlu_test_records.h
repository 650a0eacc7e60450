// The records of the language-understanding regression tests: one `TEST`
// per sentence with the relations that understanding it must create and
// those it must not, what its last run created and traced, and its scores;
// the generation-test record `NLG::NLG_TEST` that the dialog layer fills
// from the same tests; the process-wide table of interned label texts.
//
// Both record types are pooled types of the memory's tables (the pool's
// lock "%s CS" is taken only by their factories). Everything else runs under
// the memory lock held by the caller.
#pragma once

#include "core/dyn_array.h"
#include "core/text.h"
#include "language/understanding/recognition_context.h"
#include "language/understanding/understanding.h"

#include <cstdint>
#include <string>
#include <vector>

struct CONCEPT;
struct MEMORY;
struct RELATION;
struct ID_TREE;
struct vMEMORY;

// One sentence of a test: its text (Windows-1252) and the CRC-32 of its key
// form (NormaliseKeyText: leading blanks skipped, A-Z lowered, accents folded).
struct TEST_SENTENCE_t {
    STRING text;
    uint32_t keyId = 0;
};

// The score of one expected or unwanted record against the created ones.
struct TEST_RESULT_t {
    float endScores[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // subject, link, target, fourth end
    float total = 0.0f;
    RELATION_DATA_t* match = nullptr; // a record of the test's created array
};

// What one created record showed when its test's run ended: its printed
// text and, per end, the element's identifier and name. A later sentence
// may delete an end (an answered question's placeholder) and its cell and
// identifier go to another element; the record then shows these.
struct CREATED_SHOWN_t {
    std::string text;
    int32_t ids[4] = {-1, -1, -1, -1};
    std::string names[4];
};

// The record is used as TEST; its class is named apart so that a unit test
// that sees the test framework's TEST macro first still reads this header.
struct TEST_RECORD {
    int32_t id = -1;
    TAL::UNDERSTANDING expected;
    TAL::UNDERSTANDING unwanted;
    DYN_ARRAY<RELATION_DATA_t> created;
    CONCEPT* speaker = nullptr;
    CONCEPT* listener = nullptr;
    DYN_ARRAY<STRING*> labels;
    DYN_ARRAY<CONCEPT*> focus;
    DYN_ARRAY<TEST_RESULT_t> expectedResults;
    DYN_ARRAY<TEST_RESULT_t> unwantedResults;
    DYN_ARRAY<TEST_SENTENCE_t> sentences;
    float duration = 0.0f; // milliseconds of the last run
    float score = 0.0f;
    uint32_t colour = 0; // of the last duration, red in the low byte
    DYN_ARRAY<TAL::STEP_TRACE>* stepTraces = nullptr;
    MEMORY* owner = nullptr;
    // One per created record, kept when the run ended.
    std::vector<CREATED_SHOWN_t> createdShown;

    explicit TEST_RECORD(vMEMORY* memory);
    ~TEST_RECORD();
    TEST_RECORD(const TEST_RECORD&) = delete;
    TEST_RECORD& operator=(const TEST_RECORD&) = delete;

    MEMORY* GetOwner() const { return owner; }
    // The text of the first sentence; "" when the test has none.
    const char* FirstSentence() const;

    // A new record entered in the memory's TEST table; null when the pool
    // cannot supply one.
    static TEST_RECORD* Create(MEMORY* memory);
    // Takes the record out of its memory's table and returns it to the pool.
    static void Destroy(TEST_RECORD* test);
};
using TEST = TEST_RECORD;

// The memory's TEST table (null when the memory has none).
TABLE_ELEMENTS* GetTestTable(MEMORY* memory);

// Key identifier of a sentence: the CRC-32 of its key form.
uint32_t TestSentenceKey(const char* text);

namespace NLG {

struct NLG_TEST {
    static constexpr int32_t kTextSize = 256;
    int32_t id = -1;
    char generated[kTextSize] = {};
    char reference[kTextSize] = {};
    float score = 0.0f;
    int64_t duration = 0; // milliseconds
    DYN_ARRAY<RELATION*> relations;
    DYN_ARRAY<STRING*> labels;
    DYN_ARRAY<void*> wordGroups;
    MEMORY* owner = nullptr;

    explicit NLG_TEST(vMEMORY* memory);

    // Appends the relations (nulls skipped) to the record's relations.
    void AddRelations(RELATION* const* list, int32_t count);

    static NLG_TEST* Create(MEMORY* memory);
};

} // namespace NLG

// The process-wide label table: CRC-32 of a label's exact text -> STRING*.
ID_TREE* GetLabelTable();
// The interned STRING of the text (same text, same STRING; no case folding).
STRING* InternLabel(const char* text);

namespace TAL {

// Index of the record of the understanding that an end designates (one of
// its first count records); -1 for a concept or null.
int32_t RecordIndexOf(const UNDERSTANDING* understanding, const INTERFACEABLE* end);

// The first test, in table order, that holds a sentence of the text's key
// form; null when none.
TEST* FindTestBySentence(MEMORY* memory, const char* text);

} // namespace TAL
