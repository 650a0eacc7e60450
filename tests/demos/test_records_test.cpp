// Tests of the verbs test's records: CONJUGATION_TEST is registered with its
// record size under its fixed list index, its records come from its pool
// with their starting values and go back with their texts; the statistics
// record exists before the entry, empty.
#include "demos/test_records.h"
#include "memory/model/static_types.h"

#include <gtest/gtest.h>

TEST(TestRecords, ConjugationTestsComeFromTheirPool)
{
    TYPE_DESC* desc = CONJUGATION_TEST::RegisterType();
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc, StaticType(ST_CONJUGATION_TEST));
    EXPECT_EQ(desc->objectSize, static_cast<int32_t>(sizeof(CONJUGATION_TEST)));
    EXPECT_STREQ(StaticTypeName(ST_CONJUGATION_TEST), "CONJUGATION_TEST");

    const int32_t before = desc->GetPoolCounts().live;
    CONJUGATION_TEST* record = CONJUGATION_TEST::Take();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->marker, -1);
    EXPECT_EQ(record->reserved, 0);
    EXPECT_EQ(record->tenseMask, 0u);
    for (STRING& person : record->persons) {
        EXPECT_STREQ(person.c_str(), "");
        person.Assign("mangeons", 8);
    }
    EXPECT_EQ(desc->GetPoolCounts().live, before + 1);
    CONJUGATION_TEST::Release(record); // the texts go with it (leak-checked in the sanitizer build)
    EXPECT_EQ(desc->GetPoolCounts().live, before);
}

TEST(TestRecords, VerbStatisticsStartEmpty)
{
    VerbTestStats& stats = VerbTestStats::Get();
    EXPECT_EQ(&stats, &VerbTestStats::Get());
    EXPECT_EQ(stats.head.verbCount, 0);
    EXPECT_EQ(stats.head.analysisMicroseconds, 0.0);
    EXPECT_EQ(stats.head.generationFailures.count, 0);
    EXPECT_EQ(stats.verbs.count, 0);
    EXPECT_EQ(stats.tenseBits.count, 0);
}
