// The lexicon core's vocabulary: the sections of data/language/lexicon_core.hjson
// that give the base memory its concepts and its words with their meanings,
// applied through the memory's and the lexicon's own operations by the
// generator (make_base_lexicon), and the readers of the file's texts and
// masks, which the tests share to compare the built dump with the file.
//
// Index of this file:
// [SECTION] Reading the core file
// [SECTION] Applying the vocabulary
//
// Every operation answers false with a message naming the entry's line when
// an entry cannot be applied: the generator then writes nothing.
#pragma once

#include "language/understanding/word_flags.h"

#include <cstdint>
#include <string>
#include <vector>

struct JSON_NODE;
struct MEMORY;

//-------------------------------------------------------------------------
// [SECTION] Reading the core file
//-------------------------------------------------------------------------

// The CRC-32 of a key or a text (the file's keys, the memory's text ids).
uint32_t CoreKey(const char* text);
// A text of the core, converted to the memory's Windows-1252.
bool ReadCoreText(const JSON_NODE* node, std::string* text, std::string* error);
// The mask a list of editor labels and bit numbers names.
bool ReadCoreBits(const JSON_NODE* list, WORD_FLAGS_t* mask, std::string* error);

// A word the core gives with its own mask (a function word or a name).
struct CORE_MASKED_WORD {
    std::string text; // Windows-1252
    WORD_FLAGS_t mask;
    int32_t line = 0;
    // A homograph of a word the lexicon already holds: its mask joins that
    // form's (one form per text), else it is a form of its own.
    bool beside = false;
    // The root the form stands on when it is not its own text (Windows-1252;
    // empty for the text itself): the possessives' endings are written after
    // it (m-on, m-a, m-es).
    std::string root;
};
// The entries ("w", "bits", "beside" and "root") of a list of such words.
bool ReadMaskedWords(const JSON_NODE* list, std::vector<CORE_MASKED_WORD>* words, std::string* error);

//-------------------------------------------------------------------------
// [SECTION] Applying the vocabulary
//-------------------------------------------------------------------------

// The "concepts" section: each named concept is found or made and gains
// the parents it lacks (the first listed is made first, so it is the main
// parent); "instanceOf" makes an instance; an action naming "actor" or
// "target" gets its defining relation between two new role concepts.
bool ApplyCoreConcepts(MEMORY* memory, const JSON_NODE* list, std::string* error);
// The concept of that name, or for {w: text} the word concept of the text.
bool NamedConceptOrWord(MEMORY* memory, const JSON_NODE* node, CONCEPT** found, std::string* error);
// A "relations" section: each entry {s, l, t, p, truth, face} names the
// ends of a relation (concept names or {w: text}; the fourth end p may be
// left out) made as written (no action model applied), of truth 1.0 unless
// given; with face true its link concept stands for it.
bool ApplyCoreRelations(MEMORY* memory, const JSON_NODE* list, std::string* error);
// An "actuators" section: each entry {action, callback} gives the named
// action a new actuator bound to the program's actuator callback of that
// name; false when the program exports no actuator callback under it.
bool ApplyCoreActuators(MEMORY* memory, const JSON_NODE* list, std::string* error);
// Words with their own mask: each one a bare form of its text on the root
// of that text (made when missing). Applied after every other word, so that
// the form index answers their texts with these forms; a "beside" word
// whose text has a form already only adds its mask to that form.
bool ApplyMaskedWords(MEMORY* memory, const std::vector<CORE_MASKED_WORD>& words, std::string* error);
// The "means" and "kindOf" of the list's entries, whose text is under
// textKey: meaning relations and parents of the word concept of the form
// of that text (the forms must have their word concepts).
bool ApplyWordLinks(MEMORY* memory, const JSON_NODE* list, const char* textKey, std::string* error);
// The "groups" section: each known word group, a kind of wordGroup whose
// elements are its words' concepts chained in order, with its meanings.
bool ApplyKnownWordGroups(MEMORY* memory, const JSON_NODE* list, std::string* error);
