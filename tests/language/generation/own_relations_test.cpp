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
#include <utility>
#include <vector>

using OwnRelations = GENERATION_TEST;

namespace {

// The link is cls or a kind of it, as a relation through it would say.
bool LinkIsAOf(CONCEPT* link, CONCEPT* cls)
{
    return link && (link == cls || CONCEPT::IsA(link, cls) != 0);
}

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

TEST_F(OwnRelations, TheIndexByLinkGivesWhatTheWholeArrayGives)
{
    // A concept said in a dialog: the subject of relations through links of
    // their own (some kinds of following, some not), the target of as many,
    // and the link of a few; the reads through its index by link must visit
    // what the walk along its array visits, in the same order, before and
    // after records leave, are relinked and are added.
    CONCEPT* follow = m.memory->GetAccessConcept(AX_followAction);
    CONCEPT* unrelated = m.memory->CreateConcept(nullptr, "ownRelUnrelatedKind", 0, 1.0f);
    CONCEPT* hub = m.memory->CreateConcept(nullptr, "ownRelSaid", 0, 1.0f);
    std::vector<CONCEPT*> targets;
    std::vector<RELATION*> made;
    int named = 0;
    const auto add = [&] {
        const int i = named++;
        CONCEPT* link = m.memory->CreateConcept(i % 3 ? follow : unrelated, Numbered("ownRelOwnLink", i).c_str(), 0, 1.0f);
        targets.push_back(m.memory->CreateConcept(nullptr, Numbered("ownRelSaidTarget", i).c_str(), 0, 1.0f));
        made.push_back(CONCEPT::CreateRelation(hub, link, targets.back(), nullptr, 1.0f, 0));
        CONCEPT::CreateRelation(targets.back(), i % 2 ? follow : link, hub, nullptr, 1.0f, 0);
        if (i % 10 == 4)
            CONCEPT::CreateRelation(targets.back(), hub, unrelated, nullptr, 1.0f, 0);
    };
    for (int i = 0; i < 60; ++i)
        add();
    ASSERT_TRUE(hub->subjectIndexed) << "the concept keeps an index of its records";

    struct {
        const char* what;
        bool (*passes)(CONCEPT* link, CONCEPT* hub, CONCEPT* follow, CONCEPT* unrelated);
    } cases[] = {
        {"a kind of following", [](CONCEPT* l, CONCEPT*, CONCEPT* f, CONCEPT*) { return LinkIsAOf(l, f); }},
        {"of the other kind", [](CONCEPT* l, CONCEPT*, CONCEPT*, CONCEPT* u) { return LinkIsAOf(l, u); }},
        {"every link", [](CONCEPT* l, CONCEPT*, CONCEPT*, CONCEPT*) { return l != nullptr; }},
        {"no link", [](CONCEPT*, CONCEPT*, CONCEPT*, CONCEPT*) { return false; }},
        {"the concept itself too", [](CONCEPT* l, CONCEPT* h, CONCEPT* f, CONCEPT*) { return l == h || LinkIsAOf(l, f); }},
    };
    const auto compare = [&](const char* when) {
        for (const auto& c : cases) {
            const auto passes = [&](CONCEPT* link) { return c.passes(link, hub, follow, unrelated); };
            // Every record visited, then the walk stopped at a chosen one.
            for (CONCEPT* stop : {static_cast<CONCEPT*>(nullptr), targets[targets.size() / 2], targets[1]}) {
                std::vector<std::pair<RELATION*, int32_t>> whole, indexed;
                const auto visitor = [&](std::vector<std::pair<RELATION*, int32_t>>& seen) {
                    return [&seen, stop](RELATION* r, int32_t slot) {
                        seen.emplace_back(r, slot);
                        return stop && EndConcept(r, 2) == stop;
                    };
                };
                const auto wholeVisit = visitor(whole);
                RELATION* wholeFound = FindOwnRelationAt(hub, 0x3, [&](RELATION* r, int32_t slot) {
                    return passes(EndConcept(r, 1)) && wholeVisit(r, slot);
                });
                RELATION* indexedFound = FindOwnRelationThrough(hub, passes, visitor(indexed));
                EXPECT_EQ(indexedFound, wholeFound) << when << ": " << c.what;
                EXPECT_EQ(indexed, whole) << when << ": " << c.what;
            }
        }
    };
    compare("as made");
    m.memory->DeleteRelation(made[7]);
    m.memory->DeleteRelation(made[30]);
    compare("after two records left");
    made[12]->ReplaceEnd(made[12]->data.L, follow);
    made[13]->ReplaceEnd(made[13]->data.L, unrelated);
    compare("after two were relinked");
    for (int i = 0; i < 5; ++i)
        add();
    compare("after more were added");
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
