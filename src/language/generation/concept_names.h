// Concept names in French text: the words that mean a concept of the memory
// written into a text with the definite article, the plural ending and
// elision, and FormatWithConcepts, a printf-like formatter whose format may
// hold concept conversions ("%C", "%c", "%k", "%K") beside numeric ones.
//
// Index of this file:
// [SECTION] Pieces of a concept's name
// [SECTION] The formatter
//
// Texts are Windows-1252. Every operation writes at a destination inside a
// text that begins at `start` and may not reach `end` (one past the last
// byte of the caller's buffer): the written text is cut there, NUL included,
// and the count answered is what was written. A previous-form slot holds
// the word form last written or read in the text (null at the start); the
// article test reads it. Everything runs under the memory lock.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

struct ASSOCIATION;
struct CONCEPT;
struct MEMORY;

//-------------------------------------------------------------------------
// [SECTION] Pieces of a concept's name
//-------------------------------------------------------------------------

// The word after one blank, none at the start of the text or after a
// blank, tab or apostrophe.
int32_t AppendWordText(char* destination, const char* text, const char* start, const char* end);
// The first article form of the memory beginning with 'l' whose number is
// the plural flag and whose gender is the form's, left in the slot and
// written; nothing when the slot already holds an article or the form is
// neither noun nor adjective, nor when the memory has no such article.
int32_t AppendDefiniteArticle(ASSOCIATION** previous, ASSOCIATION* form, int32_t plural, char* destination,
                              const char* start, const char* end);
// The form's text (with "s" or "x" for a plural nominal form), eliding a
// vowel that ends the text before it when the form begins with one.
int32_t AppendWordForm(char* destination, ASSOCIATION* form, int32_t plural, const char* start, const char* end);
// The word group's elements in element order (nested groups unfolded), the
// article first; an element that repeats the category of the previous form
// (a group's own article after the one written) is passed over.
int32_t AppendWordGroupText(char* destination, CONCEPT* group, ASSOCIATION** previous, const char* start,
                            const char* end, int32_t plural);
// The concept in words: singular for an individual, plural for a class,
// with its article; "truc" when no word or word group means it.
int32_t AppendConceptName(char* destination, CONCEPT* node, ASSOCIATION** previous, const char* start,
                          const char* end);
// The lexicon's form of the pending word (length characters of word), null
// when the lexicon does not know it; the length becomes 0.
ASSOCIATION* AnalysePendingWord(MEMORY* memory, char* word, int32_t* length);

//-------------------------------------------------------------------------
// [SECTION] The formatter
//-------------------------------------------------------------------------

// Writes the format into output (size bytes, NUL-terminated, cut to fit)
// and answers the characters written. "%C" (or c, k, K) takes a CONCEPT*
// and writes its name, with no article after a literal article ("le %C");
// "%d" and "%x" take an int, "%I64d" and "%I64x" an int64_t (written in the
// standard 64-bit form), "%g" and "%f" a double, each with the usual width
// and precision; "%s" takes a text, "%%" writes "%"; any other conversion is
// copied as it stands and takes no argument.
int32_t FormatWithConcepts(char* output, size_t size, const char* format, va_list arguments);
int32_t FormatWithConceptsF(char* output, size_t size, const char* format, ...);
