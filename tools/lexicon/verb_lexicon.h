// The verbs of the base lexicon, built from verbiste's verbs through the
// lexicon's own conjugation: each verb becomes an infinitive (a root and one
// of the seven class suffixes, the split that conjugates best), and every
// form the conjugation does not make as verbiste gives it is mended, first
// by a derived root of the verb (verbiste's form less a table ending) that
// carries that tense and person, when that breaks no other form of the
// root's verbs, else by verbiste's form stored as a derived form of the
// infinitive. Forms the rules make are not stored.
//
// Index of this file:
// [SECTION] Statistics
// [SECTION] Building
//
// The same inputs give the same lexicon: verbs are taken in the file's
// order and every choice is made in a fixed order.
#pragma once

#include "verbiste.h"

#include "memory/model/memory.h"

#include <map>
#include <string>

//-------------------------------------------------------------------------
// [SECTION] Statistics
//-------------------------------------------------------------------------

struct VERB_TEMPLATE_STATS {
    int32_t verbs = 0;
    int32_t leftOut = 0;       // not representable in Windows-1252, too long, or no split
    int32_t unaided = 0;       // conjugated by the rules alone
    int32_t derivedRoots = 0;  // roots made for the template's verbs
    int32_t storedForms = 0;   // verbiste's forms stored
    int32_t unmended = 0;      // forms neither a root nor a stored form mends
};

struct VERB_LEXICON_STATS {
    std::map<std::string, VERB_TEMPLATE_STATS> perTemplate; // by template name (UTF-8)
    VERB_TEMPLATE_STATS total;

    // One line per template and the totals, for the build's log.
    std::string Text() const;
};

//-------------------------------------------------------------------------
// [SECTION] Building
//-------------------------------------------------------------------------

// Adds verbiste's verbs to the memory, whose suffixes (the classes and the
// endings) and conjugation tables must exist. A root of a core noun or
// adjective is not shared: the verb gets a root of its own. With a report,
// one line per verb left out and per form mended (the rules' text and
// verbiste's).
VERB_LEXICON_STATS BuildVerbLexicon(MEMORY* memory, const VERBISTE& verbiste, std::string* report = nullptr);
