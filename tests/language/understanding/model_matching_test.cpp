// Tests of model matching on the base dump: the acceptance threshold, the
// question orders skipped without a question word while (1,0,2) is always
// tried, a missing middle slot taking the verb's default at half weight, a
// missing first slot failing its try, and the imperative's listener.
#include "language/understanding/model_matching.h"

#include "memory/model/concept.h"
#include "recognition_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string OrderText(const TAL::ORDER_RECORD* order)
{
    std::string text;
    for (int32_t i = 0; order && i < order->order.Count(); ++i)
        text += std::to_string(TAL::OrderEntry(order->order, i));
    return text;
}

const TAL::TRY_TRACE* FindTry(const TAL::STEP_TRACE& step, const char* structure, const char* order)
{
    for (const TAL::MODEL_TRACE& model : step.models)
        for (const TAL::TRY_TRACE& t : model.tries)
            if (t.source && std::string(static_cast<const TAL::MODEL::STRUCTURE*>(t.source)->name) == structure &&
                OrderText(t.order) == order)
                return &t;
    return nullptr;
}

} // namespace

TEST(ModelMatching, AcceptanceIsAboveTheThreshold)
{
    struct {
        float raw;
        int32_t divisor;
        bool accepted;
    } cases[] = {{0.98f, 2, false}, {0.49f, 1, false}, {1.0f, 2, true}, {2.0f / 3.0f, 1, true}, {1.0f, 0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(TAL::AcceptsMean(c.raw, c.divisor), c.accepted) << c.raw << "/" << c.divisor;
}

TEST(ModelMatching, QuestionOrdersNeedAQuestionWord)
{
    RECOGNITION_MEMORY& m = RecognitionMemory();
    MEMORY_LOCK lock(m.memory);
    struct {
        const char* text;
        bool questionOrdersTried;
    } cases[] = {{"Pierre mange une pomme", false}, {"Qui mange une pomme", true}};
    for (const auto& c : cases) {
        TAL::RECOGNIZER r(m.speaker, m.listener, c.text, nullptr, nullptr);
        ASSERT_TRUE(r.Step()) << c.text;
        const TAL::STEP_TRACE& step = r.context->steps[0];
        const TAL::TRY_TRACE* always = FindTry(step, "Tournure Interrogative", "102");
        ASSERT_NE(always, nullptr) << c.text;
        EXPECT_TRUE(always->time > 0 || always->score > 0.0f || always->failingSlot != -1) << c.text << ": tried";
        for (const char* order : {"210", "012"}) {
            const TAL::TRY_TRACE* t = FindTry(step, "Tournure Interrogative", order);
            ASSERT_NE(t, nullptr) << c.text << " " << order;
            const bool tried = t->score > 0.0f || t->failingSlot != -1;
            EXPECT_EQ(tried, c.questionOrdersTried) << c.text << " " << order;
        }
    }
}

TEST(ModelMatching, MissingSlots)
{
    RECOGNITION_MEMORY& m = RecognitionMemory();
    MEMORY_LOCK lock(m.memory);
    {
        // The target is missing: it takes the verb's default (a place, which no
        // word of the base lexicon means) and counts half.
        TAL::RECOGNIZER r(m.speaker, m.listener, "Pierre marche", nullptr, nullptr);
        ASSERT_TRUE(r.Step());
        const TAL::TRY_TRACE* t = FindTry(r.context->steps[0], "Tournure Declarative", "012");
        ASSERT_NE(t, nullptr);
        const int32_t filled = t->counts & 0xFF;
        const int32_t defaulted = (t->counts >> 8) & 0xF;
        const int32_t length = (t->counts >> 16) & 0xFF;
        EXPECT_EQ(defaulted, 1);
        EXPECT_EQ(filled, 2);
        EXPECT_EQ(length, 2);
        EXPECT_EQ((t->counts >> 12) & 0xF, 4u);
        EXPECT_FLOAT_EQ(t->score, ((filled + defaulted / 2.0f) / 4.0f) * (t->rawScore / 3.0f) * (filled / 2.0f));
        EXPECT_NE(t->pattern.relation.T, nullptr) << "the default";
    }
    {
        // The subject is the order's first slot: without it the try fails.
        TAL::RECOGNIZER r(m.speaker, m.listener, "mange une pomme", nullptr, nullptr);
        ASSERT_TRUE(r.Step()) << "the imperative reads it";
        const TAL::TRY_TRACE* t = FindTry(r.context->steps[0], "Tournure Declarative", "012");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->failingSlot, 0);
        EXPECT_EQ(t->failingConcept, m.memory->GetAccessConcept(AX_Actor));
        EXPECT_EQ(r.current.pattern.relation.S, m.listener) << "the imperative's subject is the listener";
        EXPECT_STREQ(static_cast<const TAL::MODEL::STRUCTURE*>(r.current.source)->name, "Tournure imperative");
    }
}
