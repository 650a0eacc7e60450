// Tests of the 24 ending tables built from the generated base dump: their
// tenses, classes and rows, the tables that the rules choose for open and
// modal stems, the empty slots, the tense and person bits the endings take,
// a second build, and a lexicon that lacks a class.
#include "lexicon_fixture.h"

#include "core/crc32.h"
#include "language/understanding/ending_tables.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A lexicon loaded from a dump with its ending tables already built, so a test can go straight to
// the tables and the lookups that use them. The helpers turn tables into short texts and table
// numbers, which lets the cases below be written as plain strings. Its members Table and Suffix
// hide the ones of the same name in LEXICON_MEMORY, so the static type of the variable decides
// which is called.
struct CONJUGATION_MEMORY : LEXICON_MEMORY {
    CONJUGATION_MEMORY(const char* dump = BaseDumpFile())
    {
        // The load has to come before InitConjugation, which links its tables to suffixes found in
        // the lexicon. The result is kept because a constructor can't use ASSERT; the tests check
        // it for 1 before they rely on the tables.
        loaded = LoadText(&memory, ReadFileText(dump));
        LEXICON::InitConjugation(&memory);
    }
    // Takes a 0-based index, while the cases and failure messages number the tables from 1:
    // Table(2) is table 3. An index past the end gives null.
    ENDING_TAB* Table(int32_t index)
    {
        // The qualification is needed: unqualified, the name would find this method instead of the
        // base's lookup by type.
        TYPE_TABLE* tables = LEXICON_MEMORY::Table(ST_ENDING_TAB);
        return index < tables->elements.count ? static_cast<ENDING_TAB*>(tables->elements[index]) : nullptr;
    }
    // The table's index, -1 for none.
    int32_t IndexOf(const ENDING_TAB* table)
    {
        return LEXICON_MEMORY::Table(ST_ENDING_TAB)->elements.IndexOf(const_cast<ENDING_TAB*>(table));
    }
    // Finds a suffix that is already in the lexicon, by the CRC-32 of its text, and makes none;
    // the result can be null. The kSuffix kind is what makes the downcast valid.
    WORD_SUFFIX* Suffix(const char* text)
    {
        return static_cast<WORD_SUFFIX*>(LEXICON::FindSnippetByKey(&memory, Crc32(text, -1, 0), WORD_SNIPPET::kSuffix));
    }
    // Joins the infinitive endings of the table's rules in list order, with a space after each
    // one, so expected texts end in a space and a change of order fails the comparison.
    std::string Classes(const ENDING_TAB* table)
    {
        std::string names;
        for (const ENDING_RULE* rule : table->aRules)
            names += std::string(rule->pInfinitive ? rule->pInfinitive->szText : "?") + " ";
        return names;
    }
    // Writes one of the table's two rows in slot order: first to third person singular, then first
    // to third person plural. An empty slot becomes "-", which keeps the later endings in their
    // places.
    std::string Row(const ENDING_TAB* table, bool alternative)
    {
        std::string row;
        for (WORD_SUFFIX* ending : alternative ? table->apAltEndings : table->apEndings)
            row += std::string(ending ? ending->szText : "-") + " ";
        return row;
    }
    int32_t loaded = 0;
};

} // namespace

TEST(ConjugationTables, TheTwentyFourTablesFromTheGeneratedLexicon)
{
    CONJUGATION_MEMORY m;
    // These two checks stop the test early, because the loop below dereferences tables 1 to 24
    // without testing for null.
    ASSERT_EQ(m.loaded, 1) << BaseDumpFile();
    ASSERT_EQ(m.Count(ST_ENDING_TAB), 24);
    // Position matters: entry i is compared with the table at index i, so a table inserted or
    // moved in the build shifts the entries after it. Participles don't vary by person, so their
    // one ending fills all six slots; the past participle of "ir" has six empty slots, meaning
    // that no ending is added.
    struct {
        WORD_FLAGS_t tense;
        const char* main;
        const char* alternative;
        const char* classes;
    } cases[] = {
        {bPresentInd, "e es e ons ez ent ", "- - - - - - ", "er "},
        {bPresentInd, "s s t ons ez ent ", "- - - - - - ", "re tre oir "},
        {bPresentInd, "e es e ons ez ent ", "s s t ons ez ent ", "ir "},
        {bPresentInd, "is is it issons issez issent ", "s s t ons ez ent ", "ir "},
        {bPresentInd, "s s t ons ez ent ", "- - - - - - ", "r "},
        {bPresentInd, "x x t ons ez ent ", "- - - - - - ", "oir "},
        {bPresentInd, "s s - ons ez ent ", "- - - - - - ", "dre "},
        {bFutureInd, "ai as a ons ez ont ", "- - - - - - ", "er ir dre oir re tre r "},
        {bPresentImp, "- e - ons ez - ", "- - - - - - ", "er "},
        {bPresentImp, "- s - ons ez - ", "- - - - - - ", "dre re tre r "},
        {bPresentImp, "- e - ons ez - ", "- s - ons ez - ", "oir "},
        {bPresentImp, "- x - ons ez - ", "- - - - - - ", "oir "},
        {bPresentImp, "- es - ons ez - ", "- s - ons ez - ", "ir "},
        {bPresentImp, "- is - issons issez - ", "- s - ons ez - ", "ir "},
        {bPresentSub, "e es e ions iez ent ", "- - - - - - ", "er re tre oir r dre "},
        {bPresentSub, "isse isses isse issions issiez issent ", "e es e ions iez ent ", "ir "},
        {bPresentCond, "ais ais ait ions iez aient ", "- - - - - - ", "er ir re tre dre oir r "},
        {bPastContInd, "issais issais issait issions issiez issaient ", "ais ais ait ions iez aient ", "ir "},
        {bPastContInd, "ais ais ait ions iez aient ", "- - - - - - ", "er r re tre dre oir ir "},
        {bPresentPart, "ant ant ant ant ant ant ", "- - - - - - ", "er ir "},
        {bPastPart, "- - - - - - ", "- - - - - - ", "ir "},
        {bPastPart, "t t t t t t ", "- - - - - - ", "re tre "},
        {bPastPart, "\xE9 \xE9 \xE9 \xE9 \xE9 \xE9 ", "- - - - - - ", "er "},
        {bPastPart, "u u u u u u ", "- - - - - - ", "oir "},
    };
    for (int32_t i = 0; i < 24; ++i) {
        const ENDING_TAB* table = m.Table(i);
        EXPECT_EQ(table->Tense.Bits(), cases[i].tense.Bits()) << "table " << i + 1;
        EXPECT_EQ(m.Row(table, false), cases[i].main) << "table " << i + 1;
        EXPECT_EQ(m.Row(table, true), cases[i].alternative) << "table " << i + 1;
        EXPECT_EQ(m.Classes(table), cases[i].classes) << "table " << i + 1;
        EXPECT_EQ(table->owner, &m.memory);
    }
    // The past participle of "er" is the suffix e-acute, the byte 0xE9
    // (CRC-32 computed apart from this program).
    EXPECT_EQ(Crc32("\xE9", -1, 0), 0x0BD4B551u);
    // Compares pointers, not texts: the slot must hold the lexicon's own suffix. Index 22 is table
    // 23, the past participle of "er".
    EXPECT_EQ(m.Table(22)->apEndings[0], m.Suffix("\xE9"));
}

TEST(ConjugationTables, RulesChooseTheTableOfAStem)
{
    CONJUGATION_MEMORY m;
    ASSERT_EQ(m.loaded, 1);
    WORD_SUFFIX* ir = m.Suffix("ir");
    WORD_SUFFIX* oir = m.Suffix("oir");
    // Most cases come in pairs with the same tense and class, so the stem alone decides. For "ir"
    // in the present, "ouvr" and "vien" give table 3 but "fin" gives table 4. The simple past has
    // no table among the 24, hence 0.
    struct {
        const char* name;
        WORD_FLAGS_t tense;
        WORD_SUFFIX* cls;
        const char* stem;
        int32_t table; // 1-based, 0: none
    } cases[] = {
        {"ir stem in consonant + r", bPresentInd, ir, "ouvr", 3},
        {"ir stem in en", bPresentInd, ir, "vien", 3},
        {"ir stem in in", bPresentInd, ir, "fin", 4},
        {"modal oir stem", bPresentInd, oir, "peu", 6},
        {"other oir stem", bPresentInd, oir, "sav", 2},
        {"modal imperative", bPresentImp, oir, "veu", 12},
        {"other oir imperative", bPresentImp, oir, "sav", 11},
        {"open ir imperative", bPresentImp, ir, "ouvr", 13},
        {"other ir imperative", bPresentImp, ir, "fin", 14},
        {"open ir imperfect", bPastContInd, ir, "ouvr", 19},
        {"other ir imperfect", bPastContInd, ir, "fin", 18},
        {"no simple past", bPastInd, ir, "fin", 0},
    };
    for (const auto& c : cases) {
        WORD_ROOT* stem = m.Root(c.stem);
        ENDING_TAB* table = LEXICON::FindEndingTab(c.tense, c.cls, stem);
        EXPECT_EQ(table ? m.IndexOf(table) + 1 : 0, c.table) << c.name;
    }
}

TEST(ConjugationTables, EndingsOfAForm)
{
    CONJUGATION_MEMORY m;
    ASSERT_EQ(m.loaded, 1);
    WORD_ROOT* prend = m.Root("prend", bVerb.Or(bGroup3));
    WORD_ROOT* vien = m.Root("vien", bVerb.Or(bGroup3));
    WORD_ROOT* mang = m.Root("mang", bVerb.Or(bGroup1));
    WORD_ROOT* fin = m.Root("fin", bVerb.Or(bGroup2));
    // A null ending has two sources here: a table was found but its slot is empty, as for "dre" in
    // the third person, or the tense has no table, as for the infinitive. Where a table has two
    // rows the root decides: "vien" in the first person gets "s" from the alternative row of table
    // 3, not "e", while "fin" gets "issons" from the main row of table 4.
    struct {
        const char* name;
        WORD_FLAGS_t mask;
        WORD_ROOT* root;
        const char* cls;
        const char* ending; // null: none
    } cases[] = {
        {"dre, third person: no ending", bVerb.Or(bPresentInd).Or(bPers3), prend, "dre", nullptr},
        {"dre, first person", bVerb.Or(bPresentInd).Or(bPers1), prend, "dre", "s"},
        {"open ir stem not taking the main row: alternative", bVerb.Or(bPresentInd).Or(bPers1), vien, "ir", "s"},
        {"closed ir stem", bVerb.Or(bPresentInd).Or(bPers1P), fin, "ir", "issons"},
        {"er stem", bVerb.Or(bPresentInd).Or(bPers2), mang, "er", "es"},
        {"future", bVerb.Or(bFutureInd).Or(bPers3P), mang, "er", "ont"},
        {"present participle", bVerb.Or(bPresentPart), mang, "er", "ant"},
        {"past participle of ir: none", bVerb.Or(bPastPart), fin, "ir", nullptr},
        {"infinitive: no table", bVerb.Or(bInfinitive), mang, "er", nullptr},
    };
    for (const auto& c : cases) {
        WORD_SUFFIX* ending = LEXICON::FindEnding(c.mask, c.root, m.Suffix(c.cls));
        EXPECT_STREQ(ending ? ending->szText : "(none)", c.ending ? c.ending : "(none)") << c.name;
    }
    // Table 3 by row: the alternative first, the main row when asked.
    ENDING_TAB* third = m.Table(2);
    EXPECT_STREQ(ENDING_TAB::GetEnding(third, bPers1, 0)->szText, "s");
    EXPECT_STREQ(ENDING_TAB::GetEnding(third, bPers1, 1)->szText, "e");
}

TEST(ConjugationTables, EndingsTakeTheirTensesAndPersons)
{
    CONJUGATION_MEMORY m;
    ASSERT_EQ(m.loaded, 1);
    const WORD_FLAGS_t tenses = bPresentInd.Or(bPresentImp).Or(bFutureInd);
    // An ending gathers the bits of every slot it fills, over all the tables. "x" stands in the
    // first and second person of table 6 and the second person of table 12, so it has both tenses
    // and both persons, though no table uses it for a first person imperative. "er" names a class
    // but fills no slot, so it gains nothing.
    struct {
        const char* ending;
        WORD_FLAGS_t features;
    } cases[] = {
        {"ons", tenses.Or(bPers1P)},
        {"ez", tenses.Or(bPers2P)},
        {"ant", bPresentPart.Or(PERSONS)},
        {"x", bPresentInd.Or(bPresentImp).Or(bPers1).Or(bPers2)},
        {"u", bPastPart.Or(PERSONS)},
        {"er", {}},
    };
    for (const auto& c : cases) {
        WORD_SUFFIX* suffix = m.Suffix(c.ending);
        ASSERT_NE(suffix, nullptr) << c.ending;
        // The infinitive bit is left out of the comparison, so a class suffix that carries it can
        // still match an empty set.
        EXPECT_EQ(suffix->Type.And(TENSE_PERSON_MASK.Or(bPresentPart)).Without(bInfinitive).Bits(), c.features.Bits())
            << c.ending;
        // The build must add its bits to the mask that came with the dump, not replace it.
        EXPECT_TRUE(suffix->Type.Shares(bVerb)) << c.ending << " keeps its authored mask";
    }
}

TEST(ConjugationTables, ASecondBuildAddsASetFoundAfterTheFirst)
{
    CONJUGATION_MEMORY m;
    ASSERT_EQ(m.loaded, 1);
    LEXICON::InitConjugation(&m.memory);
    ASSERT_EQ(m.Count(ST_ENDING_TAB), 48);
    // The numbers stay within the first 24 because the search meets the first set before the
    // second. "ouvr" gives table 3 after a single build but none after two, so building again on
    // the same memory changes what is found.
    struct {
        const char* cls;
        const char* stem;
        int32_t table; // 0: none
    } cases[] = {
        {"ir", "fin", 4},
        {"er", "chant", 1},
        {"oir", "sav", 2},
        // Each filter the second set adds also excludes in the first set's
        // tables of its tense: an open stem is refused by all of them.
        {"ir", "ouvr", 0},
    };
    for (const auto& c : cases) {
        ENDING_TAB* table = LEXICON::FindEndingTab(bPresentInd, m.Suffix(c.cls), m.Root(c.stem));
        EXPECT_EQ(table ? m.IndexOf(table) + 1 : 0, c.table) << c.stem;
    }
}

TEST(ConjugationTables, AMissingClassEndsTheClassLists)
{
    // A lexicon without "ir": the lists stop where it stands.
    LEXICON_MEMORY m;
    // This Suffix is the base's, which makes the suffix. Besides the classes other than "ir", only
    // the future endings are made; the other rows have missing endings, yet all 24 tables are
    // still created.
    for (const char* text : {"er", "re", "tre", "oir", "dre", "r", "ai", "as", "a", "ons", "ez", "ont"})
        m.Suffix(text);
    LEXICON::InitConjugation(&m.memory);
    TYPE_TABLE* tables = m.Table(ST_ENDING_TAB);
    ASSERT_EQ(tables->elements.count, 24);
    // The full list is er, ir, dre, oir, re, tre, r. Building stops at the missing "ir", so the
    // classes after it are lost too, although they exist in this lexicon.
    auto* future = static_cast<ENDING_TAB*>(tables->elements[7]);
    ASSERT_EQ(future->aRules.count, 1) << "er, then ir is missing";
    auto* conditional = static_cast<ENDING_TAB*>(tables->elements[16]);
    EXPECT_EQ(conditional->aRules.count, 1);
    auto* openIr = static_cast<ENDING_TAB*>(tables->elements[2]);
    EXPECT_EQ(openIr->aRules.count, 0) << "a table whose list starts with the missing class has none";
    // Table 19 lists "ir" last, after six classes that are present, so the same stop costs it just
    // that one rule.
    auto* imperfect = static_cast<ENDING_TAB*>(tables->elements[18]);
    EXPECT_EQ(imperfect->aRules.count, 6) << "no ir rule added after the others";
    // "ai" fills a single slot in all the tables, the first person of the future, so its mask is
    // exactly those two bits.
    EXPECT_EQ(future->apEndings[0]->Type.Bits(), bFutureInd.Or(bPers1).Bits());
}
