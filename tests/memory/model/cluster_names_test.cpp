// Tests of where cluster names live: a memory's clusters keep their names in
// the memory's text arena, which its clear releases. Renames, clusters that
// end while their neighbours live on, a cell taken again by a new cluster, a
// clear and a new start, and a cluster that takes its name from another
// memory's cluster must each leave every name readable and right.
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

} // namespace

TEST(ClusterNames, AMemorysClusterNamesShareItsTextArena)
{
    MEMORY memory;
    const size_t before = memory.clusterNames.BytesCut();
    std::vector<NAMED_USER> users = MakeNamedUsers(memory, 500, "voter");
    size_t total = 0;
    for (const NAMED_USER& named : users)
        total += named.name.size() + 1;
    EXPECT_EQ(FirstWrongName(users), -1);
    EXPECT_EQ(memory.clusterNames.BytesCut() - before, total) << "each name cut once, at its length";
    EXPECT_LE(memory.clusterNames.BytesReserved(), 2 * TEXT_ARENA::kBlockBytes);

    // A free-standing element's cluster belongs to no memory: its name is its
    // own, and no memory's clear can take it.
    USER* alone = USER::Create(nullptr);
    INTERFACEABLE::SetName(alone, "free-standing");
    EXPECT_EQ(memory.clusterNames.BytesCut() - before, total);
    EXPECT_STREQ(INTERFACEABLE::GetName(alone), "free-standing");
    vMEMORY::DestroyOwnedElement(alone);
}

TEST(ClusterNames, RenamesLeaveTheOtherNamesIntact)
{
    struct {
        const char* name;
        int32_t renamed; // index of the renamed user among three (2: the last name cut)
        const char* newName;
    } cases[] = {
        {"first to a longer name", 0, "a name much longer than before"},
        {"first to a shorter name", 0, "x"},
        {"middle to a longer name", 1, "the middle one, renamed at length"},
        {"last to a longer name", 2, "the last one, renamed at length, grows where it is"},
        {"last to the same length", 2, "USER 9"},
        {"last to a shorter name", 2, "z"},
    };
    for (const auto& c : cases) {
        MEMORY memory;
        std::vector<NAMED_USER> users = MakeNamedUsers(memory, 3, "user");
        for (int round = 0; round < 3; ++round) {
            users[c.renamed].name = c.newName + std::string(static_cast<size_t>(round), '+');
            INTERFACEABLE::SetName(users[c.renamed].user, users[c.renamed].name.c_str());
            EXPECT_EQ(FirstWrongName(users), -1) << c.name << ", round " << round;
        }
        // A name made after the renames does not overwrite the renamed one.
        std::vector<NAMED_USER> later = MakeNamedUsers(memory, 3, "later");
        EXPECT_EQ(FirstWrongName(users), -1) << c.name << ", after later names";
        EXPECT_EQ(FirstWrongName(later), -1) << c.name;
    }
}

TEST(ClusterNames, AClusterThatEndsLeavesItsNeighboursAndItsCellToANewName)
{
    MEMORY memory;
    std::vector<NAMED_USER> users = MakeNamedUsers(memory, 5, "member");
    TYPE_TABLE* clusters = memory.GetTableFor(StaticType(ST_CLUSTER));
    const int32_t count = clusters->elements.count;
    INTERFACEABLE::CLUSTER* ended = users[2].user->cluster;
    INTERFACEABLE::CLUSTER::Remove(ended, users[2].user, 1, 0);
    ASSERT_EQ(clusters->elements.count, count - 1) << "the emptied cluster ended";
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

TEST(ClusterNames, AClearReleasesTheNamesAndTheMemoryNamesAgain)
{
    MEMORY memory;
    size_t reservedAfterFirst = 0;
    for (int cycle = 0; cycle < 3; ++cycle) {
        std::vector<NAMED_USER> users = MakeNamedUsers(memory, 3000, "name");
        EXPECT_EQ(FirstWrongName(users), -1) << "cycle " << cycle;
        if (cycle == 0)
            reservedAfterFirst = memory.clusterNames.BytesReserved();
        EXPECT_EQ(memory.clusterNames.BytesReserved(), reservedAfterFirst)
            << "cycle " << cycle << ": the arena grows with each clear";
        memory.Clear();
        EXPECT_EQ(memory.GetTableFor(StaticType(ST_CLUSTER))->elements.count, 0) << "cycle " << cycle;
        EXPECT_EQ(memory.clusterNames.BytesCut(), 0u) << "cycle " << cycle << ": the clear kept names";
        EXPECT_EQ(memory.clusterNames.BytesReserved(), 0u) << "cycle " << cycle;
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
    // The other memory, its member and its arena are gone (the sanitizer
    // tree reports a read of its released blocks).
    EXPECT_EQ(target->cluster, cluster);
    EXPECT_EQ(cluster->members.count, 1);
    EXPECT_STREQ(INTERFACEABLE::GetName(target), "named in the other memory");
    INTERFACEABLE::SetName(target, "renamed afterwards");
    EXPECT_STREQ(INTERFACEABLE::GetName(target), "renamed afterwards");
}
