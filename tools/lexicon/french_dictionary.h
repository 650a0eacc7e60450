// French nouns and adjectives from Debian's hunspell-fr-comprehensive
// dictionary (MPL-2.0): fr.dic gives each word its categories ("po:nom",
// "po:adj"), its gender ("is:mas", "is:fem", "is:epi", or a gender-variable
// flag F* or W*; a word that is a noun has its noun entries' genders) and its
// plural class (flag "X." for the plurals in x and aux, whose rules fr.aff
// gives). The lexicon's generator looks up the core's words here.
//
// Index of this file:
// [SECTION] Entries
// [SECTION] The dictionary
//
// Texts in and out are Windows-1252; the files are UTF-8.
#pragma once

#include "language/understanding/word_flags.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

//-------------------------------------------------------------------------
// [SECTION] Entries
//-------------------------------------------------------------------------

struct FRENCH_ENTRY {
    WORD_FLAGS_t mask;        // categories of every entry of the word, and its genders
    WORD_FLAGS_t nounGender;  // the genders its noun entries give
    WORD_FLAGS_t otherGender; // the genders its other entries (adjectives) give
    std::string irregularPlural; // the plural the "X." rules make, or empty
};

//-------------------------------------------------------------------------
// [SECTION] The dictionary
//-------------------------------------------------------------------------

struct FRENCH_DICTIONARY {
    uint32_t dicCrc = 0;
    uint32_t affCrc = 0;

    // Reads fr.dic and fr.aff from the folder, keeping the entries of the
    // wanted words only (Windows-1252); false with a message naming the
    // package when a file is missing.
    bool Read(const std::string& folder, const std::vector<std::string>& wanted, std::string* error);
    // The entry of a wanted word; null when the dictionary lacks it as a
    // noun or an adjective.
    const FRENCH_ENTRY* Find(const std::string& word) const;

    std::map<std::string, FRENCH_ENTRY> entries;
};

constexpr const char* kHunspellFolder = "/usr/share/hunspell";

// Reads fr.dic and fr.aff of the folder with their CRC-32; false with a
// message naming the package when either cannot be read.
bool ReadFrenchDictionaryFiles(const std::string& folder, std::string* dic, std::string* aff, uint32_t* dicCrc,
                               uint32_t* affCrc, std::string* error);

// The condition of an affix rule ("[aeo]u", "[^sxz]", "al") met by the end
// of the word (both UTF-8).
bool AffixConditionMatches(const std::string& word, const std::string& condition);
