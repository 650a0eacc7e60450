// Numbers said in several words, as the number words' values come one
// after another in a typed sentence.
#include "language/understanding/number_word_values.h"

#include <gtest/gtest.h>

#include <initializer_list>

TEST(SaidNumber, TheWordsOfOneNumberSayItWhole)
{
    struct {
        const char* said;
        std::initializer_list<double> words;
        double value;
    } cases[] = {
        {"deux", {2}, 2},
        {"vingt-deux", {20, 2}, 22},
        {"quarante-cinq", {40, 5}, 45},
        {"soixante-dix-sept", {60, 10, 7}, 77},
        {"quatre-vingts", {4, 20}, 80},
        {"quatre-vingt-dix-neuf", {4, 20, 10, 9}, 99},
        {"cent", {100}, 100},
        {"cent deux", {100, 2}, 102},
        {"deux cents", {2, 100}, 200},
        {"deux cent trois", {2, 100, 3}, 203},
        {"mille deux", {1000, 2}, 1002},
        {"trois mille", {3, 1000}, 3000},
        {"deux mille trois cent quatre", {2, 1000, 3, 100, 4}, 2304},
        {"cent mille", {100, 1000}, 100000},
        {"vingt-quatre", {20, 4}, 24},
    };
    for (const auto& c : cases) {
        TAL::SAID_NUMBER number;
        for (double word : c.words)
            number.Add(word);
        EXPECT_EQ(number.Value(), c.value) << c.said;
    }
    EXPECT_EQ(TAL::SAID_NUMBER{}.Value(), -1.0) << "no word, no number";
}
