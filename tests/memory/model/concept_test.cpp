// Tests of concepts: naming with the clash suffix, the relation-end array,
// destruction with its relations, the dump record, and the visit list.
#include "core/json_reader.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"
#include "memory/model/visit_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// The identifier goes into the index before the name is set, because a name clash prints its
// suffix from that identifier: 31 gives "(1f)". A concept named before it is registered gets
// "(ffffffff)". The name passes through "%s", so a percent sign in it is not read as a format.
CONCEPT* NamedConcept(MEMORY& memory, const char* name, int32_t id)
{
    CONCEPT* c = CONCEPT::Create(&memory);
    memory.GetTableFor(StaticType(ST_CONCEPT))->GetIdIndex()->Insert(c, &c->id, id);
    c->SetName("%s", name);
    return c;
}

// A relation <s, l, t> whose ends are recorded at each concept.
RELATION* Relate(MEMORY& memory, CONCEPT* s, CONCEPT* l, CONCEPT* t)
{
    // Set only fills the relation's own slots. The three link calls are what make each concept
    // list the relation at slots 0, 1 and 2, and destruction, counting and entry lookup work from
    // those lists. The fourth slot is null and gets no entry.
    RELATION* r = RELATION::Create(&memory);
    r->data.Set(s, l, t, nullptr, 1.0f);
    CONCEPT::LinkRelationEnd(s, r, 0, 1);
    CONCEPT::LinkRelationEnd(l, r, 1, 1);
    CONCEPT::LinkRelationEnd(t, r, 2, 1);
    return r;
}

// The first holder of a name keeps it bare, and a later one gets its own identifier in
// parentheses. Since identifiers differ, the suffixed names differ as well.
TEST(Concept, NameClashGetsTheIdentifierSuffixOnce)
{
    MEMORY memory;
    CONCEPT* first = NamedConcept(memory, "Car", 30);
    CONCEPT* second = NamedConcept(memory, "Car", 31);
    EXPECT_STREQ(INTERFACEABLE::GetName(first), "Car");
    EXPECT_STREQ(INTERFACEABLE::GetName(second), "Car(1f)");
    // The name is already in use, but by this same concept, so it must not count as a clash.
    // Otherwise the result would be "Car(1f)(1f)".
    second->SetName("Car(1f)");
    EXPECT_STREQ(INTERFACEABLE::GetName(second), "Car(1f)") << "renaming to the current name changes nothing";
    EXPECT_EQ(memory.FindConceptByName("Car"), first);
    EXPECT_EQ(memory.FindConceptByName("Car(1f)"), second);

    // This concept was never put into the identifier index. Its identifier still has all 32 bits
    // set, which prints as eight f digits.
    CONCEPT* unregistered = CONCEPT::Create(&memory);
    unregistered->SetName("Car");
    EXPECT_STREQ(INTERFACEABLE::GetName(unregistered), "Car(ffffffff)");

    // The suffix follows a name cut at 110 characters; the identifier is
    // written in hexadecimal without leading zeros.
    const std::string longName(120, 'x');
    // The first concept with the long name takes the bare 110 characters, so each name in the loop
    // below clashes with it.
    NamedConcept(memory, longName.c_str(), 32);
    struct {
        int32_t id;
        const char* suffix;
    } clashes[] = {{10, "(a)"}, {0x1000, "(1000)"}, {0x7abcdef, "(7abcdef)"}};
    for (const auto& c : clashes) {
        CONCEPT* clash = NamedConcept(memory, longName.c_str(), c.id);
        ASSERT_EQ(clash->id, c.id) << c.suffix;
        // The cut applies to the name alone and the suffix is added after it. The longest row
        // gives 110 + 9 = 119 characters.
        EXPECT_EQ(std::string(INTERFACEABLE::GetName(clash)), std::string(110, 'x') + c.suffix) << c.suffix;
    }
    // The helper's "Car" clashes here too, with identifier 33. The second SetName replaces that
    // name by one built from two arguments, which is free and so gets no suffix.
    CONCEPT* formatted = NamedConcept(memory, "Car", 33);
    formatted->SetName("%s-%d", "Car", 2);
    EXPECT_STREQ(INTERFACEABLE::GetName(formatted), "Car-2") << "a name made from a format";
    EXPECT_EQ(memory.FindConceptByName("#NULL"), nullptr);
    EXPECT_EQ(memory.FindConceptByName(nullptr), nullptr);
}

// A rename has to take the old name out of the name lookup as well as enter the new one. If the
// old entry stayed, the second concept would be called "Car(2)" instead of "Car".
TEST(Concept, RenamingFreesTheFormerName)
{
    MEMORY memory;
    CONCEPT* car = NamedConcept(memory, "Car", 1);
    car->SetName("Auto");
    EXPECT_EQ(memory.FindConceptByName("Auto"), car);
    EXPECT_EQ(memory.FindConceptByName("Car"), nullptr) << "the former name must not find the renamed concept";
    CONCEPT* newCar = NamedConcept(memory, "Car", 2);
    EXPECT_STREQ(INTERFACEABLE::GetName(newCar), "Car") << "no clash with a name that is gone";
    EXPECT_EQ(memory.FindConceptByName("Car"), newCar);
}

TEST(Concept, NamesAreCutAt110Characters)
{
    MEMORY memory;
    CONCEPT* c = CONCEPT::Create(&memory);
    std::string longName(200, 'x');
    c->SetName("%s", longName.c_str());
    EXPECT_EQ(std::string(INTERFACEABLE::GetName(c)), std::string(110, 'x'));
    // An empty text is ignored rather than stored, so the 110 characters from the call before are
    // still there.
    c->SetName("%s", "");
    EXPECT_EQ(std::string(INTERFACEABLE::GetName(c)), std::string(110, 'x')) << "an empty text leaves the name";
}

// The array's count includes its closing null: one relation gives a count of 2, and after the
// removal the count is 1, not 0. Code that wants the number of relations uses RelationEndCount
// instead.
TEST(Concept, RelationEndArrayKeepsItsTerminatingNull)
{
    MEMORY memory;
    CONCEPT* s = NamedConcept(memory, "s", 1);
    CONCEPT* l = NamedConcept(memory, "l", 2);
    CONCEPT* t = NamedConcept(memory, "t", 3);
    // A concept without relations answers with the shared entry, whose relation is null. A caller
    // can therefore read the relation of the first end without testing the entry for null first.
    EXPECT_EQ(CONCEPT::FirstRelationEnd(s), SharedEndEntry());
    EXPECT_EQ(SharedEndEntry()->relation, nullptr);

    RELATION* r1 = Relate(memory, s, l, t);
    ASSERT_EQ(s->relationEnds.count, 2);
    EXPECT_EQ(s->relationEnds[1], nullptr);
    EXPECT_EQ(CONCEPT::FirstRelationEnd(s)->relation, r1);
    EXPECT_EQ(r1->FindEndEntry(0), s->relationEnds[0]);
    // The lookup by concept finds the entry t holds for this relation, and its end index is the
    // slot number given when it was linked.
    EXPECT_EQ(r1->FindEndEntryOf(t)->EndIndex(), 2);

    EXPECT_EQ(CONCEPT::RemoveRelationEnd(s, r1, 0), 1);
    EXPECT_EQ(s->relationEnds.count, 1);
    EXPECT_EQ(s->relationEnds[0], nullptr);
    // Removal works on both sides: the concept drops the entry and the relation's slot falls back
    // to the shared entry. If the relation kept the old pointer, it would reach an entry that its
    // concept no longer lists.
    EXPECT_EQ(r1->FindEndEntry(0), SharedEndEntry());
    CONCEPT::LinkRelationEnd(s, r1, 0, 1);
    ASSERT_EQ(s->relationEnds.count, 2);
    // Linking again after the array was emptied starts at position 0, in front of the closing
    // null.
    EXPECT_EQ(s->relationEnds[0]->Position(), 0);
    EXPECT_EQ(s->relationEnds[0]->relation, r1);
    EXPECT_EQ(CONCEPT::LinkRelationEnd(nullptr, r1, 0, 1), 0);
}

// Removing an end must leave no hole in the array. The entries [r0, r1, r2, null] become [r0, r2,
// null], so the count goes from 4 to 3.
TEST(Concept, SwapRemovalOfTheMiddleEnd)
{
    MEMORY memory;
    CONCEPT* s = NamedConcept(memory, "s", 1);
    CONCEPT* l = NamedConcept(memory, "l", 2);
    CONCEPT* t = NamedConcept(memory, "t", 3);
    RELATION* r[3];
    for (auto& relation : r)
        relation = Relate(memory, s, l, t);
    ASSERT_EQ(s->RelationEndCount(), 3);
    CONCEPT::RemoveRelationEnd(s, r[1], 0);
    ASSERT_EQ(s->relationEnds.count, 3);
    EXPECT_EQ(s->relationEnds[0]->relation, r[0]);
    EXPECT_EQ(s->relationEnds[1]->relation, r[2]);
    // Each entry stores its own position in the array. The entry of r2 moved from 2 to 1, and a
    // stale position would make its own later removal hit the wrong element.
    EXPECT_EQ(s->relationEnds[1]->Position(), 1);
    EXPECT_EQ(s->relationEnds[2], nullptr);
    // The relation no longer reaches its subject entry.
    EXPECT_EQ(r[1]->FindEndEntry(0), SharedEndEntry());
}

// A relation cannot outlive one of its ends. Destroying s takes the first relation along, which
// must also leave the lists of l and t, while the second relation does not touch s and stays.
TEST(Concept, DestroyingAConceptDestroysItsRelations)
{
    MEMORY memory;
    CONCEPT* s = NamedConcept(memory, "s", 1);
    CONCEPT* l = NamedConcept(memory, "l", 2);
    CONCEPT* t = NamedConcept(memory, "t", 3);
    RELATION* r = Relate(memory, s, l, t);
    Relate(memory, t, l, t);
    int32_t relations = memory.GetTableFor(StaticType(ST_RELATION))->elements.count;
    ASSERT_EQ(relations, 2);
    INTERFACEABLE::Destroy(s);
    // After the destruction r serves only to read the destroyed mark of its cell and is not used
    // as a relation again.
    EXPECT_EQ(ElementIdOf(r), kDestroyedMark);
    EXPECT_EQ(memory.GetTableFor(StaticType(ST_RELATION))->elements.count, 1);
    EXPECT_EQ(l->RelationEndCount(), 1) << "the destroyed relation left its other ends";
    // t started with three ends: one from the first relation and two from <t, l, t>, where it is
    // both subject and target. Only the first one is gone.
    EXPECT_EQ(t->RelationEndCount(), 2);
}

TEST(Concept, RenamingRenamesTheRelationsNamedAfterIt)
{
    MEMORY memory;
    CONCEPT* cat = NamedConcept(memory, "cat", 1);
    CONCEPT* eat = NamedConcept(memory, "eat", 2);
    CONCEPT* mouse = NamedConcept(memory, "mouse", 3);
    RELATION* r = Relate(memory, cat, eat, mouse);
    // The cluster pointer is taken before the rename and read after it, so the new name must
    // appear in the same cluster object.
    INTERFACEABLE::CLUSTER* cluster = INTERFACEABLE::GetCluster(r);
    ASSERT_NE(cluster, nullptr);
    EXPECT_STREQ(cluster->name.c_str(), "<cat,eat,mouse,NULL,1.0, pwr=1.1>");
    // This flag marks a name that was built from the relation's ends. The rename of cat below has
    // to rebuild it, or the relation would still print the former name.
    EXPECT_TRUE(cluster->flags & kClusterDerivedName);
    cat->SetName("tiger");
    EXPECT_STREQ(cluster->name.c_str(), "<tiger,eat,mouse,NULL,1.0, pwr=1.1>");
}

// The parser takes a pointer to writable characters, which a string literal cannot give. The copy
// ends with a zero and must stay alive while the parser uses it.
std::vector<char> Text(const std::string& s)
{
    std::vector<char> text(s.begin(), s.end());
    text.push_back(0);
    return text;
}

TEST(Concept, DumpRecordIsWrittenAndReadBack)
{
    MEMORY memory;
    // Zero flags and a zero level are left out of the record. Not every flag bit is written
    // either: 0x20 | 0x300000 comes out as F:32, while 0x10000 is kept as 65536.
    struct {
        int32_t id;
        uint32_t flags;
        uint16_t level;
        const char* expected;
    } cases[] = {
        {5, 0, 0, "{I:5}"},
        {12, 0x20 | 0x300000, 3, "{I:12,F:32,D:3}"},
        {7, 0x10000, 0, "{I:7,F:65536}"},
    };
    for (const auto& c : cases) {
        CONCEPT* written = CONCEPT::Create(&memory);
        written->id = c.id;
        written->conceptFlags = c.flags;
        written->level = c.level;
        char buffer[256];
        int32_t n = FormatDumpConcept(written, buffer, sizeof(buffer));
        EXPECT_STREQ(buffer, c.expected) << c.expected;
        EXPECT_EQ(n, static_cast<int32_t>(std::strlen(c.expected))) << c.expected;
        // The identifier was written straight into the field and never entered in the index. It is
        // set back so that no second concept carries 12 when the record below is read with that
        // identifier.
        written->id = -1;
    }

    // The key n sets the instance level and lp the relational energy. The key zz belongs to no
    // field and must be skipped without failing the read.
    auto text = Text("{I:12,F:32,D:3,n:2,lp:1.5,zz:9}");
    JSON_PARSER parser(text.data());
    JSON_NODE root{};
    ASSERT_EQ(parser.ParseRoot(&root), 1);
    CONCEPT* read = CONCEPT::Create(&memory);
    EXPECT_EQ(ReadDumpConcept(read, &memory, &root), &memory);
    EXPECT_EQ(read->id, 12);
    EXPECT_EQ(read->conceptFlags, 32u);
    EXPECT_EQ(read->level, 3);
    EXPECT_EQ(INTERFACEABLE::GetInstanceLevel(read), 2);
    EXPECT_FLOAT_EQ(read->relationalEnergy, 1.5f);
    // Reading a level has to raise the memory's highest level too. The check allows more than 3,
    // since only the lower bound is the rule.
    EXPECT_GE(memory.highestLevel, 3);
    // The dump-read hook finds the concept of a cluster member record.
    auto member = Text("{I:12}");
    JSON_PARSER memberParser(member.data());
    JSON_NODE memberRoot{};
    ASSERT_EQ(memberParser.ParseRoot(&memberRoot), 1);
    // The hook looks up an existing concept by its identifier, so this works only because
    // ReadDumpConcept made 12 findable in the memory.
    EXPECT_EQ(StaticType(ST_CONCEPT)->dumpReadHook(&memory, &memberRoot), read);
    auto missing = Text("{I:13}");
    JSON_PARSER missingParser(missing.data());
    JSON_NODE missingRoot{};
    ASSERT_EQ(missingParser.ParseRoot(&missingRoot), 1);
    // An identifier nobody holds gives null. The hook does not make a concept for it.
    EXPECT_EQ(StaticType(ST_CONCEPT)->dumpReadHook(&memory, &missingRoot), nullptr);
}

} // namespace

namespace {

// Each list takes the next serial when it is constructed, so two lists made one after the other on
// one thread differ by one. The constructor's arguments are kept as the context pointer and value,
// and room for visits is reserved from the start.
TEST(VisitList, SerialsFollowOneAnother)
{
    VISIT_LIST<int32_t> first(nullptr, 1);
    VISIT_LIST<int32_t> second(&first, 2);
    EXPECT_EQ(second.serial, first.serial + 1);
    EXPECT_GE(first.visits.array.Capacity(), VISIT_LIST<int32_t>::kReservedVisits);
    EXPECT_EQ(second.contextPointer, &first);
    EXPECT_EQ(second.contextValue, 2u);
}

// Memories run their searches on their own threads: a serial handed out
// twice would let one search take another's stale marks for its own.
TEST(VisitList, SerialsTakenOnTwoThreadsAreAllDistinct)
{
    constexpr int32_t kEach = 1000000;
    std::vector<int32_t> taken[2];
    std::atomic<int32_t> ready{0};
    auto take = [&ready](std::vector<int32_t>* out) {
        // The space is reserved before the thread reports ready, so that growing the vector does
        // not slow the loop and keep the two threads from overlapping.
        out->reserve(kEach);
        ready.fetch_add(1);
        // Each thread waits until both are ready. Without this the first could finish its million
        // serials before the second starts, and the test would pass without any contention.
        while (ready.load() < 2)
            std::this_thread::yield();
        for (int32_t i = 0; i < kEach; ++i)
            out->push_back(NextVisitListSerial());
    };
    std::thread one(take, &taken[0]);
    std::thread two(take, &taken[1]);
    one.join();
    two.join();
    std::vector<int32_t> all(taken[0]);
    all.insert(all.end(), taken[1].begin(), taken[1].end());
    // After sorting, equal serials stand next to each other, so one pass over the two million
    // values finds a repeat, whether it came from one thread or from both.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "a serial handed out twice";
}

TEST(VisitList, RelationSlotConcept)
{
    MEMORY memory;
    CONCEPT* s = CONCEPT::Create(&memory);
    CONCEPT* l = CONCEPT::Create(&memory);
    CONCEPT* t = CONCEPT::Create(&memory);
    RELATION* r = Relate(memory, s, l, t);
    // From any end entry the function reaches the concept in the asked slot of the same relation.
    // Slot 3 is null because Relate sets no fourth end, and an entry without a relation, or no
    // entry at all, gives a null concept.
    struct {
        COMPLETE_RELATION* entry;
        int32_t slot;
        CONCEPT* expected;
    } cases[] = {
        {r->FindEndEntry(0), 2, t},
        {r->FindEndEntry(0), 1, l},
        {r->FindEndEntry(0), 3, nullptr},
        {SharedEndEntry(), 0, nullptr},
        {nullptr, 0, nullptr},
    };
    for (const auto& c : cases) {
        RELATION_SLOT_CONCEPT pair;
        GetRelationSlotConcept(&pair, c.entry, c.slot);
        // The entry is handed back as it came in, even when it is null or no concept was found.
        EXPECT_EQ(pair.entry, c.entry) << c.slot;
        EXPECT_EQ(pair.concept_, c.expected) << c.slot;
    }
}

} // namespace

namespace {

// The relation is reached in two ways when c is destroyed: as a relation that has c as an end, and
// as a member of c's cluster. Each element and the cluster itself must still go exactly once.
TEST(Concept, DestroyingAClusterWhoseMembersDestroyEachOther)
{
    MEMORY memory;
    CONCEPT* c = NamedConcept(memory, "c", 1);
    CONCEPT* l = NamedConcept(memory, "l", 2);
    CONCEPT* t = NamedConcept(memory, "t", 3);
    RELATION* r = Relate(memory, c, l, t);
    INTERFACEABLE::Attach(c, r, 0); // the relation is the concept's relation face
    INTERFACEABLE::CLUSTER* cluster = c->cluster;
    ASSERT_NE(cluster->clusterId, -1);
    ASSERT_EQ(r->cluster, cluster);
    // The count is taken after Attach has put both elements into one cluster, so the destruction
    // must lower it by exactly one.
    int32_t clusters = memory.GetTableFor(StaticType(ST_CLUSTER))->elements.count;
    INTERFACEABLE::Destroy(c);
    EXPECT_EQ(ElementIdOf(c), kDestroyedMark);
    EXPECT_EQ(ElementIdOf(r), kDestroyedMark);
    EXPECT_EQ(memory.GetTableFor(StaticType(ST_CLUSTER))->elements.count, clusters - 1);
    EXPECT_EQ(memory.GetTableFor(StaticType(ST_RELATION))->elements.count, 0);
    EXPECT_EQ(l->RelationEndCount(), 0);
    EXPECT_EQ(t->RelationEndCount(), 0);
}

} // namespace
