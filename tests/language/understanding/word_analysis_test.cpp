// Tests of word analysis and word forms: stored texts, the exact form index
// and the completion that links a new spelling to its stored form, numbers,
// the number and default-noun rules of a new form, the preferred form of a
// root, the accented-ending flag, the infix, the analysis' mask and the
// infinitives a root agrees with.
#include "lexicon_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// An analysis with these pieces, as the word's cut would leave it.
WORD_ANALYSIS_t Analysis(const char* text, WORD_PREFIX* prefix, WORD_ROOT* root, WORD_SUFFIX* suffix,
                         WORD_FLAGS_t mask, const char* infix = "")
{
    // The copies have no bounds check, so a text or infix passed here must fit the analysis'
    // arrays. The mask is stored as given and nothing is computed, which lets a test combine
    // pieces and mask freely.
    WORD_ANALYSIS_t a;
    std::strcpy(a.szText, text);
    std::strcpy(a.szInfix, infix);
    a.pPrefix = prefix;
    a.pRoot = root;
    a.pSuffix = suffix;
    a.Type = mask;
    return a;
}

} // namespace

// The counts of forms and roots are taken before the call and compared after it, so a lookup that
// returned the right form but also created a piece would still fail.
TEST(WordAnalysis, AStoredTextGivesItsFormAndMakesNothing)
{
    LEXICON_MEMORY m;
    WORD_ROOT* chat = m.Root("chat", bNoun);
    ASSOCIATION* stored = m.Form("chat", nullptr, chat, nullptr, bNoun.Or(bGenderM));
    const int32_t forms = m.Count(ST_ASSOCIATION);
    const int32_t roots = m.Count(ST_WORD_ROOT);
    WORD_ANALYSIS_t a;
    EXPECT_EQ(WORD_ANALYSIS_t::Analyse(&a, &m.memory, "chat", 0), stored);
    EXPECT_EQ(a.pForm, stored);
    EXPECT_EQ(a.pRoot, chat);
    // The root was made with bNoun alone while the form also has bGenderM, so this equality needs
    // the mask to come from the stored form and not from its root.
    EXPECT_EQ(a.Type.Bits(), stored->Type.Bits());
    EXPECT_EQ(m.Count(ST_ASSOCIATION), forms);
    EXPECT_EQ(m.Count(ST_WORD_ROOT), roots);
    // The index is exact: capitals are another text.
    EXPECT_EQ(LEXICON::FindFormByText(&m.memory, WORD_KEY("Chat").uTextId), nullptr);

    // A separate analysis, so nothing left in the first one can influence the result. Analyse
    // refuses the empty text before any number is made of it, whereas FindKnownWord below turns an
    // empty key into the number 0.
    WORD_ANALYSIS_t empty;
    EXPECT_EQ(WORD_ANALYSIS_t::Analyse(&empty, &m.memory, "", 0), nullptr);
    EXPECT_EQ(WORD_ANALYSIS_t::Analyse(&empty, &m.memory, nullptr, 0), nullptr);
    EXPECT_EQ(m.Count(ST_ASSOCIATION), forms) << "an empty text touches nothing";
}

TEST(WordAnalysis, AFormWhoseTextIsEditedIsFoundByItsNewTextOnly)
{
    LEXICON_MEMORY m;
    WORD_ROOT* chant = m.Root("chant", bVerb);
    // The root covers "chant" and there is no suffix, so the remaining "e" is given as the infix.
    ASSOCIATION* form = m.Form("chante", nullptr, chant, nullptr, bVerb, "e");
    ASSERT_NE(form, nullptr);
    std::strcpy(form->szText, "Chant\xE9");
    // Writing szText alone leaves the ids, the length and the index entry describing the old text.
    // RekeyForm must follow every such edit; it also has to drop the old entry, or "chante" would
    // still lead to this form.
    LEXICON::RekeyForm(form);
    const WORD_KEY key("Chant\xE9");
    // The key is lowered and stripped of accents, so "Chant\xE9" and "chante" have the same one.
    // Only uTextId, taken from the exact text, tells the two spellings apart.
    EXPECT_STREQ(form->szKey, "chante");
    EXPECT_EQ(form->uKeyId, key.uKeyId);
    EXPECT_EQ(form->uTextId, key.uTextId);
    EXPECT_EQ(form->nTextLen, 6);
    EXPECT_EQ(LEXICON::FindFormByText(&m.memory, key.uTextId), form);
    EXPECT_EQ(LEXICON::FindFormByText(&m.memory, WORD_KEY("chante").uTextId), nullptr);
}

TEST(WordAnalysis, ANewSpellingOfTheSamePiecesIsLinkedToTheStoredForm)
{
    LEXICON_MEMORY m;
    WORD_ROOT* chat = m.Root("chat", bNoun);
    ASSOCIATION* stored = m.Form("chat", nullptr, chat, nullptr, bNoun.Or(bGenderM));
    // Same root, no prefix, suffix or infix, and a mask without the stored form's gender: only the
    // capital makes this another text than "chat".
    WORD_ANALYSIS_t a = Analysis("Chat", nullptr, chat, nullptr, bNoun);
    const WORD_KEY key("Chat");
    // With no flag forbidding creation, a form of the same pieces is not returned in place of the
    // new spelling. A second form is made under its own text, and the stored one becomes its
    // source.
    ASSOCIATION* made = WORD_ANALYSIS_t::Complete(&a, &key, 0, 1);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, stored);
    EXPECT_STREQ(made->szText, "Chat");
    EXPECT_EQ(made->uTextId, key.uTextId);
    EXPECT_EQ(made->pRoot, chat);
    EXPECT_GE(made->aSources.IndexOf(stored), 0) << "the stored form is its source";
    EXPECT_EQ(LEXICON::FindFormByText(&m.memory, key.uTextId), made);
    EXPECT_EQ(WORD_ANALYSIS_t::Complete(&a, &key, 0, 1), made) << "completed again, nothing more is made";
}

TEST(WordAnalysis, NumbersGetOneFormEach)
{
    LEXICON_MEMORY m;
    WORD_ANALYSIS_t a;
    ASSOCIATION* twelve = WORD_ANALYSIS_t::Analyse(&a, &m.memory, "12", 0);
    ASSERT_NE(twelve, nullptr);
    EXPECT_STREQ(twelve->szText, "12");
    // A number has both classes, bArticle and bFigure, and is also entered in the memory's list of
    // articles, checked below.
    EXPECT_EQ(twelve->Type.Bits(), bArticle.Or(bFigure).Bits());
    ASSERT_NE(twelve->pRoot, nullptr);
    EXPECT_STREQ(twelve->pRoot->szText, "12");
    EXPECT_EQ(twelve->pRoot->Type.Bits(), 0x800u);
    ASSERT_EQ(m.memory.articles.count, 1);
    EXPECT_EQ(m.memory.articles[0], twelve);
    ASSERT_NE(twelve->cluster, nullptr);
    EXPECT_STREQ(twelve->cluster->name.c_str(), "12") << "a form is named by its text";

    WORD_ANALYSIS_t again;
    // The second request must reach the first form through its text. The counts of one form and
    // one root show that neither piece was duplicated.
    EXPECT_EQ(WORD_ANALYSIS_t::Analyse(&again, &m.memory, "12", 0), twelve);
    EXPECT_EQ(m.Count(ST_ASSOCIATION), 1);
    EXPECT_EQ(m.Count(ST_WORD_ROOT), 1);

    // "007" is the number 7: it and "7" share one form, however often asked.
    WORD_ANALYSIS_t seven;
    // The form is stored under the number's plain writing, not the text asked: "007" gives "7".
    // Together with "12" that makes two forms and two roots, and the two further requests leave
    // both counts at 2.
    ASSOCIATION* sevenForm = WORD_ANALYSIS_t::Analyse(&seven, &m.memory, "007", 0);
    ASSERT_NE(sevenForm, nullptr);
    EXPECT_STREQ(sevenForm->szText, "7");
    EXPECT_EQ(WORD_ANALYSIS_t::Analyse(&seven, &m.memory, "007", 0), sevenForm);
    EXPECT_EQ(WORD_ANALYSIS_t::Analyse(&seven, &m.memory, "7", 0), sevenForm);
    EXPECT_EQ(m.Count(ST_ASSOCIATION), 2);
    EXPECT_EQ(m.Count(ST_WORD_ROOT), 2);

    // Digits only: other texts are no numbers; the empty text is.
    const WORD_KEY letters("7a");
    // "7a" is refused although "7" is already stored, because one character is not a digit. The
    // empty key has no such character, so it passes as a number and gives the form "0"; a caller
    // that does not want this must exclude empty text first.
    const WORD_KEY nothing("");
    EXPECT_EQ(LEXICON::FindKnownWord(&m.memory, &letters), nullptr);
    ASSOCIATION* zero = LEXICON::FindKnownWord(&m.memory, &nothing);
    ASSERT_NE(zero, nullptr);
    EXPECT_STREQ(zero->szText, "0");
}

TEST(WordAnalysis, NewFormsTakeANumberAndAClass)
{
    LEXICON_MEMORY m;
    WORD_ROOT* root = m.Root("mot");
    struct {
        const char* name;
        WORD_FLAGS_t mask;
        // The whole mask expected after creation. The number is decided on the mask as asked,
        // before the default noun is added: bPers2 alone becomes bPers2 with bNoun but gets no
        // bQtyOne, while bNoun with bPers3 does. When singular and plural persons are both
        // present, the singular wins.
        WORD_FLAGS_t expected;
    } cases[] = {
        {"noun of the third person is singular", bNoun.Or(bPers3), bNoun.Or(bPers3).Or(bQtyOne)},
        {"pronoun of the third plural is plural", bPronoun.Or(bPers3P), bPronoun.Or(bPers3P).Or(bQtyMul)},
        {"a verb takes no number", bVerb.Or(bPers3), bVerb.Or(bPers3)},
        {"singular persons come first", bAdjective.Or(bPers1).Or(bPers1P), bAdjective.Or(bPers1).Or(bPers1P).Or(bQtyOne)},
        {"no class gives a noun", {}, bNoun},
        {"a figure is a class", bFigure, bFigure},
        {"persons without class: a noun, no number", bPers2, bPers2.Or(bNoun)},
    };
    // Every case uses the same text, root and absent suffix. The exact comparison therefore also
    // fails if a mask picks up bits from a form made by an earlier case.
    for (const auto& c : cases) {
        ASSOCIATION* form = m.Form("mots", nullptr, root, nullptr, c.mask);
        ASSERT_NE(form, nullptr) << c.name;
        EXPECT_EQ(form->Type.Bits(), c.expected.Bits()) << c.name << std::hex << " got " << form->Type.Bits();
    }
    // No mask above has bArticle, and bFigure alone does not put a form in the list. The form of
    // "12" in the previous test entered it with both classes.
    EXPECT_EQ(m.memory.articles.count, 0);
}

TEST(WordAnalysis, FindFormPrefersTheWish)
{
    LEXICON_MEMORY m;
    WORD_ROOT* root = m.Root("chat");
    WORD_SUFFIX* e = m.Suffix("e");
    ASSOCIATION* masculine = m.Form("chat", nullptr, root, nullptr, bNoun.Or(bGenderM));
    ASSOCIATION* feminine = m.Form("chatt", nullptr, root, nullptr, bNoun.Or(bGenderF));
    // This form also satisfies the feminine wish, but its suffix makes it a different set of
    // pieces, so a search without suffix must not return it.
    m.Form("chatte", nullptr, root, e, bNoun.Or(bGenderF));
    EXPECT_EQ(LEXICON::FindForm(nullptr, root, nullptr, nullptr, bNoun.Or(bGenderF)), feminine)
        << "a later feminine noun before an earlier masculine one";
    // An empty infix and a null one mean the same to the search: both find forms stored without
    // infix.
    EXPECT_EQ(LEXICON::FindForm(nullptr, root, "", nullptr, bNoun.Or(bGenderM)), masculine);
    WORD_ROOT* other = m.Root("lion");
    ASSOCIATION* only = m.Form("lion", nullptr, other, nullptr, bNoun.Or(bGenderM));
    EXPECT_EQ(LEXICON::FindForm(nullptr, other, nullptr, nullptr, bNoun.Or(bGenderF)), only)
        << "no form holds the wish: the first with the pieces";
    EXPECT_TRUE(only->Type.Shares(bNoun));
    // This lookup writes to what it finds. The form was a masculine noun; asked for bAdjective
    // with bQtyMul, it gains the adjective class and keeps its noun class, while the plural is not
    // copied. Callers must expect a found form's mask to grow.
    ASSOCIATION* taken = LEXICON::FindForm(nullptr, other, nullptr, nullptr, bAdjective.Or(bQtyMul));
    EXPECT_EQ(taken, only);
    EXPECT_TRUE(only->Type.Shares(bAdjective)) << "the form takes the asked categories";
    EXPECT_FALSE(only->Type.Shares(bQtyMul)) << "and nothing else";
    EXPECT_EQ(LEXICON::FindForm(nullptr, other, "x", nullptr, {}), nullptr) << "another infix";
    EXPECT_EQ(LEXICON::FindForm(nullptr, nullptr, nullptr, nullptr, {}), nullptr);
    const WORD_KEY lion("lion");
    // Creation is only the fallback: with the text and pieces already stored, the existing form
    // comes back.
    EXPECT_EQ(LEXICON::FindOrCreateForm(&lion, nullptr, other, nullptr, nullptr, bNoun, 0), only);
}

TEST(WordAnalysis, AccentsOrCapitalsInTheEndingAreFlagged)
{
    LEXICON_MEMORY m;
    WORD_ROOT* root = m.Root("not");
    struct {
        const char* text;
        const char* suffix;
        // The exact value of uFlags, so any other flag set on a new form fails too. The ending is
        // what follows the root's letters: with root "not", the fourth character decides. "notE"
        // is flagged for its capital, and "not\xE9" is flagged even though its suffix is itself
        // written with the accent.
        uint32_t flags;
    } cases[] = {
        {"not\xE9", "\xE9", ASSOCIATION::kAccentedEnding},
        {"note", "e", 0},
        {"notE", "e", ASSOCIATION::kAccentedEnding},
        {"Note", "e", 0}, // the capital is in the root's stretch
    };
    for (const auto& c : cases) {
        WORD_SUFFIX* suffix = m.Suffix(c.suffix);
        ASSERT_NE(suffix, nullptr) << c.text;
        ASSOCIATION* form = m.Form(c.text, nullptr, root, suffix, bVerb);
        ASSERT_NE(form, nullptr) << c.text;
        EXPECT_EQ(form->uFlags, c.flags) << c.text;
        EXPECT_EQ(form->nTextLen, std::strlen(c.text)) << c.text;
    }
}

TEST(WordAnalysis, ExtractInfixBetweenRootAndSuffix)
{
    LEXICON_MEMORY m;
    WORD_ROOT* tou = m.Root("tou");
    WORD_ROOT* appel = m.Root("appel");
    WORD_SUFFIX* ent = m.Suffix("ent");
    WORD_SUFFIX* ons = m.Suffix("ons");
    WORD_PREFIX* r = m.Prefix("r");
    struct {
        const char* name;
        const char* word;
        WORD_PREFIX* prefix;
        WORD_ROOT* root;
        WORD_SUFFIX* suffix;
        // The infix is what remains between the root and the suffix: "rappellent" is r, appel, l,
        // ent, which leaves "l". If the root is not in the word, or the suffix does not follow it,
        // the result is empty rather than the unexplained rest, as with "appellerai" and "ons".
        const char* expected;
    } cases[] = {
        {"letter after the root", "tout", nullptr, tou, nullptr, "t"},
        {"capitals are lowered", "TOUT", nullptr, tou, nullptr, "t"},
        {"between root and suffix", "appellent", nullptr, appel, ent, "l"},
        {"with a prefix", "rappellent", r, appel, ent, "l"},
        {"pieces cover the word", "appelons", nullptr, appel, ons, ""},
        {"root absent", "chant", nullptr, tou, nullptr, ""},
        {"suffix absent after the root", "appellerai", nullptr, appel, ons, ""},
        {"cut to nine letters", "touabcdefghijkl", nullptr, tou, nullptr, "abcdefghi"},
    };
    for (const auto& c : cases) {
        // The buffer starts with other text, so the cases expecting an empty infix prove that the
        // function writes the terminator even when it finds nothing. Ten bytes hold nine letters
        // and the terminator.
        char out[10] = "junk";
        const int32_t n = LEXICON::ExtractInfix(c.word, c.prefix, c.root, c.suffix, out, sizeof out);
        EXPECT_STREQ(out, c.expected) << c.name;
        // The returned length is that of the text written, not of the full infix: twelve letters
        // follow "tou" in the last case, and 9 is returned.
        EXPECT_EQ(n, static_cast<int32_t>(std::strlen(c.expected))) << c.name;
    }
}

TEST(WordAnalysis, CompleteWithoutCreationFindsOrBorrows)
{
    LEXICON_MEMORY m;
    WORD_ROOT* chant = m.Root("chant", bVerb.Or(bGroup1));
    WORD_SUFFIX* ons = m.Suffix("ons", bVerb.Or(bPresentInd).Or(bPers1P));
    WORD_SUFFIX* er = m.Suffix("er", bVerb.Or(bInfinitive).Or(bGroup1));
    ASSOCIATION* infinitive = m.Form("chanter", nullptr, chant, er, bVerb.Or(bInfinitive).Or(bGroup1));
    // The tense and person make this mask a conjugated one, which is what the two creation flags
    // distinguish.
    const WORD_FLAGS_t conjugated = bVerb.Or(bPresentInd).Or(bPers1P);
    const int32_t forms = m.Count(ST_ASSOCIATION);

    // No form of these pieces, creation of conjugated forms forbidden: a
    // similar form stands in, and says so.
    WORD_ANALYSIS_t a = Analysis("chantons", nullptr, chant, ons, conjugated);
    const WORD_KEY key("chantons");
    // "chanter" has the same root but another suffix, so it can only stand in for "chantons". The
    // flag set on the analysis is how a caller tells such a substitute from a form of the very
    // pieces asked.
    EXPECT_EQ(WORD_ANALYSIS_t::Complete(&a, &key, WORD_ANALYSIS_t::kNoConjugatedForm, 1), infinitive);
    EXPECT_EQ(a.uFlags & WORD_ANALYSIS_t::kFoundBySimilarity, WORD_ANALYSIS_t::kFoundBySimilarity);
    EXPECT_EQ(m.Count(ST_ASSOCIATION), forms);

    // A form of the same pieces is taken as it is.
    ASSOCIATION* same = m.Form("chantOns", nullptr, chant, ons, conjugated);
    WORD_ANALYSIS_t b = Analysis("chantons", nullptr, chant, ons, conjugated);
    // The stored text is "chantOns", yet with creation forbidden matching pieces are enough, and
    // the similarity flag stays clear. With creation allowed, a different spelling would get a
    // form of its own.
    EXPECT_EQ(WORD_ANALYSIS_t::Complete(&b, &key, WORD_ANALYSIS_t::kNoConjugatedForm, 1), same);
    EXPECT_EQ(b.uFlags & WORD_ANALYSIS_t::kFoundBySimilarity, 0u);

    // Nothing similar: null, and still nothing made.
    WORD_ROOT* lone = m.Root("seul", bVerb);
    WORD_ANALYSIS_t c = Analysis("seulons", nullptr, lone, ons, conjugated);
    EXPECT_EQ(WORD_ANALYSIS_t::Complete(&c, &key, WORD_ANALYSIS_t::kNoConjugatedForm, 1), nullptr);
    // The other flag forbids everything but conjugated forms.
    WORD_ANALYSIS_t d = Analysis("seul", nullptr, lone, nullptr, bNoun);
    const WORD_KEY seul("seul");
    EXPECT_EQ(WORD_ANALYSIS_t::Complete(&d, &seul, WORD_ANALYSIS_t::kNoOtherForm, 1), nullptr);
    // The one additional form is "chantOns", made directly by this test; none of the calls to
    // Complete has added any so far.
    EXPECT_EQ(m.Count(ST_ASSOCIATION), forms + 1);
    WORD_ANALYSIS_t e = Analysis("seulons", nullptr, lone, ons, conjugated);
    const WORD_KEY seulons("seulons");
    // The same flag that refused the noun just above lets this mask through, because it has a
    // tense and a person.
    ASSOCIATION* made = WORD_ANALYSIS_t::Complete(&e, &seulons, WORD_ANALYSIS_t::kNoOtherForm, 1);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->szText, "seulons");
}

TEST(WordAnalysis, ComputeTypeFollowsTheVerbOrTheClassPath)
{
    LEXICON_MEMORY m;
    const WORD_FLAGS_t verbRoot = bVerb.Or(bGroup1).Or(bAuxBe);
    WORD_ROOT* chant = m.Root("chant", verbRoot);
    WORD_ROOT* attend = m.Root("attend", bVerb.Or(bGroup3));
    WORD_ROOT* grand = m.Root("grand", bNoun.Or(bAdjective).Or(bGenderM).Or(bVerb));
    WORD_ROOT* bare = m.Root("zzz");
    // The suffix has a group and the group-suffix bit besides its tense and person. Neither
    // reaches the type computed in the first case, which keeps only bPresentInd and bPers1P from
    // the suffix.
    WORD_SUFFIX* ons = m.Suffix("ons", bVerb.Or(bPresentInd).Or(bPers1P).Or(bGroup1).Or(kVerbGroupSuffixBit));
    WORD_SUFFIX* eur = m.Suffix("eur", bNoun.Or(bGenderM).Or(bVerb));
    WORD_SUFFIX* ette = m.Suffix("ette", bNoun.Or(bGenderF));
    struct {
        const char* name;
        WORD_ROOT* root;
        WORD_SUFFIX* suffix;
        const char* infix;
        uint32_t flags;
        // Non-zero sends the pieces down the verb path whatever their classes. "grand" with "eur"
        // shows the difference: unforced, the bits they share without the verb give a masculine
        // noun; forced, the result is bVerb alone.
        int32_t force;
        // A proposed mask replaces the suffix's tense and person but not the root's verb features:
        // bFutureInd and bPers3 stay, bGroup2 gives way to the root's bGroup1, bPronomVerb is
        // dropped and bAuxBe is added.
        WORD_FLAGS_t proposed;
        WORD_FLAGS_t expected;
    } cases[] = {
        {"verb with a suffix: the root's verb features and the suffix's tense and person", chant, ons, "", 0, 0, {},
         bVerb.Or(bAuxBe).Or(bPresentInd).Or(bPers1P)},
        {"a proposed mask keeps its tense and takes the root's group and verb features", chant, ons, "", 0, 0,
         bVerb.Or(bFutureInd).Or(bPers3).Or(bGroup2).Or(bPronomVerb), bVerb.Or(bFutureInd).Or(bPers3).Or(bGroup1).Or(bAuxBe)},
        {"a d stem without suffix takes the verb path", attend, nullptr, "", 0, 0, {}, bVerb},
        {"but not with an infix", attend, nullptr, "u", 0, 0, {}, bVerb.Or(bGroup3)},
        {"classes other than verb without a matching infinitive: the class path", grand, eur, "", 0, 0, {},
         bNoun.Or(bGenderM)},
        {"forced onto the verb path", grand, eur, "", 0, 1, {}, bVerb},
        {"a plural mark leaves the nominal classes", grand, nullptr, "", WORD_ANALYSIS_t::kPluralSetAside, 0, {},
         bNoun.Or(bGenderM)},
        {"no shared bit: the suffix's mask", bare, ette, "", 0, 0, {}, bNoun.Or(bGenderF)},
    };
    for (const auto& c : cases) {
        // The text is a filler and the mask starts empty, so the results come from the pieces, the
        // infix, the flags and the two arguments.
        WORD_ANALYSIS_t a = Analysis("x", nullptr, c.root, c.suffix, {}, c.infix);
        a.uFlags = c.flags;
        const WORD_FLAGS_t type = WORD_ANALYSIS_t::ComputeType(&a, c.force, c.proposed);
        EXPECT_EQ(type.Bits(), c.expected.Bits()) << c.name << std::hex << " got " << type.Bits();
        // The computed mask is both returned and stored in the analysis, so a caller can use
        // either.
        EXPECT_EQ(a.Type.Bits(), type.Bits()) << c.name;
    }
    WORD_ANALYSIS_t none;
    // The missing root takes precedence over everything else: neither the forced verb path nor the
    // proposed bVerb gives a type.
    EXPECT_TRUE(WORD_ANALYSIS_t::ComputeType(&none, 1, bVerb).IsEmpty()) << "no root, no mask";
}

TEST(WordAnalysis, CompatibleInfinitives)
{
    LEXICON_MEMORY m;
    const WORD_FLAGS_t infinitive = bVerb.Or(bInfinitive);
    WORD_ROOT* ven = m.Root("ven", bVerb.Or(bGroup3));
    WORD_ROOT* vien = m.Root("vien", bVerb.Or(bGroup3));
    // The first argument is the parent. "venir" is stored on "ven" only, so an analysis on "vien"
    // can reach it only through this link.
    WORD_ROOT::SetParent(ven, vien);
    WORD_SUFFIX* ir = m.Suffix("ir", infinitive.Or(bGroup2).Or(bGroup3));
    WORD_SUFFIX* s = m.Suffix("s", bVerb.Or(bGroup3));
    WORD_SUFFIX* er = m.Suffix("er", infinitive.Or(bGroup1));
    WORD_SUFFIX* ons = m.Suffix("ons", bVerb.Or(bGroup1));
    WORD_PREFIX* re = m.Prefix("re");
    // The one infinitive stored while the table runs. It is of group 3 and has no prefix, so "s"
    // agrees with it by group, "ons" of group 1 does not, and "ir" agrees as its own suffix.
    m.Form("venir", nullptr, ven, ir, infinitive.Or(bGroup3));
    struct {
        const char* name;
        WORD_PREFIX* prefix;
        WORD_ROOT* root;
        WORD_SUFFIX* suffix;
        bool expected;
    } cases[] = {
        {"the parent's infinitive shares the suffix's group", nullptr, vien, s, true},
        {"no infinitive shares group 1", nullptr, vien, ons, false},
        {"the same suffix as the infinitive", nullptr, ven, ir, true},
        {"without suffix: group 3 of the root", nullptr, vien, nullptr, true},
        {"a prefix no infinitive has", re, vien, ons, false},
        {"a root without infinitives", nullptr, m.Root("chant", bVerb.Or(bGroup1)), er, false},
    };
    for (const auto& c : cases) {
        WORD_ANALYSIS_t a = Analysis("x", c.prefix, c.root, c.suffix, {});
        EXPECT_EQ(WORD_ANALYSIS_t::HasCompatibleInfinitive(&a, c.root), c.expected) << c.name;
    }
    // Prefixes: the same prefix, or a longer one on an infinitive with a prefix.
    WORD_ROOT* tenir = m.Root("ten", bVerb.Or(bGroup3));
    // "ons" is of group 1 and this infinitive of group 3, so the suffix cannot make them agree, as
    // the table showed for "vien". A true result below therefore comes from the prefix alone.
    m.Form("retenir", re, tenir, ir, infinitive.Or(bGroup3));
    WORD_ANALYSIS_t same = Analysis("x", re, tenir, ons, {});
    EXPECT_TRUE(WORD_ANALYSIS_t::HasCompatibleInfinitive(&same, tenir));
    WORD_PREFIX* d = m.Prefix("d");
    // Only the lengths are compared here, not the letters: "d" has one letter and "re" two, so the
    // infinitive is accepted although the prefixes differ.
    WORD_ANALYSIS_t shorter = Analysis("x", d, tenir, ons, {});
    EXPECT_TRUE(WORD_ANALYSIS_t::HasCompatibleInfinitive(&shorter, tenir)) << "re is at least as long as d";
    WORD_PREFIX* longer = m.Prefix("pre");
    // Three letters against the two of "re": the prefix no longer helps, and the groups still
    // differ, so nothing makes the infinitive compatible.
    WORD_ANALYSIS_t other = Analysis("x", longer, tenir, ons, {});
    EXPECT_FALSE(WORD_ANALYSIS_t::HasCompatibleInfinitive(&other, tenir));
}
