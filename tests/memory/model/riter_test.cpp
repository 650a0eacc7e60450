// Tests of the relation iterator: the plain walk, the filtered walk's order
// and views, override hiding and un-hiding, the walk-through block rule, the
// link filter, and the deferral of relation changes while iterators live
// (also across threads).
#include "graph_fixture.h"
#include "memory/model/entry_scratch.h"
#include "memory/model/riter.h"
#include "platform/event.h"
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Steps the iterator until the end entry, whose relation is null, and returns the relations in the
// order given. The cap of 1000 steps turns a walk that never ends into a failed comparison rather
// than a hung test.
std::vector<RELATION*> Walk(RITER& iterator)
{
    std::vector<RELATION*> seen;
    for (int guard = 0; guard < 1000; ++guard) {
        COMPLETE_RELATION* entry = CONCEPT::NextRelation(iterator.start, &iterator);
        if (!entry->relation)
            break;
        seen.push_back(entry->relation);
    }
    return seen;
}

TEST(RelationIterator, PlainWalk)
{
    GRAPH g;
    CONCEPT* lonely = g.Make("Lonely", 1);
    {
        // Filter 1 as the first argument keeps the walk to the element's own records. The later
        // tests pass filter 2 there to reach the ancestors as well.
        RITER it(lonely, &RITER_FILTERS[1], &RITER_FILTERS[1]);
        COMPLETE_RELATION* end = CONCEPT::NextRelation(lonely, &it);
        // The end is reported by a shared entry with a null relation, not by a null pointer, so
        // callers can read entry->relation without checking the entry first. Reaching it does not
        // count as a step.
        EXPECT_EQ(end, SharedEndEntry());
        EXPECT_EQ(end->relation, nullptr);
        EXPECT_EQ(it.stepCount, 0);
    }
    CONCEPT* a = g.Make("A", 1);
    CONCEPT* likes = g.Make("likes", 0);
    RELATION* r1 = CONCEPT::CreateRelation(a, likes, g.Make("B", 1), nullptr, 1.0f, 0);
    RELATION* r2 = CONCEPT::CreateRelation(a, likes, g.Make("C", 1), nullptr, 1.0f, 0);
    RELATION* r3 = CONCEPT::CreateRelation(a, likes, g.Make("D", 1), nullptr, 1.0f, 0);
    // r2 stays linked in A's array and only its id marks it as destroyed, so the walk itself has
    // to skip it. The hidden flag on r3 must not have that effect, which leaves r1 and r3 and a
    // step count of 2.
    r2->id = kDestroyedMark;
    r3->flags |= kElementHidden; // hidden for a guarded call, not destroyed
    RITER it(a, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    EXPECT_EQ(Walk(it), (std::vector<RELATION*>{r1, r3}));
    EXPECT_EQ(it.stepCount, 2);
    EXPECT_EQ(CONCEPT::NextRelation(a, &it)->relation, nullptr) << "stays at the end";
    // Both marks are taken off while the graph still exists, because the iterator and then the
    // graph are destroyed at the end of this scope.
    r2->id = 999;
    r3->flags &= ~kElementHidden;
}

// Thing <- Animal <-(0.5)- Dog <- Rex; Dog and Rex each have a colour.
struct KENNEL : GRAPH {
    // Members are initialised in the order they are declared, after the GRAPH base. The concepts
    // must therefore stay above the relations that use them.
    CONCEPT* thing = Make("Thing", 1);
    CONCEPT* animal = Make("Animal", 2);
    CONCEPT* dog = Make("Dog", 3);
    CONCEPT* cat = Make("Cat", 3);
    CONCEPT* rex = Make("Rex", 4);
    CONCEPT* colour = Make("colour", 0);
    CONCEPT* eats = Make("eats", 0);
    CONCEPT* brown = Make("brown", 0);
    CONCEPT* black = Make("black", 0);
    CONCEPT* food = Make("food", 0);
    RELATION* animalIsThing = Parent(animal, thing);
    // The 0.5 is this relation's own truth when Dog's records are read, and part of the path
    // weight for everything read from Animal upwards.
    RELATION* dogIsAnimal = Parent(dog, animal, 0.5f);
    RELATION* catIsAnimal = Parent(cat, animal);
    RELATION* rexIsDog = Parent(rex, dog);
    // With the 0.5 of Dog's parent relation on the path, Rex sees this as 0.5 x 0.8 = 0.4.
    RELATION* animalEats = CONCEPT::CreateRelation(animal, eats, food, nullptr, 0.8f, 0);
    RELATION* dogColour = CONCEPT::CreateRelation(dog, colour, brown, nullptr, 1.0f, 0);
    RELATION* rexColour = CONCEPT::CreateRelation(rex, colour, black, nullptr, 1.0f, 0);

    // Rex's colour overrides Dog's.
    void Override()
    {
        // Slot 0 is the subject's end, so these are the entries in Rex's and Dog's own arrays. The
        // override is recorded on both: Rex's entry lists what it overrides, and Dog's lists what
        // it is overridden by.
        COMPLETE_RELATION* own = rexColour->FindEndEntry(0);
        COMPLETE_RELATION* inherited = dogColour->FindEndEntry(0);
        *own->EditOverrideLists().overrides.Push() = inherited;
        *inherited->EditOverrideLists().overriddenBy.Push() = own;
    }
};

TEST(RelationIterator, FilteredWalkOwnRelationsFirstThenAncestorsBreadthFirst)
{
    KENNEL g;
    RITER it(g.rex, &RITER_FILTERS[2], &RITER_FILTERS[1]);
    // The rows are in walk order: Rex's two records, Dog's two, then Animal's two. Dog is reached
    // with path weight 1.0, so dogColour keeps its truth of 1.0. Animal is reached with 1.0 x 0.5,
    // which gives 0.5 for animalIsThing and 0.4 for animalEats.
    struct {
        RELATION* relation;
        bool inherited;
        float viewTruth;
        INTERFACEABLE* viewT;
    } expected[] = {
        {g.rexIsDog, false, 1.0f, g.dog},
        {g.rexColour, false, 1.0f, g.black},
        {g.dogIsAnimal, true, 0.5f, g.animal},
        {g.dogColour, true, 1.0f, g.brown},
        {g.animalIsThing, true, 0.5f, g.thing},
        {g.animalEats, true, 0.4f, g.food},
    };
    int32_t i = 0;
    for (const auto& e : expected) {
        COMPLETE_RELATION* entry = CONCEPT::NextRelation(g.rex, &it);
        // A wrong relation stops the test here, since the view checks below would then compare
        // against the wrong row.
        ASSERT_EQ(entry->relation, e.relation) << "position " << i;
        EXPECT_EQ(it.IsInherited(), e.inherited) << "position " << i;
        // The view describes the record returned last, so it has to be read before the next step.
        const RELATION_DATA_t* view = it.GetCurrentView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->S, g.rex) << "the start element stands at S, position " << i;
        EXPECT_EQ(view->T, e.viewT) << "position " << i;
        EXPECT_FLOAT_EQ(view->fTruth, e.viewTruth) << "path weight x truth, position " << i;
        // The slot is 0 for inherited records too: Rex takes the place of Dog or Animal at the
        // subject.
        EXPECT_EQ(it.GetCurrentSlot(), 0) << "position " << i;
        ++i;
    }
    EXPECT_EQ(CONCEPT::NextRelation(g.rex, &it)->relation, nullptr) << "Cat, a child of Animal, is no knowledge of Rex";
    EXPECT_EQ(it.stepCount, 6);
}

TEST(RelationIterator, AWalkOfOwnRecordsOnlyEndsWithTheElementItStandsOn)
{
    // Set before the first step, the walk gives Rex's records and ends; set
    // on Dog, it ends after Dog's; an abandoned branch takes no further one.
    struct {
        // Compared with the number of records seen so far, before the next step is taken. A value
        // of 0 sets the flag before the walk begins, 3 sets it just after dogIsAnimal, when the
        // iterator stands on Dog, and -1 matches no count.
        int32_t setAfter; // records read before the flag is set
        bool abandon;     // the branch is abandoned when the flag is set
        std::vector<const char*> expected;
        const char* what;
    } cases[] = {
        {0, false, {"rexIsDog", "rexColour"}, "the start element's records alone"},
        {3, false, {"rexIsDog", "rexColour", "dogIsAnimal", "dogColour"}, "set on Dog: Dog's records, then the end"},
        {3, true, {"rexIsDog", "rexColour", "dogIsAnimal"}, "an abandoned branch ends the walk"},
        {-1, false, {"rexIsDog", "rexColour", "dogIsAnimal", "dogColour", "animalIsThing", "animalEats"}, "never set"},
    };
    for (const auto& c : cases) {
        // Each case builds its own graph, and the name table below is filled from that graph's
        // relation pointers.
        KENNEL g;
        const std::pair<RELATION*, const char*> names[] = {
            {g.rexIsDog, "rexIsDog"},   {g.rexColour, "rexColour"},         {g.dogIsAnimal, "dogIsAnimal"},
            {g.dogColour, "dogColour"}, {g.animalIsThing, "animalIsThing"}, {g.animalEats, "animalEats"},
        };
        RITER it(g.rex, &RITER_FILTERS[2], &RITER_FILTERS[1]);
        std::vector<const char*> seen;
        for (int guard = 0; guard < 100; ++guard) {
            // Every pass that goes on adds one record, so this matches in one pass at most and the
            // branch is not abandoned twice.
            if (static_cast<int32_t>(seen.size()) == c.setAfter) {
                it.flags |= kRiterOwnRecordsOnly;
                if (c.abandon && !it.AbandonBranch())
                    break;
            }
            COMPLETE_RELATION* entry = CONCEPT::NextRelation(g.rex, &it);
            if (!entry->relation)
                break;
            // A relation missing from the table is kept as "?", so it fails the comparison instead
            // of dropping out of the list.
            const char* name = "?";
            for (const auto& n : names)
                if (n.first == entry->relation)
                    name = n.second;
            seen.push_back(name);
        }
        // The sizes must agree before the loop below may index both lists with the same position.
        ASSERT_EQ(seen.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < seen.size(); ++i)
            EXPECT_STREQ(seen[i], c.expected[i]) << c.what << ", position " << i;
        EXPECT_EQ(CONCEPT::NextRelation(g.rex, &it)->relation, nullptr) << c.what << ": the walk stays ended";
    }
}

TEST(RelationIterator, OverrideHidingAndUnhiding)
{
    KENNEL g;
    g.Override();
    COMPLETE_RELATION* inherited = g.dogColour->FindEndEntry(0);
    // A recognisable value is planted in the word the iterator uses for its hiding mark, so that
    // the check after the scope can tell a restored word from one merely cleared.
    ENTRY_SCRATCH::SetWord(inherited, 4, 1234);
    auto contains = [](const std::vector<RELATION*>& seen, RELATION* r) {
        for (RELATION* s : seen)
            if (s == r)
                return true;
        return false;
    };
    {
        // This iterator has to stay alive while fromDog walks below. That shows the hiding belongs
        // to one iterator and is not a property of the entry seen by all.
        RITER fromRex(g.rex, &RITER_FILTERS[2], &RITER_FILTERS[1]);
        std::vector<RELATION*> seen = Walk(fromRex);
        EXPECT_FALSE(contains(seen, g.dogColour)) << "hidden by Rex's own colour";
        EXPECT_TRUE(contains(seen, g.rexColour));
        // Hiding dogColour removes that one record only; the walk still goes on through Dog to
        // Animal.
        EXPECT_TRUE(contains(seen, g.animalEats));
        // Another iterator, on Dog, still answers it while the first lives.
        RITER fromDog(g.dog, &RITER_FILTERS[2], &RITER_FILTERS[1]);
        EXPECT_TRUE(contains(Walk(fromDog), g.dogColour));
    }
    // Checked after the block because the word is given back when the iterator is destroyed, not
    // when its walk reaches the end.
    EXPECT_EQ(ENTRY_SCRATCH::Word(inherited, 4), 1234u) << "the mark word is restored at release";
    {
        RITER plain(g.rex, &RITER_FILTERS[1], &RITER_FILTERS[1]);
        EXPECT_EQ(Walk(plain), (std::vector<RELATION*>{g.rexIsDog, g.rexColour})) << "a plain walk sees no inheritance";
    }
    // Without the overriding relation, the inherited colour shows again.
    g.memory.DeleteRelation(g.rexColour);
    // The entry belongs to dogColour, which is still there, so it can be read after rexColour is
    // deleted. The deletion must have taken rexColour's entry off this list, or the list would
    // point at a freed entry.
    EXPECT_EQ(inherited->OverriddenBy().count, 0);
    RITER fresh(g.rex, &RITER_FILTERS[2], &RITER_FILTERS[1]);
    EXPECT_TRUE(contains(Walk(fresh), g.dogColour));
}

TEST(RelationIterator, WalksLeaveMarksAndScratchUnchanged)
{
    KENNEL g;
    g.Override();
    // Both snapshots are taken before an iterator exists and compared after it has ended, so
    // temporary changes during the walk are allowed. IsA runs while the iterator is alive, which
    // also covers the two being nested.
    const auto before = g.EntryScratch();
    auto marks = g.VisitMarks();
    {
        RITER it(g.rex, &RITER_FILTERS[2], &RITER_FILTERS[1]);
        Walk(it);
        CONCEPT::IsA(g.rex, g.thing);
    }
    EXPECT_EQ(g.EntryScratch(), before);
    EXPECT_EQ(g.VisitMarks(), marks);
}

TEST(RelationIterator, InheritanceCycleInDataEnds)
{
    GRAPH g;
    CONCEPT* a = g.Make("A", 1);
    CONCEPT* b = g.Make("B", 1);
    CONCEPT* c = g.Make("C", 1);
    g.Raw(a, g.inherit, b, 1.0f);
    g.Raw(b, g.inherit, c, 1.0f);
    // This closes the ring. Only three relations exist but four records are expected, because this
    // one is returned twice: at A, where A is its target, and again at C, where C is its subject.
    g.Raw(c, g.inherit, a, 1.0f);
    RITER it(a, &RITER_FILTERS[2], &RITER_FILTERS[1]);
    // A's two records, then B's and C's parent relations; the walk does not
    // come back to A or go round again.
    EXPECT_EQ(Walk(it).size(), 4u);
}

// A reflexive inheritance recorded at its link only (at its subject it
// would be absorbed or deleted).
RELATION* Reflexive(GRAPH& g, CONCEPT* a)
{
    RELATION* r = RELATION::Create(&g.memory);
    r->data.Set(a, g.inherit, a, nullptr, 1.0f);
    // Only the link's array gets an entry, which is why the case that uses this relation looks it
    // up at slot 1.
    CONCEPT::LinkRelationEnd(g.inherit, r, 1, 1);
    return r;
}

TEST(RelationIterator, EntryBlocking)
{
    GRAPH g;
    CONCEPT* a = g.Make("A", 2);
    CONCEPT* b = g.Make("B", 1);
    CONCEPT* likes = g.Make("likes", 0);
    CONCEPT* placed = g.Make("placed", 0, 0x80);
    // Blocking is judged for an entry, not for a relation: the same negative inheritance is
    // blocked at slot 0 and open at slot 2, and a positive one is open at slot 0 but blocked at
    // slot 1, the link's end.
    struct {
        RELATION* relation;
        int32_t slot;
        int32_t blocked;
        const char* what;
    } cases[] = {
        {g.Raw(a, g.inherit, b, -1.0f), 0, 1, "negative inheritance at the subject"},
        {g.Raw(a, g.inherit, b, -1.0f), 2, 0, "negative inheritance at the target"},
        {g.Raw(a, g.inherit, b, 1.0f), 0, 0, "positive inheritance"},
        {g.Raw(a, g.inherit, b, 1.0f), 1, 1, "the link index"},
        {g.Raw(a, likes, b, 0.0f), 0, 1, "truth 0"},
        {Reflexive(g, a), 1, 1, "reflexive inheritance"},
    };
    for (const auto& c : cases) {
        COMPLETE_RELATION* entry = c.relation->FindEndEntry(c.slot);
        // Makes sure the lookup gave an entry of this very relation, so the verdict below is not
        // read from some other one.
        ASSERT_EQ(entry->relation, c.relation) << c.what;
        EXPECT_EQ(RITER::IsEntryBlocked(entry), c.blocked) << c.what;
    }
    // The truth is 1.0, the link is not inheritance and the entry is taken at the subject, so none
    // of the cases above can account for the block. Only the 0x80 link together with the fourth
    // end is left.
    RELATION_DATA_t withFourth(a, placed, b, likes, 1.0f, 0);
    RELATION* fourth = g.memory.NewRelation(withFourth, 0x80);
    EXPECT_EQ(RITER::IsEntryBlocked(fourth->FindEndEntry(0)), 1) << "a 0x80 link with a fourth end";
}

TEST(RelationIterator, LinkFilterChoosesTheWalkMask)
{
    GRAPH g;
    // The rows depend on precedence among the flags. 0x1A0 also contains 0x80, yet it gives 0x100
    // and not the 0x180 of a plain 0x80 link. Likewise 0x200 gives 0x300 with exclusions by
    // itself, but a wider mask and no exclusions once 0x4000 or 0x2000 is added.
    struct {
        uint32_t linkFlags;
        uint32_t mask;
        uint32_t exclusion;
    } cases[] = {
        {0x1A0, 0x100, 0}, // inheriteAction
        {0x80 | 0x200 | 0x4000, 0x4540, 0},
        {0x80 | 0x200 | 0x2000, 0x2540, 0},
        {0x80 | 0x200, 0x300, 0x2 | 0x4000},
        {0x80 | 0x1000, 0x1100, 0},
        {0x80 | 0x400, 0x500, 0},
        {0x80 | 0x800, 0x900, 0},
        {0x80, 0x180, 0x1000 | 0x800 | 0x200},
        {0x40, 0x140, 0},
        {0x0, 0x20, 0},
    };
    CONCEPT* start = g.Make("start", 1);
    for (const auto& c : cases) {
        CONCEPT* link = g.Make(("link" + std::to_string(c.linkFlags)).c_str(), 0, c.linkFlags);
        RITER it(start, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        it.SetLinkFilter(link, 1);
        EXPECT_EQ(it.walkMask, c.mask) << std::hex << c.linkFlags;
        EXPECT_EQ(it.exclusionMask, c.exclusion) << std::hex << c.linkFlags;
        // Only the low 16 bits are compared, so flags the iterator keeps above them do not matter
        // here.
        EXPECT_EQ(it.flags & 0xFFFF, 1u);
        EXPECT_EQ(it.filterLink, link);
    }
}

// K with three relations; a change reactivates the last to the front.
struct CHANGES : GRAPH {
    CONCEPT* k = Make("K", 1);
    CONCEPT* has = Make("has", 0);
    RELATION* r[3];

    CHANGES()
    {
        for (int i = 0; i < 3; ++i)
            r[i] = CONCEPT::CreateRelation(k, has, Make(("T" + std::to_string(i)).c_str(), 1), nullptr, 1.0f, 0);
        // Reads the power of r[2], so it has to come after the loop that creates it.
        k->relationalEnergy = r[2]->fPower * 2.0f;
    }
    // Builds a fresh record on each call, aimed at the subject end of r[2], the last of K's
    // relations.
    RELATION_CHANGE_t Change() { return RELATION_CHANGE_t(r[2]->FindEndEntry(0), 0, 0, 100, -1, -1); }
    // K's array starts with r[0], so finding r[2] at the front shows that the change has been
    // applied.
    bool Applied() { return k->relationEnds[0]->relation == r[2]; }
};

TEST(RelationIterator, ChangesWaitForTheLastIterator)
{
    CHANGES g;
    {
        RITER first(g.k, &RITER_FILTERS[1], &RITER_FILTERS[1]);
        {
            // The inner scope ends this iterator first. The queue must survive that, since the
            // count only falls from 2 to 1.
            RITER second(g.k, &RITER_FILTERS[2], &RITER_FILTERS[1]);
            EXPECT_EQ(g.memory.liveIterators.load(), 2);
            g.memory.QueueRelationChange(g.Change());
            // An unforced flush returns 0 when live iterators make it wait, and leaves the queue
            // as it was. The last check of this test shows the other result, 1, which is given
            // even when there is nothing to apply.
            EXPECT_EQ(g.memory.FlushDeferredChanges(0, -1, 0), 0) << "postponed";
            EXPECT_EQ(g.memory.deferredChanges.count, 1);
        }
        EXPECT_EQ(g.memory.liveIterators.load(), 1);
        EXPECT_FALSE(g.Applied()) << "one iterator still lives";
    }
    EXPECT_EQ(g.memory.liveIterators.load(), 0);
    EXPECT_TRUE(g.Applied()) << "applied by the last iterator to end";
    EXPECT_EQ(g.memory.deferredChanges.count, 0);
    EXPECT_EQ(g.memory.FlushDeferredChanges(0, -1, 0), 1) << "an empty queue";
}

// An iterator asked to write changes files one record for each relation it
// returns and one for each of that relation's other ends; the queue is
// applied when the iterator ends.
TEST(RelationIterator, WritingChangesFilesTheRelationAndItsOtherEnds)
{
    CHANGES g;
    // Positions in the queue are taken relative to this count, so the checks do not rely on the
    // queue starting empty.
    const int32_t before = g.memory.deferredChanges.count;
    {
        RITER it(g.k, &RITER_FILTERS[2], &RITER_FILTERS[1]);
        it.flags |= kRiterWriteChanges;
        std::vector<COMPLETE_RELATION*> returned;
        for (COMPLETE_RELATION* e = CONCEPT::NextRelation(g.k, &it); e->relation; e = CONCEPT::NextRelation(g.k, &it))
            returned.push_back(e);
        ASSERT_EQ(returned.size(), 3u);
        // S, L and T of each of K's three relations.
        ASSERT_EQ(g.memory.deferredChanges.count - before, 9);
        for (int32_t i = 0; i < 3; ++i) {
            // Each relation fills three places in a row. With nothing queued before, the second
            // relation's records are at 3, 4 and 5.
            const RELATION_CHANGE_t* filed = &g.memory.deferredChanges[before + 3 * i];
            EXPECT_EQ(filed[0].entry, returned[static_cast<size_t>(i)]) << "the record returned first";
            for (int32_t j = 0; j < 3; ++j)
                EXPECT_EQ(filed[j].entry->relation, returned[static_cast<size_t>(i)]->relation) << i << "," << j;
            // The order of the two other ends is left open; they only have to be different
            // entries.
            EXPECT_NE(filed[1].entry, filed[2].entry);
        }
    }
    EXPECT_EQ(g.memory.deferredChanges.count, 0) << "applied when the iterator ended";
    {
        RITER plain(g.k, &RITER_FILTERS[2], &RITER_FILTERS[1]);
        while (CONCEPT::NextRelation(g.k, &plain)->relation) {
        }
        EXPECT_EQ(g.memory.deferredChanges.count, 0) << "without the flag nothing is filed";
    }
}

TEST(RelationIterator, ForcedFlushOfARangeAndChangesOfDeletedRelations)
{
    CHANGES g;
    // Stays alive through the whole test, so an unforced flush would be postponed and the change
    // to r[2] can only be applied by force.
    RITER alive(g.k, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    RELATION_CHANGE_t change = g.Change();
    change.context1 = 7;
    // Queued first, so it takes position 0 and the change to r[2] takes position 1.
    g.memory.QueueRelationChange(RELATION_CHANGE_t(g.r[1]->FindEndEntry(0), 0, 1, 0, -1, -1));
    g.memory.QueueRelationChange(change);
    // The range excludes its end: 1 to 2 covers position 1 alone. The change to r[1] at position 0
    // stays queued.
    EXPECT_EQ(g.memory.FlushDeferredChanges(1, 2, 1), 1) << "forced";
    EXPECT_TRUE(g.Applied());
    ASSERT_EQ(g.memory.deferredChanges.count, 1) << "only the range is removed";
    EXPECT_EQ(g.memory.deferredChanges[0].entry->relation, g.r[1]);
    g.memory.DeleteRelation(g.r[1]);
    // Deleting the relation drops its queued change at once, without a flush and although an
    // iterator is alive.
    EXPECT_EQ(g.memory.deferredChanges.count, 0) << "no change left pointing at a freed entry";
}

// Shared between the test and its worker. The pointers refer to locals of the test and own
// nothing. The starting -1 tells a flush that never ran from a postponed one, which gives 0.
struct WORKER_CONTEXT {
    CHANGES* graph;
    platform::EVENT* iteratorAlive;
    platform::EVENT* queued;
    int32_t flushResult = -1;
};

uint32_t QueueFromAnotherThread(void* argument)
{
    WORKER_CONTEXT* context = static_cast<WORKER_CONTEXT*>(argument);
    // If the signal never comes the worker gives up with 1, which the test sees as a wrong exit
    // code.
    if (!context->iteratorAlive->Wait(5000))
        return 1;
    context->graph->memory.QueueRelationChange(context->graph->Change());
    context->flushResult = context->graph->memory.FlushDeferredChanges(0, -1, 0);
    // Signalled only after flushResult is written, so the test may read the result once its wait
    // returns.
    context->queued->Set();
    return 0;
}

TEST(RelationIterator, ChangesFromAnotherThreadAreDeferredWhileAnIteratorLives)
{
    CHANGES g;
    platform::EVENT iteratorAlive(true);
    platform::EVENT queued(true);
    WORKER_CONTEXT context{&g, &iteratorAlive, &queued};
    // Declared outside the iterator's scope because the thread is waited for and released after
    // the iterator has ended.
    platform::THREAD* worker = nullptr;
    {
        RITER it(g.k, &RITER_FILTERS[1], &RITER_FILTERS[1]);
        // One step is taken before the worker starts, so its change arrives in the middle of a
        // walk.
        COMPLETE_RELATION* first = CONCEPT::NextRelation(g.k, &it);
        worker = platform::CreateThread(QueueFromAnotherThread, &context);
        ASSERT_NE(worker, nullptr);
        iteratorAlive.Set();
        ASSERT_TRUE(queued.Wait(5000)) << "the worker queued its change";
        EXPECT_EQ(context.flushResult, 0) << "postponed while the iterator lives";
        EXPECT_FALSE(g.Applied()) << "the array being walked has not moved";
        // The walk goes on in the old order, r[0] and then r[1]. A change applied in between would
        // have put r[2] at the front of the array being read.
        EXPECT_EQ(CONCEPT::NextRelation(g.k, &it)->relation, g.r[1]);
        EXPECT_EQ(first->relation, g.r[0]);
    }
    EXPECT_TRUE(g.Applied()) << "applied when the iterator ended";
    EXPECT_EQ(g.memory.deferredChanges.count, 0);
    // The exit code is read only after the thread has finished, and the handle is released last.
    ASSERT_TRUE(platform::WaitThread(worker, 5000));
    EXPECT_EQ(platform::ThreadExitCode(worker), 0u);
    platform::Release(worker);
}

} // namespace
