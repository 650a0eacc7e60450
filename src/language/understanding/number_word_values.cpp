// Numbers said in words (see number_word_values.h).
#include "language/understanding/number_word_values.h"

#include "language/understanding/word_flags.h"
#include "memory/engine/word_meanings.h"

#include <cstring>

namespace TAL {

double NumberWordValue(const ASSOCIATION* form)
{
    static const struct {
        const char* text;
        double value;
    } kWords[] = {{"z\xE9ro", 0},     {"un", 1},       {"deux", 2},      {"trois", 3},     {"quatre", 4},
                  {"cinq", 5},        {"six", 6},      {"sept", 7},      {"huit", 8},      {"neuf", 9},
                  {"dix", 10},        {"onze", 11},    {"douze", 12},    {"treize", 13},   {"quatorze", 14},
                  {"quinze", 15},     {"seize", 16},   {"vingt", 20},    {"vingts", 20},   {"trente", 30},
                  {"quarante", 40},   {"cinquante", 50}, {"soixante", 60}, {"cent", 100},  {"cents", 100},
                  {"mille", 1000}};
    if (!form || !form->Type.Shares(bInvariable) || form->Type.Shares(bArticle))
        return -1.0;
    for (const auto& word : kWords)
        if (std::strcmp(form->szText, word.text) == 0)
            return word.value;
    return -1.0;
}

void SAID_NUMBER::Add(double word)
{
    if (word == 1000.0) {
        thousands += (rest > 0.0 ? rest : 1.0) * 1000.0;
        rest = 0.0;
    } else if (word == 100.0) {
        // "deux cent trois": cent multiplies the units said before it only.
        const double hundreds = rest - static_cast<double>(static_cast<long>(rest) % 100);
        const double units = rest - hundreds;
        rest = hundreds + (units > 0.0 ? units : 1.0) * 100.0;
    } else if (word == 20.0 && lastWord == 4.0) {
        rest += 80.0 - 4.0;
    } else {
        rest += word;
    }
    lastWord = word;
    said = true;
}

} // namespace TAL
