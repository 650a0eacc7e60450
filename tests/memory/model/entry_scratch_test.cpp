// Tests of the iterators' scratch words kept beside relation end records:
// the table alone (look-ups, growth, removal in any order against a plain
// map), then the claims of live iterators, which must leave nothing behind.
#include "graph_fixture.h"
#include "memory/model/entry_scratch.h"
#include "memory/model/riter.h"
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// Record addresses that are only compared, never read: 8-byte steps in a
// buffer, as the pool's cells stand.
const COMPLETE_RELATION* FakeRecord(int32_t i)
{
    alignas(8) static unsigned char cells[4096 * 32];
    return reinterpret_cast<const COMPLETE_RELATION*>(cells + 32 * i);
}

std::vector<uint32_t> WordsOrZeros(const COMPLETE_RELATION* e)
{
    const uint32_t* w = ENTRY_SCRATCH::Find(e);
    return w ? std::vector<uint32_t>(w, w + kEntryScratchWords) : std::vector<uint32_t>(kEntryScratchWords, 0u);
}

TEST(EntryScratch, ARecordWithoutWordsReadsAsZerosAndZerosRemoveTheEntry)
{
    ASSERT_EQ(ENTRY_SCRATCH::Count(), 0) << "every test starts from an empty table";
    const COMPLETE_RELATION* a = FakeRecord(0);
    EXPECT_EQ(ENTRY_SCRATCH::Find(a), nullptr);
    EXPECT_EQ(ENTRY_SCRATCH::Word(a, 5), 0u);
    ENTRY_SCRATCH::SetWord(a, 3, 0);
    EXPECT_EQ(ENTRY_SCRATCH::Count(), 0) << "writing a zero makes no entry";

    ENTRY_SCRATCH::SetWord(a, 4, 9);
    ENTRY_SCRATCH::SetWord(a, 5, 7);
    EXPECT_EQ(WordsOrZeros(a), (std::vector<uint32_t>{0, 0, 0, 0, 9, 7}));
    EXPECT_EQ(ENTRY_SCRATCH::Word(a, 6), 0u) << "a word past the six";
    ENTRY_SCRATCH::SetWord(a, 4, 0);
    EXPECT_EQ(ENTRY_SCRATCH::Count(), 1) << "word 5 still set";
    ENTRY_SCRATCH::SetWord(a, 5, 0);
    EXPECT_EQ(ENTRY_SCRATCH::Find(a), nullptr) << "the last non-zero word cleared";

    const uint32_t some[kEntryScratchWords] = {1, 2, 3, 4, 5, 6};
    const uint32_t none[kEntryScratchWords] = {};
    ENTRY_SCRATCH::Put(a, some);
    EXPECT_EQ(WordsOrZeros(a), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
    ENTRY_SCRATCH::Put(a, none);
    EXPECT_EQ(ENTRY_SCRATCH::Count(), 0) << "six zeros put back leave no entry";
    ENTRY_SCRATCH::Put(a, none);
    EXPECT_EQ(ENTRY_SCRATCH::Count(), 0);

    ENTRY_SCRATCH::Words(a)[2] = 5;
    EXPECT_EQ(ENTRY_SCRATCH::Word(a, 2), 5u) << "written through the words";
    ENTRY_SCRATCH::Drop(a);
    EXPECT_EQ(ENTRY_SCRATCH::Find(a), nullptr);
    EXPECT_EQ(ENTRY_SCRATCH::Words(nullptr), nullptr);
}

// Inserts and removals in a scrambled order checked against a map after
// every step: the table grows past its first size and shifting runs back on
// removal never loses nor mixes up a record's words.
TEST(EntryScratch, GrowthAndRemovalAgreeWithAMap)
{
    ASSERT_EQ(ENTRY_SCRATCH::Count(), 0);
    std::map<const COMPLETE_RELATION*, uint32_t> expected;
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFFu;
    };
    int32_t largest = 0;
    for (int32_t step = 0; step < 20000; ++step) {
        // Insert-heavy first, then removal-heavy, over a range with clusters.
        const int32_t i = static_cast<int32_t>(next() % 3000);
        const COMPLETE_RELATION* key = FakeRecord(i);
        const bool insert = step < 10000 ? next() % 4 != 0 : next() % 4 == 0;
        if (insert) {
            const uint32_t value = next() + 1;
            const uint32_t words[kEntryScratchWords] = {value, 0, 0, 0, 0, value ^ 0xABCDu};
            ENTRY_SCRATCH::Put(key, words);
            expected[key] = value;
        } else {
            ENTRY_SCRATCH::SetWord(key, 0, 0);
            ENTRY_SCRATCH::SetWord(key, 5, 0);
            expected.erase(key);
        }
        largest = std::max(largest, ENTRY_SCRATCH::Count());
        ASSERT_EQ(ENTRY_SCRATCH::Count(), static_cast<int32_t>(expected.size())) << "step " << step;
        if (step % 500 == 0)
            for (const auto& [record, value] : expected) {
                const uint32_t* w = ENTRY_SCRATCH::Find(record);
                ASSERT_NE(w, nullptr) << "step " << step;
                ASSERT_EQ(w[0], value);
                ASSERT_EQ(w[5], value ^ 0xABCDu);
            }
    }
    EXPECT_GT(largest, 1000) << "the table grew well past its first size";
    EXPECT_GE(ENTRY_SCRATCH::Capacity(), 2 * largest) << "at most half full";
    for (int32_t i = 0; i < 3000; ++i) {
        const COMPLETE_RELATION* key = FakeRecord(i);
        EXPECT_EQ(ENTRY_SCRATCH::Find(key) != nullptr, expected.count(key) == 1) << i;
        ENTRY_SCRATCH::Drop(key);
    }
    EXPECT_EQ(ENTRY_SCRATCH::Count(), 0);
}

// Thing <- Animal <- Dog <- Rex, with relations at each level, walked by
// filtered iterators that claim the scratch of the records they pass.
struct SCRATCH_GRAPH : GRAPH {
    CONCEPT* animal = Make("Animal", 2);
    CONCEPT* dog = Make("Dog", 3);
    CONCEPT* rex = Make("Rex", 4);
    CONCEPT* eats = Make("eats", 0);
    RELATION* dogIsAnimal = Parent(dog, animal);
    RELATION* rexIsDog = Parent(rex, dog);
    RELATION* animalEats = CONCEPT::CreateRelation(animal, eats, Make("food", 0), nullptr, 1.0f, 0);
    RELATION* dogEats = CONCEPT::CreateRelation(dog, eats, Make("bones", 0), nullptr, 1.0f, 0);
};

TEST(EntryScratch, IteratorsEndedEarlyOrNestedLeaveNoEntry)
{
    SCRATCH_GRAPH g;
    ASSERT_EQ(ENTRY_SCRATCH::Count(), 0);
    const std::vector<RELATION*> all = {g.rexIsDog, g.dogIsAnimal, g.dogEats, g.animalEats};
    {
        RITER early(g.rex, &RITER_FILTERS[2], &RITER_FILTERS[1]);
        EXPECT_EQ(WalkAll(early, 2).size(), 2u);
        EXPECT_GT(ENTRY_SCRATCH::Count(), 0) << "the walk holds words of the records it queued through";
    }
    EXPECT_EQ(ENTRY_SCRATCH::Count(), 0) << "an iterator ended halfway gives every record back";

    COMPLETE_RELATION* shared = g.dogIsAnimal->FindEndEntry(0);
    ASSERT_NE(shared, nullptr);
    {
        RITER first(g.rex, &RITER_FILTERS[2], &RITER_FILTERS[1]);
        std::vector<RELATION*> seen = WalkAll(first, 2);
        const std::vector<uint32_t> firstWords = WordsOrZeros(shared);
        const int32_t firstCount = ENTRY_SCRATCH::Count();
        {
            RITER second(g.rex, &RITER_FILTERS[2], &RITER_FILTERS[1]);
            EXPECT_EQ(WalkAll(second), all);
            EXPECT_EQ(ENTRY_SCRATCH::Word(shared, 5), second.serial) << "the inner walk owns the record now";
        }
        EXPECT_EQ(WordsOrZeros(shared), firstWords) << "the outer walk's words are back";
        EXPECT_EQ(ENTRY_SCRATCH::Count(), firstCount) << "and only its records hold words";
        std::vector<RELATION*> rest = WalkAll(first);
        seen.insert(seen.end(), rest.begin(), rest.end());
        EXPECT_EQ(seen, all);
    }
    EXPECT_EQ(ENTRY_SCRATCH::Count(), 0) << "both ended: no entry is left";
}

// A claim over words that were not zero keeps them when the iterator ends;
// claims of the same record by two iterators come back newest first.
TEST(EntryScratch, ClaimsComeBackNewestFirst)
{
    SCRATCH_GRAPH g;
    COMPLETE_RELATION* e = g.dogEats->FindEndEntry(0);
    const uint32_t held[kEntryScratchWords] = {3, 0, 0, 8, 2, 99};
    ENTRY_SCRATCH::Put(e, held);
    {
        RITER outer(g.rex, &RITER_FILTERS[2], &RITER_FILTERS[1]);
        EXPECT_EQ(RITER::ClaimScratch(e, &outer), nullptr);
        ENTRY_SCRATCH::SetWord(e, 4, 1);
        const std::vector<uint32_t> outerWords = WordsOrZeros(e);
        EXPECT_EQ(outerWords, (std::vector<uint32_t>{0, 0, 0, 0, 1, outer.serial}));
        {
            RITER inner(g.rex, &RITER_FILTERS[2], &RITER_FILTERS[1]);
            EXPECT_EQ(RITER::ClaimScratch(e, &inner), nullptr);
            EXPECT_EQ(ENTRY_SCRATCH::Word(e, 5), inner.serial);
        }
        EXPECT_EQ(WordsOrZeros(e), outerWords);
    }
    EXPECT_EQ(WordsOrZeros(e), (std::vector<uint32_t>{3, 0, 0, 8, 2, 99})) << "the words held before the claims";
    ENTRY_SCRATCH::Drop(e);
}

// A record that ends takes its words with it, so that a record made later
// at the same address starts clean.
TEST(EntryScratch, ARecordThatEndsLeavesNoWords)
{
    SCRATCH_GRAPH g;
    COMPLETE_RELATION* e = g.dogEats->FindEndEntry(2);
    ASSERT_NE(e, nullptr);
    ENTRY_SCRATCH::SetWord(e, 5, 42);
    g.memory.DeleteRelation(g.dogEats);
    EXPECT_EQ(ENTRY_SCRATCH::Find(e), nullptr);
    EXPECT_EQ(ENTRY_SCRATCH::Count(), 0);
}

uint32_t CountOnAnotherThread(void* argument)
{
    *static_cast<int32_t*>(argument) = ENTRY_SCRATCH::Count() + (ENTRY_SCRATCH::Find(FakeRecord(1)) ? 100 : 0);
    return 0;
}

// Each thread walks with its own table.
TEST(EntryScratch, AnotherThreadSeesNoneOfTheWords)
{
    ENTRY_SCRATCH::SetWord(FakeRecord(1), 5, 3);
    int32_t seen = -1;
    platform::THREAD* worker = platform::CreateThread(CountOnAnotherThread, &seen);
    ASSERT_NE(worker, nullptr);
    ASSERT_TRUE(platform::WaitThread(worker, 5000));
    platform::Release(worker);
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(ENTRY_SCRATCH::Count(), 1);
    ENTRY_SCRATCH::Drop(FakeRecord(1));
}

} // namespace
