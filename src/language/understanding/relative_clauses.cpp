// Relative clauses (see relative_clauses.h).
//
// A relative clause runs from its pronoun to the word before the next verb
// after its own verb (the main clause's verb), or to the end of the
// sentence. Only a pronoun that follows a noun, a name or a noun group and
// is followed by a verb (qui) or a subject and a verb (que, o\xF9) opens one;
// a question word at the start of a sentence ("Qui mange ?") does not.
// O\xF9 after a noun is the place of its clause: the clause is read with the
// antecedent after \xE0, grouped as a place ("la maison o\xF9 Marie habite":
// Marie habite \xE0 la maison).
#include "language/understanding/relative_clauses.h"

#include "core/crc32.h"
#include "language/understanding/word_analysis.h"
#include "language/understanding/word_flags.h"
#include "language/understanding/word_grouping.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/memory.h"

#include <cstring>
#include <vector>

namespace TAL {

namespace {

enum RELATIVE_KIND { kNotRelative, kSubjectRelative, kObjectRelative, kPlaceRelative };

RELATIVE_KIND KindOf(CONCEPT* word)
{
    const ASSOCIATION* form = word ? ASSOCIATION::GetInterface(word) : nullptr;
    if (!form)
        return kNotRelative;
    if (std::strcmp(form->szKey, "qui") == 0)
        return kSubjectRelative;
    if (std::strcmp(form->szKey, "que") == 0 || std::strcmp(form->szKey, "qu") == 0)
        return kObjectRelative;
    // By its text: the key folds the accent, and "ou" is the conjunction.
    if (std::strcmp(form->szText, "o\xF9") == 0)
        return kPlaceRelative;
    return kNotRelative;
}

bool IsVerb(const WORD_SEQUENCE* words, int32_t i)
{
    return const_cast<WORD_SEQUENCE*>(words)->masks[i].Shares(bVerb);
}

// The preposition \xE0 as the word sequence holds it; null when the memory
// has none.
CONCEPT* PlacePreposition(CONCEPT* anyWord, WORD_FLAGS_t* mask)
{
    MEMORY* memory = anyWord ? INTERFACEABLE::GetMemory(anyWord) : nullptr;
    ASSOCIATION* form = memory ? LEXICON::FindFormByText(memory, Crc32("\xE0")) : nullptr;
    if (!form || !form->Type.Shares(bPrep))
        return nullptr;
    *mask = form->Type;
    return WORD_ANALYSIS_t::GetConcept(form, WORD_ANALYSIS_t::kNoConjugatedForm);
}

bool IsNominal(const WORD_SEQUENCE* words, int32_t i)
{
    const WORD_FLAGS_t mask = const_cast<WORD_SEQUENCE*>(words)->masks[i];
    return mask.Shares(bNoun.Or(bPropername)) && !mask.Shares(bVerb);
}

// The word or group means a day or a time ("jour", "le soir").
bool NamesATime(CONCEPT* word)
{
    MEMORY* memory = word ? INTERFACEABLE::GetMemory(word) : nullptr;
    CONCEPT* day = memory ? memory->GetAccessConcept(AX_day) : nullptr;
    CONCEPT* time = memory ? memory->GetAccessConcept(AX_time) : nullptr;
    CONCEPT* meaning = word ? GetBestMeaning(word) : nullptr;
    return meaning && ((day && CONCEPT::IsA(meaning, day)) || (time && CONCEPT::IsA(meaning, time)));
}

// A noun group whose noun the lexicon also holds as a verb ("des pommes",
// "des livres") carries the verb's mark too: a group of a determiner and a
// noun is no verb.
bool IsNounGroup(const WORD_SEQUENCE* words, int32_t i)
{
    const WORD_FLAGS_t mask = const_cast<WORD_SEQUENCE*>(words)->masks[i];
    return mask.Shares(bArticle) && mask.Shares(bNoun);
}

// The first verb from position i on; Count() when none.
int32_t NextVerb(const WORD_SEQUENCE* words, int32_t i)
{
    while (i < words->Count() && (!IsVerb(words, i) || IsNounGroup(words, i)))
        ++i;
    return i;
}

} // namespace

bool IsPlaceRelative(CONCEPT* word)
{
    return KindOf(word) == kPlaceRelative;
}

int32_t MoveRelativeClauses(WORD_SEQUENCE* words, int32_t* mainEndOut)
{
    if (!words)
        return 0;
    int32_t moved = 0;
    // Each pass moves the first relative clause of the main part; the moved
    // clauses stand after the end of the main part.
    int32_t mainEnd = words->Count();
    for (int32_t i = 1; i < mainEnd; ++i) {
        const RELATIVE_KIND kind = KindOf(words->words[i]);
        if (kind == kNotRelative || !IsNominal(words, i - 1))
            continue;
        // qui: its verb follows at once; que and o\xF9: a subject, then the
        // verb.
        const int32_t ownVerb = NextVerb(words, i + 1);
        if (ownVerb >= mainEnd || (kind == kSubjectRelative && ownVerb != i + 1) ||
            (kind != kSubjectRelative && ownVerb == i + 1))
            continue;
        WORD_FLAGS_t prepositionMask{};
        CONCEPT* preposition = kind == kPlaceRelative ? PlacePreposition(words->words[i], &prepositionMask) : nullptr;
        if (kind == kPlaceRelative && !preposition)
            continue;
        int32_t end = NextVerb(words, ownVerb + 1) < mainEnd ? NextVerb(words, ownVerb + 1) : mainEnd;
        // A time is no subject of the main clause: the noun or name just
        // before the main clause's verb is ("Le jour o\xF9 Pierre est parti,
        // Marie a pleur\xE9"), not the clause's object.
        const bool timeAntecedent = kind == kPlaceRelative && NamesATime(words->words[i - 1]);
        if (timeAntecedent && end < mainEnd && end - 1 > ownVerb && IsNominal(words, end - 1))
            --end;
        std::vector<CONCEPT*> clause;
        std::vector<WORD_FLAGS_t> masks;
        CONCEPT* antecedent = words->words[i - 1];
        const WORD_FLAGS_t antecedentMask = words->masks[i - 1];
        if (kind == kSubjectRelative) {
            clause.push_back(antecedent);
            masks.push_back(antecedentMask);
        }
        for (int32_t j = i + 1; j < end; ++j) {
            clause.push_back(words->words[j]);
            masks.push_back(words->masks[j]);
        }
        if (kind == kObjectRelative) {
            clause.push_back(antecedent);
            masks.push_back(antecedentMask);
        } else if (preposition) {
            // The antecedent after \xE0, grouped as a place is; a time (le jour
            // o\xF9) is the clause's time, said as the noun alone is ("Pierre
            // est parti ce jour"); another noun that names no place is left
            // out of the clause rather than made a place.
            WORD_SEQUENCE place;
            place.Push(preposition, prepositionMask);
            place.Push(antecedent, antecedentMask);
            GroupPlaces(&place);
            if (place.Count() == 1) {
                clause.push_back(place.words[0]);
                masks.push_back(place.masks[0]);
            } else if (NamesATime(antecedent)) {
                clause.push_back(antecedent);
                masks.push_back(antecedentMask);
            }
        }
        words->Remove(i, end - i);
        mainEnd -= end - i;
        for (size_t k = 0; k < clause.size(); ++k)
            words->Push(clause[k], masks[k]);
        ++moved;
        --i;
    }
    if (mainEndOut)
        *mainEndOut = mainEnd;
    return moved;
}

} // namespace TAL
