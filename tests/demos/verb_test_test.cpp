// Tests of the verb conjugation self-test: the generated reference file holds
// conjugations typed here from French grammar, byte for byte, and only verbs
// of the built lexicon; on small fixture files the "TestVerb" record says
// which verbs and tenses were met, scores what was compared and nothing
// else, and a run that could compare nothing says why; on the shipped list
// the lexicon conjugates every reference form.
#include "../core/test_dump_support.h"
#include "../language/understanding/base_memory.h"
#include "core/crc32.h"
#include "core/text.h"
#include "demos/test_records.h"
#include "demos/verb_test.h"
#include "language/understanding/word_flags.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/static_types.h"

#include <map>
#include <memory>
#include <set>
#include <string>

namespace {

// Checks the verb self-test against two kinds of reference file: the shipped one and small ones
// written by the tests. The shipped file is first read as plain text and as JSON, then given to
// TestVerbs, which must find every form right. The fixture tests go through WriteReference and
// RunOn, which runs TestVerbs under the lock and hands back the parsed dump. All of them share one
// base memory, and the process-wide statistics are reset after each fixture test.
std::string ReadVerbsTestFile()
{
    return ReadDumpFile(BREVANTA_VERBS_TEST_FILE);
}

// The base memory, built once for the verb tests.
class VerbTest : public TestDumpFile {
protected:
    // release() passes ownership to the static pointer, and TearDownTestSuite deletes it after the
    // last test of the suite.
    static void SetUpTestSuite() { verbMemory = MakeBaseMemory().release(); }
    static void TearDownTestSuite()
    {
        delete verbMemory;
        verbMemory = nullptr;
    }
    // The process-wide statistics are left empty for the next test.
    void TearDown() override
    {
        VerbTestStats::Get().Reset();
        TestDumpFile::TearDown();
    }
    // A reference file of the test's own, removed with the dump.
    std::string WriteReference(const std::string& text)
    {
        // Built from the dump's own path, so the file lies beside the dump. Binary mode writes the
        // text's bytes unchanged on Windows too.
        referencePath = path + ".verbs.json";
        if (FILE* f = std::fopen(referencePath.c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
        return referencePath;
    }
    rapidjson::Document RunOn(const std::string& referenceFile)
    {
        MEMORY_LOCK lock(verbMemory);
        TestVerbs(verbMemory, referenceFile.c_str());
        // The reference file lasts for one run only, so a test that runs twice has to write it
        // again in between.
        std::remove(referencePath.c_str());
        rapidjson::Document doc;
        const std::string text = Text();
        EXPECT_EQ(DumpParseError(text), "") << text;
        // Parse copies the strings into the document, so the result stays valid after the local
        // text is gone.
        doc.Parse(text.c_str());
        return doc;
    }
    static MEMORY* verbMemory;
    std::string referencePath;
};
MEMORY* VerbTest::verbMemory = nullptr;

// manger in two tenses (a record with an unknown member, and a person
// without reference), parler, then a verb the lexicon lacks.
const char* const kMangerParlerReference = R"({"tests": [
    {"sz": "manger", "tense": "PRESENT_INDICATIVE", "pP": ["mange", "manges", "mange", "mangeons", "mangez", "mangent"]},
    {"sz": "manger", "tense": "FUTURE_INDICATIVE", "pP": ["mangerai", "", "mangera"]},
    {"sz": "parler", "tense": "PRESENT_INDICATIVE", "pP": ["parle", "parles", "parle", "parlons", "parlez", "parlent"]},
    {"sz": "manger", "tense": "PRESENT_INDICATIVE", "pP": ["mange"], "other": 1},
    {"sz": "zorglubter", "tense": "PRESENT_INDICATIVE", "pP": ["zorglubte"]}
]})";

TEST(VerbsTestFile, HoldsConjugationsTypedFromGrammar)
{
    const std::string text = ReadVerbsTestFile();
    ASSERT_FALSE(text.empty()) << BREVANTA_VERBS_TEST_FILE;
    // The six places are the persons in order, je to ils, and an empty string means there is no
    // form to compare: falloir has only its third person, the imperative only tu, nous and vous.
    // Spaces and accents count, because the records are searched as raw UTF-8 text.
    const char* const typed[] = {
        R"({"sz": "être", "tense": "PRESENT_INDICATIVE", "pP": ["suis", "es", "est", "sommes", "êtes", "sont"]})",
        R"({"sz": "avoir", "tense": "FUTURE_INDICATIVE", "pP": ["aurai", "auras", "aura", "aurons", "aurez", "auront"]})",
        R"({"sz": "aller", "tense": "PRESENT_SUBJUNCTIVE", "pP": ["aille", "ailles", "aille", "allions", "alliez", "aillent"]})",
        R"({"sz": "finir", "tense": "PAST_CONT_INDICATIVE", "pP": ["finissais", "finissais", "finissait", "finissions", "finissiez", "finissaient"]})",
        R"({"sz": "venir", "tense": "PRESENT_CONDITIONAL", "pP": ["viendrais", "viendrais", "viendrait", "viendrions", "viendriez", "viendraient"]})",
        R"({"sz": "faire", "tense": "PRESENT_IMPERATIVE", "pP": ["", "fais", "", "faisons", "faites", ""]})",
        R"({"sz": "falloir", "tense": "FUTURE_INDICATIVE", "pP": ["", "", "faudra", "", "", ""]})",
        R"({"sz": "savoir", "tense": "PRESENT_SUBJUNCTIVE", "pP": ["sache", "saches", "sache", "sachions", "sachiez", "sachent"]})",
        R"({"sz": "dire", "tense": "PRESENT_INDICATIVE", "pP": ["dis", "dis", "dit", "disons", "dites", "disent"]})",
        R"({"sz": "appeler", "tense": "PRESENT_INDICATIVE", "pP": ["appelle", "appelles", "appelle", "appelons", "appelez", "appellent"]})",
        R"({"sz": "acheter", "tense": "FUTURE_INDICATIVE", "pP": ["achèterai", "achèteras", "achètera", "achèterons", "achèterez", "achèteront"]})",
        R"({"sz": "haïr", "tense": "PRESENT_INDICATIVE", "pP": ["hais", "hais", "hait", "haïssons", "haïssez", "haïssent"]})",
        // Two spellings (peux, puis) leave the first person without reference.
        R"({"sz": "pouvoir", "tense": "PRESENT_INDICATIVE", "pP": ["", "peux", "peut", "pouvons", "pouvez", "peuvent"]})",
    };
    // The leading newline requires each record to begin its own line. The comma after a record is
    // not part of the search, so its place in the list does not matter.
    for (const char* record : typed)
        EXPECT_NE(text.find(std::string("\n") + record), std::string::npos) << record;
}

TEST_F(VerbTest, TheFileIsStrictJsonOfKnownVerbsInSixTenses)
{
    const std::string text = ReadVerbsTestFile();
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    ASSERT_FALSE(doc.HasParseError());
    ASSERT_TRUE(doc.IsObject() && doc.HasMember("tests") && doc["tests"].IsArray());
    const rapidjson::Value& tests = doc["tests"];
    // 69 verbs in 6 tenses make 414 records. The counts after the loop check that they spread
    // evenly over the tenses.
    EXPECT_EQ(tests.Size(), 69u * 6u);
    std::set<std::string> verbs;
    std::map<std::string, int> tenses;
    for (const rapidjson::Value& record : tests.GetArray()) {
        ASSERT_EQ(record.MemberCount(), 3u);
        ASSERT_TRUE(record["pP"].IsArray() && record["pP"].Size() == 6u);
        const std::string sz = record["sz"].GetString();
        verbs.insert(sz);
        ++tenses[record["tense"].GetString()];
        STRING ansi;
        // The lexicon is keyed by the checksum of the ANSI text while the file is UTF-8. Without
        // this conversion a verb such as être would give another key and seem to be missing.
        ansi.AssignFromUtf8(sz.c_str());
        const uint32_t key = Crc32(ansi.c_str(), -1, 0);
        EXPECT_NE(vMEMORY::FindByNameId(verbMemory, StaticType(ST_ASSOCIATION), &key), nullptr)
            << sz << " is no form of the built lexicon";
    }
    EXPECT_EQ(verbs.size(), 69u);
    EXPECT_EQ(tenses.size(), 6u);
    for (const auto& [name, count] : tenses)
        EXPECT_EQ(count, 69) << name;
}

TEST_F(VerbTest, TheShippedListIsConjugatedAsTheReferenceSays)
{
    MEMORY_LOCK lock(verbMemory);
    TestVerbs(verbMemory, BREVANTA_VERBS_TEST_FILE);
    const std::string text = Text();
    ASSERT_EQ(DumpParseError(text), "") << text.substr(0, 2000);
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    const rapidjson::Value& record = doc["TestVerb"];
    EXPECT_EQ(record["Verbs"].Size(), 69u);
    EXPECT_EQ(record["Tenses"].Size(), 6u);
    // Six are counted for each record, even where a person has no reference form, which gives 69 *
    // 6 * 6 = 2484.
    EXPECT_EQ(record["nTestVerbs"].GetUint64(), 69u * 6u * 6u);
    EXPECT_EQ(record["fResNLG"].GetDouble(), 1.0);
    // The list of failures is written only when there is one, so its absence is part of a perfect
    // run.
    EXPECT_FALSE(record.HasMember("FailedNLG"));
    EXPECT_FALSE(record.HasMember("error"));
}

TEST_F(VerbTest, FixtureRecordsNameTheirVerbsAndTenses)
{
    const std::string file = WriteReference(kMangerParlerReference);
    rapidjson::Document doc = RunOn(file);
    const rapidjson::Value& record = doc["TestVerb"];
    // manger has three records but one entry, and zorglubter gets none because the lexicon lacks
    // it.
    ASSERT_EQ(record["Verbs"].Size(), 2u);
    EXPECT_STREQ(record["Verbs"][0]["sz"].GetString(), "manger");
    // A bit mask over the positions in Tenses: bit 0 for the present and bit 1 for the future give
    // 1 + 2 = 3. The second present record sets bit 0 again and adds no tense.
    EXPECT_EQ(record["Verbs"][0]["tenses"].GetInt(), 3) << "present and future, each tense once";
    EXPECT_STREQ(record["Verbs"][1]["sz"].GetString(), "parler");
    EXPECT_EQ(record["Verbs"][1]["tenses"].GetInt(), 1);
    ASSERT_EQ(record["Tenses"].Size(), 2u);
    EXPECT_STREQ(record["Tenses"][0].GetString(), WORD_FLAGS_t::ToText(bPresentInd, 0));
    EXPECT_STREQ(record["Tenses"][1].GetString(), WORD_FLAGS_t::ToText(bFutureInd, 0));
    EXPECT_EQ(record["nTestVerbs"].GetUint64(), 5u * 6u) << "the unknown verb counts";
    EXPECT_EQ(record["fResNLG"].GetDouble(), 1.0);
    EXPECT_EQ(record["fResNLU"].GetDouble(), 1.0);
    EXPECT_FALSE(record.HasMember("FailedNLU"));
    EXPECT_FALSE(record.HasMember("FailedNLG"));
    // Six for manger's present, two for its future since the empty tu is skipped, six for parler
    // and one for the short record. The unknown verb adds nothing here, although nTestVerbs counts
    // it.
    EXPECT_EQ(VerbTestStats::Get().generationComparisons, 6 + 2 + 6 + 1);

    // The same file again gives the same record (the statistics start again).
    const std::string first = Text();
    WriteReference(kMangerParlerReference);
    rapidjson::Document again = RunOn(referencePath);
    // Durations differ from run to run, so they are taken out of both records before these are
    // compared.
    auto withoutTimes = [](rapidjson::Value& v) {
        v.RemoveMember("tNLU_us");
        v.RemoveMember("tNLG_us");
    };
    withoutTimes(doc["TestVerb"]);
    withoutTimes(again["TestVerb"]);
    EXPECT_TRUE(doc["TestVerb"] == again["TestVerb"]) << first << "\n" << Text();
}

TEST_F(VerbTest, WrongFormsAreListedAndScoredPerComparison)
{
    // A wrong present of manger for tu, and an unknown tense: mask 0.
    const std::string file = WriteReference(R"({"tests": [
        {"sz": "manger", "tense": "PRESENT_INDICATIVE", "pP": ["mange", "mangex", "mange", "mangeons"]},
        {"sz": "manger", "tense": "SOMETIME", "pP": ["", "", "", ""]}
    ]})");
    rapidjson::Document doc = RunOn(file);
    const rapidjson::Value& record = doc["TestVerb"];
    ASSERT_TRUE(record.HasMember("FailedNLG"));
    // Only mangex fails. In its entry t is the position in Tenses and p the person counted from 0,
    // so 1 is tu.
    ASSERT_EQ(record["FailedNLG"].Size(), 1u);
    EXPECT_EQ(record["FailedNLG"][0]["t"].GetInt(), 0);
    EXPECT_EQ(record["FailedNLG"][0]["p"].GetInt(), 1);
    EXPECT_STREQ(record["FailedNLG"][0]["v"].GetString(), "manger");
    // The score is per form compared: one wrong out of four gives 0.75. The four empty strings of
    // the second record are no comparisons and leave the divisor alone.
    EXPECT_NEAR(record["fResNLG"].GetDouble(), 1.0 - 1.0 / 4.0, 1e-6);
    ASSERT_EQ(record["Tenses"].Size(), 2u);
    EXPECT_STREQ(record["Tenses"][1].GetString(), "") << "an unknown tense is mask 0";
    // The unknown tense takes the second place in Tenses and so sets bit 1, just as a known one
    // would.
    EXPECT_EQ(record["Verbs"][0]["tenses"].GetInt(), 3);
}

TEST_F(VerbTest, NothingComparedGivesAnErrorAndZeroScores)
{
    // Four ways to end up with nothing to compare, from an absent file to a well-formed one whose
    // only verb is unknown. Each must give an error and scores of 0, so that an empty run cannot
    // look like a perfect one.
    struct {
        const char* what;
        const char* text; // null: no file
    } cases[] = {
        {"no file", nullptr},
        {"not JSON", "{tests: [ oops"},
        {"no tests member", R"({"verbs": []})"},
        {"no known verb", R"({"tests": [{"sz": "zorglubter", "tense": "PRESENT_INDICATIVE", "pP": ["a"]}]})"},
    };
    for (const auto& c : cases) {
        // The missing file has a name that WriteReference never uses, so a fixture from another
        // case cannot be picked up by mistake.
        const std::string file = c.text ? WriteReference(c.text) : path + ".missing.json";
        rapidjson::Document doc = RunOn(file);
        ASSERT_TRUE(doc.HasMember("TestVerb")) << c.what;
        const rapidjson::Value& record = doc["TestVerb"];
        EXPECT_TRUE(record.HasMember("error")) << c.what;
        EXPECT_EQ(record["fResNLU"].GetDouble(), 0.0) << c.what;
        EXPECT_EQ(record["fResNLG"].GetDouble(), 0.0) << c.what;
    }
}

} // namespace
