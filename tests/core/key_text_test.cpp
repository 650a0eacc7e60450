// Key texts: the word-key normaliser's folds, blanks and e-acute flag, and
// comma decimals with their 128-byte copy.
#include "core/key_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(NormaliseKeyText, Folds)
{
    struct Case {
        const char* what;
        const char* source;
        bool foldEAcute;
        const char* expected;
    } cases[] = {
        {"e acute kept without the flag", "  \xC9t\xE9", false, "\xC9t\xE9"},
        {"e acute folded with the flag", "  \xC9t\xE9", true, "ete"},
        {"c cedilla, punctuation to a trailing blank", "Gar\xE7on!", false, "garcon"},
        {"accents folded", "\xE8\xEA\xEB\xE0\xE1\xE2\xE7\xEE\xEF\xF4\xF9\xFB", false, "eeeaaaciiouu"},
        {"upper case and kept bytes", "AZaz09/", false, "azaz09/"},
        {"inner punctuation becomes a blank", "l'homme-orchestre", false, "l homme orchestre"},
        {"inner blanks kept, trailing removed", "a  b   ", false, "a  b"},
        {"accents the table lacks become blanks", "\xC8x\xFC", false, " x"},
        {"only blanks", "    ", false, ""},
        {"empty", "", true, ""},
        {"tab is not a leading blank", "\tab", false, " ab"},
    };
    for (const Case& c : cases) {
        std::vector<char> destination(std::strlen(c.source) + 1, 'X');
        char* result = NormaliseKeyText(c.source, destination.data(), c.foldEAcute);
        EXPECT_EQ(result, destination.data()) << c.what;
        EXPECT_EQ(std::string(result), std::string(c.expected)) << c.what;
    }
}

TEST(NormaliseKeyText, InPlaceAndNull)
{
    char text[] = "   Cr\xE8me Br\xFBl\xE9" "e  ";
    NormaliseKeyText(text, text, true);
    EXPECT_STREQ(text, "creme brulee");

    char destination[4] = {'x', 'x', 'x', 'x'};
    EXPECT_STREQ(NormaliseKeyText(nullptr, destination, false), "");
    EXPECT_EQ(NormaliseKeyText("abc", nullptr, false), nullptr);
}

TEST(NormaliseTypedText, KeepsTheAccentsAndLowersTheCapitals)
{
    struct Case {
        const char* what;
        const char* source;
        const char* expected;
    } cases[] = {
        {"accents kept", "  m\xE8re p\xE8re l\xE0 o\xF9 \xE0", "m\xE8re p\xE8re l\xE0 o\xF9 \xE0"},
        {"every accent the key folds", "\xE8\xEA\xEB\xE0\xE1\xE2\xE7\xEE\xEF\xF4\xF9\xFB\xE9",
         "\xE8\xEA\xEB\xE0\xE1\xE2\xE7\xEE\xEF\xF4\xF9\xFB\xE9"},
        {"capitals lowered with their accents", "\xC0 \xC9T\xC9 \xC7" "A M\xC8RE \xCELE", "\xE0 \xE9t\xE9 \xE7" "a m\xE8re \xEEle"},
        {"punctuation to blanks, trailing removed", "D\xE9j\xE0 l\xE0-bas ?", "d\xE9j\xE0 l\xE0 bas"},
        {"kept bytes", "AZaz09/", "azaz09/"},
        {"letters the key does not keep become blanks", "\xFCx\xD7y\xF7", " x y"},
        {"only blanks", "    ", ""},
    };
    for (const Case& c : cases) {
        std::vector<char> destination(std::strlen(c.source) + 1, 'X');
        char* result = NormaliseTypedText(c.source, destination.data());
        EXPECT_EQ(result, destination.data()) << c.what;
        EXPECT_EQ(std::string(result), std::string(c.expected)) << c.what;
    }
    char text[] = " Cr\xE8me Br\xFBl\xE9" "e ";
    EXPECT_STREQ(NormaliseTypedText(text, text), "cr\xE8me br\xFBl\xE9" "e") << "in place";
    char destination[4] = {'x', 'x', 'x', 'x'};
    EXPECT_STREQ(NormaliseTypedText(nullptr, destination), "");
    EXPECT_EQ(NormaliseTypedText("abc", nullptr), nullptr);
}

TEST(ParseFloatComma, Values)
{
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"3,5", 3.5},
        {"3.5", 3.5},
        {"-0,25", -0.25},
        {"  12,5 kg", 12.5},
        {"1,5,7", 1.5},
        {"abc", 0.0},
        {"", 0.0},
        {"1e3", 1000.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ParseFloatComma(c.text), c.expected) << c.text;
    EXPECT_DOUBLE_EQ(ParseFloatComma(nullptr), 0.0);
}

TEST(ParseFloatComma, LongTextCutAt127)
{
    // 126 zeros then "1,5": the copy keeps 127 characters, ending at the 1.
    std::string text(126, '0');
    text += "1,5";
    EXPECT_DOUBLE_EQ(ParseFloatComma(text.c_str()), 1.0);
    // 127 blanks push the number out of the copy.
    std::string blanks(127, ' ');
    blanks += "7,5";
    EXPECT_DOUBLE_EQ(ParseFloatComma(blanks.c_str()), 0.0);
    std::string fits(124, ' ');
    fits += "7,5";
    EXPECT_DOUBLE_EQ(ParseFloatComma(fits.c_str()), 7.5);
}

} // namespace
