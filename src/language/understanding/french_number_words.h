// The French number words, read and written by one table: the units below
// twenty ("dix-sept" in one word, as written) and the tens from twenty,
// where seventy and ninety are said on sixty and eighty. Texts are
// Windows-1252.
#pragma once

namespace TAL {

inline constexpr const char* kFrenchUnits[20] = {
    "z\xE9ro", "un",    "deux",   "trois",    "quatre",   "cinq",    "six",      "sept",     "huit",     "neuf",
    "dix",     "onze",  "douze",  "treize",   "quatorze", "quinze",  "seize",    "dix-sept", "dix-huit", "dix-neuf"};
// By tens: kFrenchTens[2] is vingt; [7] and [9] repeat the tens they count on.
inline constexpr const char* kFrenchTens[10] = {"",         "",         "vingt",   "trente",       "quarante",
                                                "cinquante", "soixante", "soixante", "quatre-vingt", "quatre-vingt"};

} // namespace TAL
