// The tokeniser's splitting and analysis: typed text, words at blanks, the
// analysis of each word and the euphonic "t".
//
// Index of this file:
// [SECTION] Word list
// [SECTION] Analysed words
#include "language/understanding/tokenizer.h"

#include "core/key_text.h"
#include "core/log.h"
#include "language/understanding/attribute_verbs.h"
#include "language/understanding/compound_past_auxiliaries.h"
#include "language/understanding/determined_nouns.h"
#include "language/understanding/ending_tables.h"
#include "language/understanding/guessed_names.h"
#include "language/understanding/recent_past.h"
#include "language/understanding/reflexive_pronouns.h"
#include "language/understanding/shared_spellings.h"
#include "language/understanding/word_concepts.h"
#include "language/understanding/word_flags.h"
#include "language/understanding/word_grouping.h"

#include <cstring>
#include <string>

namespace TAL {

//-------------------------------------------------------------------------
// [SECTION] Word list
//-------------------------------------------------------------------------

WORD_LIST* ThreadWordList()
{
    thread_local WORD_LIST list;
    return &list;
}

void SplitAtSeparator(WORD_LIST* list, const char* text, const char* separator)
{
    list->words.count = 0;
    std::strncpy(list->text, text ? text : "", WORD_LIST::kTextMax);
    list->text[WORD_LIST::kTextMax] = 0;
    const size_t step = separator ? std::strlen(separator) : 0;
    char* at = list->text;
    while (*at) {
        char* next = step ? std::strstr(at, separator) : nullptr;
        if (next)
            *next = 0;
        if (*at)
            *list->words.Push() = at;
        if (!next)
            break;
        at = next + step;
    }
}

int32_t TypedWordsBefore(const char* text, size_t length)
{
    std::string typed(text, length);
    const char* normal = NormaliseTypedText(typed.data(), typed.data());
    int32_t words = 0;
    for (size_t i = 0; normal[i]; ++i)
        if (normal[i] != ' ' && (i == 0 || normal[i - 1] == ' '))
            ++words;
    return words;
}

void NormaliseAndSplit(const char* text, WORD_LIST* list)
{
    std::string typed(text ? text : "");
    // A word is looked up by its text as typed, accents and ligatures and
    // all: "a" and "\xE0", "ou" and "o\xF9" are different words, and "c\x9Cur"
    // is written as the table writes it.
    char* words = NormaliseTypedText(typed.data(), typed.data());
    if (std::strlen(words) > static_cast<size_t>(WORD_LIST::kTextMax)) {
        // Cut at the last blank within the limit, so no word is cut in two.
        int32_t cut = WORD_LIST::kTextMax;
        while (cut > 0 && words[cut] != ' ')
            --cut;
        words[cut > 0 ? cut : WORD_LIST::kTextMax] = 0;
        LogPrintf("Sentence cut to %d characters\n", static_cast<int>(std::strlen(words)));
    }
    SplitAtSeparator(list, words, " ");
}

//-------------------------------------------------------------------------
// [SECTION] Analysed words
//-------------------------------------------------------------------------

namespace {

// The subject pronouns an inverted verb ending with a vowel takes after a
// euphonic "t" (a-t-il, a-t-elle, va-t-on). Any other word after "t" makes
// it the elided object pronoun te: "je t'ai", "Marie t'aime".
bool FollowsEuphonicT(const ASSOCIATION* form)
{
    static const char* const kInvertedSubjects[] = {"il", "elle", "on"};
    if (!form->Type.Shares(bPronoun))
        return false;
    for (const char* subject : kInvertedSubjects)
        if (std::strcmp(form->szText, subject) == 0)
            return true;
    return false;
}

} // namespace

void DropEuphonicT(FRAME_ARRAY<WORD_ANALYSIS_t>* analysed)
{
    const int32_t count = analysed->Count();
    for (int32_t i = 1; i + 1 < count; ++i) {
        const ASSOCIATION* before = (*analysed)[i - 1].pForm;
        const ASSOCIATION* t = (*analysed)[i].pForm;
        const ASSOCIATION* after = (*analysed)[i + 1].pForm;
        if (!before || !t || !after || !t->Type.Shares(bPronoun) || std::strcmp(t->szText, "t") != 0 ||
            !FollowsEuphonicT(after))
            continue;
        const size_t last = std::strlen(before->szText);
        if (last == 0 || !IsFrenchVowel(before->szText[last - 1]) || !IsFrenchVowel(after->szText[0]))
            continue;
        analysed->array.RemoveOrdered(i, 1);
        return;
    }
}

void AnalyseWordList(MEMORY* memory, WORD_LIST* list, FRAME_ARRAY<WORD_ANALYSIS_t>* analysed, uint32_t flags)
{
    for (int32_t i = 0; i < list->words.count; ++i) {
        WORD_ANALYSIS_t record;
        AnalyseWord(memory, list->words[i], flags, &record);
        *analysed->Push() = record;
    }
    DropEuphonicT(analysed);
}

void SplitWords(MEMORY* memory, const char* text, FRAME_ARRAY<WORD_ANALYSIS_t>* analysed, uint32_t flags)
{
    WORD_LIST* list = ThreadWordList();
    NormaliseAndSplit(text, list);
    AnalyseWordList(memory, list, analysed, flags);
}

void BuildWordSequence(FRAME_ARRAY<WORD_ANALYSIS_t>* analysed, WORD_SEQUENCE* sequence, uint32_t flags)
{
    if (!analysed || !sequence)
        return;
    for (int32_t i = 0; i < analysed->Count(); ++i) {
        const WORD_ANALYSIS_t& word = (*analysed)[i];
        CONCEPT* wordConcept = word.pForm ? WORD_ANALYSIS_t::GetConcept(word.pForm, flags) : nullptr;
        if (wordConcept)
            sequence->Push(wordConcept, word.Type);
    }
    FindWordGroups(sequence, 1, flags);
}

void ReadWordsBesideTheirNeighbours(MEMORY* memory, FRAME_ARRAY<WORD_ANALYSIS_t>* analysed, WORD_SEQUENCE* sequence,
                                    uint32_t flags)
{
    if (!memory || !analysed || !sequence)
        return;
    ReadVerbFormsOfSharedSpellings(memory, analysed);
    ReadNounsOfSharedSpellings(memory, analysed, flags);
    ReadAuxiliariesBeforeParticiples(memory, analysed);
    ReadAttributeVerbsBeforeAttributes(memory, analysed);
    ReadRecentPasts(memory, analysed, flags);
    ReadReflexivePronounsAsSe(memory, analysed, flags);
    ReadNounsAfterDeterminers(memory, analysed);
    ReadLostGuessedVerbsAsNames(memory, analysed, flags);
    BuildWordSequence(analysed, sequence, flags);
}

void TokenizeWordList(MEMORY* memory, const char* text, WORD_LIST* list, WORD_SEQUENCE* sequence, uint32_t flags)
{
    if (!memory || !text || !list || !sequence)
        return;
    // The analysed words are given back by their array; a frame mark here would
    // also take back what the caller's sequence grows into.
    FRAME_ARRAY<WORD_ANALYSIS_t> analysed;
    NormaliseAndSplit(text, list);
    AnalyseWordList(memory, list, &analysed, flags);
    ReadWordsBesideTheirNeighbours(memory, &analysed, sequence, flags);
}

void Tokenize(MEMORY* memory, const char* text, WORD_SEQUENCE* sequence, uint32_t flags)
{
    TokenizeWordList(memory, text, ThreadWordList(), sequence, flags);
}

} // namespace TAL
