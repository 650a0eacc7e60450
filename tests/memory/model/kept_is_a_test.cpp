// Tests of the is-a answers kept across walks: whatever changes in the graph
// (a parent relation made, removed, turned negative or positive, its target
// or link replaced, a concept deleted), the is-a test answers what a fresh
// walk of the graph answers at that moment.
#include "graph_fixture.h"

#include "memory/model/kept_is_a.h"
#include "memory/model/memory_lock.h"
#include "platform/event.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// Thing <- Animal <- Dog <- Rex, Animal <- Cat; Pet and Toy apart; Rex has no
// child, Dog has one.
struct PETS : GRAPH {
    CONCEPT* thing = Make("Thing", 1);
    CONCEPT* animal = Make("Animal", 2);
    CONCEPT* dog = Make("Dog", 3);
    CONCEPT* cat = Make("Cat", 3);
    CONCEPT* rex = Make("Rex", 4);
    CONCEPT* pet = Make("Pet", 1);
    CONCEPT* toy = Make("Toy", 2);
    CONCEPT* plain = Make("ownAction", 0);

    PETS()
    {
        Parent(animal, thing);
        Parent(dog, animal);
        Parent(cat, animal);
        Parent(rex, dog);
        Parent(toy, thing);
    }
    std::vector<CONCEPT*> Concepts() { return {thing, animal, dog, cat, rex, pet, toy}; }
    // The child's inheritance relation to the parent, recorded at the child.
    RELATION* ParentRelation(CONCEPT* child, CONCEPT* parent)
    {
        for (COMPLETE_RELATION* e : child->relationEnds)
            if (e && e->EndIndex() == 0 && e->relation->data.IsInheritance(child, parent))
                return e->relation;
        return nullptr;
    }
};

TEST(KeptIsA, EveryChangeOfAParentIsSeenByTheAnswersKeptBeforeIt)
{
    // Each step changes the graph after every answer was asked and kept.
    struct STEP {
        const char* what;
        void (*change)(PETS& g);
        CONCEPT* PETS::*child;
        CONCEPT* PETS::*parent;
        int32_t expected;
    };
    const STEP steps[] = {
        {"a new parent of a concept without children", [](PETS& g) { g.Parent(g.rex, g.pet); }, &PETS::rex, &PETS::pet, 1},
        {"a new parent of a concept with a child reaches the child",
         [](PETS& g) { g.Parent(g.dog, g.pet); }, &PETS::rex, &PETS::pet, 1},
        {"a removed parent of a concept with a child",
         [](PETS& g) { CONCEPT::RemoveParent(g.dog, g.animal, nullptr); }, &PETS::rex, &PETS::thing, 0},
        {"a parent relation turned negative",
         [](PETS& g) { g.ParentRelation(g.dog, g.animal)->data.SetTruthPropagated(-1.0f); }, &PETS::rex, &PETS::animal, 0},
        {"a parent relation's target replaced",
         [](PETS& g) { g.ParentRelation(g.cat, g.animal)->data.SetEnd(2, g.toy); }, &PETS::cat, &PETS::toy, 1},
        {"a parent relation's link replaced by a plain link",
         [](PETS& g) { g.ParentRelation(g.rex, g.dog)->data.SetEnd(1, g.plain); }, &PETS::rex, &PETS::animal, 0},
        {"a parent deleted", [](PETS& g) { g.memory.DeleteConcept(g.dog); g.dog = nullptr; }, &PETS::rex, &PETS::animal, 0},
    };
    for (const STEP& step : steps) {
        PETS g;
        ASSERT_TRUE(StaleAnswers(g.Concepts()).empty());
        // The answer asked, so that one is kept, then the change.
        CONCEPT* child = g.*(step.child);
        CONCEPT* parent = g.*(step.parent);
        const int32_t before = CONCEPT::IsA(child, parent);
        step.change(g);
        EXPECT_NE(before, step.expected) << step.what << ": the step changes the answer";
        EXPECT_EQ(CONCEPT::IsA(child, parent), step.expected) << step.what;
        std::vector<CONCEPT*> left;
        for (CONCEPT* c : g.Concepts())
            if (c)
                left.push_back(c);
        for (const std::string& s : StaleAnswers(left))
            ADD_FAILURE() << step.what << ": " << s;
    }
}

TEST(KeptIsA, AnswersFollowARandomGraphThroughEveryKindOfChange)
{
    // With fillers, each concept is the subject of more records than its
    // index's threshold, through a few links of their own (as the speaker
    // is), so that the parents are read through the index; a filler link
    // may become an inheritance link, which gives every concept several
    // relations to the same parent at once.
    const struct {
        uint32_t seed;
        int32_t fillers;
    } runs[] = {{1u, 0}, {2u, 0}, {3u, 0}, {4u, 0}, {5u, kSubjectIndexThreshold + 8}, {6u, kSubjectIndexThreshold + 8}};
    for (const auto& run : runs) {
        const uint32_t seed = run.seed;
        GRAPH g;
        CONCEPT* plain = g.Make("ownAction", 0);
        std::vector<CONCEPT*> concepts;
        for (int i = 0; i < 10; ++i)
            concepts.push_back(g.Make(("C" + std::to_string(i)).c_str(), static_cast<uint16_t>(i % 4)));
        CONCEPT* sink = g.Make("Sink", 0);
        std::vector<CONCEPT*> fillerLinks;
        for (int i = 0; run.fillers > 0 && i < 4; ++i)
            fillerLinks.push_back(g.Make(("fillerAction" + std::to_string(i)).c_str(), 0));
        for (CONCEPT* c : concepts)
            for (int32_t i = 0; i < run.fillers; ++i)
                g.Raw(c, fillerLinks[static_cast<size_t>(i) % fillerLinks.size()], sink);
        std::mt19937 random(seed);
        auto pick = [&](const std::vector<CONCEPT*>& from) { return from[random() % from.size()]; };
        // The inheritance relations recorded at the concepts as subjects
        // (not the fillers).
        auto parentRelations = [&]() {
            std::vector<RELATION*> found;
            for (CONCEPT* c : concepts)
                for (COMPLETE_RELATION* e : c->relationEnds)
                    if (e && e->relation && e->EndIndex() == 0 && e->relation->data.L != static_cast<INTERFACEABLE*>(plain) &&
                        e->relation->data.T != static_cast<INTERFACEABLE*>(sink))
                        found.push_back(e->relation);
            return found;
        };
        const float truths[] = {1.0f, 0.5f, 0.0f, -1.0f};
        for (int step = 0; step < 150; ++step) {
            std::vector<RELATION*> relations = parentRelations();
            const uint32_t kind = random() % (fillerLinks.empty() ? 8 : 9);
            std::string what;
            if (kind == 8) {
                CONCEPT* link = pick(fillerLinks);
                what = "filler link " + NameOf(link) + " became an inheritance link";
                g.Parent(link, g.inherit);
            } else if (kind <= 1 || relations.empty()) {
                CONCEPT* child = pick(concepts);
                CONCEPT* parent = pick(concepts);
                what = "parent " + NameOf(child) + " -> " + NameOf(parent);
                if (kind == 0)
                    g.Parent(child, parent, truths[random() % 4]);
                else
                    g.Raw(child, g.inherit, parent, truths[random() % 4]);
            } else if (kind == 2) {
                what = "relation deleted";
                g.memory.DeleteRelation(relations[random() % relations.size()]);
            } else if (kind == 3) {
                what = "truth changed";
                relations[random() % relations.size()]->data.SetTruthPropagated(truths[random() % 4]);
            } else if (kind == 4) {
                what = "target replaced";
                relations[random() % relations.size()]->data.SetEnd(2, pick(concepts));
            } else if (kind == 5) {
                what = "link replaced";
                relations[random() % relations.size()]->data.SetEnd(1, plain);
            } else if (kind == 6) {
                what = "subject replaced";
                relations[random() % relations.size()]->data.SetEnd(0, pick(concepts));
            } else {
                what = "concept replaced by a new one";
                const size_t at = random() % concepts.size();
                g.memory.DeleteConcept(concepts[at]);
                concepts[at] = g.Make(("N" + std::to_string(step)).c_str(), static_cast<uint16_t>(random() % 4));
            }
            std::vector<CONCEPT*> asked = concepts;
            asked.push_back(sink);
            for (const std::string& s : StaleAnswers(asked))
                ADD_FAILURE() << "seed " << seed << " step " << step << " (" << what << "): " << s;
            if (HasFailure())
                return;
        }
    }
}

TEST(KeptIsA, AMemoryMadeAgainAnswersForItsOwnGraph)
{
    // The second memory may take the first one's place and identifiers.
    for (int round = 0; round < 2; ++round) {
        PETS g;
        if (round == 1)
            g.Parent(g.rex, g.pet);
        EXPECT_EQ(CONCEPT::IsA(g.rex, g.pet), round) << "round " << round;
        EXPECT_TRUE(StaleAnswers(g.Concepts()).empty()) << "round " << round;
    }
}

// The child walk of a parent: the children its records name.
std::vector<CONCEPT*> ChildrenOf(CONCEPT* node)
{
    std::vector<CONCEPT*> children;
    RITER it(node, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    while (CONCEPT* child = CONCEPT::NextChildConcept(node, &it))
        children.push_back(child);
    return children;
}

TEST(KeptIsA, ARelationThatBecomesAParentRelationMakesItsTargetAParent)
{
    // X's relation to S becomes a parent relation, either by its link
    // replaced with the inheritance link or by its link becoming a kind of
    // it; S then gets a parent Q, which X reaches through S.
    for (const bool linkBecomesInheritance : {false, true}) {
        GRAPH g;
        CONCEPT* kindOf = g.Make("kindOfAction", 0);
        CONCEPT* q = g.Make("Q", 1);
        CONCEPT* s = g.Make("S", 2);
        CONCEPT* x = g.Make("X", 3);
        // Concepts enough that S's records are indexed, as a class's are.
        for (int i = 0; i < 40; ++i)
            g.Raw(g.Make(("other" + std::to_string(i)).c_str(), 3), kindOf, s);
        RELATION* relation = g.Raw(x, kindOf, s);
        ASSERT_EQ(CONCEPT::HasChild(s), 0);
        ASSERT_EQ(CONCEPT::IsA(x, q), 0);
        if (linkBecomesInheritance)
            g.Parent(kindOf, g.inherit);
        else
            relation->data.SetEnd(1, g.inherit);
        const std::string what = linkBecomesInheritance ? "the link became an inheritance link" : "the link replaced";
        EXPECT_EQ(CONCEPT::HasChild(s), 1) << what;
        const std::vector<CONCEPT*> children = ChildrenOf(s);
        EXPECT_NE(std::find(children.begin(), children.end(), x), children.end()) << what;
        EXPECT_EQ(CONCEPT::IsA(x, q), 0) << what;
        g.Parent(s, q);
        EXPECT_EQ(CONCEPT::IsA(x, q), 1) << what;
        EXPECT_EQ(FreshIsA(x, q), 1) << what;
        // And back, for the replaced link: a plain link again, X leaves S's
        // children. (A concept keeps the categories of a parent it lost.)
        if (!linkBecomesInheritance) {
            relation->data.SetEnd(1, kindOf);
            EXPECT_EQ(FreshIsA(x, q), 0) << what << ", undone";
            EXPECT_EQ(CONCEPT::IsA(x, q), 0) << what << ", undone";
            EXPECT_EQ(CONCEPT::HasChild(s), 0) << what << ", undone";
            EXPECT_TRUE(ChildrenOf(s).empty()) << what << ", undone";
        }
        for (const std::string& stale : StaleAnswers({q, s, x, kindOf}))
            ADD_FAILURE() << what << ": " << stale;
    }
}

TEST(KeptIsA, ANewParentThatIsAUniversalParentOpensItsOwnParents)
{
    // U answers yes to every is-a question about it without a path; its own
    // parent Z is reached only through a relation to U.
    GRAPH g;
    CONCEPT* z = g.Make("Z", 1);
    CONCEPT* u = g.Make("U", 2, kConceptUniversalParent);
    CONCEPT* c = g.Make("C", 3);
    CONCEPT* child = g.Make("D", 4);
    g.Parent(child, c);
    // Made as a loaded file holds them: the creation checks find every
    // concept a kind of U already, and make no relation from it.
    g.Raw(u, g.inherit, z);
    ASSERT_EQ(CONCEPT::IsA(c, z), 0);
    ASSERT_EQ(CONCEPT::IsA(child, z), 0);
    g.Raw(c, g.inherit, u);
    EXPECT_EQ(FreshIsA(c, z), 1);
    EXPECT_EQ(CONCEPT::IsA(c, z), 1);
    EXPECT_EQ(CONCEPT::IsA(child, z), 1);
    EXPECT_TRUE(StaleAnswers({z, u, c, child}).empty());
}

TEST(KeptIsA, AChildLiftedBelowItsParentIsReachedThroughIt)
{
    // Leaf <- Low <- Mid, with Low at Mid's level as a loaded file may hold
    // it: the walk from Leaf prunes Low (no concept at a parent's level is
    // its kind). A relation recorded at Mid, even a negative one, lifts
    // Mid's children below it: Low to level 3, and Leaf reaches Mid. Here a
    // negative parent relation of Spare gets Mid as its subject; Mid has one
    // already, so that its flags stay as they are.
    GRAPH g;
    CONCEPT* top = g.Make("Top", 1);
    CONCEPT* other = g.Make("Other", 1);
    CONCEPT* mid = g.Make("Mid", 2);
    CONCEPT* low = g.Make("Low", 3);
    CONCEPT* leaf = g.Make("Leaf", 4);
    CONCEPT* spare = g.Make("Spare", 2);
    RELATION* moved = g.Raw(spare, g.inherit, top, -1.0f);
    g.Parent(low, mid);
    g.Parent(leaf, low);
    g.Raw(mid, g.inherit, other, -1.0f);
    low->level = 2;
    ASSERT_EQ(FreshIsA(leaf, mid), 0);
    ASSERT_EQ(CONCEPT::IsA(leaf, mid), 0);
    ASSERT_EQ(KeptIsA(leaf, mid), 0);
    moved->data.SetEnd(0, mid);
    EXPECT_EQ(low->level, 3);
    EXPECT_EQ(FreshIsA(leaf, mid), 1);
    EXPECT_EQ(CONCEPT::IsA(leaf, mid), 1);
    EXPECT_TRUE(StaleAnswers({top, other, mid, low, leaf, spare}).empty());
}

TEST(KeptIsA, TheEndOfAMemoryCopyForgetsTheAnswers)
{
    // A copy of a memory is ended as something that no longer lives: the
    // copy made again in its place may hold the same concepts at the same
    // addresses and identifiers with other parents.
    GRAPH g;
    CONCEPT* a = g.Make("A", 2);
    CONCEPT* b = g.Make("B", 1);
    ASSERT_EQ(CONCEPT::IsA(a, b), 0);
    ASSERT_EQ(KeptIsA(a, b), 0);
    alignas(MEMORY) unsigned char place[sizeof(MEMORY)];
    MEMORY* copy = new (place) MEMORY(vMEMORY::TEMPORARY_TAG{});
    copy->ownerRegistry = NotLiveRegistry();
    copy->stampCounter = 0xFFFFFFFFu;
    copy->~MEMORY();
    EXPECT_EQ(KeptIsA(a, b), -1);
}

// One thread's hand-over of a round to the other. The taker stays awake a
// while (Await's awake time), doing its busy work between looks, and then
// sleeps on an event until the round is given. Bounded: Await answers false
// when the round has not come within a minute.
struct HAND_OFF {
    std::atomic<int> given{-1};
    platform::EVENT event{false};

    void Give(int r)
    {
        given.store(r);
        event.Set();
    }
    template <class BUSY>
    bool Await(int r, std::chrono::microseconds awakeFor, BUSY busy)
    {
        const auto awake = std::chrono::steady_clock::now() + awakeFor;
        while (given.load() != r) {
            if (std::chrono::steady_clock::now() > awake)
                return Sleep(r);
            busy();
        }
        return true;
    }

private:
    bool Sleep(int r)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (given.load() != r) {
            // A signal left from a round taken awake only makes one more look.
            if (!event.Wait(1000) && std::chrono::steady_clock::now() > deadline)
                return false;
        }
        return true;
    }
};

TEST(KeptIsA, AThreadAskingAnotherMemoryDuringAChangeSeesTheChange)
{
    // One thread turns parent relations of memory A on and off, each time
    // under A's lock, while the other asks about memory B; then the other
    // asks about A again. Every round is one chance to read the list of
    // changes while a change is being listed. The changes go to three
    // children in turn, so that the place a change is listed at held
    // another child before.
    //
    // The changer waits for its round awake, giving its core away between
    // looks, so that it takes the round at once whenever it has a core and
    // the reader's questions about B meet its change; it sleeps only when
    // no round comes for long. The reader asks about B while it waits, a
    // while: longer, and on a core it shares with the changer it would keep
    // the changer from working until its time slice ends, a few
    // milliseconds a round.
    GRAPH a;
    GRAPH b;
    CONCEPT* parent = a.Make("parent", 1);
    std::vector<CONCEPT*> children;
    std::vector<RELATION*> relations;
    for (int i = 0; i < 3; ++i) {
        children.push_back(a.Make(("child" + std::to_string(i)).c_str(), 2));
        relations.push_back(a.Parent(children.back(), parent));
    }
    CONCEPT* bChild = b.Make("bChild", 2);
    CONCEPT* bParent = b.Make("bParent", 1);
    b.Parent(bChild, bParent);
    constexpr int kRounds = 30000;
    constexpr std::chrono::microseconds kChangerAwake{10000};
    constexpr std::chrono::microseconds kReaderAwake{50};
    HAND_OFF round;
    HAND_OFF changed;
    std::thread changer([&] {
        for (int r = 0; r < kRounds; ++r) {
            if (!round.Await(r, kChangerAwake, [] { std::this_thread::yield(); })) {
                ADD_FAILURE() << "round " << r << " was never handed over";
                return;
            }
            {
                MEMORY_LOCK lock(&a.memory);
                RELATION* relation = relations[static_cast<size_t>(r % 3)];
                relation->data.SetTruthPropagated(relation->data.fTruth > 0.0f ? -1.0f : 1.0f);
            }
            changed.Give(r);
        }
    });
    int stale = 0;
    for (int r = 0; r < kRounds; ++r) {
        CONCEPT* child = children[static_cast<size_t>(r % 3)];
        {
            MEMORY_LOCK lock(&a.memory);
            (void)CONCEPT::IsA(child, parent);
        }
        round.Give(r);
        const bool done = changed.Await(r, kReaderAwake, [&] {
            MEMORY_LOCK lock(&b.memory);
            (void)CONCEPT::IsA(bChild, bParent);
        });
        if (!done) {
            ADD_FAILURE() << "the change of round " << r << " never came";
            break;
        }
        MEMORY_LOCK lock(&a.memory);
        stale += CONCEPT::IsA(child, parent) != FreshIsA(child, parent);
    }
    changer.join();
    EXPECT_EQ(stale, 0) << "of " << kRounds << " rounds";
}

} // namespace
