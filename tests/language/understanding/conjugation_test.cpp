// Tests of the conjugation: the engine alone on a hand-made lexicon (the
// generated core's classes and endings with the tables built, and a few
// verbs made here): stems and derived stems, the tables' endings, the
// spelling rules at the joint, the stored forms reused, the forms made in
// the lexicon; then the search of the conjugation that gives a word.
#include "lexicon_fixture.h"

#include "core/crc32.h"
#include "core/key_text.h"
#include "language/understanding/conjugation.h"
#include "language/understanding/ending_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct VERB_MEMORY : LEXICON_MEMORY {
    VERB_MEMORY()
    {
        loaded = LoadText(&memory, ReadFileText(LexiconTestDumpFile()));
        LEXICON::InitConjugation(&memory);
    }
    WORD_SUFFIX* Class(const char* text)
    {
        return static_cast<WORD_SUFFIX*>(LEXICON::FindSnippetByKey(&memory, Crc32(text, -1, 0), WORD_SNIPPET::kSuffix));
    }
    // The infinitive root + class of the group, with the root's own
    // verb mask (every tense and person, as the generated verbs have).
    ASSOCIATION* Verb(const char* infinitive, const char* root, const char* cls, WORD_FLAGS_t group,
                      const char* infix = "")
    {
        WORD_ROOT* r = static_cast<WORD_ROOT*>(LEXICON::FindSnippetByKey(&memory, Crc32(root, -1, 0), WORD_SNIPPET::kRoot));
        if (!r)
            r = Root(root, bVerb.Or(group).Or(TENSES).Or(PERSONS));
        return Form(infinitive, nullptr, r, Class(cls), bVerb.Or(bInfinitive).Or(group), infix);
    }
    // A stem of the verb's root for the tenses and persons of the mask.
    WORD_ROOT* Stem(ASSOCIATION* verb, const char* text, WORD_FLAGS_t mask)
    {
        WORD_ROOT* stem = Root(text, bVerb.Or(mask));
        WORD_ROOT::SetParent(verb->pRoot, stem);
        return stem;
    }
    std::string Written(ASSOCIATION* verb, WORD_FLAGS_t mask)
    {
        char buffer[ASSOCIATION::kTextMax + 1] = "?";
        LEXICON::Conjugate(verb, mask, buffer, static_cast<int32_t>(sizeof buffer));
        return buffer;
    }
    int32_t loaded = 0;
};

} // namespace

TEST(Conjugation, WorkedCasesAndSpellingRules)
{
    VERB_MEMORY m;
    ASSERT_EQ(m.loaded, 1);
    ASSOCIATION* finir = m.Verb("finir", "fin", "ir", bGroup2);
    ASSOCIATION* venir = m.Verb("venir", "ven", "ir", bGroup3);
    m.Stem(venir, "vien", bPresentInd.Or(bPers1).Or(bPers2).Or(bPers3));
    ASSOCIATION* acheter = m.Verb("acheter", "achet", "er", bGroup1);
    ASSOCIATION* appeler = m.Verb("appeler", "appel", "er", bGroup1);
    ASSOCIATION* manger = m.Verb("manger", "mang", "er", bGroup1);
    ASSOCIATION* aimer = m.Verb("aimer", "aim", "er", bGroup1);
    ASSOCIATION* rendre = m.Verb("rendre", "ren", "dre", bGroup3);
    ASSOCIATION* conclure = m.Verb("conclure", "conclu", "re", bGroup3);
    struct {
        ASSOCIATION* verb;
        WORD_FLAGS_t mask;
        const char* expected;
    } cases[] = {
        {finir, bPresentInd.Or(bPers1P), "finissons"},
        {finir, bFutureInd.Or(bPers1), "finirai"},
        {finir, bPresentCond.Or(bPers3P), "finiraient"},
        {finir, bPastContInd.Or(bPers2P), "finissiez"},
        {venir, bPresentInd.Or(bPers1), "viens"},
        {venir, bPresentInd.Or(bPers3), "vient"},
        {acheter, bPresentInd.Or(bPers1), "ach\xE8te"},
        {acheter, bPresentInd.Or(bPers1P), "achetons"},
        {acheter, bFutureInd.Or(bPers1), "ach\xE8terai"},
        {appeler, bPresentInd.Or(bPers3P), "appellent"},
        {appeler, bPresentInd.Or(bPers2P), "appelez"},
        {manger, bPresentInd.Or(bPers1P), "mangeons"},
        {manger, bPastContInd.Or(bPers1), "mangeais"},
        {manger, bPresentInd.Or(bPers1), "mange"},
        {manger, bPastContInd.Or(bPers1P), "mangions"},
        {manger, bPastPart, "mang\xE9"},
        {aimer, bPresentSub.Or(bPers2P), "aimiez"},
        {aimer, bPresentImp.Or(bPers2), "aime"},
        {aimer, bPresentPart, "aimant"},
        {aimer, bFutureInd.Or(bPers3P), "aimeront"},
        {rendre, bPresentInd.Or(bPers3), "rend"},
        {rendre, bPresentInd.Or(bPers1), "rends"},
        {conclure, bFutureInd.Or(bPers1), "conclurai"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m.Written(c.verb, c.mask), c.expected) << c.verb->szText << " " << WORD_FLAGS_t::ToText(c.mask, 0);
}

// A derived stem changes only the forms whose tense and person it carries
// every bit of: the lexicon builder checks a trial stem on those forms alone.
// Each stem is tried on a fresh root, then beside a stem already there.
TEST(Conjugation, ADerivedStemChangesOnlyTheFormsWhoseTenseAndPersonItCarries)
{
    const WORD_FLAGS_t tenses[] = {bPresentInd, bPastContInd, bFutureInd, bPresentCond, bPresentSub, bPresentImp};
    const WORD_FLAGS_t persons[] = {bPers1, bPers2, bPers3, bPers1P, bPers2P, bPers3P};
    std::vector<WORD_FLAGS_t> masks = {bPastPart, bPresentPart};
    for (WORD_FLAGS_t tense : tenses)
        for (WORD_FLAGS_t person : persons)
            masks.push_back(tense.Or(person));
    const WORD_FLAGS_t stemBits = TENSE_MASK.Or(bPastPart).Or(bPresentPart).Or(PERSONS);
    struct {
        const char* infinitive;
        const char* root;
        const char* cls;
        WORD_FLAGS_t group;
        const char* earlierStem; // null: none
        WORD_FLAGS_t earlierMask;
        const char* stem;
        WORD_FLAGS_t stemMask;
    } cases[] = {
        {"venir", "ven", "ir", bGroup3, nullptr, {}, "vien", bPresentInd.Or(bPers1).Or(bPers2).Or(bPers3)},
        {"venir", "ven", "ir", bGroup3, nullptr, {}, "vaux", bPastContInd.Or(PERSONS)},
        {"venir", "ven", "ir", bGroup3, "vien", bPresentInd.Or(bPers3), "vienn", bPresentInd.Or(bPers3P)},
        {"aimer", "aim", "er", bGroup1, nullptr, {}, "aimm", bPastPart},
        {"aimer", "aim", "er", bGroup1, "aimx", bPresentSub.Or(bPers1), "aimy", bPresentSub.Or(PERSONS)},
    };
    for (const auto& c : cases) {
        VERB_MEMORY m;
        ASSERT_EQ(m.loaded, 1);
        ASSOCIATION* verb = m.Verb(c.infinitive, c.root, c.cls, c.group);
        if (c.earlierStem)
            m.Stem(verb, c.earlierStem, c.earlierMask);
        std::vector<std::string> before;
        for (WORD_FLAGS_t mask : masks)
            before.push_back(m.Written(verb, mask));
        WORD_ROOT* stem = m.Stem(verb, c.stem, c.stemMask);
        int32_t changed = 0;
        for (size_t i = 0; i < masks.size(); ++i) {
            const std::string after = m.Written(verb, masks[i]);
            const bool carried = stem->Type.HasAll(masks[i].And(stemBits));
            const bool answeredBefore = c.earlierStem && c.earlierMask.Or(bVerb).HasAll(masks[i].And(stemBits));
            if (!carried || answeredBefore) {
                EXPECT_EQ(after, before[i]) << c.stem << ": " << WORD_FLAGS_t::ToText(masks[i], 0);
            }
            changed += after != before[i] ? 1 : 0;
        }
        EXPECT_GT(changed, 0) << c.stem << " changed no form";
    }
}

TEST(Conjugation, TheImperativeHasNoFirstOrThirdSingularNorThirdPlural)
{
    VERB_MEMORY m;
    ASSOCIATION* aimer = m.Verb("aimer", "aim", "er", bGroup1);
    const int32_t forms = m.Count(ST_ASSOCIATION);
    for (WORD_FLAGS_t person : {bPers1, bPers3, bPers3P}) {
        char buffer[ASSOCIATION::kTextMax + 1] = "untouched";
        EXPECT_EQ(LEXICON::Conjugate(aimer, bPresentImp.Or(person), buffer, static_cast<int32_t>(sizeof buffer)), nullptr)
            << WORD_FLAGS_t::ToText(person, 0);
        EXPECT_STREQ(buffer, "untouched") << WORD_FLAGS_t::ToText(person, 0);
        EXPECT_EQ(LEXICON::Conjugate(aimer, bPresentImp.Or(person)), nullptr) << WORD_FLAGS_t::ToText(person, 0);
        EXPECT_TRUE(LEXICON::IsSkippedForm(bPresentImp.Or(person))) << WORD_FLAGS_t::ToText(person, 0);
    }
    EXPECT_EQ(m.Count(ST_ASSOCIATION), forms);
    EXPECT_TRUE(LEXICON::IsSkippedForm({}));
    EXPECT_TRUE(LEXICON::IsSkippedForm(bPastInd.Or(bPers1)));
    EXPECT_FALSE(LEXICON::IsSkippedForm(bPresentImp.Or(bPers2)));
}

TEST(Conjugation, AStoredFormIsReusedAndAMadeFormIsFoundAgain)
{
    VERB_MEMORY m;
    ASSOCIATION* aimer = m.Verb("aimer", "aim", "er", bGroup1);
    // A buffer leaves the lexicon as it was.
    const int32_t before = m.Count(ST_ASSOCIATION);
    EXPECT_EQ(m.Written(aimer, bPresentInd.Or(bPers1P)), "aimons");
    EXPECT_EQ(m.Count(ST_ASSOCIATION), before);
    EXPECT_EQ(aimer->aTargets.count, 0);

    // Without one, the form is made once, linked to its infinitive...
    ASSOCIATION* made = LEXICON::Conjugate(aimer, bPresentInd.Or(bPers1P));
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->szText, "aimons");
    EXPECT_TRUE(made->Type.HasAll(bVerb.Or(bPresentInd).Or(bPers1P)));
    EXPECT_GE(aimer->aTargets.IndexOf(made), 0);
    EXPECT_EQ(m.Count(ST_ASSOCIATION), before + 1);
    // ... and found again, with the buffer too, creating nothing.
    EXPECT_EQ(LEXICON::Conjugate(aimer, bPresentInd.Or(bPers1P)), made);
    char buffer[ASSOCIATION::kTextMax + 1] = {};
    EXPECT_EQ(LEXICON::Conjugate(aimer, bPresentInd.Or(bPers1P), buffer, static_cast<int32_t>(sizeof buffer)), made);
    EXPECT_STREQ(buffer, "aimons");
    EXPECT_EQ(m.Count(ST_ASSOCIATION), before + 1);

    // A stored irregular form answers its tense and person.
    ASSOCIATION* aller = m.Verb("aller", "all", "er", bGroup3);
    ASSOCIATION* va = m.Form("va", nullptr, aller->pRoot, nullptr, bVerb.Or(bPresentInd).Or(bPers3));
    ASSOCIATION::Link(aller, va);
    EXPECT_EQ(m.Written(aller, bPresentInd.Or(bPers3)), "va");
    EXPECT_EQ(m.Written(aller, bPresentImp.Or(bPers2)), "va") << "the imperative of aller is its third person";
}

TEST(Conjugation, StemVowelChangeBeforeAMuteEnding)
{
    VERB_MEMORY m;
    struct {
        const char* infinitive;
        const char* root;
        const char* expected; // present, third plural
    } cases[] = {
        {"appeler", "appel", "appellent"},  // doubled
        {"jeter", "jet", "jettent"},        // doubled
        {"acheter", "achet", "ach\xE8tent"}, // one of the roots that take e-grave
        {"crocheter", "crochet", "croch\xE8tent"},
        {"lever", "lev", "l\xE8vent"},      // not r, t, l, m, n: e-grave
        {"aimer", "aim", "aiment"},         // no e before the last letter
    };
    for (const auto& c : cases) {
        ASSOCIATION* verb = m.Verb(c.infinitive, c.root, "er", bGroup1);
        EXPECT_EQ(m.Written(verb, bPresentInd.Or(bPers3P)), c.expected) << c.infinitive;
    }
    // Before an ending that starts with a consonant nothing changes.
    ASSOCIATION* appeler = m.Verb("appeler", "appel", "er", bGroup1);
    EXPECT_EQ(m.Written(appeler, bPresentInd.Or(bPers2P)), "appelez");
    // The rule alone: a root that is no exception doubles, the arret root
    // takes e-circumflex.
    WORD_ROOT* arret = m.Root("arret", bVerb);
    WORD_SUFFIX* e = m.Class("e");
    ASSERT_NE(e, nullptr);
    char text[16] = "arret";
    EXPECT_EQ(LEXICON::ApplyStemVowelChange(text, 5, e, arret), 5);
    EXPECT_STREQ(text, "arr\xEAt");
}

TEST(Conjugation, TheConjugationThatGivesAWord)
{
    VERB_MEMORY m;
    ASSOCIATION* finir = m.Verb("finir", "fin", "ir", bGroup2);
    struct {
        const char* word;
        WORD_FLAGS_t expected; // empty: none
    } cases[] = {
        {"finissions", bPastContInd.Or(bPers1P)}, // imperfect before subjunctive (tenses ascending)
        {"finis", bPresentInd.Or(bPers1)},
        {"finiront", bFutureInd.Or(bPers3P)},
        {"finirons", bFutureInd.Or(bPers1P)},
        {"finissent", bPresentInd.Or(bPers3P)},
        {"fini", {}}, // the participle is no tense of a person
        {"finons", {}},
    };
    for (const auto& c : cases) {
        char key[ASSOCIATION::kTextMax + 1];
        NormaliseKeyText(c.word, key, true);
        EXPECT_EQ(LEXICON::FindFormProducing(finir, key, TENSE_MASK, PERSONS).Bits(), c.expected.Bits()) << c.word;
    }
    EXPECT_TRUE(LEXICON::FindFormProducing(finir, "finis", {}, PERSONS).IsEmpty());
    EXPECT_TRUE(LEXICON::FindFormProducing(finir, "finis", TENSE_MASK, {}).IsEmpty());

    // GuessVerbForm through the root, with the tenses and persons that the
    // suffix and the root share.
    WORD_FLAGS_t out;
    WORD_SUFFIX* ons = m.Class("ons");
    ASSERT_NE(ons, nullptr);
    EXPECT_EQ(LEXICON::GuessVerbForm("finissons", finir->pRoot, nullptr, &out), 1.0f);
    EXPECT_TRUE(out.HasAll(bPresentInd.Or(bPers1P)));
    EXPECT_EQ(LEXICON::GuessVerbForm("finons", finir->pRoot, ons, &out), 0.0f);
    EXPECT_EQ(LEXICON::GuessVerbForm("finissons", nullptr, ons, &out), 0.0f);
}
