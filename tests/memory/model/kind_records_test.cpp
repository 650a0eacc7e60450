// The records of a long array kept by their link's kind (kind_records.h)
// against a plain walk over the array asking a fresh is-a walk of each
// record's link: after every kind of change (records made and removed, a
// relation's link replaced, its face made, a link's parents, level or truth
// changed, a parent of its parent changed, a link deleted, records moved in
// place by reactivation, every kept is-a answer forgotten), read from one
// thread and from threads that change the memory in turn under its lock.
#include "graph_fixture.h"

#include "memory/model/kept_is_a.h"
#include "memory/model/kind_records.h"
#include "memory/model/memory_lock.h"
#include "memory/model/relation_face.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// The link is a kind of the class, asked without anything kept; an
// inheritance link is no kind of another link.
bool FreshLinkKind(CONCEPT* link, CONCEPT* cls)
{
    if (!link)
        return false;
    if (link == cls)
        return true;
    if ((link->conceptFlags & kConceptInheritanceLink) && !(cls->conceptFlags & kConceptInheritanceLink))
        return false;
    return FreshIsA(link, cls) != 0;
}

// The records at the end index whose link is a kind of the class, in
// array order, by a walk over the array.
std::vector<COMPLETE_RELATION*> PlainKindRecords(CONCEPT* node, CONCEPT* cls, int32_t slot)
{
    std::vector<COMPLETE_RELATION*> out;
    for (COMPLETE_RELATION* entry : node->relationEnds) {
        if (!entry)
            break;
        RELATION* relation = entry->relation.Get();
        if (entry->EndIndex() == slot && relation && !IsDestroyedElement(relation) &&
            FreshLinkKind(CONCEPT::Cast(relation->data.L), cls))
            out.push_back(entry);
    }
    return out;
}

// What is kept, read as a reader reads it; a record that no longer stands
// where it was kept is a fault here (every change went through the record
// operations).
std::vector<COMPLETE_RELATION*> KeptKindRecords(CONCEPT* node, CONCEPT* cls, int32_t slot, std::string* fault)
{
    std::vector<COMPLETE_RELATION*> out;
    KIND_RECORDS* kept = KindRecordsOf(node, cls, slot, [&](CONCEPT* link) { return FreshLinkKind(link, cls); });
    if (!kept) {
        *fault = "nothing kept";
        return out;
    }
    for (size_t k = 0; k < kept->records.size(); ++k) {
        if (!KindRecordStands(node, *kept, k)) {
            *fault = "a kept record moved";
            return out;
        }
        out.push_back(kept->records[k]);
    }
    return out;
}

// Meaning <- Naming (its child), Other apart; a target with a long array of
// records <W, L, target> and <target, L, X> whose links are under either.
struct KIND_GRAPH : GRAPH {
    CONCEPT* meaning = Make("Meaning", 1);
    CONCEPT* naming = Make("Naming", 2);
    CONCEPT* other = Make("Other", 1);
    CONCEPT* target = Make("Target", 3);
    std::vector<CONCEPT*> links;
    std::vector<CONCEPT*> words;
    std::mt19937 random;

    explicit KIND_GRAPH(uint32_t seed) : random(seed)
    {
        Parent(naming, meaning);
        for (int i = 0; i < 6; ++i)
            NewLink();
        for (int i = 0; i < 8; ++i)
            words.push_back(Make(("W" + std::to_string(i)).c_str(), 4));
        for (int i = 0; i < 48; ++i)
            NewRecord();
    }
    template <typename T>
    T Pick(const std::vector<T>& from) { return from[random() % from.size()]; }
    void NewLink()
    {
        CONCEPT* link = Make(("L" + std::to_string(all.size())).c_str(), 3);
        CONCEPT* const parents[] = {meaning, naming, other};
        Parent(link, parents[random() % 3]);
        links.push_back(link);
    }
    void NewRecord()
    {
        if (random() % 4 == 0)
            Raw(target, Pick(links), Pick(words));
        else
            Raw(Pick(words), Pick(links), target);
    }
    // The relations recorded at the target.
    std::vector<RELATION*> TargetRelations()
    {
        std::vector<RELATION*> out;
        for (COMPLETE_RELATION* entry : target->relationEnds)
            if (entry && entry->relation)
                out.push_back(entry->relation);
        return out;
    }
    // A plain parent relation of one of the links or of Naming.
    RELATION* SomeParentRelation()
    {
        std::vector<RELATION*> found;
        std::vector<CONCEPT*> subjects = links;
        subjects.push_back(naming);
        for (CONCEPT* c : subjects)
            for (COMPLETE_RELATION* e : c->relationEnds)
                if (e && e->relation && e->EndIndex() == 0 && e->relation->data.L == static_cast<INTERFACEABLE*>(inherit))
                    found.push_back(e->relation);
        return found.empty() ? nullptr : Pick(found);
    }

    // One change of a kind chosen at random; what it was.
    std::string Change()
    {
        std::vector<RELATION*> relations = TargetRelations();
        // The array stays long: a deleted link takes its records with it.
        if (relations.size() < 40) {
            for (int i = 0; i < 8; ++i)
                NewRecord();
            return "records made";
        }
        const float truths[] = {1.0f, -1.0f};
        CONCEPT* const classes[] = {meaning, naming, other};
        switch (random() % 11) {
        case 0:
            NewRecord();
            return "record made";
        case 1:
            memory.DeleteRelation(Pick(relations));
            return "record's relation deleted";
        case 2: {
            RELATION* relation = Pick(relations);
            relation->data.SetEnd(1, Pick(links));
            return "link replaced";
        }
        case 3:
            GetOrCreateRelationConcept(Pick(relations), nullptr);
            return "relation's face made (the face becomes the link)";
        case 4:
            Parent(Pick(links), classes[random() % 3]);
            return "parent added to a link";
        case 5: {
            RELATION* parent = SomeParentRelation();
            if (!parent)
                return "no parent relation";
            parent->data.SetTruthPropagated(truths[random() % 2]);
            return "parent relation's truth changed";
        }
        case 6: {
            RELATION* parent = SomeParentRelation();
            if (!parent)
                return "no parent relation";
            memory.DeleteRelation(parent);
            return "parent relation deleted";
        }
        case 7: {
            // A relation's face is a link whose level the memory raises.
            CONCEPT* link = Pick(links);
            link->level = static_cast<uint16_t>(random() % 4);
            NoteLevelChanged(link);
            return "link's level changed";
        }
        case 8: {
            const size_t at = random() % links.size();
            memory.DeleteConcept(links[at]);
            links.erase(links.begin() + static_cast<std::ptrdiff_t>(at));
            NewLink();
            return "link deleted";
        }
        case 9: {
            COMPLETE_RELATION* entry = target->relationEnds[random() % target->RelationEndCount()];
            COMPLETE_RELATION::Reactivate(entry, 1000000, 0);
            return "record moved up by reactivation";
        }
        default:
            ForgetKeptIsA();
            return "every kept answer forgotten";
        }
    }

    // The kept records against the plain walk; the difference, or empty.
    std::string Compare()
    {
        std::string fault;
        const std::vector<COMPLETE_RELATION*> kept = KeptKindRecords(target, meaning, 2, &fault);
        if (!fault.empty())
            return fault;
        const std::vector<COMPLETE_RELATION*> plain = PlainKindRecords(target, meaning, 2);
        if (kept != plain)
            return "kept " + std::to_string(kept.size()) + " records, the walk meets " + std::to_string(plain.size());
        return {};
    }
};

TEST(KindRecords, KeptRecordsAreThoseOfTheWalkAfterEveryKindOfChange)
{
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        KIND_GRAPH g(seed);
        ASSERT_TRUE(g.target->subjectIndexed) << "the array is long enough to be indexed";
        ASSERT_EQ(g.Compare(), "");
        for (int step = 0; step < 400; ++step) {
            const std::string what = g.Change();
            // Asked after most changes, so that the changes also meet what
            // was kept before several of them.
            if (g.random() % 3 == 0)
                continue;
            const std::string fault = g.Compare();
            ASSERT_EQ(fault, "") << "seed " << seed << " step " << step << " (" << what << ")";
        }
    }
}

TEST(KindRecords, KeptRecordsFollowTheRecordsThatReactivationMovesUp)
{
    // A concept said in every sentence has its records moved up again and
    // again between two reads: records read, records made since the last
    // read, the first and the last of the array.
    for (uint32_t seed : {21u, 22u, 23u}) {
        KIND_GRAPH g(seed);
        ASSERT_EQ(g.Compare(), "");
        for (int step = 0; step < 300; ++step) {
            std::string what = "record moved up";
            const uint32_t pick = g.random() % 8;
            if (pick == 0) {
                g.NewRecord();
                what = "record made";
            } else {
                const int32_t count = g.target->RelationEndCount();
                const int32_t at = pick == 1 ? count - 1 : static_cast<int32_t>(g.random() % count);
                COMPLETE_RELATION::Reactivate(g.target->relationEnds[at], 1000000 * (1 + g.random() % 4), 0);
            }
            if (g.random() % 3 == 0)
                continue;
            ASSERT_EQ(g.Compare(), "") << "seed " << seed << " step " << step << " (" << what << ")";
        }
    }
}

TEST(KindRecords, ARecordMadeSinceTheLastReadTakesThePlaceOfARemovedOne)
{
    // The array's last record fills the place of a removed one: in a dialog
    // the last is a record made since the last read, the removed one a read
    // one. Each of them of the class or not.
    const struct {
        bool removedOfClass;
        bool lastOfClass;
    } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const auto& c : cases) {
        const std::string name = std::string("removed ") + (c.removedOfClass ? "of" : "not of") + " the class, last " +
                                 (c.lastOfClass ? "of" : "not of") + " the class";
        KIND_GRAPH g(41);
        CONCEPT* ofClass = g.Make("OfClass", 3);
        g.Parent(ofClass, g.meaning);
        CONCEPT* apart = g.Make("Apart", 3);
        g.Parent(apart, g.other);
        RELATION* removed = g.Raw(g.Pick(g.words), c.removedOfClass ? ofClass : apart, g.target);
        for (int i = 0; i < 6; ++i)
            g.NewRecord();
        ASSERT_EQ(g.Compare(), "") << name;
        for (int i = 0; i < 3; ++i)
            g.NewRecord();
        g.Raw(g.Pick(g.words), c.lastOfClass ? ofClass : apart, g.target);
        g.memory.DeleteRelation(removed);
        EXPECT_EQ(g.Compare(), "") << name;
    }
}

TEST(KindRecords, LinksBelowAClassWhoseParentsChangeAreAskedAgainBesideALongArray)
{
    // A class with a child of many records (the speaker, who gains records
    // with every sentence) gets and loses parents; the links below it say
    // the target's records. The child of many records is itself a link of
    // the target's records, or the parent of one, or neither; or it had a
    // child once, whose parent relation went, and a link below that child
    // says records still.
    const struct {
        const char* name;
        bool bigLinks;
        bool linkBelowBig;
        bool childOnce;
    } cases[] = {
        {"a sibling of many records", false, false, false},
        {"a link of many records", true, false, false},
        {"a link below a concept of many records", false, true, false},
        {"a sibling of many records that had a child", false, false, true},
        {"a link of many records that had a child", true, false, true},
    };
    for (const auto& c : cases) {
        KIND_GRAPH g(31);
        CONCEPT* under = g.Make("Under", 2);
        g.Parent(under, g.other);
        CONCEPT* big = g.Make("Big", 3);
        g.Parent(big, under);
        for (int i = 0; i < 300; ++i)
            g.Raw(big, g.Pick(g.links), g.Make(("Thing" + std::to_string(i)).c_str(), 4));
        CONCEPT* small = g.Make("Small", 3);
        g.Parent(small, under);
        for (int i = 0; i < 4; ++i)
            g.Raw(g.Pick(g.words), small, g.target);
        if (c.bigLinks)
            for (int i = 0; i < 4; ++i)
                g.Raw(g.Pick(g.words), big, g.target);
        if (c.linkBelowBig) {
            CONCEPT* low = g.Make("Low", 4);
            g.Parent(low, big);
            for (int i = 0; i < 4; ++i)
                g.Raw(g.Pick(g.words), low, g.target);
        }
        if (c.childOnce) {
            CONCEPT* gone = g.Make("Gone", 4);
            for (int i = 0; i < 4; ++i)
                g.Raw(g.Pick(g.words), gone, g.target);
            g.memory.DeleteRelation(g.Parent(gone, big));
        }
        ASSERT_GT(big->RelationEndCount(), 300) << c.name << ": a long array";
        ASSERT_EQ(g.Compare(), "") << c.name;
        RELATION* toMeaning = g.Parent(under, g.meaning);
        ASSERT_EQ(g.Compare(), "") << c.name << ": a parent added";
        toMeaning->data.SetTruthPropagated(-1.0f);
        ASSERT_EQ(g.Compare(), "") << c.name << ": its truth made negative";
        toMeaning->data.SetTruthPropagated(1.0f);
        ASSERT_EQ(g.Compare(), "") << c.name << ": its truth made positive";
        g.memory.DeleteRelation(toMeaning);
        ASSERT_EQ(g.Compare(), "") << c.name << ": the parent relation deleted";
        g.Parent(under, g.naming);
        ASSERT_EQ(g.Compare(), "") << c.name << ": another parent added";
    }
}

TEST(KindRecords, AReaderAsksOnlyForTheRecordsOfItsClassAndEndIndex)
{
    KIND_GRAPH g(7);
    const auto kind = [](CONCEPT* cls) { return [cls](CONCEPT* link) { return FreshLinkKind(link, cls); }; };
    // Asked in turn for two classes and two end indexes, each answer is that
    // of its own walk.
    for (int round = 0; round < 3; ++round) {
        for (CONCEPT* cls : {g.meaning, g.other}) {
            for (int32_t slot : {0, 2}) {
                KIND_RECORDS* kept = KindRecordsOf(g.target, cls, slot, kind(cls));
                ASSERT_NE(kept, nullptr);
                EXPECT_EQ(kept->records, PlainKindRecords(g.target, cls, slot))
                    << NameOf(cls) << " at end index " << slot;
            }
        }
        g.NewRecord();
    }
}

TEST(KindRecords, AShortArrayKeepsNothing)
{
    GRAPH g;
    CONCEPT* cls = g.Make("Meaning", 1);
    CONCEPT* link = g.Make("L", 2);
    CONCEPT* node = g.Make("N", 3);
    g.Parent(link, cls);
    g.Raw(g.Make("W", 4), link, node);
    EXPECT_EQ(KindRecordsOf(node, cls, 2, [&](CONCEPT* l) { return FreshLinkKind(l, cls); }), nullptr);
}

TEST(KindRecords, ThreadsChangingTheMemoryInTurnReadWhatTheWalkMeets)
{
    // Three threads share one memory, each making its changes and asking
    // under the memory's lock; a fourth changes another memory meanwhile
    // (its forgotten answers move the serial every memory's records are
    // kept under).
    KIND_GRAPH shared(11);
    KIND_GRAPH apart(12);
    constexpr int kSteps = 300;
    std::vector<std::string> faults(3);
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 own(static_cast<uint32_t>(100 + t));
            for (int step = 0; step < kSteps && faults[static_cast<size_t>(t)].empty(); ++step) {
                MEMORY_LOCK lock(&shared.memory);
                shared.random.seed(own());
                const std::string what = shared.Change();
                const std::string fault = shared.Compare();
                if (!fault.empty())
                    faults[static_cast<size_t>(t)] = "step " + std::to_string(step) + " (" + what + "): " + fault;
            }
        });
    }
    std::thread other([&] {
        for (int step = 0; step < kSteps; ++step) {
            MEMORY_LOCK lock(&apart.memory);
            apart.Change();
        }
    });
    for (std::thread& thread : threads)
        thread.join();
    other.join();
    for (int t = 0; t < 3; ++t)
        EXPECT_EQ(faults[static_cast<size_t>(t)], "") << "thread " << t;
    MEMORY_LOCK lock(&shared.memory);
    EXPECT_EQ(shared.Compare(), "");
}

} // namespace
