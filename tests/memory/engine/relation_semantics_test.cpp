// Tests of the relation semantic queries: the eight well-formedness rules,
// effective classes (a cycle fails), generalised questions and the answers
// that give them a truth (only an older question takes it), the flag-4 test
// over nested and cyclic faces, the time of an element, relations at a time,
// the preceding action and the link queries.
#include "memory/engine/relation_semantics.h"

#include "memory/engine/structure/accessors.h"
#include "memory/engine/structure/sub_elements.h"
#include "memory/model/relation_face.h"
#include "time_fixture.h"
#include "word_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Makes a relation in the graph's memory from its ends. The tests on the time and structure graphs
// call it directly; those on the semantic graph go through R below.
RELATION* Rel(GRAPH& g, INTERFACEABLE* s, INTERFACEABLE* l, INTERFACEABLE* t, INTERFACEABLE* p = nullptr,
              float truth = 1.0f)
{
    return g.memory.NewRelation(RELATION_DATA_t(s, l, t, p, truth, 0), 0x80);
}

// The vocabulary of the semantic queries on the word graph (which holds the
// utterance link sayAction), derivation off:
//   eat <eater, eat, food>, john: eater, apple/pear: food, fruit above food
//   attributeAction, time, whWord, agreementAction (a kind of it: agreeAction)
//   placeLink (0x4000), tripleLink (0x1000)
struct SEMANTIC_GRAPH : WORD_GRAPH {
    // The initialisers use concepts of the base class, which is built first, and of members above
    // them: food needs fruit, apple needs food. Moving a line up past one it uses would read a
    // pointer that is not set yet.
    CONCEPT* eat = Act("eat");
    CONCEPT* attributeAction = Link("attributeAction");
    CONCEPT* agreementAction = Link("agreementAction");
    CONCEPT* agreeAction = Act("agreeAction");
    CONCEPT* placeLink = Act("placeLink");
    CONCEPT* tripleLink = Act("tripleLink");
    CONCEPT* time = Plain("time", 1, entity);
    CONCEPT* whWord = Plain("whWord", 1, entity);
    CONCEPT* fruit = Plain("fruit", 1, entity);
    CONCEPT* eater = Plain("eater", 1, actor);
    CONCEPT* food = Plain("food", 1, fruit);
    CONCEPT* john = Plain("john", 4, eater);
    CONCEPT* apple = Plain("apple", 4, food);
    CONCEPT* pear = Plain("pear", 4, food);
    CONCEPT* kitchen = Plain("kitchen", 4, place);
    RELATION* eatDefinition = nullptr;

    SEMANTIC_GRAPH()
    {
        // Set before the first relation of this constructor is made, so that the tests see the
        // relations they make and no derived ones.
        g.memory.internalFlags |= kMemoryNoDerivation;
        eatDefinition = Define(eat, eater, food);
        // This makes agreeAction an agreement by inheritance, which the agreement case of the
        // answer test depends on.
        g.Parent(agreeAction, agreementAction);
        placeLink->conceptFlags |= kLinkPlace;
        tripleLink->conceptFlags |= kLinkThreeEnds;
    }

    RELATION* R(INTERFACEABLE* s, INTERFACEABLE* l, INTERFACEABLE* t, INTERFACEABLE* p = nullptr, float truth = 1.0f)
    {
        return Rel(g, s, l, t, p, truth);
    }
};

} // namespace

//-------------------------------------------------------------------------
// Well-formedness
//-------------------------------------------------------------------------

TEST(RelationSemantics, IsMalformedAppliesTheEightRules)
{
    SEMANTIC_GRAPH m;
    CONCEPT* attributeResult = CONCEPT::GetSubElement(m.attributeAction, 5, 1);
    CONCEPT* sayResult = CONCEPT::GetSubElement(m.sayAction, 5, 1);
    // Both must exist before they are used as parents below; otherwise the cases of rules 3 and 4
    // would not test what their names say.
    ASSERT_NE(attributeResult, nullptr);
    ASSERT_NE(sayResult, nullptr);
    CONCEPT* value = m.Plain("value", 4, attributeResult);
    CONCEPT* said = m.Plain("said", 4, sayResult);
    // A kind of followAction, as when below is a kind of timePosAction: rules 2 and 7 must hold
    // for links that inherit from these two, not just for the two themselves.
    CONCEPT* later = m.Act("later");
    m.g.Parent(later, m.followAction);
    CONCEPT* when = m.Act("when");
    m.g.Parent(when, m.timePosAction);
    CONCEPT* noon = m.Plain("noon", 4, m.time);
    // Rule 4 looks at the subject as well. This action is refused as a kind of said, while apple,
    // with the same link and target, is accepted.
    CONCEPT* act = m.Act("speak");
    CONCEPT* inherit = m.g.inherit;
    // The records lie in the table and are not made into relations, so malformed ones can be
    // tested without putting them into the memory. In the case of rule 6 kitchen is a place, so
    // rule 5 is met and the refusal can come only from subject and target being the same.
    struct {
        const char* what;
        RELATION_DATA_t record;
        bool expected;
    } cases[] = {
        {"1 inheritance with a fourth end", {m.john, inherit, m.eater, m.apple, 1.0f, 0}, true},
        {"1 inheritance with three ends", {m.john, inherit, m.eater, nullptr, 1.0f, 0}, false},
        {"2 followAction of itself", {m.apple, m.followAction, m.apple, nullptr, 1.0f, 0}, true},
        {"2 a kind of followAction of itself", {m.apple, later, m.apple, nullptr, 1.0f, 0}, true},
        {"2 followAction of another", {m.apple, m.followAction, m.pear, nullptr, 1.0f, 0}, false},
        {"3 an attribute that is its result", {m.apple, m.attributeAction, value, nullptr, 1.0f, 0}, true},
        {"3 a plain attribute", {m.apple, m.attributeAction, m.pear, nullptr, 1.0f, 0}, false},
        {"4 an action that is what is said", {act, inherit, said, nullptr, 1.0f, 0}, true},
        {"4 an action that is an action", {act, inherit, m.action, nullptr, 1.0f, 0}, false},
        {"4 a plain concept that is what is said", {m.apple, inherit, said, nullptr, 1.0f, 0}, false},
        {"5 a place link to no place", {m.john, m.placeLink, m.apple, nullptr, 1.0f, 0}, true},
        {"5 a place link to a place", {m.john, m.placeLink, m.kitchen, nullptr, 1.0f, 0}, false},
        {"6 a place link to itself", {m.kitchen, m.placeLink, m.kitchen, nullptr, 1.0f, 0}, true},
        {"7 a time position at no time", {m.john, m.timePosAction, m.apple, nullptr, 1.0f, 0}, true},
        {"7 a kind of time position at no time", {m.john, when, m.apple, nullptr, 1.0f, 0}, true},
        {"7 a time position at a time", {m.john, m.timePosAction, noon, nullptr, 1.0f, 0}, false},
        {"8 a three-end link with four", {m.john, m.tripleLink, m.apple, m.pear, 1.0f, 0}, true},
        {"8 a three-end link with two", {m.john, m.tripleLink, nullptr, nullptr, 1.0f, 0}, true},
        {"8 a three-end link with three", {m.john, m.tripleLink, m.apple, nullptr, 1.0f, 0}, false},
        {"a plain relation", {m.john, m.eat, m.apple, nullptr, 1.0f, 0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.record.IsMalformed(&m.g.memory), c.expected) << c.what;
}

//-------------------------------------------------------------------------
// Classes and agreement
//-------------------------------------------------------------------------

TEST(RelationSemantics, EffectiveClassPassesSkippedClassesAndFailsOnACycle)
{
    SEMANTIC_GRAPH m;
    // Made without a parent, so the climb has nowhere to go and the end stands for itself.
    CONCEPT* lone = m.g.Make("lone", 4);
    CONCEPT* hidden = m.Plain("hidden", 2, m.fruit);
    hidden->conceptFlags |= kConceptSkippedClass;
    CONCEPT* plum = m.Plain("plum", 4, hidden);
    // Each other's only parent: an inheritance cycle as a damaged dump may hold it.
    CONCEPT* loopA = m.g.Make("loopA", 2);
    CONCEPT* loopB = m.g.Make("loopB", 2);
    m.g.Raw(loopA, m.g.inherit, loopB, 1.0f);
    m.g.Raw(loopB, m.g.inherit, loopA, 1.0f);
    // The category bits are cleared before the skip flag is added, so the flag holds whatever the
    // two had before. Both must be skipped: a single one that counts would end the climb and there
    // would be no cycle to notice.
    for (CONCEPT* c : {loopA, loopB})
        c->conceptFlags = (c->conceptFlags & ~kConceptCategories) | kConceptSkippedClass;
    CONCEPT* caught = m.Plain("caught", 4, loopA);
    RELATION* eating = m.R(m.john, m.eat, m.apple);
    CONCEPT* face = GetOrCreateRelationConcept(eating, nullptr);
    // Once a relation has a concept of its own, its face, that concept stands in the link end. The
    // case for end 1 uses this record and must still arrive at eat.
    ASSERT_EQ(eating->data.L, face);
    struct {
        const char* what;
        RELATION_DATA_t record;
        int32_t i;
        INTERFACEABLE* expected;
    } cases[] = {
        {"no parent: the end itself", {lone, m.eat, m.apple, nullptr, 1.0f, 0}, 0, lone},
        {"the main parent", {m.john, m.eat, m.apple, nullptr, 1.0f, 0}, 2, m.food},
        {"a skipped class passes to its parent", {plum, m.eat, m.apple, nullptr, 1.0f, 0}, 0, m.fruit},
        {"the link's effective parent", eating->data, 1, m.eat},
        {"a cycle of skipped classes fails", {caught, m.eat, m.apple, nullptr, 1.0f, 0}, 0, nullptr},
        {"no end", {m.john, m.eat, m.apple, nullptr, 1.0f, 0}, 3, nullptr},
    };
    // Compared by name, so that a failure prints readable words; a null end has a printable name
    // as well.
    for (const auto& c : cases)
        EXPECT_EQ(N(c.record.GetEffectiveClass(c.i)), N(c.expected)) << c.what;
}

// The three records differ in the target alone. Apple and pear are different concepts with the
// same parent food, which is enough; kitchen's parent is place, which has nothing to do with food
// here.
TEST(RelationSemantics, IsCompatibleWithComparesEffectiveClasses)
{
    SEMANTIC_GRAPH m;
    RELATION_DATA_t a(m.john, m.eat, m.apple, nullptr, 1.0f, 0);
    RELATION_DATA_t samePlace(m.john, m.eat, m.pear, nullptr, 1.0f, 0);
    RELATION_DATA_t otherClass(m.john, m.eat, m.kitchen, nullptr, 1.0f, 0);
    struct {
        const char* what;
        const RELATION_DATA_t* b;
        bool expected;
    } cases[] = {
        {"the same record", &a, true},
        {"targets of one class", &samePlace, true},
        {"targets of unrelated classes", &otherClass, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(a.IsCompatibleWith(c.b), c.expected) << c.what;
}

// A record passes if its link has the flag, or if subject and target both pass. An end passes by
// its own flag or by being the face of a relation that passes in turn. One good end is not enough,
// as the cases with apple and with the failing face show.
TEST(RelationSemantics, CheckEndsFlag4ThroughNestedAndCyclicFaces)
{
    SEMANTIC_GRAPH m;
    CONCEPT* f4a = m.Plain("f4a", 4, m.entity);
    CONCEPT* f4b = m.Plain("f4b", 4, m.entity);
    f4a->conceptFlags |= kConceptFlag4;
    f4b->conceptFlags |= kConceptFlag4;
    CONCEPT* link4 = m.Act("link4");
    link4->conceptFlags |= kConceptFlag4;
    // Two faces that pass for different reasons: this one through its flagged ends, the next
    // through its link. The third has neither.
    CONCEPT* passing = GetOrCreateRelationConcept(m.R(f4a, m.eat, f4b), nullptr);
    CONCEPT* passingToo = GetOrCreateRelationConcept(m.R(m.john, link4, m.apple), nullptr);
    CONCEPT* failing = GetOrCreateRelationConcept(m.R(m.john, m.eat, m.apple), nullptr);
    // Three relations whose ends are each other's faces, none flagged.
    CONCEPT* x1 = m.Plain("x1", 4, m.entity);
    CONCEPT* x2 = m.Plain("x2", 4, m.entity);
    CONCEPT* x3 = m.Plain("x3", 4, m.entity);
    RELATION* r1 = m.R(x2, m.eat, x3);
    RELATION* r2 = m.R(x1, m.eat, x3);
    RELATION* r3 = m.R(x1, m.eat, x2);
    // Attaching a relation to a plain concept makes that concept its face. The check of r1 now
    // leads to x2, from there to r2 and x1, and back to r1. It has to notice that and answer
    // false, since no flag is met on the way.
    INTERFACEABLE::Attach(x1, r1, 1);
    INTERFACEABLE::Attach(x2, r2, 1);
    INTERFACEABLE::Attach(x3, r3, 1);
    // Makes sure the attachment is found in the direction the check follows, from concept to
    // relation; without it the cyclic case would pass for the wrong reason.
    ASSERT_EQ(RELATION::GetInterface(x1), r1);
    struct {
        const char* what;
        RELATION_DATA_t record;
        bool expected;
    } cases[] = {
        {"the link is flagged", {m.john, link4, m.apple, nullptr, 1.0f, 0}, true},
        {"subject and target flagged", {f4a, m.eat, f4b, nullptr, 1.0f, 0}, true},
        {"only the subject flagged", {f4a, m.eat, m.apple, nullptr, 1.0f, 0}, false},
        {"both ends are faces that pass", {passing, m.eat, passingToo, nullptr, 1.0f, 0}, true},
        {"one face fails", {passing, m.eat, failing, nullptr, 1.0f, 0}, false},
        {"one end is no face", {passing, m.eat, m.apple, nullptr, 1.0f, 0}, false},
        {"cyclic faces", r1->data, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.record.CheckEndsFlag4(), c.expected) << c.what;
}

//-------------------------------------------------------------------------
// Questions and answers
//-------------------------------------------------------------------------

TEST(RelationSemantics, GeneraliseWidensTheOpenEnd)
{
    SEMANTIC_GRAPH m;
    CONCEPT* what = m.Plain("what", 4, m.food);
    // Food is given first and whWord is added after it; food is the main parent the table expects
    // as the widened target.
    m.g.Parent(what, m.whWord);
    what->conceptFlags |= kConceptOpenEnd;
    RELATION* question = m.R(m.john, m.eat, what, nullptr, 0.0f);
    GetOrCreateRelationConcept(question, nullptr);
    // Shows that the link end no longer reads eat, so the last case has something to undo: it
    // expects eat in the copy.
    ASSERT_NE(N(question->data.L), "eat") << "the face is the question's link";
    RELATION_DATA_t withTruth(m.john, m.eat, what, nullptr, 1.0f, 0);
    RELATION_DATA_t closed(m.john, m.eat, m.apple, nullptr, 0.0f, 0);
    RELATION_DATA_t open(m.john, m.eat, what, nullptr, 0.0f, 0);
    struct {
        const char* what;
        const RELATION_DATA_t* record;
        int32_t k;
        const char* s;
        const char* l;
        const char* t;
    } cases[] = {
        {"a record with a truth", &withTruth, -1, "(null)", "(null)", "(null)"},
        {"no open end", &closed, -1, "john", "eat", "apple"},
        {"open target: its main parent", &open, 2, "john", "eat", "food"},
        {"held with a face: the link's effective parent", &question->data, 2, "john", "eat", "food"},
    };
    for (const auto& c : cases) {
        // Filled with ends and a truth that no case expects, so values left in place would be
        // noticed.
        RELATION_DATA_t out(m.pear, m.eat, m.pear, nullptr, 0.5f, 0);
        EXPECT_EQ(c.record->Generalise(&out), c.k) << c.what;
        EXPECT_EQ(N(out.S), c.s) << c.what;
        EXPECT_EQ(N(out.L), c.l) << c.what;
        EXPECT_EQ(N(out.T), c.t) << c.what;
        EXPECT_EQ(out.fTruth, c.record == &withTruth ? 1.0f : kTruthUnset) << c.what;
        // The last case starts from a record held by a relation, and its copy must not claim to be
        // held.
        EXPECT_EQ(out.flags & kRelationHeld, 0u) << c.what;
    }
}

// A source with truth 0 has nothing to give: the result is 0 and the relation stays as it was.
// With 0.5 the relation takes the value, returns 1 and is queued for processing again.
TEST(RelationSemantics, TakeTruthFromSetsAndQueues)
{
    SEMANTIC_GRAPH m;
    RELATION* r = m.R(m.john, m.eat, m.apple, nullptr, 0.0f);
    RELATION_DATA_t none(m.john, m.eat, m.apple, nullptr, 0.0f, 0);
    EXPECT_EQ(RELATION::TakeTruthFrom(r, &none), 0);
    EXPECT_EQ(r->data.fTruth, 0.0f);
    RELATION_DATA_t half(m.john, m.eat, m.apple, nullptr, 0.5f, 0);
    // The last check reads the index of the first loop, so there has to be one.
    ASSERT_NE(m.g.memory.pipeline.first, nullptr);
    EXPECT_EQ(RELATION::TakeTruthFrom(r, &half), 1);
    EXPECT_FLOAT_EQ(r->data.fTruth, 0.5f);
    EXPECT_EQ(r->GetStage(), static_cast<uint32_t>(m.g.memory.pipeline.first->index)) << "queued on the first loop";
}

// Age is the order of creation. In the first case the answer is made first, so the question is the
// younger one, nothing is taken and out keeps its -1. After that out tells the way: 0 for a
// matching record, 1 for an agreement. In the last case the record matches, but a negative answer
// does not fill an open end, so the result is 0 and the question stays at 0.
TEST(RelationSemantics, AnswerWithGivesAnOlderQuestionTheAnswersTruth)
{
    struct {
        const char* what;
        bool questionFirst;
        bool agreement;   // the answer is an agreement (its record does not match)
        bool openEnd;     // the question asks for its target
        float answerTruth;
        int32_t expected;
        int32_t out;
        float questionTruth;
    } cases[] = {
        {"a younger question takes nothing", false, false, false, 1.0f, 0, -1, 0.0f},
        {"matching, no open end", true, false, false, 0.5f, 1, 0, 0.5f},
        {"an agreement that does not match", true, true, false, 0.75f, 1, 1, 0.75f},
        {"matching with a negative answer to an open end", true, false, true, -1.0f, 0, 0, 0.0f},
    };
    for (const auto& c : cases) {
        SEMANTIC_GRAPH m;
        CONCEPT* what = m.Plain("what", 4, m.food);
        m.g.Parent(what, m.whWord);
        // Where this flag is not set, the question asks about apple and what stays outside it.
        if (c.openEnd)
            what->conceptFlags |= kConceptOpenEnd;
        RELATION* answer = nullptr;
        // The answer is made exactly once, here or after the question, and that choice alone
        // decides which of the two is older.
        if (!c.questionFirst)
            answer = m.R(m.john, m.eat, m.apple, nullptr, c.answerTruth);
        RELATION* question = m.R(m.john, m.eat, c.openEnd ? what : m.apple, nullptr, 0.0f);
        // The agreement shares no end with the question, neither subject, link nor target, so a
        // truth taken from it cannot come from a match.
        if (c.questionFirst)
            answer = c.agreement ? m.R(m.pear, m.agreeAction, m.kitchen, nullptr, c.answerTruth)
                                 : m.R(m.john, m.eat, m.apple, nullptr, c.answerTruth);
        int32_t out = -1;
        EXPECT_EQ(RELATION::AnswerWith(question, answer, &out, nullptr, -1), c.expected) << c.what;
        EXPECT_EQ(out, c.out) << c.what;
        EXPECT_FLOAT_EQ(question->data.fTruth, c.questionTruth) << c.what;
        // Holds in every case here, including the negative answer; the next test shows the one
        // outcome that removes the mark.
        EXPECT_TRUE(CONCEPT::IsA(what, m.whWord)) << c.what << ": the open end keeps its question mark";
    }
}

// The counterpart of the last case above: the same open question with a positive answer. Besides
// taking the truth, the question's open end and the answer's target become one entity, and what
// stops being a kind of whWord.
TEST(RelationSemantics, AnswerWithJoinsTheOpenEndToTheAnswer)
{
    SEMANTIC_GRAPH m;
    CONCEPT* what = m.Plain("what", 4, m.food);
    m.g.Parent(what, m.whWord);
    what->conceptFlags |= kConceptOpenEnd;
    RELATION* question = m.R(m.john, m.eat, what, nullptr, 0.0f);
    RELATION* answer = m.R(m.john, m.eat, m.apple, nullptr, 1.0f);
    int32_t out = -1;
    EXPECT_EQ(RELATION::AnswerWith(question, answer, &out, nullptr, -1), 1);
    EXPECT_EQ(out, 0);
    // The ends joined one entity: the question may have folded into the
    // answer, so it is read only through john's relations.
    EXPECT_FALSE(CONCEPT::IsA(what, m.whWord)) << "the question mark is gone";
    int32_t eatings = 0;
    // An entry may be empty or have no relation, and john also has relations with other links,
    // such as the one to his parent; all of these are skipped.
    for (COMPLETE_RELATION* entry : m.john->relationEnds) {
        if (!entry || !entry->relation || entry->relation->data.L != m.eat)
            continue;
        ++eatings;
        EXPECT_FLOAT_EQ(entry->relation->data.fTruth, 1.0f);
        // Cast leads to the entity an end now stands for. Reached from either relation it must be
        // what, which shows that apple was joined into it and not just linked.
        EXPECT_EQ(CONCEPT::Cast(entry->relation->data.T), what);
    }
    // Two relations remain if the question was kept and one if it was folded. Without this check
    // an empty loop would pass unnoticed.
    EXPECT_GE(eatings, 1);
}

//-------------------------------------------------------------------------
// Time and order
//-------------------------------------------------------------------------

TEST(RelationSemantics, TimeConceptOfAnElement)
{
    TIME_GRAPH tg;
    CONCEPT* eat = tg.Act("eat");
    CONCEPT* john = tg.Plain("john", 4, tg.actor);
    CONCEPT* apple = tg.Plain("apple", 4, tg.target);
    CONCEPT* noon = tg.Timed("noon", tg.time, kPinnedNow);
    // Given by hand, so john's time is found and none has to be made for him.
    CONCEPT::AddTimePos(john, noon, 1.0f, 0);
    CONCEPT* heavy = tg.Plain("heavy", 4, tg.entity);
    INTERFACEABLE::SetInstanceLevel(heavy, 2, 1);
    RELATION* eating = Rel(tg.g, john, eat, apple);
    RELATION* faceless = Rel(tg.g, apple, eat, john);
    CONCEPT* face = GetOrCreateRelationConcept(eating, nullptr);
    ASSERT_NE(face, nullptr);

    EXPECT_EQ(RELATION::GetTimeConcept(john), noon) << "its own time";
    EXPECT_EQ(RELATION::GetTimeConcept(heavy), nullptr) << "instance level above 0: none made";
    EXPECT_EQ(RELATION::GetTimeConcept(faceless), nullptr) << "no concept";
    EXPECT_EQ(RELATION::GetTimeConcept(nullptr), nullptr);
    // The first call for this relation, so the time is made here. Asking through the face
    // afterwards must find the same concept and not make a second.
    CONCEPT* made = RELATION::GetTimeConcept(eating);
    ASSERT_NE(made, nullptr) << "made from the creation time";
    EXPECT_TRUE(CONCEPT::IsA(made, tg.time));
    EXPECT_EQ(RELATION::GetTimeConcept(face), made) << "made once";
    EXPECT_EQ(faceless->GetTimeConcept(), nullptr) << "the search form makes nothing";
}

// A relation counts if it fits the pattern, has a face and that face is at the wanted time. A null
// time leaves out the last condition. The element is a second filter: when it is itself at the
// wanted time, as breakfastFace is in the morning, nothing is returned.
TEST(RelationSemantics, FindAtTimeTakesTheFirstRelationAtTheTime)
{
    TIME_GRAPH tg;
    CONCEPT* eat = tg.Act("eat");
    CONCEPT* food = tg.Plain("food", 1, tg.target);
    CONCEPT* john = tg.Plain("john", 4, tg.actor);
    CONCEPT* apple = tg.Plain("apple", 4, food);
    CONCEPT* pear = tg.Plain("pear", 4, food);
    // The offsets of -3600, +3600 and +7200 give three different times. The last is attached to no
    // relation and serves the case that finds nothing.
    CONCEPT* morning = tg.Timed("morning", tg.time, kPinnedNow - 3600);
    CONCEPT* evening = tg.Timed("evening", tg.time, kPinnedNow + 3600);
    CONCEPT* night = tg.Timed("night", tg.time, kPinnedNow + 7200);
    // Made first on purpose: it fits the pattern as well as dinner does, so the case with any time
    // would return it if relations without a face counted.
    Rel(tg.g, john, eat, pear); // no face: never counts
    RELATION* breakfast = Rel(tg.g, john, eat, apple);
    RELATION* dinner = Rel(tg.g, john, eat, pear);
    CONCEPT* breakfastFace = GetOrCreateRelationConcept(breakfast, nullptr);
    CONCEPT* dinnerFace = GetOrCreateRelationConcept(dinner, nullptr);
    CONCEPT::AddTimePos(breakfastFace, morning, 1.0f, 0);
    CONCEPT::AddTimePos(dinnerFace, evening, 1.0f, 0);
    // The target is the class food and not a particular food, so the relations with apple and pear
    // both fit and the time has to decide.
    RELATION_DATA_t pattern(john, eat, food, nullptr, 1.0f, 0);
    struct {
        const char* what;
        CONCEPT* time;
        INTERFACEABLE* element;
        RELATION* expected;
    } cases[] = {
        {"the evening", evening, nullptr, dinner},
        {"the morning", morning, nullptr, breakfast},
        {"any time: the first with a face", nullptr, nullptr, breakfast},
        {"no relation at night", night, nullptr, nullptr},
        {"the element is at the time itself", morning, breakfastFace, nullptr},
        {"the element is at another time", evening, breakfastFace, dinner},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pattern.FindAtTime(c.time, c.element), c.expected) << c.what;
}

// The search starts at the relation's link, eat, and goes back through what eat follows. Each
// candidate must be the face of a relation, and that relation is the result. The test adds one
// link at a time, so each check shows what the last step changed.
TEST(RelationSemantics, FindPrecedingActionFollowsTheLinksChain)
{
    STRUCTURE_GRAPH s;
    // This graph comes from another fixture, so derivation is turned off by hand, as the semantic
    // graph does in its constructor.
    s.g.memory.internalFlags |= kMemoryNoDerivation;
    CONCEPT* cook = s.Act("cook");
    CONCEPT* eat = s.Act("eat");
    CONCEPT* john = s.Plain("john", 4, s.actor);
    CONCEPT* soup = s.Plain("soup", 4, s.target);
    RELATION* eating = Rel(s.g, john, eat, soup);
    EXPECT_EQ(RELATION::FindPrecedingAction(eating, nullptr), nullptr) << "nothing linked";

    // An action that is no relation is passed over.
    CONCEPT* wash = s.Act("wash");
    AddFollower(wash, eat, 1.0f, 0);
    EXPECT_EQ(RELATION::FindPrecedingAction(eating, nullptr), nullptr);

    RELATION* cooking = Rel(s.g, john, cook, soup);
    // The link of order joins concepts, so cooking needs a face to take part in it. Wash is still
    // linked before eat, and the search must go past it to get here.
    CONCEPT* cookingFace = GetOrCreateRelationConcept(cooking, nullptr);
    AddFollower(cookingFace, eat, 1.0f, 0);
    EXPECT_EQ(RELATION::FindPrecedingAction(eating, nullptr), cooking);
    // The iterator has to stand on eat, the link of the relation asked about, because the search
    // walks that concept's relations. The result must be the same as with an iterator of the
    // search's own.
    RITER it(eat, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    EXPECT_EQ(RELATION::FindPrecedingAction(eating, &it), cooking) << "through the caller's iterator";
    EXPECT_EQ(RELATION::FindPrecedingAction(nullptr, nullptr), nullptr);
}

//-------------------------------------------------------------------------
// Link queries
//-------------------------------------------------------------------------

TEST(RelationSemantics, ScaleInstanceLevel)
{
    struct {
        const char* what;
        int32_t endLevel;
        float factor;
        int32_t expected;
    } cases[] = {
        {"scaled up", 2, 1.5f, 3},
        {"below 1: unchanged", 2, 0.4f, 0},
        {"same integer part: unchanged", 2, 1.2f, 0},
        {"held at the 16-bit limit", 2, 1.0e9f, 65535},
    };
    for (const auto& c : cases) {
        SEMANTIC_GRAPH m;
        RELATION* r = m.R(m.john, m.eat, m.apple);
        INTERFACEABLE::SetInstanceLevel(m.apple, c.endLevel, 1);
        // The entry passed in tells which end supplies the level. End 2 is the target, the apple
        // whose level was just set.
        RELATION::ScaleInstanceLevel(r->FindEndEntry(2), c.factor);
        EXPECT_EQ(INTERFACEABLE::GetInstanceLevel(r), c.expected) << c.what;
    }
    // Nothing to compare: the call has only to return.
    RELATION::ScaleInstanceLevel(nullptr, 2.0f);
}

// The first half asks for the result of a relation's link with and without creating it: the second
// argument decides whether a missing one is made, and once made it is found by either call.
TEST(RelationSemantics, LinkResultAndDesire)
{
    SEMANTIC_GRAPH m;
    RELATION* r = m.R(m.john, m.eat, m.apple);
    EXPECT_EQ(RELATION::GetLinkResult(r, 0), nullptr) << "not made without create";
    CONCEPT* result = RELATION::GetLinkResult(r, 1);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(RELATION::GetLinkResult(r, 0), result) << "found again";
    EXPECT_EQ(RELATION::GetLinkResult(nullptr, 1), nullptr);

    // The wish is for the link eat and not for the relation r, and that is enough for john's
    // desire to be found through r. Pear wants nothing, so its value is 0.
    m.R(m.john, m.wantAction, m.eat, nullptr, 0.7f);
    EXPECT_FLOAT_EQ(RELATION::GetLinkDesireTruth(r, m.john), 0.7f);
    EXPECT_FLOAT_EQ(RELATION::GetLinkDesireTruth(r, m.pear), 0.0f);
    // These two return the same thing whatever the state of the graph; the checks pin the
    // constants.
    EXPECT_EQ(RELATION::NoElement(m.john), nullptr);
    EXPECT_EQ(RELATION::ConstantFlags10000(), 0x10000u);
}
