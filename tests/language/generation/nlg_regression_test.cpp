// The generator's regression run: one test generated, timed and scored
// against its references; the "NLG" record of the test dump, read with a
// strict JSON parser and with the project's reader; and the whole run over
// the shipped tests file.
#include "../../core/test_dump_support.h"
#include "fresh_memories.h"
#include "generation_fixture.h"

#include "core/log.h"
#include "language/generation/nlg_regression.h"
#include "language/understanding/nlu_test_records.h"
#include "language/understanding/nlu_test_runs.h"
#include "language/understanding/nlu_tests_file.h"
#include "memory/model/relation_face.h"
#include "memory/model/static_types.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace {

std::string g_nlgRunLog;

void KeepNlgRunLog(const char* text)
{
    g_nlgRunLog += text;
}

TABLE_ELEMENTS* NlgRecordsOf(MEMORY* memory)
{
    return &memory->GetTableFor(StaticType(ST_NLG_TEST))->elements;
}

// The values of every member of the object with that key, in order (the
// dump repeats "rels", "wordgroup" and "word").
std::vector<const rapidjson::Value*> MembersNamed(const rapidjson::Value& object, const char* key)
{
    std::vector<const rapidjson::Value*> found;
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it)
        if (std::string(it->name.GetString()) == key)
            found.push_back(&it->value);
    return found;
}

struct NlgRegression : GENERATION_TEST {
    std::string dumpPath = DumpTestPath(::testing::UnitTest::GetInstance()->current_test_info()->name());
    NlgRegression() { SetTestDumpPath(dumpPath.c_str()); }
    ~NlgRegression() override
    {
        SetTestDumpPath(nullptr);
        std::remove(dumpPath.c_str());
    }
};

// The concept that stands for <Pierre, eatAction, apple> in the memory.
CONCEPT* PierreEatsApples(MEMORY* memory)
{
    RELATION* relation =
        CONCEPT::CreateRelation(memory->FindConceptByName("personPierre"), memory->FindConceptByName("eatAction"),
                                memory->FindConceptByName("apple"), nullptr, 1.0f, 0);
    return relation ? GetOrCreateRelationConcept(relation, nullptr) : nullptr;
}

} // namespace

TEST(NlgRegressionScore, TheBestReferenceGivesTheScore)
{
    struct {
        const char* what;
        std::vector<const char*> references;
        float score;
        const char* kept;
    } cases[] = {
        {"the second is the sentence said", {"Le chat dort.", "Pierre mange les pommes."}, 1.0f, "Pierre mange les pommes."},
        {"equal scores keep the first", {"Pierre mange les pommes.", "pierre  mange les pommes ."}, 1.0f, "Pierre mange les pommes."},
        // Whole sentences are compared: the same meanings in other words,
        // or one word off, are not the sentence.
        {"the same meanings said otherwise", {"Pierre mange une pomme."}, 0.0f, "Pierre mange une pomme."},
        {"one word off", {"Pierre mange des pommes."}, 0.0f, "Pierre mange des pommes."},
        {"no score keeps the first", {"Le chat dort.", "Un oiseau vole."}, 0.0f, "Le chat dort."},
        {"no reference", {}, 0.0f, ""},
    };
    // What a case's copy gives back: the record made or not, its texts and
    // numbers, the subject of the relation said ("personPierre" when it is
    // Pierre's concept), the first group's role and what follows it.
    enum {
        kRecord, kGenerated, kScore, kReference, kDuration, kRelations, kSubject, kGroups, kFirstRole, kFirstNext,
        kFields
    };
    // A fresh dialog each time: a second generation would say "la".
    FRESH_MEMORIES fresh({"NlgScore"});
    for (const auto& c : cases) {
        ROW_FIELDS f;
        if (!fresh.RunOnFirstOrFail(
                [&](DIALOG_MEMORY& m) {
                    ROW_FIELDS out(kFields);
                    std::vector<const char*> list = c.references;
                    list.push_back(nullptr);
                    NLG::NLG_TEST* record = NLG::RunNlgTest(m.memory->FindConceptByName("informAction"),
                                                            PierreEatsApples(m.memory), m.user, m.agent, list.data());
                    out[kRecord] = record ? "made" : "none";
                    if (!record)
                        return out;
                    out[kGenerated] = record->generated;
                    out[kScore] = FloatField(record->score);
                    out[kReference] = record->reference;
                    out[kDuration] = std::to_string(record->duration);
                    out[kRelations] = std::to_string(record->relations.count);
                    if (record->relations.count == 1) {
                        INTERFACEABLE* subject = record->relations[0]->data.S;
                        out[kSubject] = subject == m.memory->FindConceptByName("personPierre")
                                            ? "personPierre"
                                            : "another: " + NameOf(subject);
                    }
                    out[kGroups] = std::to_string(record->wordGroups.count);
                    if (record->wordGroups.count == 3) {
                        const auto* first = static_cast<GENERATED_WORD_GROUP*>(record->wordGroups[0]);
                        out[kFirstRole] = std::to_string(first->uRole);
                        out[kFirstNext] = first->pNext == record->wordGroups[1] ? "the second" : "another";
                    }
                    return out;
                },
                &f, c.what, kFields))
            continue;
        ASSERT_EQ(f[kRecord], "made") << c.what;
        EXPECT_EQ(f[kGenerated], "Pierre mange les pommes.") << c.what;
        EXPECT_FLOAT_EQ(FieldFloat(f[kScore]), c.score) << c.what;
        EXPECT_EQ(f[kReference], c.kept) << c.what;
        EXPECT_GE(std::stoll(f[kDuration]), 0) << c.what;
        // The relation said comes first; the groups follow the sentence.
        ASSERT_EQ(f[kRelations], "1") << c.what;
        EXPECT_EQ(f[kSubject], "personPierre") << c.what;
        ASSERT_EQ(f[kGroups], "3") << c.what;
        EXPECT_EQ(f[kFirstRole], std::to_string(GR_SUBJECT)) << c.what;
        EXPECT_EQ(f[kFirstNext], "the second") << c.what;
    }
}

TEST_F(NlgRegression, WhatCannotBeSaidIsRecordedEmpty)
{
    const char* references[] = {"Pierre mange une pomme.", "Pierre mange.", nullptr};
    // A content whose relation has no target is said without one.
    RELATION* open = CONCEPT::CreateRelation(Named("personPierre"), Named("eatAction"), nullptr, nullptr, 1.0f, 0);
    ASSERT_NE(open, nullptr);
    CONCEPT* openFace = GetOrCreateRelationConcept(open, nullptr);
    NLG::NLG_TEST* said = NLG::RunNlgTest(Named("informAction"), openFace, m.user, m.agent, references);
    ASSERT_NE(said, nullptr);
    EXPECT_STREQ(said->generated, "Pierre mange.");
    EXPECT_EQ(said->score, 1.0f);
    EXPECT_STREQ(said->reference, "Pierre mange.");
    // A speech act that says no kind of sentence yields none.
    RELATION* eating = CONCEPT::CreateRelation(Named("personPierre"), Named("eatAction"), Named("apple"), nullptr, 1.0f, 0);
    NLG::NLG_TEST* record =
        NLG::RunNlgTest(Named("eatAction"), GetOrCreateRelationConcept(eating, nullptr), m.user, m.agent, references);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->generated, "");
    EXPECT_EQ(record->score, 0.0f);
    EXPECT_STREQ(record->reference, "Pierre mange une pomme.");
    // No memory to write in.
    EXPECT_EQ(NLG::RunNlgTest(Named("informAction"), nullptr, nullptr, m.agent, references), nullptr);
    // A text over the record's 255 characters is cut there.
    const std::string longText(600, 'a');
    NLG::NLG_TEST* cut = NLG::CreateNlgTest(m.memory, longText.c_str(), 0.5f, 7);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(std::string(cut->generated), longText.substr(0, 255));
    EXPECT_EQ(cut->score, 0.5f);
    EXPECT_EQ(cut->duration, 7);
}

TEST_F(NlgRegression, TheDumpHoldsEveryRecordWithItsRelationsAndGroups)
{
    // One record with a four-end relation and one without a fourth end, a
    // subject group, a group of two role bits and a quoted word.
    NLG::NLG_TEST* first = NLG::CreateNlgTest(m.memory, "Il dit \"pomme\".", 1.0f, 4);
    NLG::NLG_TEST* second = NLG::CreateNlgTest(m.memory, "Pierre.", 0.5f, 2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    std::snprintf(first->reference, sizeof first->reference, "%s", "Il dit pomme.");
    *first->labels.Push() = InternLabel("citation");
    RELATION* four = CONCEPT::CreateRelation(m.agent, Named("sayAction"), m.user, Named("apple"), 1.0f, 0);
    RELATION* three = CONCEPT::CreateRelation(Named("personPierre"), Named("eatAction"), Named("apple"), nullptr,
                                              -1.0f, 0);
    first->AddRelations(&four, 1);
    first->AddRelations(&three, 1);
    GENERATED_WORD_GROUP* subject = Group(m.agent, "il");
    subject->uRole = GR_SUBJECT;
    GENERATED_WORD_GROUP* both = GENERATED_WORD_GROUP::Create(m.memory);
    both->uRole = GR_INDIRECT_OBJECT | GR_DIRECT_OBJECT;
    both->AddEmptyWord()->SetText("\"pomme\"");
    both->AddEmptyWord()->SetText("rouge");
    *first->wordGroups.Push() = subject;
    *first->wordGroups.Push() = both;

    EXPECT_EQ(NLG::WriteNlgTestDump(m.memory, 1), 1);
    const std::string text = ReadDumpFile(dumpPath);
    ASSERT_EQ(DumpParseError(text), "") << text;
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    ASSERT_TRUE(doc.HasMember("NLG")) << text;
    const rapidjson::Value& nlg = doc["NLG"];
    ASSERT_TRUE(nlg["tests"].IsArray());
    ASSERT_EQ(nlg["tests"].Size(), 2u);
    EXPECT_EQ(nlg["sDur"].GetUint64(), 6u);
    EXPECT_DOUBLE_EQ(nlg["fgRes"].GetDouble(), 0.75);

    const rapidjson::Value& one = nlg["tests"][0];
    EXPECT_STREQ(one["sz"].GetString(), "Il dit \"pomme\".");
    EXPECT_STREQ(one["szRef"].GetString(), "Il dit pomme.");
    EXPECT_EQ(one["fScore"].GetDouble(), 1.0);
    EXPECT_EQ(one["msDur"].GetUint64(), 4u);
    ASSERT_EQ(one["labels"].Size(), 1u);
    EXPECT_STREQ(one["labels"][0].GetString(), "citation");
    const auto rels = MembersNamed(one, "rels");
    ASSERT_EQ(rels.size(), 2u);
    EXPECT_STREQ((*rels[0])["actor"].GetString(), INTERFACEABLE::GetName(m.agent));
    EXPECT_STREQ((*rels[0])["object"].GetString(), "apple");
    EXPECT_FALSE(rels[1]->HasMember("object")) << "no fourth end, no object";
    EXPECT_STREQ((*rels[1])["target"].GetString(), "apple");
    EXPECT_EQ((*rels[1])["fTruth"].GetDouble(), -1.0);
    const auto groups = MembersNamed(one, "wordgroup");
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_STREQ((*groups[0])["role"].GetString(), "subject");
    EXPECT_FALSE(groups[1]->HasMember("role")) << "two role bits name no role";
    const auto words = MembersNamed(*groups[1], "word");
    ASSERT_EQ(words.size(), 2u);
    EXPECT_STREQ(words[0]->GetString(), "\"pomme\"");
    EXPECT_STREQ(words[1]->GetString(), "rouge");
    // The second record: no labels, relations or groups, but every key.
    const rapidjson::Value& two = nlg["tests"][1];
    EXPECT_STREQ(two["sz"].GetString(), "Pierre.");
    EXPECT_STREQ(two["szRef"].GetString(), "");
    EXPECT_EQ(two["labels"].Size(), 0u);
}

TEST_F(NlgRegression, AnEmptyRunWritesAMeanOfZero)
{
    EXPECT_EQ(NLG::WriteNlgTestDump(m.memory, 0), 1);
    const std::string text = ReadDumpFile(dumpPath);
    ASSERT_EQ(DumpParseError(text), "") << text;
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    ASSERT_TRUE(doc.HasMember("NLG")) << text;
    EXPECT_EQ(doc["NLG"]["tests"].Size(), 0u);
    EXPECT_EQ(doc["NLG"]["fgRes"].GetDouble(), 0.0);
    EXPECT_EQ(doc["NLG"]["sDur"].GetUint64(), 0u);
}

// The run over the shipped tests file, as CI runs it: every test says a
// sentence in French words, the plain statements score 1, and the dump
// holds every test.
TEST(NlgRegressionRun, EveryShippedTestIsGeneratedScoredAndDumped)
{
    DIALOG_MEMORY m("NlgShipped");
    const std::string path = DumpTestPath("nlg_shipped.json");
    SetTestDumpPath(path.c_str());
    TAL::ForgetLoadedTests();
    TAL::SetTestsFilePath(BREVANTA_SOURCE_DIR "/data/Res/NLU_tests.json");
    g_nlgRunLog.clear();
    SetLogSink(KeepNlgRunLog);
    const int result = NLG::TestJobs(m.memory, 1);
    SetLogSink(nullptr);
    TAL::SetTestsFilePath(nullptr);
    SetTestDumpPath(nullptr);
    const std::string text = ReadDumpFile(path);
    std::remove(path.c_str());
    EXPECT_EQ(result, 1);

    MEMORY_LOCK lock(m.memory);
    EXPECT_EQ(m.memory->GetBlockKind(), 2) << "a memory that ran the tests is not written back";
    CONCEPT* group = m.memory->FindConceptByName("GroupSpeaker");
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(CONCEPT::IsA(m.agent, group));
    EXPECT_TRUE(CONCEPT::IsA(m.user, group));
    TABLE_ELEMENTS* tests = GetTestTable(m.memory);
    ASSERT_NE(tests, nullptr);
    ASSERT_GE(tests->count, 30);
    const std::string lastLine = "Running test " + std::to_string(tests->count) + " of " +
                                 std::to_string(tests->count) + "\n";
    EXPECT_NE(g_nlgRunLog.find("Running test 1 of "), std::string::npos);
    EXPECT_NE(g_nlgRunLog.find(lastLine), std::string::npos);

    // One record per test, in test order.
    TABLE_ELEMENTS* records = NlgRecordsOf(m.memory);
    ASSERT_EQ(records->count, tests->count);
    // Plain statements said word for word as written. (Of the others, the
    // run's tests share one memory, so what an earlier test spoke of comes
    // back as a pronoun, "Je la mange."; and the understanding reads "une
    // pomme" as the class of apples, said "les pommes": the sentences differ
    // from their references and score 0.)
    const char* const plainStatements[] = {"Marie boit de l'eau.", "Pierre va chez Marie."};
    double sum = 0.0;
    for (int32_t i = 0; i < records->count; ++i) {
        const NLG::NLG_TEST* record = static_cast<NLG::NLG_TEST*>((*records)[i]);
        const TEST* test = static_cast<TEST*>((*tests)[i]);
        const std::string first = test->FirstSentence();
        EXPECT_NE(record->generated[0], '\0') << first;
        EXPECT_EQ(GENERATION_TEST::MissingFrench(record->generated), "") << first << " -> " << record->generated;
        EXPECT_GE(record->score, 0.0f) << first;
        EXPECT_LE(record->score, 1.0f) << first;
        EXPECT_GE(record->relations.count, 1) << first;
        EXPECT_GT(record->wordGroups.count, 0) << first;
        EXPECT_EQ(record->labels.count, test->labels.count) << first;
        for (const char* statement : plainStatements)
            if (first == statement) {
                EXPECT_EQ(record->score, 1.0f) << first << " -> " << record->generated;
            }
        sum += record->score;
        if (record->score < 1.0f)
            std::printf("not said as written: \"%s\" for \"%s\"\n", record->generated, record->reference);
    }
    // The mean is reported, not pinned: it counts the sentences said word
    // for word as written.
    const double mean = sum / records->count;
    std::printf("NLG regression: %.4f of the shipped tests said as written\n", mean);

    ASSERT_EQ(DumpParseError(text), "") << text.substr(0, 400);
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    ASSERT_TRUE(doc.HasMember("NLG"));
    const rapidjson::Value& nlg = doc["NLG"];
    ASSERT_EQ(nlg["tests"].Size(), static_cast<rapidjson::SizeType>(records->count));
    EXPECT_NEAR(nlg["fgRes"].GetDouble(), mean, 1e-5);
    uint64_t total = 0;
    for (rapidjson::SizeType i = 0; i < nlg["tests"].Size(); ++i) {
        const rapidjson::Value& entry = nlg["tests"][i];
        const NLG::NLG_TEST* record = static_cast<NLG::NLG_TEST*>((*records)[static_cast<int32_t>(i)]);
        EXPECT_STREQ(entry["sz"].GetString(), record->generated);
        EXPECT_STREQ(entry["szRef"].GetString(), record->reference);
        EXPECT_EQ(MembersNamed(entry, "wordgroup").size(), static_cast<size_t>(record->wordGroups.count));
        EXPECT_EQ(MembersNamed(entry, "rels").size(), static_cast<size_t>(record->relations.count));
        total += entry["msDur"].GetUint64();
    }
    EXPECT_EQ(nlg["sDur"].GetUint64(), total);
    // The understanding's generation hook is given back.
    EXPECT_EQ(TAL::ExchangeGenerationTestFunction(nullptr), nullptr);
}

TEST(GenerationFrenchWords, WordsTheListHoldsWholePassAndElisionsSplit)
{
    if (GENERATION_TEST::FrenchWords().empty())
        GTEST_SKIP() << "wfrench is not installed: scripts/install-deps.sh";
    struct {
        const char* text;
        const char* missing;
    } cases[] = {
        {"Pierre la mange aujourd'hui.", ""},
        {"Quelqu'un mange-t-il?", ""},
        {"Je m'excuse, l'eau est froide.", ""},
        {"Veux-tu arr\xEAter?", ""},
        {"Voulx-vous arr\xEAter?", "voulx "},
        {"Il mange aujourde.", "aujourde "},
        {"Il dit qu'aujourdx Tobrel part.", "aujourdx "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GENERATION_TEST::MissingFrench(c.text), c.missing) << c.text;
}
