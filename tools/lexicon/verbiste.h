// The French verbs of Debian's verbiste package (GPL-2+), read from its two
// data files: verbs-fr.xml (each verb with its conjugation template) and
// conjugation-fr.xml (each template's endings per tense and person, with
// variants). The lexicon's generator builds its verbs from them; the
// conjugation's oracle test compares the lexicon with them.
//
// Index of this file:
// [SECTION] Slots
// [SECTION] Files
//
// The files are UTF-8; the forms are handed out in Windows-1252, the
// lexicon's text. Only the tenses the conjugation tables serve are kept:
// the simple past and the imperfect subjunctive have no table.
#pragma once

#include "language/understanding/word_flags.h"

#include <cstdint>
#include <string>
#include <vector>

//-------------------------------------------------------------------------
// [SECTION] Slots
//-------------------------------------------------------------------------

// One tense and person of a verb: present, imperfect, future, conditional
// and present subjunctive in the six persons, the imperative's second
// singular, first and second plural, the present participle and the past
// participle (masculine singular).
constexpr int32_t kVerbSlotCount = 35;
// The mask a slot asks the conjugation for; participles have no person.
WORD_FLAGS_t VerbSlotMask(int32_t slot);
// "present 1s", "participle past"...: for messages.
std::string VerbSlotName(int32_t slot);

//-------------------------------------------------------------------------
// [SECTION] Files
//-------------------------------------------------------------------------

struct VERBISTE_TEMPLATE {
    std::string name;        // "aim:er", UTF-8
    std::string termination; // what follows the colon: the part of the infinitive the endings replace
    // Per slot, the endings that follow the verb's radical (UTF-8); none
    // where the verb has no such form.
    std::vector<std::string> endings[kVerbSlotCount];
};

struct VERBISTE_VERB {
    std::string infinitive; // UTF-8
    int32_t templateIndex = -1;
};

struct VERBISTE {
    std::vector<VERBISTE_TEMPLATE> templates;
    std::vector<VERBISTE_VERB> verbs;
    uint32_t verbsCrc = 0;        // CRC-32 of verbs-fr.xml
    uint32_t conjugationCrc = 0;  // CRC-32 of conjugation-fr.xml

    // Reads verbs-fr.xml and conjugation-fr.xml from the folder; false with
    // a message naming the package when a file is missing or unreadable.
    bool Read(const std::string& folder, std::string* error);
    // The verb's forms of the slot, in Windows-1252 (variants in the file's
    // order); empty where the verb has none. A form Windows-1252 cannot
    // hold is left out.
    std::vector<std::string> Forms(const VERBISTE_VERB& verb, int32_t slot) const;
    // The infinitive in Windows-1252; empty when the code page cannot hold it.
    static std::string Ansi(const std::string& utf8);
};

// Where Debian installs the files.
constexpr const char* kVerbisteFolder = "/usr/share/verbiste-0.1";
