// The generation's reads that pass over records a memory gains with every
// sentence said give what the whole walks give: in a memory that has said
// the everyday table, for every concept whose records all stand in its
// index (the speaker's and the listener's among them), whether it is the
// speaker and the listener together and whether it has a child, and for
// every concept related to the speaker or the listener, the relation by
// which they have it, and that the speaker and the listener are given each
// parent once; whether a link is one of a sentence kind's model links; and
// for a concept with a long array that gains children of either truth.
#include "everyday_table.h"
#include "used_memory_walks.h"

#include "language/generation/generation_lookups.h"
#include "language/generation/own_relations.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/riter.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace {

bool HasChildByWalk(CONCEPT* node)
{
    RITER children(node, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    return CONCEPT::NextChild(node, &children, 0)->relation != nullptr;
}

// The first of the owner's records, in their order, of a relation other
// than the one said that holds the thing at another end and whose link a
// word of the auxiliary "be" class means.
RELATION* PossessionByOwnerWalk(GENERATED_SENTENCE* said, CONCEPT* owner, CONCEPT* node)
{
    CONCEPT* auxiliary = MemoryOf(owner)->GetGrammarConcept(GX_auxilaryB);
    RITER children(auxiliary, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    CONCEPT* be = CONCEPT::NextChildConcept(auxiliary, &children);
    for (int32_t i = 0; i < owner->RelationEndCount(); ++i) {
        COMPLETE_RELATION* entry = owner->relationEnds[i];
        RELATION* r = entry ? entry->relation.Get() : nullptr;
        const int32_t slot = entry ? entry->EndIndex() : -1;
        if (!r || IsDestroyedElement(r) || r == said->pRelation || (slot != 0 && slot != 1))
            continue;
        bool holds = false;
        for (int32_t end = 0; end < 4; ++end)
            holds = holds || (end != slot && EndConcept(r, end) == node);
        int32_t at = 0;
        while (CONCEPT* w = holds ? NextWordMeaning(EndConcept(r, 1), &at) : nullptr)
            if (CONCEPT::IsA(w, be))
                return r;
    }
    return nullptr;
}

} // namespace

TEST(UsedMemoryWalks, EveryConceptAnswersAsTheWalksAfterTheTableIsSaid)
{
    std::string error;
    const std::vector<EVERYDAY_ROW> rows = ReadEverydayTable(&error);
    ASSERT_FALSE(rows.empty()) << error;
    DIALOG_MEMORY m("UsedMemoryWalks");
    MEMORY_LOCK lock(m.memory);
    GENERATED_SENTENCE* said = nullptr;
    for (const EVERYDAY_ROW& row : rows)
        if (GENERATED_SENTENCE* s = SayEverydayRow(m, row, BuildEverydayRelation(m, row, nullptr)))
            said = s;
    ASSERT_NE(said, nullptr);
    ASSERT_EQ(said->pSpeaker, m.agent);
    ASSERT_EQ(said->pListener, m.user);
    EXPECT_TRUE(m.agent->HoldsOnlyIndexedEnds()) << "the speaker's records, one more with each sentence";
    EXPECT_TRUE(m.user->HoldsOnlyIndexedEnds()) << "the listener's records, one more with each sentence";

    int compared = 0;
    TYPE_TABLE* table = m.memory->GetTableFor(StaticType(ST_CONCEPT));
    ASSERT_NE(table, nullptr);
    for (void* element : table->elements) {
        CONCEPT* node = static_cast<CONCEPT*>(element);
        if (!node || IsDestroyedElement(node) || !node->HoldsOnlyIndexedEnds())
            continue;
        ++compared;
        EXPECT_EQ(said->IsSpeakerAndListener(node), ChildrenHoldBoth(node, m.agent, m.user)) << NameOf(node);
        EXPECT_EQ(CONCEPT::HasChild(node) != 0, HasChildByWalk(node)) << NameOf(node);
    }
    EXPECT_GE(compared, 2);

    // A sentence kind is the parent of every utterance said of it: its
    // model's links, and a link that is none of them, are found as along
    // the whole array.
    CONCEPT* situation = m.memory->GetAccessConcept(AX_situationAction);
    CONCEPT* follow = m.memory->GetAccessConcept(AX_followAction);
    int situated = 0;
    for (void* element : table->elements) {
        CONCEPT* kind = static_cast<CONCEPT*>(element);
        if (!kind || IsDestroyedElement(kind) || !kind->subjectIndexed)
            continue;
        std::set<CONCEPT*> links = {follow};
        for (int32_t i = 0; i < kind->RelationEndCount(); ++i) {
            COMPLETE_RELATION* entry = kind->relationEnds[i];
            RELATION* r = entry ? entry->relation.Get() : nullptr;
            if (r && entry->EndIndex() == 0 && LinkIsA(r, situation) && EndConcept(r, 2))
                links.insert(EndConcept(r, 2));
        }
        for (CONCEPT* link : links) {
            const bool expected = IsSituationByWalk(kind, link, situation);
            situated += expected;
            EXPECT_EQ(IsSituationOf(kind, link, situation), expected) << NameOf(kind) << " situates " << NameOf(link);
        }
    }
    EXPECT_GT(situated, 0) << "the sentence kinds' model links";

    // Each utterance aligns the speaker and the listener with the roles of
    // the saying: the parent relation made the first time is reinforced
    // after, never made again.
    CONCEPT* inherit = m.memory->GetAccessConcept(AX_inheriteAction);
    for (CONCEPT* owner : {m.agent, m.user}) {
        std::set<std::pair<INTERFACEABLE*, float>> parents;
        for (int32_t i = 0; i < owner->RelationEndCount(); ++i) {
            COMPLETE_RELATION* entry = owner->relationEnds[i];
            RELATION* r = entry ? entry->relation.Get() : nullptr;
            if (r && entry->EndIndex() == 0 && r->data.L == inherit) {
                EXPECT_TRUE(parents.insert({r->data.T, r->data.fTruth}).second)
                    << NameOf(owner) << " is made a " << NameOf(r->data.T) << " twice";
            }
        }
    }

    int possessions = 0;
    for (CONCEPT* owner : {m.agent, m.user}) {
        std::set<CONCEPT*> related;
        for (int32_t i = 0; i < owner->RelationEndCount(); ++i) {
            RELATION* r = owner->relationEnds[i] ? owner->relationEnds[i]->relation.Get() : nullptr;
            for (int32_t end = 0; r && end < 4; ++end)
                if (CONCEPT* node = EndConcept(r, end); node && node != owner)
                    related.insert(node);
        }
        for (CONCEPT* node : related) {
            RELATION* expected = PossessionByOwnerWalk(said, owner, node);
            possessions += expected != nullptr;
            EXPECT_EQ(said->FindPossession(owner, node), expected) << NameOf(owner) << " has " << NameOf(node);
        }
    }
    EXPECT_GT(possessions, 0) << "the table's things of the speaker and of the listener";
}

TEST(UsedMemoryWalks, ALongArrayThatGainsChildrenAnswersAsTheWalks)
{
    DIALOG_MEMORY m("UsedMemoryChildren");
    MEMORY_LOCK lock(m.memory);
    EVERYDAY_ROW row;
    row.act = "inform";
    row.ends[0] = "@me";
    row.ends[1] = "eatAction";
    row.ends[2] = "+apple";
    row.ends[3] = "-";
    GENERATED_SENTENCE* said = SayEverydayRow(m, row, BuildEverydayRelation(m, row, nullptr));
    ASSERT_NE(said, nullptr);
    // A concept of many records of its own, none a child's.
    CONCEPT* follow = m.memory->GetAccessConcept(AX_followAction);
    CONCEPT* group = m.memory->CreateConcept(m.memory->GetAccessConcept(AX_person), "usedWalksGroup", 0, 1.0f);
    for (int i = 0; i < 2 * kSubjectIndexThreshold; ++i)
        CONCEPT::CreateRelation(group, follow, m.memory->CreateConcept(nullptr, nullptr, 0, 1.0f), nullptr, 1.0f, 0);
    struct {
        const char* step;
        CONCEPT* child;
        float truth;
        bool indexedOnly;
        bool hasChild;
        bool speakerAndListener;
    } cases[] = {
        {"no child", nullptr, 0.0f, true, false, false},
        {"a child denied", m.memory->CreateConcept(nullptr, "usedWalksDenied", 0, 1.0f), -1.0f, false, false, false},
        {"the speaker", m.agent, 1.0f, false, true, false},
        {"the speaker and the listener", m.user, 1.0f, false, true, true},
    };
    for (const auto& c : cases) {
        if (c.child) {
            ASSERT_NE(CONCEPT::AddParent(c.child, group, c.truth), nullptr) << c.step;
        }
        EXPECT_EQ(group->HoldsOnlyIndexedEnds(), c.indexedOnly) << c.step;
        EXPECT_EQ(CONCEPT::HasChild(group) != 0, c.hasChild) << c.step;
        EXPECT_EQ(HasChildByWalk(group), c.hasChild) << c.step;
        EXPECT_EQ(said->IsSpeakerAndListener(group), c.speakerAndListener) << c.step;
        EXPECT_EQ(ChildrenHoldBoth(group, m.agent, m.user), c.speakerAndListener) << c.step;
    }
}
