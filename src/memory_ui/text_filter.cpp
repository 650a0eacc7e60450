// TEXT_FILTER: parsing of the filter text and matching of names and types.
#include "memory_ui/text_filter.h"

#include "memory/model/interfaceable.h"

#include <cstring>

namespace {

// Letter case is folded for A-Z only: accented letters compare as they are.
inline char Fold(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

inline bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

bool ContainsFolded(const char* haystack, const char* needle, int32_t length)
{
    // An empty needle occurs everywhere, and its first byte must not be read.
    if (length <= 0)
        return true;
    const char first = Fold(needle[0]);
    for (const char* h = haystack; *h; ++h) {
        if (Fold(*h) != first)
            continue;
        int32_t i = 1;
        // Stops at the end of haystack too, so a needle longer than what is left fails here.
        while (i < length && h[i] && Fold(h[i]) == Fold(needle[i]))
            ++i;
        if (i == length)
            return true;
    }
    return false;
}

void TEXT_FILTER::Parse()
{
    wordCount = 0;
    skipFirstWord = 0;
    exact = 0;
    // strchr and strlen below need a terminator, even if an edit filled the whole buffer.
    text[kTextSize - 1] = 0;
    if (text[0] == '"') {
        // The word is what follows the quote, up to the next one or the end.
        const char* word = text + 1;
        const char* close = std::strchr(word, '"');
        words[0] = word;
        // The text "Cat" x, quotes included, gives the word Cat of length 3. A lone quote gives
        // length 0, which matches nothing, since MatchName turns empty names away first.
        lengths[0] = static_cast<int32_t>(close ? close - word : std::strlen(word));
        wordCount = 1;
        exact = 1;
        return;
    }
    const char* p = text;
    while (*p && wordCount < kMaxWords) {
        while (IsBlank(*p))
            ++p;
        if (!*p)
            break;
        const char* start = p;
        while (*p && !IsBlank(*p))
            ++p;
        // Points into this object's own text, so a copied filter must be parsed again before use.
        words[wordCount] = start;
        lengths[wordCount] = static_cast<int32_t>(p - start);
        ++wordCount;
    }
    // For CONCEPT: cat the first word is "CONCEPT:", so MatchName compares cat alone.
    if (wordCount > 0 && std::memchr(words[0], ':', lengths[0]))
        skipFirstWord = 1;
}

bool TEXT_FILTER::MatchTypeName(const TYPE_DESC* type) const
{
    if (!type || !type->name || !type->name[0])
        return false;
    const char* colon = std::strchr(text, ':');
    if (!colon)
        return true;
    // The name must occur in the part before the first colon.
    const int32_t nameLength = static_cast<int32_t>(std::strlen(type->name));
    const int32_t partLength = static_cast<int32_t>(colon - text);
    // For CONCEPT: cat the part is 7 long: the type name CONCEPT fits at start 0 only, and a
    // longer type name never enters the loop.
    for (int32_t start = 0; start + nameLength <= partLength; ++start) {
        int32_t i = 0;
        while (i < nameLength && Fold(text[start + i]) == Fold(type->name[i]))
            ++i;
        if (i == nameLength)
            return true;
    }
    return false;
}

bool TEXT_FILTER::MatchName(const char* name) const
{
    if (!name || !name[0])
        return false;
    // The lengths are compared first and no case is folded: a quoted Cat passes Cat, but neither
    // cat nor Cats.
    if (exact)
        return static_cast<int32_t>(std::strlen(name)) == lengths[0] && std::strncmp(name, words[0], lengths[0]) == 0;
    for (int32_t w = skipFirstWord ? 1 : 0; w < wordCount; ++w)
        if (!ContainsFolded(name, words[w], lengths[w]))
            return false;
    return true;
}

bool TEXT_FILTER::MatchElement(INTERFACEABLE* element) const
{
    if (!element)
        return false;
    // In an exact filter a colon is part of the name, not the end of a type name, so types are not
    // tested.
    if (!exact) {
        bool typePasses = false;
        if (!element->cluster) {
            typePasses = MatchTypeName(element->GetType());
        } else {
            for (INTERFACEABLE* member : element->cluster->members)
                if (member && MatchTypeName(member->GetType())) {
                    typePasses = true;
                    break;
                }
        }
        if (!typePasses)
            return false;
    }
    return MatchName(INTERFACEABLE::GetName(element));
}
