// Tests of where cluster names live: each in a slot of the shared short-text
// pool, given back when the cluster ends or is renamed. Renames, clusters
// that end while their neighbours live on, a cell taken again by a new
// cluster, a clear and a new start, a cluster that takes its name from
// another memory's cluster, and many rounds of clusters made and ended must
// each leave every name readable and right, and the pool no larger than the
// names alive at once.
#include "core/short_text_pool.h"
#include "memory/model/core_types.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct NAMED_USER {
    USER* user;
    std::string name;
};

std::vector<NAMED_USER> MakeNamedUsers(MEMORY& memory, int32_t count, const char* stem)
{
    std::vector<NAMED_USER> users;
    for (int32_t i = 0; i < count; ++i) {
        NAMED_USER named{USER::Create(&memory), std::string(stem) + " " + std::to_string(i)};
        INTERFACEABLE::SetName(named.user, named.name.c_str());
        users.push_back(named);
    }
    return users;
}

// The first user whose name reads wrong, or -1.
int32_t FirstWrongName(const std::vector<NAMED_USER>& users)
{
    for (size_t i = 0; i < users.size(); ++i)
        if (users[i].name != INTERFACEABLE::GetName(users[i].user))
            return static_cast<int32_t>(i);
    return -1;
}

size_t NamesInUse()
{
    return SHORT_TEXT_POOL::Shared().BytesInUse();
}

} // namespace

TEST(ClusterNames, EachNameTakesOnePoolSlotAndGivesItBack)
{
    const size_t before = NamesInUse();
    size_t counted = 0;
    {
        MEMORY memory;
        std::vector<NAMED_USER> users = MakeNamedUsers(memory, 500, "voter");
        for (const NAMED_USER& named : users)
            counted += SHORT_TEXT_POOL::Shared().BytesCounted(named.name.size() + 1);
        EXPECT_EQ(FirstWrongName(users), -1);
        EXPECT_EQ(NamesInUse() - before, counted) << "each name taken once, at its length";
        INTERFACEABLE::CLUSTER* cluster = users[0].user->cluster;
        EXPECT_FALSE(cluster->name.IsBorrowed());
        EXPECT_EQ(cluster->name.Length(), 7);

        // A free-standing element's cluster belongs to no memory: its name
        // comes from the same pool and goes back with it.
        USER* alone = USER::Create(nullptr);
        INTERFACEABLE::SetName(alone, "free-standing");
        EXPECT_STREQ(INTERFACEABLE::GetName(alone), "free-standing");
        EXPECT_EQ(NamesInUse() - before, counted + SHORT_TEXT_POOL::Shared().BytesCounted(14));
        vMEMORY::DestroyOwnedElement(alone);
        EXPECT_EQ(NamesInUse() - before, counted);
    }
    EXPECT_EQ(NamesInUse(), before) << "the memory's end gave every name back";
}

TEST(ClusterNames, RenamesLeaveTheOtherNamesIntact)
{
    struct {
        const char* name;
        int32_t renamed; // index of the renamed user among three
        const char* newName;
    } cases[] = {
        {"first to a longer name", 0, "a name much longer than before"},
        {"first to a shorter name", 0, "x"},
        {"middle to a longer name", 1, "the middle one, renamed at length"},
        {"last to a longer name", 2, "the last one, renamed at length"},
        {"last to the same length", 2, "USER 9"},
        {"last to a shorter name", 2, "z"},
    };
    for (const auto& c : cases) {
        const size_t before = NamesInUse();
        {
            MEMORY memory;
            std::vector<NAMED_USER> users = MakeNamedUsers(memory, 3, "user");
            for (int round = 0; round < 3; ++round) {
                users[c.renamed].name = c.newName + std::string(static_cast<size_t>(round), '+');
                INTERFACEABLE::SetName(users[c.renamed].user, users[c.renamed].name.c_str());
                EXPECT_EQ(FirstWrongName(users), -1) << c.name << ", round " << round;
            }
            // Names made after the renames (in the slots the renames gave
            // back) do not overwrite the renamed one.
            std::vector<NAMED_USER> later = MakeNamedUsers(memory, 3, "later");
            EXPECT_EQ(FirstWrongName(users), -1) << c.name << ", after later names";
            EXPECT_EQ(FirstWrongName(later), -1) << c.name;
        }
        EXPECT_EQ(NamesInUse(), before) << c.name << ": a rename kept the former name's slot";
    }
}

TEST(ClusterNames, AClusterThatEndsLeavesItsNeighboursAndItsCellToANewName)
{
    MEMORY memory;
    std::vector<NAMED_USER> users = MakeNamedUsers(memory, 5, "member");
    TYPE_TABLE* clusters = memory.GetTableFor(StaticType(ST_CLUSTER));
    const int32_t count = clusters->elements.count;
    const size_t inUse = NamesInUse();
    INTERFACEABLE::CLUSTER* ended = users[2].user->cluster;
    INTERFACEABLE::CLUSTER::Remove(ended, users[2].user, 1, 0);
    ASSERT_EQ(clusters->elements.count, count - 1) << "the emptied cluster ended";
    EXPECT_EQ(NamesInUse(), inUse - SHORT_TEXT_POOL::Shared().BytesCounted(users[2].name.size() + 1))
        << "the ended cluster gave its name back";
    users.erase(users.begin() + 2);
    EXPECT_EQ(FirstWrongName(users), -1);

    // New clusters take cells again, the ended one's among them: each reads
    // its own name, and the old ones theirs.
    std::vector<NAMED_USER> fresh = MakeNamedUsers(memory, 4, "newcomer with a longer name");
    bool cellTakenAgain = false;
    for (const NAMED_USER& named : fresh)
        cellTakenAgain = cellTakenAgain || named.user->cluster == ended;
    EXPECT_TRUE(cellTakenAgain) << "the pool gives the freed cell again: the case this test is for";
    EXPECT_EQ(FirstWrongName(users), -1);
    EXPECT_EQ(FirstWrongName(fresh), -1);
}

TEST(ClusterNames, AClearGivesTheNamesBackAndTheMemoryNamesAgainInTheSameRoom)
{
    MEMORY memory;
    const size_t before = NamesInUse();
    size_t reservedAfterFirst = 0;
    for (int cycle = 0; cycle < 3; ++cycle) {
        std::vector<NAMED_USER> users = MakeNamedUsers(memory, 3000, "name");
        EXPECT_EQ(FirstWrongName(users), -1) << "cycle " << cycle;
        if (cycle == 0)
            reservedAfterFirst = SHORT_TEXT_POOL::Shared().BytesReserved();
        EXPECT_EQ(SHORT_TEXT_POOL::Shared().BytesReserved(), reservedAfterFirst)
            << "cycle " << cycle << ": the names of a cleared memory were not reused";
        memory.Clear();
        EXPECT_EQ(memory.GetTableFor(StaticType(ST_CLUSTER))->elements.count, 0) << "cycle " << cycle;
        EXPECT_EQ(NamesInUse(), before) << "cycle " << cycle << ": the clear kept names";
    }
}

TEST(ClusterNames, ANameTakenFromAnotherMemorysClusterOutlivesThatMemory)
{
    MEMORY kept;
    USER* target = USER::Create(&kept);
    INTERFACEABLE::CLUSTER* cluster = INTERFACEABLE::GetCluster(target);
    {
        auto other = std::make_unique<MEMORY>();
        IFLOAT* source = IFLOAT::Create(other.get(), 1.0f);
        INTERFACEABLE::SetName(source, "named in the other memory");
        INTERFACEABLE::Attach(target, source, 0);
        ASSERT_EQ(source->cluster, cluster);
        EXPECT_STREQ(cluster->name.c_str(), "named in the other memory");
    }
    // The other memory, its member and its cluster are gone (the sanitizer
    // tree reports a read of a name given back).
    EXPECT_EQ(target->cluster, cluster);
    EXPECT_EQ(cluster->members.count, 1);
    EXPECT_STREQ(INTERFACEABLE::GetName(target), "named in the other memory");
    INTERFACEABLE::SetName(target, "renamed afterwards");
    EXPECT_STREQ(INTERFACEABLE::GetName(target), "renamed afterwards");
}

TEST(ClusterNames, RoundsOfClustersMadeAndEndedKeepThePoolAtTheirPeak)
{
    // Every round ends most clusters and makes as many with names of other
    // lengths: what the pool reserves levels off after the first rounds. Names
    // kept until the memory's clear would add some 50 KB a round.
    MEMORY memory;
    std::vector<NAMED_USER> users = MakeNamedUsers(memory, 2000, "first");
    size_t reservedAfterWarmUp = 0;
    for (int round = 0; round < 60; ++round) {
        for (size_t i = 0; i < users.size(); ++i) {
            if ((i + static_cast<size_t>(round)) % 4 == 0)
                continue;
            vMEMORY::DestroyOwnedElement(users[i].user);
            users[i].user = USER::Create(&memory);
            users[i].name = "round " + std::to_string(round) + std::string(i % 40, '.') + std::to_string(i);
            INTERFACEABLE::SetName(users[i].user, users[i].name.c_str());
        }
        ASSERT_EQ(FirstWrongName(users), -1) << "round " << round;
        if (round == 5)
            reservedAfterWarmUp = SHORT_TEXT_POOL::Shared().BytesReserved();
    }
    EXPECT_LE(SHORT_TEXT_POOL::Shared().BytesReserved(), reservedAfterWarmUp + SHORT_TEXT_POOL::kBlockBytes);
}
