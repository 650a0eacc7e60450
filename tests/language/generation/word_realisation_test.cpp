// Tests of word realisation on the generated base dump: a word spoken about
// in quotes, single words and locutions in the singular and the plural, the
// head of a locution, numbers with the unit of the role they fill, the end
// index of a concept in a relation and the link of a written word to its
// group's concept.
#include "generation_fixture.h"

#include "language/generation/generated_sentence.h"
#include "language/generation/generation_lookups.h"
#include "language/understanding/word_flags.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/access_names.h"
#include "memory/model/core_types.h"
#include "memory/model/memory_lock.h"
#include "memory/model/relation.h"

#include <gtest/gtest.h>

#include <string>

using WordRealisation = GENERATION_TEST;

TEST_F(WordRealisation, AWordSpokenAboutIsQuotedAndThirdPersonSingular)
{
    // "souris" is feminine and the same in the plural: neither shows.
    for (const char* text : {"chat", "souris"}) {
        GENERATED_WORD_GROUP* group = Group(Word(text));
        WORD_FLAGS_t mask = bPers3P.Or(bGenderF);
        GENERATED_SENTENCE::RealiseWord(sentence, nullptr, Word(text), group, &mask);
        EXPECT_EQ(Text(group), "\"" + std::string(text) + "\"");
        EXPECT_TRUE(mask.Shares(bPers3)) << text;
    }
}

TEST_F(WordRealisation, SingleWordsAndLocutionsInTheirNumber)
{
    struct {
        const char* meaning;
        const char* form;
        WORD_FLAGS_t mask;
        const char* expected;
    } cases[] = {
        {"cat", "chat", bPers3, "chat"},
        {"cat", "chat", bPers3P, "chats"},
        {"horse", "cheval", bPers3P, "chevaux"},
        {"work", "travail", bPers3P, "travaux"},
        {"mouse", "souris", bPers3P, "souris"},
        // A locution is written element by element; its plural stops at
        // the preposition that starts its complement.
        {"potato", nullptr, bPers3, "pomme de terre"},
        {"potato", nullptr, bPers3P, "pommes de terre"},
        {"railway", nullptr, bPers3P, "chemins de fer"},
    };
    for (const auto& c : cases) {
        GENERATED_WORD_GROUP* group = Group(Named(c.meaning));
        WORD_FLAGS_t mask = c.mask;
        GENERATED_SENTENCE::RealiseWord(sentence, c.form ? Form(c.form) : nullptr, Named(c.meaning), group, &mask);
        EXPECT_EQ(Text(group), c.expected) << c.meaning;
    }
}

TEST_F(WordRealisation, NothingSaysAConceptWithoutWordOrHeadWord)
{
    CONCEPT* unnamed = m.Individual("unsaid");
    GENERATED_WORD_GROUP* group = Group(unnamed);
    WORD_FLAGS_t mask = bPers3;
    GENERATED_SENTENCE::RealiseWord(sentence, Form("chat"), unnamed, group, &mask);
    EXPECT_EQ(group->aWords.count, 0);

    // With a head word, its word stands for the concept.
    group->AddHeadWord(Form("chien"), unnamed);
    GENERATED_SENTENCE::RealiseWord(sentence, Form("chien"), unnamed, group, &mask);
    EXPECT_EQ(Text(group), "chien chien");
}

TEST_F(WordRealisation, TheHeadOfALocutionIsItsNounAdverbOrAdjective)
{
    CONCEPT* potato = FindMeaningLocution(Named("potato"));
    ASSERT_NE(potato, nullptr);
    EXPECT_EQ(GENERATED_SENTENCE::FindLocutionHeadWord(sentence, potato), Word("pomme"));

    // A model of grammar concepts has no word form: no head.
    EXPECT_EQ(GENERATED_SENTENCE::FindLocutionHeadWord(sentence, Named("nominalModel")), nullptr);
    EXPECT_EQ(GENERATED_SENTENCE::FindLocutionHeadWord(sentence, nullptr), nullptr);
}

TEST_F(WordRealisation, ALocutionKeepsItsOwnOrderWhenItsWordsWereSaidInAnother)
{
    // Said before: "combien de pommes", "de la terre", "terre pomme": the
    // words of the locution were recorded after one another in every other
    // order, which a locution must not take for its own.
    for (std::initializer_list<const char*> said :
         {std::initializer_list<const char*>{"combien", "de", "pomme"}, {"de", "terre"}, {"terre", "pomme"}}) {
        GENERATED_WORD_GROUP* group = Group(nullptr);
        for (const char* text : said)
            group->AddWord(Form(text), nullptr);
        group->RecordWordOrder();
    }
    const struct {
        WORD_FLAGS_t mask;
        const char* expected;
    } cases[] = {{bPers3, "pomme de terre"}, {bPers3P, "pommes de terre"}};
    for (const auto& c : cases) {
        GENERATED_WORD_GROUP* group = Group(Named("potato"));
        WORD_FLAGS_t mask = c.mask;
        GENERATED_SENTENCE::RealiseWord(sentence, nullptr, Named("potato"), group, &mask);
        EXPECT_EQ(Text(group), c.expected);
    }
    EXPECT_EQ(GENERATED_SENTENCE::FindLocutionHeadWord(sentence, FindMeaningLocution(Named("potato"))), Word("pomme"));

    // A group that has no order of its own still takes the recorded one.
    CONCEPT* said = m.memory->CreateConcept(m.memory->GetAccessConcept(AX_wordGroup), "WG:said", 0, 1.0f);
    for (const char* text : {"terre", "pomme"})
        CONCEPT::CreateRelation(said, m.memory->GetAccessConcept(AX_groupAction), Word(text), nullptr, 1.0f, 0);
    EXPECT_EQ(FirstElementInOrder(said), Word("terre"));
    EXPECT_EQ(NextElementInOrder(Word("terre"), said), Word("pomme"));
}

TEST_F(WordRealisation, NumbersTakeTheUnitOfTheirRoleInTheirNumber)
{
    struct {
        const char* action;
        float value;
        const char* expected;
    } cases[] = {
        {"payAction", 1.0f, "1 euro"},
        {"payAction", 3.0f, "3 euros"},
        {"eatAction", 1.0f, "1 kilo de"},
        // Plural until the first preposition of the unit locution.
        {"eatAction", 2.5f, "2.5 kilos de"},
    };
    for (const auto& c : cases) {
        CONCEPT* number = m.memory->GetNumberConcept(c.value);
        ASSERT_NE(IFLOAT::GetInterface(number), nullptr);
        sentence->pRelation =
            CONCEPT::CreateRelation(Named("personPaul"), Named(c.action), number, nullptr, 1.0f, 0);
        sentence->pVerbGroup = GENERATED_WORD_GROUP::Create(m.memory);
        sentence->pVerbGroup->pConcept = Named(c.action);
        GENERATED_WORD_GROUP* group = Group(number);
        GENERATED_SENTENCE::RealiseNumber(sentence, group);
        EXPECT_EQ(Text(group), c.expected) << c.action << " " << c.value;
        ASSERT_GT(group->aWords.count, 0);
        EXPECT_EQ(group->aWords[0]->pConcept, number);
    }
}

TEST_F(WordRealisation, ANumberWithoutUnitOrValueWritesWhatItHas)
{
    // A role with no unit locution: the number alone.
    CONCEPT* number = m.memory->GetNumberConcept(4.0f);
    sentence->pRelation = CONCEPT::CreateRelation(Named("personPaul"), Named("buyAction"), number, nullptr, 1.0f, 0);
    GENERATED_WORD_GROUP* group = Group(number);
    GENERATED_SENTENCE::RealiseNumber(sentence, group);
    EXPECT_EQ(Text(group), "4");

    // A concept without value: nothing.
    GENERATED_WORD_GROUP* none = Group(Named("cat"));
    GENERATED_SENTENCE::RealiseNumber(sentence, none);
    EXPECT_EQ(none->aWords.count, 0);
}

TEST_F(WordRealisation, EndIndexCountsTheEndsThatAreSet)
{
    CONCEPT* cat = Named("cat");
    CONCEPT* eat = Named("eatAction");
    CONCEPT* fish = Named("meat");
    CONCEPT* place = Named("garden");
    RELATION* three = CONCEPT::CreateRelation(cat, eat, fish, nullptr, 1.0f, 0);
    RELATION* noTarget = CONCEPT::CreateRelation(cat, eat, nullptr, place, 1.0f, 0);
    struct {
        const char* what;
        CONCEPT* node;
        RELATION* relation;
        int32_t expected;
    } cases[] = {
        {"subject", cat, three, 0},
        {"link", eat, three, 1},
        {"target", fish, three, 2},
        {"no end", place, three, -1},
        // Three ends set: the fourth place is never looked at.
        {"fourth with no target", place, noTarget, -1},
        {"no relation", cat, nullptr, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GENERATED_SENTENCE::GetEndIndex(sentence, c.node, c.relation), c.expected) << c.what;
}

TEST_F(WordRealisation, AWrittenWordIsLinkedToItsGroupConceptOnce)
{
    CONCEPT* groupConcept = m.Individual("saidGroup");
    CONCEPT* groupAction = m.memory->GetAccessConcept(AX_groupAction);
    auto links = [&] {
        int32_t n = 0;
        for (int32_t i = 0; i < groupConcept->RelationEndCount(); ++i) {
            RELATION* r = groupConcept->relationEnds[i]->relation;
            n += r && r->data.S == groupConcept && r->data.L == groupAction;
        }
        return n;
    };
    // A form of its own without concept, linked from a form with one.
    ASSOCIATION* bare = ASSOCIATION::Create(m.memory, bNoun);
    ASSERT_NE(bare, nullptr);
    ASSOCIATION::Link(Form("chat"), bare);
    RELATION* made = GENERATED_SENTENCE::LinkWordToGroupConcept(sentence, bare, groupConcept);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->data.T, Word("chat"));
    EXPECT_EQ(links(), 1);

    // A form with no concept anywhere: nothing.
    ASSOCIATION* lone = ASSOCIATION::Create(m.memory, bNoun);
    EXPECT_EQ(GENERATED_SENTENCE::LinkWordToGroupConcept(sentence, lone, groupConcept), nullptr);
    EXPECT_EQ(links(), 1);
}

TEST_F(WordRealisation, InflectedWordsAreFrenchWords)
{
    const WORD_FLAGS_t singularF = bPers3.Or(bGenderF);
    const WORD_FLAGS_t pluralM = bPers3P.Or(bGenderM);
    const WORD_FLAGS_t pluralF = bPers3P.Or(bGenderF);
    struct {
        const char* text;
        WORD_FLAGS_t mask;
        const char* expected;
    } cases[] = {
        {"cheval", bPers3P, "chevaux"},     {"bijou", bPers3P, "bijoux"},     {"pneu", bPers3P, "pneus"},
        {"festival", bPers3P, "festivals"}, {"travail", bPers3P, "travaux"},  {"souris", bPers3P, "souris"},
        {"grand", bPers3, "grand"},         {"grand", singularF, "grande"},   {"grand", pluralM, "grands"},
        {"grand", pluralF, "grandes"},      {"facile", pluralM, "faciles"},   {"facile", singularF, "facile"},
    };
    for (const auto& c : cases) {
        // A concept the word means, as the generator meets it.
        CONCEPT* meant = m.Individual("meant");
        AddMeaning(Word(c.text), meant, 0);
        GENERATED_WORD_GROUP* group = Group(meant);
        WORD_FLAGS_t mask = c.mask;
        GENERATED_SENTENCE::RealiseWord(sentence, Form(c.text), meant, group, &mask);
        const std::string written = Text(group);
        EXPECT_EQ(written, c.expected) << c.text;
        EXPECT_EQ(NotFrench(written), "") << c.text;
    }
}
