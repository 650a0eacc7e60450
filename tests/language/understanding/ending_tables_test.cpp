// Tests of the ending tables' parts: the stem predicates, the mute endings,
// the substring search, the person slots and rows of a table, the filing of
// endings (the suffixes take the tense and person), and the rules that split
// one class between the tables of a tense.
#include "lexicon_fixture.h"

#include "language/understanding/ending_tables.h"

#include <gtest/gtest.h>

#include <string>

TEST(StemPredicates, MainEndingsAndTheirParts)
{
    LEXICON_MEMORY m;
    // The last column combines the others, and two of them overrule the rest: part takes the main
    // endings for its two consonants but loses them with bGroup3, and vien ends with a vowel and n
    // but loses them for its en. The literals with \xE9 are split because b and d are hexadecimal
    // digits and would otherwise be read as part of the escape.
    struct {
        const char* stem;
        WORD_FLAGS_t mask;
        bool twoConsonants, vowelSOrN, eAcuteConsonant, rtOrRdGroup3, en, mainEndings;
    } cases[] = {
        {"mang", {}, false, false, false, false, false, true},  // it ends with g
        {"part", {}, true, false, false, false, false, true},
        {"part", bGroup3, true, false, false, true, false, false},
        {"chant", {}, false, false, false, false, false, false}, // n before the last consonant
        {"appel", {}, false, false, false, false, false, false}, // vowel then l
        {"vien", {}, false, true, false, false, true, false},    // ends with en
        {"finis", {}, false, true, false, false, false, true},
        {"c\xE9l\xE9" "br", {}, true, false, false, false, false, true},
        {"c\xE9" "d", {}, false, false, true, false, false, true},
        {"rend", bGroup3, false, false, false, false, false, false},
        {"g", {}, false, false, false, false, false, true},
        {"", {}, false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        WORD_ROOT* root = m.Root(c.stem, c.mask);
        // A null stem also gives false for the main endings, so without this stop a root that was
        // not made could pass for a correct false.
        ASSERT_NE(root, nullptr) << c.stem;
        EXPECT_EQ(StemEndsTwoConsonants(root), c.twoConsonants) << c.stem;
        EXPECT_EQ(StemEndsVowelSOrN(root), c.vowelSOrN) << c.stem;
        EXPECT_EQ(StemEndsEAcuteConsonant(root), c.eAcuteConsonant) << c.stem;
        EXPECT_EQ(StemEndsRTOrRDGroup3(root), c.rtOrRdGroup3) << c.stem;
        EXPECT_EQ(StemEndsEn(root), c.en) << c.stem;
        EXPECT_EQ(StemTakesMainEndings(root), c.mainEndings) << c.stem;
    }
    EXPECT_FALSE(StemTakesMainEndings(nullptr));
}

TEST(StemPredicates, LettersAtTheJoint)
{
    LEXICON_MEMORY m;
    // The predicates overlap: recev ends both with cev and with a vowel and a consonant, and met
    // with a vowel and a consonant as well as with t. The short stems mark the limits: cev and ouv
    // match as whole stems, ev is too short for cev, and a single r matches nothing because each r
    // or consonant rule also looks at the letter before.
    struct {
        const char* stem;
        bool openIr, cev, ouv, vowelConsonant, dOrT;
    } cases[] = {
        {"ouvr", true, false, false, false, false},
        {"vien", true, false, false, true, false},
        {"fin", false, false, false, true, false},
        {"mour", false, false, false, true, false}, // r after a vowel
        {"recev", false, true, false, true, false},
        {"cev", false, true, false, true, false},
        {"ev", false, false, false, true, false},
        {"pouv", false, false, true, true, false},
        {"ouv", false, false, true, true, false},
        {"attend", false, false, false, false, true},
        {"met", false, false, false, true, true},
        {"r", false, false, false, false, false},
    };
    for (const auto& c : cases) {
        WORD_ROOT* root = m.Root(c.stem);
        EXPECT_EQ(IsOpenIrRoot(root), c.openIr) << c.stem;
        EXPECT_EQ(StemEndsCev(root), c.cev) << c.stem;
        EXPECT_EQ(StemEndsOuv(root), c.ouv) << c.stem;
        EXPECT_EQ(StemEndsVowelConsonant(root), c.vowelConsonant) << c.stem;
        EXPECT_EQ(StemEndsDOrT(root), c.dOrT) << c.stem;
    }
}

TEST(StemPredicates, TheSixModalStemsByTextId)
{
    LEXICON_MEMORY m;
    const char* modal[] = {"vau", "val", "peu", "pouv", "veu", "voul"};
    for (const char* stem : modal)
        EXPECT_TRUE(IsModalOirRoot(m.Root(stem))) << stem;
    // These fix the match to the whole text in its exact case: Vau differs by its capital, vaud
    // and pouvoir only begin with a listed stem, and v is only the beginning of one.
    const char* others[] = {"Vau", "vaud", "pouvoir", "sav", "v"};
    for (const char* stem : others)
        EXPECT_FALSE(StemIsValPeuVeu(m.Root(stem))) << stem;
    EXPECT_FALSE(StemIsValPeuVeu(nullptr));
}

TEST(StemPredicates, VowelsAreLowerCaseOnly)
{
    const std::string vowels = "aeiouy\xE9";
    // The counter is an int so that it can pass 255 and end the loop. The cast turns 0xE9 into the
    // same char value the string holds, whether char is signed or not.
    for (int c = 1; c < 256; ++c) {
        const char ch = static_cast<char>(c);
        EXPECT_EQ(IsFrenchVowel(ch), vowels.find(ch) != std::string::npos) << "byte " << c;
    }
}

TEST(StemPredicates, MuteEndings)
{
    LEXICON_MEMORY m;
    // The whole ending decides, not its last letters: tes is not mute although es is, and eut is
    // not although t is.
    struct {
        const char* ending;
        bool mute;
    } cases[] = {
        {"e", true}, {"es", true}, {"ent", true}, {"s", true}, {"t", true}, {"x", true},
        {"ons", false}, {"ez", false}, {"tes", false}, {"ai", false}, {"eu", false}, {"eut", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsMuteEnding(m.Suffix(c.ending)), c.mute) << "'" << c.ending << "'";
    EXPECT_FALSE(IsMuteEnding(nullptr));
}

TEST(StemPredicates, DoubledRootLetter)
{
    LEXICON_MEMORY m;
    WORD_ROOT* appel = m.Root("appel");
    WORD_SUFFIX* e = m.Suffix("e");
    // The infix has to be exactly the last letter of the stem, once. With appel and e, the infix l
    // gives appelle and counts; t is another letter, and ll is one letter too many.
    struct {
        const char* text;
        const char* infix;
        bool doubles;
    } cases[] = {
        {"appelle", "l", true}, {"appele", "", false}, {"appelte", "t", false}, {"appellle", "ll", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormDoublesRootLetter(m.Form(c.text, nullptr, appel, e, bVerb, c.infix)), c.doubles) << c.text;
    EXPECT_FALSE(FormDoublesRootLetter(nullptr));
}

TEST(StemPredicates, SubstringWithinALength)
{
    // The match must lie wholly within the length: en starts at 2 in rien and needs a length of 4,
    // so 3 finds nothing. A length beyond the text ends at its terminator. An empty sought text is
    // found at 0, except when the length is 0.
    struct {
        const char* text;
        int32_t length;
        const char* sought;
        int32_t at; // -1: none
    } cases[] = {
        {"rien", 3, "en", -1}, {"rien", 4, "en", 2}, {"rien", 40, "en", 2}, {"rien", 4, "", 0},
        {"rien", 0, "", -1},   {"rien", 0, "r", -1}, {"", 5, "a", -1},     {"abab", 4, "ab", 0},
    };
    for (const auto& c : cases) {
        const char* found = FindSubstring(c.text, c.length, c.sought);
        // A null result becomes -1, because offset 0 is a valid place to find something.
        EXPECT_EQ(found ? static_cast<int32_t>(found - c.text) : -1, c.at)
            << c.text << " " << c.length << " '" << c.sought << "'";
    }
    EXPECT_EQ(FindSubstring(nullptr, 3, "a"), nullptr);
}

//-------------------------------------------------------------------------
// Tables
//-------------------------------------------------------------------------

TEST(EndingTables, PersonSlotsAndRows)
{
    LEXICON_MEMORY m;
    // Only s, t and e are suffixes of this memory. The endings es, ons, ez and ent of the main row
    // below therefore have nothing to point to.
    WORD_SUFFIX* s = m.Suffix("s");
    WORD_SUFFIX* t = m.Suffix("t");
    WORD_SUFFIX* e = m.Suffix("e");
    ENDING_TAB* table = ENDING_TAB::Create(&m.memory, bPresentInd);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(m.Count(ST_ENDING_TAB), 1);
    const char* main[kPersonCount] = {"e", "es", "e", "ons", "ez", "ent"};
    const char* alternative[kPersonCount] = {"s", "s", "t", nullptr, nullptr, nullptr};
    ENDING_TAB::SetEndings(table, &m.memory, bPresentInd, main, 0);
    // The last argument picks the row, 0 for the main endings and 1 for the alternative ones;
    // filing the second leaves the first in place, as the cases asking for the main row show.
    ENDING_TAB::SetEndings(table, &m.memory, bPresentInd, alternative, 1);
    // Where both rows have an ending, the alternative one is returned unless mainOnly is set: the
    // first person gives s, or e with mainOnly. A mask with no person, or with more than one, is
    // read as the first person.
    struct {
        const char* name;
        WORD_FLAGS_t mask;
        int32_t mainOnly;
        WORD_SUFFIX* expected;
    } cases[] = {
        {"first person, alternative row", bPers1, 0, s},
        {"first person, main row asked", bPers1, 1, e},
        {"third person, alternative", bPers3.Or(bVerb), 0, t},
        {"two persons: slot 0", bPers2.Or(bPers3), 0, s},
        {"no person: slot 0", bVerb, 1, e},
        {"second person main: no such suffix", bPers2, 1, nullptr},
        {"first plural: no alternative, no main suffix", bPers1P, 0, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ENDING_TAB::GetEnding(table, c.mask, c.mainOnly), c.expected) << c.name;
    // Filed endings take the tense and their persons; missing ones leave
    // their slots empty and the others are filed all the same.
    EXPECT_EQ(e->Type.Bits(), bPresentInd.Or(bPers1).Or(bPers3).Bits()) << "one suffix for two persons";
    // s stands in the alternative row for the first and second persons, so it gathers both bits
    // from one call.
    EXPECT_EQ(s->Type.Bits(), bPresentInd.Or(bPers1).Or(bPers2).Bits());
    EXPECT_EQ(table->apEndings[1], nullptr) << "es is no suffix of this memory";
    EXPECT_EQ(ENDING_TAB::GetEnding(nullptr, bPers1, 0), nullptr);
}

TEST(EndingTables, RulesSplitAClassBetweenTheTablesOfATense)
{
    LEXICON_MEMORY m;
    WORD_SUFFIX* ir = m.Suffix("ir");
    WORD_SUFFIX* er = m.Suffix("er");
    WORD_ROOT* ouvr = m.Root("ouvr");
    WORD_ROOT* fin = m.Root("fin");
    ENDING_TAB* open = ENDING_TAB::Create(&m.memory, bPresentInd);
    ENDING_RULE* openRule = ENDING_TAB::AddClass(open, ir);
    ENDING_TAB::AddClass(open, er);
    ENDING_TAB::AddFilterFor(open, IsOpenIrRoot, ir, bFutureInd); // another tense: nothing
    EXPECT_EQ(openRule->aRequired.count, 0);
    ENDING_TAB::AddFilterFor(open, IsOpenIrRoot, ir, bPresentInd);
    ASSERT_EQ(openRule->aRequired.count, 1);
    EXPECT_EQ(ENDING_RULE::GetClass(openRule), ir);

    // A later table of the tense excludes what the earlier one requires.
    ENDING_TAB* other = ENDING_TAB::Create(&m.memory, bPresentInd);
    // The order matters here: the open table already has its filter when this class is added, and
    // the new rule takes that filter over as an exclusion.
    ENDING_RULE* otherRule = ENDING_TAB::AddClass(other, ir);
    ASSERT_EQ(otherRule->aExcluding.count, 1);
    ENDING_TAB* future = ENDING_TAB::Create(&m.memory, bFutureInd);
    EXPECT_EQ(ENDING_TAB::AddClass(future, ir)->aExcluding.count, 0) << "another tense";

    // The two rules are opposites on IsOpenIrRoot, so each stem with the class ir is accepted by
    // one table: ouvr by open, fin by other.
    EXPECT_TRUE(ENDING_RULE::Accepts(openRule, ouvr));
    EXPECT_FALSE(ENDING_RULE::Accepts(openRule, fin));
    EXPECT_FALSE(ENDING_RULE::Accepts(otherRule, ouvr));
    EXPECT_TRUE(ENDING_RULE::Accepts(otherRule, fin));
    EXPECT_EQ(LEXICON::FindEndingTab(bPresentInd, ir, ouvr), open);
    EXPECT_EQ(LEXICON::FindEndingTab(bPresentInd, ir, fin), other);
    EXPECT_EQ(LEXICON::FindEndingTab(bPresentInd, ir, nullptr), open) << "without stem, the first with the class";
    // The filter was set for the class ir alone, so the rule for er in the same table still
    // accepts fin.
    EXPECT_EQ(LEXICON::FindEndingTab(bPresentInd, er, fin), open);
    EXPECT_EQ(LEXICON::FindEndingTab(bPresentInd.Or(bPers1), ir, fin), nullptr) << "the tense must be equal";

    // A filter added to a rule later excludes in the earlier tables too.
    ENDING_RULE::AddFilter(otherRule, StemEndsEn);
    EXPECT_EQ(openRule->aExcluding.count, 1);
    // vien passes the open rule's required filter, since IsOpenIrRoot holds for it. Only the
    // exclusion just received from the other table can reject it.
    EXPECT_FALSE(ENDING_RULE::Accepts(openRule, m.Root("vien")));

    ENDING_RULE::Clear(otherRule);
    EXPECT_EQ(otherRule->pInfinitive, nullptr);
    EXPECT_EQ(otherRule->pTable, other) << "the table is kept";
    EXPECT_EQ(otherRule->aRequired.count + otherRule->aExcluding.count, 0);
}

TEST(EndingTables, ADestroyedSuffixLeavesNoSlotOrRuleBehind)
{
    LEXICON_MEMORY m;
    WORD_SUFFIX* ir = m.Suffix("ir");
    WORD_SUFFIX* is = m.Suffix("is");
    WORD_ROOT* fin = m.Root("fin");
    ASSOCIATION* form = m.Form("finis", nullptr, fin, is, bVerb);
    ENDING_TAB* table = ENDING_TAB::Create(&m.memory, bPresentInd);
    // The same suffix fills two slots, so clearing the first one found would not be enough.
    const char* endings[kPersonCount] = {"is", "is", nullptr, nullptr, nullptr, nullptr};
    ENDING_TAB::SetEndings(table, &m.memory, bPresentInd, endings, 0);
    ENDING_RULE* rule = ENDING_TAB::AddClass(table, ir);
    // The table, the rule and the form outlive the suffixes they point to. Destroying a suffix has
    // to reset those pointers, or the reads below would go through freed objects.
    WORD_SNIPPET::Destroy(is);
    WORD_SNIPPET::Destroy(ir);
    EXPECT_EQ(table->apEndings[0], nullptr);
    EXPECT_EQ(table->apEndings[1], nullptr);
    EXPECT_EQ(rule->pInfinitive, nullptr);
    EXPECT_EQ(form->pSuffix, nullptr);
}
