// Tests of the concept queries: the main parent's specificity rule, the best
// relation toward a class and the related element (found or made), the
// latest child and descendant with the descendant fold, the semantic
// distance, the weighted relation match and the touch of a parent relation.
#include "graph_fixture.h"
#include "memory/model/riter.h"
#include "memory/model/similarity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Thing <- Animal <- Dog; Rex is a Dog; a link "has" between concepts.
struct ZOO : GRAPH {
    CONCEPT* thing = Make("Thing", 1);
    CONCEPT* animal = Make("Animal", 2);
    CONCEPT* dog = Make("Dog", 3);
    CONCEPT* has = Make("has", 0);
    CONCEPT* owner = Make("Owner", 1);

    ZOO()
    {
        Parent(animal, thing);
        Parent(dog, animal);
    }

    int32_t Ends(CONCEPT* c) { return c->RelationEndCount(); }
};

TEST(ConceptQueries, MainParentKeepsTheMoreSpecific)
{
    struct {
        bool dogFirst;
        const char* expected;
    } cases[] = {
        {true, "Dog"},     // Animal's higher power does not replace the more specific Dog
        {false, "Animal"}, // Dog's lower power does not replace Animal
    };
    for (const auto& c : cases) {
        ZOO g;
        CONCEPT* rex = g.Make("Rex", 4);
        RELATION* first = g.Parent(rex, c.dogFirst ? g.dog : g.animal);
        RELATION* second = g.Parent(rex, c.dogFirst ? g.animal : g.dog);
        ASSERT_TRUE(first && second);
        (c.dogFirst ? first : second)->fPower = 0.4f;
        (c.dogFirst ? second : first)->fPower = 0.5f;
        EXPECT_EQ(NameOf(CONCEPT::GetMainParent(rex).parent), c.expected) << "Dog first: " << c.dogFirst;
    }
}

TEST(ConceptQueries, BestRelationToAClass)
{
    ZOO g;
    CONCEPT* rex = g.Make("Rex", 4);
    g.Parent(rex, g.dog);
    RELATION_DATA_t none = CONCEPT::FindBestRelationTo(g.owner, g.animal, nullptr);
    EXPECT_EQ(none.S, nullptr);
    EXPECT_EQ(none.L, nullptr);
    EXPECT_EQ(none.T, nullptr);
    EXPECT_FLOAT_EQ(none.fTruth, 1.0f) << "nothing qualifies: all 0 but the truth";
    EXPECT_EQ(none.flags, 0u);

    RELATION* general = g.Raw(g.owner, g.has, g.dog, 1.0f);
    RELATION* specific = g.Raw(g.owner, g.has, rex, 1.0f);
    ASSERT_TRUE(general && specific);
    general->fPower = 3.0f;
    specific->fPower = 0.5f;
    RELATION_DATA_t best = CONCEPT::FindBestRelationTo(g.owner, g.animal, nullptr);
    EXPECT_EQ(NameOf(best.T), "Rex") << "a far end more specific than the kept one wins over power";
    CONCEPT* other = g.Make("Other", 1);
    g.Raw(other, g.has, rex, 1.0f)->fPower = 0.5f;
    g.Raw(other, g.has, g.dog, 1.0f)->fPower = 3.0f;
    EXPECT_EQ(NameOf(CONCEPT::FindBestRelationTo(other, g.animal, nullptr).T), "Rex")
        << "a more general far end does not replace it, whatever its power";
    EXPECT_EQ((best.flags >> 9) & 0xF, 0u) << "Owner stands at S";

    RELATION_DATA_t fromTarget = CONCEPT::FindBestRelationTo(rex, g.owner, nullptr);
    EXPECT_EQ(NameOf(fromTarget.S), "Owner");
    EXPECT_EQ((fromTarget.flags >> 9) & 0xF, 2u) << "Rex stands at T";

    RELATION_DATA_t byLink = CONCEPT::FindBestRelationTo(g.owner, g.thing, g.has);
    EXPECT_EQ(byLink.L, g.has) << "with a link, the link alone qualifies";
    RELATION_DATA_t nullTruth = CONCEPT::FindBestRelationTo(g.owner, g.animal, nullptr);
    general->data.fTruth = 0.0f;
    specific->data.fTruth = 0.0f;
    nullTruth = CONCEPT::FindBestRelationTo(g.owner, g.animal, nullptr);
    EXPECT_EQ(nullTruth.S, nullptr) << "a relation of truth 0 does not qualify";
}

TEST(ConceptQueries, GetOrCreateRelated)
{
    ZOO g;
    CONCEPT* rex = g.Make("Rex", 4);
    g.Parent(rex, g.dog);
    EXPECT_EQ(CONCEPT::GetOrCreateRelated(rex, g.animal, 1), rex) << "already a kind of the class";
    EXPECT_EQ(CONCEPT::GetOrCreateRelated(g.owner, g.dog, 0), nullptr) << "nothing related, no creation";

    const int32_t ownerEnds = g.Ends(g.owner);
    CONCEPT* made = CONCEPT::GetOrCreateRelated(g.owner, g.dog, 1);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, g.owner);
    EXPECT_EQ(CONCEPT::IsA(made, g.dog), 1) << "an instance of the class";
    EXPECT_EQ(g.Ends(g.owner), ownerEnds) << "not related to the concept";
    EXPECT_EQ(g.Ends(made), 1) << "its inheritance alone";

    g.Raw(g.owner, g.has, rex, 1.0f);
    EXPECT_EQ(CONCEPT::GetOrCreateRelated(g.owner, g.dog, 1), rex) << "the T of <Owner, has, Rex>";
    EXPECT_EQ(CONCEPT::GetOrCreateRelated(rex, g.owner, 0), g.owner) << "the S when the concept is at T";
}

TEST(ConceptQueries, LatestChildByVersionStamp)
{
    ZOO g;
    CONCEPT* a = g.Make("A", 4);
    CONCEPT* b = g.Make("B", 4);
    CONCEPT* c = g.Make("C", 4);
    RELATION* ra = g.Parent(a, g.owner);
    RELATION* rb = g.Parent(b, g.owner);
    RELATION* rc = g.Parent(c, g.owner);
    struct {
        uint32_t stamps[3];
        const char* expected;
    } cases[] = {
        {{1, 5, 3}, "B"},
        {{7, 7, 7}, "A"}, // a later relation replaces only with a higher stamp
        {{0, 0, 9}, "C"},
    };
    for (const auto& k : cases) {
        ra->versionStamp = k.stamps[0];
        rb->versionStamp = k.stamps[1];
        rc->versionStamp = k.stamps[2];
        EXPECT_EQ(NameOf(CONCEPT::GetLatestChild(g.owner)), k.expected) << k.expected;
    }
    EXPECT_EQ(CONCEPT::GetLatestChild(a), nullptr) << "no child";
}

TEST(ConceptQueries, LatestDescendant)
{
    // Owner <- {C1, C2}; C2 <- G; ids rise in making order.
    ZOO g;
    CONCEPT* c1 = g.Make("C1", 4);
    CONCEPT* c2 = g.Make("C2", 4);
    CONCEPT* grand = g.Make("G", 5);
    g.Parent(c1, g.owner);
    g.Parent(c2, g.owner);
    g.Parent(grand, c2);
    struct {
        int all;
        INTERFACEABLE* limit;
        const char* expected;
    } cases[] = {
        {1, nullptr, "G"},   // every descendant counts
        {0, nullptr, "C2"},  // leaves are skipped: C2 stands for its subtree
        {1, grand, "C1"},    // below the limit's id; with all, C2 stands for its subtree's answer
        {1, c1, "(null)"},   // nothing below the first child's id
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameOf(CONCEPT::FindLatestDescendant(g.owner, c.all, c.limit)), c.expected)
            << "all " << c.all << " limit " << NameOf(c.limit);
}

TEST(ConceptQueries, FoldEndsOnACycle)
{
    ZOO g;
    CONCEPT* a = g.Make("A", 4);
    CONCEPT* b = g.Make("B", 4);
    g.Parent(a, g.owner);
    g.Parent(b, a);
    g.Raw(a, g.inherit, b, 1.0f); // A <- B <- A, as a damaged file may hold
    CONCEPT* leaf = g.Make("L", 5);
    g.Parent(leaf, b);
    EXPECT_EQ(NameOf(CONCEPT::FindLatestDescendant(g.owner, 1, nullptr)), "L") << "each concept folded once";
}

TEST(ConceptQueries, SemanticDistance)
{
    ZOO g;
    CONCEPT* stranger = g.Make("Stranger", 1);
    for (CONCEPT* c : g.all)
        c->relationalEnergy = c->inheritanceEnergy = c->derivedEnergy = 0.0f;
    g.animal->relationalEnergy = 3.0f;
    g.dog->relationalEnergy = 1.0f;
    struct {
        CONCEPT* a;
        CONCEPT* b;
        int32_t answered;
        float expected;
    } cases[] = {
        {g.animal, g.dog, 1, 0.75f}, // b is a kind of a: 1 - 1 / (3 + 1)
        {g.dog, g.animal, 1, 0.75f}, // a is a kind of b
        {g.owner, g.owner, 1, 0.5f}, // weightless: equal shares
        {g.dog, stranger, 0, 0.0f},  // unrelated: the merge plan's business
    };
    for (const auto& c : cases) {
        float result[3] = {9.0f, 9.0f, 9.0f};
        EXPECT_EQ(CONCEPT::SemanticDistance(result, c.a, c.b, 0), c.answered) << NameOf(c.a) << "/" << NameOf(c.b);
        EXPECT_FLOAT_EQ(result[0], 0.0f);
        EXPECT_FLOAT_EQ(result[1], 0.0f);
        EXPECT_FLOAT_EQ(result[2], c.expected) << NameOf(c.a) << "/" << NameOf(c.b);
    }
}

TEST(ConceptQueries, RelationMatchScore)
{
    ZOO g;
    CONCEPT* other = g.Make("Other", 1);
    // Owner and Other share Thing's weight, so their ends compare above 0.
    g.Parent(other, g.thing);
    g.Parent(g.owner, g.thing);
    g.thing->relationalEnergy = 2.0f;
    EXPECT_FLOAT_EQ(CONCEPT::RelationMatchScore(g.owner, other), 1.0f) << "no weight: 1.0";
    EXPECT_FLOAT_EQ(CONCEPT::RelationMatchScore(g.owner, nullptr), 1.0f);
    g.Raw(other, g.has, g.dog, 1.0f);
    EXPECT_FLOAT_EQ(CONCEPT::RelationMatchScore(g.owner, other), 0.0f) << "the other's relation has no match";
    g.Raw(g.owner, g.has, g.dog, 1.0f);
    float score = CONCEPT::RelationMatchScore(g.owner, other);
    EXPECT_GT(score, 0.0f) << "a matching relation";
    EXPECT_LE(score, 1.0f);
}

// A model that has a Dog, and children of it that have their own things:
// only a child's own relations match the model's; what it inherits from the
// model is the model's record and matches nothing for it.
TEST(ConceptQueries, RelationMatchScoreOfAModelsChildren)
{
    ZOO g;
    // The inheritance link's categories as a loaded memory holds them, so that
    // the default filtered walk reaches what the model inherits.
    g.inherit->conceptFlags |= 0x1A0;
    CONCEPT* model = g.Make("Model", 1);
    CONCEPT* rex = g.Make("Rex", 4);
    CONCEPT* stone = g.Make("Stone", 2);
    g.Parent(rex, g.dog);
    g.Parent(stone, g.thing);
    g.thing->relationalEnergy = 2.0f;
    g.dog->relationalEnergy = 1.0f;
    g.Raw(model, g.has, g.dog, 1.0f);
    struct {
        const char* name;
        CONCEPT* owned; // the child's own "has" target, none for a bare child
    } children[] = {{"Bare", nullptr}, {"HasRex", rex}, {"HasDog", g.dog}, {"HasStone", stone}};
    CONCEPT* made[4] = {};
    float score[4] = {};
    for (int i = 0; i < 4; ++i) {
        CONCEPT* child = made[i] = g.Make(children[i].name, 1);
        g.Parent(child, model);
        if (children[i].owned)
            g.Raw(child, g.has, children[i].owned, 1.0f);
        score[i] = CONCEPT::RelationMatchScore(child, model);
        EXPECT_GE(score[i], 0.0f) << children[i].name;
        EXPECT_LE(score[i], 1.0f) << children[i].name;
    }
    EXPECT_FLOAT_EQ(score[0], 0.0f) << "the inherited record is not the child's match";
    EXPECT_GT(score[1], score[3]) << "a Dog of its own matches better than a Stone";
    EXPECT_GT(score[1], 0.0f);
    EXPECT_GE(score[2], score[1]) << "the model's own target matches at least as well as a kind of it";

    // A record the model inherits and does not realise itself asks nothing of
    // its children: the scores stay as they were. Without another concept the
    // model's own score is over that record, which none of its relations
    // realises.
    CONCEPT* above = g.Make("Above", 1);
    CONCEPT* likes = g.Make("likes", 0);
    EXPECT_FLOAT_EQ(CONCEPT::RelationMatchScore(model, nullptr), 1.0f) << "nothing inherited";
    g.Parent(model, above);
    g.Raw(above, likes, g.dog, 1.0f);
    EXPECT_FLOAT_EQ(CONCEPT::RelationMatchScore(model, nullptr), 0.0f) << "an inherited record it lacks";
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(CONCEPT::RelationMatchScore(made[i], model), score[i]) << children[i].name;
    g.Raw(model, likes, stone, 1.0f);
    const float realised = CONCEPT::RelationMatchScore(model, nullptr);
    EXPECT_GT(realised, 0.0f) << "an own relation that realises it";
    EXPECT_LT(realised, 1.0f) << "a Stone for a Dog";
    g.Raw(model, likes, g.dog, 1.0f);
    EXPECT_FLOAT_EQ(CONCEPT::RelationMatchScore(model, nullptr), 1.0f) << "an own relation that restates it";
}

TEST(ConceptQueries, TouchParent)
{
    ZOO g;
    CONCEPT* rex = g.Make("Rex", 4);
    g.memory.stampCounter = 40;
    RELATION* made = CONCEPT::TouchParent(rex, g.dog);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(CONCEPT::IsA(rex, g.dog), 1) << "made when missing";
    EXPECT_FLOAT_EQ(made->data.fTruth, 1.0f);
    EXPECT_EQ(made->versionStamp, g.memory.stampCounter);

    const int32_t ends = g.Ends(rex);
    g.memory.stampCounter = made->versionStamp + 10;
    EXPECT_EQ(CONCEPT::TouchParent(rex, g.dog), made) << "the existing relation";
    EXPECT_EQ(g.Ends(rex), ends);
    EXPECT_EQ(made->versionStamp, g.memory.stampCounter);

    made->versionStamp = g.memory.stampCounter + 5;
    CONCEPT::TouchParent(rex, g.dog);
    EXPECT_EQ(g.memory.stampCounter, made->versionStamp) << "a lower counter is raised";
}

TEST(ConceptQueries, ActionRelationAndChildRelations)
{
    ZOO g;
    EXPECT_EQ(CONCEPT::GetActionRelation(g.dog), nullptr) << "not an action";
    EXPECT_EQ(CONCEPT::GetActionRelation(nullptr), nullptr);
    RITER it(g.animal, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    EXPECT_EQ(CONCEPT::NextChildRelation(g.animal, &it), nullptr) << "Dog has no relation face";
}

TEST(ConceptQueries, DistanceCacheStartsEmpty)
{
    ZOO g;
    EXPECT_EQ(DistanceCacheBytes(&g.memory), 0);
    ClearDistanceCache(&g.memory);
    EXPECT_EQ(DistanceCacheBytes(&g.memory), 0);
    EXPECT_EQ(DistanceCacheBytes(nullptr), 0);
    EXPECT_FLOAT_EQ(GetSimilarityThreshold(&g.memory), 0.0f) << "a new memory refuses nothing";
    EXPECT_EQ(GetSimilarityCache(&g.memory)->ring.capacity, PAIR_CACHE::kMemoryRingEntries);
}

} // namespace

namespace {

TEST(ConceptQueries, RelateToClass)
{
    ZOO g;
    CONCEPT* linkAction = g.Make("linkAction", 0);
    ASSERT_EQ(g.memory.GetAccessConcept(AX_linkAction), linkAction);
    CONCEPT* instance = CONCEPT::RelateToClass(g.owner, g.dog, "Fido");
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(NameOf(instance), "Fido");
    EXPECT_EQ(CONCEPT::IsA(instance, g.dog), 1);
    RELATION_DATA_t made = CONCEPT::FindBestRelationTo(g.owner, instance, nullptr);
    EXPECT_EQ(made.S, g.owner) << "no relation before: <concept, linkAction, instance>";
    EXPECT_EQ(made.L, linkAction);
    EXPECT_EQ(made.T, instance);

    // The concept at T of the best relation: the new one is made the other way.
    CONCEPT* keeper = g.Make("Keeper", 1);
    g.Raw(keeper, g.has, g.owner, 1.0f);
    CONCEPT* second = CONCEPT::RelateToClass(g.owner, keeper, "Tom");
    ASSERT_NE(second, nullptr);
    RELATION_DATA_t reverse = CONCEPT::FindBestRelationTo(second, g.owner, g.has);
    EXPECT_EQ(reverse.S, second) << "<instance, has, concept>";
    EXPECT_EQ(reverse.T, g.owner);
    EXPECT_EQ(CONCEPT::RelateToClass(g.owner, g.dog, nullptr), g.dog) << "without a name the class itself";
}

TEST(ConceptQueries, FirstRelativeNotA)
{
    // Rex <- Dog <- Animal <- Thing, and Rex is also a Robot.
    ZOO g;
    CONCEPT* rex = g.Make("Rex", 4);
    CONCEPT* robot = g.Make("Robot", 2);
    g.Parent(rex, g.dog);
    g.Parent(rex, robot);
    struct {
        CONCEPT* cls;
        bool ifA;
        const char* expected;
    } cases[] = {
        {g.animal, false, "Robot"}, // Dog is an Animal; Robot is not
        {g.thing, false, "Robot"},
        {g.dog, true, "Robot"},
        {g.owner, true, "Rex"}, // Rex is no Owner: itself
        {rex, false, "Dog"},    // every relative is other than a Rex
    };
    for (const auto& c : cases) {
        CONCEPT* found = c.ifA ? CONCEPT::FindFirstRelativeNotAIfA(rex, c.cls) : CONCEPT::FindFirstRelativeNotA(rex, c.cls);
        EXPECT_EQ(NameOf(found), c.expected) << NameOf(c.cls) << (c.ifA ? " if a" : "");
    }
    CONCEPT* alone = g.Make("Alone", 1);
    EXPECT_EQ(CONCEPT::FindFirstRelativeNotA(alone, g.thing), alone) << "nothing found: the concept itself";
}

struct SEEN {
    std::vector<std::string> names;
    std::string stopAt;
};

intptr_t RecordRelative(CONCEPT* node, CONCEPT* relative, void* data)
{
    (void)node;
    SEEN* seen = static_cast<SEEN*>(data);
    seen->names.push_back(NameOf(relative));
    return seen->names.back() == seen->stopAt ? 42 : 0;
}

TEST(ConceptQueries, VisitRelatives)
{
    // Animal <- {Dog, Cat}; Dog <- {Rex, Pup}; Rex <- Junior.
    ZOO g;
    g.memory.updateDeadline = -1;
    CONCEPT* cat = g.Make("Cat", 3);
    CONCEPT* rex = g.Make("Rex", 4);
    CONCEPT* pup = g.Make("Pup", 4);
    CONCEPT* junior = g.Make("Junior", 5);
    g.Parent(cat, g.animal);
    g.Parent(rex, g.dog);
    g.Parent(pup, g.dog);
    g.Parent(junior, rex);
    SEEN seen;
    EXPECT_EQ(CONCEPT::VisitRelatives(rex, RecordRelative, &seen), 0);
    std::sort(seen.names.begin(), seen.names.end());
    EXPECT_EQ(seen.names, (std::vector<std::string>{"Dog", "Pup"})) << "not Rex, nor Junior below it";

    SEEN stopped;
    stopped.stopAt = "Dog";
    EXPECT_EQ(CONCEPT::VisitRelatives(rex, RecordRelative, &stopped), 42) << "a visitor answer ends the walk";
    EXPECT_EQ(stopped.names.size(), 1u);
}

TEST(ConceptQueries, StrongestLink)
{
    ZOO g;
    CONCEPT* rex = g.Make("Rex", 4);
    EXPECT_EQ(CONCEPT::GetStrongestLink(rex), nullptr) << "no relation";
    g.Raw(rex, g.has, g.owner, 1.0f)->fPower = 9.0f; // no concept face: not counted
    EXPECT_EQ(CONCEPT::GetStrongestLink(rex), nullptr);
}

TEST(ConceptQueries, WeightRatios)
{
    ZOO g;
    INTERFACEABLE::SetWeight(g.dog, 4.5f);
    INTERFACEABLE::SetWeight(g.animal, 1.5f);
    struct {
        INTERFACEABLE* a;
        INTERFACEABLE* b;
        float expected;
    } cases[] = {
        {g.dog, g.animal, 1.5f / 4.5f},
        {g.animal, g.dog, 1.0f}, // at most 1
        {g.dog, nullptr, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(INTERFACEABLE::WeightRatio(c.a, c.b), c.expected) << NameOf(c.a) << "/" << NameOf(c.b);
    // The weight setter never stores 0 (its level rule keeps 1): a dump may.
    ASSERT_NE(g.animal->cluster, nullptr);
    g.animal->cluster->weight.weight = 0.0f;
    EXPECT_FLOAT_EQ(INTERFACEABLE::WeightRatio(g.animal, g.dog), 0.0f) << "a weightless a";

    RELATION* r = g.Raw(g.owner, g.has, g.dog, 1.0f);
    COMPLETE_RELATION* atS = r->FindEndEntry(0);
    COMPLETE_RELATION* atT = r->FindEndEntry(2);
    ASSERT_TRUE(atS && atT);
    EXPECT_EQ(COMPLETE_RELATION::HasElement(g.owner, atS), 1);
    EXPECT_EQ(COMPLETE_RELATION::HasElement(g.dog, atS), 0) << "Dog stands at T, not at S";
    EXPECT_EQ(COMPLETE_RELATION::HasElement(g.dog, atT), 1);
    EXPECT_FLOAT_EQ(COMPLETE_RELATION::EndWeightRatio(atT),
                    INTERFACEABLE::WeightRatio(g.dog, r));
}

} // namespace

namespace {

// P (category 0x4) <- {N, S1, S2}; Q <- N, and Q <- S1 when asked: S1 then
// shares more with N than S2 does.
struct QUERY_FAMILY : GRAPH {
    CONCEPT* p = Make("P", 1, 0x4);
    CONCEPT* q = Make("Q", 1);
    CONCEPT* n = Make("N", 2, 0x4);
    CONCEPT* s1 = Make("S1", 2);
    CONCEPT* s2 = Make("S2", 2);

    QUERY_FAMILY(bool secondSibling, bool s1SharesQ, float ownOfN)
    {
        Parent(n, p);
        Parent(n, q);
        Parent(s1, p);
        if (s1SharesQ)
            Parent(s1, q);
        if (secondSibling)
            Parent(s2, p);
        for (CONCEPT* c : all)
            c->relationalEnergy = c->inheritanceEnergy = c->derivedEnergy = 0.0f;
        // The siblings lack the category the parent passed down, as concepts
        // whose categories were not recomputed do: only those are candidates.
        s1->conceptFlags &= ~0x4u;
        s2->conceptFlags &= ~0x4u;
        p->relationalEnergy = 3.0f;
        q->relationalEnergy = 1.0f;
        n->inheritanceEnergy = ownOfN;
    }
};

TEST(ConceptQueries, SimilarRelativeMustStandOut)
{
    struct {
        bool secondSibling;
        bool s1SharesQ;
        float ownOfN;
        const char* expected;
    } cases[] = {
        {true, false, 1.0f, "(null)"}, // S1 and S2 score alike
        {true, true, 1.0f, "S1"},      // a real, lower second score
        {false, false, 1.0f, "(null)"}, // one score, not near 1
        {false, true, 0.0f, "S1"},      // one score of 1 and no second
    };
    for (const auto& c : cases) {
        QUERY_FAMILY g(c.secondSibling, c.s1SharesQ, c.ownOfN);
        EXPECT_EQ(NameOf(CONCEPT::FindSimilarRelative(g.n)), c.expected)
            << "second " << c.secondSibling << " shares Q " << c.s1SharesQ << " own " << c.ownOfN;
    }
}

TEST(ConceptQueries, SimilarRelativeAmongPendingClusters)
{
    QUERY_FAMILY g(true, false, 1.0f);
    // The category P passes down back in place: the is-a test reads it.
    g.s1->conceptFlags |= 0x4;
    g.s2->conceptFlags |= 0x4;
    INTERFACEABLE::CLUSTER* early = INTERFACEABLE::GetCluster(g.s1);
    INTERFACEABLE::CLUSTER* late = INTERFACEABLE::GetCluster(g.s2);
    ASSERT_TRUE(early && late);
    g.s1->versionStamp = 3;
    g.s2->versionStamp = 8;
    *g.memory.pendingClusters.Push() = early;
    *g.memory.pendingClusters.Push() = late;
    EXPECT_EQ(NameOf(CONCEPT::FindSimilarRelative(g.n)), "S2") << "the pending kind of the best parent made last";
    g.memory.pendingClusters.count = 0;
}

} // namespace

namespace {

// An element that shows the lexicon's association face, held by the test.
struct ASSOCIATION_FACE : INTERFACEABLE {
    explicit ASSOCIATION_FACE(vMEMORY* owner) : INTERFACEABLE(owner) {}
    TYPE_DESC* GetType() const override { return StaticType(ST_ASSOCIATION); }
};

TEST(ConceptQueries, ExpiredWordInstance)
{
    struct {
        int32_t age;
        float energy;
        bool association;
        bool secondRelation;
        bool underWord;
        int32_t expected;
        const char* why;
    } cases[] = {
        {1801, 0.5f, true, false, true, 1, "older than 1800 s"},
        {1800, 0.5f, true, false, true, 0, "not more than 1800 s"},
        {4000, 1.5f, true, false, true, 0, "energies above 1"},
        {4000, 0.5f, false, false, true, 0, "the parent has no association face"},
        {4000, 0.5f, true, true, true, 0, "two relation ends"},
        {4000, 0.5f, true, false, false, 0, "not a word"},
    };
    for (const auto& c : cases) {
        GRAPH g;
        CONCEPT* word = g.Make("word", 1);
        CONCEPT* lexeme = g.Make("lexeme", 2);
        CONCEPT* other = g.Make("other", 1);
        CONCEPT* instance = g.Make("instance", 3);
        if (c.underWord)
            g.Parent(lexeme, word);
        ASSOCIATION_FACE face(&g.memory);
        if (c.association)
            INTERFACEABLE::CLUSTER::Add(INTERFACEABLE::GetCluster(lexeme), &face);
        RELATION* r = g.Parent(instance, lexeme);
        ASSERT_NE(r, nullptr);
        if (c.secondRelation)
            g.Raw(instance, other, other, 1.0f);
        instance->relationalEnergy = 0.0f;
        instance->inheritanceEnergy = c.energy;
        g.memory.clock = 0;
        g.memory.timeOffset = r->creationTime + c.age;
        EXPECT_EQ(CONCEPT::IsExpiredWordInstance(instance), c.expected) << c.why;
        if (c.association)
            INTERFACEABLE::CLUSTER::Remove(face.cluster, &face, 0, 0);
    }
}

} // namespace

namespace {

TEST(ConceptQueries, RareRelations)
{
    // <N, likes, X> is shared with M1 and M2 (n = 3); <N, likes, Y> is N's alone (n = 1).
    ZOO g;
    CONCEPT* likes = g.Make("likes", 0);
    CONCEPT* n = g.Make("N", 1);
    CONCEPT* m1 = g.Make("M1", 1);
    CONCEPT* m2 = g.Make("M2", 1);
    CONCEPT* x = g.Make("X", 1);
    CONCEPT* y = g.Make("Y", 1);
    RELATION* nx = g.Raw(n, likes, x, 1.0f);
    RELATION* ny = g.Raw(n, likes, y, 1.0f);
    g.Raw(m1, likes, x, 1.0f);
    g.Raw(m2, likes, x, 1.0f);
    struct {
        int32_t limit;
        std::vector<RELATION*> expected;
    } cases[] = {
        {1, {ny}},
        {2, {ny}},
        {3, {nx, ny}},
        {0, {ny}},  // below 1: the rarest
        {-5, {ny}},
    };
    for (const auto& c : cases) {
        DYN_ARRAY<RELATION*> out;
        int32_t appended = CONCEPT::CollectRareRelations(n, &out, c.limit);
        std::vector<RELATION*> got(out.begin(), out.end());
        EXPECT_EQ(got, c.expected) << "limit " << c.limit;
        EXPECT_EQ(appended, static_cast<int32_t>(c.expected.size())) << "limit " << c.limit;
    }
}

} // namespace

namespace {

TEST(ConceptQueries, RelationFaces)
{
    // "give" is an action whose relation face is <Actor, give, Target>.
    ZOO g;
    CONCEPT* performAction = g.Make("performAction", 1, kConceptAction);
    CONCEPT* give = g.Make("give", 2, kConceptAction);
    CONCEPT* actor = g.Make("Actor", 1);
    CONCEPT* target = g.Make("Target", 1);
    g.Parent(give, performAction);
    RELATION* definition = g.Raw(actor, give, target, 1.0f);
    ASSERT_NE(definition, nullptr);
    INTERFACEABLE::Attach(give, definition, 0);
    ASSERT_EQ(RELATION::GetInterface(give), definition);
    EXPECT_EQ(CONCEPT::GetActionRelation(give), definition);
    EXPECT_EQ(CONCEPT::GetActionRelation(performAction), nullptr) << "no face, and the handle itself";
    EXPECT_EQ(g.memory.GetAccessConcept(AX_performAction), performAction);

    // Actor's strongest link: its relation with a concept face.
    g.Raw(actor, g.has, target, 1.0f)->fPower = 0.1f;
    EXPECT_EQ(CONCEPT::GetStrongestLink(actor), give) << "only relations with a concept face count";

    RITER it(performAction, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    EXPECT_EQ(CONCEPT::NextChildRelation(performAction, &it), definition) << "give's relation face";
    EXPECT_EQ(CONCEPT::NextChildRelation(performAction, &it), nullptr);
}

TEST(ConceptQueries, NumberResult)
{
    ZOO g;
    CONCEPT* numberResult = g.Make("numberResult", 1);
    CONCEPT* seven = g.Make("seven", 2);
    g.Parent(seven, numberResult);
    EXPECT_EQ(CONCEPT::GetNumberResult(seven), seven) << "a kind of numberResult";
    EXPECT_EQ(CONCEPT::GetNumberResult(g.owner), nullptr) << "nothing related, nothing made";
    g.Raw(g.owner, g.has, seven, 1.0f);
    EXPECT_EQ(CONCEPT::GetNumberResult(g.owner), seven);
}

} // namespace
