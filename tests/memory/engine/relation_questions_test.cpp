// Tests of the relation questions: open-end questions in the exact mode and
// in the similarity mode (its 0.8 answer threshold and its fallback), link
// questions answered as target questions, question words standing for their
// class, the fourth end kept, the role check, the holds question, and the
// time target query built on them.
#include "memory/engine/relation_questions.h"

#include "memory/engine/structure/accessors.h"
#include "structure_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The relation as "<S,L,T>" (with ",P" when it has a fourth end), or "(null)".
std::string RelationText(RELATION* relation)
{
    if (!relation)
        return "(null)";
    std::string text = "<" + N(relation->data.S) + "," + N(relation->data.L) + "," + N(relation->data.T);
    if (relation->data.P)
        text += "," + N(relation->data.P);
    return text + ">";
}

//   whWord (under Entity) +- who (also a person) +- howMany (whNumber)
//                         +- whGoal, whNumber
//   consumeAction +- eatAction +- devourAction        (links)
//   food +- bread, fruit +- apple;  person +- John, Mary;  me: whWord and John
//   <John, eat, bread>  <John, eat, apple>  <Mary, devour, apple>
struct QUESTIONS {
    STRUCTURE_GRAPH s;
    CONCEPT* whWord = s.Plain("whWord", 1, s.entity);
    CONCEPT* whGoal = s.Plain("whGoal", 2, whWord);
    CONCEPT* whNumber = s.Plain("whNumber", 2, whWord);
    CONCEPT* result = s.Plain("Result", 1, s.entity);
    CONCEPT* consume = s.Link("consumeAction");
    CONCEPT* eat = Sublink("eatAction", consume);
    CONCEPT* devour = Sublink("devourAction", eat);
    CONCEPT* food = s.Plain("food", 2, s.entity);
    CONCEPT* bread = s.Plain("bread", 3, food);
    CONCEPT* fruit = s.Plain("fruit", 3, food);
    CONCEPT* apple = s.Plain("apple", 4, fruit);
    CONCEPT* person = s.Plain("person", 2, s.entity);
    CONCEPT* john = s.Plain("John", 3, person);
    CONCEPT* mary = s.Plain("Mary", 3, person);
    CONCEPT* who = s.Plain("who", 3, whWord);
    CONCEPT* howMany = s.Plain("howMany", 3, whNumber);
    CONCEPT* me = s.Plain("me", 4, whWord);
    CONCEPT* someday = s.Plain("someday", 2, s.entity);
    RELATION* johnBread = nullptr;
    RELATION* johnApple = nullptr;
    RELATION* maryApple = nullptr;

    QUESTIONS()
    {
        s.g.memory.internalFlags |= kMemoryNoDerivation;
        s.g.Parent(who, person);
        s.g.Parent(me, john);
        johnBread = CONCEPT::CreateRelation(john, eat, bread, nullptr, 1.0f, 0);
        johnApple = CONCEPT::CreateRelation(john, eat, apple, nullptr, 1.0f, 0);
        maryApple = CONCEPT::CreateRelation(mary, devour, apple, nullptr, 1.0f, 0);
    }

    CONCEPT* Sublink(const char* name, CONCEPT* parent)
    {
        CONCEPT* link = s.g.Make(name, 2);
        s.g.Parent(link, parent);
        return link;
    }
};

using QUERY = RELATION* (*)(CONCEPT*, CONCEPT*, CONCEPT*, CONCEPT*, int);

struct QUESTION_CASE {
    const char* what;
    QUERY query;
    CONCEPT* s;
    CONCEPT* l;
    CONCEPT* t;
    CONCEPT* p;
    RELATION* expected;
};

void RunCases(const QUESTION_CASE* cases, size_t count, int exact)
{
    for (size_t i = 0; i < count; ++i) {
        const QUESTION_CASE& c = cases[i];
        EXPECT_EQ(RelationText(c.query(c.s, c.l, c.t, c.p, exact)), RelationText(c.expected)) << c.what << (exact ? " (exact)" : " (similar)");
    }
}

// A question with its answer in each mode.
struct TWO_MODE_CASE {
    QUESTION_CASE question;
    RELATION* similar;
};

//-------------------------------------------------------------------------
// Open-end questions: the answers both modes agree on
//-------------------------------------------------------------------------

TEST(RelationQuestions, OpenEndQuestionsInBothModes)
{
    QUESTIONS q;
    // The similarity mode does not test the asked end: its fallback is the
    // first relation holding the link with the known concept at the known end.
    const TWO_MODE_CASE cases[] = {
        {{"what does John eat: his first eat relation as subject", QueryTarget, q.john, q.eat, nullptr, nullptr,
          q.johnBread},
         q.johnBread},
        {{"the asked end names a class", QueryTarget, q.john, q.eat, q.fruit, nullptr, q.johnApple}, q.johnBread},
        {{"a general link finds the relations of its kinds", QueryTarget, q.john, q.consume, nullptr, nullptr,
          q.johnBread},
         q.johnBread},
        {{"a more specific link is not John's", QueryTarget, q.john, q.devour, nullptr, nullptr, nullptr}, nullptr},
        {{"who eats apples: the known concept stands at T", QuerySubject, nullptr, q.eat, q.apple, nullptr,
          q.johnApple},
         q.johnApple},
        {{"a concept at T is not the subject asked from", QueryTarget, q.apple, q.eat, nullptr, nullptr, nullptr},
         nullptr},
        {{"a question word at the known end stands for what it is", QueryTarget, q.me, q.eat, q.fruit, nullptr,
          q.johnApple},
         q.johnBread},
        {{"Mary eats no bread; her devouring is the closest", QueryTarget, q.mary, q.eat, q.bread, nullptr, nullptr},
         q.maryApple},
        {{"what links John and apples: answered as a target question", QueryLink, q.john, nullptr, q.apple,
          nullptr, q.johnApple},
         q.johnApple},
        {{"a number question on the link stays a link question", QueryLink, q.john, q.howMany, q.apple, nullptr,
          nullptr},
         nullptr},
        {{"a fourth end given must hold in the answer", QueryTarget, q.john, q.eat, nullptr, q.someday, nullptr},
         nullptr},
        {{"no known concept", QueryTarget, nullptr, q.eat, nullptr, nullptr, nullptr}, nullptr},
    };
    for (const TWO_MODE_CASE& c : cases) {
        RunCases(&c.question, 1, 1);
        QUESTION_CASE similar = c.question;
        similar.expected = c.similar;
        RunCases(&similar, 1, 0);
    }
}

TEST(RelationQuestions, QuestionWordAtTheAskedEndStandsForItsClass)
{
    QUESTIONS q;
    // "who devours apples": the answer's subject is a person; "who" itself
    // is never an end of a stored relation.
    const QUESTION_CASE cases[] = {
        {"who devours apples", QuerySubject, q.who, q.devour, q.apple, nullptr, q.maryApple},
        {"who eats apples (devouring is eating)", QuerySubject, q.who, q.eat, q.apple, nullptr, q.johnApple},
        {"which food does John eat", QueryTarget, q.john, q.eat, q.food, nullptr, q.johnBread},
    };
    RunCases(cases, sizeof(cases) / sizeof(cases[0]), 1);
}

TEST(RelationQuestions, FourthEndQuestion)
{
    QUESTIONS q;
    CONCEPT* monday = q.s.Plain("monday", 3, q.someday);
    CONCEPT* lunch = q.s.Plain("lunch", 3, q.food);
    RELATION* withDay = CONCEPT::CreateRelation(q.mary, q.eat, lunch, monday, 1.0f, 0);
    const QUESTION_CASE cases[] = {
        {"when does Mary eat lunch", QueryFourth, q.mary, q.eat, lunch, nullptr, withDay},
        {"the fourth end asked by class", QueryFourth, q.mary, q.eat, lunch, q.someday, withDay},
        {"a relation without fourth end does not answer", QueryFourth, q.john, q.eat, q.bread, nullptr, nullptr},
        {"a fourth end given with a target question", QueryTarget, q.mary, q.eat, nullptr, q.someday, withDay},
    };
    RunCases(cases, sizeof(cases) / sizeof(cases[0]), 1);
}

//-------------------------------------------------------------------------
// Similarity mode: the 0.8 threshold
//-------------------------------------------------------------------------

// A fourth question <Ann, eat, bread, ?> where the only candidate is
// <Ann, consume, bread, monday> (its link more general than eat) and the
// walked relations hold devour (a kind of eat): the comparison scores are
// the cube root of sim(consume, devour) times sim(monday, day of relation),
// the target being the same.
struct THRESHOLD {
    QUESTIONS q;
    CONCEPT* ann = q.s.Plain("Ann", 3, q.person);
    CONCEPT* weekday = q.s.Plain("weekday", 3, q.someday);
    CONCEPT* monday = q.s.Plain("monday", 4, weekday);
    CONCEPT* tuesday = q.s.Plain("tuesday", 4, weekday);
    CONCEPT* june = q.s.Plain("june", 4, q.someday);
    RELATION* candidate = CONCEPT::CreateRelation(ann, q.consume, q.bread, monday, 1.0f, 0);
    RELATION* first = CONCEPT::CreateRelation(ann, q.devour, q.bread, june, 1.0f, 0);
    RELATION* closest = CONCEPT::CreateRelation(ann, q.devour, q.bread, tuesday, 1.0f, 0);

    // Energies chosen by the test: sim(monday, tuesday) = W(weekday) / W(tuesday).
    void Weigh(float weekdayWeight, float ownWeight)
    {
        for (CONCEPT* c : q.s.g.all)
            c->relationalEnergy = c->inheritanceEnergy = c->derivedEnergy = 0.0f;
        weekday->relationalEnergy = weekdayWeight;
        monday->inheritanceEnergy = ownWeight;
        tuesday->inheritanceEnergy = ownWeight;
        june->inheritanceEnergy = ownWeight;
        q.consume->relationalEnergy = 1.0f;
    }

    float Score(RELATION* walked)
    {
        RELATION_COMPARE_t comparison(&candidate->data, &walked->data, 0);
        comparison.Compute(2);
        return comparison.partialValue;
    }
};

TEST(RelationQuestions, SimilarityAnswersOnlyAboveTheThreshold)
{
    // sim(monday, tuesday) = w, so the closest relation scores the cube root
    // of w; <Ann, devour, bread, june> shares nothing with the candidate and
    // is the first relation holding a kind of eat.
    struct {
        float weekdayWeight;
        float closestScore;
        bool closestAnswers;
    } cases[] = {
        {0.6f, 0.8434f, true},        // above 0.8: the closest relation answers
        {0.474552f, 0.78f, false},    // a best of 0.78 is kept but not answered
        {0.3f, 0.6694f, false},       // below 0.75: no best at all
    };
    for (const auto& c : cases) {
        THRESHOLD t;
        t.Weigh(c.weekdayWeight, 1.0f - c.weekdayWeight);
        ASSERT_NEAR(t.Score(t.closest), c.closestScore, 0.0005f) << "fixture, weight " << c.weekdayWeight;
        ASSERT_EQ(t.Score(t.first), 0.0f) << "fixture, weight " << c.weekdayWeight;
        RELATION* expected = c.closestAnswers ? t.closest : t.first;
        EXPECT_EQ(RelationText(QueryFourth(t.ann, t.q.eat, t.q.bread, nullptr, 0)), RelationText(expected))
            << "score " << c.closestScore;
        EXPECT_EQ(RelationText(QueryFourth(t.ann, t.q.eat, t.q.bread, nullptr, 1)), RelationText(t.first))
            << "the exact mode takes the first, score " << c.closestScore;
    }
}

} // namespace
