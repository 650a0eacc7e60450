// Tests of interfaceable elements and clusters: creation marks, casts,
// attachment, absorption, removal, merge, naming, hiding and destruction.
#include "memory/model/core_types.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"
#include "probe_element.h"

#include <gtest/gtest.h>

namespace {

// Creates elements in a memory and checks the state that attaching, absorbing, merging, naming,
// hiding and destroying leave behind. Attach and CLUSTER::Add join elements in a cluster, through
// which one member finds another by type; Remove and destruction take them out again. The tests
// follow this path by member counts, identifiers, table counts and the memory's pending list. This
// helper gives the table where registered clusters are looked up. The cluster type descriptor
// outlives a single test, so a hook installed on it has to be taken off again.
TYPE_TABLE* ClusterTable(MEMORY& memory)
{
    return memory.GetTableFor(StaticType(ST_CLUSTER));
}

TEST(Interfaceable, CreationMarksMemoryOwnedElements)
{
    MEMORY memory;
    IFLOAT* created = IFLOAT::Create(&memory, 1.0f);
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->flags & kElementMemoryOwned);
    EXPECT_EQ(created->GetStage(), kElementNotQueued);
    // An identifier of -1 means not registered: creation alone does not put an element in the
    // identifier index.
    EXPECT_EQ(created->id, -1);
    EXPECT_EQ(created->owner, &memory);

    // Declared after the memory, so it is destroyed first, while its owner still exists.
    IFLOAT direct(&memory); // built outside a creation
    EXPECT_FALSE(direct.flags & kElementMemoryOwned);
    EXPECT_EQ(direct.flags, 0x1F0u);
    EXPECT_EQ(memory.constructionStack.count, 0);
}

// An element whose constructor creates a cluster in the same memory.
struct NESTING : INTERFACEABLE {
    // Starts at -1 so that a constructor that never took the measurement cannot pass for the
    // expected 0.
    int32_t stackSeenInside = -1;
    bool ownedAfterInner = false;
    // Measures from inside its own creation, when this type should already be on the construction
    // stack. It needs a non-empty stack, because it reads the top entry, so make it through
    // CreateElement and not directly.
    explicit NESTING(vMEMORY* owner) : INTERFACEABLE(owner)
    {
        int32_t before = owner->constructionStack.count;
        INTERFACEABLE::CLUSTER* inner = INTERFACEABLE::CLUSTER::Create(owner);
        stackSeenInside = owner->constructionStack.count - before;
        // Count - 1 is the top of the stack. If the inner creation left its cluster type behind,
        // that type would be on top here.
        ownedAfterInner = owner->constructionStack[owner->constructionStack.count - 1] == Type();
        TYPE_DESC* clusterType = StaticType(ST_CLUSTER);
        vMEMORY::DeleteElement(owner, inner, clusterType);
    }
    static TYPE_DESC* Type()
    {
        // Registered once, at the first call; later calls return the same pointer, which the
        // comparison in the constructor depends on.
        static TYPE_DESC* desc = RegisterType(nullptr, {"TEST_NESTING", TYPE_KIND_POOLED_ELEMENT,
                                                        static_cast<int32_t>(sizeof(NESTING)), DestroyPooled<NESTING>,
                                                        ConstructInStorage<NESTING>, nullptr, nullptr, nullptr});
        return desc;
    }
    TYPE_DESC* GetType() const override { return Type(); }
};

TEST(Interfaceable, NestedCreationRestoresTheConstructionStack)
{
    MEMORY memory;
    NESTING* outer = CreateElement<NESTING>(NESTING::Type(), &memory);
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->stackSeenInside, 0) << "the inner creation pops what it pushed";
    EXPECT_TRUE(outer->ownedAfterInner) << "the outer type is on top again";
    EXPECT_EQ(memory.constructionStack.count, 0);
    // The element is destroyed through the hook its descriptor was registered with, which matches
    // the pooled creation above.
    NESTING::Type()->destroyHook(NESTING::Type(), outer);
}

TEST(Interfaceable, CastsAndFacets)
{
    MEMORY memory;
    USER* user = USER::Create(&memory);
    IFLOAT* value = IFLOAT::Create(&memory, 2.0f);
    USER* lonely = USER::Create(&memory);
    INTERFACEABLE::Attach(user, value, 0);
    // Both lookups must agree in every row: first the element itself, then a member of its
    // cluster, otherwise null. Null input is allowed and gives null.
    struct {
        const char* name;
        INTERFACEABLE* element;
        IFLOAT* expected;
    } cases[] = {
        {"the element itself", value, value},
        {"a cluster member of the type", user, value},
        {"no cluster, other type", lonely, nullptr},
        {"null", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IFLOAT::GetInterface(c.element), c.expected) << c.name;
        EXPECT_EQ(IFLOAT::Cast(c.element), c.expected) << c.name;
    }
    // The lookup works in the other direction too: from the value to the user in the same cluster.
    EXPECT_EQ(AsUser(value), user);
}

TEST(Interfaceable, AttachingCreatesANamedRegisteredCluster)
{
    MEMORY memory;
    PROBE_A* entity = PROBE_A::Make(&memory);
    entity->description = "Car";
    // Must be set before Attach: the cluster made there gets an identifier because the entity has
    // one. With -1 it would stay unregistered.
    entity->id = 31; // registered
    IFLOAT* value = IFLOAT::Create(&memory, 1.0f);
    INTERFACEABLE::Attach(entity, value, 0);
    INTERFACEABLE::CLUSTER* cluster = entity->cluster;
    ASSERT_NE(cluster, nullptr);
    EXPECT_EQ(value->cluster, cluster);
    EXPECT_STREQ(cluster->name.c_str(), "Car");
    // The value was given no name itself; it answers with the cluster's name, which came from the
    // entity's description.
    EXPECT_STREQ(INTERFACEABLE::GetName(value), "Car");
    EXPECT_EQ(cluster->clusterId, 0) << "the next free cluster identifier";
    EXPECT_EQ(ClusterTable(memory)->GetIdIndex()->Find(0, 0), cluster);
    EXPECT_EQ(INTERFACEABLE::GetInterface(entity, StaticType(ST_IFLOAT)), value);
    EXPECT_EQ(cluster->members.count, 2);
    PROBE_A::Free(entity);
}

TEST(Interfaceable, AddingASecondElementOfATypeAbsorbsIt)
{
    MEMORY memory;
    USER* user = USER::Create(&memory);
    IFLOAT* kept = IFLOAT::Create(&memory, 1.0f);
    IFLOAT* absorbed = IFLOAT::Create(&memory, 5.0f);
    TYPE_TABLE* floats = memory.GetTableFor(StaticType(ST_IFLOAT));
    // The survivor gets the higher number, 9 against 4, so that the move to the lower one can be
    // seen.
    floats->GetIdIndex()->Insert(kept, &kept->id, 9);
    floats->GetIdIndex()->Insert(absorbed, &absorbed->id, 4);
    INTERFACEABLE::Attach(user, kept, 0);
    INTERFACEABLE::SetInstanceLevel(user, 3, 1); // level 3, weight 4
    INTERFACEABLE::CLUSTER* cluster = user->cluster;
    // A cluster keeps one element of a type, so the second IFLOAT is merged into the first instead
    // of becoming a third member.
    EXPECT_EQ(INTERFACEABLE::CLUSTER::Add(cluster, absorbed), 1);
    EXPECT_EQ(kept->id, 4) << "the survivor keeps the lower identifier";
    // The index entry must move along with the number; otherwise 4 would still lead to the
    // destroyed element.
    EXPECT_EQ(floats->idIndex->Find(4, 0), kept);
    EXPECT_EQ(ElementIdOf(absorbed), kDestroyedMark) << "the absorbed element is destroyed";
    EXPECT_EQ(cluster->members.count, 2);
    // Weight 4 (+1 for the element without cluster), level 3 + 0 + 1.
    EXPECT_FLOAT_EQ(cluster->weight.weight, 5.0f);
    EXPECT_EQ(cluster->weight.level, 4);
}

TEST(Interfaceable, AnUnregisteredElementDoesNotTakeTheSurvivorsIdentifier)
{
    MEMORY memory;
    USER* user = USER::Create(&memory);
    IFLOAT* kept = IFLOAT::Create(&memory, 1.0f);
    memory.GetTableFor(StaticType(ST_IFLOAT))->GetIdIndex()->Insert(kept, &kept->id, 6);
    INTERFACEABLE::Attach(user, kept, 0);
    IFLOAT* fresh = IFLOAT::Create(&memory, 2.0f); // identifier -1
    EXPECT_EQ(INTERFACEABLE::CLUSTER::Add(user->cluster, fresh), 1);
    // The plain minimum of 6 and -1 would be -1 and would take the survivor's registration away,
    // so -1 must not count as a lower identifier.
    EXPECT_EQ(kept->id, 6);
}

TEST(Interfaceable, RemovingTheLastMemberDestroysTheCluster)
{
    MEMORY memory;
    USER* user = USER::Create(&memory);
    IFLOAT* value = IFLOAT::Create(&memory, 1.0f);
    USER* outsider = USER::Create(&memory);
    INTERFACEABLE::Attach(user, value, 0);
    INTERFACEABLE::CLUSTER* cluster = user->cluster;
    // Counted after Attach, so this cluster is included and its destruction shows as a drop of
    // exactly one.
    int32_t clusters = ClusterTable(memory)->elements.count;

    // A non-member: only its cluster pointer is cleared.
    outsider->cluster = cluster;
    INTERFACEABLE::CLUSTER::Remove(cluster, outsider, 1, 0);
    EXPECT_EQ(outsider->cluster, nullptr);
    EXPECT_EQ(cluster->members.count, 2);

    INTERFACEABLE::CLUSTER::Remove(cluster, value, 1, 0);
    // A cluster with a single member left stays alive; only removing the last one ends it.
    EXPECT_EQ(cluster->members.count, 1);
    EXPECT_EQ(ClusterTable(memory)->elements.count, clusters);
    INTERFACEABLE::CLUSTER::Remove(cluster, user, 1, 0);
    // From here on the cluster pointer dangles, so only the table count and the user's own pointer
    // are read.
    EXPECT_EQ(ClusterTable(memory)->elements.count, clusters - 1) << "the emptied cluster is destroyed";
    EXPECT_EQ(user->cluster, nullptr);
}

TEST(Interfaceable, DestroyingAMemberLeavesItsCluster)
{
    MEMORY memory;
    USER* user = USER::Create(&memory);
    IFLOAT* value = IFLOAT::Create(&memory, 1.0f);
    INTERFACEABLE::Attach(user, value, 0);
    INTERFACEABLE::CLUSTER* cluster = user->cluster;
    INTERFACEABLE::Destroy(value); // an unregistered cluster: the element alone
    EXPECT_EQ(ElementIdOf(value), kDestroyedMark);
    EXPECT_EQ(cluster->members.count, 1);
    EXPECT_EQ(cluster->members[0], user);
}

TEST(Interfaceable, DestroyingARegisteredClusterTakesItsMembers)
{
    MEMORY memory;
    USER* user = USER::Create(&memory);
    // Registers the user before Attach, so that the cluster gets an identifier. That makes the
    // difference from the test above: destroying one member of a registered cluster destroys the
    // others with it.
    user->id = 3;
    IFLOAT* value = IFLOAT::Create(&memory, 1.0f);
    INTERFACEABLE::Attach(user, value, 0);
    ASSERT_NE(user->cluster->clusterId, -1);
    int32_t users = memory.GetTableFor(StaticType(ST_USER))->elements.count;
    INTERFACEABLE::Destroy(user);
    EXPECT_EQ(ElementIdOf(user), kDestroyedMark);
    EXPECT_EQ(ElementIdOf(value), kDestroyedMark);
    EXPECT_EQ(memory.GetTableFor(StaticType(ST_USER))->elements.count, users - 1);
}

TEST(Interfaceable, MergeTakesTheLowerIdentifierTheNameAndTheColourMean)
{
    MEMORY memory;
    USER* source = USER::Create(&memory);
    PROBE_A* target = PROBE_A::Make(&memory);
    // Both clusters exist before the merge, so Attach has to join two of them. The one belonging
    // to its first argument survives.
    INTERFACEABLE::CLUSTER* s = INTERFACEABLE::GetCluster(source);
    INTERFACEABLE::CLUSTER* t = INTERFACEABLE::GetCluster(target);
    s->clusterId = 4;
    t->clusterId = 9;
    s->SetNameText("Saved", 0);
    // 0x64 is 100 and 0xC8 is 200, so the mean is 150, or 0x96. The top bytes differ (0x11 and
    // 0x22) to show which side's is kept.
    s->colour = 0x11646464; // each low byte 100
    t->colour = 0x22C8C8C8; // each low byte 200
    // Marked before the merge, so the memory's list holds the source cluster. Afterwards the list
    // must name the target in its place, still as one entry.
    INTERFACEABLE::CLUSTER::SetPending(s, 1);
    INTERFACEABLE::Attach(target, source, 0);
    EXPECT_EQ(source->cluster, t);
    EXPECT_EQ(t->clusterId, 4);
    EXPECT_STREQ(t->name.c_str(), "Saved");
    EXPECT_EQ(t->colour, 0x22969696u) << "150 per channel, the target's alpha";
    EXPECT_EQ(t->members.count, 2);
    EXPECT_TRUE(t->flags & kClusterPending);
    EXPECT_EQ(memory.pendingClusters.count, 1);
    EXPECT_EQ(memory.pendingClusters[0], t) << "the merged pending state is listed, not only flagged";
    EXPECT_GE(target->clusterChanges, 1);
    PROBE_A::Free(target);
}

TEST(Interfaceable, BareClusters)
{
    MEMORY memory;
    USER* user = USER::Create(&memory);
    EXPECT_EQ(INTERFACEABLE::IsBare(user), 1) << "no cluster";
    INTERFACEABLE::CLUSTER* cluster = INTERFACEABLE::GetCluster(user);
    EXPECT_EQ(INTERFACEABLE::IsBare(user), 1) << "single member, no name";
    // The 1 marks the text as a derived name, which does not end bareness. SetName below replaces
    // it with a saved name and clears the mark.
    cluster->SetNameText("<a, b, c>", 1);
    EXPECT_EQ(INTERFACEABLE::IsBare(user), 1) << "derived name";
    INTERFACEABLE::SetName(user, "Explicit");
    EXPECT_EQ(INTERFACEABLE::IsBare(user), 0) << "saved name";
    EXPECT_FALSE(cluster->flags & kClusterDerivedName);
    INTERFACEABLE::SetName(user, "");
    EXPECT_STREQ(cluster->name.c_str(), "Explicit") << "an empty text changes nothing";
}

TEST(Interfaceable, HiddenElementsAreSkippedDuringTheGuard)
{
    MEMORY memory;
    USER* user = USER::Create(&memory);
    IFLOAT* value = IFLOAT::Create(&memory, 1.0f);
    INTERFACEABLE::Attach(user, value, 0);
    {
        // The element is hidden only while the guard lives, so the closing brace is part of the
        // test: the same lookup must succeed after it.
        ELEMENT_FLAG_GUARD guard(value);
        EXPECT_EQ(INTERFACEABLE::CLUSTER::FindMember(user->cluster, StaticType(ST_IFLOAT)), nullptr);
    }
    EXPECT_EQ(INTERFACEABLE::CLUSTER::FindMember(user->cluster, StaticType(ST_IFLOAT)), value);
    EXPECT_FALSE(value->IsHidden());
    // Hidden before the guard starts. A guard that simply cleared the bit at its end would make
    // the element visible here.
    value->flags |= kElementHidden;
    {
        ELEMENT_FLAG_GUARD guard(value);
    }
    EXPECT_TRUE(value->IsHidden()) << "the saved bit is restored";
    // A guard over no element has to pass through construction and destruction without touching
    // anything.
    ELEMENT_FLAG_GUARD nothing(nullptr);
}

TEST(Interfaceable, TemporaryOwnersElementsTouchNoCluster)
{
    vMEMORY temporary{vMEMORY::TEMPORARY_TAG{}};
    MEMORY memory;
    USER* user = USER::Create(&memory);
    INTERFACEABLE::CLUSTER* cluster = INTERFACEABLE::GetCluster(user);
    {
        // Entered into the cluster by hand, without Attach, so that its destructor runs at the
        // closing brace with a cluster pointer set.
        IFLOAT inTemporary(&temporary);
        *cluster->members.Push() = &inTemporary;
        inTemporary.cluster = cluster;
    }
    EXPECT_EQ(cluster->members.count, 2) << "the destructor left the cluster alone";
    // The second slot now points at an element that has gone out of scope. Cutting the count to 1
    // keeps the cluster's later destruction from reaching it.
    cluster->members.count = 1;
}

TEST(Interfaceable, FreeStandingElementLeavesItsCluster)
{
    // Without an owner the destructor still leaves the cluster: a stale
    // member would dangle.
    PROBE_A* a = PROBE_A::Make(nullptr);
    PROBE_B* b = PROBE_B::Make(nullptr);
    INTERFACEABLE::Attach(a, b, 0);
    ASSERT_NE(a->cluster, nullptr);
    PROBE_B::Free(b);
    // Checked again before the read below: losing one of two members must not destroy the cluster.
    ASSERT_NE(a->cluster, nullptr);
    EXPECT_EQ(a->cluster->members.count, 1);
    PROBE_A::Free(a);
}

TEST(Interfaceable, FindMemory)
{
    MEMORY memory;
    EXPECT_EQ(vMEMORY::FindMemory(&memory), &memory);
    EXPECT_EQ(vMEMORY::FindMemory(nullptr), nullptr);
    // A plain vMEMORY is not a MEMORY itself and finds one only through its owner registry.
    vMEMORY panel;
    EXPECT_EQ(vMEMORY::FindMemory(&panel), nullptr) << "no owner registry";
    OWNER_REGISTRY registry;
    // The registry holds bare addresses under a type identifier, so the address must really belong
    // to an object of that type.
    registry.Insert(MEMORY::kTypeId, reinterpret_cast<uintptr_t>(&memory));
    registry.Insert(panel.GetTypeId(), reinterpret_cast<uintptr_t>(&panel));
    panel.ownerRegistry = &registry;
    EXPECT_EQ(vMEMORY::FindMemory(&panel), &memory);
    EXPECT_EQ(vMEMORY::HasAttached(&panel, &panel), 1);
    EXPECT_EQ(vMEMORY::HasAttached(&panel, &memory), 1);
    EXPECT_EQ(vMEMORY::FindMemoryGui(&panel), nullptr);
    // The registry was declared after the panel and is destroyed before it; clearing the pointer
    // keeps the panel's destructor from meeting a dead registry.
    panel.ownerRegistry = nullptr;
}

} // namespace

namespace {

// The hook is a plain function without a context argument, so it reports through this variable,
// which the test resets before use.
INTERFACEABLE::CLUSTER* g_drawn = nullptr;
void RecordDrawn(void* cluster)
{
    g_drawn = static_cast<INTERFACEABLE::CLUSTER*>(cluster);
}

TEST(Interfaceable, NotifyClusterHookCallsTheClusterTypesDrawer)
{
    MEMORY memory;
    USER* user = USER::Create(&memory);
    TYPE_DESC* clusterType = StaticType(ST_CLUSTER);
    g_drawn = nullptr;
    INTERFACEABLE::NotifyClusterHook(user); // no drawer installed: only the cluster is made
    EXPECT_NE(user->cluster, nullptr);
    EXPECT_EQ(g_drawn, nullptr);
    clusterType->displayHook = RecordDrawn;
    INTERFACEABLE::NotifyClusterHook(user);
    // Taken off before the check, because the descriptor is shared with the other tests and would
    // go on calling this function.
    clusterType->displayHook = nullptr;
    EXPECT_EQ(g_drawn, user->cluster);
}

TEST(Interfaceable, PendingListFollowsTheFlag)
{
    MEMORY memory;
    USER* a = USER::Create(&memory);
    USER* b = USER::Create(&memory);
    INTERFACEABLE::CLUSTER* ca = INTERFACEABLE::GetCluster(a);
    INTERFACEABLE::CLUSTER* cb = INTERFACEABLE::GetCluster(b);
    INTERFACEABLE::CLUSTER::SetPending(ca, 1);
    // The repeated call is intended: setting a flag that is already set must not add a second
    // entry.
    INTERFACEABLE::CLUSTER::SetPending(ca, 1);
    INTERFACEABLE::CLUSTER::SetPending(cb, 1);
    EXPECT_EQ(memory.pendingClusters.count, 2) << "a pending cluster is listed once";
    INTERFACEABLE::CLUSTER::SetPending(ca, 0);
    // Removing the first entry moves the other to index 0, so the list has no gap.
    ASSERT_EQ(memory.pendingClusters.count, 1);
    EXPECT_EQ(memory.pendingClusters[0], cb);
    EXPECT_FALSE(ca->flags & kClusterPending);
    // A destroyed cluster leaves the list.
    INTERFACEABLE::CLUSTER::Remove(cb, b, 1, 0);
    EXPECT_EQ(memory.pendingClusters.count, 0);
}

TEST(Interfaceable, ClustersOfAMemoryWithoutLockGetNoIdentifier)
{
    MEMORY memory;
    memory.internalFlags |= kMemoryNoLock;
    USER* user = USER::Create(&memory);
    // With this identifier the cluster would normally be registered; the memory's flag is what
    // prevents it.
    user->id = 4;
    EXPECT_EQ(INTERFACEABLE::GetCluster(user)->clusterId, -1);
    // Cleared again so that the memory is destroyed in its ordinary state.
    memory.internalFlags &= ~kMemoryNoLock;
}

TEST(Interfaceable, FindByIdAppliesTheDumpShift)
{
    MEMORY memory;
    TYPE_TABLE* table = memory.GetTableFor(StaticType(ST_USER));
    ID_INDEX* index = table->GetIdIndex();
    // With offset 100, identifier 20 is stored as 20 + 100 = 120. Callers go on asking for 20, and
    // the lookup adds the same shift.
    index->lowest = 10;
    index->offset = 100;
    USER* user = USER::Create(&memory);
    index->Insert(user, &user->id, 20); // stored at 120
    EXPECT_EQ(user->id, 120);
    // The lexicon's readers rely on the shift whatever their flag.
    EXPECT_EQ(vMEMORY::FindById(&memory, StaticType(ST_USER), 20, 1), user);
    EXPECT_EQ(vMEMORY::FindById(&memory, StaticType(ST_USER), 20, 0), user);
    // The type selects the table, so the same number finds nothing under another type.
    EXPECT_EQ(vMEMORY::FindById(&memory, StaticType(ST_MEMORY), 20, 1), nullptr);
}

} // namespace
