// Tests of the relation-record integrity scan and the relation-speed test:
// on the base memory every scan passes and the walk is deterministic; on a
// small memory a mark left on an entry and an override to a destroyed
// relation each fail the scan.
#include "../core/test_dump_support.h"
#include "../language/understanding/base_memory.h"
#include "demos/relation_speed.h"
#include "memory/model/concept.h"
#include "memory/model/entry_scratch.h"
#include "memory/model/relation.h"

#include <string>

namespace {

using RelationRecords = TestDumpFile;

// Runs the relation-speed test on the generated base memory and the integrity scan on a memory of
// three concepts. The speed test's record must list three scans and one walk, all passing. The
// small memory is then damaged in one place at a time, scanned, and repaired before the next step,
// so each failing scan has a single known cause.
TEST_F(RelationRecords, TheBaseMemoryPassesEveryScan)
{
    auto memory = MakeBaseMemory();
    MEMORY_LOCK lock(memory.get());
    EXPECT_EQ(TestRelationsSpeed(memory.get()), 1.0f);
    const std::string text = Text();
    ASSERT_EQ(DumpParseError(text), "") << text;
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    const rapidjson::Value& speed = doc["TestRelationsSpeed"];
    const rapidjson::Value& tests = speed["Tests"];
    ASSERT_TRUE(tests.IsArray());
    ASSERT_EQ(tests.Size(), 4u) << "three scans around the walk";
    int scans = 0;
    for (const rapidjson::Value& record : tests.GetArray()) {
        const std::string name = record["Name"].GetString();
        EXPECT_TRUE(record["fRes"].GetBool()) << name;
        if (name == "TestCompleteRelations")
            ++scans;
        else {
            EXPECT_EQ(name, "TestParcours");
            // A Counts member would mean that repeated walks had counted differently. Its absence
            // is what shows the walk to be deterministic.
            EXPECT_FALSE(record.HasMember("Counts")) << "one count only";
            EXPECT_GT(record["msTotalDuration"].GetDouble(), 0.0);
        }
    }
    EXPECT_EQ(scans, 3);
    EXPECT_DOUBLE_EQ(speed["fResult"].GetDouble(), 1.0);
    EXPECT_EQ(memory->GetBlockKind(), 0);
}

TEST_F(RelationRecords, AMarkOrADestroyedOverrideFailsTheScan)
{
    MEMORY memory;
    MEMORY_LOCK lock(&memory);
    CONCEPT* a = memory.CreateConcept(nullptr, "A", 0, 1.0f);
    CONCEPT* likes = memory.CreateConcept(nullptr, "likes", 0, 1.0f);
    CONCEPT* b = memory.CreateConcept(nullptr, "B", 0, 1.0f);
    RELATION* first = CONCEPT::CreateRelation(a, likes, b, nullptr, 1.0f, 0x80);
    // Joins the same three concepts as the first relation. Its entry on b becomes the target of
    // the override further down.
    RELATION* second = CONCEPT::CreateRelation(a, likes, b, nullptr, 1.0f, 0x80);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(TestCompleteRelations(&memory), 1.0f);
    EXPECT_NE(Text().find("\"fRes\":true"), std::string::npos) << Text();

    COMPLETE_RELATION* entry = CONCEPT::FirstRelationEnd(a);
    ASSERT_NE(entry->relation, nullptr);
    // One row for each place where a mark makes an entry unclean. In word 0 only bit 1 counts,
    // while any value in words 1, 2, 4 and 5 does.
    struct {
        const char* what;
        int word;
        uint32_t value;
    } marks[] = {{"bit 1 of word 0", 0, 0x2}, {"word 1", 1, 1}, {"word 2", 2, 1}, {"word 4", 4, 1}, {"word 5", 5, 1}};
    for (const auto& m : marks) {
        const uint32_t saved = ENTRY_SCRATCH::Word(entry, m.word);
        // Adds the mark to the bits already in the word, so the mark is the only difference from
        // the entry that passed before. The saved word goes back at the end of the pass; without
        // that, later rows would fail because of an earlier mark.
        ENTRY_SCRATCH::SetWord(entry, m.word, saved | m.value);
        EXPECT_EQ(TestCompleteRelations(&memory), 0.0f) << m.what;
        EXPECT_NE(Text().find("\"fRes\":false"), std::string::npos) << m.what;
        ENTRY_SCRATCH::SetWord(entry, m.word, saved);
    }
    // Also proves that the loop restored the entry, so the override steps below start from a
    // passing scan.
    EXPECT_EQ(TestCompleteRelations(&memory), 1.0f) << "word 3 and the other bits of word 0 are free";

    // An override that names a destroyed relation.
    COMPLETE_RELATION* other = nullptr;
    // The list of ends can hold null slots, hence the test of e before its relation is read.
    for (COMPLETE_RELATION* e : b->relationEnds)
        if (e && e->relation == second)
            other = e;
    ASSERT_NE(other, nullptr);
    *entry->EditOverrideLists().overrides.Push() = other;
    EXPECT_EQ(TestCompleteRelations(&memory), 1.0f) << "a live override of this memory";
    const int32_t savedId = second->id;
    // Only the id is changed, so the relation stays allocated and the override still points to
    // valid memory. That lets the scan meet a destroyed relation and lets the next lines undo it.
    second->id = kDestroyedMark;
    EXPECT_EQ(TestCompleteRelations(&memory), 0.0f);
    second->id = savedId;
    // Drops the override pushed above, so the memory is torn down with the lists it had before.
    entry->EditOverrideLists().overrides.count -= 1;
}

} // namespace
