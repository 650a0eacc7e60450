// Tests of discourse reference on the generated base dump: the relation
// the previous utterance meant (skipping the sentence's own utterance),
// whether a concept was in it or was its target (also at the end of a
// chain of actions), whether the dialog already knows a concept, and the
// articles that follow from it in a noun group.
#include "generation_fixture.h"

#include "language/generation/dialog_chain.h"
#include "language/generation/generation_lookups.h"
#include "language/generation/sentence_registration.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/memory_api.h"
#include "memory/model/relation.h"
#include "memory/model/relation_face.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct DiscourseReference : GENERATION_TEST {
    // Makes an individual (instance level 0) of the named class. The name serves to tell it apart
    // in failure messages.
    CONCEPT* One(const char* cls, const char* name) { return m.memory->CreateConcept(Named(cls), name, 0, 1.0f); }
    RELATION* Relation(CONCEPT* s, const char* link, CONCEPT* t)
    {
        return CONCEPT::CreateRelation(s, Named(link), t, nullptr, 1.0f, 0);
    }
    // The speaker says the relation to the listener: a sentence concept
    // that means the relation's concept, and its utterance (U).
    CONCEPT* Utter(CONCEPT* speaker, CONCEPT* to, RELATION* relation, const char* text)
    {
        CONCEPT* said = MakeSentenceConcept(m.memory, text);
        // A sentence means a concept, not a relation, so the relation needs its concept before it
        // can be said.
        CONCEPT* meant = GetOrCreateRelationConcept(relation, nullptr);
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function with
        // a result does not allow.
        EXPECT_NE(meant, nullptr) << text;
        AddMeaning(said, meant, 0);
        // The utterance is returned so that a test can make it the sentence's own through
        // pUtterance.
        return CreateUtteranceRelation(speaker, to, said);
    }
};

} // namespace

TEST_F(DiscourseReference, WithoutAPreviousUtteranceNothingWasSaidOrIsKnown)
{
    CONCEPT* pierre = m.Individual("pierreD");
    CONCEPT* apple = One("apple", "appleD");
    // A relation of the memory that no sentence meant.
    sentence->pRelation = Relation(pierre, "eatAction", apple);
    // The relation exists and is even the one the sentence is about to say, but no utterance leads
    // to it.
    EXPECT_EQ(sentence->GetPreviousUtteranceRelation(), nullptr);
    // The cast gives the list one element type; a bare nullptr among the pointers would not let
    // the compiler deduce it.
    for (CONCEPT* node : {pierre, apple, static_cast<CONCEPT*>(nullptr)}) {
        EXPECT_FALSE(sentence->WasInPreviousRelation(node)) << NameOf(node);
        EXPECT_FALSE(sentence->WasPreviousTarget(node)) << NameOf(node);
        EXPECT_FALSE(sentence->IsKnownConcept(node)) << NameOf(node);
    }
}

TEST_F(DiscourseReference, ThePreviousUtteranceSkipsTheSentencesOwn)
{
    CONCEPT* pierre = m.Individual("pierreD");
    CONCEPT* marie = m.Individual("marieD");
    RELATION* first = Relation(pierre, "eatAction", One("apple", "appleD"));
    RELATION* second = Relation(marie, "loveAction", Named("cat"));
    // The order of these two calls is what makes the second relation the latest one said.
    CONCEPT* u1 = Utter(m.user, m.agent, first, "first");
    CONCEPT* u2 = Utter(m.agent, m.user, second, "second");
    ASSERT_NE(u1, nullptr);
    ASSERT_NE(u2, nullptr);
    // With utterances u1 then u2, the search goes back from the latest and passes over the
    // sentence's own. Own u2 gives the first relation. Own u1 still gives the second, so the
    // answer is not "the one before mine".
    struct {
        const char* what;
        CONCEPT* own;
        RELATION* expected;
    } cases[] = {
        {"no utterance of its own: the last one", nullptr, second},
        {"its own is the last: the one before", u2, first},
        {"its own is an earlier one: the last one", u1, second},
    };
    for (const auto& c : cases) {
        sentence->pUtterance = c.own;
        EXPECT_EQ(sentence->GetPreviousUtteranceRelation(), c.expected) << c.what;
    }
}

TEST_F(DiscourseReference, WhatThePreviousRelationHeldAndItsTarget)
{
    CONCEPT* pierre = m.Individual("pierreD");
    CONCEPT* marie = m.Individual("marieD");
    CONCEPT* apple = One("apple", "appleD");
    CONCEPT* cake = One("apple", "cakeD");
    CONCEPT* place = One("school", "placeD");
    // What a question asks for ("which apple?").
    CONCEPT* placeholder = CreateWhWordConcept(m.memory, Named("apple"), 0);
    ASSERT_NE(placeholder, nullptr);
    // Marie wants Pierre to eat the apple: the target of the wish is an
    // action whose own target is the apple.
    RELATION* eats = Relation(pierre, "eatAction", apple);
    // The concept that stands for the relation, by which one relation can be the target of
    // another.
    CONCEPT* eating = GetOrCreateRelationConcept(eats, nullptr);
    ASSERT_NE(eating, nullptr);
    ASSERT_TRUE(eating->conceptFlags & kConceptAction) << "the face of an action is an action";
    RELATION* wants = Relation(marie, "loveAction", eating);
    CONCEPT* wanting = GetOrCreateRelationConcept(wants, nullptr);
    // The place hangs on the concept of the wish, as a relation of its own that is never uttered.
    // WasInPreviousRelation has to find it from there.
    RELATION* placed = CONCEPT::CreateRelation(wanting, Named("positionAction"), place, nullptr, 1.0f, 0);
    ASSERT_NE(placed, nullptr);
    Utter(m.user, m.agent, wants, "wants");
    // All the rows below depend on this being the previous relation.
    ASSERT_EQ(sentence->GetPreviousUtteranceRelation(), wants);
    // The walk goes from the wish to its target, the eating, and since that is an action, on to
    // its target, the apple.
    EXPECT_TRUE(IsActionChainTarget(wanting, apple));
    EXPECT_FALSE(IsActionChainTarget(wanting, eating)) << "the chain goes on past an action";
    EXPECT_FALSE(IsActionChainTarget(apple, apple)) << "an apple stands for no relation";
    // A target counts both directly and at the end of the chain, so the eating and the apple are
    // each true in both columns. The chain is followed through targets: Pierre, the subject of the
    // inner relation, is not found.
    struct {
        const char* what;
        CONCEPT* node;
        bool inRelation;
        bool target;
    } cases[] = {
        {"the subject", marie, true, false},
        {"the link", wanting, true, false},
        {"the target, an action", eating, true, true},
        {"the end of the target's action chain", apple, true, true},
        {"the subject inside the chain", pierre, false, false},
        {"the place of the link", place, true, false},
        {"something else", cake, false, false},
        {"no concept", nullptr, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sentence->WasInPreviousRelation(c.node), c.inRelation) << c.what;
        EXPECT_EQ(sentence->WasPreviousTarget(c.node), c.target) << c.what;
    }
    // Now the place relation is what the sentence itself says, so it must not serve as proof that
    // the place was said before.
    sentence->pRelation = placed;
    EXPECT_FALSE(sentence->WasInPreviousRelation(place)) << "the place relation is the one said";

    // This becomes the latest utterance and replaces the wish as the previous relation, since the
    // sentence has no utterance of its own here.
    Utter(m.agent, m.user, Relation(pierre, "eatAction", placeholder), "question");
    EXPECT_TRUE(placeholder->conceptFlags & kConceptWhWord) << placeholder->conceptFlags;
    EXPECT_FALSE(sentence->WasPreviousTarget(placeholder)) << "a question's placeholder is never the target";
    EXPECT_TRUE(sentence->WasInPreviousRelation(placeholder));
}

TEST_F(DiscourseReference, WhatTheDialogAlreadyKnows)
{
    CONCEPT* pierre = m.Individual("pierreD");
    CONCEPT* apple = One("apple", "appleD");
    CONCEPT* named = One("apple", "namedD");
    CONCEPT* ownNamed = One("apple", "ownNamedD");
    CONCEPT* chained = One("apple", "chainedD");
    CONCEPT* lastOfChain = One("apple", "lastD");
    CONCEPT* fresh = One("apple", "freshD");
    // The one utterance that another sentence made; what it meant can make a concept known.
    CONCEPT* earlier = Utter(m.user, m.agent, Relation(pierre, "eatAction", apple), "earlier");
    RELATION* said = Relation(m.agent, "loveAction", pierre);
    CONCEPT* own = Utter(m.agent, m.user, said, "own");
    // The sentence must know its own utterance and relation, or what it is about to say would
    // count as already said.
    sentence->pUtterance = own;
    sentence->pRelation = said;
    // Word groups that name a concept in an utterance.
    auto name = [&](CONCEPT* node, CONCEPT* utterance, const char* text) {
        CONCEPT* words = m.memory->CreateConcept(m.memory->GetAccessConcept(AX_wordGroup), text, 0, 1.0f);
        AddMeaning(words, node, 0);
        CONCEPT::CreateRelation(utterance, m.memory->GetAccessConcept(AX_groupAction), words, nullptr, 1.0f, 0);
    };
    name(named, earlier, "words:named");
    name(ownNamed, own, "words:ownNamed");
    // The sentence's chain: an earlier relation, the one said, the last one.
    DYN_ARRAY<RELATION*> chain;
    *chain.Push() = Relation(chained, "loveAction", m.user);
    *chain.Push() = said;
    *chain.Push() = Relation(lastOfChain, "loveAction", m.user);
    // The chain is: chained loves the user, the relation being said, lastOfChain loves the user.
    // An end of the relation before the one said is known; an end of the one after it is not yet.
    sentence->paRelationChain = &chain;
    // Pierre is the subject of the earlier relation and the target of the one being said, and
    // neither makes him known. For the earlier sentence the target counts, and just that
    // individual, not its class.
    struct {
        const char* what;
        CONCEPT* node;
        bool known;
    } cases[] = {
        {"target of a relation an earlier sentence meant", apple, true},
        {"a class of that target, in no relation said", Named("apple"), false},
        {"subject of that relation", pierre, false},
        {"named in another utterance", named, true},
        {"named only in this sentence's utterance", ownNamed, false},
        {"an end of an earlier relation of the chain", chained, true},
        {"an end of the chain's last relation", lastOfChain, false},
        {"never said", fresh, false},
        {"no concept", nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sentence->IsKnownConcept(c.node), c.known) << c.what;
    // The chain is a local of this test while the sentence belongs to the fixture, so the pointer
    // must not outlast it. It also leaves the utterances as the one source for the last check.
    sentence->paRelationChain = nullptr;
    // Nothing in the memory changes, just which utterance is the sentence's own. The apple was
    // known through this one alone, so it no longer is.
    sentence->pUtterance = earlier;
    EXPECT_FALSE(sentence->IsKnownConcept(apple)) << "meant by this sentence's own concept only";
}

TEST_F(DiscourseReference, AThingTheDialogKnowsTakesTheDefinedArticle)
{
    CONCEPT* pierre = m.Individual("pierreD");
    struct {
        const char* what;
        bool saidBefore;
        const char* expected;
    } cases[] = {
        {"new to the dialog", false, "une pomme"},
        {"eaten in the previous utterance", true, "la pomme"},
    };
    // Numbers the apples, applePiece0 and applePiece1, so that each case has a thing of its own
    // and nothing said in one case carries over to the other.
    int32_t n = 0;
    for (const auto& c : cases) {
        CONCEPT* apple = One("apple", ("applePiece" + std::to_string(n++)).c_str());
        if (c.saidBefore)
            Utter(m.user, m.agent, Relation(pierre, "eatAction", apple), "before");
        Subject(apple);
        // Both cases have the apple in the relation being said, so the article can differ through
        // the earlier utterance alone.
        sentence->pRelation = Relation(m.agent, "seeAction", apple);
        GENERATED_WORD_GROUP* group = Group(apple);
        // The head word is set before the group is realised, so that the group already has its
        // noun form "pomme" when the article is chosen.
        group->pHeadWord = GENERATED_WORD::Create(m.memory);
        group->pHeadWord->pWordForm = Form("pomme");
        // The mask carries the result of the group step into RealiseWord, so the two calls must
        // stay in this order.
        WORD_FLAGS_t mask = sentence->RealiseNounGroup(apple, group);
        GENERATED_SENTENCE::RealiseWord(sentence, Form("pomme"), apple, group, &mask);
        EXPECT_EQ(Text(group), c.expected) << c.what;
        EXPECT_EQ(NotFrench(Text(group)), "") << c.what;
    }
}
