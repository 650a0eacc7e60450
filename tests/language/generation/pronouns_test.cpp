// Tests of the pronouns on the generated base dump: the pronoun written
// before the verb for each person, gender and number (the first child of
// personalArticle whose mask holds the bits asked, the reflexive se before
// the other third-person forms), and the subject, indirect and
// demonstrative pronouns, each word checked against the French word list.
#include "generation_fixture.h"

#include "language/generation/dialog_chain.h"
#include "language/generation/generation_lookups.h"
#include "language/understanding/word_flags.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/relation.h"
#include "memory/model/relation_face.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Adds two lookups to the fixture that holds the memory m, the sentence under generation and the
// listener.
struct Pronouns : GENERATION_TEST {
    CONCEPT* Grammar(GRAMMAR_ACCESS_INDEX name) { return m.memory->GetGrammarConcept(name); }
    // A form that is not found reads as "-", so a row can expect its absence as plain text,
    // distinct from a form whose text is empty.
    static std::string TextOf(const ASSOCIATION* form) { return form ? form->szText : "-"; }
};

} // namespace

TEST_F(Pronouns, ThePronounBeforeTheVerbTakesThePersonAsked)
{
    CONCEPT* personal = Grammar(GX_personalArticle);
    ASSERT_NE(personal, nullptr);
    // More bits in the mask narrow the choice. With bPrevVerb and bPers3 the first match is "se";
    // adding bGenderM passes over "se", whose mask lacks that bit, and reaches "le". The order of
    // the children matters: with "le" ahead of "se", the bare bPers3 row would answer "le".
    struct {
        const char* what;
        WORD_FLAGS_t mask;
        const char* expected;
    } cases[] = {
        {"first person", bPrevVerb.Or(bPers1), "me"},
        {"second person", bPrevVerb.Or(bPers2), "te"},
        {"third person: the reflexive first", bPrevVerb.Or(bPers3), "se"},
        {"third person plural: the reflexive first", bPrevVerb.Or(bPers3P), "se"},
        {"first person plural", bPrevVerb.Or(bPers1P), "nous"},
        {"second person plural", bPrevVerb.Or(bPers2P), "vous"},
        {"third person masculine object", bPrevVerb.Or(bPers3).Or(bGenderM), "le"},
        {"third person feminine object", bPrevVerb.Or(bPers3).Or(bGenderF), "la"},
        {"third person plural object", bPrevVerb.Or(bPers3P).Or(bArticle), "les"},
    };
    for (const auto& c : cases) {
        const std::string text = TextOf(FindChildWordForm(personal, c.mask));
        // EXPECT rather than ASSERT, so a wrong word in one row does not keep the later rows from
        // being checked.
        EXPECT_EQ(text, c.expected) << c.what;
        EXPECT_EQ(NotFrench(text), "") << c.what;
    }
}

TEST_F(Pronouns, SubjectIndirectAndDemonstrativePronouns)
{
    struct {
        const char* what;
        GRAMMAR_ACCESS_INDEX cls;
        // No bPrevVerb in these masks: the class already gives the role, so bPers2P alone finds
        // "vous" under GX_subjectPronoun.
        WORD_FLAGS_t mask;
        // Words are single-byte Latin-1, where \xE7 is the c with cedilla. Its literal is cut
        // before the "a", itself a hex digit, which the escape would otherwise swallow.
        const char* expected;
    } cases[] = {
        {"subject, first person", GX_subjectPronoun, bPers1, "je"},
        {"subject, second person", GX_subjectPronoun, bPers2, "tu"},
        {"subject, third person masculine", GX_subjectPronoun, bPers3.Or(bGenderM), "il"},
        {"subject, third person feminine plural", GX_subjectPronoun, bPers3P.Or(bGenderF), "elles"},
        {"subject, second person plural", GX_subjectPronoun, bPers2P, "vous"},
        {"indirect, third person", GX_indirectPronoun, bPers3, "lui"},
        {"indirect, third person plural", GX_indirectPronoun, bPers3P, "leur"},
        {"demonstrative", GX_demonstrativePronoun, bPers3, "\xE7" "a"},
        {"demonstrative, no person asked", GX_demonstrativePronoun, bPronoun, "\xE7" "a"},
        {"no demonstrative of the first person", GX_demonstrativePronoun, bPers1, "-"},
    };
    for (const auto& c : cases) {
        CONCEPT* cls = Grammar(c.cls);
        // Checked per row because the class changes with the row; a missing class ends the whole
        // test here.
        ASSERT_NE(cls, nullptr) << c.what;
        const std::string text = TextOf(GENERATED_SENTENCE::FindGrammarForm(cls, c.mask));
        EXPECT_EQ(text, c.expected) << c.what;
        // "-" is the mark for no form, not a word, so it is kept away from the French word list.
        if (text != "-") {
            EXPECT_EQ(NotFrench(text), "") << c.what;
        }
    }
}

TEST_F(Pronouns, TheVerbGroupTakesThePronounOfItsReferent)
{
    CONCEPT* personal = Grammar(GX_personalArticle);
    CONCEPT* pierre = m.Individual("pierreP");
    CONCEPT* apple = m.memory->CreateConcept(Named("apple"), "appleP", 0, 1.0f);
    // The expected word follows from who the target is. The speaker gives "me" and the listener
    // "te", or "vous" under GF_PLURAL_LISTENER. When subject and target are both pierre,
    // GF_REFLEXIVE decides between "se" and nothing at all.
    struct {
        const char* what;
        CONCEPT* subject;
        const char* link;
        CONCEPT* target;
        uint64_t flags;
        const char* expected;
        // Whether the call must mark the target as already said: 1 in the rows that expect a
        // pronoun, 0 in those that expect none.
        int32_t targetPlaced;
    } cases[] = {
        {"a thing: no pronoun, and no previous utterance", pierre, "seeAction", apple, 0, "", 0},
        {"the listener", pierre, "seeAction", listener, 0, "te", 1},
        {"the listener addressed in the plural", pierre, "seeAction", listener, GF_PLURAL_LISTENER, "vous", 1},
        {"the speaker", pierre, "seeAction", m.agent, 0, "me", 1},
        {"a pronominal verb whose subject is its target", pierre, "washAction", pierre, GF_REFLEXIVE, "se", 1},
        {"a pronominal verb of the speaker", m.agent, "washAction", m.agent, GF_REFLEXIVE, "me", 1},
        {"the subject as target, the verb not pronominal: no person asked", pierre, "washAction", pierre, 0, "",
         0},
    };
    for (const auto& c : cases) {
        sentence->pSpeaker = m.agent;
        sentence->pListener = listener;
        sentence->uGenFlags = c.flags;
        // Cleared for each row, since the sentence is shared by them: the last row expects 0 right
        // after one that expects 1, and a value carried over would spoil it.
        sentence->bTargetPlaced = 0;
        sentence->pRelation = CONCEPT::CreateRelation(c.subject, Named(c.link), c.target, nullptr, 1.0f, 0);
        sentence->pSubjectGroup = Group(c.subject);
        sentence->pTargetGroup = Group(c.target);
        // A new group per row, so that its text holds only the pronoun written by this row's call.
        GENERATED_WORD_GROUP* verb = Group(Named(c.link));
        // strcmp gives 0 when the names are equal, so "seeAction" picks "voir" and the other link,
        // "washAction", picks "laver".
        sentence->AddPreVerbPronouns(personal, verb, Word(std::strcmp(c.link, "seeAction") ? "laver" : "voir"));
        EXPECT_EQ(Text(verb), c.expected) << c.what;
        EXPECT_EQ(sentence->bTargetPlaced, c.targetPlaced) << c.what;
    }
}

TEST_F(Pronouns, NoObjectPronounWithoutThePreviousUtteranceSpeakingOfIt)
{
    CONCEPT* pierre = m.Individual("pierreP");
    CONCEPT* apple = m.memory->CreateConcept(Named("apple"), "appleP", 0, 1.0f);
    // A second concept under the same apple class as appleP. Its row shows that sharing a class
    // with what was said is not enough: the very same concept must have been spoken of.
    CONCEPT* pear = m.memory->CreateConcept(Named("apple"), "otherAppleP", 0, 1.0f);
    sentence->pSpeaker = m.agent;
    sentence->pListener = listener;
    struct {
        const char* what;
        CONCEPT* said;      // the target of the previous utterance's relation
        CONCEPT* target;    // the target said now
        const char* expected;
    } cases[] = {
        {"no previous utterance", nullptr, apple, ""},
        {"the previous utterance spoke of something else", pear, apple, ""},
        {"spoken of, the verb neither a position nor a motion", apple, apple, ""},
        {"the listener is never an object pronoun", listener, listener, ""},
    };
    // The row without an utterance has to stay first, because the utterances made by the later
    // rows are not removed between turns of the loop.
    for (const auto& c : cases) {
        if (c.said) {
            // Builds the previous utterance in steps: the relation, a sentence concept, the
            // relation's concept as the meaning of that sentence, then the utterance between
            // m.user and m.agent that carries it.
            RELATION* before = CONCEPT::CreateRelation(pierre, Named("eatAction"), c.said, nullptr, 1.0f, 0);
            CONCEPT* said = MakeSentenceConcept(m.memory, c.what);
            AddMeaning(said, GetOrCreateRelationConcept(before, nullptr), 0);
            ASSERT_NE(CreateUtteranceRelation(m.user, m.agent, said), nullptr) << c.what;
        }
        sentence->pRelation = CONCEPT::CreateRelation(pierre, Named("seeAction"), c.target, nullptr, 1.0f, 0);
        GENERATED_WORD_GROUP* verb = Group(Named("seeAction"));
        // Both calls write to the same group, so the one comparison with "" below covers the two
        // argument values.
        sentence->AddObjectPronoun(verb, 2);
        sentence->AddObjectPronoun(verb, 3);
        EXPECT_EQ(Text(verb), c.expected) << c.what;
    }
}

TEST_F(Pronouns, AnActionSaidWithAPronounIsKnownByItsSteps)
{
    // Only the first row meets the three conditions together, and each later row breaks exactly
    // one of them, so a failure points to the condition that was misjudged.
    struct {
        const char* what;
        bool byWord;   // the action is meant by a word
        bool tied;     // the meaning link holds the step link as a situation
        bool toPronoun; // the step leads to a pronoun
        bool expected;
    } cases[] = {
        {"meant, a step to a pronoun that the meaning allows", false, true, true, true},
        {"the step is not a situation of the meaning", false, false, true, false},
        {"the step leads to a noun", false, true, false, false},
        {"meant by a word", true, true, true, false},
    };
    int32_t n = 0;
    for (const auto& c : cases) {
        // Gives the concepts of each row their own names, such as eatWithPronoun0 and
        // eatWithPronoun1, so that links made for one row do not count in the next.
        const std::string tag = std::to_string(n++);
        CONCEPT* action = m.memory->CreateConcept(Named("eatAction"), ("eatWithPronoun" + tag).c_str(), 0, 1.0f);
        // Without the action flag the rows that expect false could pass for the wrong reason, as
        // the apple does after the loop.
        ASSERT_TRUE(action->conceptFlags & kConceptAction) << c.what;
        CONCEPT* by = c.byWord ? Word("manger")
                               : m.memory->CreateConcept(Named("Actor"), ("pronounUse" + tag).c_str(), 0, 1.0f);
        // The two links are concepts of their own, not the shared meanAction and followAction, so
        // that the situation relation below can tie this one meaning to this one step.
        CONCEPT* meaningLink =
            m.memory->CreateConcept(Named("meanAction"), ("meanByPronoun" + tag).c_str(), 0, 1.0f);
        CONCEPT* stepLink = m.memory->CreateConcept(Named("followAction"), ("stepToPronoun" + tag).c_str(), 0, 1.0f);
        // The meaning and the step start from the same concept. In the first row, pronounUse0
        // leads by meanByPronoun0 to eatWithPronoun0 and by stepToPronoun0 to "se".
        CONCEPT::CreateRelation(by, meaningLink, action, nullptr, 1.0f, 0);
        CONCEPT::CreateRelation(by, stepLink, Word(c.toPronoun ? "se" : "pomme"), nullptr, 1.0f, 0);
        if (c.tied)
            CONCEPT::CreateRelation(meaningLink, Named("situationAction"), stepLink, nullptr, 1.0f, 0);
        EXPECT_EQ(sentence->IsPronounAction(action), c.expected) << c.what;
    }
    EXPECT_FALSE(sentence->IsPronounAction(Named("apple"))) << "not an action";
    // Null is an accepted argument and answers false.
    EXPECT_FALSE(sentence->IsPronounAction(nullptr));
}

TEST_F(Pronouns, WhatThePreviousUtteranceSpokeOfBecomesAnObjectPronoun)
{
    // Each case: the previous utterance said <pierre, link before, said>;
    // now <marie, link now, target>, the verb group's concept standing for
    // the link's model relation <Actor, link now, Target>.
    CONCEPT* pierre = m.Individual("pierreObj");
    CONCEPT* marie = m.Individual("marieObj");
    // One apple under the class, against apples below, which is the class itself. The difference
    // separates "la" from "les" in the table.
    CONCEPT* someApple = m.memory->CreateConcept(Named("apple"), "someAppleObj", 0, 1.0f);
    CONCEPT* market = Named("shop");
    CONCEPT* apples = Named("apple");
    sentence->pSpeaker = m.agent;
    sentence->pListener = listener;
    struct {
        const char* what;
        // The subject and the target of the previous relation both vary, since a place is taken up
        // by "y" from either end.
        const char* linkBefore;
        CONCEPT* subjectBefore;
        CONCEPT* said;
        const char* linkNow;
        CONCEPT* target;
        const char* expected;
    } cases[] = {
        // The class of apples, named by pomme: the defined article stands for it.
        {"a named previous target", "eatAction", pierre, apples, "seeAction", apples, "les"},
        // That one apple again, which no word names: named by its class,
        // feminine (Pierre a mang\xE9 une pomme. Marie la mange.); "en" would
        // speak of some apples, not of that one.
        {"an unnamed previous target", "eatAction", pierre, someApple, "eatAction", someApple, "la"},
        // A place the previous relation held, for a motion: y.
        {"a previous target, now a place to go to", "seeAction", pierre, market, "goAction", market, "y"},
        {"a previous subject, now a place to go to", "seeAction", market, pierre, "goAction", market, "y"},
        // Another end of the previous relation, for neither a position nor a motion: nothing.
        {"a previous subject, now seen", "eatAction", someApple, apples, "seeAction", someApple, ""},
    };
    // Utterances pile up over the rows, and the newest must count as the previous one. The last
    // row relies on it: someAppleObj was a target in the second row's utterance but is only the
    // subject in its own, and no pronoun is expected.
    for (const auto& c : cases) {
        RELATION* before = CONCEPT::CreateRelation(c.subjectBefore, Named(c.linkBefore), c.said, nullptr, 1.0f, 0);
        CONCEPT* said = MakeSentenceConcept(m.memory, c.what);
        AddMeaning(said, GetOrCreateRelationConcept(before, nullptr), 0);
        ASSERT_NE(CreateUtteranceRelation(m.user, m.agent, said), nullptr) << c.what;

        CONCEPT* link = Named(c.linkNow);
        RELATION* model = CONCEPT::CreateRelation(Named("Actor"), link, Named("Target"), nullptr, 1.0f, 0);
        CONCEPT* modelConcept = GetOrCreateRelationConcept(model, nullptr);
        ASSERT_NE(modelConcept, nullptr) << c.what;
        // With the link as parent, the model's concept still counts as a kind of goAction or
        // seeAction, though the group is not built on the link itself.
        CONCEPT::AddParent(modelConcept, link, 1.0f);
        sentence->pRelation = CONCEPT::CreateRelation(marie, link, c.target, nullptr, 1.0f, 0);
        // Reset because the last row expects 0 after rows that set 1.
        sentence->bTargetPlaced = 0;
        GENERATED_WORD_GROUP* verb = Group(modelConcept);
        sentence->AddObjectPronoun(verb, 2);
        EXPECT_EQ(Text(verb), c.expected) << c.what;
        // Reads the first character of the expected word: "y" gives 1, while "" starts with the
        // terminating zero and gives 0. A pronoun written and a target marked as placed must go
        // together.
        EXPECT_EQ(sentence->bTargetPlaced, *c.expected ? 1 : 0) << c.what;
        EXPECT_EQ(NotFrench(Text(verb)), "") << c.what;
    }
}
