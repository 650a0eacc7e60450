// Tests of the tests file reader: records, references, speech acts,
// defaults, labels, focus concepts, refused tests, the once-per-process
// load and the look-up by sentence.
#include "language/understanding/nlu_tests_file.h"

#include "core/crc32.h"
#include "core/id_tree.h"
#include "core/json_reader.h"
#include "core/log.h"
#include "language/understanding/nlu_test_records.h"
#include "memory/model/concept.h"
#include "memory/model/memory_interface.h"
#include "memory/model/memory_lock.h"
#include "nlu_tests_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds small JSON texts to the tests file reader through LoadFixtureTests and checks the TEST
// records it hands back. The tests share one memory whose test table grows from load to load, so
// they look at what their own load added; the once-per-process test makes its own memory, as it
// needs an empty table and block kind 0. They hold a MEMORY_LOCK while they load and check, and
// put back the sink, path or dialog service they replaced. RecordAt turns a reference into the
// record at that address, or null, so a reference can be checked by its position.
const RELATION_DATA_t* RecordAt(const TAL::UNDERSTANDING& u, const INTERFACEABLE* end)
{
    // Compared by address, not by content: two records with equal concepts stay distinct, and a
    // reference to something outside the array, such as a concept, gives null.
    for (int32_t i = 0; i < u.count; ++i)
        if (reinterpret_cast<const INTERFACEABLE*>(&u.records[i]) == end)
            return &u.records[i];
    return nullptr;
}

} // namespace

TEST(NluTestsFile, RecordsSpeechActsDefaultsAndReferences)
{
    NLU_TESTS_MEMORY& m = SharedNluTestsMemory();
    MEMORY_LOCK lock(m.memory.get());
    // Keys are repeated within one object on purpose: each "sz" and "NLUres" adds an entry, in
    // file order. A reader that kept one value per key would lose the second sentence and two of
    // the records.
    const std::vector<TEST*> tests = LoadFixtureTests(m.memory.get(), R"({
        "tests": [
            {"sz": "Pierre mange une pomme.", "sz": "Pierre croque une pomme.",
             "NLUres": {"actor": "personPierre", "action": "eatAction", "target": "apple", "Struct": "informAction"},
             "NLUres": {"actorRef": 2, "action": "timePosAction", "target": "tomorrow"},
             "NLUres": {"actor": "personMarie", "action": "drinkAction", "target": "water", "truth": -1},
             "focus": "apple", "focus": "noSuchConceptAnywhere"},
            {"sz": "Marie boit.", "speaker": "personMarie", "listener": "personPierre",
             "NLUunWantedRes": {"actor": "personMarie", "action": "eatAction", "target": "apple"}}
        ]})");
    ASSERT_EQ(tests.size(), 2u);
    TEST* first = tests[0];
    ASSERT_EQ(first->sentences.count, 2);
    EXPECT_STREQ(first->FirstSentence(), "Pierre mange une pomme.");
    // The key ignores capitals and the final stop, so this lower-case text gives the key of the
    // sentence in the file.
    EXPECT_EQ(first->sentences[1].keyId, TestSentenceKey("pierre croque une pomme"));
    // Without speaker and listener keys: the memory's user speaks to its owner.
    EXPECT_EQ(first->speaker, m.user);
    EXPECT_EQ(first->listener, m.owner);
    // Three records of the file, then the speech act about the first one.
    ASSERT_EQ(first->expected.count, 4);
    const RELATION_DATA_t& eat = first->expected.records[0];
    EXPECT_EQ(eat.S, SharedNluConcept("personPierre"));
    EXPECT_EQ(eat.L, SharedNluConcept("eatAction"));
    EXPECT_EQ(eat.fTruth, 1.0f) << "the cleared record's truth";
    // Index 2 is the third "NLUres", the one with "truth": -1. References count from 0, so the
    // "actorRef": 2 of the second record must lead to this same record.
    EXPECT_EQ(first->expected.records[2].fTruth, -1.0f);
    // A reference forward, to a record read after it.
    EXPECT_EQ(RecordAt(first->expected, first->expected.records[1].S), &first->expected.records[2]);
    // The speech act goes after all the records of the file, although its "Struct" stands in the
    // first one. The positions that references count are therefore not shifted by it.
    const RELATION_DATA_t& act = first->expected.records[3];
    EXPECT_EQ(act.S, m.user);
    EXPECT_EQ(act.L, SharedNluConcept("informAction"));
    EXPECT_EQ(act.T, m.owner);
    EXPECT_EQ(RecordAt(first->expected, act.P), &eat);
    // An unknown focus name is skipped.
    ASSERT_EQ(first->focus.count, 1);
    EXPECT_EQ(first->focus[0], SharedNluConcept("apple"));

    TEST* second = tests[1];
    EXPECT_EQ(second->speaker, SharedNluConcept("personMarie"));
    EXPECT_EQ(second->listener, SharedNluConcept("personPierre"));
    // Unwanted records have a list of their own, so a test can hold some and expect nothing.
    EXPECT_EQ(second->expected.count, 0);
    ASSERT_EQ(second->unwanted.count, 1);
    EXPECT_EQ(second->unwanted.records[0].T, SharedNluConcept("apple"));
}

TEST(NluTestsFile, LabelsAreInternedByExactText)
{
    NLU_TESTS_MEMORY& m = SharedNluTestsMemory();
    MEMORY_LOCK lock(m.memory.get());
    const std::vector<TEST*> tests = LoadFixtureTests(m.memory.get(), R"({"tests": [
        {"sz": "Pierre mange.", "labels": ["passif", "question"]},
        {"sz": "Marie boit.", "labels": ["passif", "Passif"]}]})");
    ASSERT_EQ(tests.size(), 2u);
    ASSERT_EQ(tests[0]->labels.count, 2);
    ASSERT_EQ(tests[1]->labels.count, 2);
    // Labels are compared as pointers: equal text must give the very same object, even across two
    // tests.
    EXPECT_EQ(tests[0]->labels[0], tests[1]->labels[0]) << "one text for both tests";
    EXPECT_NE(tests[1]->labels[0], tests[1]->labels[1]) << "another case, another label";
    EXPECT_STREQ(tests[1]->labels[1]->c_str(), "Passif");
    EXPECT_EQ(InternLabel("question"), tests[0]->labels[1]);
    // The label table is keyed by the checksum of the exact text, which is why "passif" and
    // "Passif" are two entries.
    EXPECT_NE(GetLabelTable()->Find(Crc32("Passif")), nullptr);
}

TEST(NluTestsFile, EscapedCharactersReadBackInWindows1252)
{
    // The file is UTF-8: an escaped character is the same character as a
    // written one, sentence and labels alike.
    NLU_TESTS_MEMORY& m = SharedNluTestsMemory();
    MEMORY_LOCK lock(m.memory.get());
    const std::vector<TEST*> tests = LoadFixtureTests(m.memory.get(), R"({"tests": [
        {"sz": "Apr\u00e8s.", "labels": ["\u00e9t\u00e9"]},
        {"sz": "Co\u00fbte 5 \u20ac."}]})");
    ASSERT_EQ(tests.size(), 2u);
    EXPECT_STREQ(tests[0]->FirstSentence(), "Apr\xE8s.");
    ASSERT_EQ(tests[0]->labels.count, 1);
    EXPECT_STREQ(tests[0]->labels[0]->c_str(), "\xE9t\xE9");
    // The euro sign tells a real conversion from a mere cut to the low byte: U+20AC cut would give
    // 0xAC, while Windows-1252 has the sign at 0x80.
    EXPECT_STREQ(tests[1]->FirstSentence(), "Co\xFBte 5 \x80.");
}

TEST(NluTestsFile, TestsTheUnderstandingCannotHoldAreRefusedAlone)
{
    NLU_TESTS_MEMORY& m = SharedNluTestsMemory();
    MEMORY_LOCK lock(m.memory.get());
    std::string seventeen;
    // A test holds at most 16 records, so 17 is the smallest count refused.
    for (int i = 0; i < 17; ++i)
        seventeen += R"("NLUres": {"actor": "personPierre", "action": "eatAction", "target": "apple"},)";
    std::string sixteenAndAct;
    // Sixteen records would fit alone, but the "Struct" of the first adds a speech act: 16 + 1 =
    // 17.
    for (int i = 0; i < 16; ++i)
        sixteenAndAct += R"("NLUres": {"actor": "personPierre", "action": "eatAction", "target": "apple")" +
                         std::string(i == 0 ? R"(, "Struct": "informAction"},)" : "},");
    std::string unwanted;
    for (int i = 0; i < 17; ++i)
        unwanted += R"("NLUunWantedRes": {"actor": "personPierre", "action": "eatAction", "target": "apple"},)";
    // With a single record, 0 is the one valid reference, so 1 and -1 lie just outside on either
    // side. The values 1e10 and -3e9 do not fit a signed 32-bit integer, and C++ leaves such a
    // conversion undefined, so the range has to be settled before narrowing.
    struct {
        const char* what;
        std::string test;
    } cases[] = {
        {"17 expected records", "{" + seventeen + R"("sz": "Refus un."})"},
        {"16 records and a speech act", "{" + sixteenAndAct + R"("sz": "Refus deux."})"},
        {"17 unwanted records", "{" + unwanted + R"("sz": "Refus trois."})"},
        {"a reference past the records",
         R"({"sz": "Refus quatre.", "NLUres": {"actorRef": 1, "action": "eatAction", "target": "apple"}})"},
        {"a negative reference",
         R"({"sz": "Refus cinq.", "NLUunWantedRes": {"targetRef": -1, "action": "eatAction", "actor": "apple"}})"},
        {"no sentence", R"({"NLUres": {"actor": "personPierre", "action": "eatAction", "target": "apple"}})"},
        {"a reference no integer holds",
         R"({"sz": "Refus six.", "NLUres": {"actorRef": 1e10, "action": "eatAction", "target": "apple"}})"},
        {"a reference far below the records",
         R"({"sz": "Refus sept.", "NLUunWantedRes": {"targetRef": -3e9, "action": "eatAction", "actor": "apple"}})"},
    };
    for (const auto& c : cases) {
        // The refused test stands between two good ones, to show that reading goes on after it.
        // The accented letter is a separate literal because \x escapes have no effect in a raw
        // string.
        const std::string file = R"({"tests": [{"sz": "Avant."},)" + c.test + R"(, {"sz": "Apr)" "\xC3\xA8" R"(s."}]})";
        const std::vector<TEST*> tests = LoadFixtureTests(m.memory.get(), file);
        ASSERT_EQ(tests.size(), 2u) << c.what;
        EXPECT_STREQ(tests[0]->FirstSentence(), "Avant.") << c.what;
        EXPECT_STREQ(tests[1]->FirstSentence(), "Apr\xE8s.") << c.what << ": UTF-8 read as Windows-1252";
    }
    // Sixteen records with the speech act among them fit.
    std::string fifteen;
    // The counterpart of the refused cases: 15 records and the speech act of the last one make
    // exactly 16.
    for (int i = 0; i < 15; ++i)
        fifteen += R"("NLUres": {"actor": "personPierre", "action": "eatAction", "target": "apple")" +
                   std::string(i == 14 ? R"(, "Struct": "informAction"},)" : "},");
    const std::vector<TEST*> full = LoadFixtureTests(m.memory.get(), R"({"tests": [{)" + fifteen + R"("sz": "Plein."}]})");
    ASSERT_EQ(full.size(), 1u);
    EXPECT_EQ(full[0]->expected.count, 16);
}

TEST(NluTestsFile, LoadedOncePerProcessAndOnlyFromAFile)
{
    auto fresh = MakeNluTestsMemory("NluTestsOnce");
    MEMORY* memory = fresh->memory.get();
    MEMORY_LOCK lock(memory);
    ASSERT_EQ(memory->GetBlockKind(), 0);
    // A missing file: the flag is set, nothing is made, the memory stays savable.
    TAL::ForgetLoadedTests();
    // Without bytes the fixture writes no file and just gives a path, which is what this step
    // needs.
    FIXTURE_FILE missing("missing_tests.json");
    TAL::SetTestsFilePath(missing.path.c_str());
    TAL::LoadTests(memory);
    EXPECT_TRUE(TAL::AreTestsLoaded());
    EXPECT_EQ(GetTestTable(memory)->count, 0);
    EXPECT_EQ(memory->GetBlockKind(), 0);
    // A second call reads nothing, from a file that is there.
    FIXTURE_FILE present("present_tests.json", R"({"tests": [{"sz": "Pierre mange."}]})");
    // ForgetLoadedTests is not called here on purpose: the flag set by the failed load must be
    // enough to stop this one, even with a readable file.
    TAL::SetTestsFilePath(present.path.c_str());
    TAL::LoadTests(memory);
    EXPECT_EQ(GetTestTable(memory)->count, 0);
    // Read: the memory is not written back.
    TAL::ForgetLoadedTests();
    TAL::LoadTests(memory);
    // The path outlives this test, whereas its file is removed at the end, so it is reset for
    // later loads.
    TAL::SetTestsFilePath(nullptr);
    EXPECT_EQ(GetTestTable(memory)->count, 1);
    EXPECT_EQ(memory->GetBlockKind(), 2);
    EXPECT_STREQ(memory->blockReason, "TAL::LoadTests");
}

TEST(NluTestsFile, PointsOfInterestGoToTheDialogLayer)
{
    // A static can be used in the lambda without a capture. The start value -1 tells a reader that
    // was not called from one that was given an empty list, which would give 0.
    static int32_t seen = -1;
    NLU_TESTS_MEMORY& m = SharedNluTestsMemory();
    MEMORY_LOCK lock(m.memory.get());
    MEMORY_DIALOG_SERVICES_t& services = GetMemoryDialogServices();
    auto saved = services.readPointsOfInterest;
    seen = -1;
    services.readPointsOfInterest = [](MEMORY*, const JSON_NODE* list) {
        seen = JSON_NODE::GetChildren(list).count;
    };
    LoadFixtureTests(m.memory.get(), R"({"POIs": [{"type": "person", "name": "a"}, {"type": "city", "name": "b"}],
                                        "tests": []})");
    // The services are shared by the whole process, so the saved reader goes back before the
    // check.
    services.readPointsOfInterest = saved;
    EXPECT_EQ(seen, 2);
}

TEST(NluTestsFile, FindTestBySentenceUsesTheKeyForm)
{
    NLU_TESTS_MEMORY& m = SharedNluTestsMemory();
    MEMORY_LOCK lock(m.memory.get());
    const std::vector<TEST*> tests = LoadFixtureTests(m.memory.get(), R"({"tests": [
        {"sz": "Une phrase )" "\xC3\xA0" R"( trouver."}, {"sz": "Autre.", "sz": "Une phrase )" "\xC3\xA0" R"( trouver."}]})");
    ASSERT_EQ(tests.size(), 2u);
    // Leading spaces, capitals and the final stop do not count, and the accent is one Windows-1252
    // byte here against two UTF-8 bytes in the file. Both tests hold this sentence and the first
    // in the table wins, so another test on the shared memory must not use it earlier.
    EXPECT_EQ(TAL::FindTestBySentence(m.memory.get(), "   UNE Phrase \xE0 TROUVER."), tests[0]);
    EXPECT_EQ(TAL::FindTestBySentence(m.memory.get(), "autre"), tests[1]);
    EXPECT_EQ(TAL::FindTestBySentence(m.memory.get(), "Une phrase introuvable."), nullptr);
}

namespace {

// A global because the log sink is a plain function with no room for state; cleared before each
// load.
std::string g_nluLog;

void KeepNluLog(const char* text)
{
    g_nluLog += text;
}

} // namespace

// A tests file that does not parse gives no test, and says so by its name
// instead of running zero tests in silence.
TEST(NluTestsFile, AFileThatDoesNotParseIsLoggedByName)
{
    NLU_TESTS_MEMORY& m = SharedNluTestsMemory();
    MEMORY_LOCK lock(m.memory.get());
    // The first text breaks off inside a string. The second is well-formed JSON, but its root is
    // an array where an object is needed, and it must be reported in the same way.
    const char* bad[] = {"{\"tests\": [ {\"sz\": \"Pierre", "[1, 2]"};
    for (const char* text : bad) {
        g_nluLog.clear();
        SetLogSink(KeepNluLog);
        const std::vector<TEST*> tests = LoadFixtureTests(m.memory.get(), text);
        SetLogSink(nullptr);
        EXPECT_TRUE(tests.empty()) << text;
        // Searched for as a part of the log, since the fixture puts the process number and "_"
        // before the file name.
        EXPECT_NE(g_nluLog.find("NLU_tests.json"), std::string::npos) << text << ": " << g_nluLog;
        EXPECT_NE(g_nluLog.find("damaged"), std::string::npos) << text << ": " << g_nluLog;
    }
}
