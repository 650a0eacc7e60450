// The override lists' side table: lists filed under an entry's address are
// found again after many entries came and went, compared with a plain map.
#include "memory/model/override_lists_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <vector>

namespace {

TEST(OverrideListsTable, ListsAreFoundAfterManyEntriesComeAndGo)
{
    const int32_t before = OverrideListsInUse();
    // Entry addresses from one array, as an entry pool's cells lie side by
    // side; the lists are stand-in addresses that the table never reads.
    std::vector<uint64_t> entries(4096);
    std::vector<uint64_t> lists(4096);
    std::map<const void*, RELATION_OVERRIDES*> expected;
    std::mt19937 random(7);
    for (int32_t step = 0; step < 60000; ++step) {
        const size_t i = random() % entries.size();
        const void* entry = &entries[i];
        auto* entryLists = reinterpret_cast<RELATION_OVERRIDES*>(&lists[(i + static_cast<size_t>(step)) % lists.size()]);
        // More adds than removals at first, then more removals: the table
        // grows, then empties through long runs of moved slots.
        const bool add = step < 30000 ? random() % 3 != 0 : random() % 3 == 0;
        if (add) {
            ASSERT_TRUE(AddOverrideLists(entry, entryLists)) << "step " << step;
            expected[entry] = entryLists;
        } else {
            auto known = expected.find(entry);
            EXPECT_EQ(RemoveOverrideLists(entry), known == expected.end() ? nullptr : known->second) << "step " << step;
            if (known != expected.end())
                expected.erase(known);
        }
        if (step % 997 == 0) {
            for (size_t k = 0; k < entries.size(); ++k) {
                auto known = expected.find(&entries[k]);
                ASSERT_EQ(OverrideListsOf(&entries[k]), known == expected.end() ? nullptr : known->second)
                    << "step " << step << ", entry " << k;
            }
            ASSERT_EQ(OverrideListsInUse(), before + static_cast<int32_t>(expected.size())) << "step " << step;
        }
    }
    for (const auto& [entry, entryLists] : expected)
        EXPECT_EQ(RemoveOverrideLists(entry), entryLists);
    EXPECT_EQ(OverrideListsInUse(), before);
    EXPECT_EQ(OverrideListsOf(&entries[0]), nullptr);
    EXPECT_EQ(RemoveOverrideLists(nullptr), nullptr);
    EXPECT_FALSE(AddOverrideLists(nullptr, reinterpret_cast<RELATION_OVERRIDES*>(&lists[0])));
}

} // namespace
