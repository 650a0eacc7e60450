// Every written form of the nouns and adjectives of Debian's
// hunspell-fr-comprehensive dictionary (MPL-2.0): each entry of fr.dic with
// "po:nom" or "po:adj" is its own base form (the dictionary's lemma), and
// each suffix rule of fr.aff that its flags name and whose condition its
// text meets writes one form, with the gender and number the rule's fields
// give ("is:mas", "is:fem", "is:sg", "is:pl", "is:inv") or, when the rule
// gives none, the entry's ("is:epi" is both genders). An entry whose flags
// do not hold the needed-affix flag is also a form as written.
//
// Texts out are Windows-1252; a form or base that the code page cannot
// write, or longer than the lexicon's 47 characters, is left out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FRENCH_FORM {
    std::string form;
    std::string base;
    uint32_t bits = 0; // language/understanding/noun_table.h's reading bits
};

struct FRENCH_FORMS {
    uint32_t dicCrc = 0;
    uint32_t affCrc = 0;
    // Sorted by form, base and bits, one per form, base and class.
    std::vector<FRENCH_FORM> forms;

    // Reads fr.dic and fr.aff from the folder; false with a message naming
    // the package when a file is missing.
    bool Read(const std::string& folder, std::string* error);
};
