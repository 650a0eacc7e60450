// Tests of the grammar forms and verb forms on the generated base dump:
// grammar words found by their features in child order, the nominal model,
// the speaker-and-listener concept, conjugation for every kind of subject,
// the auxiliary of the compound past, the agreement of the past participle
// and numbers written as words.
#include "generation_fixture.h"

#include "language/generation/generated_sentence.h"
#include "language/generation/generation_lookups.h"
#include "language/understanding/word_flags.h"
#include "memory/engine/structure/groups.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/access_names.h"
#include "memory/model/memory_lock.h"
#include "memory/model/relation.h"
#include "memory/model/riter.h"

#include <gtest/gtest.h>

#include <string>

using GrammarForms = GENERATION_TEST;

// The first part searches the pronouns of the base dump, the second a small tree built here so
// that the order of the search alone decides the answer.
TEST_F(GrammarForms, GrammarFormsAreFoundDepthFirstInChildOrder)
{
    CONCEPT* subjectPronoun = m.memory->GetGrammarConcept(GX_subjectPronoun);
    ASSOCIATION* il = GENERATED_SENTENCE::FindGrammarForm(subjectPronoun, bPronoun.Or(bPers3).Or(bGenderM));
    ASSERT_NE(il, nullptr);
    EXPECT_STREQ(il->szText, "il");
    // No form of the list has first person plural together with feminine, and the search answers
    // null instead of offering the nearest form.
    EXPECT_EQ(GENERATED_SENTENCE::FindGrammarForm(subjectPronoun, bPronoun.Or(bPers1P).Or(bGenderF)), nullptr);

    // A child without form is searched before its next sibling.
    CONCEPT* pronouns = m.memory->CreateConcept(m.memory->GetAccessConcept(AX_word), "testPronouns", 0, 1.0f);
    // The block becomes the first child and holds "elle"; "il" is attached afterwards, directly
    // under the parent. Both are third person pronouns, so a search level by level would meet "il"
    // first, while one that goes down into the block returns "elle".
    CONCEPT* block = m.memory->CreateConcept(pronouns, "testPronounBlock", 0, 1.0f);
    CONCEPT::AddParent(Word("elle"), block, 1.0f);
    CONCEPT::AddParent(Word("il"), pronouns, 1.0f);
    ASSOCIATION* first = GENERATED_SENTENCE::FindGrammarForm(pronouns, bPronoun.Or(bPers3));
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->szText, "elle");
    // An empty mask takes any form; a caller's iterator goes on from there.
    RITER children(pronouns, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    // Both calls share one iterator, so the second resumes after "elle" and reaches "il". Without
    // it each call would begin again at the first child.
    ASSOCIATION* a = GENERATED_SENTENCE::FindGrammarForm(pronouns, {}, &children);
    ASSOCIATION* b = GENERATED_SENTENCE::FindGrammarForm(pronouns, {}, &children);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(a->szText, "elle");
    EXPECT_STREQ(b->szText, "il");
    // A used-up iterator gives null, so a caller can loop over the forms until null.
    EXPECT_EQ(GENERATED_SENTENCE::FindGrammarForm(pronouns, {}, &children), nullptr);
}

TEST_F(GrammarForms, TheNominalModelIsTheGrammarsAndMeansNothing)
{
    EXPECT_EQ(sentence->FindNominalModel(), Named("nominalModel"));
}

TEST_F(GrammarForms, TheGrammarsModelsHoldTheirElementsInOrder)
{
    struct {
        const char* model;
        const char* expected;
    } cases[] = {
        {"nominalModel", "determiner noun adjective preposition"},
        {"verbalGroupGR", "verb adverbSlot"},
        {"simpleVerb", "preverb verb Result"},
        {"composedVerb", "preverb compoundAuxiliaryElement pastParticiple Result"},
        {"attributeVerb", "preverb copulaElement Result"},
        {"attributeForActionVerb", "preverb copulaElement Result"},
        {"adverbSlot", "actionAdverbs gerundModel"},
        {"gerundModel", "en presentParticiple gerundAdverbs"},
    };
    for (const auto& c : cases) {
        CONCEPT* model = Named(c.model);
        std::string order;
        CONCEPT* element = FirstElementInOrder(model);
        // The limit of 16 steps ends the walk if the elements form a loop; the text built would
        // then differ from the expected one, and the test fails instead of hanging.
        for (int32_t i = 0; element && i < 16; ++i, element = NextElementInOrder(element, model))
            order += (order.empty() ? "" : " ") + std::string(INTERFACEABLE::GetName(element));
        EXPECT_EQ(order, c.expected) << c.model;
    }
}

TEST_F(GrammarForms, TheSpeakerAndListenerTogether)
{
    Subject(nullptr);
    CONCEPT* we = We();
    EXPECT_TRUE(sentence->IsSpeakerAndListener(we));
    EXPECT_FALSE(sentence->IsSpeakerAndListener(Named("animal")));
    // Null is accepted and is simply not the pair.
    EXPECT_FALSE(sentence->IsSpeakerAndListener(nullptr));
}

TEST_F(GrammarForms, TheVerbIsConjugatedForItsSubject)
{
    CONCEPT* eat = Named("eatAction");
    // An individual takes the third person singular, a class the plural: "someone" gives "mange",
    // the class of animals "mangent". The two listener rows differ only in the flag, which turns
    // "manges" into "mangez". With GF_PAST the verb group holds the bare participle, without an
    // auxiliary.
    struct {
        const char* what;
        CONCEPT* subject;
        uint64_t flags;
        const char* expected;
    } cases[] = {
        {"speaker", m.agent, 0, "mange"},
        {"listener", listener, 0, "manges"},
        {"listener addressed in the plural", listener, GF_PLURAL_LISTENER, "mangez"},
        {"third person", m.Individual("someone"), 0, "mange"},
        {"class", Named("animal"), 0, "mangent"},
        {"speaker and listener", We(), 0, "mangeons"},
        {"past", m.Individual("someoneElse"), GF_PAST, "mang\xE9"},
    };
    for (const auto& c : cases) {
        Subject(c.subject);
        // Assigned in every round, zero included, so that the plural listener of one case cannot
        // change the next.
        sentence->uGenFlags = c.flags;
        sentence->AddConjugatedVerb(eat, bPresentInd);
        EXPECT_EQ(Text(sentence->pVerbGroup), c.expected) << c.what;
        // Stops the test before the first word is read from an empty group.
        ASSERT_GT(sentence->pVerbGroup->aWords.count, 0);
        // The word points to the action it expresses, not to the dictionary word its text comes
        // from.
        EXPECT_EQ(sentence->pVerbGroup->aWords[0]->pConcept, eat) << c.what;
    }
    // A person in the mask wins over the subject's.
    Subject(m.agent);
    // The speaker alone would give "mange"; bPers3P in the mask makes it "mangent". The present
    // form also depends on Subject not carrying over the GF_PAST of the last case above.
    sentence->AddConjugatedVerb(eat, bPresentInd.Or(bPers3P));
    EXPECT_EQ(Text(sentence->pVerbGroup), "mangent");
    // A concept no verb means: nothing.
    Subject(m.agent);
    sentence->AddConjugatedVerb(Named("cat"), bPresentInd);
    // The verb group still exists when no verb is found; it just stays empty.
    EXPECT_EQ(sentence->pVerbGroup->aWords.count, 0);
}

TEST_F(GrammarForms, AVerbalLocutionConjugatesItsFirstInfinitive)
{
    // "aller chercher" means fetching: only the first verb is conjugated.
    CONCEPT* fetch = m.memory->CreateConcept(Named("Action"), "fetchAction", 0, 1.0f);
    CONCEPT* locution = m.memory->CreateConcept(m.memory->GetAccessConcept(AX_wordGroup), "WG:aller+chercher", 0, 1.0f);
    ASSERT_NE(AddGroupElement(locution, Word("aller"), nullptr, nullptr, 0), nullptr);
    ASSERT_NE(AddGroupElement(locution, Word("chercher"), nullptr, Word("aller"), 0), nullptr);
    // The group is the only meaning given to this new concept, so the verb has to come from the
    // locution and not from a single word.
    AddMeaning(locution, fetch, 0);
    struct {
        CONCEPT* subject;
        const char* expected;
    } cases[] = {
        {m.agent, "vais chercher"},
        {Named("animal"), "vont chercher"},
    };
    for (const auto& c : cases) {
        Subject(c.subject);
        sentence->AddConjugatedVerb(fetch, bPresentInd);
        EXPECT_EQ(Text(sentence->pVerbGroup), c.expected);
        // The test never sets this flag itself: it shows that the verb was taken from a word
        // group.
        EXPECT_TRUE(sentence->uGenFlags & GF_LOCUTION);
    }
}

TEST_F(GrammarForms, TheParticipleAgreesWithItsSubject)
{
    // Gender comes from the head noun, number from the subject: an individual is singular, a class
    // plural. The literals are split before "e" because a hex escape swallows every hex digit
    // after it, so \xE9e would be read as one oversized character; "s" is no hex digit and needs
    // no split.
    struct {
        const char* what;
        CONCEPT* subject;
        const char* head;
        const char* expected;
    } cases[] = {
        {"a man", m.Individual("oneMan"), "homme", "all\xE9"},
        {"a woman", m.Individual("oneWoman"), "femme", "all\xE9" "e"},
        {"men", Named("man"), "homme", "all\xE9s"},
        {"women", Named("woman"), "femme", "all\xE9" "es"},
    };
    for (const auto& c : cases) {
        Subject(c.subject, c.head);
        sentence->uGenFlags = GF_PAST;
        // The mask asks for the present, but GF_PAST takes precedence and the participle is
        // written.
        sentence->AddConjugatedVerb(Named("goAction"), bPresentInd);
        EXPECT_EQ(Text(sentence->pVerbGroup), c.expected) << c.what;
    }
    // No second "e", no "s" after s or x.
    Subject(Named("woman"), "femme");
    GENERATED_WORD* taken = sentence->pVerbGroup->AddEmptyWord();
    taken->SetText("prise");
    // The word is changed in place. For a feminine plural, "prise" already ends in "e" and gains
    // only the "s": "prises".
    sentence->AgreeWithSubject(taken);
    EXPECT_STREQ(taken->szText, "prises");
    Subject(Named("man"), "homme");
    taken = sentence->pVerbGroup->AddEmptyWord();
    taken->SetText("pris");
    // A masculine plural would add "s", but "pris" already ends in one and stays as it is.
    sentence->AgreeWithSubject(taken);
    EXPECT_STREQ(taken->szText, "pris");
}

TEST_F(GrammarForms, TheCompoundPastTakesItsAuxiliary)
{
    // A verb of motion takes "être" even with a target, the others "avoir" with or without one.
    // The mask says bPastInd, yet the expected words are present forms, since the compound past is
    // built on the present of its auxiliary: "a", "avons", "est".
    struct {
        const char* what;
        const char* verb;
        bool target;
        WORD_FLAGS_t persons;
        const char* expected;
    } cases[] = {
        {"eating something", "eatAction", true, bPers3, "a"},
        {"eating, first plural", "eatAction", true, bPers1P, "avons"},
        {"going (motion)", "goAction", true, bPers3, "est"},
        {"going, third plural", "goAction", true, bPers3P, "sont"},
        {"sleeping (no target)", "sleepAction", false, bPers3, "a"},
        {"eating, no target", "eatAction", false, bPers1, "ai"},
    };
    for (const auto& c : cases) {
        Subject(m.Individual("doer"));
        // The past alone does not choose the auxiliary.
        sentence->uGenFlags = GF_PAST;
        // The auxiliary depends on the verb group's concept, so it is set before the call.
        sentence->pVerbGroup->pConcept = Named(c.verb);
        if (c.target)
            sentence->pTargetGroup = Group(Named("apple"), "pomme");
        GENERATED_WORD* word = sentence->AddAuxiliaryVerb(bPastInd.Or(c.persons), nullptr);
        ASSERT_NE(word, nullptr) << c.what;
        EXPECT_STREQ(word->szText, c.expected) << c.what;
    }
    // The verb model may ask for \xEAtre.
    Subject(m.Individual("doer"));
    sentence->pVerbGroup->pConcept = Named("eatAction");
    sentence->pTargetGroup = Group(Named("apple"), "pomme");
    // The same verb and target gave "a" in the first case above, so only the auxiliary passed here
    // can account for "est".
    GENERATED_WORD* word =
        sentence->AddAuxiliaryVerb(bPastInd.Or(bPers3), m.memory->GetGrammarConcept(GX_auxilaryB));
    ASSERT_NE(word, nullptr);
    EXPECT_STREQ(word->szText, "est");
    EXPECT_EQ(word->pConcept, m.memory->GetGrammarConcept(GX_auxilaryB));
}

TEST_F(GrammarForms, NumbersAreWrittenRoundedAndCountThePlural)
{
    CONCEPT* value = m.memory->GetGrammarConcept(GX_valueAction);
    ASSERT_NE(value, nullptr);
    // Rounding goes to the nearest whole number: 2.4 is written "2" and 2.6 "3". Both count as
    // plural, 1.0 does not.
    struct {
        float number;
        const char* expected;
        int32_t plural;
    } cases[] = {
        {2.4f, "2", 1},
        {2.6f, "3", 1},
        {1.0f, "1", 0},
    };
    for (const auto& c : cases) {
        CONCEPT* amount = m.Individual("amount");
        CONCEPT* number = m.memory->GetNumberConcept(c.number);
        CONCEPT::CreateRelation(amount, value, number, nullptr, 1.0f, 0);
        GENERATED_WORD_GROUP* group = Group(amount);
        // Starts from zero for each number, so the count of one case cannot leak into the next.
        int32_t plural = 0;
        EXPECT_EQ(GENERATED_SENTENCE::AddNumberWord(amount, group, &plural), 1);
        EXPECT_EQ(Text(group), c.expected);
        EXPECT_EQ(plural, c.plural) << c.number;
        // The text is rounded, but the word still points to the number concept held by the
        // relation.
        EXPECT_EQ(group->aWords[0]->pConcept, number);
    }
    GENERATED_WORD_GROUP* none = Group(Named("cat"));
    // A concept without a value relation adds no word and returns 0; the plural counter may be
    // null.
    EXPECT_EQ(GENERATED_SENTENCE::AddNumberWord(Named("cat"), none, nullptr), 0);
    EXPECT_EQ(none->aWords.count, 0);
}
