// Tests of the grammatical mask: its canonical text (order, misspellings kept
// byte for byte, the longest text, one buffer per thread), the normalisation
// to a word's categories, the word classes in their search order, the
// verb-group helpers and the composite masks.
#include "language/understanding/word_flags.h"

#include "core/crc32.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// Or returns the union and leaves the mask it is called on as it was, so each step assigns the
// result back. The fold starts from a default-constructed mask, which has to hold no bits.
WORD_FLAGS_t Bits(std::initializer_list<WORD_FLAGS_t> parts)
{
    WORD_FLAGS_t mask;
    for (const WORD_FLAGS_t& part : parts)
        mask = mask.Or(part);
    return mask;
}

} // namespace

// Each name ends in a comma, the last one included. The names of persons, pre-verb, gender and
// number also start with a space, while those of categories and tenses do not. The order is not
// the order of the bits: bPrevVerb is bit 49, yet it is printed before the gender, which lies in
// bits 37 and 38.
TEST(WordFlagsText, NamesInTheirOrder)
{
    struct {
        const char* name;
        WORD_FLAGS_t mask;
        // A nonzero value stops the text after the categories: the mask that gives
        // "NOUN,ADJECTIVE, MALE, SINGULAR," then gives "NOUN,ADJECTIVE,".
        int categoriesOnly;
        const char* expected;
    } cases[] = {
        {"empty mask", {}, 0, ""},
        {"noun adjective masculine singular", Bits({bNoun, bAdjective, bGenderM, bQtyOne}), 0,
         "NOUN,ADJECTIVE, MALE, SINGULAR,"},
        {"categories only", Bits({bNoun, bAdjective, bGenderM, bQtyOne}), 1, "NOUN,ADJECTIVE,"},
        {"infinitive prints only the verb", Bits({bVerb, bInfinitive, bGroup1}), 0, "VERB,"},
        {"plural before singular", Bits({bPronoun, bQtyOne, bQtyMul}), 0, "PRONOUN, PLURAL, SINGULAR,"},
        {"pre-verb before the genders", Bits({bPronoun, bGenderF, bPrevVerb, bPers3}), 0,
         "PRONOUN, PERS3, PRE-VERB, FEMALE,"},
        {"tenses then persons", Bits({bVerb, bPers1P, bPresentCond, bPresentSub}), 0,
         "VERB,PRESENT CONDITINAL,PRESENT SUBJONCTIVE, PERS1P,"},
        {"bits without a text", Bits({bRef, bPossessive, bPronomVerb, bFigure, bMBAux, bAuxBe, WordBit(28)}), 0, ""},
        {"only features, categories only", Bits({bGenderF, bQtyMul}), 1, ""},
    };
    // A mask with nothing to print has to give an empty string, not null, because EXPECT_STREQ
    // tells the two apart.
    for (const auto& c : cases)
        EXPECT_STREQ(WORD_FLAGS_t::ToText(c.mask, c.categoriesOnly), c.expected) << c.name;
}

TEST(WordFlagsText, MisspelledNamesKeepTheirBytes)
{
    // The CRC-32 of the stored texts, computed apart from this program.
    struct {
        WORD_FLAGS_t mask;
        uint32_t crc;
    } cases[] = {
        {bPresentCond, 0x13E99EE1u},
        {bPresentSub, 0x4B4B4A54u},
    };
    // The checksum is taken over what ToText returns, so a corrected spelling fails here even if
    // the expected strings of the test above were changed along with it.
    for (const auto& c : cases) {
        const char* text = WORD_FLAGS_t::ToText(c.mask, 0);
        EXPECT_EQ(Crc32(text, -1, 0), c.crc) << text;
    }
}

// With all 64 bits set every name is printed, so the length has to equal kWordFlagsTextMax
// exactly. Adding, renaming or respelling a name with a different length means changing that
// constant too. The strict comparison with the buffer size leaves room for the terminating zero.
TEST(WordFlagsText, EveryBitGivesTheLongestText)
{
    const std::string text = WORD_FLAGS_t::ToText(WORD_FLAGS_t::FromBits(~uint64_t{0}), 0);
    EXPECT_EQ(static_cast<int32_t>(text.size()), kWordFlagsTextMax);
    EXPECT_LT(kWordFlagsTextMax, kWordFlagsTextBuffer);
}

// The pointer is kept uncopied on purpose: with one buffer shared by all threads it would read
// "VERB, PERS1," after the worker's call. The join puts that call before the comparison.
TEST(WordFlagsText, EachThreadHasItsOwnBuffer)
{
    // A text kept by one thread is not overwritten by another thread's call.
    const char* mine = WORD_FLAGS_t::ToText(bNoun, 0);
    std::string other;
    // The worker copies its text into a string before it ends, since its own buffer need not
    // outlive the thread.
    std::thread worker([&other] { other = WORD_FLAGS_t::ToText(bVerb.Or(bPers1), 0); });
    worker.join();
    EXPECT_STREQ(mine, "NOUN,");
    EXPECT_EQ(other, "VERB, PERS1,");
}

// Features survive only beside a category that carries them. Persons stay with a verb or a
// pronoun, tenses with a verb, the pre-verb bit with a pronoun. A noun ends with exactly one
// gender: feminine wins over masculine, and masculine is filled in when there is none. An
// adjective keeps the genders it came with, both or neither. Bits 28, 43, 45 and 53 pass through
// whatever the category.
TEST(WordFlagsNormalise, KeepsOnlyWhatTheCategoriesCarry)
{
    struct {
        const char* name;
        WORD_FLAGS_t input;
        WORD_FLAGS_t expected;
    } cases[] = {
        {"empty", {}, {}},
        {"verb present first person", Bits({bVerb, bPresentInd, bPers1}), Bits({bVerb, bPresentInd, bPers1})},
        {"same without the verb", Bits({bPresentInd, bPers1}), {}},
        {"pronoun keeps persons, pre-verb, gender and number",
         Bits({bPronoun, bPers3, bPrevVerb, bGenderF, bQtyMul}), Bits({bPronoun, bPers3, bPrevVerb, bGenderF, bQtyMul})},
        {"preposition alone loses them", Bits({bPrep, bPers3, bPrevVerb, bGenderF, bQtyMul}), bPrep},
        {"noun with both genders is feminine", Bits({bNoun, bGenderM, bGenderF}), Bits({bNoun, bGenderF})},
        {"noun without gender is masculine", bNoun, Bits({bNoun, bGenderM})},
        {"adjective without gender stays so", bAdjective, bAdjective},
        {"adjective keeps both genders", Bits({bAdjective, bGenderM, bGenderF}), Bits({bAdjective, bGenderM, bGenderF})},
        {"not a verb: tenses, groups, auxiliaries and pronominal go, bit 28 stays",
         Bits({bAdverb, bFutureInd, bPresentPart, bInfinitive, bGroup2, bMBAux, bAuxBe, bPronomVerb, WordBit(28)}),
         Bits({bAdverb, WordBit(28)})},
        {"bits 43, 45 and 53 untouched", Bits({bRef, bPossessive, bFigure}), Bits({bRef, bPossessive, bFigure})},
        {"verb keeps persons but not pre-verb", Bits({bVerb, bPers2, bPrevVerb}), Bits({bVerb, bPers2})},
    };
    for (const auto& c : cases) {
        // Normalise changes the mask in place, so it works on a copy and the const row of the
        // table stays as written.
        WORD_FLAGS_t mask = c.input;
        WORD_FLAGS_t::Normalise(&mask);
        EXPECT_EQ(mask.Bits(), c.expected.Bits()) << c.name << std::hex << " got " << mask.Bits();
    }
    // There is no result to compare: the test passes if the call returns.
    WORD_FLAGS_t::Normalise(nullptr);
}

// Each of the four categories is enough on its own. The pronoun is not nominal, although Normalise
// lets it keep gender and number.
TEST(WordFlagsNormalise, IsNominalOnArticleNounAdjectiveOrProperName)
{
    struct {
        WORD_FLAGS_t mask;
        bool expected;
    } cases[] = {
        {{}, false}, {bArticle, true}, {bNoun, true}, {bAdjective, true}, {bPropername, true},
        {bPronoun, false}, {bVerb.Or(bPrep), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WORD_FLAGS_t::IsNominal(c.mask), c.expected) << std::hex << c.mask.Bits();
}

// The lookup returns the whole mask of the first row that shares a bit with the input, not the
// shared bits. So a lone feature can pick a class: the feminine bit lies in row 0, 0x206000000001,
// and gives the noun class. Bit 5 is in both row 4, 0x206000000031, and row 5, 0x6000000021, so
// row 4 answers.
TEST(WordFlagsClasses, FirstSharingClassInTableOrder)
{
    struct {
        const char* name;
        WORD_FLAGS_t mask;
        WORD_FLAGS_t expected;
    } cases[] = {
        {"empty", {}, {}},
        {"noun and article: the noun class first", bNoun.Or(bArticle), CLASS_NOUN},
        {"noun and adjective", bNoun.Or(bAdjective), CLASS_NOUN},
        {"adjective alone", bAdjective, CLASS_ADJECTIVE},
        {"second person alone", bPers2, CLASS_PRONOUN},
        {"verb alone", bVerb, {}},
        {"article alone", bArticle, CLASS_ARTICLE},
        {"preposition alone: the article class holds it first", bPrep, CLASS_ARTICLE},
        {"conjunction", bConjunction, CLASS_CONJUNCTION},
        {"invariable", bInvariable, CLASS_INVARIABLE},
        {"proper name", bPropername, CLASS_PROPERNAME},
        {"interjection", bInterjection, CLASS_INTERJECTION},
        {"feminine alone", bGenderF, CLASS_NOUN},
        {"a tense alone", bPresentInd, {}},
    };
    for (const auto& c : cases) {
        // Both names of the lookup are held to the same answer, so neither can change alone.
        EXPECT_EQ(WORD_FLAGS_t::ClassOf(c.mask).Bits(), c.expected.Bits()) << c.name;
        EXPECT_EQ(WORD_FLAGS_t::GetClassMask(c.mask).Bits(), c.expected.Bits()) << c.name;
    }
}

// The order of the rows is part of the behaviour, because the first match wins. The values are
// written out as numbers so that a changed class constant fails here as well as a moved row.
TEST(WordFlagsClasses, TableRowsAreTheClassMasksInOrder)
{
    // Fewer than ten classes would not compile against this list. With more, the rows not listed
    // are expected to be empty masks, so a new class has to be added here too.
    const WORD_FLAGS_t expected[kWordClassCount] = {
        WORD_FLAGS_t::FromBits(0x0000206000000001u), WORD_FLAGS_t::FromBits(0x4),
        WORD_FLAGS_t::FromBits(0x0000206000000009u), WORD_FLAGS_t::FromBits(0x0000001F80000040u),
        WORD_FLAGS_t::FromBits(0x0000206000000031u), WORD_FLAGS_t::FromBits(0x0000006000000021u),
        WORD_FLAGS_t::FromBits(0x80),                WORD_FLAGS_t::FromBits(0x100),
        WORD_FLAGS_t::FromBits(0x200),               WORD_FLAGS_t::FromBits(0x400),
    };
    for (int32_t row = 0; row < kWordClassCount; ++row)
        EXPECT_EQ(WORD_CLASS_TABLE[row].Bits(), expected[row].Bits()) << "row " << row;
    // An empty mask shares no bit with anything, which fits the empty class expected above for a
    // verb alone.
    EXPECT_TRUE(CLASS_VERB.IsEmpty());
}

// The groups are bits 25 to 27, and both helpers copy nothing else: the verb and infinitive bits
// of the source are dropped.
TEST(WordFlagsGroups, VerbGroupHelpers)
{
    WORD_FLAGS_t mask = bNoun;
    WORD_FLAGS_t::AddVerbGroup(&mask, bGroup1.Or(bVerb));
    EXPECT_EQ(mask.Bits(), bNoun.Or(bGroup1).Bits()) << "only bit 25 is added";
    // Merging adds to the groups already held: group 1 stays when group 3 arrives.
    WORD_FLAGS_t::MergeVerbGroup(&mask, bGroup3.Or(bInfinitive));
    EXPECT_EQ(mask.Bits(), bNoun.Or(bGroup1).Or(bGroup3).Bits());
    WORD_FLAGS_t::AddVerbGroup(nullptr, bGroup2);

    EXPECT_TRUE(WORD_FLAGS_t::HasVerbGroup(bGroup2));
    EXPECT_FALSE(WORD_FLAGS_t::HasVerbGroup(bVerb.Or(bInfinitive)));
}

// A full match returns the wish, not the value: noun, feminine and singular against noun and
// feminine loses the singular. One missing bit gives an empty mask, never the part that did match.
// An empty wish sets no condition and returns the value.
TEST(WordFlagsGroups, MatchAllAnswersTheWishOrNothing)
{
    struct {
        const char* name;
        WORD_FLAGS_t value;
        WORD_FLAGS_t wish;
        WORD_FLAGS_t expected;
    } cases[] = {
        {"all wished bits held", bNoun.Or(bGenderF).Or(bQtyOne), bNoun.Or(bGenderF), bNoun.Or(bGenderF)},
        {"one missing", bNoun.Or(bGenderM), bNoun.Or(bGenderF), {}},
        {"empty wish gives the value", bVerb.Or(bPers1), {}, bVerb.Or(bPers1)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WORD_FLAGS_t::MatchAll(c.value, c.wish).Bits(), c.expected.Bits()) << c.name;
}

TEST(WordFlagsMasks, CompositeMasks)
{
    // The tenses are bits 15 to 22 and bit 24, or 0x17F8000. The gap at bit 23 is the present
    // participle, which therefore does not count as a tense.
    EXPECT_FALSE(TENSES.Shares(bPresentPart));
    EXPECT_EQ(SUFFIX_VERB_FEATURES.Bits(), TENSES.Or(PERSONS).Bits());
    // The two names of each mask are one mask.
    EXPECT_EQ(VERB_GROUP_MASK.Bits(), 0x000000000E000000u);
    EXPECT_EQ(PERSON_MASK.Bits(), 0x0000001F80000000u);
    EXPECT_EQ(GENDER_MASK.Bits(), 0x0000006000000000u);
    EXPECT_EQ(NOUN_MASK.Bits(), 0x1u);
    EXPECT_EQ(VERB_FORM_MASK.Bits(), 0x0010000040000002u);
    EXPECT_EQ(TENSE_MASK.Bits(), 0x00000000017F8000u);
    // This is the union of the two masks above: 0x17F8000 for the tenses and 0x1F80000000, bits 31
    // to 36, for the persons.
    EXPECT_EQ(TENSE_PERSON_MASK.Bits(), 0x0000001F817F8000u);
}

TEST(WordFlagsMasks, LabelsNameTheirBits)
{
    struct {
        const char* label;
        int32_t bit;
    } cases[] = {
        {"bNoun", 0}, {"bInterjection", 10}, {"bFutureInd", 15}, {"bPresentPart", 23}, {"bGroup3", 27},
        {"bAuxBe", 30}, {"bPers3P", 36}, {"bQtyMul", 40}, {"bPrevVerb", 49}, {"bFigure", 53},
        {"bnoun", -1}, {"", -1}, {nullptr, -1},
    };
    // The match is case-sensitive, and an unknown, empty or null label gives -1. Zero is a real
    // answer, the bit of bNoun, so a caller has to test for a negative number.
    for (const auto& c : cases)
        EXPECT_EQ(WordFlagBitOfLabel(c.label), c.bit) << (c.label ? c.label : "null");
}
