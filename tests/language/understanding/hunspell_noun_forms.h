// The plural and feminine forms of the nouns and adjectives of hunspell-fr,
// worked out from the dictionary's own files (fr.dic and fr.aff, each affix
// condition matched letter by letter at the word's end), not from the table
// the build ships: the outside oracle of the nouns' analysis, and the data a
// generated table's rows are told apart by (row_spread.h).
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

// What the dictionary says of one written form: its lemma, the class, the
// genders ('m', 'f') and numbers ('s', 'p').
struct EXPECTED_NOUN {
    std::string base; // Windows-1252
    bool noun = false;
    std::string genders, numbers;
    // The affix rule that makes the form from its lemma ("<flag>#<rule>"),
    // "lemma" for the lemma itself.
    std::string rule;
};

struct HUNSPELL_NOUN_FORMS {
    // Windows-1252 form -> its readings.
    std::map<std::string, std::vector<EXPECTED_NOUN>> forms;
    // The Windows-1252 forms of the dictionary's verbs.
    std::set<std::string> verbForms;
};

// The dictionary's forms, read once.
const HUNSPELL_NOUN_FORMS& HunspellNounForms();

// For each base of the dictionary, the rows of a table (each given as its
// text and another string) that it reads as another form of that base
// (pieuse of pieux, portes of porte): their indexes.
std::map<std::string, std::vector<size_t>>
FormsOfBases(const std::vector<std::pair<const std::string*, std::string>>& rows);
