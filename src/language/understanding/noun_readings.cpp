// Nouns and adjectives read from the table of French nouns (see
// noun_readings.h).
//
// Index of this file:
// [SECTION] Choosing a reading
// [SECTION] Forms of a reading
#include "language/understanding/noun_readings.h"

#include "core/crc32.h"
#include "language/understanding/noun_table.h"
#include "language/understanding/word_pieces.h"

#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] Choosing a reading
//-------------------------------------------------------------------------

namespace {

// A word has a handful of readings at most (a noun and an adjective, two
// bases); more are left out.
constexpr int32_t kMaxReadings = 8;

// The mask the readings of one base give the word: its classes and numbers,
// and the genders of its noun readings (a noun's gender is its own, whatever
// an adjective of the same text says: la porte), else of its adjective ones.
WORD_FLAGS_t MaskOfBase(const NOUN_READING* readings, int32_t count, const char* base)
{
    uint32_t classesAndNumbers = 0, nounGenders = 0, otherGenders = 0;
    constexpr uint32_t kGenders = kNounReadingMasculine | kNounReadingFeminine;
    for (int32_t i = 0; i < count; ++i) {
        if (std::strcmp(readings[i].base, base) != 0)
            continue;
        classesAndNumbers |= readings[i].bits & ~kGenders;
        if (readings[i].bits & kNounReadingNoun)
            nounGenders |= readings[i].bits & kGenders;
        else
            otherGenders |= readings[i].bits & kGenders;
    }
    return NounReadingMask(classesAndNumbers | (nounGenders ? nounGenders : otherGenders));
}

// The base the word is read as: the word itself when it is a base of the
// table (fils, not fil), else the first base in the table's order.
const char* ChosenBase(const NOUN_READING* readings, int32_t count, const char* text)
{
    for (int32_t i = 0; i < count; ++i)
        if (std::strcmp(readings[i].base, text) == 0)
            return readings[i].base;
    return readings[0].base;
}

//-------------------------------------------------------------------------
// [SECTION] Forms of a reading
//-------------------------------------------------------------------------

// The stored form of the text when it is a noun or an adjective.
ASSOCIATION* StoredNominalForm(MEMORY* memory, const char* text)
{
    const WORD_KEY key(text);
    ASSOCIATION* form = LEXICON::FindFormByText(memory, key.uTextId);
    if (!form || std::strcmp(form->szText, key.szText) != 0 || !form->Type.Shares(bNoun.Or(bAdjective)))
        return nullptr;
    return form;
}

// The root a base form without stored form stands on: the root of its text
// (its first 15 characters for a longer one), found or made.
WORD_ROOT* RootForBase(MEMORY* memory, const char* base, WORD_FLAGS_t mask)
{
    char text[WORD_SNIPPET::kTextMax + 1] = {};
    std::strncpy(text, base, WORD_SNIPPET::kTextMax);
    if (auto* root = static_cast<WORD_ROOT*>(LEXICON::FindSnippetByKey(memory, Crc32(text, -1, 0), WORD_SNIPPET::kRoot));
        root && std::strcmp(root->szText, text) == 0)
        return root;
    return WORD_ROOT::CreateNew(memory, text, mask.And(CATEGORY_MASK).Or(kAnalysisRootBit));
}

} // namespace

namespace LEXICON {

int32_t ReadFromNounTable(WORD_ANALYSIS_t* analysis, MEMORY* memory, const WORD_KEY* key, uint32_t flags)
{
    if (!analysis || !memory || !key || !key->szText[0])
        return 0;
    NOUN_READING readings[kMaxReadings];
    const int32_t count = FindNounReadings(key->szText, readings, kMaxReadings);
    if (count == 0)
        return 0;
    const char* base = ChosenBase(readings, count, key->szText);
    const WORD_FLAGS_t mask = MaskOfBase(readings, count, base);
    const bool isBase = std::strcmp(base, key->szText) == 0;
    ASSOCIATION* baseForm = isBase ? nullptr : StoredNominalForm(memory, base);
    WORD_ANALYSIS_t& a = *analysis;
    if (flags & WORD_ANALYSIS_t::kNoOtherForm) {
        if (!baseForm)
            return 0;
        a.TakeForm(baseForm);
        a.Type = mask;
        a.uFlags |= WORD_ANALYSIS_t::kFoundBySimilarity;
        return 1;
    }
    WORD_ROOT* root = baseForm ? baseForm->pRoot : nullptr;
    if (!root) {
        // The base's own readings give its root and form their mask.
        NOUN_READING own[kMaxReadings];
        const int32_t ownCount = isBase ? count : FindNounReadings(base, own, kMaxReadings);
        const WORD_FLAGS_t baseMask = isBase ? mask : ownCount > 0 ? MaskOfBase(own, ownCount, base) : mask;
        root = RootForBase(memory, base, baseMask);
        if (!root)
            return 0;
        if (!isBase) {
            const WORD_KEY baseKey(base);
            baseForm = CreateForm(&baseKey, nullptr, root, "", nullptr, baseMask, 0);
        }
    }
    ASSOCIATION* form = CreateForm(key, nullptr, root, "", nullptr, mask, 0);
    if (!form)
        return 0;
    if (baseForm)
        ASSOCIATION::Link(baseForm, form);
    a.TakeForm(form);
    a.Type = mask;
    a.uFlags &= ~(WORD_ANALYSIS_t::kPluralSetAside | WORD_ANALYSIS_t::kFeminineSetAside);
    return 1;
}

} // namespace LEXICON
