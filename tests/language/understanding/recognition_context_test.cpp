// Tests of the recognition context: try identifiers, the copy of a try's
// counts, a relation understood twice kept once, the relations made since
// the mark that a relation's concept brings along (found as the walk over
// the table of relations finds them, from one thread and from several), and
// the clear that keeps the storage.
#include "language/understanding/recognition_context.h"

#include "language/understanding/understanding.h"
#include "memory/engine/structure/accessors.h"
#include "memory/model/concept.h"
#include "memory/model/relation_face.h"
#include "memory/model/static_types.h"
#include "recognition_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// The plain computation: the walk over the memory's table of relations.
std::vector<RELATION*> MadeSinceByWalk(MEMORY* memory, int32_t mark)
{
    std::vector<RELATION*> made;
    for (void* element : memory->GetTableFor(StaticType(ST_RELATION))->elements) {
        auto* relation = static_cast<RELATION*>(element);
        if (relation && relation->id > mark)
            made.push_back(relation);
    }
    return made;
}

std::vector<RELATION*> MadeSince(MEMORY* memory, int32_t mark)
{
    DYN_ARRAY<RELATION*> made;
    TAL::RelationsMadeSince(memory, mark, &made);
    return {made.begin(), made.end()};
}

} // namespace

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

// The relations made since a mark, asked of the table's index of
// identifiers, are the walk's over the table, in its order: after sentences
// understood, after relations deleted from before and after the mark (the
// table's last relation fills the slot each leaves), for a mark before
// every relation and for one past them all.
TEST(RecognitionContext, RelationsMadeSinceAsTheWalkOverTheTable)
{
    FRESH_RECOGNITION_MEMORY m("RelationsMadeSince");
    MEMORY_LOCK lock(m.memory);
    const auto understand = [&](const char* text) {
        CONCEPT* sentence = m.memory->CreateConcept(m.memory->GetAccessConcept(AX_sentence), nullptr, 0x200, 1.0f);
        RELATION* utterance =
            CONCEPT::CreateRelation(m.speaker, GetUtteranceRelationType(m.memory), m.listener, sentence, 1.0f, 0);
        TAL::Understand(text, utterance, nullptr, sentence);
    };
    const auto expectSame = [&](int32_t mark, const char* when) {
        EXPECT_EQ(MadeSince(m.memory, mark), MadeSinceByWalk(m.memory, mark)) << when << ", mark " << mark;
    };
    understand("Pierre mange une pomme.");
    const int32_t before = TAL::RelationMark(m.memory);
    expectSame(before, "nothing made yet");
    EXPECT_TRUE(MadeSince(m.memory, before).empty());
    understand("Marie lit un livre.");
    understand("Les enfants jouent dans le jardin.");
    const int32_t middle = TAL::RelationMark(m.memory);
    understand("Paul va \xE0 la gare.");
    ASSERT_GT(MadeSinceByWalk(m.memory, before).size(), 5u);
    expectSame(before, "after sentences");
    expectSame(middle, "after sentences");

    // A relation of the base memory deleted: the table's last one, made
    // since the mark, takes its slot; then one made since the mark deleted.
    TYPE_TABLE* table = m.memory->GetTableFor(StaticType(ST_RELATION));
    RELATION* old = nullptr;
    for (void* element : table->elements) {
        auto* relation = static_cast<RELATION*>(element);
        if (relation && relation->id < before && relation->data.S == m.memory->FindConceptByName("personPierre")) {
            old = relation;
            break;
        }
    }
    ASSERT_NE(old, nullptr);
    m.memory->DeleteRelation(old);
    const std::vector<RELATION*> moved = MadeSinceByWalk(m.memory, before);
    EXPECT_FALSE(std::is_sorted(moved.begin(), moved.end(), [](RELATION* a, RELATION* b) { return a->id < b->id; }))
        << "the table no longer holds them in the order they were made";
    expectSame(before, "a relation from before deleted");
    expectSame(middle, "a relation from before deleted");
    const std::vector<RELATION*> made = MadeSinceByWalk(m.memory, middle);
    ASSERT_GE(made.size(), 2u);
    m.memory->DeleteRelation(made[made.size() / 2]);
    expectSame(before, "a relation made since deleted");
    expectSame(middle, "a relation made since deleted");
    understand("Marie ne dort jamais.");
    expectSame(middle, "a sentence after the deletions");
    expectSame(-1, "every relation");
    expectSame(TAL::RelationMark(m.memory), "a mark past them all");
}

// The same from several threads at once: two threads make relations and
// delete some of theirs while two others, each under the memory's lock,
// ask for the relations made since marks taken along the way and compare
// them with the walk. Every thread takes the lock as the program's callers
// do; the answer must be the walk's whatever the others did in between.
TEST(RecognitionContext, RelationsMadeSinceAsTheWalkFromEveryThread)
{
    FRESH_RECOGNITION_MEMORY m("RelationsMadeSinceThreads");
    CONCEPT* link = nullptr;
    {
        MEMORY_LOCK lock(m.memory);
        ASSERT_TRUE(lock.Held()) << "the test needs a memory whose lock is taken";
        link = GetUtteranceRelationType(m.memory);
    }
    ASSERT_NE(link, nullptr);
    constexpr int kRounds = 300;
    std::atomic<int32_t> marks[4];
    for (auto& mark : marks)
        mark = TAL::RelationMark(m.memory);
    std::atomic<int> mismatches{0}, compared{0};
    std::atomic<bool> writing{true};
    // A writer that has taken a mark lets a reader answer before it goes
    // on, so that answers fall between the writes however the threads are
    // scheduled; the wait is bounded, and a reader that never came shows
    // in the count below.
    auto waitForAnAnswer = [&](int seen) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (compared.load() == seen && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    };
    auto writer = [&](int w) {
        std::vector<RELATION*> mine;
        for (int i = 0; i < kRounds; ++i) {
            int seen = -1;
            {
                MEMORY_LOCK lock(m.memory);
                CONCEPT* from = w ? m.speaker : m.listener;
                CONCEPT* to = w ? m.listener : m.speaker;
                if (RELATION* made = CONCEPT::CreateRelation(from, link, to, nullptr, 1.0f, 0))
                    mine.push_back(made);
                // Every third round one of its own relations goes, from the
                // middle of what it made: the table's last relation takes its slot.
                if (i % 3 == 2 && !mine.empty()) {
                    const size_t at = mine.size() / 2;
                    m.memory->DeleteRelation(mine[at]);
                    mine.erase(mine.begin() + static_cast<std::ptrdiff_t>(at));
                }
                if (i % 50 == 0) {
                    marks[(w * 2 + i / 50) % 4] = TAL::RelationMark(m.memory);
                    seen = compared.load();
                }
            }
            if (seen >= 0)
                waitForAnAnswer(seen);
        }
    };
    auto reader = [&](int r) {
        for (int i = 0; writing || i < 2; ++i) {
            MEMORY_LOCK lock(m.memory);
            const int32_t mark = marks[(r + i) % 4];
            if (MadeSince(m.memory, mark) != MadeSinceByWalk(m.memory, mark))
                ++mismatches;
            ++compared;
        }
    };
    std::thread readers[2] = {std::thread(reader, 0), std::thread(reader, 1)};
    std::thread writers[2] = {std::thread(writer, 0), std::thread(writer, 1)};
    for (auto& t : writers)
        t.join();
    writing = false;
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(mismatches.load(), 0) << "of " << compared.load() << " answers";
    EXPECT_GT(compared.load(), 4);
    MEMORY_LOCK lock(m.memory);
    for (int32_t mark : {-1, marks[0].load(), marks[3].load()})
        EXPECT_EQ(MadeSince(m.memory, mark), MadeSinceByWalk(m.memory, mark)) << "after the threads, mark " << mark;
}
