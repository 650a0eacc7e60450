// The grammatical mask's operations: normalisation to the word's categories,
// the canonical text, the word class and the verb-group helpers.
//
// Index of this file:
// [SECTION] Labels
// [SECTION] Normalisation
// [SECTION] Canonical text
// [SECTION] Classes and groups
#include "language/understanding/word_flags.h"

#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] Labels
//-------------------------------------------------------------------------

const WORD_FLAG_LABEL kWordFlagLabels[kWordFlagLabelCount] = {
    {0, "bNoun"},         {1, "bVerb"},         {2, "bAdverb"},        {3, "bAdjective"},   {4, "bArticle"},
    {5, "bPrep"},         {6, "bPronoun"},      {7, "bConjunction"},   {8, "bInvariable"},  {9, "bPropername"},
    {10, "bInterjection"}, {15, "bFutureInd"},   {16, "bPresentInd"},   {17, "bPastContInd"}, {18, "bPastInd"},
    {19, "bPresentCond"}, {20, "bPresentSub"},  {21, "bPresentImp"},   {22, "bPastPart"},   {23, "bPresentPart"},
    {24, "bInfinitive"},  {25, "bGroup1"},      {26, "bGroup2"},       {27, "bGroup3"},     {29, "bMBAux"},
    {30, "bAuxBe"},       {31, "bPers1"},       {32, "bPers2"},        {33, "bPers3"},      {34, "bPers1P"},
    {35, "bPers2P"},      {36, "bPers3P"},      {37, "bGenderM"},      {38, "bGenderF"},    {39, "bQtyOne"},
    {40, "bQtyMul"},      {43, "bRef"},         {45, "bPossessive"},   {49, "bPrevVerb"},   {52, "bPronomVerb"},
    {53, "bFigure"},
};

int32_t WordFlagBitOfLabel(const char* label)
{
    for (const WORD_FLAG_LABEL& entry : kWordFlagLabels)
        if (label && std::strcmp(label, entry.label) == 0)
            return entry.bit;
    return -1;
}

//-------------------------------------------------------------------------
// [SECTION] Normalisation
//-------------------------------------------------------------------------

namespace {

// What only a verb carries: tenses, moods and participles (15-23), the
// infinitive and the groups (24-27), the auxiliary features (29, 30) and the
// pronominal verb (52). Bit 28 is nobody's and stays.
constexpr WORD_FLAGS_t kVerbOnly = WORD_FLAGS_t::FromBits(0x0FF8000).Or(WordBit(24)).Or(VERB_GROUP_MASK)
                                       .Or(bMBAux)
                                       .Or(bAuxBe)
                                       .Or(bPronomVerb);
constexpr WORD_FLAGS_t kGenderNumber = GENDER_MASK.Or(NUMBER_MASK);

} // namespace

void WORD_FLAGS_t::Normalise(WORD_FLAGS_t* mask)
{
    if (!mask)
        return;
    WORD_FLAGS_t m = *mask;
    const bool verb = m.Shares(bVerb);
    const bool pronoun = m.Shares(bPronoun);
    if (!verb)
        m = m.Without(kVerbOnly);
    if (!verb && !pronoun)
        m = m.Without(PERSON_MASK);
    if (!pronoun)
        m = m.Without(bPrevVerb);
    if (!IsNominal(m) && !pronoun) {
        m = m.Without(kGenderNumber);
    } else if (m.Shares(bNoun)) {
        // A noun is exactly one of masculine and feminine.
        m = m.Shares(bGenderF) ? m.Without(bGenderM) : m.Or(bGenderM);
    }
    *mask = m;
}

//-------------------------------------------------------------------------
// [SECTION] Canonical text
//-------------------------------------------------------------------------

namespace {

struct BIT_TEXT {
    int32_t bit;
    const char* text;
};

// The names in the order they are written; the misspellings are those the
// stored texts and the panels carry.
constexpr BIT_TEXT kCategoryTexts[] = {
    {0, "NOUN,"},  {1, "VERB,"},    {2, "ADVERB,"},      {3, "ADJECTIVE,"},  {4, "ARTICLE,"},       {5, "PREP,"},
    {6, "PRONOUN,"}, {7, "CONJUNCTION,"}, {8, "INVARIABLE,"}, {9, "PROPERNAME,"}, {10, "INTERJECTION,"},
};
constexpr BIT_TEXT kFeatureTexts[] = {
    {15, "FUTURE INDICATIVE,"},   {16, "PRESENT INDICATIVE,"}, {17, "PASTCONT INDICATIVE,"},
    {18, "PAST INDICATIVE,"},     {19, "PRESENT CONDITINAL,"}, {20, "PRESENT SUBJONCTIVE,"},
    {21, "PRESENT IMPERATIVE,"},  {22, "PAST PARTICIPLE,"},    {23, "PRESENT PARTICIPLE,"},
    {31, " PERS1,"},  {32, " PERS2,"},  {33, " PERS3,"},  {34, " PERS1P,"}, {35, " PERS2P,"}, {36, " PERS3P,"},
    {49, " PRE-VERB,"}, {37, " MALE,"}, {38, " FEMALE,"}, {40, " PLURAL,"}, {39, " SINGULAR,"},
};

// One buffer per thread: two memories drawn on two threads never share it.
thread_local char t_TextBuffer[kWordFlagsTextBuffer];

size_t AppendNames(const WORD_FLAGS_t& mask, const BIT_TEXT* names, size_t count, size_t at)
{
    for (size_t i = 0; i < count; ++i) {
        if (!mask.Shares(WordBit(names[i].bit)))
            continue;
        const size_t n = std::strlen(names[i].text);
        std::memcpy(t_TextBuffer + at, names[i].text, n);
        at += n;
    }
    return at;
}

} // namespace

const char* WORD_FLAGS_t::ToText(const WORD_FLAGS_t& mask, int categoriesOnly)
{
    size_t at = AppendNames(mask, kCategoryTexts, sizeof(kCategoryTexts) / sizeof(kCategoryTexts[0]), 0);
    if (!categoriesOnly)
        at = AppendNames(mask, kFeatureTexts, sizeof(kFeatureTexts) / sizeof(kFeatureTexts[0]), at);
    t_TextBuffer[at] = 0;
    return t_TextBuffer;
}

//-------------------------------------------------------------------------
// [SECTION] Classes and groups
//-------------------------------------------------------------------------

void WORD_FLAGS_t::AddVerbGroup(WORD_FLAGS_t* mask, const WORD_FLAGS_t& other)
{
    if (mask)
        *mask = mask->Or(other.And(VERB_GROUP_MASK));
}

WORD_FLAGS_t WORD_FLAGS_t::ClassOf(const WORD_FLAGS_t& mask)
{
    for (const WORD_FLAGS_t& row : WORD_CLASS_TABLE)
        if (row.Shares(mask))
            return row;
    return {};
}

WORD_FLAGS_t WORD_FLAGS_t::MatchAll(const WORD_FLAGS_t& value, const WORD_FLAGS_t& wish)
{
    if (wish.IsEmpty())
        return value;
    return value.HasAll(wish) ? wish : WORD_FLAGS_t{};
}

bool WORD_FLAGS_t::HasVerbGroup(const WORD_FLAGS_t& mask)
{
    return mask.Shares(VERB_GROUP_MASK);
}

bool WORD_FLAGS_t::IsStrictNominal(const WORD_FLAGS_t& mask)
{
    return mask.Shares(bNoun.Or(bAdjective).Or(bPropername)) && !mask.Shares(bVerb.Or(bAdverb).Or(bPrep));
}
