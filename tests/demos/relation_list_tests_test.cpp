// The base-knowledge tests of the relation suite on small memories: the
// existence score for each presence of its two relations, a truck with and
// without a child, and the refusal of a memory that lacks their concepts.
#include "../core/test_dump_support.h"
#include "../language/understanding/base_memory.h"
#include "demos/relation_suite.h"
#include "memory/model/concept.h"
#include "memory/model/memory_lock.h"

namespace {

using BaseKnowledge = TestDumpFile;

// Builds small memories by hand and checks what TestExistence and TestTruckHasNoChild return for
// them, along with the record or error that TestExistence writes to the dump. Every memory is
// locked before a test function runs on it. The concepts are looked up by name, so the names
// created here must match those the tested functions ask for.
TEST_F(BaseKnowledge, ExistenceScores)
{
    // Each of the two relations is worth half a point: the baker's for being present, the tourner
    // one for being absent. With both present the score is 0.5 + 0 = 0.5, and with only the
    // unwanted one it is 0.
    struct {
        bool baker;
        bool tourner;
        float score;
    } cases[] = {{true, false, 1.0f}, {true, true, 0.5f}, {false, false, 0.5f}, {false, true, 0.0f}};
    for (const auto& c : cases) {
        // A new memory for each case, so that no relation carries over from the case before.
        MEMORY memory;
        MEMORY_LOCK lock(&memory);
        // All six concepts exist in every case and only the relations vary. Leaving one out would
        // lead to the missing-concept error instead of a score.
        CONCEPT* bakery = memory.CreateConcept(nullptr, "bakery", 0, 1.0f);
        CONCEPT* inside = memory.CreateConcept(nullptr, "geoPosInsideAction", kConceptAction, 1.0f);
        CONCEPT* baker = memory.CreateConcept(nullptr, "baker", 0, 1.0f);
        CONCEPT* back = memory.CreateConcept(nullptr, "movePosBackAction", kConceptAction, 1.0f);
        CONCEPT* tourner = memory.CreateConcept(nullptr, "word:tourner", 0, 1.0f);
        CONCEPT* mean = memory.CreateConcept(nullptr, "meanAction", kConceptAction, 1.0f);
        if (c.baker)
            CONCEPT::CreateRelation(baker, inside, bakery, nullptr, 1.0f, 0x80);
        if (c.tourner)
            CONCEPT::CreateRelation(tourner, mean, back, nullptr, 1.0f, 0x80);
        EXPECT_FLOAT_EQ(TestExistence(&memory), c.score) << c.baker << c.tourner;
        rapidjson::Document doc;
        doc.Parse(Text().c_str());
        ASSERT_TRUE(doc.IsObject() && doc.HasMember("TestExistence")) << Text();
        EXPECT_EQ(doc["TestExistence"]["nFoundExpected"].GetInt(), c.baker ? 1 : 0);
        EXPECT_EQ(doc["TestExistence"]["nFoundNotExpected"].GetInt(), c.tourner ? 1 : 0);
        EXPECT_EQ(memory.GetBlockKind(), 0) << "the test only reads";
    }
}

TEST_F(BaseKnowledge, AMissingConceptScoresZeroAndIsNamed)
{
    MEMORY memory;
    MEMORY_LOCK lock(&memory);
    memory.CreateConcept(nullptr, "bakery", 0, 1.0f);
    EXPECT_EQ(TestExistence(&memory), 0.0f);
    // The list starts at geoPosInsideAction because bakery was created above. The searched text
    // stops after baker, so the names that follow are not pinned.
    EXPECT_NE(Text().find("\"error\":\"missing from the memory: geoPosInsideAction, baker"), std::string::npos) << Text();
    EXPECT_EQ(DumpParseError(Text()), "");
    EXPECT_EQ(TestTruckHasNoChild(&memory), 0.0f) << "no truck";
}

TEST_F(BaseKnowledge, TruckWithoutAndWithAChild)
{
    auto memory = MakeBaseMemory();
    MEMORY_LOCK lock(memory.get());
    EXPECT_EQ(TestTruckHasNoChild(memory.get()), 1.0f);
    // The first argument makes truck the parent of the new concept, and this one child is enough
    // to turn the score from 1 to 0.
    memory->CreateConcept(memory->FindConceptByName("truck"), "pickup", 0, 1.0f);
    EXPECT_EQ(TestTruckHasNoChild(memory.get()), 0.0f);
}

} // namespace
