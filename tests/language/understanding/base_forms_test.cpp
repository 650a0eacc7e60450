// Tests of base forms, infinitives and verb groups: the base forms a form
// finds among its root's forms and its origin's, their links, the
// infinitive an analysis agrees with, the kinds of meanings of a word, and
// the verb group an infinitive most likely has.
#include "lexicon_fixture.h"

#include "core/crc32.h"
#include "memory/model/concept.h"


#include <gtest/gtest.h>

TEST(BaseForms, TheMasculineSingularOfTheSameCategory)
{
    LEXICON_MEMORY m;
    WORD_ROOT* chat = m.Root("chat", bNoun);
    WORD_SUFFIX* s = m.Suffix("s", bNoun);
    ASSOCIATION* pluralOnly = m.Form("chatz", nullptr, chat, nullptr, bNoun.Or(bQtyMul));
    ASSOCIATION* feminineOnly = m.Form("chatte", nullptr, chat, nullptr, bNoun.Or(bGenderF));
    ASSOCIATION* both = m.Form("chat", nullptr, chat, nullptr, bNoun.Or(bQtyOne).Or(bQtyMul));
    ASSOCIATION* verb = m.Form("chatter", nullptr, chat, nullptr, bVerb);
    ASSOCIATION* plural = m.Form("chats", nullptr, chat, s, bNoun.Or(bQtyMul));
    ASSOCIATION* other = m.Form("chaton", nullptr, chat, s, bNoun);

    // The plural's base: not the plural-only or feminine-only forms, not a
    // verb; the one with its suffix before the one without.
    int32_t cursor = 0;
    EXPECT_EQ(ASSOCIATION::FindBaseForm(plural, &cursor, 0, 0), other) << "same prefix and suffix";
    EXPECT_EQ(ASSOCIATION::FindBaseForm(plural, &cursor, 0, 0), nullptr);
    cursor = 0;
    EXPECT_EQ(ASSOCIATION::FindBaseFormIn(plural, chat->aForms, &cursor, 0, 0, 0), other);
    // With fallback, a qualifying form without the suffix is remembered.
    ASSOCIATION* alone = m.Form("chatou", nullptr, m.Root("chatou", bNoun), nullptr, bNoun.Or(bQtyMul));
    m.Form("chatoux", nullptr, alone->pRoot, s, bNoun.Or(bQtyMul));
    cursor = 0;
    EXPECT_EQ(ASSOCIATION::FindBaseForm(alone, &cursor, 0, 0), nullptr);
    (void)pluralOnly;
    (void)feminineOnly;
    (void)verb;
    (void)both;

    // A root with no other form of the category links nothing.
    WORD_ROOT* lone = m.Root("lone", bNoun);
    ASSOCIATION* single = m.Form("lones", nullptr, lone, s, bNoun.Or(bQtyMul));
    ASSOCIATION::LinkBaseForms(single);
    EXPECT_EQ(single->aSources.count, 0);
    // The plural is linked to its bases.
    ASSOCIATION::LinkBaseForms(plural);
    EXPECT_GE(plural->aSources.IndexOf(other), 0);
    EXPECT_LT(plural->aSources.IndexOf(pluralOnly), 0);
}

TEST(BaseForms, AFeminineNounIsItsPluralsBaseWhenTheWordHasNoMasculine)
{
    LEXICON_MEMORY m;
    // voiture is feminine only: its singular is the base of its plural.
    WORD_ROOT* voiture = m.Root("voiture", bNoun);
    ASSOCIATION* singular = m.Form("voiture", nullptr, voiture, nullptr, bNoun.Or(bGenderF).Or(bQtyOne));
    ASSOCIATION* plural = m.Form("voitures", nullptr, voiture, nullptr, bNoun.Or(bGenderF).Or(bQtyMul));
    int32_t cursor = 0;
    EXPECT_EQ(ASSOCIATION::FindBaseForm(plural, &cursor, 0, 0), singular);
    ASSOCIATION::LinkBaseForms(plural);
    EXPECT_GE(plural->aSources.IndexOf(singular), 0);

    // acteur has a masculine: the base of actrices is acteur, not actrice.
    WORD_ROOT* act = m.Root("act", bNoun);
    ASSOCIATION* acteur = m.Form("acteur", nullptr, act, nullptr, bNoun.Or(bGenderM).Or(bQtyOne));
    ASSOCIATION* actrice = m.Form("actrice", nullptr, act, nullptr, bNoun.Or(bGenderF).Or(bQtyOne));
    ASSOCIATION* actrices = m.Form("actrices", nullptr, act, nullptr, bNoun.Or(bGenderF).Or(bQtyMul));
    ASSOCIATION::LinkBaseForms(actrices);
    EXPECT_GE(actrices->aSources.IndexOf(acteur), 0);
    EXPECT_LT(actrices->aSources.IndexOf(actrice), 0);
    // A masculine plural never takes a feminine singular as its base.
    ASSOCIATION* acteurs = m.Form("acteurs", nullptr, act, nullptr, bNoun.Or(bGenderM).Or(bQtyMul));
    ASSOCIATION::LinkBaseForms(acteurs);
    EXPECT_LT(acteurs->aSources.IndexOf(actrice), 0);
}

TEST(BaseForms, AConjugatedFormFindsItsInfinitiveThroughTheOrigin)
{
    LEXICON_MEMORY m;
    WORD_ROOT* ven = m.Root("ven", bVerb.Or(bGroup3));
    WORD_ROOT* vien = m.Root("vien", bVerb.Or(bPresentInd));
    WORD_ROOT::SetParent(ven, vien);
    WORD_SUFFIX* ir = m.Suffix("ir", bVerb.Or(bInfinitive).Or(bGroup3).Or(kVerbGroupSuffixBit));
    WORD_SUFFIX* s = m.Suffix("s", bVerb.Or(kVerbGroupSuffixBit).Or(bGroup3));
    ASSOCIATION* venir = m.Form("venir", nullptr, ven, ir, bVerb.Or(bInfinitive).Or(bGroup3));
    ASSOCIATION* viens = m.Form("viens", nullptr, vien, s, bVerb.Or(bPresentInd).Or(bPers1));
    int32_t cursor = 0;
    EXPECT_EQ(ASSOCIATION::FindBaseForm(viens, &cursor, 0, 0), venir) << "found in the origin's forms";
    EXPECT_EQ(ASSOCIATION::FindBaseForm(viens, &cursor, 0, 0), nullptr);
}

TEST(BaseForms, CompatibleInfinitives)
{
    LEXICON_MEMORY m;
    WORD_ROOT* chant = m.Root("chant", bVerb.Or(bGroup1));
    WORD_PREFIX* re = m.Prefix("re");
    WORD_PREFIX* des = m.Prefix("des");
    WORD_SUFFIX* er = m.Suffix("er", bVerb.Or(bInfinitive).Or(bGroup1));
    WORD_SUFFIX* ons = m.Suffix("ons", bVerb.Or(bGroup1).Or(bGroup2));
    WORD_SUFFIX* issons = m.Suffix("issons", bVerb.Or(bGroup2));
    m.Form("rechanter", re, chant, er, bVerb.Or(bInfinitive).Or(bGroup1));
    struct {
        WORD_PREFIX* prefix;
        WORD_SUFFIX* suffix;
        bool expected;
    } cases[] = {
        {re, nullptr, true},    // the infinitive's prefix
        {nullptr, er, true},    // the infinitive's suffix
        {des, ons, true},       // the groups of ons meet the infinitive's
        {des, issons, false},   // group 2 only, and a prefix longer than the infinitive's
        {re, issons, true},
        {nullptr, nullptr, false},
    };
    for (const auto& c : cases) {
        WORD_ANALYSIS_t analysis;
        analysis.pPrefix = c.prefix;
        analysis.pSuffix = c.suffix;
        EXPECT_EQ(WORD_ANALYSIS_t::HasCompatibleInfinitive(&analysis, chant), c.expected)
            << (c.prefix ? c.prefix->szText : "-") << " " << (c.suffix ? c.suffix->szText : "-");
    }
}

TEST(BaseForms, VerbGroups)
{
    LEXICON_MEMORY m;
    WORD_SUFFIX* ir = m.Suffix("ir", bVerb.Or(bInfinitive));
    WORD_SUFFIX* oir = m.Suffix("oir", bVerb.Or(bInfinitive));
    // No infinitive of the suffix: all counts 0, group 1.
    ASSOCIATION* lone = m.Form("voir", nullptr, m.Root("v", bVerb), oir, bVerb.Or(bInfinitive));
    ASSOCIATION::GuessVerbGroup(lone);
    EXPECT_TRUE(lone->Type.Shares(bGroup1));
    // The group most infinitives of the suffix have; a tie goes lower.
    m.Form("finir", nullptr, m.Root("fin", bVerb), ir, bVerb.Or(bInfinitive).Or(bGroup2));
    m.Form("agir", nullptr, m.Root("ag", bVerb), ir, bVerb.Or(bInfinitive).Or(bGroup2));
    m.Form("partir", nullptr, m.Root("part", bVerb), ir, bVerb.Or(bInfinitive).Or(bGroup3));
    ASSOCIATION* guessed = m.Form("choisir", nullptr, m.Root("chois", bVerb), ir, bVerb.Or(bInfinitive));
    ASSOCIATION::GuessVerbGroup(guessed);
    EXPECT_TRUE(guessed->Type.Shares(bGroup2));
    EXPECT_FALSE(guessed->Type.Shares(bGroup1.Or(bGroup3)));
    // An irregular derived verb root makes it group 3.
    ASSOCIATION* irregular = m.Form("tenir", nullptr, m.Root("ten", bVerb), ir, bVerb.Or(bInfinitive));
    WORD_ROOT::SetParent(irregular->pRoot, m.Root("tien", bVerb.Or(bPresentInd)));
    ASSOCIATION::GuessVerbGroup(irregular);
    EXPECT_TRUE(irregular->Type.Shares(bGroup3));
    // No suffix: group 3.
    ASSOCIATION* bare = m.Form("ouir", nullptr, m.Root("ouir", bVerb), nullptr, bVerb.Or(bInfinitive));
    ASSOCIATION::GuessVerbGroup(bare);
    EXPECT_TRUE(bare->Type.Shares(bGroup3));
}

TEST(BaseForms, MeaningKinds)
{
    LEXICON_MEMORY m;
    ASSERT_EQ(LoadText(&m.memory, ReadFileText(BaseDumpFile())), 1);
    // A word concept of its own, under no class whose meanings it would
    // inherit.
    ASSOCIATION* chanter = m.Form("chanterz", nullptr, m.Root("chanterz", bVerb), nullptr, bVerb.Or(bInfinitive));
    CONCEPT* word = m.memory.CreateConcept(nullptr, "test word", 0, 1.0f);
    ASSERT_NE(word, nullptr);
    INTERFACEABLE::Attach(word, chanter, 0);
    ASSERT_EQ(CONCEPT::GetInterface(chanter), word);
    EXPECT_EQ(ASSOCIATION::MeaningKinds(chanter), 0) << "no meaning yet";
    CONCEPT* song = m.memory.CreateConcept(nullptr, "test song", 0, 1.0f);
    // An action concept: a kind of Action.
    CONCEPT* sing = m.memory.CreateConcept(m.memory.FindConceptByName("Action"), "test sing", 0, 1.0f);
    ASSERT_NE(song, nullptr);
    ASSERT_NE(sing, nullptr);
    ASSERT_NE(AddMeaning(word, sing, 0), nullptr);
    ASSERT_TRUE(sing->conceptFlags & kConceptAction);
    EXPECT_EQ(ASSOCIATION::MeaningKinds(chanter), 1);
    ASSERT_NE(AddMeaning(word, song, 0), nullptr);
    EXPECT_EQ(ASSOCIATION::MeaningKinds(chanter), 3);
    ASSOCIATION orphan(nullptr);
    EXPECT_EQ(ASSOCIATION::MeaningKinds(&orphan), 0);
}
