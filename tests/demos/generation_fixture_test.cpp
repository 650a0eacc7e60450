// Tests of the generation fixture on the base memory: the memory is blocked
// with the fixture's name, the 31 relations hold the ends, truths and
// concepts of the sample world, Tisek's two family names go
// to Tisek, every sentence asked for is said and logged, and a second run
// names its persons after the first with their identifier.
#include "../language/understanding/base_memory.h"
#include "core/log.h"
#include "demos/base_concepts.h"
#include "demos/generation_fixture.h"
#include "memory/model/access_names.h"
#include "memory/model/concept.h"
#include "memory/model/memory_lock.h"
#include "memory/model/relation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string g_generationFixtureLog;

void KeepGenerationFixtureLog(const char* text)
{
    g_generationFixtureLog += text;
}

// Runs the fixture with the log kept.
void RunGenerationFixture(MEMORY* memory, GENERATION_FIXTURE_RUN* run)
{
    g_generationFixtureLog.clear();
    SetLogSink(KeepGenerationFixtureLog);
    TestGeneration(memory, run);
    SetLogSink(nullptr);
}

struct FIXTURE_ROW {
    const char* s;
    const char* link; // "@follow", "@say": the memory's handles
    const char* t;
    const char* p; // null: no fourth end
    float truth;
    bool face;
};

// "@owner", "@Tobrel", "@Tisek", "@Sobrak": the owner and the persons; any
// other text names the class the end is a kind of.
constexpr FIXTURE_ROW kGenerationFixtureRows[kGenerationFixtureRelations] = {
    {"cat", "followAction", "car", nullptr, 1.0f, false},
    {"tree", "greenAction", "car", nullptr, 1.0f, true},
    {"@Tobrel", "giveAction", "@Tisek", "vegetable", 1.0f, false},
    {"@Tobrel", "movePosAction", "France", nullptr, 1.0f, true},
    {"vegetable", "geoPosOverAction", "chair", nullptr, 1.0f, false},
    {"@Tobrel", "eatAction", "vegetable", nullptr, 1.0f, true},
    {"@Tobrel", "loveAction", "dog", nullptr, 1.0f, false},
    {"@Tobrel", "yogaAction", "yogaTarget", nullptr, 1.0f, true},
    {"truck", "greenAction", "car", nullptr, 1.0f, false},
    {"@Tisek", "bigAction", "@Tobrel", nullptr, 1.0f, false},
    {"@Tobrel", "loveAction", "vegetable", nullptr, 1.0f, true},
    {"@Tisek", "openAction", "door", nullptr, 1.0f, true},
    {"@Tisek", "movePosAction", "France", nullptr, 1.0f, true},
    {"openAction", "@follow", "movePosAction", nullptr, 1.0f, false},
    {"@Tobrel", "loveAction", "cat", nullptr, 1.0f, true},
    {"@Tobrel", "loveAction", "dog", nullptr, 1.0f, true},
    {"@Sobrak", "eatAction", "vegetable", nullptr, 1.0f, true},
    {"@owner", "giveAction", "@Tobrel", "vegetable", 1.0f, false},
    {"@Sobrak", "loveAction", "cat", nullptr, -1.0f, true},
    {"@Tobrel", "eatAction", "vegetable", nullptr, 1.0f, true},
    {"@owner", "speakAction", "@Tobrel", nullptr, 1.0f, false},
    {"@Sobrak", "drinkAction", "water", nullptr, 1.0f, true},
    {"@Sobrak", "eatAction", "bread", nullptr, 1.0f, true},
    {"@Tobrel", "eatAction", "apple", nullptr, -1.0f, true},
    {"car", "greenAction", "car", nullptr, 1.0f, false},
    {"monday", "timePosOfAction", "december", nullptr, 1.0f, false},
    {"@Tobrel", "speakAction", "@Tisek", nullptr, 1.0f, false},
    {"@owner", "@say", "@Tobrel", "@sentence", 1.0f, false},
    {"@owner", "turnAction", "street", nullptr, 1.0f, true},
    {"street", "leftPosAction", "@owner", nullptr, 1.0f, true},
    {"street", "leftPosAction", "hospital", nullptr, 1.0f, true},
};

struct GenerationFixture : ::testing::Test {
    std::unique_ptr<MEMORY> memory = MakeBaseMemory();
    GENERATION_FIXTURE_RUN run;

    // The concept a row's text stands for (see kGenerationFixtureRows).
    CONCEPT* Named(const std::string& text) const
    {
        if (text == "@owner")
            return memory->GetOwnerConcept();
        if (text == "@Tobrel")
            return run.persons.at(0);
        if (text == "@Tisek")
            return run.persons.at(1);
        if (text == "@Sobrak")
            return run.persons.at(4);
        if (text == "@follow")
            return memory->GetAccessConcept(AX_followAction);
        if (text == "@say")
            return memory->GetAccessConcept(AX_sayAction);
        if (text == "@sentence")
            return memory->GetAccessConcept(AX_sentence);
        return BaseConcept(memory.get(), text.c_str());
    }
    // A person end is that person; any other end a kind of its class.
    void ExpectEnd(int row, const char* what, const char* expected, INTERFACEABLE* end) const
    {
        SCOPED_TRACE(testing::Message() << "relation " << row << ", " << what << " " << expected);
        CONCEPT* cls = Named(expected);
        ASSERT_NE(cls, nullptr);
        ASSERT_NE(end, nullptr);
        const std::string text = expected;
        if (text == "@owner" || text == "@Tobrel" || text == "@Tisek" || text == "@Sobrak")
            EXPECT_EQ(end, cls);
        else
            EXPECT_TRUE(CONCEPT::ElementIsA(end, cls));
    }
};

TEST_F(GenerationFixture, MakesTheSampleWorldAndSaysItsRelations)
{
    RunGenerationFixture(memory.get(), &run);
    MEMORY_LOCK lock(memory.get());
    EXPECT_EQ(memory->GetBlockKind(), 2);
    ASSERT_NE(memory->blockReason, nullptr);
    EXPECT_STREQ(memory->blockReason, "TestGeneration");

    ASSERT_EQ(run.persons.size(), 5u) << g_generationFixtureLog.substr(0, 2000);
    const char* personNames[] = {"Tobrel", "Tisek", "Tisek1", "Tisek2", "Sobrak"};
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(run.persons[i], nullptr) << personNames[i];
        EXPECT_STREQ(INTERFACEABLE::GetName(run.persons[i]), personNames[i]);
        EXPECT_TRUE(CONCEPT::IsA(run.persons[i], BaseConcept(memory.get(), "person")));
    }
    // Both family names mean Tisek, none Tisek1 or Tisek2.
    for (const char* word : {"word:DorvelTisek1", "word:DorvelTisek2", "word:Tisek"}) {
        CONCEPT* node = BaseConcept(memory.get(), word);
        ASSERT_NE(node, nullptr) << word;
        bool meansTisek = false, meansOther = false;
        for (COMPLETE_RELATION* e : node->relationEnds) {
            RELATION* r = e ? e->relation.Get() : nullptr;
            if (!r || r->data.S != node || r->data.L != memory->GetAccessConcept(AX_meanAction))
                continue;
            meansTisek |= r->data.T == run.persons[1];
            meansOther |= r->data.T == run.persons[2] || r->data.T == run.persons[3];
        }
        EXPECT_TRUE(meansTisek) << word;
        EXPECT_FALSE(meansOther) << word;
    }

    ASSERT_EQ(run.relations.size(), static_cast<size_t>(kGenerationFixtureRelations));
    ASSERT_EQ(run.made.size(), static_cast<size_t>(kGenerationFixtureRelations));
    for (int i = 0; i < kGenerationFixtureRelations; ++i) {
        const FIXTURE_ROW& row = kGenerationFixtureRows[i];
        const RELATION_DATA_t& d = run.made[i];
        SCOPED_TRACE(testing::Message() << "relation " << i + 1);
        ASSERT_NE(run.relations[i], nullptr);
        ExpectEnd(i + 1, "S", row.s, d.S);
        ExpectEnd(i + 1, "T", row.t, d.T);
        if (row.p)
            ExpectEnd(i + 1, "P", row.p, d.P);
        else
            EXPECT_EQ(d.P, nullptr);
        EXPECT_EQ(d.fTruth, row.truth);
        CONCEPT* link = Named(row.link);
        ASSERT_NE(link, nullptr);
        // With its concept made, the relation's link is that concept, a kind
        // of the link it was made with (a denied relation's concept is no
        // kind of it: it is defined by the denied relation).
        EXPECT_EQ(d.L != link, row.face);
        if (row.truth > 0.0f)
            EXPECT_TRUE(CONCEPT::ElementIsA(d.L, link));
        else if (RELATION* def = CONCEPT::GetDefiningRelation(CONCEPT::Cast(d.L)))
            EXPECT_TRUE(def->data.S == d.S && def->data.T == d.T && def->data.fTruth == row.truth);
        else
            ADD_FAILURE() << "a denied relation's concept without its definition";
    }
    // Relation 16 has the ends of relation 7: one record stands for both.
    EXPECT_EQ(run.made[6].S, run.made[15].S);
    EXPECT_EQ(run.made[6].T, run.made[15].T);
    // The samples the relations share.
    EXPECT_EQ(run.made[2].P, run.made[4].S) << "vegetable1";
    EXPECT_EQ(run.made[2].P, run.made[16].T) << "vegetable1";
    EXPECT_EQ(run.made[2].P, run.made[17].P) << "vegetable1";
    EXPECT_NE(run.made[2].P, run.made[19].T) << "vegetable2 is another";
    EXPECT_EQ(run.made[29].S, run.made[30].S) << "street1";
    EXPECT_EQ(run.made[28].T, run.made[29].S) << "street1";
    // Relation 14 links the opening to the move: their concepts.
    EXPECT_EQ(run.made[13].S, run.made[11].L);
    EXPECT_EQ(run.made[13].T, run.made[12].L);
    // The eating of vegetable2 is also a noise and a walk.
    CONCEPT* eating = CONCEPT::Cast(run.made[19].L);
    EXPECT_TRUE(CONCEPT::IsA(eating, BaseConcept(memory.get(), "noise")));
    EXPECT_TRUE(CONCEPT::IsA(eating, BaseConcept(memory.get(), "walkAction")));
    // The single, known samples.
    EXPECT_EQ(INTERFACEABLE::GetInstanceLevel(run.made[18].T), 100) << "cat2";
    EXPECT_EQ(INTERFACEABLE::GetInstanceLevel(run.made[23].T), 100) << "apple1";
    EXPECT_EQ(INTERFACEABLE::GetInstanceLevel(run.made[30].T), 100) << "hospital1";

    // Every call answered and logged in order.
    ASSERT_EQ(run.sentences.size(), static_cast<size_t>(kGenerationFixtureCalls));
    size_t at = 0;
    for (int call = 1; call <= kGenerationFixtureCalls; ++call) {
        const std::string line =
            "TestGeneration " + std::to_string(call) + ": " + run.sentences[call - 1] + "\n";
        const size_t found = g_generationFixtureLog.find(line, at);
        EXPECT_NE(found, std::string::npos) << line;
        if (found != std::string::npos)
            at = found + line.size();
        std::printf("call %d: %s\n", call, run.sentences[call - 1].c_str());
    }
}

TEST_F(GenerationFixture, ASecondRunNamesItsPersonsWithTheirIdentifier)
{
    RunGenerationFixture(memory.get(), &run);
    ASSERT_EQ(run.persons.size(), 5u) << g_generationFixtureLog.substr(0, 2000);
    const std::vector<CONCEPT*> first = run.persons;
    GENERATION_FIXTURE_RUN second;
    RunGenerationFixture(memory.get(), &second);
    ASSERT_EQ(second.persons.size(), 5u);
    MEMORY_LOCK lock(memory.get());
    const char* personNames[] = {"Tobrel", "Tisek", "Tisek1", "Tisek2", "Sobrak"};
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(second.persons[i], nullptr);
        EXPECT_NE(second.persons[i], first[i]);
        char expected[64];
        std::snprintf(expected, sizeof(expected), "%s(%x)", personNames[i],
                      static_cast<uint32_t>(second.persons[i]->id));
        EXPECT_STREQ(INTERFACEABLE::GetName(second.persons[i]), expected);
        EXPECT_STREQ(INTERFACEABLE::GetName(first[i]), personNames[i]) << "the first keeps its name";
    }
    EXPECT_EQ(second.sentences.size(), static_cast<size_t>(kGenerationFixtureCalls));
}

TEST(GenerationFixtureBare, AMemoryWithoutTheWorldIsOnlyBlocked)
{
    MEMORY bare;
    MEMORY_LOCK lock(&bare);
    GENERATION_FIXTURE_RUN run;
    g_generationFixtureLog.clear();
    SetLogSink(KeepGenerationFixtureLog);
    TestGeneration(&bare, &run);
    SetLogSink(nullptr);
    EXPECT_EQ(bare.GetBlockKind(), 2);
    EXPECT_TRUE(run.persons.empty());
    EXPECT_TRUE(run.sentences.empty());
    EXPECT_NE(g_generationFixtureLog.find("TestGeneration: no concept named"), std::string::npos)
        << g_generationFixtureLog;
}

} // namespace
