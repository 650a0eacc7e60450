// Numbers said in words (see number_word_values.h).
#include "language/understanding/number_word_values.h"

#include "language/understanding/french_number_words.h"
#include "language/understanding/word_flags.h"
#include "memory/engine/word_meanings.h"

#include <cstdint>
#include <cstring>

namespace TAL {

double NumberWordValue(const ASSOCIATION* form)
{
    // The words said alone: the units up to seize (dix-sept is dix and
    // sept as typed), the tens up to soixante, and the multipliers.
    static const struct {
        const char* text;
        double value;
    } kMultipliers[] = {{"vingts", 20}, {"cent", 100}, {"cents", 100}, {"mille", 1000}};
    constexpr int32_t kLastUnitAlone = 16;
    constexpr int32_t kLastTenAlone = 6;
    if (!form || !form->Type.Shares(bInvariable) || form->Type.Shares(bArticle))
        return -1.0;
    for (int32_t unit = 0; unit <= kLastUnitAlone; ++unit)
        if (std::strcmp(form->szText, kFrenchUnits[unit]) == 0)
            return unit;
    for (int32_t ten = 2; ten <= kLastTenAlone; ++ten)
        if (std::strcmp(form->szText, kFrenchTens[ten]) == 0)
            return ten * 10;
    for (const auto& word : kMultipliers)
        if (std::strcmp(form->szText, word.text) == 0)
            return word.value;
    return -1.0;
}

double UnitJoinedByEt(const ASSOCIATION* ten, const ASSOCIATION* et, const ASSOCIATION* unit)
{
    // un is an article as much as a number: it counts here by its text,
    // after the et that only a number puts there.
    if (!et || !unit || std::strcmp(et->szText, "et") != 0)
        return -1.0;
    const double tens = NumberWordValue(ten);
    if (!(tens >= 20.0 && tens <= 60.0) || static_cast<long>(tens) % 10 != 0)
        return -1.0;
    if (std::strcmp(unit->szText, "un") == 0 || std::strcmp(unit->szText, "une") == 0)
        return 1.0;
    // Seventy is said on sixty, and only its eleven takes et.
    if (tens == 60.0 && std::strcmp(unit->szText, kFrenchUnits[11]) == 0)
        return 11.0;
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
