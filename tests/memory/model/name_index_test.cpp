// Tests of the memory's name index of concepts as names are set on elements:
// a concept renamed through its cluster, whichever member of the cluster is
// named, is found under its new name and no longer under its former one; a
// name borne by several concepts keeps finding one of them.
#include "core/crc32.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/static_types.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A registered concept named name, or unnamed for null.
CONCEPT* IndexedConcept(MEMORY& memory, const char* name)
{
    CONCEPT* c = CONCEPT::Create(&memory);
    // Create alone leaves the concept without an identifier. This insert into the concept table
    // registers it, and it comes before the naming below so that the concept is already registered
    // when its name is set.
    memory.GetTableFor(StaticType(ST_CONCEPT))->GetIdIndex()->Insert(c, &c->id, -1);
    if (name)
        c->SetName("%s", name);
    return c;
}

// Computes the CRC of the name and asks the memory for the concept filed under that key, so the
// tests read the index itself and not the name held by an element. The cast relies on asking for
// the concept type only.
CONCEPT* FoundUnder(MEMORY& memory, const char* name)
{
    uint32_t key = Crc32(name, -1, 0);
    return static_cast<CONCEPT*>(vMEMORY::FindByNameId(&memory, StaticType(ST_CONCEPT), &key));
}

} // namespace

TEST(NameIndex, AConceptNamedThroughItsClusterIsFoundUnderItsNewNameOnly)
{
    enum class NAMED { CONCEPT_ITSELF, ATTACHED_RELATION };
    struct {
        const char* name;
        const char* former; // null: never named before
        NAMED named;
    } cases[] = {
        {"renamed concept", "Before", NAMED::CONCEPT_ITSELF},
        {"concept without a name", nullptr, NAMED::CONCEPT_ITSELF},
        {"relation whose concept is renamed", "Before", NAMED::ATTACHED_RELATION},
        {"relation whose concept had no name", nullptr, NAMED::ATTACHED_RELATION},
    };
    for (const auto& c : cases) {
        // Each case has its own memory, so a name filed by an earlier case can't answer for this
        // one.
        MEMORY memory;
        CONCEPT* node = IndexedConcept(memory, c.former);
        INTERFACEABLE* named = node;
        if (c.named == NAMED::ATTACHED_RELATION) {
            RELATION* relation = RELATION::Create(&memory);
            INTERFACEABLE::Attach(node, relation, 1);
            // If attaching did not join the two clusters, naming the relation could not reach the
            // concept, and the checks below would fail for a misleading reason.
            ASSERT_EQ(INTERFACEABLE::GetCluster(relation), INTERFACEABLE::GetCluster(node)) << c.name;
            named = relation;
        }
        if (c.former) {
            // Shows that the former name was filed. Otherwise the null expected after the renaming
            // could simply mean that it had never been entered.
            ASSERT_EQ(FoundUnder(memory, c.former), node) << c.name;
        }
        INTERFACEABLE::SetName(named, "After");
        EXPECT_STREQ(INTERFACEABLE::GetName(node), "After") << c.name;
        EXPECT_EQ(FoundUnder(memory, "After"), node) << c.name;
        EXPECT_EQ(memory.FindConceptByName("After"), node) << c.name;
        if (c.former) {
            EXPECT_EQ(FoundUnder(memory, c.former), nullptr) << c.name << ": the former name still finds it";
        }
        // The concept is called "After" by now, so an empty text must neither clear that name nor
        // remove its entry.
        INTERFACEABLE::SetName(named, "");
        EXPECT_EQ(FoundUnder(memory, "After"), node) << c.name << ": an empty text leaves the name";
    }
}

TEST(NameIndex, ANameBorneBySeveralConceptsKeepsFindingOneOfThem)
{
    MEMORY memory;
    CONCEPT* first = IndexedConcept(memory, "Shared");
    CONCEPT* second = IndexedConcept(memory, "Second");
    INTERFACEABLE::SetName(second, "Shared");
    EXPECT_EQ(FoundUnder(memory, "Shared"), second) << "the name leads to the concept that took it last";
    EXPECT_EQ(FoundUnder(memory, "Second"), nullptr);
    // Both concepts bear "Shared" here and the lookup gives the second. Once that one is renamed,
    // the lookup has to fall back to the first instead of coming up empty.
    INTERFACEABLE::SetName(second, "Other");
    EXPECT_EQ(FoundUnder(memory, "Shared"), first) << "the concept that still bears the name";
    EXPECT_EQ(FoundUnder(memory, "Other"), second);
    INTERFACEABLE::SetName(first, "Alone");
    EXPECT_EQ(FoundUnder(memory, "Shared"), nullptr) << "nobody bears the name any more";
    EXPECT_EQ(FoundUnder(memory, "Alone"), first);
}

TEST(NameIndex, ANonConceptElementNamedAloneEntersNoConceptName)
{
    MEMORY memory;
    RELATION* relation = RELATION::Create(&memory);
    // The relation is attached to no concept, so it keeps the name itself but there is no concept
    // to file under it.
    INTERFACEABLE::SetName(relation, "Loose");
    EXPECT_STREQ(INTERFACEABLE::GetName(relation), "Loose");
    EXPECT_EQ(FoundUnder(memory, "Loose"), nullptr);
}
