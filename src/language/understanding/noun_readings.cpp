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
#include "memory/model/static_types.h"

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

ASSOCIATION* StoredNominalForm(MEMORY* memory, const char* text);

// The base the word is read as: an adjective the lexicon stores, when the
// word is one of its forms (fra\xEEche of frais, ch\xE8re of cher, whatever the
// nouns of the same text: the lexicon's own words come first); else the
// word itself when it is a base of the table (fils, not fil); else the
// first base in the table's order.
const char* ChosenBase(const NOUN_READING* readings, int32_t count, const char* text, MEMORY* memory)
{
    for (int32_t i = 0; memory && i < count; ++i) {
        if (!(readings[i].bits & kNounReadingAdjective) || std::strcmp(readings[i].base, text) == 0)
            continue;
        const ASSOCIATION* stored = StoredNominalForm(memory, readings[i].base);
        if (stored && stored->Type.Shares(bAdjective) && !stored->Type.Shares(kNounTableBaseBit))
            return readings[i].base;
    }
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

// The root a base form without stored form stands on: the table's root of
// its text (its first 15 characters for a longer one), found or made apart
// from the cuts (kNounTableRootBit). A root of the same text that the
// lexicon or a cut made (ahuri of ahurir) keeps its text's entry, and its
// forms: the noun's stand apart from them.
WORD_ROOT* RootForBase(MEMORY* memory, const char* base, WORD_FLAGS_t mask)
{
    char text[WORD_SNIPPET::kTextMax + 1] = {};
    std::strncpy(text, base, WORD_SNIPPET::kTextMax);
    auto* other = static_cast<WORD_ROOT*>(LEXICON::FindSnippetByKey(memory, Crc32(text, -1, 0), WORD_SNIPPET::kRoot));
    if (other && other->Type.Shares(kNounTableRootBit) && std::strcmp(other->szText, text) == 0)
        return other;
    WORD_ROOT* root =
        WORD_ROOT::CreateNew(memory, text, mask.And(CATEGORY_MASK).Or(kAnalysisRootBit).Or(kNounTableRootBit));
    if (root && other)
        LEXICON::SetTableKey(memory->GetTableFor(StaticType(ST_WORD_ROOT)), other->uTextId, other);
    return root;
}

// The table's reading of the word: its base, its mask, and whether the word
// is its base as written.
struct TABLE_READING {
    NOUN_READING readings[kMaxReadings];
    int32_t count = 0;
    const char* base = nullptr;
    WORD_FLAGS_t mask;
    bool isBase = false;

    bool Read(const char* text, MEMORY* memory)
    {
        count = FindNounReadings(text, readings, kMaxReadings);
        if (count == 0)
            return false;
        base = ChosenBase(readings, count, text, memory);
        mask = MaskOfBase(readings, count, base);
        isBase = std::strcmp(base, text) == 0;
        return true;
    }
};

// The word's form of the reading with the mask, made on the root of its
// base form and linked to it; null when it cannot be made. A base form the
// memory lacks is made for it, marked as made only for its forms
// (kNounTableBaseBit): its own text's analysis takes it as the base's form
// only when that analysis reads the table's base too.
ASSOCIATION* MakeNounForm(MEMORY* memory, const WORD_KEY* key, const TABLE_READING& reading, WORD_FLAGS_t mask)
{
    if (reading.isBase) {
        if (ASSOCIATION* made = StoredNominalForm(memory, reading.base); made && made->Type.Shares(kNounTableBaseBit)) {
            made->Type = made->Type.Without(kNounTableBaseBit);
            return made;
        }
        WORD_ROOT* root = RootForBase(memory, reading.base, mask);
        return root ? LEXICON::CreateForm(key, nullptr, root, "", nullptr, mask, 0) : nullptr;
    }
    ASSOCIATION* baseForm = StoredNominalForm(memory, reading.base);
    if (!baseForm) {
        // The base's own readings give its root and form their mask.
        TABLE_READING own;
        const WORD_FLAGS_t baseMask = own.Read(reading.base, memory) ? own.mask : reading.mask;
        WORD_ROOT* root = RootForBase(memory, reading.base, baseMask);
        if (!root)
            return nullptr;
        const WORD_KEY baseKey(reading.base);
        baseForm = LEXICON::CreateForm(&baseKey, nullptr, root, "", nullptr, baseMask.Or(kNounTableBaseBit), 0);
        if (!baseForm)
            return nullptr;
    }
    ASSOCIATION* form = LEXICON::CreateForm(key, nullptr, baseForm->pRoot, "", nullptr, mask, 0);
    if (form)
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
    if (!reading.Read(key->szText, memory))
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
    ASSOCIATION* form = MakeNounForm(memory, key, reading, reading.mask);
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
    if (!verb || !a.Type.Shares(bVerb) || a.pForm->uTextId == key->uTextId || !reading.Read(key->szText, memory) ||
        reading.isBase)
        return 0;
    const WORD_FLAGS_t both = reading.mask.Or(a.Type);
    ASSOCIATION* form = MakeNounForm(memory, key, reading, both);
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

int32_t JoinStoredVerbForm(WORD_ANALYSIS_t* analysis, MEMORY* memory, const WORD_KEY* key, uint32_t flags)
{
    if (!analysis || !memory || !key || !key->szText[0] || (flags & WORD_ANALYSIS_t::kNoOtherForm))
        return 0;
    WORD_ANALYSIS_t& a = *analysis;
    ASSOCIATION* stored = a.pForm;
    ASSOCIATION* verb = InfinitiveOf(stored);
    TABLE_READING reading;
    if (!stored || !verb || stored == verb || stored->uTextId != key->uTextId ||
        stored->Type.Shares(bNoun.Or(bAdjective)) || !reading.Read(key->szText, memory) || reading.isBase)
        return 0;
    // Only the forms of an adjective the lexicon stores: its own words come
    // first, as the table's base is chosen.
    const ASSOCIATION* base = StoredNominalForm(memory, reading.base);
    if (!base || !base->Type.Shares(bAdjective) || base->Type.Shares(kNounTableBaseBit))
        return 0;
    ASSOCIATION* form = MakeNounForm(memory, key, reading, reading.mask.Or(stored->Type));
    if (!form)
        return 0;
    if (form->aSources.IndexOf(verb) < 0)
        *form->aSources.Push() = verb;
    if (verb->aTargets.IndexOf(form) < 0)
        *verb->aTargets.Push() = form;
    // The text finds the joined form from now on; the verb keeps its own.
    LEXICON::SetTableKey(memory->GetTableFor(StaticType(ST_ASSOCIATION)), key->uTextId, form);
    a.TakeForm(form);
    a.uFlags &= ~(WORD_ANALYSIS_t::kPluralSetAside | WORD_ANALYSIS_t::kFeminineSetAside);
    return 1;
}

int32_t JoinVerbReading(WORD_ANALYSIS_t* analysis, ASSOCIATION* base, const WORD_ANALYSIS_t& verbal, MEMORY* memory,
                        const WORD_KEY* key, uint32_t flags)
{
    if (!analysis || !base || !memory || !key || (flags & WORD_ANALYSIS_t::kNoOtherForm))
        return 0;
    ASSOCIATION* verb = InfinitiveOf(verbal.pForm);
    if (!verb || !verbal.Type.Shares(bVerb) || verbal.pForm->uTextId == key->uTextId)
        return 0;
    WORD_ANALYSIS_t& a = *analysis;
    ASSOCIATION* form = LEXICON::CreateForm(key, a.pPrefix, a.pRoot, a.szInfix, a.pSuffix, a.Type.Or(verbal.Type), 0);
    if (!form)
        return 0;
    ASSOCIATION::Link(base, form);
    if (form->aSources.IndexOf(verb) < 0)
        *form->aSources.Push() = verb;
    if (verb->aTargets.IndexOf(form) < 0)
        *verb->aTargets.Push() = form;
    const uint32_t marks = a.uFlags & (WORD_ANALYSIS_t::kPluralSetAside | WORD_ANALYSIS_t::kFeminineSetAside);
    a.TakeForm(form);
    a.uFlags |= marks;
    return 1;
}

} // namespace LEXICON
