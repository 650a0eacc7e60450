#include "language/generation/number_words.h"
#include "language/understanding/french_number_words.h"

#include <cmath>
#include <string>

namespace {

using TAL::kFrenchTens;
using TAL::kFrenchUnits;

// 1 to 99. last: the number ends here (quatre-vingts takes its "s").
std::string BelowHundred(int n, bool last)
{
    if (n < 20)
        return kFrenchUnits[n];
    const int tens = n / 10;
    // Seventy and ninety count on from sixty and eighty: soixante-dix-sept.
    const int rest = tens == 7 || tens == 9 ? n % 10 + 10 : n % 10;
    std::string words = kFrenchTens[tens];
    if (rest == 0)
        return tens == 8 && last ? words + "s" : words;
    // "et" joins un and onze to the tens up to sixty and to soixante; never
    // to quatre-vingt.
    if ((rest == 1 || rest == 11) && tens < 8)
        return words + " et " + kFrenchUnits[rest];
    return words + "-" + kFrenchUnits[rest];
}

// 1 to 999.
std::string BelowThousand(int n, bool last)
{
    const int hundreds = n / 100;
    const int rest = n % 100;
    std::string words;
    if (hundreds > 0) {
        words = hundreds == 1 ? "cent" : std::string(kFrenchUnits[hundreds]) + " cent";
        if (rest == 0)
            return hundreds > 1 && last ? words + "s" : words;
        words += " ";
    }
    return words + BelowHundred(rest, last);
}

} // namespace

bool WriteNumberInWords(double value, bool feminine, char* out, size_t size)
{
    if (!out || size == 0 || !(value >= 0.0) || value > kLargestNumberInWords || std::floor(value) != value)
        return false;
    const long n = static_cast<long>(value);
    std::string words;
    if (n == 0) {
        words = kFrenchUnits[0];
    } else {
        const int thousands = static_cast<int>(n / 1000);
        const int rest = static_cast<int>(n % 1000);
        // Mille takes no "s", and the count before it none either
        // (quatre-vingt mille, deux cent mille); un before mille is left out.
        if (thousands > 0)
            words = thousands == 1 ? "mille" : BelowThousand(thousands, false) + " mille";
        if (rest > 0) {
            if (!words.empty())
                words += " ";
            words += BelowThousand(rest, true);
        }
        // The last un agrees with a feminine noun: vingt et une pommes.
        if (feminine && rest % 100 % 10 == 1 && rest % 100 != 11 && rest % 100 != 71 && rest % 100 != 91)
            words += "e";
    }
    if (words.size() + 1 > size)
        return false;
    words.copy(out, words.size());
    out[words.size()] = '\0';
    return true;
}
