// Tests of the relation life cycle: truth and power rules, merging of
// opposite truths, ReplaceEnd and SetEnd on held records, reactivation rank,
// deletion leaving no end entry, queueing and the derivation from the
// action model.
#include "graph_fixture.h"
#include "memory/model/access_struct.h"
#include "probe_element.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Null slots in the array are skipped. A concept that is both subject and target of the relation
// counts twice, which the ReplaceEnd test relies on when it expects 2.
int32_t CountEntriesOf(CONCEPT* node, RELATION* relation)
{
    int32_t n = 0;
    for (COMPLETE_RELATION* e : node->relationEnds)
        if (e && e->relation == relation)
            ++n;
    return n;
}

TEST(RelationLife, DeletionLeavesNoEndEntryWhateverTheCreationTime)
{
    GRAPH g;
    CONCEPT* cat = g.Make("cat", 1);
    CONCEPT* eat = g.Make("eat", 0);
    CONCEPT* mouse = g.Make("mouse", 1);
    struct {
        int32_t creationTime;
        const char* what;
    } cases[] = {{0, "creation time 0 (read from a file)"}, {12, "an ordinary relation"}};
    // Both rounds share one graph, so a leftover entry from the first round would also upset the
    // counts of the second.
    for (const auto& c : cases) {
        RELATION* r = CONCEPT::CreateRelation(cat, eat, mouse, nullptr, 1.0f, 0);
        ASSERT_NE(r, nullptr) << c.what;
        // The time is overwritten after creation and before deletion, so that DeleteRelation meets
        // the value under test.
        r->creationTime = c.creationTime;
        EXPECT_EQ(CountEntriesOf(mouse, r), 1) << c.what;
        g.memory.DeleteRelation(r);
        // Only the ends are looked at here, because r must not be read once the relation is
        // deleted. The link concept is checked as well as subject and target, since it holds an
        // end entry too.
        for (CONCEPT* end : {cat, eat, mouse})
            EXPECT_EQ(end->RelationEndCount(), 0) << c.what;
    }
}

// The merged truth is the mean of both truths weighted by cluster weight. The first case gives (1
// * 1 + -1 * 3) / 4 = -0.5 and the third (0.5 * 3 + 1 * 1) / 4 = 0.625. With both weights at zero
// that quotient has no value, so the plain average is expected.
TEST(RelationLife, MergingOppositeTruthsWeighsByClusterWeight)
{
    GRAPH g;
    struct {
        float ownTruth, ownWeight, otherTruth, otherWeight, merged;
    } cases[] = {
        {1.0f, 1.0f, -1.0f, 3.0f, -0.5f},
        {1.0f, 1.0f, -1.0f, 1.0f, 0.0f},
        {0.5f, 3.0f, 1.0f, 1.0f, 0.625f},
        {1.0f, 0.0f, -1.0f, 0.0f, 0.0f}, // no weight on either side: halves
    };
    for (const auto& c : cases) {
        RELATION* own = RELATION::Create(&g.memory);
        RELATION* other = RELATION::Create(&g.memory);
        own->data.SetTruth(c.ownTruth, 1);
        other->data.SetTruth(c.otherTruth, 1);
        // The weights are written straight into the clusters instead of through SetWeight, which
        // would also recompute the power.
        INTERFACEABLE::GetCluster(own)->weight.weight = c.ownWeight;
        INTERFACEABLE::GetCluster(other)->weight.weight = c.otherWeight;
        own->MergeFrom(other);
        EXPECT_FLOAT_EQ(own->data.fTruth, c.merged) << c.ownTruth << " x " << c.otherTruth;
        // The power uses the receiving relation's own weight, not the sum of both, and the size of
        // the merged truth without its sign. In the first case that is (0.1 + 1) * 0.5 = 0.55.
        EXPECT_FLOAT_EQ(own->fPower, (c.ownWeight * 0.1f + 1.0f) * std::fabs(c.merged));
        EXPECT_EQ(own->data.flags & kRelationMerging, 0u) << "the merge bit is cleared";
    }
    // This record is never given a truth, so the 1.0 expected below is the value a new relation
    // starts with.
    RELATION* own = RELATION::Create(&g.memory);
    RELATION* marked = RELATION::Create(&g.memory);
    marked->data.SetTruth(-1.0f, 1);
    marked->data.flags |= kRelationMarked;
    own->MergeFrom(marked);
    EXPECT_FLOAT_EQ(own->data.fTruth, 1.0f) << "nothing merges from a marked record";
    own->MergeFrom(own);
    EXPECT_FLOAT_EQ(own->data.fTruth, 1.0f) << "nor from itself";
}

TEST(RelationLife, ReplaceEnd)
{
    GRAPH g;
    CONCEPT* a = g.Make("A", 1);
    CONCEPT* b = g.Make("B", 1);
    CONCEPT* like = g.Make("like", 0);
    // The same concept is subject and target, so A holds two end entries and one ReplaceEnd call
    // has two ends to change.
    RELATION* r = CONCEPT::CreateRelation(a, like, a, nullptr, 1.0f, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->ReplaceEnd(a, a), -1) << "old equals new";
    EXPECT_EQ(a->RelationEndCount(), 2);
    // Ends are numbered 0 for the subject, 1 for the link and 2 for the target. The answer is the
    // highest index replaced, so a result of 2 does not tell whether the subject changed too.
    EXPECT_EQ(r->ReplaceEnd(a, b), 2) << "both ends replaced, the last index answered";
    EXPECT_EQ(r->data.S, b);
    EXPECT_EQ(r->data.T, b);
    EXPECT_EQ(a->RelationEndCount(), 0);
    EXPECT_EQ(CountEntriesOf(b, r), 2);
    // The entry found by end index must be the one now held at B. A stale cached entry would still
    // lead to A's array.
    EXPECT_EQ(r->FindEndEntry(2)->relation, r) << "the entry cache follows";
    EXPECT_EQ(r->ReplaceEnd(a, b), -1) << "no end equal to the old element";
}

TEST(RelationLife, SetEndThatWouldCloseAnInheritanceCycleDeletesTheRelation)
{
    GRAPH g;
    CONCEPT* animal = g.Make("Animal", 1);
    CONCEPT* dog = g.Make("Dog", 2);
    CONCEPT* rex = g.Make("Rex", 3);
    CONCEPT* cat = g.Make("Cat", 1);
    RELATION* dogLink = g.Parent(dog, animal);
    RELATION* rexLink = g.Parent(rex, dog);
    ASSERT_TRUE(dogLink && rexLink);
    // Moving the target from Animal to Cat must also move the end entry, which is why Animal is
    // expected to end up empty.
    EXPECT_EQ(dogLink->data.SetEnd(2, cat), 1) << "an ordinary change";
    EXPECT_EQ(CONCEPT::IsA(dog, cat), 1);
    EXPECT_EQ(animal->RelationEndCount(), 0);
    // Rex already inherits from Dog, so making Dog inherit from Rex would close the loop Dog, Rex,
    // Dog. The answer -1 means that the relation itself is gone, so dogLink must not be used after
    // this call.
    EXPECT_EQ(dogLink->data.SetEnd(2, rex), -1) << "Rex is a kind of Dog";
    EXPECT_EQ(dog->RelationEndCount(), 1) << "only Rex's relation is left at Dog";
    EXPECT_EQ(cat->RelationEndCount(), 0);
    EXPECT_EQ(CONCEPT::IsA(rex, dog), 1);
}

// The relation's share of the total power is fixed at one half, so the step depends on the energy
// alone. Energy 1 gives a step of 5 and moves rank 8 to 3, while from rank 4 it would pass the
// front and stops at 0.
TEST(RelationLife, ReactivationRank)
{
    struct {
        int64_t energy;
        int32_t rank;
        int32_t expected;
        const char* what;
    } cases[] = {
        {20, 8, 0, "step 100 from rank 8"},
        {0, 8, 8, "no energy"},
        {1, 8, 3, "step 5"},
        {1, 4, 0, "never before the front"},
    };
    for (const auto& c : cases) {
        // Reactivate reorders the array, so each case needs a fresh graph in which the relation at
        // index i also has rank i.
        GRAPH g;
        CONCEPT* k = g.Make("K", 1);
        CONCEPT* has = g.Make("has", 0);
        RELATION* relations[10];
        for (int i = 0; i < 10; ++i) {
            CONCEPT* t = g.Make(("T" + std::to_string(i)).c_str(), 1);
            relations[i] = CONCEPT::CreateRelation(k, has, t, nullptr, 1.0f, 0);
            ASSERT_NE(relations[i], nullptr);
        }
        // The moved relation holds half of the total power.
        k->relationalEnergy = relations[c.rank]->fPower * 2.0f;
        // Cleared so that inheritance adds nothing to the total and the share stays exactly one
        // half.
        k->inheritanceEnergy = 0.0f;
        COMPLETE_RELATION* entry = k->relationEnds[c.rank];
        ASSERT_EQ(entry->relation, relations[c.rank]);
        // The rank is computed before Reactivate moves the entry, and the move must then land on
        // the same rank.
        EXPECT_EQ(COMPLETE_RELATION::ComputeReactivatedRank(entry, c.rank, c.energy), c.expected) << c.what;
        COMPLETE_RELATION::Reactivate(entry, c.energy, 0);
        EXPECT_EQ(k->relationEnds[c.expected], entry) << c.what;
        // Each entry knows its own position, so moving one forward obliges every entry it passes
        // to be renumbered. This loop finds any that kept its old number.
        for (int32_t i = 0; i < k->RelationEndCount(); ++i)
            EXPECT_EQ(k->relationEnds[i]->Position(), i) << c.what << ": position of " << i;
        EXPECT_EQ(k->relationEnds[10], nullptr) << "the terminating null stays last";
        EXPECT_EQ(relations[c.rank]->ReactivationCount(), 1);
        // The count and stamp change even in the case without energy, where the entry stays in
        // place.
        EXPECT_EQ(relations[c.rank]->ReactivationStamp(), g.memory.reactivationCounter);
        // A last argument of 1 resets the relation's record instead of counting one more
        // reactivation.
        COMPLETE_RELATION::Reactivate(entry, 0, 1);
        EXPECT_EQ(relations[c.rank]->ReactivationCount(), 0) << "reset";
    }
    GRAPH g;
    CONCEPT* k = g.Make("K", 1);
    CONCEPT* t = g.Make("T", 1);
    RELATION* r = CONCEPT::CreateRelation(k, g.Make("has", 0), t, nullptr, 1.0f, 0);
    k->relationalEnergy = k->inheritanceEnergy = 0.0f;
    // With a total power of zero there is no share to work out, so the rank passed in comes back
    // unchanged despite an energy of 50.
    EXPECT_EQ(COMPLETE_RELATION::ComputeReactivatedRank(r->FindEndEntry(0), 3, 50), 3) << "no power to share";
}

// The relations the processing hook saw: a visible trace of the processing.
std::vector<const RELATION*> g_ProcessedRelations;

// Installed as the memory's processRelation hook. It notes the relation and hands it back
// unchanged, so a test can look for one relation among those processed.
INTERFACEABLE* CountProcessing(MEMORY* memory, RELATION* relation, int32_t flags)
{
    (void)memory;
    (void)flags;
    g_ProcessedRelations.push_back(relation);
    return relation;
}

// The memory keeps a record only for a relation reactivated since it was
// made or reset, and drops it when the relation goes: a new relation taking
// the freed cell starts with no reactivation.
TEST(RelationLife, ReactivationRecordsFollowTheRelation)
{
    GRAPH g;
    CONCEPT* k = g.Make("K", 1);
    CONCEPT* has = g.Make("has", 0);
    RELATION* kept = CONCEPT::CreateRelation(k, has, g.Make("T0", 1), nullptr, 1.0f, 0);
    RELATION* gone = CONCEPT::CreateRelation(k, has, g.Make("T1", 1), nullptr, 1.0f, 0);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(g.memory.reactivations.Size(), 0) << "made, never reactivated";

    // The steps run in order on the same two relations and build on each other. Interleaving them
    // shows that each relation has its own count while the stamps come from one shared counter.
    struct {
        RELATION* relation;
        int reset;
        int32_t count;
        const char* what;
    } steps[] = {
        {kept, 0, 1, "first reactivation"},
        {gone, 0, 1, "another relation"},
        {kept, 0, 2, "second reactivation"},
        {gone, 1, 0, "reset"},
        {gone, 0, 1, "again after the reset"},
    };
    for (const auto& step : steps) {
        // Energy 0 leaves the rank alone, so these steps exercise only the count and the stamp.
        COMPLETE_RELATION::Reactivate(step.relation->FindEndEntry(0), 0, step.reset);
        EXPECT_EQ(step.relation->ReactivationCount(), step.count) << step.what;
        EXPECT_EQ(step.relation->ReactivationStamp(), step.reset ? 0 : g.memory.reactivationCounter) << step.what;
    }
    // kept is reactivated in the first and third steps. Its stamp of 3 therefore also counts the
    // reactivation of gone in between, unlike its own count of 2.
    EXPECT_EQ(kept->ReactivationStamp(), 3) << "the stamp of its last reactivation";
    // The reset relation counts again because it was reactivated once more in the last step.
    EXPECT_EQ(g.memory.reactivations.Size(), 2);

    g.memory.DeleteRelation(gone);
    EXPECT_EQ(g.memory.reactivations.Size(), 1) << "the deleted relation's record went with it";
    EXPECT_EQ(kept->ReactivationCount(), 2) << "the other record stays";
    RELATION* fresh = CONCEPT::CreateRelation(k, has, g.Make("T2", 1), nullptr, 1.0f, 0);
    ASSERT_NE(fresh, nullptr);
    // The new relation may or may not take the freed cell. The pointer comparison only picks the
    // message, and gone is not dereferenced.
    EXPECT_EQ(fresh->ReactivationCount(), 0) << (fresh == gone ? "in the freed cell" : "in a new cell");
    EXPECT_EQ(fresh->ReactivationStamp(), 0);
}

// Stamping and processing are separate results. Creation flag 0x20 and an unforced transient end
// prevent both, while the no-queueing flag and the pipeline option prevent only the immediate
// processing. Creation flag 0x10 forces processing past the pipeline option and past a transient
// end.
TEST(RelationLife, QueueAfterCreation)
{
    struct {
        int32_t flags;
        uint32_t internalFlags;
        uint32_t options;
        bool transient;
        bool processed;
        const char* what;
    } cases[] = {
        {0, 0, 0, false, true, "processed at once without the pipeline option"},
        {0x20, 0, 0, false, false, "creation flag 0x20: not queued"},
        {0, kMemoryNoQueueing, 0, false, false, "internal flag 0x400: stamped only"},
        {0, 0, kMemoryOptionPipeline, false, false, "left for the pipeline queue"},
        {0x10, 0, kMemoryOptionPipeline, false, true, "forced"},
        {0, kMemoryProcessAtOnce, kMemoryOptionPipeline, false, true, "internal flag 0x2"},
        {0, 0, 0, true, false, "a transient end"},
        {0x10, 0, 0, true, true, "a transient end, forced"},
    };
    for (const auto& c : cases) {
        GRAPH g;
        g.memory.processRelation = CountProcessing;
        g.memory.internalFlags = c.internalFlags;
        g.memory.options = c.options;
        CONCEPT* a = g.Make("a", 1);
        CONCEPT* b = g.Make("b", 1);
        // An id of -1 marks the concept as unregistered. It is set before the relation is made, so
        // the relation has a transient end from the start.
        if (c.transient)
            b->id = -1;
        RELATION* r = g.memory.NewRelation(RELATION_DATA_t(a, g.Make("rel", 0), b, nullptr, 1.0f, 0), 0x80);
        // Making the relation may already have stamped it. Zeroing the stamp and setting the
        // counter to a known 41 ties any later value to the QueueAfterCreation call alone.
        r->versionStamp = 0;
        g.memory.stampCounter = 41;
        EXPECT_EQ(r->QueueAfterCreation(c.flags), r) << c.what;
        const bool processed =
            std::find(g_ProcessedRelations.begin(), g_ProcessedRelations.end(), r) != g_ProcessedRelations.end();
        // The list is global and outlives the graph of each case. Pointers left in it would
        // dangle, and a later relation at the same address would wrongly look processed.
        g_ProcessedRelations.clear();
        EXPECT_EQ(processed, c.processed) << c.what;
        // Without creation flag 0x20 a relation is stamped if its ends are registered or if 0x10
        // forces it. The internal flags and options play no part in this.
        bool stamped = !(c.flags & 0x20) && (!c.transient || (c.flags & 0x10));
        EXPECT_EQ(r->versionStamp, stamped ? 41u : 0u) << c.what;
    }
}

// eat is defined by <Animal, eat, Food>.
struct DEFINITIONS : GRAPH {
    CONCEPT* animal = Make("Animal", 1);
    CONCEPT* food = Make("Food", 1);
    CONCEPT* rex = Make("Rex", 3);
    CONCEPT* bone = Make("Bone", 3);
    CONCEPT* cow = Make("Cow", 3);
    CONCEPT* eat = Make("eat", 1, kConceptAction);
    CONCEPT* devour = Make("devour", 2, kConceptAction);
    CONCEPT* genericAction = Make("Action", 0, kConceptAction);
    RELATION* definition = nullptr;
    RELATION* genericDefinition = nullptr;

    // The member initialisers have already made all the concepts when this body runs. devour gets
    // no face of its own, only a parent, so its definition has to be found through eat.
    DEFINITIONS()
    {
        definition = Face(eat, animal, food);
        genericDefinition = Face(genericAction, nullptr, nullptr);
        Parent(devour, eat);
    }
    // A relation face: the relation joins the concept's cluster.
    RELATION* Face(CONCEPT* node, CONCEPT* s, CONCEPT* t)
    {
        // Null ends are allowed here, and the generic definition is made with neither subject nor
        // target.
        RELATION* face = memory.NewRelation(RELATION_DATA_t(s, node, t, nullptr, 1.0f, 0), 0x80);
        INTERFACEABLE::Attach(node, face, 1);
        return face;
    }
};

TEST(RelationLife, DefiningRelationAndActionModel)
{
    DEFINITIONS g;
    CONCEPT* plain = g.Make("plain", 1);
    CONCEPT* loopA = g.Make("loopA", 2, kConceptAction);
    CONCEPT* loopB = g.Make("loopB", 2, kConceptAction);
    // The two inheritances form the loop loopA, loopB, loopA with no face on the way, so a search
    // that did not notice the loop would never end.
    g.Raw(loopA, g.inherit, loopB, 1.0f);
    g.Raw(loopB, g.inherit, loopA, 1.0f);
    struct {
        CONCEPT* node;
        RELATION* expected;
        const char* what;
    } cases[] = {
        {g.eat, g.definition, "its own face"},
        {g.devour, g.definition, "the face of its action parent"},
        {plain, g.genericDefinition, "without an action parent: that of \"Action\""},
        {loopA, nullptr, "a cycle of faceless actions ends with null"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CONCEPT::GetDefiningRelation(c.node), c.expected) << c.what;
    // No "Action" any more: renamed, and its handle let go of it.
    g.genericAction->SetName("Plain");
    // The handle keeps its own pointer to the concept, which renaming does not touch. It is taken
    // out of the cluster and then cleared by hand, and the assertion below confirms that the
    // lookup really fails.
    ACCESS_STRUCT_t* action = g.memory.accesses[AX_Action];
    INTERFACEABLE::CLUSTER::Remove(action->cluster, action, 0, 0);
    action->element = nullptr;
    ASSERT_EQ(g.memory.GetAccessConcept(AX_Action), nullptr);
    EXPECT_EQ(CONCEPT::GetDefiningRelation(plain), nullptr) << "no \"Action\" to fall back on";

    RELATION* r = g.memory.NewRelation(RELATION_DATA_t(g.rex, g.devour, g.bone, nullptr, 1.0f, 0), 0x80);
    // The link devour has no face, so the model comes from its parent eat. This still works with
    // the Action concept gone, because the fallback is not reached.
    EXPECT_EQ(r->GetActionModel(), g.definition);
}

// The new relation is matched end by end with its action model. <Rex, eat, Bone> against <Animal,
// eat, Food> makes Rex a child of Animal and Bone a child of Food.
TEST(RelationLife, AfterCreationMakesTheEndsChildrenOfTheModelEnds)
{
    DEFINITIONS g;
    RELATION* r = CONCEPT::CreateRelation(g.rex, g.eat, g.bone, nullptr, 1.0f, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(CONCEPT::IsA(g.rex, g.animal), 1);
    EXPECT_EQ(CONCEPT::IsA(g.bone, g.food), 1);
    ASSERT_EQ(g.CountParentRelations(g.bone, g.food), 1);
    RELATION* derived = nullptr;
    for (COMPLETE_RELATION* e : g.bone->relationEnds)
        if (e && e->relation && e->relation->data.IsInheritance(g.bone, g.food))
            derived = e->relation;
    EXPECT_FLOAT_EQ(INTERFACEABLE::GetWeight(derived), 0.5f);
    EXPECT_TRUE(derived->data.flags == kRelationHeld) << "creation flag 0x20 leaves the record flags alone";
    // Saved before the second creation, so that a reinforced relation can be told from one left
    // alone.
    uint32_t stamp = derived->versionStamp;

    // The same relation is created again on purpose. The derived inheritance must be found and
    // strengthened, because a second copy would raise the parent count to 2.
    CONCEPT::CreateRelation(g.rex, g.eat, g.bone, nullptr, 1.0f, 0);
    EXPECT_EQ(g.CountParentRelations(g.bone, g.food), 1) << "reinforced, not made twice";
    EXPECT_GT(derived->versionStamp, stamp) << "stamped again";
    // Level 1 then weight 0.5: the weight rule folds the level into weight 1.
    EXPECT_FLOAT_EQ(INTERFACEABLE::GetWeight(derived), 1.0f);

    // Not positive: only the subject's inheritance, and only when the targets agree.
    CONCEPT* stone = g.Make("Stone", 3);
    // Stone is not the model's target Food, so the negative relation says nothing about whether
    // Cow is an Animal.
    CONCEPT::CreateRelation(g.cow, g.eat, stone, nullptr, -1.0f, 0);
    EXPECT_EQ(g.CountParentRelations(g.cow, g.animal), 0) << "another target";
    // Here the target is Food itself, so the subject's inheritance is derived even though the
    // truth is negative.
    CONCEPT::CreateRelation(g.cow, g.eat, g.food, nullptr, -1.0f, 0);
    EXPECT_EQ(g.CountParentRelations(g.cow, g.animal), 1);
    EXPECT_EQ(g.CountParentRelations(stone, g.food), 0);

    // Creation flag 0x80 and internal flag 0x20 derive nothing.
    CONCEPT* meat = g.Make("Meat", 3);
    CONCEPT::CreateRelation(g.rex, g.eat, meat, nullptr, 1.0f, 0x80);
    // Set only after Meat has been tried, so that each of the two ways to prevent derivation is
    // tested alone on its own concept.
    g.memory.internalFlags |= kMemoryNoDerivation;
    CONCEPT* fruit = g.Make("Fruit", 3);
    CONCEPT::CreateRelation(g.rex, g.eat, fruit, nullptr, 1.0f, 0);
    EXPECT_EQ(g.CountParentRelations(meat, g.food) + g.CountParentRelations(fruit, g.food), 0);
}

TEST(RelationLife, TruthPropagatesToTheFaceParents)
{
    DEFINITIONS g;
    // devour's face relation: its truth passes to devour's parent relation.
    RELATION* face = g.Face(g.devour, g.rex, g.bone);
    // The fixture's Parent call gave devour its first relation, so the inheritance is expected at
    // index 0. The assertion below guards that assumption.
    RELATION* parentLink = g.devour->relationEnds[0]->relation;
    ASSERT_TRUE(parentLink->data.IsInheritance(g.devour, g.eat));
    face->data.SetTruthPropagated(-0.5f);
    EXPECT_FLOAT_EQ(parentLink->data.fTruth, -0.5f);
    // A second argument of 0 changes this relation only, so the parent relation must keep the -0.5
    // it received before.
    face->data.SetTruth(0.25f, 0);
    EXPECT_FLOAT_EQ(parentLink->data.fTruth, -0.5f) << "without propagation";
}

// First has Dog at 0.4 and Animal at 0.5. Animal is itself a parent of Dog, so the weaker but more
// specific Dog stays. Second has Animal at 0.4 and Pet at 0.5, which are unrelated, so the
// stronger Pet wins.
TEST(RelationLife, MainAndEffectiveParent)
{
    GRAPH g;
    CONCEPT* animal = g.Make("Animal", 1);
    CONCEPT* dog = g.Make("Dog", 2);
    CONCEPT* pet = g.Make("Pet", 1);
    g.Parent(dog, animal);
    CONCEPT* first = g.Make("First", 3);
    CONCEPT* second = g.Make("Second", 3);
    RELATION* a1 = g.Parent(first, dog, 0.4f);
    RELATION* a2 = g.Parent(first, animal, 0.5f);
    RELATION* b1 = g.Parent(second, animal, 0.4f);
    RELATION* b2 = g.Parent(second, pet, 0.5f);
    ASSERT_TRUE(a1 && a2 && b1 && b2);
    EXPECT_EQ(CONCEPT::GetMainParent(first).parent, dog) << "a more general parent never replaces a specific one";
    EXPECT_EQ(CONCEPT::GetMainParent(first).entry->relation, a1);
    EXPECT_EQ(CONCEPT::GetMainParent(second).parent, pet) << "a stronger unrelated parent does";
    // A concept without a parent gets the shared end entry, not null, so a caller cannot detect
    // the absence of a parent with a null test.
    EXPECT_EQ(CONCEPT::GetMainParent(animal).entry, SharedEndEntry());
    EXPECT_EQ(CONCEPT::GetEffectiveParent(first), dog);

    // A relation concept of truth 0 with two parent relations of truth 0 and power 0: the later one.
    CONCEPT* face = g.Make("Face", 3);
    RELATION* faceRelation = g.memory.NewRelation(RELATION_DATA_t(dog, face, pet, nullptr, 0.0f, 0), 0x80);
    INTERFACEABLE::Attach(face, faceRelation, 1);
    // Both parent relations tie at truth 0 and power 0, so only their order can decide between
    // them.
    g.Raw(face, g.inherit, animal, 0.0f);
    g.Raw(face, g.inherit, pet, 0.0f);
    EXPECT_EQ(CONCEPT::GetEffectiveParent(face), pet);
}

// The cases run in order on the same concepts and the weights carry over. At 3 the relation lifts
// A to 3 and leaves B at 6, at 2 it lowers neither, and at 8 it lifts both.
TEST(RelationLife, WeightChangeRaisesLighterEnds)
{
    GRAPH g;
    CONCEPT* a = g.Make("A", 1);
    CONCEPT* b = g.Make("B", 1);
    CONCEPT* likes = g.Make("likes", 0);
    RELATION* r = CONCEPT::CreateRelation(a, likes, b, nullptr, 0.5f, 0);
    INTERFACEABLE::SetWeight(b, 6.0f);
    struct {
        float relationWeight;
        float a, b;
    } cases[] = {{3.0f, 3.0f, 6.0f}, {2.0f, 3.0f, 6.0f}, {8.0f, 8.0f, 8.0f}};
    for (const auto& c : cases) {
        INTERFACEABLE::SetWeight(r, c.relationWeight);
        // The power follows each weight change. Weight 3 with truth 0.5 gives 1.3 * 0.5 = 0.65.
        EXPECT_FLOAT_EQ(r->fPower, (c.relationWeight * 0.1f + 1.0f) * 0.5f) << c.relationWeight;
        EXPECT_FLOAT_EQ(INTERFACEABLE::GetWeight(a), c.a) << c.relationWeight;
        EXPECT_FLOAT_EQ(INTERFACEABLE::GetWeight(b), c.b) << c.relationWeight;
    }
    // A null truth changes nothing.
    r->data.SetTruth(0.0f, 0);
    // Read after the truth is set to zero, so that the comparison covers only the weight change
    // that follows.
    float power = r->fPower;
    INTERFACEABLE::SetWeight(r, 20.0f);
    EXPECT_FLOAT_EQ(r->fPower, power);
    EXPECT_FLOAT_EQ(INTERFACEABLE::GetWeight(a), 8.0f);
}

TEST(RelationLife, AConceptFaceJoiningTheClusterBecomesTheLink)
{
    GRAPH g;
    CONCEPT* a = g.Make("A", 1);
    CONCEPT* b = g.Make("B", 1);
    CONCEPT* likes = g.Make("likes", 0);
    CONCEPT* face = g.Make("A likes B", 2);
    RELATION* r = CONCEPT::CreateRelation(a, likes, b, nullptr, 1.0f, 0);
    // Joining the cluster is enough to replace the link, with no call to SetEnd. The relation's
    // end entry has to move with it from likes to the face.
    INTERFACEABLE::Attach(face, r, 1);
    EXPECT_EQ(r->data.L, face);
    EXPECT_EQ(likes->RelationEndCount(), 0) << "the former link lets go of its end entry";
    EXPECT_EQ(CountEntriesOf(face, r), 1);
}

TEST(RelationLife, BareReflexiveInheritanceIsAbsorbedOrDeleted)
{
    GRAPH g;
    CONCEPT* parent = g.Make("P", 1);
    CONCEPT* child = g.Make("A", 2);
    CONCEPT* lonely = g.Make("L", 2);
    RELATION* parentLink = g.Parent(child, parent, 0.5f);
    // Counted after the parent relation was made, so the number includes that relation's own entry
    // at the link.
    int32_t inheritEnds = g.inherit->RelationEndCount();
    struct {
        CONCEPT* node;
        int32_t endsAfter;
        const char* what;
    } cases[] = {{child, 1, "absorbed by the strongest parent relation"}, {lonely, 0, "deleted: no parent"}};
    for (const auto& c : cases) {
        // The relation does not survive its creation in either case, so creation answers null and
        // a caller must be ready for that.
        EXPECT_EQ(g.Raw(c.node, g.inherit, c.node, -1.0f), nullptr) << c.what;
        EXPECT_EQ(c.node->RelationEndCount(), c.endsAfter) << c.what;
        EXPECT_EQ(g.inherit->RelationEndCount(), inheritEnds) << c.what << ": no entry left at the link";
    }
    EXPECT_FLOAT_EQ(parentLink->data.fTruth, 0.5f) << "a marked record merges nothing";
}

// Keep ends with three relations, namely its own to Z, the incoming one from W and the inheritance
// from P. Other's relation to Z would duplicate Keep's once its subject moved, so the two become
// one and Z keeps a single entry.
TEST(RelationLife, ConceptMergeMovesTheRelations)
{
    GRAPH g;
    CONCEPT* parent = g.Make("P", 1);
    CONCEPT* keep = g.Make("Keep", 2);
    CONCEPT* other = g.Make("Other", 2);
    CONCEPT* z = g.Make("Z", 1);
    CONCEPT* w = g.Make("W", 1);
    CONCEPT* likes = g.Make("likes", 0);
    CONCEPT::CreateRelation(keep, likes, z, nullptr, 1.0f, 0);
    CONCEPT::CreateRelation(other, likes, z, nullptr, 1.0f, 0);
    RELATION* incoming = CONCEPT::CreateRelation(w, likes, other, nullptr, 1.0f, 0);
    g.Parent(other, parent);
    // Set on the concept being absorbed, so finding 7 on Keep afterwards proves that the value was
    // carried over.
    other->mergeValue = 7;
    // The first argument is the concept that survives, and the relations of the second move to it.
    INTERFACEABLE::Attach(keep, other, 1);
    EXPECT_EQ(incoming->data.T, keep);
    EXPECT_EQ(CONCEPT::IsA(keep, parent), 1) << "the parent relation moved";
    EXPECT_EQ(z->RelationEndCount(), 1) << "the duplicate folded";
    EXPECT_EQ(keep->RelationEndCount(), 3);
    EXPECT_EQ(keep->mergeValue, 7u);
}

TEST(RelationLife, ScopedRelationLeavesAFullArrayUntouched)
{
    GRAPH g;
    CONCEPT* k = g.Make("K", 1);
    CONCEPT* has = g.Make("has", 0);
    for (int i = 0; i < 4; ++i)
        CONCEPT::CreateRelation(k, has, g.Make(("T" + std::to_string(i)).c_str(), 1), nullptr, 1.0f, 0);
    // The test needs an array with no room left, so that a fifth entry cannot fit in the existing
    // storage. With a spare slot the checks below would prove nothing about growth.
    ASSERT_EQ(k->relationEnds.count, k->relationEnds.capacity) << "exactly full";
    END_RECORD_REF* storage = k->relationEnds.data;
    // A copy of the entry pointers taken by value, to be compared with the storage during and
    // after the scope.
    std::vector<COMPLETE_RELATION*> before(storage, storage + k->relationEnds.count);
    {
        // The inner braces set how long the temporary relation lives. When the scope object is
        // destroyed, the concept must return to its former array and count.
        RELATION_SCOPE scope(k, has, g.Make("extra", 1), nullptr, 0.5f);
        ASSERT_NE(scope.relation, nullptr);
        EXPECT_FLOAT_EQ(scope.relation->data.fTruth, 0.5f) << "the record's own truth";
        EXPECT_EQ(k->RelationEndCount(), 5);
        EXPECT_NE(k->relationEnds.data, storage) << "the concept works on a copy";
        EXPECT_EQ(std::vector<COMPLETE_RELATION*>(storage, storage + before.size()), before)
            << "the former storage is untouched";
    }
    EXPECT_EQ(k->relationEnds.data, storage);
    EXPECT_EQ(std::vector<COMPLETE_RELATION*>(storage, storage + k->relationEnds.count), before);
    EXPECT_EQ(k->RelationEndCount(), 4);
}

// A record counts as generic when each of its ends is a class, meaning that it has an instance
// level above 0 or a child. Rex has neither, so one such end is enough to make the answer false.
TEST(RelationLife, RecordHelpers)
{
    GRAPH g;
    CONCEPT* animal = g.Make("Animal", 1);
    CONCEPT* dog = g.Make("Dog", 2);
    CONCEPT* rex = g.Make("Rex", 3);
    CONCEPT* eats = g.Make("eats", 1);
    CONCEPT* devours = g.Make("devours", 2);
    CONCEPT* meal = g.Make("Meal", 2);
    g.Parent(dog, animal);
    g.Parent(rex, dog);
    g.Parent(devours, eats);
    INTERFACEABLE::SetInstanceLevel(dog, 1, 1);
    INTERFACEABLE::SetInstanceLevel(animal, 2, 1);
    INTERFACEABLE::SetInstanceLevel(eats, 1, 1);
    struct {
        RELATION_DATA_t record;
        bool generic;
        const char* what;
    } cases[] = {
        {{dog, eats, animal, nullptr, 1.0f, 0}, true, "classes only"},
        {{rex, eats, animal, nullptr, 1.0f, 0}, false, "Rex: level 0 and no child"},
        {{animal, eats, dog, nullptr, 1.0f, 0}, true, "Dog has a child"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.record.IsGeneric(), c.generic) << c.what;
    RELATION_DATA_t record(rex, eats, dog, nullptr, 1.0f, 0);
    // Rex qualifies as an Animal through Dog, so indirect inheritance counts. The two calls below
    // answer null, one because Dog is no kind of Rex and the other because 3 is not an end index.
    EXPECT_EQ(record.GetEndIfA(animal, 0), rex);
    EXPECT_EQ(record.GetEndIfA(rex, 2), nullptr);
    EXPECT_EQ(record.GetEndIfA(animal, 3), nullptr);
    // <Dog, eats, Meal> where Meal, a kind of eats, is the face of <Rex, devours, Animal>
    // (and so becomes that relation's link).
    g.Parent(meal, eats);
    RELATION* definition = g.memory.NewRelation(RELATION_DATA_t(rex, devours, animal, nullptr, 1.0f, 0), 0x80);
    INTERFACEABLE::Attach(meal, definition, 1);
    ASSERT_EQ(definition->data.L, meal);
    RELATION_DATA_t viaFace(dog, eats, meal, nullptr, -0.5f, 0);
    // Rex is a kind of Dog, so the ends of the face's relation can replace the more general ones.
    // <Dog, eats, Meal> becomes <Rex, Meal, Animal>, while the record keeps its own truth of -0.5.
    viaFace.FillFromFaceDefinition();
    EXPECT_TRUE(viaFace.SameEnds(RELATION_DATA_t(rex, meal, animal, nullptr, 1.0f, 0)));
    EXPECT_FLOAT_EQ(viaFace.fTruth, -0.5f);
    RELATION_DATA_t unrelated(g.Make("Stone", 1), eats, meal, nullptr, 1.0f, 0);
    unrelated.FillFromFaceDefinition();
    EXPECT_EQ(unrelated.T, meal) << "Rex is no kind of Stone: unchanged";
    // The truth passed here takes the place of the record's own 1.0 in the relation that is made.
    RELATION* made = record.CreateRelation(0, 0.25f);
    ASSERT_NE(made, nullptr);
    EXPECT_FLOAT_EQ(made->data.fTruth, 0.25f);
}

// Deleting an inheritance of positive truth tells the child's attachment which parent attachment
// it lost. With a negative truth the child was not a kind of the parent, so there is nothing to
// tell.
TEST(RelationLife, RemovedInheritanceIsToldToTheAttachments)
{
    struct {
        float truth;
        bool told;
    } cases[] = {{1.0f, true}, {-1.0f, false}};
    for (const auto& c : cases) {
        GRAPH g;
        CONCEPT* child = g.Make("Child", 2);
        CONCEPT* parent = g.Make("Parent", 1);
        PROBE_A* childPart = PROBE_A::Make(&g.memory);
        PROBE_A* parentPart = PROBE_A::Make(&g.memory);
        INTERFACEABLE::Attach(child, childPart, 1);
        INTERFACEABLE::Attach(parent, parentPart, 1);
        RELATION* link = g.Parent(child, parent, c.truth);
        ASSERT_NE(link, nullptr);
        g.memory.DeleteRelation(link);
        EXPECT_EQ(childPart->lastDetached, c.told ? parentPart : nullptr) << c.truth;
        EXPECT_EQ(parentPart->lastDetached, nullptr) << "the parent side is not told";
        // The probes were made in this graph's memory, so they are freed before the graph goes out
        // of scope at the end of the round.
        PROBE_A::Free(childPart);
        PROBE_A::Free(parentPart);
    }
}

} // namespace
