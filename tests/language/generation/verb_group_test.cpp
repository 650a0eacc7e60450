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

#include <initializer_list>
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
    // A locution of the words, in order, that means the concept; a kind of
    // the class as well when one is given.
    CONCEPT* Locution(const char* name, std::initializer_list<const char*> words, CONCEPT* meaning,
                      CONCEPT* cls = nullptr)
    {
        CONCEPT* locution = WordsMeaning(m.memory->GetAccessConcept(AX_wordGroup), name, words, meaning);
        if (cls)
            CONCEPT::AddParent(locution, cls, 1.0f);
        return locution;
    }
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
        {"a class as target", marie, "Marie", "loveAction", Named("cat"), 1.0f, bPresentInd, 0, "aime"},
        {"drinking", pierre, "Pierre", "drinkAction", nullptr, 1.0f, bPresentInd, 0, "boit"},
        {"seeing", pierre, "Pierre", "seeAction", nullptr, 1.0f, bPresentInd, 0, "voit"},
        {"going", pierre, "Pierre", "goAction", Named("school"), 1.0f, bPresentInd, 0, "va"},
        {"asked", listener, nullptr, "eatAction", nullptr, 0.0f, bPresentInd, 0, "manges"},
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
    // No table: neither word of the negation.
    SayVerb(pierre, "Pierre", Named("eatAction"), Named("apple"), -1.0f);
    sentence->pNegationTable = nullptr;
    EXPECT_TRUE(sentence->RealiseVerbModel(Named("simpleVerb"), sentence->pVerbGroup, bPresentInd));
    EXPECT_EQ(Text(sentence->pVerbGroup), "mange");
    // A table whose checks all fail: the ne alone.
    NEGATION_TABLE failing(m.memory);
    failing.checks.count = 0;
    SayVerb(pierre, "Pierre", Named("eatAction"), Named("apple"), -1.0f);
    sentence->pNegationTable = &failing;
    EXPECT_TRUE(sentence->RealiseVerbModel(Named("simpleVerb"), sentence->pVerbGroup, bPresentInd));
    EXPECT_EQ(Text(sentence->pVerbGroup), "ne mange");
    sentence->pNegationTable = nullptr;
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
    // The walk passes over the verb, and over the Result that follows it
    // and not the last element written: nothing is written.
    SayVerb(Named("personPierre"), "Pierre", Named("eatAction"), Named("apple"), 1.0f);
    EXPECT_TRUE(sentence->RealiseVerbModel(model, sentence->pVerbGroup, bPresentInd));
    EXPECT_EQ(Text(sentence->pVerbGroup), "");
    // The same elements as the model's own members: the verb is written.
    CONCEPT* owned = m.memory->CreateConcept(Named("wordGroup"), "verbTestOwnedModel", 0, 1.0f);
    ASSERT_NE(AddGroupElement(owned, Word("ne"), nullptr, nullptr, 0), nullptr);
    ASSERT_NE(AddGroupElement(owned, verb, nullptr, Word("ne"), 0), nullptr);
    ASSERT_NE(AddGroupElement(owned, result, nullptr, verb, 0), nullptr);
    SayVerb(Named("personPierre"), "Pierre", Named("eatAction"), Named("apple"), 1.0f);
    EXPECT_TRUE(sentence->RealiseVerbModel(owned, sentence->pVerbGroup, bPresentInd));
    EXPECT_EQ(Text(sentence->pVerbGroup), "mange");
}

TEST_F(VerbGroup, OtherActionParentsAreSaidAsAdverbsAndGerunds)
{
    CONCEPT* fast = OneOf("Action", "verbTestFastAction");
    CONCEPT* sing = OneOf("Action", "verbTestSingAction");
    CONCEPT* bare = OneOf("Action", "verbTestBareAction");
    CONCEPT* good = OneOf("Action", "verbTestGoodAction");
    CONCEPT* run = OneOf("Action", "verbTestRunAction");
    AddMeaning(Word("vite"), fast, 0);
    AddMeaning(Word("chanter"), sing, 0);
    AddMeaning(Word("bien"), good, 0);
    AddMeaning(Word("courir"), run, 0);
    // Eating fast while singing: eating is its effective parent.
    CONCEPT* eatFast = OneOf("eatAction", "verbTestEatFast");
    CONCEPT* eatOnly = OneOf("eatAction", "verbTestEatOnly");
    CONCEPT::AddParent(eatFast, fast, 1.0f);
    CONCEPT::AddParent(eatFast, sing, 1.0f);
    CONCEPT::AddParent(eatFast, bare, 1.0f);
    CONCEPT::AddParent(eatFast, good, 1.0f);
    CONCEPT::AddParent(eatFast, run, 1.0f);
    struct {
        const char* what;
        CONCEPT* action;
        const char* adverbs;
        const char* slot;
    } cases[] = {
        {"only its effective parent", eatOnly, "", ""},
        // An adverb per parent that one says, in parent order; a gerund
        // phrase per parent that a verb says, none for the others.
        {"five other parents", eatFast, "vite bien", "vite bien en chantant en courant"},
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
    Locution("WG:tout+de+suite", {"tout", "de", "suite"}, eatFast, m.memory->GetGrammarConcept(GX_adverb));
    SayVerb(Named("personPierre"), "Pierre", eatFast, Named("apple"), 1.0f);
    sentence->AddActionAdverbs(eatFast);
    EXPECT_EQ(Text(sentence->pVerbGroup), "vite bien tout de suite");
}

TEST_F(VerbGroup, ALocutionWritesItsTailAndAnAskedResultDropsTheVerb)
{
    // "faire attention": the verb, then the rest of the locution.
    CONCEPT* care = OneOf("Action", "verbTestCareAction");
    Locution("WG:faire+attention", {"faire", "attention"}, care);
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

TEST_F(VerbGroup, ModelsOfTheirOwnWriteLiteralWordsAndActionVerbs)
{
    // A model of the test: the verb, then the literal adverb vite, then the
    // action of drinking, written by its own verb.
    CONCEPT* model = m.memory->CreateConcept(Named("wordGroup"), "verbTestOwnModel", 0, 1.0f);
    CONCEPT* verb = m.memory->GetGrammarConcept(GX_verb);
    ASSERT_NE(AddGroupElement(model, verb, nullptr, nullptr, 0), nullptr);
    ASSERT_NE(AddGroupElement(model, Word("vite"), nullptr, verb, 0), nullptr);
    ASSERT_NE(AddGroupElement(model, Named("drinkAction"), nullptr, Word("vite"), 0), nullptr);
    struct {
        const char* what;
        uint64_t flags;
        const char* expected;
    } cases[] = {
        {"literal adverbs kept out", 0, "mange boit"},
        {"literal adverbs written", GF_SUBJECT_NOT_KIND_OF_TARGET, "mange vite boit"},
    };
    for (const auto& c : cases) {
        SayVerb(Named("personPierre"), "Pierre", Named("eatAction"), Named("apple"), 1.0f);
        sentence->uGenFlags = c.flags;
        EXPECT_TRUE(sentence->RealiseVerbModel(model, sentence->pVerbGroup, bPresentInd)) << c.what;
        EXPECT_EQ(Text(sentence->pVerbGroup), c.expected) << c.what;
    }
    EXPECT_TRUE(sentence->IsMeantByVerb(Named("drinkAction")));
    EXPECT_FALSE(sentence->IsMeantByVerb(Named("apple")));
}

TEST_F(VerbGroup, APronominalLocutionAndAQuestionedVerb)
{
    // "se laver" as a locution meaning remembering, its se a pronoun of a
    // pronominal verb: the verb is pronominal, se comes before it.
    ASSOCIATION* se = Form("se");
    ASSERT_NE(se, nullptr);
    se->Type = se->Type.Or(bPronomVerb);
    CONCEPT* remember = OneOf("Action", "verbTestRememberAction");
    CONCEPT* locution = Locution("WG:se+laver", {"se", "laver"}, remember);
    SayVerb(Named("personPierre"), "Pierre", remember, Named("cat"), 1.0f);
    EXPECT_TRUE(sentence->IsPronominal(locution, Word("laver")));
    EXPECT_NE(sentence->uGenFlags & GF_REFLEXIVE, 0u);
    SayVerb(Named("personPierre"), "Pierre", remember, Named("cat"), 1.0f);
    sentence->RealiseVerbalGroup(sentence->pVerbGroup, bPresentInd);
    EXPECT_EQ(Text(sentence->pVerbGroup), "se lave");
    // Not pronominal: another subject than the target, no locution.
    SayVerb(Named("personPierre"), "Pierre", Named("washAction"), Named("cat"), 1.0f);
    EXPECT_FALSE(sentence->IsPronominal(nullptr, Word("laver")));
    EXPECT_EQ(sentence->uGenFlags & GF_REFLEXIVE, 0u);

    // Asking how: the verb's concept is a question placeholder of eating;
    // the question adverb opens the group.
    CONCEPT* how = m.memory->CreateConcept(m.memory->GetAccessConcept(AX_whWord), "verbTestHowEat", 0, 1.0f);
    CONCEPT::AddParent(how, Named("eatAction"), 1.0f);
    AddMeaning(Word("manger"), how, 0);
    SayVerb(Named("personPierre"), "Pierre", how, Named("apple"), 1.0f);
    sentence->RealiseVerbalGroup(sentence->pVerbGroup, bPresentInd);
    EXPECT_EQ(Text(sentence->pVerbGroup), "comment mange");
    EXPECT_EQ(sentence->pVerbGroup->bQuestioned, 1);
}
