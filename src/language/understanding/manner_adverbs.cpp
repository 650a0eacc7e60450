// Adverbs of manner made on an adjective with "-ment" (see manner_adverbs.h).
#include "language/understanding/manner_adverbs.h"

#include "language/understanding/noun_table.h"
#include "language/understanding/word_pieces.h"

#include <cstring>
#include <string>

namespace LEXICON {

namespace {

// The text names an adjective of the noun table.
bool IsAdjective(const std::string& text)
{
    NOUN_READING readings[8];
    const int32_t n = FindNounReadings(text.c_str(), readings, 8);
    for (int32_t i = 0; i < n; ++i)
        if (NounReadingMask(readings[i].bits).Shares(bAdjective))
            return true;
    return false;
}

// The adjective forms the adverb can be made on: the feminine (lente-ment,
// douce-ment), the masculine of a vowel (vrai-ment, absolu-ment), "-ant"
// and "-ent" for "-amment" and "-emment" (prudemment), "-e" for "-ément"
// (énormément, précisément).
bool MadeOnAnAdjective(const char* text, size_t length)
{
    const std::string stem(text, length - 4);
    if (stem.size() < 2)
        return false;
    if (IsAdjective(stem))
        return true;
    const char last = stem.back();
    const std::string before = stem.substr(0, stem.size() - 1);
    if (stem.size() >= 3 && (last == 'm') && (before.back() == 'a' || before.back() == 'e'))
        return IsAdjective(before + "nt");
    if (last == '\xE9')
        return IsAdjective(before + "e");
    return false;
}

} // namespace

ASSOCIATION* FindMannerAdverb(MEMORY* memory, const WORD_KEY* key)
{
    if (!memory || !key)
        return nullptr;
    const size_t length = std::strlen(key->szText);
    if (length < 6 || std::strcmp(key->szText + length - 4, "ment") != 0)
        return nullptr;
    if (ASSOCIATION* known = FindFormByText(memory, key->uTextId);
        known && std::strcmp(known->szText, key->szText) == 0 && known->Type.Shares(bAdverb))
        return known;
    // A noun or adjective of the dictionary (sentiment, clément) is read as
    // the dictionary has it.
    NOUN_READING noun;
    if (FindNounReadings(key->szText, &noun, 1) > 0 || !MadeOnAnAdjective(key->szText, length))
        return nullptr;
    WORD_ROOT* root = WORD_ROOT::CreateWithText(memory, key->szText, bAdverb);
    return root ? CreateForm(key, nullptr, root, "", nullptr, bAdverb, 0) : nullptr;
}

} // namespace LEXICON
