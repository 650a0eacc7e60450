// Tests of the reads of a concept's own relations: the walks through a
// concept's index of its records give what a walk over every record gives,
// and the kept answers of a link's kind follow the memory when it changes.
#include "generation_fixture.h"

#include "language/generation/own_relations.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/static_types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using OwnRelations = GENERATION_TEST;

namespace {

std::string Numbered(const char* stem, int n)
{
    return std::string(stem) + std::to_string(n);
}

} // namespace

TEST_F(OwnRelations, TheIndexOfAClassGivesWhatTheWholeArrayGives)
{
    // A class with many children, the link of many relations, and a few
    // relations of its own as subject and as target, mixed in the array.
    CONCEPT* follow = m.memory->GetAccessConcept(AX_followAction);
    CONCEPT* hub = m.memory->CreateConcept(nullptr, "ownRelHub", 0, 1.0f);
    CONCEPT* other = m.memory->CreateConcept(nullptr, "ownRelOther", 0, 1.0f);
    std::vector<CONCEPT*> targets;
    for (int i = 0; i < 40; ++i) {
        m.memory->CreateConcept(hub, Numbered("ownRelChild", i).c_str(), 0, 1.0f);
        CONCEPT::CreateRelation(other, hub, other, nullptr, 1.0f, 0);
        if (i % 8 == 3) {
            targets.push_back(m.memory->CreateConcept(nullptr, Numbered("ownRelTarget", i).c_str(), 0, 1.0f));
            CONCEPT::CreateRelation(hub, follow, targets.back(), nullptr, 1.0f, 0);
            CONCEPT::CreateRelation(targets.back(), follow, hub, nullptr, 1.0f, 0);
        }
    }
    ASSERT_TRUE(hub->subjectIndexed) << "the class keeps an index of its own records";

    struct {
        const char* what;
        bool (*keeps)(RELATION* r, int32_t slot, CONCEPT* follow, CONCEPT* wanted);
        CONCEPT* wanted;
    } cases[] = {
        {"the first that follows it", [](RELATION* r, int32_t slot, CONCEPT* f, CONCEPT*) {
             return slot == 2 && EndConcept(r, 1) == f; }, nullptr},
        {"the first it follows", [](RELATION* r, int32_t slot, CONCEPT* f, CONCEPT*) {
             return slot == 0 && EndConcept(r, 1) == f; }, nullptr},
        {"one it follows, named", [](RELATION* r, int32_t slot, CONCEPT*, CONCEPT* w) {
             return slot == 0 && EndConcept(r, 2) == w; }, targets[2]},
        {"one that follows it, named", [](RELATION* r, int32_t slot, CONCEPT*, CONCEPT* w) {
             return slot == 2 && EndConcept(r, 0) == w; }, targets[3]},
        {"none", [](RELATION*, int32_t slot, CONCEPT*, CONCEPT*) { return slot == 3; }, nullptr},
    };
    for (const auto& c : cases) {
        const auto keeps = [&](RELATION* r, int32_t slot) { return c.keeps(r, slot, follow, c.wanted); };
        RELATION* whole = FindOwnRelation(hub, keeps);
        EXPECT_EQ(FindOwnNonChildRelation(hub, keeps), whole) << c.what;
        const bool anyAsSubject = FindOwnRelation(hub, [&](RELATION* r, int32_t slot) {
                                      return slot == 0 && keeps(r, slot);
                                  }) != nullptr;
        EXPECT_EQ(AnyOwnSubjectRelation(hub, [&](RELATION* r) { return keeps(r, 0); }), anyAsSubject) << c.what;
        // Asked of the records at some slots only: the first of the whole
        // walk's at those slots.
        for (uint32_t slots : {0x1u, 0x3u, 0x4u, 0x5u, 0xFu}) {
            RELATION* atSlots = FindOwnRelation(hub, [&](RELATION* r, int32_t slot) {
                return (slots & (1u << slot)) && keeps(r, slot);
            });
            EXPECT_EQ(FindOwnRelationAt(hub, slots, keeps), atSlots) << c.what << ", slots " << slots;
        }
    }
}

TEST_F(OwnRelations, TheKeptKindOfALinkFollowsTheMemory)
{
    // Links of their own, instances of a class that is not yet a kind of
    // eating: asked once, then again after the class became one.
    CONCEPT* eat = Named("eatAction");
    CONCEPT* kind = m.memory->CreateConcept(nullptr, "ownRelLinkKind", 0, 1.0f);
    CONCEPT* subject = m.Individual("ownRelSubject");
    CONCEPT* target = m.Individual("ownRelTarget");
    std::vector<RELATION*> relations;
    for (int i = 0; i < 3; ++i) {
        CONCEPT* link = m.memory->CreateConcept(kind, Numbered("ownRelLink", i).c_str(), 0, 1.0f);
        relations.push_back(CONCEPT::CreateRelation(subject, link, target, nullptr, 1.0f, 0));
        ASSERT_NE(relations.back(), nullptr);
    }
    relations.push_back(CONCEPT::CreateRelation(subject, eat, target, nullptr, 1.0f, 0));
    LINK_KIND eating(eat);
    for (RELATION* r : relations)
        EXPECT_EQ(eating(r), LinkIsA(r, eat)) << NameOf(r->data.L);
    EXPECT_FALSE(eating(relations[0]));
    EXPECT_TRUE(eating(relations[3])) << "the class itself";

    CONCEPT::AddParent(kind, eat, 1.0f);
    for (RELATION* r : relations) {
        EXPECT_TRUE(LinkIsA(r, eat)) << NameOf(r->data.L);
        EXPECT_TRUE(eating(r)) << NameOf(r->data.L) << ": an answer kept from before the change";
    }
}

// A memory of a few hand-made concepts: levels chosen, relations made as a
// loaded file holds them.
struct SMALL_GRAPH {
    MEMORY memory;
    CONCEPT* inherit = Make("inheriteAction", 0, kConceptInheritanceLink);

    CONCEPT* Make(const char* name, uint16_t level, uint32_t flags = 0)
    {
        CONCEPT* c = CONCEPT::Create(&memory);
        c->SetName("%s", name);
        memory.GetTableFor(StaticType(ST_CONCEPT))->GetIdIndex()->Insert(c, &c->id, -1);
        c->level = level;
        c->conceptFlags |= flags;
        return c;
    }
    RELATION* Raw(CONCEPT* s, INTERFACEABLE* l, INTERFACEABLE* t)
    {
        RELATION_DATA_t record(s, l, t, nullptr, 1.0f, 0);
        return memory.NewRelation(record, 0x80);
    }
};

TEST(OwnRelationsKept, TheKindOfALinkThroughAParentWithoutItsConceptIsNotKept)
{
    // K -> P -> R, R a relation without its concept: K is no kind of liking
    // until R gets a concept that is one; what the first question found must
    // not answer the second.
    SMALL_GRAPH g;
    CONCEPT* like = g.Make("likeAction", 1);
    CONCEPT* p = g.Make("P", 3);
    CONCEPT* k = g.Make("K", 4);
    RELATION* r = g.Raw(g.Make("someone", 3), g.Make("seeAction", 1), g.Make("something", 3));
    ASSERT_NE(r, nullptr);
    ASSERT_NE(g.Raw(k, g.inherit, p), nullptr);
    ASSERT_NE(g.Raw(p, g.inherit, r), nullptr);
    EXPECT_FALSE(LINK_KIND(like).Link(k));
    CONCEPT* face = g.Make("seeing", 2);
    ASSERT_NE(g.Raw(face, g.inherit, like), nullptr);
    INTERFACEABLE::Attach(face, r, 0);
    ASSERT_EQ(CONCEPT::Cast(r), face);
    CONCEPT::IS_A_STRENGTH strength{};
    EXPECT_NE(CONCEPT::IsAWithStrength(k, &strength, like)->strength, 0.0f) << "a fresh walk";
    EXPECT_TRUE(LINK_KIND(like).Link(k));
    EXPECT_EQ(CONCEPT::IsA(k, like), 1);
}
