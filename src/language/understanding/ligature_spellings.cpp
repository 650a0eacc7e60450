// The other spellings of a word with or without its ligatures.
#include "language/understanding/ligature_spellings.h"

#include <string>
#include <vector>

namespace {

constexpr char kSmallOe = '\x9C';
constexpr char kSmallAe = '\xE6';

// One place of the word: where it starts, how many bytes it holds and what
// it is written as the other way.
struct PLACE {
    size_t at = 0;
    size_t length = 0;
    const char* other = nullptr;
};

std::vector<PLACE> PlacesOf(const std::string& text)
{
    // Static, because each PLACE keeps a pointer to its replacement after this function has
    // returned.
    static const char kOe[] = {kSmallOe, 0};
    static const char kAe[] = {kSmallAe, 0};
    std::vector<PLACE> places;
    for (size_t i = 0; i < text.size() && places.size() < static_cast<size_t>(kLigatureSpellingPlaces); ++i) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : 0;
        // A two-letter place moves i past its second letter, so "coeur" gives a single place at 1
        // with length 2.
        if (c == kSmallOe)
            places.push_back({i, 1, "oe"});
        else if (c == kSmallAe)
            places.push_back({i, 1, "ae"});
        else if (c == 'o' && next == 'e')
            places.push_back({i++, 2, kOe});
        else if (c == 'a' && next == 'e')
            places.push_back({i++, 2, kAe});
    }
    return places;
}

int32_t CountBits(uint32_t bits)
{
    int32_t count = 0;
    // Each step clears the lowest set bit: 6 becomes 4, then 0, which counts 2.
    for (; bits; bits &= bits - 1)
        ++count;
    return count;
}

} // namespace

bool FindLigatureSpelling(const char* text, const std::function<bool(const char*)>& visit)
{
    if (!text)
        return false;
    const std::string word(text);
    const std::vector<PLACE> places = PlacesOf(word);
    // One bit per place: two places give 3, so masks 1 to 3 are tried. No place gives 0 and the
    // loops never run.
    const uint32_t all = (1u << places.size()) - 1;
    std::string spelling;
    // Going by number of switched places, two places are tried as masks 1, 2, then 3.
    for (int32_t switched = 1; switched <= static_cast<int32_t>(places.size()); ++switched) {
        for (uint32_t mask = 1; mask <= all; ++mask) {
            if (CountBits(mask) != switched)
                continue;
            spelling.clear();
            size_t from = 0;
            for (size_t p = 0; p < places.size(); ++p) {
                if (!(mask & (1u << p)))
                    continue;
                // Offsets refer to the original word, so replacements of another length do not
                // shift later places.
                spelling.append(word, from, places[p].at - from);
                spelling += places[p].other;
                from = places[p].at + places[p].length;
            }
            spelling.append(word, from, std::string::npos);
            // The pointer holds only during the call, since the next spelling reuses the buffer.
            if (visit(spelling.c_str()))
                return true;
        }
    }
    return false;
}
