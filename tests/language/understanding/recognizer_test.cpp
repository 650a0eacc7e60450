// Tests of the recogniser's state and step: the empty sentence, words no
// model reads left unread, the anchor word at which a reading ends, the
// question-word mask over long sentences and the cut at 127 words.
#include "language/understanding/recognizer.h"

#include "memory/model/concept.h"
#include "recognition_fixture.h"

#include <gtest/gtest.h>

#include <string>

// Step returns false in both halves, but for different reasons: with no words it starts no step at
// all, while words that no model reads stay in the recogniser, so the word count has to be checked
// beside the result.
TEST(Recognizer, EmptySentenceAndWordsLeftUnread)
{
    RECOGNITION_MEMORY& m = RecognitionMemory();
    MEMORY_LOCK lock(m.memory);
    // The memory is shared with other tests, so only the difference from this count means
    // something, not the count itself.
    const int32_t relations = m.memory->GetTableFor(StaticType(ST_RELATION))->elements.count;
    const char* const texts[] = {"", " ,;! ", nullptr};
    for (const char* text : texts) {
        TAL::RECOGNIZER r(m.speaker, m.listener, text, nullptr, nullptr);
        EXPECT_EQ(r.WordCount(), 0);
        EXPECT_FALSE(r.Step());
        EXPECT_EQ(r.context->steps.count, 0) << "no step was started";
    }
    EXPECT_EQ(m.memory->GetTableFor(StaticType(ST_RELATION))->elements.count, relations);

    TAL::RECOGNIZER r(m.speaker, m.listener, "bleu vert", nullptr, nullptr);
    const int32_t words = r.WordCount();
    // Without at least one word, the checks below would only repeat the empty case.
    ASSERT_GT(words, 0);
    EXPECT_FALSE(r.Step());
    EXPECT_EQ(r.WordCount(), words) << "nothing consumed: the callers stop";
    EXPECT_EQ(r.previous.questionSlot, -1);
}

TEST(Recognizer, AnchorWord)
{
    // Built before the lock, which needs the memory that this record refers to. No word is added:
    // the cases set the word positions by hand.
    HAND_SENTENCE s;
    MEMORY_LOCK lock(s.m.memory);
    CONCEPT* eat = s.m.memory->FindConceptByName("eatAction");
    CONCEPT* apple = s.m.memory->FindConceptByName("apple");
    CONCEPT* pierre = s.m.memory->FindConceptByName("personPierre");
    struct {
        const char* name;
        // A position of -1 means no word fills that end, and -2 a subject taken from outside the
        // sentence.
        int32_t words[4]; // subject, link, target, fourth end
        // The first two cases differ only here: with the same positions, apple ends the reading at
        // word 3 and eatAction at the link, word 1.
        INTERFACEABLE* target;
        int32_t last;
        int32_t expected;
    } cases[] = {
        {"plain target", {0, 1, 3, -1}, apple, 3, 3},
        {"an action after the link ends at the link", {0, 1, 3, -1}, eat, 3, 1},
        {"subject from outside", {-2, 0, 2, -1}, apple, 2, 2},
        {"no target: the link", {0, 1, -1, -1}, nullptr, 4, 1},
        {"target before the link", {2, 3, 0, -1}, apple, 3, 3},
    };
    for (const auto& c : cases) {
        // A new candidate for each case, so that no position or end carries over from the one
        // before.
        TAL::CANDIDATE candidate = s.Candidate();
        for (int32_t i = 0; i < 4; ++i)
            candidate.slotWords[i] = static_cast<int8_t>(c.words[i]);
        candidate.linkWord = static_cast<int8_t>(c.words[1]);
        candidate.lastWord = static_cast<int8_t>(c.last);
        candidate.pattern.relation.S = pierre;
        candidate.pattern.relation.L = eat;
        candidate.pattern.relation.T = c.target;
        EXPECT_EQ(candidate.LastAnchorWord(), c.expected) << c.name;
    }
}

TEST(Recognizer, QuestionWordMaskAndLength)
{
    RECOGNITION_MEMORY& m = RecognitionMemory();
    MEMORY_LOCK lock(m.memory);
    std::string text;
    // Forty words put "qui" at index 40, which a 32-bit shift would wrap to bit 8 (40 - 32).
    for (int i = 0; i < 40; ++i)
        text += "bleu ";
    text += "qui";
    TAL::RECOGNIZER r(m.speaker, m.listener, text.c_str(), nullptr, nullptr);
    ASSERT_EQ(r.WordCount(), 41);
    EXPECT_TRUE(r.questionWords.Test(40));
    EXPECT_FALSE(r.questionWords.Test(8)) << "word 40 does not alias word 8";
    // The bound is exclusive: 41 takes in word 40, 40 does not.
    EXPECT_TRUE(r.questionWords.AnyBelow(41));
    EXPECT_FALSE(r.questionWords.AnyBelow(40));
    // Dropping 38 words moves "qui" from index 40 to 2.
    r.Consume(38);
    EXPECT_TRUE(r.questionWords.Test(2)) << "the bits follow their words";

    std::string longText;
    for (int i = 0; i < 200; ++i)
        longText += "a ";
    TAL::RECOGNIZER cut(m.speaker, m.listener, longText.c_str(), nullptr, nullptr);
    EXPECT_LE(cut.WordCount(), TAL::kWordsMax);
}
