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
// (its first 15 characters for a longer one), found or made apart from the
// cuts (kNounTableRootBit).
WORD_ROOT* RootForBase(MEMORY* memory, const char* base, WORD_FLAGS_t mask)
{
    char text[WORD_SNIPPET::kTextMax + 1] = {};
    std::strncpy(text, base, WORD_SNIPPET::kTextMax);
    if (auto* root = static_cast<WORD_ROOT*>(LEXICON::FindSnippetByKey(memory, Crc32(text, -1, 0), WORD_SNIPPET::kRoot));
        root && std::strcmp(root->szText, text) == 0)
        return root;
    return WORD_ROOT::CreateNew(memory, text, mask.And(CATEGORY_MASK).Or(kAnalysisRootBit).Or(kNounTableRootBit));
}


// The table's reading of the word: its base, its mask, and whether the word
// is its base as written.
struct TABLE_READING {
    NOUN_READING readings[kMaxReadings];
    int32_t count = 0;
    const char* base = nullptr;
    WORD_FLAGS_t mask;
    bool isBase = false;

    bool Read(const char* text)
    {
        count = FindNounReadings(text, readings, kMaxReadings);
        if (count == 0)
            return false;
        base = ChosenBase(readings, count, text);
        mask = MaskOfBase(readings, count, base);
        isBase = std::strcmp(base, text) == 0;
        return true;
    }
};

// The word's form of the reading with the mask, made on the root of its
// base form and linked to it; null when it cannot be made. A base form the
// memory lacks is made as its own analysis makes it (flags), so that the
// base reads the same whether it comes before or after its forms.
ASSOCIATION* MakeNounForm(MEMORY* memory, const WORD_KEY* key, const TABLE_READING& reading, WORD_FLAGS_t mask,
                          uint32_t flags)
{
    ASSOCIATION* baseForm = reading.isBase ? nullptr : StoredNominalForm(memory, reading.base);
    if (!reading.isBase && !baseForm) {
        WORD_ANALYSIS_t analysis;
        WORD_ANALYSIS_t::Analyse(&analysis, memory, reading.base, flags);
        baseForm = StoredNominalForm(memory, reading.base);
    }
    WORD_ROOT* root = baseForm ? baseForm->pRoot : RootForBase(memory, reading.base, reading.mask);
    if (!root)
        return nullptr;
    ASSOCIATION* form = LEXICON::CreateForm(key, nullptr, root, "", nullptr, mask, 0);
    if (form && baseForm)
        ASSOCIATION::Link(baseForm, form);
    return form;
}

// The verb a verb reading stands for: the analysis' form when it is an
// infinitive, else the infinitive it derives from; null when none.
ASSOCIATION* InfinitiveOf(ASSOCIATION* form)
{
    if (!form)
        return nullptr;
    const WORD_FLAGS_t conjugated = TENSE_MASK.Without(bInfinitive).Or(bPresentPart).Or(PERSONS);
    if (form->Type.Shares(bInfinitive) && !form->Type.Shares(conjugated))
        return form;
    for (ASSOCIATION* source : form->aSources)
        if (source->Type.Shares(bInfinitive))
            return source;
    return nullptr;
}

} // namespace

namespace LEXICON {

int32_t ReadFromNounTable(WORD_ANALYSIS_t* analysis, MEMORY* memory, const WORD_KEY* key, uint32_t flags)
{
    if (!analysis || !memory || !key || !key->szText[0])
        return 0;
    TABLE_READING reading;
    if (!reading.Read(key->szText))
        return 0;
    WORD_ANALYSIS_t& a = *analysis;
    if (flags & WORD_ANALYSIS_t::kNoOtherForm) {
        ASSOCIATION* baseForm = reading.isBase ? nullptr : StoredNominalForm(memory, reading.base);
        if (!baseForm)
            return 0;
        a.TakeForm(baseForm);
        a.Type = reading.mask;
        a.uFlags |= WORD_ANALYSIS_t::kFoundBySimilarity;
        return 1;
    }
    ASSOCIATION* form = MakeNounForm(memory, key, reading, reading.mask, flags);
    if (!form)
        return 0;
    a.TakeForm(form);
    a.uFlags &= ~(WORD_ANALYSIS_t::kPluralSetAside | WORD_ANALYSIS_t::kFeminineSetAside);
    return 1;
}

int32_t JoinNounReading(WORD_ANALYSIS_t* analysis, MEMORY* memory, const WORD_KEY* key, uint32_t flags)
{
    if (!analysis || !memory || !key || !key->szText[0] || (flags & WORD_ANALYSIS_t::kNoOtherForm))
        return 0;
    WORD_ANALYSIS_t& a = *analysis;
    ASSOCIATION* verb = InfinitiveOf(a.pForm);
    TABLE_READING reading;
    // A stored form of the word itself is the word's one form.
    if (!verb || !a.Type.Shares(bVerb) || a.pForm->uTextId == key->uTextId || !reading.Read(key->szText))
        return 0;
    const WORD_FLAGS_t both = reading.mask.Or(a.Type);
    ASSOCIATION* form = MakeNounForm(memory, key, reading, both, flags);
    if (!form)
        return 0;
    // The verb is a source of the form without taking the noun's root as
    // one of its own (as a link of forms on two roots would).
    if (form->aSources.IndexOf(verb) < 0)
        *form->aSources.Push() = verb;
    if (verb->aTargets.IndexOf(form) < 0)
        *verb->aTargets.Push() = form;
    a.TakeForm(form);
    a.uFlags &= ~(WORD_ANALYSIS_t::kPluralSetAside | WORD_ANALYSIS_t::kFeminineSetAside);
    return 1;
}

} // namespace LEXICON
