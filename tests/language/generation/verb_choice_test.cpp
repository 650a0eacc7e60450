// Tests of verb choice and conjugation on the generated base dump: the
// infinitive found through a verb, a word class, a conjugated form and a
// verbal locution (one that starts a clause only for its kind of target),
// and the main verb conjugated for every kind of subject, each form
// checked against the French word list.
#include "generation_fixture.h"

#include "language/generation/generated_sentence.h"
#include "language/understanding/conjugation.h"
#include "language/understanding/word_flags.h"
#include "memory/engine/structure/groups.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/access_names.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"

#include <gtest/gtest.h>

#include <string>

using VerbChoice = GENERATION_TEST;

TEST_F(VerbChoice, TheVerbIsFoundThroughItsWords)
{
    Subject(Named("personPaul"), "Paul");
    CONCEPT* locution = nullptr;
    // A verb that means the concept.
    EXPECT_EQ(sentence->FindVerb(&locution, {}, Named("eatAction")), Word("manger"));
    EXPECT_EQ(locution, nullptr);

    // A word class meaning the concept gives its first infinitive child.
    CONCEPT* napping = m.memory->CreateConcept(Named("Action"), "napAction", 0, 1.0f);
    CONCEPT* verbs = m.memory->CreateConcept(m.memory->GetAccessConcept(AX_word), "restVerbs", 0, 1.0f);
    CONCEPT::AddParent(Word("chat"), verbs, 1.0f);
    CONCEPT::AddParent(Word("dormir"), verbs, 1.0f);
    CONCEPT::AddParent(Word("manger"), verbs, 1.0f);
    AddMeaning(verbs, napping, 0);
    EXPECT_EQ(sentence->FindVerb(&locution, {}, napping), Word("dormir"));

    // The verb group's concept by default; a concept no verb means: none.
    sentence->pVerbGroup->pConcept = Named("drinkAction");
    EXPECT_EQ(sentence->FindVerb(&locution, {}), Word("boire"));
    EXPECT_EQ(sentence->FindVerb(&locution, {}, Named("cat")), nullptr);

    // A conjugated form gives its infinitive; a form of no verb none.
    ASSOCIATION* eats =
        LEXICON::Conjugate(Form("manger"), Form("manger")->Type.And(VERB_GROUP_MASK).Or(bPresentInd).Or(bPers3));
    ASSERT_NE(eats, nullptr);
    EXPECT_EQ(sentence->FindInfinitiveForm(eats, AsConcept(eats), {}), Word("manger"));
    EXPECT_EQ(sentence->FindInfinitiveForm(Form("chat"), Word("chat"), {}), nullptr);
    EXPECT_TRUE(sentence->InfinitiveMeansLink(eats, {}, Named("eatAction")));
    EXPECT_FALSE(sentence->InfinitiveMeansLink(eats, {}, Named("drinkAction")));
}

TEST_F(VerbChoice, AVerbalLocutionGivesItsInfinitive)
{
    // "prendre soin" means caring; its start is no action.
    CONCEPT* care = m.memory->CreateConcept(Named("Action"), "careAction", 0, 1.0f);
    CONCEPT* locution = m.memory->CreateConcept(m.memory->GetAccessConcept(AX_wordGroup), "WG:prendre+pain", 0, 1.0f);
    ASSERT_NE(AddGroupElement(locution, Word("pain"), nullptr, nullptr, 0), nullptr);
    ASSERT_NE(AddGroupElement(locution, Word("prendre"), nullptr, Word("pain"), 0), nullptr);
    AddMeaning(locution, care, 0);
    Subject(Named("personPaul"), "Paul");
    CONCEPT* found = nullptr;
    EXPECT_EQ(sentence->FindVerb(&found, {}, care), Word("prendre"));
    EXPECT_EQ(found, locution);
    EXPECT_EQ(sentence->FindLocutionInfinitive(locution, {}), Word("prendre"));

    // Starting a clause, the locution (no action) serves only a relation
    // whose target is no action.
    CONCEPT* follow = m.memory->GetAccessConcept(AX_followAction);
    CONCEPT::CreateRelation(CONCEPT::GetSubElement(follow, 2, 1), follow, locution, nullptr, 1.0f, 0);
    CONCEPT* actionTarget = m.memory->CreateConcept(Named("Action"), "someDeed", 0, 1.0f);
    actionTarget->conceptFlags |= 0x20;
    sentence->pRelation = CONCEPT::CreateRelation(Named("personPaul"), care, Named("cat"), nullptr, 1.0f, 0);
    EXPECT_EQ(sentence->FindVerb(&found, {}, care), Word("prendre"));
    sentence->pRelation = CONCEPT::CreateRelation(Named("personPaul"), care, actionTarget, nullptr, 1.0f, 0);
    EXPECT_EQ(sentence->FindVerb(&found, {}, care), nullptr);
    EXPECT_EQ(found, nullptr);
}

TEST_F(VerbChoice, TheMainVerbIsConjugatedForItsSubject)
{
    CONCEPT* men = Named("man");
    m.memory->CreateConcept(men, "oneOfTheMen", 0, 1.0f);
    CONCEPT* women = Named("woman");
    m.memory->CreateConcept(women, "oneOfTheWomen", 0, 1.0f);
    CONCEPT* he = m.memory->CreateConcept(men, "oneMan", 0, 1.0f);
    CONCEPT* she = m.memory->CreateConcept(women, "oneWoman", 0, 1.0f);
    struct {
        const char* what;
        CONCEPT* subject;
        const char* head;
        const char* verb;
        WORD_FLAGS_t mask;
        const char* expected;
    } cases[] = {
        {"speaker", m.agent, nullptr, "manger", bPresentInd, "mange"},
        {"listener", listener, nullptr, "manger", bPresentInd, "manges"},
        {"a third person", he, "homme", "manger", bPresentInd, "mange"},
        // An instance (level 1) without children is one person.
        {"a named person", Named("personPierre"), "Pierre", "manger", bPresentInd, "mange"},
        {"she, named, went", Named("personMarie"), "Marie", "aller", bPastInd, "all\xE9" "e"},
        {"a class", men, "homme", "manger", bPresentInd, "mangent"},
        {"speaker and listener", We(), nullptr, "manger", bPresentInd, "mangeons"},
        {"the caller's person", m.agent, nullptr, "manger", bPresentInd.Or(bPers2P), "mangez"},
        // The past: the participle, agreeing with its subject.
        {"he went", he, "homme", "aller", bPastInd, "all\xE9"},
        {"she went", she, "femme", "aller", bPastInd, "all\xE9" "e"},
        {"men went", men, "homme", "aller", bPastInd, "all\xE9s"},
        {"women went", women, "femme", "aller", bPastInd, "all\xE9" "es"},
        // A verb whose bare stem is also another word (prenant).
        {"he takes", he, "homme", "prendre", bPresentInd, "prend"},
        {"the listener takes", listener, nullptr, "prendre", bPresentInd, "prends"},
        {"men take", men, "homme", "prendre", bPresentInd, "prennent"},
        {"we take", We(), nullptr, "prendre", bPresentInd, "prenons"},
    };
    for (const auto& c : cases) {
        Subject(c.subject, c.head);
        sentence->ConjugateMainVerb(Word(c.verb), sentence->pVerbGroup, c.mask);
        const std::string written = Text(sentence->pVerbGroup);
        EXPECT_EQ(written, c.expected) << c.what;
        EXPECT_EQ(NotFrench(written), "") << c.what;
    }
    // Generation flag 0x4 writes the participle too.
    Subject(he, "homme");
    sentence->uGenFlags = GF_PAST;
    sentence->ConjugateMainVerb(Word("manger"), sentence->pVerbGroup, bPresentInd);
    EXPECT_EQ(Text(sentence->pVerbGroup), "mang\xE9");
    // No verb form: nothing.
    sentence->ConjugateMainVerb(Named("cat"), sentence->pVerbGroup, bPresentInd);
    EXPECT_EQ(sentence->pVerbGroup->aWords.count, 1);
}
