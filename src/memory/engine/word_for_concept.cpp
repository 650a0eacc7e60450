// Words for a concept: the stand-in analysis and word concepts of word forms,
// and the CONCEPT operations that make a text, a token or a word mean a
// concept.
//
// Index of this file:
// [SECTION] The lexicon's look-up
// [SECTION] Word forms (stand-ins of the lexicon)
// [SECTION] Words for a concept
#include "memory/engine/word_for_concept.h"

#include "memory/engine/word_meanings.h"
#include "memory/model/memory.h"

#include <cstdio>
#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] The lexicon's look-up
//-------------------------------------------------------------------------

WORD_LOOKUP_HOOKS& GetWordLookupHooks()
{
    static WORD_LOOKUP_HOOKS hooks;
    return hooks;
}

//-------------------------------------------------------------------------
// [SECTION] Word forms (stand-ins of the lexicon)
//-------------------------------------------------------------------------

WORD_FORM* AnalyseWord(MEMORY* memory, const char* text, uint32_t flags, WORD_FORM* form)
{
    // The analysis options forbid new forms; the stand-in makes none.
    (void)flags;
    if (!memory || !text || !form)
        return nullptr;
    // Bounded: a longer text is refused, never cut, since a cut text would
    // be another word.
    const size_t length = strnlen(text, static_cast<size_t>(kWordFormTextMax) + 1);
    if (length == 0 || length > static_cast<size_t>(kWordFormTextMax))
        return nullptr;
    form->memory = memory;
    std::memcpy(form->szText, text, length);
    form->szText[length] = 0;
    return form;
}

CONCEPT* GetWordFormConcept(const WORD_FORM* form, uint32_t flags)
{
    if (!form || !form->memory || !form->szText[0])
        return nullptr;
    if (auto lookUp = GetWordLookupHooks().findWordConcept)
        return lookUp(form->memory, form->szText, flags);
    if (CONCEPT* word = FindWordByText(form->memory, form->szText))
        return word;
    if (flags & kWordfNoCreate)
        return nullptr;
    CONCEPT* wordClass = form->memory->GetAccessConcept(AX_word);
    if (!wordClass)
        return nullptr;
    char name[sizeof("word:") + kWordFormTextMax];
    std::snprintf(name, sizeof(name), "word:%s", form->szText);
    // A word concept is an instance of "word" (creation flag 0x200).
    return form->memory->CreateConcept(wordClass, name, 0x200, 1.0f);
}

CONCEPT* FindWordConcept(MEMORY* memory, const char* text, uint32_t flags)
{
    WORD_FORM form;
    return AnalyseWord(memory, text, flags, &form) ? GetWordFormConcept(&form, flags) : nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] Words for a concept
//-------------------------------------------------------------------------

namespace {

// The meaning link of the concept's memory; null without one. Asked before
// any word is made, so that a memory without it gets no stray word concept.
CONCEPT* MeaningLinkOf(CONCEPT* node, MEMORY** memoryOut)
{
    MEMORY* memory = node ? INTERFACEABLE::GetMemory(node) : nullptr;
    *memoryOut = memory;
    return memory ? memory->GetAccessConcept(AX_meanAction) : nullptr;
}

} // namespace

RELATION* CONCEPT::AddWordForText(CONCEPT* node, const char* text)
{
    MEMORY* memory = nullptr;
    if (!MeaningLinkOf(node, &memory))
        return nullptr;
    CONCEPT* word = FindWordConcept(memory, text, kWordForTextLookup);
    return word ? AddMeaning(word, node, 0) : nullptr;
}

CONCEPT* CONCEPT::AddWordForToken(const WORD_FORM* token, CONCEPT* node)
{
    MEMORY* memory = nullptr;
    // A word of one memory never means a concept of another.
    if (!MeaningLinkOf(node, &memory) || !token || token->memory != memory)
        return nullptr;
    CONCEPT* word = GetWordFormConcept(token, kWordfNoMeaning);
    if (!word)
        return nullptr;
    AddMeaning(word, node, 0);
    return word;
}

CONCEPT* CONCEPT::AddWordForWord(CONCEPT* node, const char* text)
{
    MEMORY* memory = nullptr;
    if (!MeaningLinkOf(node, &memory))
        return nullptr;
    WORD_FORM form;
    if (!AnalyseWord(memory, text, 0, &form))
        return nullptr;
    return AddWordForToken(&form, node);
}
