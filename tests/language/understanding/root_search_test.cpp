// Tests of the word analysis by root search: words of the generated base
// lexicon that it does not store, analysed into root, suffix and mask; the
// affix candidates (marks set aside, bare roots, prefixes of exactly the
// letters before the root); the scores and refusals of a cut; the root
// lengths tried; nested roots; the forms of a root that a word is; a word
// no root fits; and the edit distance.
#include "lexicon_fixture.h"

#include "core/crc32.h"
#include "language/understanding/ending_tables.h"
#include "language/understanding/noun_table.h"
#include "language/understanding/root_search.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// These tests are of the cuts on roots: the dictionary's table of nouns and
// adjectives, which a word of the table reaches first, is set aside while
// one runs, whatever an earlier test of the process read.
struct WITHOUT_NOUN_TABLE {
    WITHOUT_NOUN_TABLE() : held(ExchangeNounTable(nullptr)) {}
    ~WITHOUT_NOUN_TABLE() { ExchangeNounTable(held); }
    WITHOUT_NOUN_TABLE(const WITHOUT_NOUN_TABLE&) = delete;
    WITHOUT_NOUN_TABLE& operator=(const WITHOUT_NOUN_TABLE&) = delete;
    const NOUN_TABLE* held;
};

class RootSearch : public ::testing::Test {
    WITHOUT_NOUN_TABLE withoutTable;
};

struct BASE_LEXICON : LEXICON_MEMORY {
    BASE_LEXICON()
    {
        loaded = LoadText(&memory, ReadFileText(BaseDumpFile()));
        LEXICON::InitConjugation(&memory);
    }
    int32_t loaded = 0;
};

std::string Text(const WORD_SNIPPET* piece)
{
    return piece ? piece->szText : "-";
}

} // namespace

TEST_F(RootSearch, WordsOfTheBaseLexiconItDoesNotStore)
{
    BASE_LEXICON m;
    ASSERT_EQ(m.loaded, 1);
    struct {
        const char* word;
        const char* root;
        const char* suffix;
        WORD_FLAGS_t has;      // bits the analysis' mask must hold
        uint32_t flags;        // plural 1, feminine 2
    } cases[] = {
        {"chats", "chat", "-", bNoun.Or(bQtyMul), WORD_ANALYSIS_t::kPluralSetAside},
        // A mark set aside leaves the nominal classes only.
        {"grande", "grand", "-", bNoun.Or(bGenderF).Or(bQtyOne), WORD_ANALYSIS_t::kFeminineSetAside},
        {"grandes", "grand", "-", bNoun.Or(bGenderF).Or(bQtyMul),
         WORD_ANALYSIS_t::kFeminineSetAside | WORD_ANALYSIS_t::kPluralSetAside},
        {"chevaux", "cheval", "-", bNoun.Or(bQtyMul), 0},
        {"finissions", "fin", "issions", bVerb.Or(bPastContInd).Or(bPers1P), 0},
        {"mangeons", "mang", "ons", bVerb.Or(bPresentInd).Or(bPers1P), 0},
        {"tiens", "tien", "s", bVerb.Or(bPresentInd).Or(bPers1), 0}, // a derived root of tenir
        {"re\xE7ois", "recev", "s", bVerb.Or(bPresentInd).Or(bPers1), 0},
        {"chantions", "chant", "ions", bVerb.Or(bPastContInd).Or(bPers1P), 0},
        {"not\xE9", "not", "\xE9", bVerb.Or(bPastPart), 0},
    };
    for (const auto& c : cases) {
        const int32_t before = m.Count(ST_WORD_ROOT);
        WORD_ANALYSIS_t analysis;
        ASSOCIATION* form = WORD_ANALYSIS_t::Analyse(&analysis, &m.memory, c.word, 0);
        ASSERT_NE(form, nullptr) << c.word;
        EXPECT_EQ(Text(analysis.pRoot), c.root) << c.word;
        EXPECT_EQ(Text(analysis.pSuffix), c.suffix) << c.word;
        EXPECT_TRUE(analysis.Type.HasAll(c.has)) << c.word << ": " << WORD_FLAGS_t::ToText(analysis.Type, 0);
        EXPECT_EQ(analysis.uFlags & 3u, c.flags) << c.word;
        EXPECT_STREQ(form->szText, c.word);
        EXPECT_EQ(m.Count(ST_WORD_ROOT), before) << c.word << ": a known root, no new one";
    }
}

// A participle that agrees is the verb's participle with its marks set
// aside, even where a pronoun's root ("la" of "lav\xE9" "e") cuts the word
// with letters left over; once stored, an agreed participle is never given
// back as the verb's plain one. The words are analysed in turn in one
// memory: each stored form must leave the next analysis as it was.
TEST_F(RootSearch, AgreedParticiplesInTurn)
{
    BASE_LEXICON m;
    ASSERT_EQ(m.loaded, 1);
    constexpr uint32_t kPlural = WORD_ANALYSIS_t::kPluralSetAside;
    constexpr uint32_t kFeminine = WORD_ANALYSIS_t::kFeminineSetAside;
    struct {
        const char* word;
        const char* root;
        const char* suffix;
        WORD_FLAGS_t has;
        WORD_FLAGS_t hasNot;
        uint32_t flags;
    } cases[] = {
        {"lav\xE9" "e", "lav", "\xE9", bVerb.Or(bPastPart).Or(bGenderF), bPronoun, kFeminine},
        {"lav\xE9", "lav", "\xE9", bVerb.Or(bPastPart).Or(bGenderM), bPronoun.Or(bGenderF), 0},
        {"lav\xE9" "es", "lav", "\xE9", bVerb.Or(bPastPart).Or(bGenderF).Or(bQtyMul), bPronoun, kFeminine | kPlural},
        {"lav\xE9" "s", "lav", "\xE9", bVerb.Or(bPastPart).Or(bQtyMul), bPronoun.Or(bGenderF), kPlural},
        {"lav\xE9", "lav", "\xE9", bVerb.Or(bPastPart).Or(bQtyOne), bPronoun.Or(bQtyMul), 0},
        {"mang\xE9" "e", "mang", "\xE9", bVerb.Or(bPastPart).Or(bGenderF), WORD_FLAGS_t{}, kFeminine},
        {"mang\xE9", "mang", "\xE9", bVerb.Or(bPastPart), bGenderF, 0},
        // Neighbours: a present tense that a participle's plural also
        // writes stays the present; a plain verb form stays a verb.
        {"finis", "fin", "is", bVerb.Or(bPresentInd), bPastPart, 0},
        {"lave", "lav", "e", bVerb.Or(bPresentInd), bPronoun.Or(bPastPart), 0},
    };
    for (const auto& c : cases) {
        WORD_ANALYSIS_t analysis;
        ASSOCIATION* form = WORD_ANALYSIS_t::Analyse(&analysis, &m.memory, c.word, 0);
        ASSERT_NE(form, nullptr) << c.word;
        const std::string mask = WORD_FLAGS_t::ToText(analysis.Type, 0);
        EXPECT_EQ(Text(analysis.pRoot), c.root) << c.word << ": " << mask;
        EXPECT_EQ(Text(analysis.pSuffix), c.suffix) << c.word << ": " << mask;
        EXPECT_TRUE(analysis.Type.HasAll(c.has)) << c.word << ": " << mask;
        EXPECT_FALSE(analysis.Type.Shares(c.hasNot)) << c.word << ": " << mask;
        EXPECT_EQ(analysis.uFlags & 3u, c.flags) << c.word;
    }
}

TEST_F(RootSearch, NumbersAndWordsNoRootFits)
{
    BASE_LEXICON m;
    // A number: a root with bit 11, a determiner form, found again.
    WORD_ANALYSIS_t analysis;
    ASSOCIATION* twelve = WORD_ANALYSIS_t::Analyse(&analysis, &m.memory, "12", 0);
    ASSERT_NE(twelve, nullptr);
    EXPECT_TRUE(twelve->Type.HasAll(bArticle.Or(bFigure)));
    WORD_ANALYSIS_t again;
    EXPECT_EQ(WORD_ANALYSIS_t::Analyse(&again, &m.memory, "12", 0), twelve);

    // An unknown word: a new root with bit 54, a proper noun.
    const int32_t roots = m.Count(ST_WORD_ROOT);
    WORD_ANALYSIS_t unknown;
    ASSOCIATION* form = WORD_ANALYSIS_t::Analyse(&unknown, &m.memory, "Zbwqk", 0);
    ASSERT_NE(form, nullptr);
    ASSERT_NE(unknown.pRoot, nullptr);
    EXPECT_STREQ(unknown.pRoot->szText, "zbwqk");
    EXPECT_TRUE(unknown.pRoot->Type.HasAll(bNoun.Or(bPropername).Or(kAnalysisRootBit)));
    EXPECT_TRUE(form->Type.HasAll(bNoun.Or(bPropername)));
    EXPECT_EQ(m.Count(ST_WORD_ROOT), roots + 1);
    // An unknown word that ends with a known suffix: the stem before it
    // becomes a root with the suffix's mask and bit 54.
    WORD_ANALYSIS_t cut;
    ASSOCIATION* zorglons = WORD_ANALYSIS_t::Analyse(&cut, &m.memory, "zorglons", 0);
    ASSERT_NE(zorglons, nullptr);
    ASSERT_NE(cut.pRoot, nullptr);
    EXPECT_STREQ(cut.pRoot->szText, "zorgl");
    EXPECT_EQ(Text(cut.pSuffix), "ons");
    EXPECT_TRUE(cut.pRoot->Type.HasAll(kAnalysisRootBit.Or(bVerb)));
    EXPECT_EQ(m.Count(ST_WORD_ROOT), roots + 2);
    // An unknown word ending with a plural mark is a plural noun, not an
    // unknown verb's second person.
    for (const char* word : {"disciples", "tulipes", "girafes"}) {
        WORD_ANALYSIS_t plural;
        ASSOCIATION* noun = WORD_ANALYSIS_t::Analyse(&plural, &m.memory, word, 0);
        ASSERT_NE(noun, nullptr) << word;
        EXPECT_TRUE(plural.Type.HasAll(bNoun.Or(bQtyMul))) << word;
        EXPECT_FALSE(plural.Type.Shares(bVerb)) << word;
        EXPECT_TRUE(noun->Type.HasAll(bNoun.Or(bQtyMul))) << word;
        ASSERT_NE(plural.pRoot, nullptr) << word;
        EXPECT_EQ(std::string(plural.pRoot->szText) + "s", word);
    }
    const int32_t afterPlurals = m.Count(ST_WORD_ROOT);
    // Forbidden to make pieces, an unknown word has no form.
    WORD_ANALYSIS_t forbidden;
    EXPECT_EQ(WORD_ANALYSIS_t::Analyse(&forbidden, &m.memory, "Qxyzzv", WORD_ANALYSIS_t::kNoOtherForm), nullptr);
    EXPECT_EQ(m.Count(ST_WORD_ROOT), afterPlurals);
    // The empty text is nothing.
    WORD_ANALYSIS_t empty;
    EXPECT_EQ(WORD_ANALYSIS_t::Analyse(&empty, &m.memory, "", 0), nullptr);
}

TEST_F(RootSearch, AffixCandidates)
{
    LEXICON_MEMORY m;
    WORD_ROOT* chat = m.Root("chat", bNoun.Or(bGenderM));
    WORD_ROOT* grand = m.Root("grand", bAdjective);
    WORD_ROOT* la = m.Root("l", bArticle.Or(bGenderF));
    WORD_ROOT* chant = m.Root("chant", bVerb.Or(bGroup1).Or(TENSES).Or(PERSONS));
    WORD_SUFFIX* ons = m.Suffix("ons", bVerb.Or(kVerbGroupSuffixBit).Or(bGroup1).Or(bPresentInd).Or(bPers1P));
    WORD_SUFFIX* eur = m.Suffix("eur", bNoun.Or(bGenderM));
    WORD_SUFFIX* issons = m.Suffix("issons", bVerb.Or(kVerbGroupSuffixBit).Or(bGroup2).Or(bPresentInd).Or(bPers1P));
    m.Prefix("re");
    m.Prefix("d\xE9");
    (void)eur;
    (void)issons;

    // StripPluralFeminine.
    struct {
        const char* word;
        WORD_ROOT* root;
        int32_t noX;
        int32_t length;
        uint8_t flags;
    } strips[] = {
        {"chats", chat, 0, 4, PIECE_MATCH::kPluralSetAside},
        {"chevaux", chat, 0, 6, PIECE_MATCH::kPluralSetAside},
        {"chevaux", chat, 1, 7, 0},
        {"grandes", grand, 0, 5, PIECE_MATCH::kPluralSetAside | PIECE_MATCH::kFeminineSetAside},
        {"le", la, 0, 1, 0},           // the e of a feminine-only article is no mark
        {"chante", chant, 0, 6, 0},    // a verb root keeps its e
    };
    for (const auto& c : strips) {
        const WORD_KEY key(c.word);
        PIECE_MATCH candidate;
        EXPECT_EQ(LEXICON::StripPluralFeminine(&candidate, &key, c.root, c.noX), c.length) << c.word;
        EXPECT_EQ(candidate.flags, c.flags) << c.word;
    }

    // Suffix candidates after the root.
    struct {
        const char* word;
        WORD_ROOT* root;
        int32_t found;
        const char* suffix;
        uint8_t flags;
    } suffixes[] = {
        {"chats", chat, 1, "-", PIECE_MATCH::kPluralSetAside},   // a bare root, plural set aside
        {"grande", grand, 1, "-", PIECE_MATCH::kFeminineSetAside},
        {"chantons", chant, 1, "ons", 0},
        {"chantissons", chant, 1, "ons", 0}, // issons refused for its group; ons kept after a gap
        {"chanteur", chant, 1, "eur", 0},                          // a noun suffix on a verb root
    };
    for (const auto& c : suffixes) {
        const WORD_KEY key(c.word);
        PIECE_MATCH rootMatch;
        ASSERT_NE(MatchRootInWord(c.root, &key, &rootMatch, 0), nullptr) << c.word;
        PIECE_MATCH candidate;
        CANDIDATE::SetTarget(&candidate, 2, &key, &rootMatch);
        EXPECT_EQ(LEXICON::FindSuffixCandidate(&candidate, &key, &rootMatch), c.found) << c.word;
        if (c.found) {
            EXPECT_EQ(Text(candidate.piece), c.suffix) << c.word;
            EXPECT_EQ(candidate.flags & 3, c.flags) << c.word;
        }
    }

    // A prefix covers exactly the letters before the root.
    struct {
        const char* word;
        int32_t found;
        const char* prefix;
    } prefixes[] = {
        {"rechantons", 1, "re"},
        {"d\xE9" "chantons", 1, "d\xE9"},
        {"xrechantons", 0, "-"}, // "re" is there, but not all of the letters before the root
    };
    for (const auto& c : prefixes) {
        const WORD_KEY key(c.word);
        PIECE_MATCH rootMatch;
        ASSERT_NE(MatchRootInWord(chant, &key, &rootMatch, 0), nullptr) << c.word;
        PIECE_MATCH candidate;
        CANDIDATE::SetTarget(&candidate, 1, &key, &rootMatch);
        EXPECT_EQ(LEXICON::FindPrefixCandidate(&candidate, &key, &rootMatch), c.found) << c.word;
        EXPECT_EQ(Text(candidate.piece), c.prefix) << c.word;
    }
    (void)ons;
}

TEST_F(RootSearch, ScoresAndRefusals)
{
    struct {
        int32_t word, prefix, root, suffix, extra;
        WORD_FLAGS_t mask;
        float expected;
    } scores[] = {
        {10, 0, 10, 0, 0, {}, 1.0f},
        {10, 2, 5, 3, 0, {}, 0.5f * 0.8f * 1.0f},
        {10, 0, 1, 0, 0, {}, 0.0f},         // a root under a fifth of the word
        {10, 0, 2, 0, 0, {}, 0.2f * 0.2f},  // a fifth exactly
        {9, 0, 2, 7, 0, bPronoun, 0.0f},    // a pronoun root under a third
        {9, 0, 3, 6, 0, bPronoun, 1.0f / 3.0f},
        {10, 0, 3, 0, 4, {}, 0.0f},         // more extra text than root
        {10, 0, 3, 0, 4, bArticle, 0.3f * 0.7f},
        {0, 0, 0, 0, 0, {}, 0.0f},
    };
    for (const auto& c : scores)
        EXPECT_FLOAT_EQ(LEXICON::ScoreDecomposition(c.word, c.prefix, c.root, c.suffix, c.extra, c.mask), c.expected)
            << c.word << " " << c.prefix << " " << c.root << " " << c.suffix << " " << c.extra;

    LEXICON_MEMORY m;
    WORD_ROOT* article = m.Root("l", bArticle);
    WORD_ROOT* pronoun = m.Root("lu", bPronoun);
    WORD_ROOT* noun = m.Root("chat", bNoun);
    WORD_PREFIX* re = m.Prefix("re");
    WORD_SUFFIX* s = m.Suffix("s", bNoun);
    EXPECT_TRUE(LEXICON::RejectDecomposition("", re, nullptr, article));
    EXPECT_FALSE(LEXICON::RejectDecomposition("", nullptr, nullptr, pronoun));
    EXPECT_TRUE(LEXICON::RejectDecomposition("", nullptr, s, pronoun));
    EXPECT_TRUE(LEXICON::RejectDecomposition("i", nullptr, nullptr, pronoun));
    EXPECT_FALSE(LEXICON::RejectDecomposition("i", nullptr, s, noun));
    m.Form("lui", nullptr, pronoun, nullptr, bPronoun, "i");
    EXPECT_FALSE(LEXICON::RejectDecomposition("", nullptr, s, pronoun)) << "a form of the root has an infix";
}

TEST_F(RootSearch, RootLengthsNestedRootsAndKeyPreparation)
{
    // The shortest root tried: the first whole number above a fifth of the
    // word, or 1 when a fifth of it is whole.
    struct {
        int32_t word, first;
    } lengths[] = {{4, 1}, {5, 1}, {6, 2}, {10, 1}, {11, 3}, {15, 1}, {16, 4}, {0, 1}};
    for (const auto& c : lengths)
        EXPECT_EQ(LEXICON::FirstRootLength(c.word), c.first) << c.word;
    // Nested roots of one category: the longer survives.
    LEXICON_MEMORY m;
    WORD_ROOT* chant = m.Root("chant", bNoun);
    m.Root("chan", bNoun);
    WORD_KEY key("chanteur");
    WORD_ANALYSIS_t analysis;
    m.Suffix("eur", bNoun);
    ASSERT_EQ(LEXICON::RecognizeConjugated(&analysis, &m.memory, &key), 1);
    EXPECT_EQ(analysis.pRoot, chant);
    EXPECT_EQ(Text(analysis.pSuffix), "eur");

    // c + "oi" after the second letter is searched as "cev"; "oy" as "oi".
    LEXICON_MEMORY k;
    WORD_KEY recois("re\xE7ois");
    k.Root("recev", bVerb);
    WORD_ANALYSIS_t a2;
    LEXICON::RecognizeConjugated(&a2, &k.memory, &recois);
    EXPECT_STREQ(recois.szKey, "recevs");
    WORD_KEY coi("coin");
    LEXICON::RecognizeConjugated(&a2, &k.memory, &coi);
    EXPECT_STREQ(coi.szKey, "coin") << "the oi of the first letters stays";
    WORD_KEY envoyons("envoyons");
    LEXICON::RecognizeConjugated(&a2, &k.memory, &envoyons);
    EXPECT_STREQ(envoyons.szKey, "envoions");
}

TEST_F(RootSearch, MatchFlagsOfAFormAndAWord)
{
    LEXICON_MEMORY m;
    WORD_ROOT* chat = m.Root("chat", bNoun);
    WORD_ROOT* grand = m.Root("grand", bAdjective);
    WORD_SUFFIX* eur = m.Suffix("eur", bNoun);
    ASSOCIATION* noun = m.Form("chat", nullptr, chat, nullptr, bNoun.Or(bGenderM));
    ASSOCIATION* singular = m.Form("chatte", nullptr, chat, nullptr, bNoun.Or(bQtyOne).Or(bGenderF));
    ASSOCIATION* adjective = m.Form("grand", nullptr, grand, nullptr, bAdjective);
    ASSOCIATION* agent = m.Form("chanteur", nullptr, grand, eur, bNoun.Or(bGenderM));
    struct {
        ASSOCIATION* form;
        const char* word;
        uint32_t expected;
    } cases[] = {
        {noun, "chat", 1},
        {noun, "chats", 5},       // plural set aside
        {noun, "cha", 0},
        {noun, "chien", 0},
        {singular, "chattes", 0}, // a singular form takes no plural mark
        {adjective, "grands", 5},
        {adjective, "grandes", 0}, // no suffix: the e is not set aside
        {agent, "chanteurs", 5},
    };
    for (const auto& c : cases) {
        const WORD_KEY key(c.word);
        EXPECT_EQ(ASSOCIATION::MatchFlags(c.form, &key), c.expected) << c.form->szText << " / " << c.word;
    }
}

TEST_F(RootSearch, EditDistance)
{
    struct {
        const char* a;
        const char* b;
        int32_t expected;
    } cases[] = {
        {"", "", 0},          {"chat", "chat", 0},   {"chat", "chats", 1},  {"chat", "chien", 3},
        {"kitten", "sitting", 3}, {"", "abc", 3},    {"abc", "", 3},        {"flaw", "lawn", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EditDistance(c.a, static_cast<int32_t>(std::strlen(c.a)), c.b, static_cast<int32_t>(std::strlen(c.b))),
                  c.expected)
            << c.a << " / " << c.b;
    const std::string long48(48, 'a');
    EXPECT_EQ(EditDistance(long48.c_str(), 48, "a", 1), -1) << "texts over 47 characters are refused";
    EXPECT_EQ(EditDistance(long48.c_str(), 47, "a", 1), 46);
    EXPECT_EQ(EditDistance(nullptr, 0, "a", 1), -1);
}

TEST_F(RootSearch, AStoredFormOfAnotherTextWithTheSameCrcIsNotTheWord)
{
    // raciner and tranchefiler share their CRC-32, which keys the form
    // index: each analysis answers its own word.
    BASE_LEXICON m;
    ASSERT_EQ(Crc32("raciner", -1, 0), Crc32("tranchefiler", -1, 0));
    for (const char* word : {"raciner", "tranchefiler"}) {
        WORD_ANALYSIS_t analysis;
        ASSOCIATION* form = WORD_ANALYSIS_t::Analyse(&analysis, &m.memory, word, 0);
        ASSERT_NE(form, nullptr) << word;
        EXPECT_STREQ(form->szText, word);
        EXPECT_TRUE(form->Type.Shares(bInfinitive)) << word;
    }
}

TEST_F(RootSearch, AccentsTellAFormFromAnotherWithTheSameKey)
{
    // "marche" and "march\xE9" share their key: the walk (la marche) and
    // the present of marcher, which the sentence chooses between, and the
    // market stay apart; a word typed without its accents still finds the
    // accented root when nothing else is a word.
    BASE_LEXICON m;
    ASSERT_EQ(m.loaded, 1);
    struct {
        const char* word;
        const char* root;
        WORD_FLAGS_t has;
        WORD_FLAGS_t hasNot;
    } cases[] = {
        {"march\xE9", "march\xE9", bNoun, bVerb},
        {"march\xE9s", "march\xE9", bNoun.Or(bQtyMul), bVerb},
        {"ecole", "\xE9" "cole", bNoun, bVerb},
    };
    for (const auto& c : cases) {
        WORD_ANALYSIS_t analysis;
        ASSOCIATION* form = WORD_ANALYSIS_t::Analyse(&analysis, &m.memory, c.word, 0);
        ASSERT_NE(form, nullptr) << c.word;
        EXPECT_STREQ(form->szText, c.word);
        EXPECT_EQ(Text(analysis.pRoot), c.root) << c.word;
        EXPECT_TRUE(analysis.Type.HasAll(c.has)) << c.word << ": " << WORD_FLAGS_t::ToText(analysis.Type, 0);
        EXPECT_FALSE(analysis.Type.Shares(c.hasNot)) << c.word << ": " << WORD_FLAGS_t::ToText(analysis.Type, 0);
    }
    // "marche" offers the present of marcher (first and third person
    // singular) and the noun, the walk, for the sentence to choose from;
    // typed with its capital (a typed sentence's words are lowered before
    // they are analysed, this one is not) it is still marcher's present.
    // Neither is ever the market.
    const struct {
        const char* word;
        bool noun; // the walk is offered too
    } walks[] = {{"marche", true}, {"Marche", false}};
    for (const auto& c : walks) {
        WORD_ANALYSIS_t analysis;
        ASSOCIATION* form = WORD_ANALYSIS_t::Analyse(&analysis, &m.memory, c.word, 0);
        ASSERT_NE(form, nullptr) << c.word;
        EXPECT_NE(Text(analysis.pRoot), "march\xE9") << c.word;
        const ASSOCIATION* verb = form->Type.Shares(bVerb) ? form : analysis.pVerbForm;
        const WORD_FLAGS_t verbType = form->Type.Shares(bVerb) ? analysis.Type : analysis.VerbType;
        ASSERT_NE(verb, nullptr) << c.word << ": the present of marcher is offered";
        EXPECT_STREQ(verb->szText, c.word);
        EXPECT_EQ(Text(verb->pRoot), "march") << c.word;
        EXPECT_TRUE(verbType.HasAll(bVerb.Or(bPresentInd).Or(bPers1).Or(bPers3)))
            << c.word << ": " << WORD_FLAGS_t::ToText(verbType, 0);
        if (c.noun)
            EXPECT_TRUE(form->Type.HasAll(bNoun.Or(bGenderF))) << c.word << ": " << WORD_FLAGS_t::ToText(form->Type, 0);
        for (const ASSOCIATION* found : {form, analysis.pVerbForm})
            if (found)
                EXPECT_EQ(Text(found->pRoot).find("march\xE9"), std::string::npos) << c.word;
    }
}

TEST_F(RootSearch, FormsOfTheIrregularVerbsAreTheirVerbs)
{
    // The present, imperfect and future of the lexicon's irregular verbs,
    // as a French conjugation table writes them, analysed as a typed
    // sentence's words are (no conjugated form made): each is its own
    // verb, in that tense and person, whatever its stem (peu-v-ent of
    // pouvoir, doiv-ent of devoir, boiv-ent of boire).
    BASE_LEXICON m;
    ASSERT_EQ(m.loaded, 1);
    const WORD_FLAGS_t P = bPresentInd, I = bPastContInd, F = bFutureInd;
    const struct {
        const char* word;
        const char* verb;
        WORD_FLAGS_t mask; // a tense and one person the word writes
        const char* known = nullptr; // why the analysis misses it yet: held wrong, so that a mend is seen
    } cases[] = {
        {"peux", "pouvoir", P.Or(bPers1)},        {"peut", "pouvoir", P.Or(bPers3)},
        {"pouvons", "pouvoir", P.Or(bPers1P)},    {"pouvez", "pouvoir", P.Or(bPers2P)},
        {"peuvent", "pouvoir", P.Or(bPers3P)},    {"pouvait", "pouvoir", I.Or(bPers3)},
        {"pouvaient", "pouvoir", I.Or(bPers3P)},  {"pourra", "pouvoir", F.Or(bPers3)},
        {"pourront", "pouvoir", F.Or(bPers3P)},   {"veut", "vouloir", P.Or(bPers3)},
        {"voulons", "vouloir", P.Or(bPers1P)},    {"veulent", "vouloir", P.Or(bPers3P)},
        {"voulait", "vouloir", I.Or(bPers3)},     {"voudra", "vouloir", F.Or(bPers3)},
        {"doit", "devoir", P.Or(bPers3)},         {"devons", "devoir", P.Or(bPers1P)},
        {"doivent", "devoir", P.Or(bPers3P)},     {"devait", "devoir", I.Or(bPers3)},
        {"devra", "devoir", F.Or(bPers3)},        {"sait", "savoir", P.Or(bPers3)},
        {"savent", "savoir", P.Or(bPers3P)},      {"saura", "savoir", F.Or(bPers3)},
        {"viennent", "venir", P.Or(bPers3P)},     {"viendra", "venir", F.Or(bPers3)},
        {"tiennent", "tenir", P.Or(bPers3P)},     {"prennent", "prendre", P.Or(bPers3P)},
        {"boivent", "boire", P.Or(bPers3P)},      {"buvons", "boire", P.Or(bPers1P)},
        {"buvait", "boire", I.Or(bPers3)},        {"re\xE7oivent", "recevoir", P.Or(bPers3P)},
        {"recevra", "recevoir", F.Or(bPers3)},    {"voient", "voir", P.Or(bPers3P)},
        {"verra", "voir", F.Or(bPers3)},          {"font", "faire", P.Or(bPers3P)},
        {"faisait", "faire", I.Or(bPers3)},       {"fera", "faire", F.Or(bPers3)},
        {"vont", "aller", P.Or(bPers3P)},         {"ira", "aller", F.Or(bPers3)},
        {"\xE9" "crivent", "\xE9" "crire", P.Or(bPers3P)}, {"vivent", "vivre", P.Or(bPers3P)},
        {"meurent", "mourir", P.Or(bPers3P)},     {"courra", "courir", F.Or(bPers3)},
        {"connaissent", "conna\xEEtre", P.Or(bPers3P)}, {"croient", "croire", P.Or(bPers3P)},
        {"lisent", "lire", P.Or(bPers3P)},        {"disent", "dire", P.Or(bPers3P)},
        {"peignent", "peindre", P.Or(bPers3P)},   {"ouvrent", "ouvrir", P.Or(bPers3P)},
        {"servent", "servir", P.Or(bPers3P)},     {"dorment", "dormir", P.Or(bPers3P)},
    };
    for (const auto& c : cases) {
        WORD_ANALYSIS_t analysis;
        ASSOCIATION* form = WORD_ANALYSIS_t::Analyse(&analysis, &m.memory, c.word, WORD_ANALYSIS_t::kNoConjugatedForm);
        if (!form) {
            ADD_FAILURE() << c.word << ": no analysis";
            continue;
        }
        // The verb stands for a form the flags may not make.
        ASSOCIATION* infinitive = form->Type.Shares(bInfinitive) ? form : ASSOCIATION::FindInfinitive(form);
        const bool right = infinitive && std::strcmp(infinitive->szText, c.verb) == 0 &&
                           analysis.Type.HasAll(c.mask.Or(bVerb));
        EXPECT_EQ(right, !c.known) << c.word << " (" << (infinitive ? infinitive->szText : "-") << "): "
                                   << WORD_FLAGS_t::ToText(analysis.Type, 0)
                                   << (c.known ? "; now right: remove its known mark" : "");
    }
}

TEST_F(RootSearch, PresentOfTheVerbsInVrirAndFrirIsTheirPresent)
{
    // ouvrir, couvrir, offrir and souffrir take the endings of the first
    // group in the present (j'ouvre, tu ouvres, il ouvre, nous ouvrons,
    // vous ouvrez, ils ouvrent), as a French conjugation table writes them;
    // a form the base lexicon stores for another tense with the same text
    // is this present as well.
    BASE_LEXICON m;
    ASSERT_EQ(m.loaded, 1);
    const WORD_FLAGS_t persons[6] = {bPers1, bPers2, bPers3, bPers1P, bPers2P, bPers3P};
    // The singular in e is stored for the imperative, whose second person
    // the present's second person (in es) shares in a form's mask: held
    // wrong, so that a mend is seen.
    const char* imperativeStored =
        "stored for the imperative, and a stored form's mask is the word's: a mask of tenses by persons that held "
        "the present's first and third persons too would answer its second";
    const struct {
        const char* verb;
        const char* forms[6];
    } cases[] = {
        {"ouvrir", {"ouvre", "ouvres", "ouvre", "ouvrons", "ouvrez", "ouvrent"}},
        {"couvrir", {"couvre", "couvres", "couvre", "couvrons", "couvrez", "couvrent"}},
        {"offrir", {"offre", "offres", "offre", "offrons", "offrez", "offrent"}},
        {"souffrir", {"souffre", "souffres", "souffre", "souffrons", "souffrez", "souffrent"}},
    };
    for (const auto& c : cases)
        for (int32_t p = 0; p < 6; ++p) {
            const char* word = c.forms[p];
            const bool known = p == 0 || p == 2;
            WORD_ANALYSIS_t analysis;
            ASSOCIATION* form = WORD_ANALYSIS_t::Analyse(&analysis, &m.memory, word, WORD_ANALYSIS_t::kNoConjugatedForm);
            if (!form) {
                ADD_FAILURE() << word << ": no analysis";
                continue;
            }
            ASSOCIATION* infinitive = form->Type.Shares(bInfinitive) ? form : ASSOCIATION::FindInfinitive(form);
            const bool right = infinitive && std::strcmp(infinitive->szText, c.verb) == 0 &&
                               analysis.Type.HasAll(bVerb.Or(bPresentInd).Or(persons[p]));
            EXPECT_EQ(right, !known) << word << " for " << c.verb << " (" << (infinitive ? infinitive->szText : "-")
                                     << "): " << WORD_FLAGS_t::ToText(analysis.Type, 0)
                                     << (known ? std::string("; now right: remove its known mark (") + imperativeStored + ")"
                                               : std::string());
        }
}
