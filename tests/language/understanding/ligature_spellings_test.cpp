// Tests of the other spellings of a word with or without its ligatures:
// which spellings are tried, in which order, and when the trying stops.
#include "language/understanding/ligature_spellings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TEXTS = std::vector<std::string>;

TEXTS Spellings(const char* text)
{
    TEXTS seen;
    FindLigatureSpelling(text, [&seen](const char* spelling) {
        seen.push_back(spelling);
        return false;
    });
    return seen;
}

} // namespace

TEST(LigatureSpellings, EachPlaceIsWrittenTheOtherWay)
{
    struct {
        const char* text;
        TEXTS expected;
    } cases[] = {
        {"coeur", {"c\x9C" "ur"}},
        {"c\x9C" "ur", {"coeur"}},
        {"oeufs", {"\x9C" "ufs"}},
        {"\x9C" "il", {"oeil"}},
        {"ex", {}},
        {"vitae", {"vit\xE6"}},
        {"\xE6quo", {"aequo"}},
        // Two places: each alone first, then both.
        {"oeae", {"\x9C" "ae", "oe\xE6", "\x9C\xE6"}},
        {"c\x9C" "uroe", {"coeuroe", "c\x9C" "ur\x9C", "coeur\x9C"}},
        // "oe" is read once: "oee" has one place.
        {"oee", {"\x9C" "e"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Spellings(c.text), c.expected) << c.text;
    EXPECT_EQ(Spellings(nullptr), TEXTS{});
}

TEST(LigatureSpellings, TheFirstSpellingAnsweredStopsTheSearch)
{
    int calls = 0;
    const bool found = FindLigatureSpelling("oeae", [&calls](const char* spelling) {
        ++calls;
        return std::string(spelling) == "oe\xE6";
    });
    EXPECT_TRUE(found);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(FindLigatureSpelling("chat", [](const char*) { return true; })) << "no place, no call";
}

TEST(LigatureSpellings, AWordWithManyPlacesSwitchesTheFirstOnly)
{
    // Five places: the fifth stays as written in every spelling.
    const TEXTS seen = Spellings("oeoeoeoeoe");
    EXPECT_EQ(seen.size(), 15u);
    for (const std::string& spelling : seen)
        EXPECT_EQ(spelling.substr(spelling.size() - 2), "oe") << spelling;
}
