// Tests of the recognition context: try identifiers, the copy of a try's
// counts, a relation understood twice kept once, the relations made since
// the mark that a relation's concept brings along, and the clear that keeps
// the storage.
#include "language/understanding/recognition_context.h"

#include "memory/model/concept.h"
#include "memory/model/relation_face.h"
#include "recognition_fixture.h"

#include <gtest/gtest.h>

TEST(RecognitionContext, TryIdentifiersAndCopies)
{
    struct {
        int32_t model;
        int32_t attempt;
        bool valid;
    } cases[] = {{0, 0, true}, {3, 7, true}, {0xFFFF, 2, false}, {2, 0xFFFF, false}};
    for (const auto& c : cases) {
        const int32_t id = TAL::MakeTryId(c.model, c.attempt);
        EXPECT_EQ(TAL::IsTryId(id), c.valid) << c.model << "," << c.attempt;
        if (c.valid) {
            EXPECT_EQ(TAL::TryModelIndex(id), c.model);
            EXPECT_EQ(TAL::TryIndex(id), c.attempt);
        }
    }
    EXPECT_FALSE(TAL::IsTryId(TAL::kNoTry));
    EXPECT_EQ(TAL::MakeCounts(3, 1, 4, 5, true), 3u | (1u << 8) | (4u << 12) | (5u << 16) | (1u << 24));
    TAL::TRY_TRACE source;
    source.counts = 0xFFFFFFFFu;
    source.score = 0.5f;
    source.lostAgainstReason = "x";
    TAL::TRY_TRACE copy;
    copy.Copy(source);
    EXPECT_EQ(copy.counts, 0x01FFFFFFu) << "only the listed bits";
    EXPECT_EQ(copy.score, 0.5f);
    EXPECT_EQ(copy.lostAgainstReason, source.lostAgainstReason);
}

TEST(RecognitionContext, RelationsKeptOnce)
{
    RECOGNITION_MEMORY& m = RecognitionMemory();
    MEMORY_LOCK lock(m.memory);
    TAL::CONTEXT context;
    context.PushStep();
    CONCEPT* pierre = m.memory->FindConceptByName("personPierre");
    CONCEPT* apple = m.memory->FindConceptByName("apple");
    CONCEPT* eat = m.memory->FindConceptByName("eatAction");
    const RELATION_DATA_t record(pierre, eat, apple, nullptr, 1.0f, 0);
    EXPECT_EQ(context.AddRelation(record, 0), 1);
    EXPECT_EQ(context.AddRelation(record, 0), 0) << "understood twice, kept once";
    const RELATION_DATA_t negated(pierre, eat, apple, nullptr, -1.0f, 0);
    EXPECT_EQ(context.AddRelation(negated, 0), 1) << "the opposite truth is another relation";
    EXPECT_EQ(context.relations.count, 2);
    EXPECT_EQ(context.currentStep->relations.count, 2);

    // A relation's own concept brings the relations made since the mark,
    // but no inheritance and no meaning.
    const int32_t mark = TAL::RelationMark(m.memory);
    CONCEPT* instance = m.memory->CreateConcept(eat, nullptr, 0x200, 1.0f);
    RELATION* h = CONCEPT::CreateRelation(pierre, instance, apple, nullptr, 1.0f, 0);
    ASSERT_NE(h, nullptr);
    GetOrCreateRelationConcept(h, nullptr);
    RELATION* near = CONCEPT::CreateRelation(apple, m.memory->GetAccessConcept(AX_timePosAction),
                                             m.memory->GetTodayConcept(), nullptr, 1.0f, 0);
    TAL::CONTEXT fresh;
    fresh.PushStep();
    // h itself was made since the mark: it is already kept when its own
    // record comes.
    EXPECT_EQ(fresh.AddRelation(h->data, mark), 0);
    bool sawNear = false;
    bool sawH = false;
    for (const RELATION_DATA_t& kept : fresh.relations) {
        EXPECT_FALSE(kept.IsInheritance(nullptr, nullptr)) << EndNames(kept);
        EXPECT_EQ(kept.flags, 0u);
        sawNear = sawNear || (near && kept.SameEnds(near->data));
        sawH = sawH || kept.Equals(h->data);
    }
    ASSERT_NE(near, nullptr);
    EXPECT_TRUE(sawNear);
    EXPECT_TRUE(sawH);
    EXPECT_GE(fresh.relations.count, 1);

    const int32_t capacity = fresh.relations.capacity;
    fresh.Clear();
    EXPECT_EQ(fresh.relations.count, 0);
    EXPECT_EQ(fresh.steps.count, 0);
    EXPECT_EQ(fresh.currentStep, nullptr);
    EXPECT_EQ(fresh.relations.capacity, capacity) << "the storage stays";
}
