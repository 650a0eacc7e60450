// Whole numbers as French words, checked against the traditional spelling
// as French grammars give it.
#include "language/generation/number_words.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The buffer starts as "unchanged" and a refusal returns what it then holds behind "refused: ", so
// one string comparison shows both that the number was refused and that the buffer kept its text.
std::string Words(double value, bool feminine)
{
    char text[128] = "unchanged";
    return WriteNumberInWords(value, feminine, text, sizeof text) ? text : std::string("refused: ") + text;
}

} // namespace

TEST(NumberWords, CountsAreSpeltAsFrenchWritesThem)
{
    // Gender shows only in a closing "un": 21 ends in "une" in the feminine, while 21000 stays
    // "vingt et un mille" because "mille" follows. The plural s behaves alike: 80 and 200 take it,
    // 81, 201, 80000 and 200000 do not. The accented letter is the single byte E9, as in Latin-1,
    // so UTF-8 output would not match.
    struct {
        double value;
        const char* masculine;
        const char* feminine;
    } cases[] = {
        {0, "z\xE9ro", "z\xE9ro"},
        {1, "un", "une"},
        {2, "deux", "deux"},
        {11, "onze", "onze"},
        {16, "seize", "seize"},
        {17, "dix-sept", "dix-sept"},
        {19, "dix-neuf", "dix-neuf"},
        {20, "vingt", "vingt"},
        {21, "vingt et un", "vingt et une"},
        {22, "vingt-deux", "vingt-deux"},
        {31, "trente et un", "trente et une"},
        {45, "quarante-cinq", "quarante-cinq"},
        {51, "cinquante et un", "cinquante et une"},
        {61, "soixante et un", "soixante et une"},
        {70, "soixante-dix", "soixante-dix"},
        {71, "soixante et onze", "soixante et onze"},
        {72, "soixante-douze", "soixante-douze"},
        {77, "soixante-dix-sept", "soixante-dix-sept"},
        {80, "quatre-vingts", "quatre-vingts"},
        {81, "quatre-vingt-un", "quatre-vingt-une"},
        {90, "quatre-vingt-dix", "quatre-vingt-dix"},
        {91, "quatre-vingt-onze", "quatre-vingt-onze"},
        {99, "quatre-vingt-dix-neuf", "quatre-vingt-dix-neuf"},
        {100, "cent", "cent"},
        {101, "cent un", "cent une"},
        {180, "cent quatre-vingts", "cent quatre-vingts"},
        {200, "deux cents", "deux cents"},
        {201, "deux cent un", "deux cent une"},
        {1000, "mille", "mille"},
        {1001, "mille un", "mille une"},
        {2000, "deux mille", "deux mille"},
        {21000, "vingt et un mille", "vingt et un mille"},
        {80000, "quatre-vingt mille", "quatre-vingt mille"},
        {200000, "deux cent mille", "deux cent mille"},
        {999999, "neuf cent quatre-vingt-dix-neuf mille neuf cent quatre-vingt-dix-neuf",
         "neuf cent quatre-vingt-dix-neuf mille neuf cent quatre-vingt-dix-neuf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Words(c.value, false), c.masculine) << c.value;
        EXPECT_EQ(Words(c.value, true), c.feminine) << c.value;
    }
}

TEST(NumberWords, WhatIsNoWholeNumberInRangeOrDoesNotFitIsRefused)
{
    // One value for each kind of refusal: below zero, a fraction, one past the 999999 accepted
    // above, not a number, and infinity.
    for (const double value : {-1.0, 2.5, 1000000.0, std::nan(""), HUGE_VAL})
        EXPECT_EQ(Words(value, false), "refused: unchanged") << value;
    // Spelling 17 takes nine bytes with its NUL, so five are too few, and the old text must
    // survive whole rather than be cut short or partly overwritten.
    char small[5] = "abc";
    EXPECT_FALSE(WriteNumberInWords(17, false, small, sizeof small));
    EXPECT_STREQ(small, "abc");
    char exact[9]; // "dix-sept" and its NUL, no more
    EXPECT_TRUE(WriteNumberInWords(17, false, exact, sizeof exact));
    EXPECT_STREQ(exact, "dix-sept");
}
