// Tests of a cluster's member array: one member held in the array's own
// word, a second moving both to the heap, removals that swap in the last
// member, and the same answers as a plain vector over a long random run.
#include "memory/model/cluster_members.h"

#include "memory/model/core_types.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Distinct fake member addresses: the array only stores and compares them.
INTERFACEABLE* FakeMember(int32_t i)
{
    return reinterpret_cast<INTERFACEABLE*>(static_cast<uintptr_t>(0x1000 + 16 * i));
}

std::vector<INTERFACEABLE*> Contents(const CLUSTER_MEMBERS<INTERFACEABLE*>& members)
{
    return std::vector<INTERFACEABLE*>(members.begin(), members.end());
}

} // namespace

TEST(ClusterMembers, OneMemberStaysInTheArrayAndASecondMovesBothToTheHeap)
{
    CLUSTER_MEMBERS<INTERFACEABLE*> members;
    EXPECT_EQ(members.count, 0);
    EXPECT_EQ(members.begin(), members.end());
    *members.Push() = FakeMember(1);
    EXPECT_TRUE(members.IsInline());
    EXPECT_EQ(members.Data(), &members.inlineMember) << "one member is held in the array's own word";
    EXPECT_EQ(Contents(members), (std::vector<INTERFACEABLE*>{FakeMember(1)}));
    EXPECT_EQ(members.IndexOf(FakeMember(1)), 0);
    EXPECT_EQ(members.IndexOf(FakeMember(2)), -1);

    *members.Push() = FakeMember(2);
    EXPECT_FALSE(members.IsInline());
    EXPECT_EQ(members.capacity, 3);
    EXPECT_EQ(Contents(members), (std::vector<INTERFACEABLE*>{FakeMember(1), FakeMember(2)})) << "the first kept";

    // Back to one member: it stays on the heap (nothing shrinks but Free).
    EXPECT_EQ(members.RemoveAtSwap(0), 1);
    EXPECT_EQ(Contents(members), (std::vector<INTERFACEABLE*>{FakeMember(2)}));
    EXPECT_EQ(members.RemoveAtSwap(1), 0) << "outside the array";
    members.Free();
    EXPECT_EQ(members.count, 0);
    EXPECT_TRUE(members.IsInline());

    // An exact reserve of one is inline too; of more, on the heap.
    members.Reserve(1);
    EXPECT_TRUE(members.IsInline());
    *members.Push() = FakeMember(7);
    members.EnsureCapacity(5);
    EXPECT_EQ(members.capacity, 5);
    EXPECT_EQ(Contents(members), (std::vector<INTERFACEABLE*>{FakeMember(7)}));
}

TEST(ClusterMembers, ALongRandomRunGivesWhatAVectorGives)
{
    std::mt19937 random(22);
    CLUSTER_MEMBERS<INTERFACEABLE*> members;
    std::vector<INTERFACEABLE*> model;
    for (int32_t step = 0; step < 20000; ++step) {
        const uint32_t roll = random() % 10;
        if (roll < 5 || model.empty()) {
            // Small arrays most of the time: the moves between inline and
            // heap are what can go wrong.
            if (model.size() > 6 && roll < 3) {
                members.Free();
                model.clear();
            }
            *members.Push() = FakeMember(step);
            model.push_back(FakeMember(step));
        } else {
            const int32_t i = static_cast<int32_t>(random() % model.size());
            members.RemoveAtSwap(i);
            model[static_cast<size_t>(i)] = model.back();
            model.pop_back();
        }
        ASSERT_EQ(members.count, static_cast<int32_t>(model.size())) << "step " << step;
        ASSERT_EQ(Contents(members), model) << "step " << step;
        if (!model.empty()) {
            ASSERT_EQ(members.IndexOf(model.back()), static_cast<int32_t>(model.size()) - 1) << "step " << step;
        }
    }
}

TEST(ClusterMembers, ClustersGrowAndShrinkThroughInlineAndHeapMembers)
{
    MEMORY memory;
    USER* user = USER::Create(&memory);
    INTERFACEABLE::CLUSTER* cluster = INTERFACEABLE::GetCluster(user);
    ASSERT_NE(cluster, nullptr);
    EXPECT_TRUE(cluster->members.IsInline()) << "a cluster of one member needs no heap block";
    EXPECT_EQ(INTERFACEABLE::CLUSTER::FindMember(cluster, StaticType(ST_USER)), user);

    IFLOAT* value = IFLOAT::Create(&memory, 2.0f);
    ILINK* link = ILINK::Create(&memory);
    INTERFACEABLE::Attach(user, value, 0);
    INTERFACEABLE::Attach(user, link, 0);
    EXPECT_EQ(cluster->members.count, 3);
    EXPECT_EQ(INTERFACEABLE::CLUSTER::FindMember(cluster, StaticType(ST_USER)), user);
    EXPECT_EQ(INTERFACEABLE::CLUSTER::FindMember(cluster, StaticType(ST_IFLOAT)), value);
    EXPECT_EQ(INTERFACEABLE::CLUSTER::FindMember(cluster, StaticType(ST_ILINK)), link);

    INTERFACEABLE::CLUSTER::Remove(cluster, user, 1, 0);
    INTERFACEABLE::CLUSTER::Remove(cluster, link, 1, 0);
    EXPECT_EQ(cluster->members.count, 1);
    EXPECT_EQ(value->cluster, cluster);
    EXPECT_EQ(INTERFACEABLE::CLUSTER::FindMember(cluster, StaticType(ST_IFLOAT)), value);
    EXPECT_EQ(INTERFACEABLE::CLUSTER::FindMember(cluster, StaticType(ST_USER)), nullptr);
}
