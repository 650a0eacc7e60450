// Tests of the regression test runs: scoring against what understanding
// created (wrong ends, unwanted records, inheritances met by IsA, forward
// references, question placeholders), the duration colours, the dump and
// what a generation test is handed.
#include "language/understanding/nlu_test_runs.h"

#include "core/crc32.h"
#include "core/json_reader.h"
#include "core/test_dump.h"
#include "language/understanding/nlu_test_records.h"
#include "language/understanding/recognition_context.h"
#include "memory/model/concept.h"
#include "memory/model/memory_lock.h"
#include "memory/model/static_types.h"
#include "memory/model/access_struct.h"
#include "nlu_tests_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Loads the one test and runs it.
TEST* RunOne(const std::string& test)
{
    // The caller must hold the lock on the shared memory. Relations created by earlier runs stay
    // in it, so checks should go through the test's own created records.
    NLU_TESTS_MEMORY& m = SharedNluTestsMemory();
    const std::vector<TEST*> tests = LoadFixtureTests(m.memory.get(), R"({"tests": [)" + test + "]}");
    // Null tells the caller that the text did not load as exactly one test.
    if (tests.size() != 1)
        return nullptr;
    TAL::RunTest(tests[0]);
    return tests[0];
}

// Children are found by the CRC of their key; null means that the key is absent, which the dump
// test uses to check an omitted field.
const JSON_NODE* Child(const JSON_NODE* node, const char* key)
{
    return JSON_NODE::FindChild(node, Crc32(key));
}

} // namespace

TEST(NluTestRuns, ScoresAgainstWhatWasCreated)
{
    TYPED_SENTENCES typed;
    NLU_TESTS_MEMORY& m = SharedNluTestsMemory();
    MEMORY_LOCK lock(m.memory.get());
    const float third = 1.0f / 3.0f;
    // A record with a Struct counts twice, for its relation and for its speech act. One wrong end
    // of three gives (2/3 + 1) / 2 = 0.833, and an act of another structure gives (1 + 0.75) / 2 =
    // 0.875.
    struct {
        const char* what;
        std::string test;
        // An unwanted record that is met costs a full point: (1 + 1 - 1) / 2 = 0.5. When the only
        // created record that fits is already the match of an expected one, nothing is taken off
        // and the score stays 1.
        float score;
    } cases[] = {
        {"every record met",
         R"({"sz": "Pierre mange une pomme.", "NLUres": {"actor": "personPierre", "action": "eatAction",
             "target": "apple", "Struct": "informAction"}})",
         1.0f},
        {"one wrong end of three, and the speech act about it",
         R"({"sz": "Pierre mange une pomme.", "NLUres": {"actor": "personPierre", "action": "eatAction",
             "target": "water", "Struct": "informAction"}})",
         (2.0f * third + 1.0f) / 2.0f},
        {"an unwanted record met",
         R"({"sz": "Pierre mange une pomme.", "NLUres": {"actor": "personPierre", "action": "eatAction", "target": "apple"},
             "NLUunWantedRes": {"actor": "testUser", "action": "informAction", "target": "MemoryOwner",
             "object": "eatAction"}})",
         (1.0f + 1.0f - 1.0f) / 2.0f},
        {"an unwanted record only an expected record's match could meet",
         R"({"sz": "Pierre mange une pomme.", "NLUres": {"actor": "personPierre", "action": "eatAction", "target": "apple"},
             "NLUunWantedRes": {"actor": "personPierre", "action": "eatAction", "target": "apple"}})",
         1.0f},
        {"the negated relation", 
         R"({"sz": "Pierre ne mange pas la pomme.", "NLUres": {"actor": "personPierre", "action": "eatAction",
             "target": "apple", "truth": -1, "Struct": "informAction"}})",
         1.0f},
        {"a reference forward",
         R"({"sz": "Pierre mange une pomme demain.",
             "NLUres": {"actorRef": 1, "action": "timePosAction", "target": "tomorrow"},
             "NLUres": {"actor": "personPierre", "action": "eatAction", "target": "apple"}})",
         1.0f},
        {"a question placeholder of the same kind",
         R"({"sz": "Qui mange une pomme ?", "NLUres": {"actor": "WH$person", "action": "eatAction", "target": "apple",
             "truth": 0, "Struct": "askAction"}})",
         1.0f},
        {"nothing expected", R"({"sz": "Marie boit de l'eau."})", 0.0f},
        {"the speech act of another structure",
         R"({"sz": "Marie boit de l'eau.", "NLUres": {"actor": "personMarie", "action": "drinkAction",
             "target": "water", "Struct": "askAction"}})",
         (1.0f + 0.75f) / 2.0f},
    };
    for (const auto& c : cases) {
        TEST* test = RunOne(c.test);
        ASSERT_NE(test, nullptr) << c.what;
        EXPECT_NEAR(test->score, c.score, 1e-5f) << c.what;
        EXPECT_GT(test->created.count, 0) << c.what;
        ASSERT_NE(test->stepTraces, nullptr) << c.what;
        EXPECT_GT(test->stepTraces->count, 0) << c.what;
        // Results run parallel to the expected records, so index i of one belongs to index i of
        // the other.
        EXPECT_EQ(test->expectedResults.count, test->expected.count) << c.what;
    }
    // The end scores of the wrong end.
    TEST* wrong = RunOne(cases[1].test);
    ASSERT_NE(wrong, nullptr);
    // The scores follow the order subject, action, target: water was expected where apple was
    // created, so only the third is 0.
    const TEST_RESULT_t& r = wrong->expectedResults[0];
    EXPECT_EQ(r.endScores[0], 1.0f);
    EXPECT_EQ(r.endScores[1], 1.0f);
    EXPECT_EQ(r.endScores[2], 0.0f);
    // A partly wrong record still gets a match; its pointer is null only when nothing fits.
    ASSERT_NE(r.match, nullptr);
    EXPECT_EQ(r.match->S, SharedNluConcept("personPierre"));
}

TEST(NluTestRuns, AnInheritanceMetByIsAJoinsTheCreated)
{
    TYPED_SENTENCES typed;
    NLU_TESTS_MEMORY& m = SharedNluTestsMemory();
    MEMORY_LOCK lock(m.memory.get());
    // The sentence speaks of a man, not of a person, so the first record can only be met through
    // the inheritance chain. The second has no such chain to apple.
    TEST* test = RunOne(R"({"sz": "Pierre est un homme.",
        "NLUres": {"actor": "personPierre", "action": "inheriteAction", "target": "person"},
        "NLUres": {"actor": "personPierre", "action": "inheriteAction", "target": "apple"}})");
    ASSERT_NE(test, nullptr);
    EXPECT_EQ(test->expectedResults[0].total, 1.0f);
    EXPECT_LT(test->expectedResults[1].total, 1.0f) << "Pierre is no apple";
    const RELATION_DATA_t* met = test->expectedResults[0].match;
    ASSERT_NE(met, nullptr);
    // The match points into the created array, whose last element is the relation added while
    // scoring.
    EXPECT_EQ(met, &test->created[test->created.count - 1]) << "appended to the created records";
    EXPECT_EQ(met->S, SharedNluConcept("personPierre"));
    EXPECT_EQ(met->T, SharedNluConcept("person"));
    EXPECT_EQ(met->L, m.memory->GetAccessConcept(AX_inheriteAction));
}

// Colours hold red in the lowest byte and green in the next. The mix is linear up to 500 ms: at
// 250 ms both are 255 / 2 cut to 0x7F. Longer durations stay pure red.
TEST(NluTestRuns, DurationColours)
{
    struct {
        float ms;
        uint32_t colour;
    } cases[] = {
        {0.0f, 0xFF00FF00u}, {250.0f, 0xFF007F7Fu}, {500.0f, 0xFF0000FFu}, {2000.0f, 0xFF0000FFu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TAL::DurationColour(c.ms), c.colour) << c.ms;
}

TEST(NluTestRuns, TheDumpAveragesEveryTestAndEscapesItsTexts)
{
    // A memory of its own, because the dump covers every test in the memory and the shared one
    // holds those of other cases.
    auto fresh = MakeNluTestsMemory("NluDump");
    MEMORY* memory = fresh->memory.get();
    MEMORY_LOCK lock(memory);
    const std::vector<TEST*> tests = LoadFixtureTests(memory, R"({"tests": [
        {"sz": "Il dit \"oui\" \\ non.", "labels": ["citation"],
         "NLUres": {"actor": "personPierre", "action": "eatAction", "target": "apple"}},
        {"sz": "Pierre mange."}]})");
    ASSERT_EQ(tests.size(), 2u);
    // Set by hand without running anything, so the expected sums are exact: a mean of (1 + 0.5) /
    // 2 = 0.75 and a total of 10 + 30 = 40 ms.
    tests[0]->score = 1.0f;
    tests[0]->duration = 10.0f;
    tests[1]->score = 0.5f;
    tests[1]->duration = 30.0f;
    FIXTURE_FILE dump("NLU_TestDump.json");
    SetTestDumpPath(dump.path.c_str());
    TAL::DumpTests(memory);
    // Put back before the checks, as an assertion that fails returns at once.
    SetTestDumpPath(nullptr);
    EXPECT_NEAR(TAL::GetDumpSums().score, 0.75, 1e-9);
    EXPECT_NEAR(TAL::GetDumpSums().duration, 40.0, 1e-9);
    const std::string bytes = dump.Read();
    // Checks the escapes in the raw bytes; the parsed text further down shows that they read back
    // as the original sentence.
    EXPECT_NE(bytes.find(R"("Il dit \"oui\" \\ non.")"), std::string::npos) << bytes;
    JSON_DOC doc(bytes.data(), bytes.size());
    ASSERT_EQ(doc.result, 1) << bytes;
    const JSON_NODE* nlu = Child(&doc.root, "NLU");
    ASSERT_NE(nlu, nullptr);
    EXPECT_NEAR(JSON_NODE::GetNumber(Child(nlu, "fgRes"), false), 0.75, 1e-6);
    // The total is written in seconds, 40 ms as 0.04, while each test keeps milliseconds.
    EXPECT_NEAR(JSON_NODE::GetNumber(Child(nlu, "sDur"), false), 0.04, 1e-6);
    JSON_CHILDREN list = JSON_NODE::GetChildren(Child(nlu, "tests"));
    ASSERT_EQ(list.count, 2);
    EXPECT_STREQ(Child(list.first, "sz")->value.text.chars, "Il dit \"oui\" \\ non.");
    EXPECT_NEAR(JSON_NODE::GetNumber(Child(list.first, "msDur"), false), 10.0, 1e-6);
    // A test without expected records is written as -1, yet its score of 0.5 still counts in the
    // mean of 0.75 above.
    EXPECT_NEAR(JSON_NODE::GetNumber(Child(list.first + 1, "fgRes"), false), -1.0, 1e-6) << "nothing expected";
    EXPECT_EQ(Child(list.first + 1, "labels"), nullptr);
    ASSERT_NE(Child(list.first, "labels"), nullptr);
    const std::string expl = Child(list.first, "expl")->value.text.chars;
    // Searching backwards from position 0 can only match at the start, so this tests the beginning
    // of the text.
    EXPECT_EQ(expl.rfind("Results : \n", 0), 0u) << expl;
    EXPECT_NE(expl.find("Created relations : \n"), std::string::npos) << expl;
}

TEST(NluTestRuns, AGenerationTestIsHandedTheActContentAndTexts)
{
    struct SEEN {
        int32_t calls = 0;
        CONCEPT* act = nullptr;
        INTERFACEABLE* content = nullptr;
        CONCEPT* speaker = nullptr;
        std::string texts[4];
        int32_t textCount = 0;
    };
    // Static because the function handed over below is a plain function pointer, so its lambda
    // cannot capture; it is reset on the next line in case the test is repeated.
    static SEEN seen;
    seen = SEEN();
    NLU_TESTS_MEMORY& m = SharedNluTestsMemory();
    MEMORY_LOCK lock(m.memory.get());
    // The raw string is interrupted for the accent, since escapes are not read inside one. It goes
    // in as UTF-8 (C3 A9) and is expected back as the single byte E9.
    const std::vector<TEST*> tests = LoadFixtureTests(m.memory.get(), R"({"tests": [
        {"sz": "Pierre veut manger une pomme.", "sz": "Pierre d)" "\xC3\xA9" R"(sire manger une pomme.", "sz": "Trois.",
         "sz": "Quatre.", "labels": ["chaine"],
         "NLUres": {"actor": "personPierre", "action": "eatAction", "target": "apple"},
         "NLUres": {"actor": "personPierre", "action": "wantAction", "targetRef": 0, "Struct": "informAction"}}]})");
    ASSERT_EQ(tests.size(), 1u);
    TEST* test = tests[0];
    const int32_t expectedBefore = test->expected.count;
    // Returns the function that was in place, which is restored right after the run and before any
    // assertion can leave the test.
    auto saved = TAL::ExchangeGenerationTestFunction(
        [](CONCEPT* act, INTERFACEABLE* content, CONCEPT* speaker, CONCEPT*, const char* const* texts) -> NLG::NLG_TEST* {
            seen.calls += 1;
            seen.act = act;
            seen.content = content;
            seen.speaker = speaker;
            // The texts end with a null pointer; the loop leaves their number in textCount.
            for (seen.textCount = 0; texts[seen.textCount]; ++seen.textCount)
                seen.texts[seen.textCount] = texts[seen.textCount];
            // Creates the record in the speaker's memory; the run then fills in its relations and
            // labels, which are checked at the end.
            return NLG::NLG_TEST::Create(INTERFACEABLE::GetMemory(speaker));
        });
    TAL::RunNlgTest(test);
    TAL::ExchangeGenerationTestFunction(saved);
    ASSERT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.act, SharedNluConcept("informAction"));
    EXPECT_EQ(seen.speaker, m.user);
    // The content is the concept that stands for <Pierre, want, <Pierre, eat, apple>>.
    RELATION* wanted = RELATION::GetInterface(seen.content);
    ASSERT_NE(wanted, nullptr);
    EXPECT_EQ(wanted->data.S, SharedNluConcept("personPierre"));
    EXPECT_TRUE(CONCEPT::ElementIsA(wanted->data.L, SharedNluConcept("wantAction")));
    // A relation is represented by its own action concept, so the content handed over and the L of
    // its relation are the same object.
    EXPECT_EQ(wanted->data.L, seen.content);
    RELATION* eaten = RELATION::GetInterface(wanted->data.T);
    ASSERT_NE(eaten, nullptr) << "the nested relation's own concept";
    EXPECT_TRUE(CONCEPT::ElementIsA(eaten->data.L, SharedNluConcept("eatAction")));
    ASSERT_EQ(seen.textCount, 3) << "the first three sentences";
    EXPECT_EQ(seen.texts[1], "Pierre d\xE9sire manger une pomme.");
    // The test's own records keep their references.
    EXPECT_EQ(test->expected.count, expectedBefore);
    // The target of this record is the address of another record, not a concept. The run must
    // resolve such references on copies, or the test could not be run again.
    EXPECT_EQ(test->expected.records[1].T, reinterpret_cast<INTERFACEABLE*>(&test->expected.records[0]));
    // The record got the other relations and the labels.
    TABLE_ELEMENTS* records = &m.memory->GetTableFor(StaticType(ST_NLG_TEST))->elements;
    ASSERT_GT(records->count, 0);
    // The newest element of the table is the one the replacement function created.
    NLG::NLG_TEST* record = static_cast<NLG::NLG_TEST*>((*records)[records->count - 1]);
    ASSERT_EQ(record->relations.count, 1);
    // The main relation is passed as the content, so only the nested one is left for this list.
    EXPECT_EQ(record->relations[0], eaten);
    ASSERT_EQ(record->labels.count, 1);
    EXPECT_STREQ(record->labels[0]->c_str(), "chaine");
}
