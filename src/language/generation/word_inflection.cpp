// Plural and feminine forms of generated words (see generated_sentence.h).
//
// Index of this file:
// [SECTION] Generated words
// [SECTION] Which plural a noun takes
// [SECTION] Inflection
//
// The exception lists compare the form's text exactly, accents as stored.
#include "language/generation/generated_sentence.h"

#include "language/generation/adjective_forms.h"

#include "core/crc32.h"
#include "language/understanding/word_flags.h"
#include "language/understanding/word_pieces.h"
#include "memory/model/concept.h"

#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] Generated words
//-------------------------------------------------------------------------

namespace {

bool EndsWith(const char* text, const char* tail)
{
    const size_t n = std::strlen(text), m = std::strlen(tail);
    return n >= m && std::memcmp(text + n - m, tail, m) == 0;
}

bool IsOneOf(const char* text, const char* const* list, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (std::strcmp(text, list[i]) == 0)
            return true;
    return false;
}

void Append(GENERATED_WORD* word, const char* tail)
{
    const size_t n = std::strlen(word->szText);
    std::strncat(word->szText, tail, static_cast<size_t>(GENERATED_WORD::kTextMax) - n);
}

// The last n letters of the word become the replacement (cut to fit).
void ReplaceEnd(GENERATED_WORD* word, size_t n, const char* replacement)
{
    const size_t length = std::strlen(word->szText);
    word->szText[n <= length ? length - n : 0] = 0;
    Append(word, replacement);
}

// The plurals in "x" of words in "ou", and the words in "ail" in "aux".
constexpr const char* kPluralXWords[] = {"bijou", "caillou", "chou", "genou", "hibou", "joujou", "pou"};
constexpr const char* kPluralSWordsInEu[] = {"pneu", "bleu", "\xE9meu"};
constexpr const char* kPluralSWordsInAl[] = {"carnaval", "caracal", "chacal", "choral", "corral",
                                             "\xE9tal",    "festival", ("r\xE9" "cital"), "val"};
constexpr const char* kPluralAuxWordsInAil[] = {"aspirail", "bail", "corail", "\xE9mail", "fermail",
                                                "soupirail", "travail", "vantail", "vitrail"};

} // namespace

void GENERATED_WORD::SetText(const char* text)
{
    szText[0] = 0;
    if (text) {
        // The first kTextMax bytes, copied by length: strncat draws a truncation
        // warning wherever it is inlined into a caller with a full-size buffer.
        const size_t length = strnlen(text, kTextMax);
        std::memmove(szText, text, length);
        szText[length] = 0;
    }
}

ASSOCIATION* GetWordFormOfConcept(CONCEPT* node, WORD_FLAGS_t wish)
{
    if (!node)
        return nullptr;
    for (ASSOCIATION* form : {ASSOCIATION::GetInterface(node), FindAssociation(node, nullptr)})
        if (form && !WORD_FLAGS_t::MatchAll(form->Type, wish).IsEmpty())
            return form;
    return nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] Which plural a noun takes
//-------------------------------------------------------------------------

bool GENERATED_SENTENCE::PluralTakesX(const GENERATED_SENTENCE*, const ASSOCIATION* form)
{
    if (!form)
        return false;
    const char* t = form->szText;
    if (IsOneOf(t, kPluralSWordsInEu, std::size(kPluralSWordsInEu)))
        return false;
    if (IsOneOf(t, kPluralXWords, std::size(kPluralXWords)))
        return true;
    return EndsWith(t, "eu") || EndsWith(t, "au");
}

bool GENERATED_SENTENCE::IsInvariablePlural(const GENERATED_SENTENCE*, const ASSOCIATION* form)
{
    return form && (EndsWith(form->szText, "x") || EndsWith(form->szText, "s") || EndsWith(form->szText, "z"));
}

bool GENERATED_SENTENCE::PluralTakesAux(const GENERATED_SENTENCE*, const ASSOCIATION* form)
{
    if (!form)
        return false;
    const char* t = form->szText;
    if (IsOneOf(t, kPluralSWordsInAl, std::size(kPluralSWordsInAl)))
        return false;
    if (IsOneOf(t, kPluralAuxWordsInAil, std::size(kPluralAuxWordsInAil)))
        return true;
    return EndsWith(t, "al");
}

//-------------------------------------------------------------------------
// [SECTION] Inflection
//-------------------------------------------------------------------------

namespace {

// An adjective or participle agrees with the mask. An adjective takes its
// own feminine and plural (blanche, vieux); a participle its e and s.
void Agree(const ASSOCIATION* form, GENERATED_WORD* word, WORD_FLAGS_t m)
{
    if (form->Type.Shares(bAdjective) && !form->Type.Shares(bVerb)) {
        const bool feminine = m.HasAll(bPers3P.Or(bGenderF)) || m.HasAll(bPers3.Or(bGenderF));
        const bool plural = m.HasAll(bPers3P.Or(bGenderF)) || m.HasAll(bPers3P.Or(bGenderM));
        char said[GENERATED_WORD::kTextMax + 1];
        AdjectiveForm(word->szText, feminine, plural, said, sizeof said);
        word->SetText(said);
        return;
    }
    const bool endsE = EndsWith(word->szText, "e");
    if (m.HasAll(bPers3P.Or(bGenderF)) && !endsE)
        Append(word, "es");
    else if (m.HasAll(bPers3.Or(bGenderF))) {
        if (!endsE)
            Append(word, "e");
    } else if (m.HasAll(bPers3P.Or(bGenderM)) || (m.HasAll(bPers3P.Or(bGenderF)) && endsE))
        Append(word, "s");
}

} // namespace

void GENERATED_SENTENCE::InflectWord(GENERATED_SENTENCE* sentence, const ASSOCIATION* form, GENERATED_WORD* word,
                                     int32_t group, WORD_FLAGS_t mask)
{
    if (!form || !word)
        return;
    const WORD_FLAGS_t& F = form->Type;
    const WORD_FLAGS_t& M = mask;
    if (F.Shares(bNoun)) {
        if (F.Shares(bInvariable) || IsInvariablePlural(sentence, form))
            return;
        if (M.Shares(bPers3P) && PluralTakesX(sentence, form)) {
            Append(word, "x");
        } else if (M.Shares(bPers3P) && PluralTakesAux(sentence, form)) {
            const bool ail = IsOneOf(form->szText, kPluralAuxWordsInAil, std::size(kPluralAuxWordsInAil));
            ReplaceEnd(word, ail ? 3 : 2, "aux");
        } else if (form->pSuffix && std::strcmp(form->pSuffix->szText, "eur") == 0 && M.Shares(bGenderF)) {
            // chanteur: chanteuse, chanteuses.
            ReplaceEnd(word, 3, M.Shares(bPers3P) ? "euses" : "euse");
        } else if (M.HasAll(bPers3P.Or(bGenderF)) && F.HasAll(GENDER_MASK)) {
            // A word of either gender already in e keeps it: "rouges", "\xE9l\xE8ves".
            Append(word, EndsWith(word->szText, "e") ? "s" : "es");
        } else if (M.HasAll(bPers3.Or(bGenderF)) && F.HasAll(GENDER_MASK)) {
            if (!EndsWith(word->szText, "e"))
                Append(word, "e");
        } else if (M.Shares(bPers3P)) {
            Append(word, "s");
        }
        return;
    }
    if (F.Shares(bVerb.Or(bAdjective)) && !F.Shares(bInfinitive)) {
        Agree(form, word, M);
        return;
    }
    if (F.Shares(bAdjective) && sentence && group >= 0 && group == sentence->agreementGroup) {
        WORD_FLAGS_t agreed = M;
        if (const ASSOCIATION* noun = GetWordFormOfConcept(sentence->agreementConcept, bNoun))
            agreed = agreed.Or(noun->Type);
        Agree(form, word, agreed);
    }
}
