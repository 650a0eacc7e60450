// Text values of concepts: a concept is given a text through the word
// concepts of that text, as the meaning of one word or of a word group. The
// tokeniser and word-group maker used for it (the lexicon's when installed,
// else plain ones), and the registration that lets the plug-in interface
// reach CONCEPT::SetTextValue.
//
// Index of this file:
// [SECTION] Words and word groups
// [SECTION] CONCEPT::SetTextValue
// [SECTION] Registration
#include "memory/engine/word_meanings.h"

#include "core/text_encoding.h"
#include "memory/engine/structure/groups.h"
#include "memory/engine/word_for_concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_interface.h"

#include <cstdio>
#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] Words and word groups
//-------------------------------------------------------------------------

namespace {

// Word separators: blanks and sentence punctuation; apostrophes and hyphens
// stay inside words.
bool IsSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || std::strchr(",.;:!?\"()[]{}", c) != nullptr;
}

// A text of at most this many characters is a text value; a longer one is
// refused rather than cut, since a cut text would give the concept a value
// nobody gave it.
constexpr int32_t kTextValueMax = 255;

} // namespace

namespace TAL {

int32_t Tokenize(MEMORY* memory, const char* text, FRAME_ARRAY<CONCEPT*>* words, uint32_t options)
{
    if (auto tokenize = GetWordLookupHooks().tokenize)
        return memory && text && words ? tokenize(memory, text, words, options) : 0;
    // The options choose analyses of the lexicon; the plain form makes none.
    CONCEPT* wordClass = memory ? memory->GetAccessConcept(AX_word) : nullptr;
    if (!wordClass || !text || !words)
        return 0;
    int32_t appended = 0;
    const char* at = text;
    while (*at) {
        while (*at && IsSeparator(*at))
            ++at;
        const char* start = at;
        while (*at && !IsSeparator(*at))
            ++at;
        const int32_t length = static_cast<int32_t>(at - start);
        if (length == 0 || length > kWordTextMax)
            continue;
        char token[kWordTextMax + 1];
        std::memcpy(token, start, static_cast<size_t>(length));
        token[length] = 0;
        CONCEPT* word = FindWordConcept(memory, token, 0);
        if (!word)
            continue;
        *words->Push() = word;
        ++appended;
    }
    return appended;
}

} // namespace TAL

CONCEPT* MakeWordGroupConcept(CONCEPT* category, const FRAME_ARRAY<CONCEPT*>* words, CONCEPT* meaning)
{
    if (auto makeGroup = GetWordLookupHooks().makeWordGroup)
        return makeGroup(category, words, meaning);
    MEMORY* memory = category ? INTERFACEABLE::GetMemory(category) : nullptr;
    if (!memory)
        return nullptr;
    CONCEPT* group = memory->CreateConcept(category, nullptr, 0x200, 1.0f);
    if (!group)
        return nullptr;
    CONCEPT* wordClass = memory->GetAccessConcept(AX_word);
    // "WG:" then each word's name and '+', the last '+' removed; cut to fit.
    char name[256];
    int32_t used = std::snprintf(name, sizeof(name), "WG:");
    CONCEPT* previous = nullptr;
    const int32_t count = words ? words->Count() : 0;
    for (int32_t i = 0; i < count; ++i) {
        CONCEPT* word = (*words)[i];
        if (!word)
            continue;
        AddGroupElement(group, word, wordClass, previous, 0);
        previous = word;
        if (used < static_cast<int32_t>(sizeof(name)) - 1) {
            const char* text = INTERFACEABLE::GetName(word);
            used += std::snprintf(name + used, sizeof(name) - static_cast<size_t>(used), "%s+", text ? text : "");
            if (used > static_cast<int32_t>(sizeof(name)) - 1)
                used = static_cast<int32_t>(sizeof(name)) - 1;
        }
    }
    if (used > 3 && name[used - 1] == '+')
        name[used - 1] = 0;
    group->SetName("%s", name);
    if (meaning)
        AddMeaning(group, meaning, 0);
    return group;
}

//-------------------------------------------------------------------------
// [SECTION] CONCEPT::SetTextValue
//-------------------------------------------------------------------------

CONCEPT* CONCEPT::SetTextValue(CONCEPT* node, const char* text, int fromUtf8, CONCEPT* category)
{
    MEMORY* memory = node ? INTERFACEABLE::GetMemory(node) : nullptr;
    if (!memory || !text)
        return nullptr;
    char converted[kTextValueMax + 1];
    if (fromUtf8) {
        const int32_t n = static_cast<int32_t>(std::strlen(text));
        // Counting first: the conversion writes no more than fits.
        if (Utf8ToAnsi(text, n, nullptr) - 1 > kTextValueMax)
            return nullptr;
        const int32_t written = Utf8ToAnsi(text, n, converted);
        converted[written] = 0;
        text = converted;
    } else if (std::strlen(text) > static_cast<size_t>(kTextValueMax)) {
        return nullptr;
    }
    FRAME_ARRAY<CONCEPT*> words = FRAME_ARRAY<CONCEPT*>::CreateReserved(8);
    TAL::Tokenize(memory, text, &words, 0x780);
    if (words.Count() == 1) {
        RELATION* meaning = AddMeaning(words[0], node, 0);
        return meaning ? CONCEPT::Cast(meaning->data.S) : nullptr;
    }
    CONCEPT* groupCategory = category ? category : memory->GetAccessConcept(AX_wordGroup);
    return MakeWordGroupConcept(groupCategory, &words, node);
}

//-------------------------------------------------------------------------
// [SECTION] Registration
//-------------------------------------------------------------------------

namespace {

// Operation 8 of the plug-in interface: the option word says whether the
// text is UTF-8.
void SetTextValueService(CONCEPT* node, const char* text, CONCEPT* category, uint32_t option)
{
    CONCEPT::SetTextValue(node, text, option != 0, category);
}

struct TEXT_VALUE_REGISTRAR {
    TEXT_VALUE_REGISTRAR() { GetMemoryDialogServices().setTextValue = SetTextValueService; }
};
TEXT_VALUE_REGISTRAR g_textValueRegistrar;

} // namespace
