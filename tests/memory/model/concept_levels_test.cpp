// Tests of the values a concept derives from the inheritance graph:
// categories with the built-in table and the action rule, level propagation,
// energy sums and owner knowledge.
#include "graph_fixture.h"
#include "memory/model/access_struct.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Creates a concept in the fixture's memory and enters it in the id index under an id the test
// picks. Insert is handed the address of c->id together with the id, and the first test asserts
// that the field holds the wanted id afterwards. The built-in category table goes by id, so a test
// that needs a certain row, or needs to keep clear of the table, makes its concept here.
CONCEPT* WithId(GRAPH& g, int32_t id)
{
    CONCEPT* c = CONCEPT::Create(&g.memory);
    g.memory.GetTableFor(StaticType(ST_CONCEPT))->GetIdIndex()->Insert(c, &c->id, id);
    return c;
}

TEST(ConceptCategories, BuiltInIdsAndTheFrozenBit)
{
    GRAPH g;
    struct {
        int32_t id;
        uint32_t expected;
    } cases[] = {{9, 0x1A0}, {12, 0x22A0}, {13, 0x2}, {24, 0x60}, {48, 0x1}, {174, 0x4}, {1198, 0x8000}, {500, 0}};
    for (const auto& c : cases) {
        CONCEPT* node = WithId(g, c.id);
        ASSERT_EQ(node->id, c.id);
        node->conceptFlags = 0x4000; // a stale category
        // The recomputation has to rebuild the low 16 bits, not just add to them: 0x4000 is in
        // none of the expected values, so a version that only ORed the table's bits in would fail
        // every row, 500 with its expected 0 included.
        CONCEPT::RecomputeInheritedFlags(node);
        EXPECT_EQ(node->conceptFlags & 0xFFFF, c.expected) << c.id;
    }
    CONCEPT* frozen = WithId(g, 9);
    CONCEPT* tagged = g.Make("Tagged", 0, 0x1);
    // The 0x4001 expected below is the 0x4000 set here plus the 0x1 of Tagged. None of the 0x1A0
    // bits that the table above expects for id 9 may appear, so the frozen bit has to keep the
    // built-in row out while still letting a parent's categories in.
    frozen->conceptFlags = kConceptFrozen | 0x4000;
    g.Parent(frozen, tagged);
    EXPECT_EQ(frozen->conceptFlags & 0xFFFF, 0x4001u) << "frozen: its own low bits kept, the parent's added";
}

TEST(ConceptCategories, InheritanceAndTheActionRule)
{
    GRAPH g;
    CONCEPT* action = g.Make("Act", 0, kConceptAction);
    CONCEPT* thing = g.Make("Thing", 0, 0x4);
    CONCEPT* notAction = g.Make("NotAct", 0, kConceptAction | kConceptNotAction);
    // Each row makes a fresh child under one parent. A negative truth toward Thing passes on none
    // of its 0x4 and leaves just the negative-parent mark, while toward Act the 0x60 still arrives
    // beside that mark. In the last row the parent carries both 0x20 and 0x2, and the child ends
    // with 0x2 alone.
    struct {
        CONCEPT* parent;
        float truth;
        uint32_t childFlags;
        uint32_t expected;
        const char* what;
    } cases[] = {
        {action, 1.0f, 0, 0x60, "an action parent: 0x20 and the action rule's 0x40"},
        {action, 1.0f, kConceptRoot, 0x20, "a root child: no 0x40"},
        {thing, -1.0f, 0, kConceptNegativeParent, "negative toward a non-action: 0x8 only"},
        {action, -1.0f, 0, 0x60 | kConceptNegativeParent, "negative toward an action: its categories and 0x8"},
        {notAction, 1.0f, 0, kConceptNotAction, "0x2 takes 0x20 away"},
    };
    for (const auto& c : cases) {
        CONCEPT* child = g.Make("Child", 1, c.childFlags);
        // No recomputation is asked for between this relation and the check, so making the
        // relation must itself bring the child's categories up to date.
        g.Raw(child, g.inherit, c.parent, c.truth);
        EXPECT_EQ(child->conceptFlags & 0xFFFF, c.expected) << c.what;
    }
    // A change reaches the children.
    CONCEPT* mid = g.Make("Mid", 1);
    // Leaf goes under Mid before Mid has any category. When Mid then gets Thing as its parent, the
    // 0x4 has to travel two steps, Thing to Mid to Leaf, although the call names only Mid and
    // Thing.
    CONCEPT* leaf = g.Make("Leaf", 2);
    g.Parent(leaf, mid);
    EXPECT_EQ(leaf->conceptFlags & 0x4, 0u);
    g.Parent(mid, thing);
    EXPECT_EQ(leaf->conceptFlags & 0x4, 0x4u) << "passed down";
}

// A child's categories after a change of its one parent relation toward a
// parent of category 0x4, without a recomputation asked: what it gave goes
// with it, what replaces it comes.
TEST(ConceptCategories, AParentRelationChangedOrGoneTakesWhatItGave)
{
    GRAPH g;
    CONCEPT* thing = g.Make("Thing", 0, 0x4);
    CONCEPT* other = g.Make("Other", 0, 0x2000);
    CONCEPT* plainLink = g.Make("plainLink", 0);
    // Ids of no built-in categories.
    int32_t nextId = 90001;
    // Takes id 90001 and stays without relations until the last row moves one onto it. The
    // children of the five rows take 90002 to 90006.
    CONCEPT* heir = WithId(g, nextId++);
    struct {
        const char* what;
        // The change is a callable because the rows act on different objects: the memory, the
        // relation's truth, or one of its ends. In SetEnd the index 0 is the subject, 1 the link
        // and 2 the target.
        std::function<void(RELATION*)> change;
        uint32_t expected;
    } cases[] = {
        {"deleted", [&](RELATION* r) { g.memory.DeleteRelation(r); }, 0},
        {"its truth set below zero", [](RELATION* r) { r->data.SetTruth(-1.0f, 1); }, kConceptNegativeParent},
        {"its target replaced", [&](RELATION* r) { r->data.SetEnd(2, other); }, 0x2000},
        {"its link replaced by a plain link", [&](RELATION* r) { r->data.SetEnd(1, plainLink); }, 0},
        {"its subject replaced", [&](RELATION* r) { r->data.SetEnd(0, heir); }, 0},
    };
    for (const auto& c : cases) {
        CONCEPT* child = WithId(g, nextId++);
        RELATION* r = g.Raw(child, g.inherit, thing);
        // Shows that the 0x4 really came through this relation. Without it, the rows that expect 0
        // would also pass for a child that never received anything.
        ASSERT_EQ(child->conceptFlags & 0xFFFF, 0x4u) << c.what;
        c.change(r);
        EXPECT_EQ(child->conceptFlags & 0xFFFF, c.expected) << c.what;
    }
    // Checks the other half of the last row: the relation left its child with 0 and now gives
    // Thing's 0x4 to its new subject.
    EXPECT_EQ(heir->conceptFlags & 0xFFFF, 0x4u) << "the new subject takes the categories";
}

TEST(ConceptLevels, AddingAParentRaisesTheDescendants)
{
    GRAPH g;
    CONCEPT* high = g.Make("High", 4);
    CONCEPT* child = g.Make("Child", 2);
    CONCEPT* grandchild = g.Make("Grandchild", 3);
    CONCEPT* deep = g.Make("Deep", 9);
    CONCEPT* even = g.Make("Even", 5); // at the level its parent rises to
    // The lower relations are made first, while Child is still at 2, so that the last call has a
    // whole subtree to raise. High is at 4, so Child goes to 5 and Grandchild from 3 to 6. Deep is
    // already above the 7 it would need and stays at 9. Even sits at 5, level with its risen
    // parent, and must go to 6.
    g.Parent(grandchild, child);
    g.Parent(deep, grandchild);
    g.Parent(even, child);
    g.Parent(child, high);
    struct {
        CONCEPT* node;
        uint16_t level;
    } cases[] = {{child, 5}, {grandchild, 6}, {deep, 9}, {high, 4}, {even, 6}};
    for (const auto& c : cases)
        EXPECT_EQ(c.node->level, c.level) << INTERFACEABLE::GetName(c.node);
    EXPECT_GE(g.memory.highestLevel, 6);
    // Levels only rise.
    CONCEPT::RemoveParent(child, high, nullptr);
    // Child started at 2 and rose to 5 because of High. Taking High away does not bring the 2
    // back.
    EXPECT_EQ(child->level, 5);
}

TEST(ConceptLevels, ACycleInDataEnds)
{
    GRAPH g;
    CONCEPT* a = g.Make("A", 1);
    CONCEPT* b = g.Make("B", 1);
    // With A under B and B under A, each would have to be a level above the other, which no pair
    // of levels satisfies. The test therefore fixes no final levels and asks only that the sum
    // rose above the initial 1 + 1.
    g.Raw(a, g.inherit, b, 1.0f);
    g.Raw(b, g.inherit, a, 1.0f); // the propagation climbs the loop until its bound
    EXPECT_GT(a->level + b->level, 2);
    CONCEPT::RecomputeInheritedFlags(a);
    SUCCEED() << "both walks returned";
}

TEST(ConceptEnergies, SumsFollowRelations)
{
    GRAPH g;
    CONCEPT* node = g.Make("Node", 2);
    CONCEPT* parent = g.Make("Parent", 1);
    CONCEPT* likes = g.Make("likes", 0);
    RELATION* parentLink = g.Parent(node, parent, 0.5f);
    RELATION* one = CONCEPT::CreateRelation(node, likes, g.Make("X", 1), nullptr, 1.0f, 0);
    RELATION* two = CONCEPT::CreateRelation(node, likes, g.Make("Y", 1), nullptr, 1.0f, 0);
    // Changes the weight after the relation was counted, so the sums of both Node and likes must
    // follow a weight change and not just a creation.
    INTERFACEABLE::SetWeight(two, 3.0f);
    EXPECT_FLOAT_EQ(node->inheritanceEnergy, parentLink->fPower);
    EXPECT_FLOAT_EQ(node->relationalEnergy, one->fPower + two->fPower);
    EXPECT_FLOAT_EQ(parent->inheritanceEnergy + parent->relationalEnergy, 0.0f) << "a parent's end does not count";
    EXPECT_FLOAT_EQ(likes->relationalEnergy, one->fPower + two->fPower) << "a link without relation face counts what it links";
    EXPECT_FALSE(CONCEPT::RecomputeEnergies(node)) << "the incremental sums agree with a full recomputation";
    one->data.SetTruthPropagated(0.25f);
    EXPECT_FLOAT_EQ(node->relationalEnergy, one->fPower + two->fPower) << "a truth change";
    // Taken before the deletion: once two is gone, the power of one is all that Node's relational
    // sum should still hold.
    float left = one->fPower;
    g.memory.DeleteRelation(two);
    EXPECT_NEAR(node->relationalEnergy, left, 1e-6);
    CONCEPT::RecomputeEnergies(node); // rounding of the subtraction aside, nothing moves
    EXPECT_NEAR(node->relationalEnergy, left, 1e-6);
    EXPECT_NEAR(node->inheritanceEnergy, parentLink->fPower, 1e-6);

    parent->relationalEnergy = 2.0f;
    CONCEPT* grand = g.Make("Grand", 0);
    g.Parent(parent, grand);
    // Set after the parent link was made, so the sum has three known parts: 2 set on Parent,
    // Parent's own inheritance energy from its link to Grand, and 1 set on Grand.
    grand->relationalEnergy = 1.0f;
    EXPECT_NEAR(CONCEPT::ComputeEnergy(node, 1), 2.0f + parent->inheritanceEnergy + 1.0f, 1e-6)
        << "the sums of the ancestors";
    grand->relationalEnergy = 100.0f;
    // With 0 as second argument the 100 just written must not show: the answer is still built on 2
    // + 1, as stored by the call before. That call must therefore come first.
    EXPECT_NEAR(CONCEPT::ComputeEnergy(node, 0), 3.0f + parent->inheritanceEnergy, 1e-6) << "not asked: the stored value";
}

TEST(ConceptOwnerKnowledge, UnknownToOwner)
{
    GRAPH g;
    CONCEPT* owner = g.Make("Owner", 0);
    CONCEPT* knows = g.Make("knowledgeAction", 0);
    // Owner and knowledgeAction must exist before this call, since the assertion after it expects
    // the access to have found the concept by that name.
    INTERFACEABLE::Attach(owner, g.memory.ownerAccess, 1); // the owner access is bound by attachment
    ASSERT_EQ(g.memory.GetAccessConcept(AX_knowledgeAction), knows);
    CONCEPT* topic = g.Make("Topic", 2);
    CONCEPT* child = g.Make("Child", 3);
    g.Parent(child, topic);
    EXPECT_EQ(CONCEPT::FindUnknownRelative(child), nullptr);
    // The mark is a relation of truth -1 and counts as one more end on Topic: one end from Child's
    // parent link and one from this, hence 2 below and 1 after it is withdrawn. Child gets no mark
    // of its own, yet the search from it answers Topic.
    RELATION* unknown = CONCEPT::SetUnknownToOwner(topic, 1);
    ASSERT_NE(unknown, nullptr);
    EXPECT_FLOAT_EQ(unknown->data.fTruth, -1.0f);
    EXPECT_EQ(CONCEPT::SetUnknownToOwner(topic, 1), unknown) << "one relation";
    EXPECT_EQ(topic->RelationEndCount(), 2);
    EXPECT_EQ(CONCEPT::FindUnknownRelative(child), topic);
    EXPECT_EQ(CONCEPT::SetUnknownToOwner(topic, 0), nullptr);
    EXPECT_EQ(topic->RelationEndCount(), 1) << "deleted";
    RELATION* known = CONCEPT::CreateRelation(owner, knows, child, nullptr, 1.0f, 0);
    EXPECT_EQ(child->ownerKnowledge, known) << "noted at creation";
    // Child keeps a direct pointer to this relation in ownerKnowledge, so the deletion has to
    // clear that field as well as the relation ends.
    g.memory.DeleteRelation(known);
    EXPECT_EQ(child->ownerKnowledge, nullptr) << "no field left pointing at a deleted relation";
}

} // namespace
