// Tests of the choice between two candidate readings: the ranking rules in
// their order with their reason texts, an exact tie between two orders of
// the slots won by the words' order, a first word taken from outside the
// sentence never counting as earlier, and two clauses read in two steps.
#include "language/understanding/best_reading.h"

#include "recognition_fixture.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

struct SHAPE {
    float score;
    int32_t first;
    int32_t last;
    bool cue; // a model with locutionary patterns
    const TAL::ORDER_RECORD* order = nullptr;
};

TAL::ORDER_RECORD Order(std::initializer_list<int32_t> slots)
{
    TAL::ORDER_RECORD order;
    for (int32_t slot : slots)
        order.order.Push(slot);
    return order;
}

} // namespace

TEST(BestReading, RankingRules)
{
    TAL::MODEL builtIn(nullptr);
    TAL::MODEL cue(nullptr);
    cue.locutionary.Push()->Clear();
    const TAL::ORDER_RECORD inOrder = Order({0, 1, 2});
    const TAL::ORDER_RECORD reversed = Order({2, 1, 0});
    const TAL::ORDER_RECORD verbFirst = Order({1, 0, 2});
    auto make = [&](const SHAPE& s) {
        TAL::CANDIDATE c;
        c.model = s.cue ? &cue : &builtIn;
        c.order = s.order;
        c.score = s.score;
        c.firstWord = static_cast<int8_t>(s.first);
        c.lastWord = static_cast<int8_t>(s.last);
        return c;
    };
    struct {
        const char* name;
        SHAPE candidate;
        SHAPE best;
        const char* expected;
    } cases[] = {
        {"better score", {0.6f, 3, 5, false}, {0.5f, 0, 2, false}, TAL::kReasonBetterScore},
        {"worse score", {0.4f, 0, 1, true}, {0.5f, 0, 2, false}, nullptr},
        {"shorter", {0.5f, 1, 2, false}, {0.5f, 1, 3, false}, TAL::kReasonShorter},
        {"shorter but the longer starts earlier", {0.5f, 2, 3, false}, {0.5f, 0, 3, false}, nullptr},
        {"earlier, same length", {0.5f, 0, 2, false}, {0.5f, 1, 3, false}, TAL::kReasonEarlier},
        {"earlier but longer", {0.5f, 0, 3, false}, {0.5f, 1, 3, false}, nullptr},
        {"same shape, cue model", {0.5f, 0, 2, true}, {0.5f, 0, 2, false}, TAL::kReasonHardCoded},
        {"same shape, both built in", {0.5f, 0, 2, false}, {0.5f, 0, 2, false}, nullptr},
        // An exact tie between two orders: the slots in the words' order win.
        {"tie, slots in the words' order", {0.5f, 0, 2, false, &inOrder}, {0.5f, 0, 2, false, &reversed},
         TAL::kReasonWordOrder},
        {"tie, nearer the words' order", {0.5f, 0, 2, false, &verbFirst}, {0.5f, 0, 2, false, &reversed},
         TAL::kReasonWordOrder},
        {"tie, slots against the words' order", {0.5f, 0, 2, false, &reversed}, {0.5f, 0, 2, false, &inOrder},
         nullptr},
        {"tie, the same order", {0.5f, 0, 2, false, &inOrder}, {0.5f, 0, 2, false, &inOrder}, nullptr},
        {"words' order, lower score", {0.4f, 0, 2, false, &inOrder}, {0.5f, 0, 2, false, &reversed}, nullptr},
        {"words' order, longer", {0.5f, 0, 3, false, &inOrder}, {0.5f, 0, 2, false, &reversed}, nullptr},
        // -2: the subject came from the previous reading; it is later than any word.
        {"outside is not earlier", {0.5f, -2, 1, false}, {0.5f, 0, 2, false}, nullptr},
        {"a word is earlier than outside", {0.5f, 0, 2, false}, {0.5f, -2, 1, false}, TAL::kReasonEarlier},
        {"cue from outside against a word", {0.5f, -2, 1, true}, {0.5f, 0, 2, false}, nullptr},
    };
    for (const auto& c : cases) {
        TAL::CANDIDATE candidate = make(c.candidate);
        TAL::CANDIDATE best = make(c.best);
        EXPECT_EQ(TAL::IsBetterCandidate(&candidate, &best), c.expected) << c.name;
    }
    TAL::CANDIDATE first = make({0.1f, 0, 0, false});
    TAL::CANDIDATE none;
    EXPECT_EQ(TAL::IsBetterCandidate(&first, &none), TAL::kReasonFirst);
}

TEST(BestReading, TwoClausesAreReadInTwoSteps)
{
    RECOGNITION_MEMORY& m = RecognitionMemory();
    MEMORY_LOCK lock(m.memory);
    // The sentence's concept groups the consumed words: the second clause
    // belongs to the same utterance.
    CONCEPT* sentence = m.memory->CreateConcept(m.memory->GetAccessConcept(AX_sentence), nullptr, 0x200, 1.0f);
    TAL::RECOGNIZER r(m.speaker, m.listener, "Pierre mange une pomme puis il mange du pain", nullptr, sentence);
    ASSERT_TRUE(r.Step());
    EXPECT_EQ(EndNames(r.current.pattern.relation).substr(0, 22), "<personPierre,eatActio");
    EXPECT_GT(r.WordCount(), 0) << "the second clause is left for the next step";
    r.previous = r.current;
    ASSERT_TRUE(r.Step());
    EXPECT_EQ(ElementName(r.current.pattern.relation.T), "bread");
    EXPECT_EQ(r.WordCount(), 0);
}
