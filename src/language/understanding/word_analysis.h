// Word analysis and word forms: the analysis of one written word against the
// lexicon (a stored form, a number, a conjugated verb, or a cut into pieces),
// its completion into a word form, the grammatical mask a form takes from its
// pieces, and the operations that find, make and link word forms, the forms
// of numbers and the infix between root and suffix.
//
// Index of this file:
// [SECTION] WORD_ANALYSIS_t
// [SECTION] Word forms
//
// Forms are found in the memory's form index by the CRC-32 of their text,
// which is exact: "Chat" is not "chat". Everything runs under the memory
// lock of the memory that owns the lexicon.
#pragma once

#include "language/understanding/word_key.h"
#include "language/understanding/word_pieces.h"

#include <cstdint>

//-------------------------------------------------------------------------
// [SECTION] WORD_ANALYSIS_t
//-------------------------------------------------------------------------

// The fields from pPrefix to szText are those of ASSOCIATION, in its order.
struct WORD_ANALYSIS_t {
    // uFlags values.
    static constexpr uint32_t kPluralSetAside = 0x1;
    static constexpr uint32_t kFeminineSetAside = 0x2;
    static constexpr uint32_t kFoundBySimilarity = 0x4;
    // Analysis flags: what the analysis may not create.
    static constexpr uint32_t kNoConjugatedForm = 0x1; // forms with bVerb and without bInfinitive
    static constexpr uint32_t kNoOtherForm = 0x2;      // any other form, and new pieces

    WORD_PREFIX* pPrefix = nullptr;
    WORD_ROOT* pRoot = nullptr;
    WORD_SUFFIX* pSuffix = nullptr;
    WORD_FLAGS_t Type;
    char szInfix[10] = {};
    char szText[48] = {};
    uint32_t uFlags = 0;
    ASSOCIATION* pForm = nullptr;
    // The verb form a conjugation of the lexicon writes with the same
    // spelling, when the stored form is of another kind ("entre" the
    // preposition and the present of entrer): the sentence chooses.
    ASSOCIATION* pVerbForm = nullptr;
    WORD_FLAGS_t VerbType;

    // Empty pieces, mask, form, flags and texts.
    void Clear() { *this = WORD_ANALYSIS_t{}; }
    // Copies the form's pieces, mask, infix and text; the form becomes pForm.
    void TakeForm(ASSOCIATION* form);

    // The word form of the text (at most 47 characters kept): a stored form,
    // else a number, else (once the lexicon recognises conjugated verbs and
    // cuts unknown words) the form of its pieces; null for an empty text.
    static ASSOCIATION* Analyse(WORD_ANALYSIS_t* analysis, MEMORY* memory, const char* text, uint32_t flags);
    // The form of the analysis' pieces for the key's text: found, or made
    // when the flags allow (linked to the form found with the same pieces
    // when link is 1); when they do not, a similar form (uFlags 4) or null.
    static ASSOCIATION* Complete(WORD_ANALYSIS_t* analysis, const WORD_KEY* key, uint32_t flags, int32_t link);
    // The analysis' mask from its pieces: the verb path (forced, or a verb
    // piece mask with a suffix or a d/t stem) or the class path. A proposed
    // mask (non-empty) gives the verb path its tense and person.
    static WORD_FLAGS_t ComputeType(WORD_ANALYSIS_t* analysis, int32_t force, WORD_FLAGS_t proposed);
    static WORD_FLAGS_t ComputeMask(WORD_ANALYSIS_t* analysis, int32_t force, WORD_FLAGS_t proposed)
    {
        return ComputeType(analysis, force, proposed);
    }
    // A form of the root similar to the analysis, preferring one with its prefix.
    static ASSOCIATION* FindSimilarForm(WORD_ANALYSIS_t* analysis, int32_t mode);
    // The root, or an ancestor, has an infinitive that agrees with the
    // analysis' prefix, suffix or verb group.
    static bool HasCompatibleInfinitive(const WORD_ANALYSIS_t* analysis, const WORD_ROOT* root);
    // The conjugated form of a lexicon verb written as the key's text, found
    // or made as the flags allow, else that verb standing for it; its mask
    // (tense and person) goes to mask. Null when no verb of the lexicon
    // writes the text.
    static ASSOCIATION* VerbFormOfSpelling(MEMORY* memory, const WORD_KEY* key, uint32_t flags, WORD_FLAGS_t* mask);
    // The form's word concept (language/understanding/word_concepts.cpp).
    static CONCEPT* GetConcept(ASSOCIATION* form, uint32_t flags);
};

// Complete for the analysis with the key of its own text.
ASSOCIATION* LookupWordByName(WORD_ANALYSIS_t* analysis, uint32_t flags, int32_t link);

//-------------------------------------------------------------------------
// [SECTION] Word forms
//-------------------------------------------------------------------------

namespace LEXICON {

// The form of the memory's form index with that text id; null when none.
ASSOCIATION* FindFormByText(MEMORY* memory, uint32_t textId);
// The first of the root's forms with these prefix, infix (null: empty) and
// suffix that holds the mask's noun and gender bits, else the first one
// with these pieces; it takes the mask's categories. Null when none.
ASSOCIATION* FindForm(WORD_PREFIX* prefix, WORD_ROOT* root, const char* infix, WORD_SUFFIX* suffix,
                      WORD_FLAGS_t requested);
// A new form of the key's text on the root (number and default-noun rules
// applied to the mask), entered in the form index and, for an article, in
// the article list; with link 1 the similar forms become its sources. Null
// without root or when the pool cannot supply one.
ASSOCIATION* CreateForm(const WORD_KEY* key, WORD_PREFIX* prefix, WORD_ROOT* root, const char* infix,
                        WORD_SUFFIX* suffix, WORD_FLAGS_t mask, int32_t link, LEXICON_ENTRY entry = LEXICON_NEW);
// The root's form of these pieces and of the key's own text (taking the
// mask's categories), else a new one (CreateForm).
ASSOCIATION* FindOrCreateForm(const WORD_KEY* key, WORD_PREFIX* prefix, WORD_ROOT* root, const char* infix,
                              WORD_SUFFIX* suffix, WORD_FLAGS_t mask, int32_t link);
// The form's text was edited in place: its key text, key id, text id and
// length follow it, and its table answers the form under the new text only.
void RekeyForm(ASSOCIATION* form);
inline ASSOCIATION* CreateConjugatedForm(const WORD_KEY* key, WORD_PREFIX* prefix, WORD_ROOT* root, const char* infix,
                                         WORD_SUFFIX* suffix, WORD_FLAGS_t mask, int32_t link)
{
    return FindOrCreateForm(key, prefix, root, infix, suffix, mask, link);
}
// The form of a number ("%g" of the value): a determiner with bFigure on a
// root with bit 11, joining the article list. A number already made is found
// again, so that "7" and "007" share one form and one root.
ASSOCIATION* MakeNumberForm(MEMORY* memory, double value);
inline ASSOCIATION* CreateNumberWord(MEMORY* memory, double value)
{
    return MakeNumberForm(memory, value);
}
// For a text of digits only (the empty text counts): its stored form, else
// its number form; null for any other text.
ASSOCIATION* FindKnownWord(MEMORY* memory, const WORD_KEY* key);
inline ASSOCIATION* FindNumberWord(MEMORY* memory, const WORD_KEY* key)
{
    return FindKnownWord(memory, key);
}
// The letters of the lowered word between the root (its first occurrence)
// and the suffix found after it (or the word's end): the infix, written to
// out (at most outSize - 1 characters). 0 when the pieces cover the word's
// length or are not found in it.
int32_t ExtractInfix(const char* word, const WORD_PREFIX* prefix, const WORD_ROOT* root, const WORD_SUFFIX* suffix,
                     char* out, int32_t outSize);
inline int32_t ComputeInfix(const char* word, const WORD_PREFIX* prefix, const WORD_ROOT* root,
                            const WORD_SUFFIX* suffix, char* out, int32_t outSize)
{
    return ExtractInfix(word, prefix, root, suffix, out, outSize);
}
inline bool HasCompatibleInfinitive(const WORD_ANALYSIS_t* analysis, const WORD_ROOT* root)
{
    return WORD_ANALYSIS_t::HasCompatibleInfinitive(analysis, root);
}

} // namespace LEXICON
