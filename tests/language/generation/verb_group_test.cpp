// Tests of the verb group on the generated base dump: the verbal group
// model written for a table of relations (tense, negation, reflexive verb,
// attribute, person), the model steps that must belong to the model, the
// verb's other action parents said as adverbs and gerund phrases, the
// tail of a verbal locution and the verb dropped when a result is asked.
#include "generation_fixture.h"

#include "language/generation/negation_table.h"
#include "language/understanding/word_flags.h"
#include "memory/engine/structure/groups.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/access_names.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct VerbGroup : GENERATION_TEST {
    // The sentence says <subject, link, target> at the truth; the verb
    // group's concept is the link, the target has its group.
    void SayVerb(CONCEPT* subject, const char* head, CONCEPT* link, CONCEPT* target, float truth)
    {
        Subject(subject, head);
        sentence->pRelation = CONCEPT::CreateRelation(subject, link, target, nullptr, truth, 0);
        sentence->pVerbGroup->pConcept = link;
        sentence->pTargetGroup = target ? Group(target) : nullptr;
    }
    CONCEPT* OneOf(const char* cls, const char* name) { return m.memory->CreateConcept(Named(cls), name, 0, 1.0f); }
};

} // namespace

TEST_F(VerbGroup, TheModelsWriteTheVerbGroup)
{
    CONCEPT* pierre = Named("personPierre");
    CONCEPT* marie = Named("personMarie");
    // An attributive link whose model holds its adjective as result, said
    // by \xEAtre; and the plain attribute link, whose target is the adjective.
    CONCEPT* tall = m.memory->CreateConcept(Named("attributeAction"), "verbTestTall", 0, 1.0f);
    tall->conceptFlags |= 0x1000;
    AddMeaning(Word("grand"), CONCEPT::GetSubElement(tall, 5, 1), 0);
    AddMeaning(Word("\xEAtre"), tall, 0);
    // A kind of link with instances: its own model holds the result.
    m.memory->CreateConcept(tall, "verbTestTallOnce", 0, 1.0f);
    CONCEPT* big = m.memory->CreateConcept(Named("Target"), "verbTestBig", 0, 1.0f);
    AddMeaning(Word("grand"), big, 0);
    // Subjects of their own for the negations that nothing else concerns.
    CONCEPT* marieAlone = m.Individual("verbTestMarie");
    CONCEPT* pierreAlone = m.Individual("verbTestPierre");
    struct {
        const char* what;
        CONCEPT* subject;
        const char* head;
        const char* link;
        CONCEPT* target; // null: a new apple
        float truth;
        WORD_FLAGS_t mask;
        uint64_t flags;
        const char* expected;
    } cases[] = {
        {"present", pierre, "Pierre", "eatAction", nullptr, 1.0f, bPresentInd, 0, "mange"},
        {"compound past", pierre, "Pierre", "eatAction", nullptr, 1.0f, bPastInd, 0, "a mang\xE9"},
        {"future", pierre, "Pierre", "eatAction", nullptr, 1.0f, bFutureInd, 0, "mangera"},
        {"the listener", listener, nullptr, "eatAction", nullptr, 1.0f, bPresentInd, 0, "manges"},
        {"the speaker", m.agent, nullptr, "eatAction", nullptr, 1.0f, bPresentInd, 0, "mange"},
        {"negated", pierre, "Pierre", "eatAction", nullptr, -1.0f, bPresentInd, 0, "ne mange pas"},
        {"half false", pierre, "Pierre", "eatAction", nullptr, -0.5f, bPresentInd, 0, "ne mange pas"},
        {"negated past", pierre, "Pierre", "eatAction", nullptr, -1.0f, bPastInd, 0, "ne a pas mang\xE9"},
        {"motion past", marie, "Marie", "goAction", Named("school"), 1.0f, bPastInd, 0, "est all\xE9" "e"},
        {"negated motion past", marieAlone, "Marie", "goAction", Named("school"), -1.0f, bPastInd, 0,
         "ne est pas all\xE9" "e"},
        // Marie went to school (the row above the last): no longer.
        {"no longer", marie, "Marie", "goAction", Named("school"), -1.0f, bPastInd, 0, "ne est plus all\xE9" "e"},
        {"reflexive", pierre, "Pierre", "washAction", pierre, 1.0f, bPresentInd, 0, "se lave"},
        {"negated reflexive", pierreAlone, "Pierre", "washAction", pierreAlone, -1.0f, bPresentInd, 0,
         "ne se lave pas"},
        {"attribute as result", pierre, "Pierre", "verbTestTall", nullptr, 1.0f, bPresentInd, GF_ATTRIBUTE_LINK,
         "est grand"},
        {"negated attribute as result", pierreAlone, "Pierre", "verbTestTall", nullptr, -1.0f, bPresentInd,
         GF_ATTRIBUTE_LINK, "ne est pas grand"},
        {"attribute link", pierre, "Pierre", "attributeAction", big, 1.0f, bPresentInd, GF_ATTRIBUTE_LINK, "est"},
        {"negated attribute link", pierreAlone, "Pierre", "attributeAction", big, -1.0f, bPresentInd,
         GF_ATTRIBUTE_LINK, "ne est pas"},
    };
    for (const auto& c : cases) {
        CONCEPT* target = c.target ? c.target : m.memory->CreateConcept(Named("apple"), nullptr, 0, 1.0f);
        SayVerb(c.subject, c.head, Named(c.link), target, c.truth);
        sentence->uGenFlags = c.flags;
        NEGATION_TABLE table(m.memory);
        sentence->pNegationTable = &table;
        sentence->RealiseVerbalGroup(sentence->pVerbGroup, c.mask);
        sentence->pNegationTable = nullptr;
        const std::string written = Text(sentence->pVerbGroup);
        EXPECT_EQ(written, c.expected) << c.what;
        EXPECT_EQ(NotFrench(written), "") << c.what;
        const bool reflexive = (sentence->uGenFlags & GF_REFLEXIVE) != 0;
        EXPECT_EQ(reflexive, c.subject == target) << c.what;
    }
}

TEST_F(VerbGroup, WithoutVerbOrNegationTableLessIsWritten)
{
    // No verb means the concept: nothing, not even the ne.
    CONCEPT* pierre = Named("personPierre");
    SayVerb(pierre, "Pierre", Named("cat"), Named("apple"), -1.0f);
    NEGATION_TABLE table(m.memory);
    sentence->pNegationTable = &table;
    EXPECT_FALSE(sentence->RealiseVerbModel(Named("simpleVerb"), sentence->pVerbGroup, bPresentInd));
    EXPECT_EQ(sentence->pVerbGroup->aWords.count, 0);
    // No table: the ne alone.
    SayVerb(pierre, "Pierre", Named("eatAction"), Named("apple"), -1.0f);
    sentence->pNegationTable = nullptr;
    EXPECT_TRUE(sentence->RealiseVerbModel(Named("simpleVerb"), sentence->pVerbGroup, bPresentInd));
    EXPECT_EQ(Text(sentence->pVerbGroup), "ne mange");
}

TEST_F(VerbGroup, ATargetSaidNegativelyClosesTheNegation)
{
    // A target whose word is a negative form (bit 50) is written in the
    // verb group in place of pas, and its group's head loses its form.
    CONCEPT* nothing = OneOf("Target", "verbTestNothing");
    ASSOCIATION* rien = Form("rien");
    ASSERT_NE(rien, nullptr);
    rien->Type = rien->Type.Or(WordBit(50));
    AddMeaning(Word("rien"), nothing, 0);
    SayVerb(Named("personPierre"), "Pierre", Named("eatAction"), nothing, -1.0f);
    sentence->pTargetGroup->AddHeadWord(rien, nothing);
    NEGATION_TABLE table(m.memory);
    sentence->pNegationTable = &table;
    sentence->RealiseVerbalGroup(sentence->pVerbGroup, bPresentInd);
    EXPECT_EQ(Text(sentence->pVerbGroup), "ne mange rien");
    EXPECT_EQ(sentence->pTargetGroup->pHeadWord->pWordForm, nullptr);
}

TEST_F(VerbGroup, OnlyTheModelsOwnStepsAreWritten)
{
    CONCEPT* simple = Named("simpleVerb");
    CONCEPT* verb = m.memory->GetGrammarConcept(GX_verb);
    CONCEPT* preverb = m.memory->GetGrammarConcept(GX_preverb);
    CONCEPT* result = m.memory->GetAccessConcept(AX_Result);
    EXPECT_TRUE(sentence->IsNextElement(simple, verb, preverb));
    EXPECT_TRUE(sentence->IsNextElement(simple, result, verb));
    EXPECT_TRUE(sentence->IsNextElement(simple, verb, verb));
    // Not a step of the model: Result does not follow preverb.
    EXPECT_FALSE(sentence->IsNextElement(simple, result, preverb));

    // A model whose second element joins it by a membership that holds no
    // step: the element is passed over, the next one (whose step from the
    // first is the model's own) is written.
    CONCEPT* loose = m.memory->CreateConcept(m.memory->GetAccessConcept(AX_groupAction), "verbTestLooseMember", 0, 1.0f);
    CONCEPT* model = m.memory->CreateConcept(Named("wordGroup"), "verbTestModel", 0, 1.0f);
    CONCEPT* follow = m.memory->GetAccessConcept(AX_followAction);
    ASSERT_NE(AddGroupElement(model, Word("ne"), nullptr, nullptr, 0), nullptr);
    CONCEPT::CreateRelation(model, loose, verb, nullptr, 1.0f, 0);
    CONCEPT::CreateRelation(verb, follow, Word("ne"), nullptr, 1.0f, 0);
    ASSERT_NE(AddGroupElement(model, result, nullptr, verb, 0), nullptr);
    EXPECT_FALSE(sentence->IsNextElement(model, verb, Word("ne")));
}

TEST_F(VerbGroup, OtherActionParentsAreSaidAsAdverbsAndGerunds)
{
    CONCEPT* fast = OneOf("Action", "verbTestFastAction");
    CONCEPT* sing = OneOf("Action", "verbTestSingAction");
    CONCEPT* bare = OneOf("Action", "verbTestBareAction");
    AddMeaning(Word("vite"), fast, 0);
    AddMeaning(Word("chanter"), sing, 0);
    // Eating fast while singing: eating is its effective parent.
    CONCEPT* eatFast = OneOf("eatAction", "verbTestEatFast");
    CONCEPT* eatOnly = OneOf("eatAction", "verbTestEatOnly");
    CONCEPT::AddParent(eatFast, fast, 1.0f);
    CONCEPT::AddParent(eatFast, sing, 1.0f);
    CONCEPT::AddParent(eatFast, bare, 1.0f);
    struct {
        const char* what;
        CONCEPT* action;
        const char* adverbs;
        const char* slot;
    } cases[] = {
        {"only its effective parent", eatOnly, "", ""},
        // vite for the fast parent; a gerund phrase for the singing parent,
        // none for the parents no verb says.
        {"three other parents", eatFast, "vite", "vite en chantant"},
    };
    for (const auto& c : cases) {
        SayVerb(Named("personPierre"), "Pierre", c.action, Named("apple"), 1.0f);
        sentence->AddActionAdverbs(c.action);
        EXPECT_EQ(Text(sentence->pVerbGroup), c.adverbs) << c.what;
        SayVerb(Named("personPierre"), "Pierre", c.action, Named("apple"), 1.0f);
        sentence->RealiseAdverbModel(Named("adverbSlot"), sentence->pVerbGroup);
        EXPECT_EQ(Text(sentence->pVerbGroup), c.slot) << c.what;
        EXPECT_EQ(NotFrench(Text(sentence->pVerbGroup)), "") << c.what;
    }

    // An adverb locution that means the action comes after the parents' adverbs.
    CONCEPT* locution = m.memory->CreateConcept(m.memory->GetGrammarConcept(GX_adverb), "WG:tout+de+suite", 0, 1.0f);
    CONCEPT::AddParent(locution, m.memory->GetAccessConcept(AX_wordGroup), 1.0f);
    ASSERT_NE(AddGroupElement(locution, Word("tout"), nullptr, nullptr, 0), nullptr);
    ASSERT_NE(AddGroupElement(locution, Word("de"), nullptr, Word("tout"), 0), nullptr);
    ASSERT_NE(AddGroupElement(locution, Word("suite"), nullptr, Word("de"), 0), nullptr);
    AddMeaning(locution, eatFast, 0);
    SayVerb(Named("personPierre"), "Pierre", eatFast, Named("apple"), 1.0f);
    sentence->AddActionAdverbs(eatFast);
    EXPECT_EQ(Text(sentence->pVerbGroup), "vite tout de suite");
}

TEST_F(VerbGroup, ALocutionWritesItsTailAndAnAskedResultDropsTheVerb)
{
    // "faire attention": the verb, then the rest of the locution.
    CONCEPT* care = OneOf("Action", "verbTestCareAction");
    CONCEPT* locution = m.memory->CreateConcept(m.memory->GetAccessConcept(AX_wordGroup), "WG:faire+attention", 0, 1.0f);
    ASSERT_NE(AddGroupElement(locution, Word("faire"), nullptr, nullptr, 0), nullptr);
    ASSERT_NE(AddGroupElement(locution, Word("attention"), nullptr, Word("faire"), 0), nullptr);
    AddMeaning(locution, care, 0);
    SayVerb(Named("personPierre"), "Pierre", care, Named("cat"), 1.0f);
    sentence->RealiseVerbalGroup(sentence->pVerbGroup, bPresentInd);
    EXPECT_EQ(Text(sentence->pVerbGroup), "fait attention");
    EXPECT_NE(sentence->uGenFlags & GF_LOCUTION, 0u);
    // Asked (truth 0), the tail goes to the subject group.
    SayVerb(Named("personPierre"), "Pierre", care, Named("cat"), 0.0f);
    sentence->RealiseVerbalGroup(sentence->pVerbGroup, bPresentInd);
    EXPECT_EQ(Text(sentence->pVerbGroup), "fait");
    EXPECT_EQ(Text(sentence->pSubjectGroup), "Pierre attention");

    // Asking what caused a result: the question word says the verb.
    CONCEPT* cause = OneOf("resultAction", "verbTestCause");
    AddMeaning(Word("causer"), cause, 0);
    SayVerb(Named("personPierre"), "Pierre", cause, Named("cat"), 1.0f);
    sentence->pSubjectGroup->bQuestioned = 1;
    sentence->RealiseVerbalGroup(sentence->pVerbGroup, bPresentInd);
    EXPECT_EQ(sentence->pVerbGroup->aWords.count, 0);
    SayVerb(Named("personPierre"), "Pierre", cause, Named("cat"), 1.0f);
    sentence->RealiseVerbalGroup(sentence->pVerbGroup, bPresentInd);
    EXPECT_EQ(Text(sentence->pVerbGroup), "cause");
}
