// Concept names in French text (see concept_names.h).
//
// Index of this file:
// [SECTION] Writing into the caller's text
// [SECTION] Pieces of a concept's name
// [SECTION] The formatter
//
// The one invariant the writing rests on: every write goes through
// WriteText, which stops one byte before `end` and puts the NUL there, so
// that no caller's text, however long the names, runs past its buffer.
#include "language/generation/concept_names.h"

#include "language/generation/generation_lookups.h"
#include "language/understanding/ending_tables.h"
#include "language/understanding/word_concepts.h"
#include "language/understanding/word_flags.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/concept.h"
#include "memory/model/interfaceable.h"
#include "memory/model/memory.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

// A literal word of the format read for the article test: 39 characters
// and the NUL.
constexpr int32_t kPendingWordSize = 40;
// A numeric conversion: '%', at most 10 characters of flags, width,
// precision and size, the conversion letter and the NUL.
constexpr int32_t kConversionSize = 12;
// The nested word groups a name unfolds: a group that holds itself ends here.
constexpr int32_t kGroupDepthLimit = 8;
// The elements of one word group walked at most (a chain that loops).
constexpr int32_t kGroupElementLimit = 64;

//-------------------------------------------------------------------------
// [SECTION] Writing into the caller's text
//-------------------------------------------------------------------------

// Copies text to destination, cut one byte before end, NUL-terminated;
// answers the characters copied.
int32_t WriteText(char* destination, const char* text, const char* end)
{
    if (!destination || destination >= end)
        return 0;
    const size_t room = static_cast<size_t>(end - destination) - 1;
    const size_t n = strnlen(text, room);
    std::memcpy(destination, text, n);
    destination[n] = 0;
    return static_cast<int32_t>(n);
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The words whose last vowel gives way to an apostrophe before a vowel
// (l'arbre, qu'il): the other words ending in a vowel keep it (une orange).
bool IsElidingWord(const char* word, size_t length)
{
    static const char* const kEliding[] = {"le", "la", "de", "je", "me", "te", "se", "ne", "ce", "que",
                                           "Le", "La", "De", "Je", "Me", "Te", "Se", "Ne", "Ce", "Que"};
    for (const char* e : kEliding)
        if (std::strlen(e) == length && std::strncmp(e, word, length) == 0)
            return true;
    return false;
}

int32_t WalkGroup(char* destination, CONCEPT* group, ASSOCIATION** previous, const char* start, const char* end,
                  int32_t plural, int32_t depth);

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Pieces of a concept's name
//-------------------------------------------------------------------------

int32_t AppendWordText(char* destination, const char* text, const char* start, const char* end)
{
    if (!destination || !text || destination >= end)
        return 0;
    const char before = destination > start ? destination[-1] : 0;
    const bool joined = destination == start || IsBlank(before) || before == '\'';
    int32_t written = joined ? 0 : WriteText(destination, " ", end);
    written += WriteText(destination + written, text, end);
    return written;
}

int32_t AppendDefiniteArticle(ASSOCIATION** previous, ASSOCIATION* form, int32_t plural, char* destination,
                              const char* start, const char* end)
{
    if (!previous || !form || (*previous && (*previous)->Type.Shares(bArticle)) ||
        !form->Type.Shares(bNoun.Or(bAdjective)))
        return 0;
    MEMORY* memory = INTERFACEABLE::GetMemory(form);
    if (!memory)
        return 0;
    // A word of both genders (chat, chatte) takes the masculine; an article
    // of no gender (les) fits both.
    const bool feminine = form->Type.Shares(bGenderF) && !form->Type.Shares(bGenderM);
    for (ASSOCIATION* article : memory->articles) {
        if (!article || article->szText[0] != 'l' || article->Type.Shares(bQtyMul) != (plural != 0))
            continue;
        const bool gendered = article->Type.Shares(bGenderF.Or(bGenderM));
        if (gendered && article->Type.Shares(bGenderF) != feminine)
            continue;
        *previous = article;
        return AppendWordText(destination, article->szText, start, end);
    }
    // No article of that number and gender (or none at all): the name goes
    // without one rather than with a wrong one.
    return 0;
}

int32_t AppendWordForm(char* destination, ASSOCIATION* form, int32_t plural, const char* start, const char* end)
{
    if (!destination || !form || destination >= end)
        return 0;
    char* at = destination;
    // Elision: the last word before (blanks passed over) loses its vowel to
    // an apostrophe, and the blanks between go.
    if (IsFrenchVowel(form->szText[0])) {
        char* last = at;
        while (last > start && IsBlank(last[-1]))
            --last;
        char* wordStart = last;
        while (wordStart > start && !IsBlank(wordStart[-1]) && wordStart[-1] != '\'')
            --wordStart;
        if (last > start && IsFrenchVowel(last[-1]) && IsElidingWord(wordStart, static_cast<size_t>(last - wordStart))) {
            last[-1] = '\'';
            at = last;
            *at = 0;
        }
    }
    char text[ASSOCIATION::kTextMax + 3] = {};
    std::memcpy(text, form->szText, strnlen(form->szText, ASSOCIATION::kTextMax));
    const int32_t n = static_cast<int32_t>(std::strlen(text));
    if (plural && WORD_FLAGS_t::IsStrictNominal(form->Type) && n > 0) {
        const char c = text[n - 1];
        const char b = n > 1 ? text[n - 2] : 0;
        if (c == 'u' && (b == 'a' || b == 'e'))
            text[n] = 'x';
        else if (c != 'x' && c != 's')
            text[n] = 's';
    }
    const int32_t written = AppendWordText(at, text, start, end);
    return static_cast<int32_t>(at - destination) + written;
}

namespace {

int32_t WalkGroup(char* destination, CONCEPT* group, ASSOCIATION** previous, const char* start, const char* end,
                  int32_t plural, int32_t depth)
{
    if (!group || depth >= kGroupDepthLimit)
        return 0;
    int32_t written = 0;
    CONCEPT* element = FirstElementInOrder(group);
    for (int32_t step = 0; element && step < kGroupElementLimit; ++step, element = NextElementInOrder(element, group)) {
        if (CONCEPT::IsWordGroup(element)) {
            written += WalkGroup(destination + written, element, previous, start, end, plural, depth + 1);
            continue;
        }
        ASSOCIATION* form = ASSOCIATION::GetInterface(element);
        if (!form)
            continue;
        if (written == 0)
            written += AppendDefiniteArticle(previous, form, plural, destination + written, start, end);
        const WORD_FLAGS_t type = form->Type;
        if (!WORD_FLAGS_t::IsStrictNominal(type) && !type.Shares(bVerb) && *previous &&
            (*previous)->Type.And(CATEGORY_MASK).Shares(type.And(CATEGORY_MASK)))
            continue;
        written += AppendWordForm(destination + written, form, type.Shares(bArticle) ? 0 : plural, start, end);
        *previous = form;
    }
    return written;
}

} // namespace

int32_t AppendWordGroupText(char* destination, CONCEPT* group, ASSOCIATION** previous, const char* start,
                            const char* end, int32_t plural)
{
    ASSOCIATION* none = nullptr;
    return WalkGroup(destination, group, previous ? previous : &none, start, end, plural, 0);
}

int32_t AppendConceptName(char* destination, CONCEPT* node, ASSOCIATION** previous, const char* start,
                          const char* end)
{
    if (!destination || destination >= end)
        return 0;
    ASSOCIATION* none = nullptr;
    ASSOCIATION** slot = previous ? previous : &none;
    int32_t written = 0;
    if (node) {
        const int32_t plural = INTERFACEABLE::IsLevelZero(node) && !CONCEPT::HasChild(node) ? 0 : 1;
        int32_t at = 0;
        while (CONCEPT* word = NextWordMeaning(node, &at)) {
            if (ASSOCIATION* form = ASSOCIATION::GetInterface(word)) {
                // A plural form names no individual; a singular form takes the
                // plural ending for a class (the lexicon's words meaning a
                // concept are singular forms).
                if (form->Type.Shares(bQtyMul) && !plural)
                    continue;
                written += AppendDefiniteArticle(slot, form, plural, destination, start, end);
                written += AppendWordForm(destination + written, form, plural, start, end);
                *slot = form;
                break;
            }
            if (CONCEPT::IsWordGroup(word)) {
                written += AppendWordGroupText(destination, word, slot, start, end, plural);
                break;
            }
        }
    }
    if (written == 0)
        written = AppendWordText(destination, "truc", start, end);
    return written;
}

ASSOCIATION* AnalysePendingWord(MEMORY* memory, char* word, int32_t* length)
{
    if (!word || !length)
        return nullptr;
    const int32_t n = *length < 0 ? 0 : (*length >= kPendingWordSize ? kPendingWordSize - 1 : *length);
    word[n] = 0;
    *length = 0;
    if (!memory || n == 0)
        return nullptr;
    return AnalyseWord(memory, word, WORD_ANALYSIS_t::kNoConjugatedForm | WORD_ANALYSIS_t::kNoOtherForm, nullptr);
}

//-------------------------------------------------------------------------
// [SECTION] The formatter
//-------------------------------------------------------------------------

namespace {

// One numeric or text conversion after its '%': its flags, width and
// precision are read up to its letter; answers the format characters taken
// and writes the result at destination.
int32_t WriteConversion(const char* format, va_list* arguments, char* destination, const char* end, int32_t* taken)
{
    char spec[kConversionSize + 4] = "%";
    int32_t n = 1;
    int32_t i = 0;
    bool wide = false;
    // Flags, width, precision and the I64 size: the letter comes after.
    while (format[i] && std::strchr("-+ #0123456789.I", format[i]) && n < kConversionSize - 2) {
        if (format[i] == 'I' && format[i + 1] == '6' && format[i + 2] == '4') {
            wide = true;
            i += 3;
            continue;
        }
        spec[n++] = format[i++];
    }
    const char letter = format[i];
    *taken = letter ? i + 1 : i;
    char text[512];
    text[0] = 0;
    switch (letter) {
    case 'd':
    case 'x':
        if (wide) {
            std::strcpy(spec + n, letter == 'd' ? PRId64 : PRIx64);
            std::snprintf(text, sizeof text, spec, va_arg(*arguments, int64_t));
        } else {
            spec[n] = letter;
            std::snprintf(text, sizeof text, spec, va_arg(*arguments, int));
        }
        break;
    case 'g':
    case 'f':
        spec[n] = letter;
        std::snprintf(text, sizeof text, spec, va_arg(*arguments, double));
        break;
    case 's':
        if (!wide) {
            spec[n] = letter;
            const char* s = va_arg(*arguments, const char*);
            std::snprintf(text, sizeof text, spec, s ? s : "");
            break;
        }
        [[fallthrough]];
    default:
        // "%%" writes "%"; any other conversion is copied as it stands.
        if (letter == '%' && i == 0) {
            std::strcpy(text, "%");
        } else {
            text[0] = '%';
            std::memcpy(text + 1, format, static_cast<size_t>(*taken));
            text[*taken + 1] = 0;
        }
        break;
    }
    return WriteText(destination, text, end);
}

bool IsConceptConversion(char c)
{
    return c == 'C' || c == 'c' || c == 'k' || c == 'K';
}

} // namespace

int32_t FormatWithConcepts(char* output, size_t size, const char* format, va_list arguments)
{
    if (!output || size == 0)
        return 0;
    const char* const end = output + size;
    char* at = output;
    *at = 0;
    if (!format)
        return 0;
    va_list args;
    va_copy(args, arguments);
    char pending[kPendingWordSize] = {};
    int32_t pendingLength = 0;
    bool pendingOverflow = false;
    // Before the first concept no memory reads the words: a blank only ends
    // the pending word, which the next word replaces.
    bool wordEnded = false;
    ASSOCIATION* previous = nullptr;
    MEMORY* memory = nullptr;
    const auto analyse = [&]() {
        ASSOCIATION* form = AnalysePendingWord(memory, pending, &pendingLength);
        previous = pendingOverflow ? nullptr : form;
        pendingOverflow = false;
    };
    for (const char* f = format; *f && at < end - 1;) {
        if (f[0] == '%' && IsConceptConversion(f[1])) {
            CONCEPT* node = va_arg(args, CONCEPT*);
            if (node)
                memory = INTERFACEABLE::GetMemory(node);
            if (pendingLength > 0)
                analyse();
            wordEnded = false;
            at += AppendConceptName(at, node, &previous, output, end);
            f += 2;
            continue;
        }
        if (f[0] == '%' && f[1]) {
            int32_t taken = 0;
            at += WriteConversion(f + 1, &args, at, end, &taken);
            f += 1 + taken;
            continue;
        }
        const char c = *f++;
        *at++ = c;
        *at = 0;
        if (IsBlank(c)) {
            if (memory)
                analyse();
            else
                wordEnded = true;
            continue;
        }
        if (wordEnded) {
            pendingLength = 0;
            pendingOverflow = false;
            wordEnded = false;
        }
        if (pendingLength < kPendingWordSize - 1)
            pending[pendingLength++] = c;
        else
            pendingOverflow = true;
    }
    va_end(args);
    *at = 0;
    return static_cast<int32_t>(at - output);
}

int32_t FormatWithConceptsF(char* output, size_t size, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int32_t written = FormatWithConcepts(output, size, format, arguments);
    va_end(arguments);
    return written;
}
