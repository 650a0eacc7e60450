// Tests of rows run on fresh memories in copies of the process: the row's
// work runs in the copy, and a check it fails there fails the test that runs
// it, as it would in this process.
#include "fresh_memories.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

TEST(FreshMemories, ACheckARowFailsInItsCopyFailsTheTest)
{
    // No memory: what is run, and where, is all that counts here.
    FRESH_MEMORIES none({});
    int32_t ranHere = 0;
    const FRESH_ROW row = [&](const std::vector<DIALOG_MEMORY*>&) {
        ++ranHere;
        EXPECT_EQ(1, 1) << "a check passed in the copy";
        ADD_FAILURE() << "a check failed in the copy";
        return ROW_FIELDS{"first", "", "last"};
    };
    ROW_FIELDS fields;
    std::string why;
    bool ran = false;
    EXPECT_NONFATAL_FAILURE(ran = none.Run(row, &fields, &why), "a check failed in the copy");
    EXPECT_TRUE(ran) << why;
    EXPECT_EQ(fields, (ROW_FIELDS{"first", "", "last"}));
    EXPECT_EQ(ranHere, 0) << "no copy was made: the row ran in this process";
}
