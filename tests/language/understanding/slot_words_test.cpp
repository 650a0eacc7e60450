// Tests of the slot words: the distance to the verb and the earliest word
// on a tie, the subject pronoun kept out of other slots, the object pronoun
// before the verb, the lone article standing for the link's default, and a
// clause without subject taking the previous reading's.
#include "language/understanding/slot_words.h"

#include "memory/model/concept.h"
#include "recognition_fixture.h"

#include <gtest/gtest.h>

namespace {

CONCEPT* Handle(ACCESS_INDEX index)
{
    return RecognitionMemory().memory->GetAccessConcept(index);
}

} // namespace

TEST(SlotWords, DistanceToTheVerbAndTies)
{
    HAND_SENTENCE s;
    MEMORY_LOCK lock(s.m.memory);
    ASSERT_TRUE(s.Add("mange") && s.Add("pomme") && s.Add("pomme") && s.Add("pomme"));
    TAL::CANDIDATE c = s.Candidate();
    c.linkWord = 0;
    struct {
        int32_t word;
        float expected;
    } cases[] = {{1, 1.0f}, {2, 0.8f}, {3, 1.0f / 1.5f}};
    for (const auto& k : cases) {
        c.wordCursor = static_cast<int8_t>(k.word);
        CONCEPT* out = nullptr;
        EXPECT_FLOAT_EQ(TAL::ScoreWord(&c, Handle(AX_Target), nullptr, &out, 0.0f, false, 2), k.expected) << k.word;
        EXPECT_EQ(ElementName(out), "apple") << k.word;
    }
    float score = 0.0f;
    c.clauseStart = 0;
    EXPECT_EQ(ElementName(TAL::FindSlotWord(&c, Handle(AX_Target), 2, &score, -1, 1)), "apple");
    EXPECT_EQ(c.currentWord, 1) << "the nearest word wins";
}

TEST(SlotWords, PronounsAndArticles)
{
    HAND_SENTENCE s;
    MEMORY_LOCK lock(s.m.memory);
    ASSERT_TRUE(s.Add("je") && s.Add("le") && s.Add("mange") && s.Add("une"));
    TAL::CANDIDATE c = s.Candidate();
    c.wordCursor = 0;
    EXPECT_TRUE(TAL::CanFillSlot(&c, 0)) << "je is a subject";
    EXPECT_FALSE(TAL::CanFillSlot(&c, 2)) << "je is never a target";
    c.flags |= TAL::kCandidateSwapped;
    EXPECT_TRUE(TAL::CanFillSlot(&c, 2)) << "a passive verb swaps the roles";
    c.flags = 0;
    c.wordCursor = 2;
    EXPECT_TRUE(TAL::CanFillSlot(&c, 1));
    c.wordCursor = 1;
    EXPECT_FALSE(TAL::CanFillSlot(&c, 1)) << "only a verb form is a link";

    // The subject read, the search for the target starts at "le" right
    // before the verb. The base lexicon gives "le" no meaning, so the lone
    // article after the verb takes the verb's default target, and the
    // object-pronoun flag is dropped since another word was taken.
    CONCEPT* eat = s.m.memory->FindConceptByName("eatAction");
    ASSERT_NE(eat, nullptr);
    c.pattern.relation.L = eat;
    c.linkRelation = CONCEPT::GetDefiningRelation(eat);
    ASSERT_NE(c.linkRelation, nullptr);
    c.linkWord = 2;
    c.clauseStart = 0;
    c.clauseLimit = 4;
    c.slotWords[0] = 0;
    c.usedWords.Set(0);
    c.usedWords.Set(2);
    INTERFACEABLE* out = nullptr;
    const float score = TAL::MatchSlotAt(&c, Handle(AX_Target), &out, 2, 3, -1);
    EXPECT_FLOAT_EQ(score, 0.5f);
    EXPECT_EQ(c.currentWord, 3);
    EXPECT_FALSE(c.flags & TAL::kCandidateObjectPronoun);
    EXPECT_EQ(out, c.linkRelation->data.GetEndIfA(Handle(AX_Target), 2));
    // Without the subject read, the search starts where asked.
    c.slotWords[0] = -1;
    EXPECT_FLOAT_EQ(TAL::MatchSlotAt(&c, Handle(AX_Target), &out, 2, 3, 3), 0.0f) << "nothing between 3 and 3";

    // A lone article after the verb: the default at 0.5 whatever came before.
    c.flags = 0;
    c.wordCursor = 3;
    CONCEPT* fallback = CONCEPT::Cast(c.linkRelation->data.T);
    CONCEPT* taken = nullptr;
    EXPECT_FLOAT_EQ(TAL::ScoreWord(&c, Handle(AX_Target), fallback, &taken, 0.9f, false, 2), 0.5f);
    EXPECT_EQ(taken, fallback);
}

TEST(SlotWords, ASecondClauseTakesThePreviousSubject)
{
    RECOGNITION_MEMORY& m = RecognitionMemory();
    MEMORY_LOCK lock(m.memory);
    CONCEPT* sentence = m.memory->CreateConcept(m.memory->GetAccessConcept(AX_sentence), nullptr, 0x200, 1.0f);
    CONCEPT* pierre = m.memory->FindConceptByName("personPierre");
    ASSERT_NE(pierre, nullptr);
    struct {
        const char* name;
        CONCEPT* group;
        CONCEPT* previousGroup;
        bool taken;
    } cases[] = {
        {"same utterance", sentence, sentence, true},
        {"another utterance", sentence, nullptr, false},
        {"no group", nullptr, nullptr, false},
    };
    for (const auto& k : cases) {
        HAND_SENTENCE s(k.group);
        ASSERT_TRUE(s.Add("mange") && s.Add("pomme"));
        s.r.previous.pattern.relation.S = pierre;
        s.r.previous.group = k.previousGroup;
        TAL::CANDIDATE c = s.Candidate();
        c.linkWord = 0;
        c.clauseStart = 0;
        int32_t position = 0;
        EXPECT_EQ(TAL::MatchSlot(&c, Handle(AX_Actor), 0, &position), k.taken) << k.name;
        if (k.taken) {
            EXPECT_EQ(c.pattern.relation.S, pierre) << k.name;
            EXPECT_EQ(c.slotWords[0], TAL::kOutside) << k.name;
            EXPECT_EQ(c.firstWord, TAL::kOutside) << k.name;
        }
    }
}
