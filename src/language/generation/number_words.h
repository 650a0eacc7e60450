// Whole numbers written as French words, the way a count is said before
// its noun: "trois", "dix-sept", "vingt et une" (feminine "un" for a
// feminine noun), "quatre-vingts", "deux cents", "mille". The traditional
// spelling: hyphens inside the tens and units, "et" before un and onze
// after the tens twenty to sixty, the "s" of vingt and cent only when they
// end the number and are multiplied. Texts are Windows-1252.
#pragma once

#include <cstddef>

// Largest number written in words; above it, and for numbers that are not
// whole, no words are written.
constexpr long kLargestNumberInWords = 999999;

// Writes the words of value into out (size bytes, NUL included) and answers
// true; false, with nothing written, when value is not a whole number from
// 0 to kLargestNumberInWords or the words do not fit.
bool WriteNumberInWords(double value, bool feminine, char* out, size_t size);
