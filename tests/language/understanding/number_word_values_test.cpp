// Numbers said in several words, as the number words' values come one
// after another in a typed sentence.
#include "lexicon_fixture.h"

#include "language/understanding/number_word_values.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>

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

TEST(SaidNumber, EtJoinsUnAndOnzeToTheirTenOnly)
{
    // French writes et between a ten from vingt to soixante and un (une
    // before a feminine noun), and between soixante and onze; every other
    // number joins its words with a hyphen (vingt-deux, quatre-vingt-un).
    // The words as the lexicon holds them: un and une are articles too.
    LEXICON_MEMORY m;
    std::map<std::string, ASSOCIATION*> made;
    auto word = [&](const std::string& text) {
        ASSOCIATION*& form = made[text];
        if (form)
            return form;
        WORD_FLAGS_t mask = bAdjective.Or(bInvariable).Or(bQtyMul);
        if (text == "et" || text == "ou")
            mask = bConjunction;
        else if (text == "un" || text == "une")
            mask = bArticle.Or(bQtyOne);
        form = m.Form(text.c_str(), nullptr, m.Root(text.c_str()), nullptr, mask);
        return form;
    };
    const struct {
        const char* ten;
        const char* et;
        const char* unit;
        double joined; // the unit et joins, -1 for none
    } cases[] = {
        {"vingt", "et", "un", 1},         {"trente", "et", "un", 1},      {"quarante", "et", "une", 1},
        {"cinquante", "et", "un", 1},     {"soixante", "et", "un", 1},    {"soixante", "et", "onze", 11},
        {"vingt", "et", "deux", -1},      {"dix", "et", "un", -1},        {"trente", "et", "onze", -1},
        {"cent", "et", "un", -1},         {"deux", "et", "un", -1},       {"vingt", "ou", "un", -1},
    };
    for (const auto& c : cases) {
        ASSOCIATION* ten = word(c.ten);
        ASSOCIATION* et = word(c.et);
        ASSOCIATION* unit = word(c.unit);
        ASSERT_TRUE(ten && et && unit) << c.ten << " " << c.et << " " << c.unit;
        EXPECT_EQ(TAL::UnitJoinedByEt(ten, et, unit), c.joined) << c.ten << " " << c.et << " " << c.unit;
    }
}
