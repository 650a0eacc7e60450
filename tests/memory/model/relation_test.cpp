// Tests of relation records: truth and power, end queries, text form,
// reading from JSON, end entries and their override lists.
#include "core/json_reader.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/override_lists_table.h"
#include "memory/model/relation.h"
#include "memory/model/static_types.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Creates a new concept on each call, even for a name used before, and hands back a pointer the
// caller does not free. The name goes through "%s", so a percent sign in it is taken as text and
// not as a format.
CONCEPT* Named(MEMORY& memory, const char* name)
{
    CONCEPT* c = CONCEPT::Create(&memory);
    c->SetName("%s", name);
    return c;
}

TEST(RelationRecord, SetTruthClampsAndRecomputesThePower)
{
    // Truth is held to the range -1 to 1 with one exception: exactly -2 is stored as it is. So 5
    // becomes 1 and -3 becomes -1, while -2 lies outside the range and still survives.
    struct {
        float truth;
        float stored;
    } cases[] = {{5.0f, 1.0f}, {-3.0f, -1.0f}, {-2.0f, -2.0f}, {0.25f, 0.25f}};
    MEMORY memory;
    for (const auto& c : cases) {
        RELATION* r = RELATION::Create(&memory);
        r->data.SetTruth(c.truth, 1);
        EXPECT_FLOAT_EQ(r->data.fTruth, c.stored) << c.truth;
        // The same clamp must hold for a record that lies in no relation, where there is no power
        // to keep up to date.
        RELATION_DATA_t alone;
        alone.SetTruth(c.truth, 0);
        EXPECT_FLOAT_EQ(alone.fTruth, c.stored) << c.truth;
    }
    RELATION* r = RELATION::Create(&memory);
    r->data.SetTruth(0.5f, 1);
    // 42 is a value the power formula cannot give for this truth, so finding it again after the
    // second SetTruth proves that setting an equal truth returns without touching fPower.
    r->fPower = 42.0f;
    r->data.SetTruth(0.5f, 1);
    EXPECT_FLOAT_EQ(r->fPower, 42.0f) << "an unchanged truth recomputes nothing";
}

// Power is the size of the truth times (weight * 0.1 + 1). The sign of the truth is dropped, so a
// negative truth still gives a positive power.
TEST(RelationRecord, PowerFollowsTruthAndClusterWeight)
{
    MEMORY memory;
    RELATION* weighted = RELATION::Create(&memory);
    // The weight is written straight into the cluster before the truth is set, so SetTruth alone
    // has to pick it up: 0.5 * (3 * 0.1 + 1) = 0.65.
    INTERFACEABLE::GetCluster(weighted)->weight.weight = 3.0f;
    weighted->data.SetTruth(-0.5f, 1);
    EXPECT_FLOAT_EQ(weighted->fPower, 0.65f);
    RELATION* bare = RELATION::Create(&memory);
    bare->data.SetTruth(-0.5f, 1);
    // With no weight set the relation counts as having weight 1: 0.5 * (1 * 0.1 + 1) = 0.55.
    EXPECT_FLOAT_EQ(bare->fPower, 0.55f);
    EXPECT_FLOAT_EQ(bare->data.GetPower(), 0.55f);
    // A weight change on the cluster refreshes the relation's power.
    INTERFACEABLE::SetWeight(bare, 3.0f);
    // The expected power is worked out from the weight read back, not from the 3 passed in, so the
    // check ties power to whatever weight is in force. The factor 0.5 is the size of the truth
    // -0.5.
    EXPECT_FLOAT_EQ(bare->fPower, 0.5f * (INTERFACEABLE::GetWeight(bare) * 0.1f + 1.0f));
    RELATION_DATA_t alone;
    // Power is kept in the relation, not in the record, so a record outside one reports 0.
    EXPECT_FLOAT_EQ(alone.GetPower(), 0.0f);
}

TEST(RelationRecord, TruthNullBound)
{
    // The bound is strict and works on the size of the truth: 0.00009 and -0.00009 are null, while
    // 0.0001 itself is not.
    struct {
        float truth;
        bool isNull;
    } cases[] = {{0.00009f, true}, {0.0001f, false}, {-0.00009f, true}, {0.0f, true}, {1.0f, false}};
    for (const auto& c : cases) {
        RELATION_DATA_t record;
        record.fTruth = c.truth;
        EXPECT_EQ(record.IsTruthNull(), c.isNull) << c.truth;
    }
}

TEST(RelationRecord, EndsOfARecordThatStandsAlone)
{
    MEMORY memory;
    CONCEPT* a = Named(memory, "a");
    CONCEPT* b = Named(memory, "b");
    CONCEPT* c = Named(memory, "c");
    CONCEPT* x = Named(memory, "x");
    // The constructor is given the held flag on purpose: it must drop that flag and keep the
    // marked one, because this record sits in no relation.
    RELATION_DATA_t record(a, b, c, nullptr, 1.0f, kRelationHeld | kRelationMarked);
    EXPECT_EQ(record.flags, kRelationMarked) << "a record outside an element is not held";
    EXPECT_EQ(record.EndCount(), 3);
    // Ends are numbered 0 to 3 for S, L, T and P, so this puts x in place of b. From here on b is
    // no end of the record and IndexOfEnd gives -1 for it.
    record.SetEnd(1, x);
    EXPECT_EQ(record.L, x);
    EXPECT_EQ(record.T, c);
    EXPECT_EQ(record.IndexOfEnd(c), 2);
    EXPECT_EQ(record.IndexOfEnd(b), -1);
    // Truth and flags differ from the first record here, which shows that SameEnds compares the
    // four ends and nothing else. The next record differs only by having a fourth end, and that is
    // enough to fail.
    RELATION_DATA_t same(a, x, c, nullptr, 0.5f, 0);
    EXPECT_TRUE(record.SameEnds(same));
    RELATION_DATA_t other(a, x, c, b, 0.5f, 0);
    EXPECT_FALSE(record.SameEnds(other));
    // A null text matches whatever stands at that end, so x is not compared with anything here.
    EXPECT_TRUE(record.MatchEndNames("a", nullptr, "c", "zz")) << "no fourth end: its text is not tested";
    EXPECT_FALSE(record.MatchEndNames("b", nullptr, nullptr, nullptr));
    // For ids, 0 plays the part that null plays for names. The fourth id is ignored for the same
    // reason as "zz" above: the record has no end there.
    EXPECT_TRUE(record.MatchEndIds(a->cluster->nameId, 0, 0, 12345));
    EXPECT_TRUE(record.HasTransientEnd()) << "unregistered ends (id -1)";
    a->id = 1;
    x->id = 2;
    c->id = 3;
    EXPECT_FALSE(record.HasTransientEnd());
    CONCEPT stray(&memory); // not memory-owned
    record.SetEnd(3, &stray);
    EXPECT_TRUE(record.HasTransientEnd());

    RELATION* held = RELATION::Create(&memory);
    // Copying takes the contents but not the held flag, since the copy lies outside the relation.
    // Holder therefore gives the relation for the original record and null for the copy.
    RELATION_DATA_t copy = held->data;
    EXPECT_EQ(held->data.flags & kRelationHeld, kRelationHeld);
    EXPECT_EQ(copy.flags & kRelationHeld, 0u);
    EXPECT_EQ(copy.Holder(), nullptr);
    EXPECT_EQ(held->data.Holder(), held);
}

TEST(RelationRecord, InheritanceAndPlainness)
{
    MEMORY memory;
    CONCEPT* a = Named(memory, "a");
    CONCEPT* inherit = Named(memory, "inheriteAction");
    inherit->conceptFlags |= kConceptInheritanceLink;
    RELATION* r = RELATION::Create(&memory);
    r->data.Set(a, inherit, a, nullptr, 1.0f);
    EXPECT_TRUE(r->IsReflexiveInheritance());
    // A null argument accepts whatever concept is at that end. The first argument is tested
    // against the subject, which is why passing the link concept there fails below.
    EXPECT_TRUE(r->data.IsInheritance(nullptr, nullptr));
    EXPECT_TRUE(r->data.IsInheritance(a, a));
    EXPECT_FALSE(r->data.IsInheritance(inherit, nullptr));
    EXPECT_TRUE(r->IsPlain());
    r->data.flags |= kRelationFlag80;
    EXPECT_FALSE(r->IsPlain());
    EXPECT_EQ(r->IsFlag80(), 1);
    // A bare reflexive inheritance is not recorded at its subject; without a
    // parent relation to absorb it, it is deleted.
    int32_t relations = memory.GetTableFor(StaticType(ST_RELATION))->elements.count;
    // This call deletes r, as the drop in the table's count shows, so r must not be used
    // afterwards. The result 0 says that nothing was recorded at the subject.
    EXPECT_EQ(CONCEPT::LinkRelationEnd(a, r, 0, 1), 0);
    EXPECT_EQ(a->RelationEndCount(), 0);
    EXPECT_EQ(memory.GetTableFor(StaticType(ST_RELATION))->elements.count, relations - 1);
    RELATION* linked = RELATION::Create(&memory);
    linked->data.Set(a, inherit, a, nullptr, 1.0f);
    EXPECT_EQ(CONCEPT::LinkRelationEnd(inherit, linked, 1, 1), 1) << "at the link slot it is recorded";
}

// The relation <cat,eat,mouse> of truth 1, whose text the print tests read.
RELATION* CatEatsMouse(MEMORY& memory)
{
    RELATION* r = RELATION::Create(&memory);
    // Set also brings the relation's power up to date: truth 1 at the default weight gives 1 * (1
    // * 0.1 + 1) = 1.1, the figure the print test expects.
    r->data.Set(Named(memory, "cat"), Named(memory, "eat"), Named(memory, "mouse"), nullptr, 1.0f);
    return r;
}

TEST(RelationRecord, Print)
{
    MEMORY memory;
    RELATION* r = CatEatsMouse(memory);
    char buffer[256];
    EXPECT_STREQ(r->data.Print(buffer, sizeof(buffer)), "<cat,eat,mouse,NULL,1.0, pwr=1.1>");
    // Same ends and same truth, but outside a relation, so the text shows power 0.0 where the held
    // record shows 1.1.
    RELATION_DATA_t alone(r->data.S, r->data.L, r->data.T, nullptr, 1.0f, 0);
    EXPECT_STREQ(alone.Print(buffer, sizeof(buffer)), "<cat,eat,mouse,NULL,1.0, pwr=0.0>");
    // Eight bytes leave room for seven characters and the terminating zero.
    char small[8];
    EXPECT_STREQ(alone.Print(small, sizeof(small)), "<cat,ea") << "bounded by the buffer";
}

// The text form is built piece by piece without printf: it must be the text
// printf makes, rounding and truncation included.
TEST(RelationRecord, PrintIsThePrintfText)
{
    MEMORY memory;
    RELATION* r = CatEatsMouse(memory);
    // The values aim at rounding and odd forms. As floats, 0.35 lies just under the tie and gives
    // 0.3, 0.15 lies just over it and gives 0.2, and 0.25 is an exact tie. The rest bring signed
    // zeros, very long numbers, infinity and a NaN.
    const float values[] = {1.0f,   -0.04f, 0.05f, 0.25f,          0.35f, -1.0f, 0.15f, 2.5e-8f, 123456.75f,
                            -0.0f, 1e20f,  3.4e38f, __builtin_inff(), -__builtin_nanf("")};
    // With a truth of 1.0 the text up to the end of that number is 23 characters long. A buffer of
    // 24 thus cuts right after it, 25 keeps one more comma, and 23 cuts inside the number. Size 1
    // has room for the terminator alone.
    const int32_t sizes[] = {256, 48, 25, 24, 23, 8, 2, 1};
    for (float truth : values) {
        for (float power : values) {
            // Both fields are written directly: SetTruth would clamp the truth and recompute the
            // power, and most of these pairs would not reach Print.
            r->data.fTruth = truth;
            r->fPower = power;
            for (int32_t size : sizes) {
                char expected[256];
                char text[256];
                std::snprintf(expected, static_cast<size_t>(size), "<cat,eat,mouse,NULL,%0.1f, pwr=%.1f>",
                              static_cast<double>(truth), static_cast<double>(power));
                EXPECT_STREQ(r->data.Print(text, size), expected)
                    << "truth " << truth << ", power " << power << ", buffer of " << size;
            }
        }
    }
}

TEST(RelationRecord, ReadJson)
{
    MEMORY memory;
    CONCEPT* cat = Named(memory, "cat");
    CONCEPT* eat = Named(memory, "eat");
    // The members are deliberately out of slot order, and "x" is a name the record does not know,
    // which must not make the reading fail.
    std::string json = "{\"target\":\"cat\",\"actor\":\"#NULL\",\"action\":\"eat\",\"object\":\"nobody\",\"truth\":0.5,\"x\":1}";
    // The parser is given a writable, zero-terminated buffer, so the text is copied out of the
    // string first.
    std::vector<char> text(json.begin(), json.end());
    text.push_back(0);
    JSON_PARSER parser(text.data());
    JSON_NODE root{};
    ASSERT_EQ(parser.ParseRoot(&root), 1);
    RELATION_DATA_t record;
    // S starts out filled, so finding it null afterwards proves that "#NULL" clears an end and
    // does not merely leave it alone.
    record.S = eat;
    SLOT_ORDER_t order;
    EXPECT_EQ(record.ReadJson(&memory, &root, &order), 1);
    EXPECT_EQ(record.S, nullptr) << "#NULL gives no end";
    EXPECT_EQ(record.L, eat);
    EXPECT_EQ(record.T, cat);
    EXPECT_EQ(record.P, nullptr) << "an unknown name gives no end";
    EXPECT_FLOAT_EQ(record.fTruth, 0.5f);
    // The order lists slots as they appear in the text: target 2, actor 0, action 1, object 3. An
    // end that resolved to nothing is still listed, while truth and the unknown member are not.
    ASSERT_EQ(order.Count(), 4);
    int expected[4] = {2, 0, 1, 3};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(order.At(i), expected[i]) << i;
}

TEST(RelationRecord, SlotOrderWrapsAfterEightPushes)
{
    SLOT_ORDER_t order;
    // Eight pushes fill the order. The ninth does not drop the oldest entry but starts over, so it
    // ends up alone at position 0.
    for (int i = 0; i < 8; ++i)
        order.Push(i % 4);
    EXPECT_EQ(order.Count(), 8);
    order.Push(3);
    EXPECT_EQ(order.Count(), 1);
    EXPECT_EQ(order.At(0), 3);
}

TEST(EndEntry, ReleaseLinksOverriddenToOverriders)
{
    MEMORY memory;
    COMPLETE_RELATION* low = COMPLETE_RELATION::Create(&memory);
    COMPLETE_RELATION* middle = COMPLETE_RELATION::Create(&memory);
    COMPLETE_RELATION* high = COMPLETE_RELATION::Create(&memory);
    ASSERT_NE(high, nullptr);
    EXPECT_EQ(memory.GetTableFor(StaticType(ST_COMPLETE_RELATION))->elements.count, 0) << "entries are in no table";
    // An entry made on its own stands for no end yet and reads 7, outside the real slots 0 to 3.
    EXPECT_EQ(middle->EndIndex(), 7);
    // high overrides middle, middle overrides low.
    *high->EditOverrideLists().overrides.Push() = middle;
    *middle->EditOverrideLists().overriddenBy.Push() = high;
    *middle->EditOverrideLists().overrides.Push() = low;
    *low->EditOverrideLists().overriddenBy.Push() = middle;
    // Releasing the middle of the chain high, middle, low must join its neighbours on both sides:
    // high now overrides low, and low is overridden by high. A one-sided repair would leave a list
    // naming a released entry.
    COMPLETE_RELATION::Destroy(middle);
    EXPECT_TRUE(middle->slotWord & kEndFinished);
    EXPECT_FALSE(middle->HasOverrideLists()) << "a released entry names no freed lists";
    EXPECT_EQ(OverrideListsOf(middle), nullptr) << "nor does the side table";
    ASSERT_EQ(high->Overrides().count, 1);
    EXPECT_EQ(high->Overrides()[0], low);
    ASSERT_EQ(low->OverriddenBy().count, 1);
    EXPECT_EQ(low->OverriddenBy()[0], high);
    // Entries of no concept are their maker's to free.
    COMPLETE_RELATION::Destroy(high);
    COMPLETE_RELATION::Destroy(low);
}

// The relation's fields after its record share the record's last bytes:
// every way of writing the record keeps them, and they keep the record.
TEST(RelationRecord, WritingTheRecordKeepsTheRelationsCreationFields)
{
    MEMORY memory;
    // Declared after the memory, so it is destroyed first and never outlives the memory it refers
    // to.
    MEMORY_LOCK lock(&memory);
    CONCEPT* a = Named(memory, "a");
    CONCEPT* b = Named(memory, "b");
    CONCEPT* c = Named(memory, "c");
    RELATION* r = RELATION::Create(&memory);
    ASSERT_NE(r, nullptr);
    // No half of this pattern is all zeros or all ones, so both a spilled clear and a spilled
    // level of 0xFFFF would change it.
    r->creationFlags = 0x5A5A1234;
    r->creationTime = 0x0BADCAFE;
    // Every bit of the level set: a write of it that spilled past the record
    // would reach the creation fields.
    constexpr uint16_t kTopLevel = 0xFFFF;
    RELATION_DATA_t other(a, b, c, nullptr, 0.5f, 0);
    other.level = kTopLevel;
    r->data = other;
    EXPECT_EQ(r->creationFlags, 0x5A5A1234) << "assigned";
    r->data.Clear();
    EXPECT_EQ(r->creationFlags, 0x5A5A1234) << "cleared";
    r->data.Set(a, b, c, nullptr, 1.0f);
    r->data.level = kTopLevel;
    EXPECT_EQ(r->creationFlags, 0x5A5A1234) << "set";
    r->data = RELATION_DATA_t(other);
    EXPECT_EQ(r->creationFlags, 0x5A5A1234) << "assigned a copy";
    EXPECT_EQ(r->creationTime, 0x0BADCAFE);
    // Now the other direction: zeroing the neighbouring field must leave every bit of the level
    // set. Level and truth 0.5 both come from the last assignment, not from the earlier Set with
    // truth 1.
    r->creationFlags = 0;
    EXPECT_EQ(r->data.level, kTopLevel) << "the record's level is its own";
    EXPECT_FLOAT_EQ(r->data.fTruth, 0.5f);
}

// The live entries of the process (every memory's).
int32_t LiveEntries()
{
    // The pool is shared by the whole process, so tests compare this count with one taken at their
    // start and do not expect zero.
    return StaticType(ST_COMPLETE_RELATION)->pool.liveCount;
}

// Entries are listed only by their concepts: a memory that is cleared, or
// that goes, frees every one of them, the override lists with them (the leak
// checker of the sanitizer tree sees lists left behind), and a memory cleared
// and filled again frees the new ones as well.
TEST(EndEntry, AMemoryClearedOrGoneFreesTheEntriesOfItsConcepts)
{
    const int32_t before = LiveEntries();
    const int32_t listsBefore = OverrideListsInUse();
    {
        MEMORY memory;
        MEMORY_LOCK lock(&memory);
        for (int round = 0; round < 2; ++round) {
            CONCEPT* a = Named(memory, "a");
            CONCEPT* b = Named(memory, "b");
            CONCEPT* c = Named(memory, "c");
            CONCEPT* d = Named(memory, "d");
            RELATION* first = memory.NewRelation(RELATION_DATA_t(a, b, c, nullptr, 1.0f, 0), 0x80);
            RELATION* second = memory.NewRelation(RELATION_DATA_t(a, b, d, c, 1.0f, 0), 0x80);
            ASSERT_NE(first, nullptr);
            ASSERT_NE(second, nullptr);
            EXPECT_EQ(LiveEntries(), before + 7) << "three ends, then four";
            // End 0 is a in both relations, so both entries belong to the same concept and are
            // freed together with it.
            COMPLETE_RELATION* own = second->FindEndEntry(0);
            COMPLETE_RELATION* other = first->FindEndEntry(0);
            ASSERT_NE(own, nullptr);
            ASSERT_NE(other, nullptr);
            *own->EditOverrideLists().overrides.Push() = other;
            *other->EditOverrideLists().overriddenBy.Push() = own;
            // A link is written on both sides, and each entry has its own pair of lists, hence
            // two.
            EXPECT_EQ(OverrideListsInUse(), listsBefore + 2);
            // The first round ends with an explicit Clear, and the second is left to the memory's
            // destructor at the end of the block. The count of seven in the second round also
            // shows that nothing remained from the first.
            if (round == 0) {
                memory.Clear();
                EXPECT_EQ(LiveEntries(), before) << "cleared";
                EXPECT_EQ(OverrideListsInUse(), listsBefore) << "cleared: no lists left in the side table";
            }
        }
    }
    EXPECT_EQ(LiveEntries(), before) << "gone";
    EXPECT_EQ(OverrideListsInUse(), listsBefore) << "gone: no lists left in the side table";
}

// The lists are found from the entry wherever its concept's array moves it
// to, go with the entry, and the next entry's lists (perhaps at the same
// address) start empty.
TEST(EndEntry, OverrideListsFollowTheEntryThroughItsArrayGrowingAndGoWithIt)
{
    MEMORY memory;
    MEMORY_LOCK lock(&memory);
    const int32_t listsBefore = OverrideListsInUse();
    CONCEPT* hub = Named(memory, "hub");
    CONCEPT* link = Named(memory, "link");
    CONCEPT* first = Named(memory, "first");
    CONCEPT* second = Named(memory, "second");
    RELATION* overrider = memory.NewRelation(RELATION_DATA_t(hub, link, first, nullptr, 1.0f, 0), 0x80);
    RELATION* overridden = memory.NewRelation(RELATION_DATA_t(hub, link, second, nullptr, 1.0f, 0), 0x80);
    ASSERT_NE(overrider, nullptr);
    ASSERT_NE(overridden, nullptr);
    COMPLETE_RELATION* a = overrider->FindEndEntry(0);
    COMPLETE_RELATION* b = overridden->FindEndEntry(0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->OverrideLists(), nullptr) << "no lists before the first link";
    *a->EditOverrideLists().overrides.Push() = b;
    *b->EditOverrideLists().overriddenBy.Push() = a;
    // Kept only to compare addresses later; it must not be read through once the array has grown.
    const END_RECORD_REF* arrayBefore = hub->relationEnds.data;
    for (int i = 0; i < 200; ++i) {
        CONCEPT* target = Named(memory, "target");
        ASSERT_NE(memory.NewRelation(RELATION_DATA_t(hub, link, target, nullptr, 1.0f, 0), 0x80), nullptr);
    }
    // Guards the test itself: if the array had stayed in place, the checks below would say nothing
    // about moving. The pointers a and b were fetched before the growth and are still used after
    // it.
    EXPECT_NE(static_cast<const void*>(hub->relationEnds.data), static_cast<const void*>(arrayBefore))
        << "the hub's array moved";
    ASSERT_EQ(a->Overrides().count, 1);
    EXPECT_EQ(a->Overrides()[0], b);
    ASSERT_EQ(b->OverriddenBy().count, 1);
    EXPECT_EQ(b->OverriddenBy()[0], a);
    EXPECT_EQ(OverrideListsInUse(), listsBefore + 2);

    memory.DeleteRelation(overridden);
    EXPECT_EQ(a->Overrides().count, 0) << "the entry that went left the overrider's list";
    // The lists of the deleted entry are gone, but the overrider keeps its own, now empty, until
    // its relation is deleted.
    EXPECT_EQ(OverrideListsInUse(), listsBefore + 1);
    // The next lists made may be filed under the address given back: they start empty.
    CONCEPT* third = Named(memory, "third");
    RELATION* later = memory.NewRelation(RELATION_DATA_t(third, link, first, nullptr, 1.0f, 0), 0x80);
    ASSERT_NE(later, nullptr);
    COMPLETE_RELATION* c = later->FindEndEntry(0);
    ASSERT_NE(c, nullptr);
    // The first call for an entry makes its lists; until then OverrideLists gives null.
    RELATION_OVERRIDES& fresh = c->EditOverrideLists();
    EXPECT_EQ(fresh.overrides.count, 0);
    EXPECT_EQ(fresh.overriddenBy.count, 0);
    EXPECT_EQ(c->OverrideLists(), &fresh) << "the entry finds the lists it was given";
    memory.DeleteRelation(later);
    memory.DeleteRelation(overrider);
    // The memory is still alive at this point, so the lists went with their relations and not with
    // the memory.
    EXPECT_EQ(OverrideListsInUse(), listsBefore);
}

// An end record names its relation in half a word: across the relation
// pool's chunks, and after relations went and their cells served new ones,
// every record still reads its own relation, and a released record reads
// finished.
TEST(EndEntry, RecordsNameTheirRelationsAcrossChunksAndReusedCells)
{
    MEMORY memory;
    MEMORY_LOCK lock(&memory);
    CONCEPT* hub = Named(memory, "hub");
    CONCEPT* link = Named(memory, "link");
    std::vector<RELATION*> relations;
    auto make = [&](int32_t i) {
        CONCEPT* target = Named(memory, ("target " + std::to_string(i)).c_str());
        RELATION* relation = memory.NewRelation(RELATION_DATA_t(hub, link, target, nullptr, 1.0f, 0), 0x80);
        // A non-fatal check is needed here, because the fatal ones return without a value and this
        // lambda has to return a relation.
        EXPECT_NE(relation, nullptr) << "relation " << i;
        return relation;
    };
    // More relations than a chunk made on demand holds (100 cells).
    for (int32_t i = 0; i < 450; ++i)
        relations.push_back(make(i));
    // Every fourth relation goes, 113 of the 450, and all of them before the first new one is
    // made, so that free cells are waiting among those in use.
    for (size_t i = 0; i < relations.size(); i += 4) {
        memory.DeleteRelation(relations[i]);
        relations[i] = nullptr;
    }
    for (size_t i = 0; i < relations.size(); i += 4)
        relations[i] = make(1000 + static_cast<int32_t>(i));
    for (size_t i = 0; i < relations.size(); ++i) {
        RELATION* relation = relations[i];
        ASSERT_NE(relation, nullptr);
        for (int32_t end : {0, 1, 2}) {
            const COMPLETE_RELATION* entry = relation->FindEndEntry(end);
            ASSERT_NE(entry, nullptr) << "relation " << i << ", end " << end;
            EXPECT_EQ(entry->relation.Get(), relation) << "relation " << i << ", end " << end;
            EXPECT_EQ(entry->EndIndex(), end) << "relation " << i;
            EXPECT_FALSE(entry->slotWord & kEndFinished) << "relation " << i << ", end " << end;
        }
    }
    // The entry is fetched before its relation is deleted, since it could not be looked up through
    // the relation afterwards. Index 1 is not a multiple of four, so this is one of the relations
    // made at the start.
    COMPLETE_RELATION* released = relations[1]->FindEndEntry(2);
    ASSERT_NE(released, nullptr);
    memory.DeleteRelation(relations[1]);
    EXPECT_TRUE(released->slotWord & kEndFinished) << "the free list leaves the finished bit";
}

} // namespace
