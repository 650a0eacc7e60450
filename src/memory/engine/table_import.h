// Table importers of the knowledge memory: the word-value importer, which
// reads a delimited table of words with values on the fourteen dimensions of
// an IEMOTION record and attaches one record to the concept of each word, and
// the comma-separated import thread, which builds one concept per record and
// links it to one concept per distinct column value.
//
// Index of this file:
// [SECTION] Hooks
// [SECTION] Word-value table
// [SECTION] Comma-separated import
//
// Both read outside input: every cell, row and text is checked against the
// table's limits before it is used, and a table that exceeds them is refused
// rather than read in part.
#pragma once

#include "core/dyn_array.h"
#include "platform/thread.h"

#include <cstdint>
#include <string>

struct CONCEPT;
struct IEMOTION;
struct MEMORY;

//-------------------------------------------------------------------------
// [SECTION] Hooks
//-------------------------------------------------------------------------

// What the importers need from the shell (the message box) and the lexicon
// (word forms and their grammatical masks). The shell and the lexicon
// install their entries when they are linked in; an empty entry falls back
// to the least form noted beside it.
struct TABLE_IMPORT_HOOKS {
    // Shows text in a message box titled caption, without time-out. Empty:
    // the text goes to the log.
    void (*showMessage)(const char* caption, const char* text) = nullptr;
    // The concept of the word form (ASSOCIATION) whose text id is textId.
    // Empty: none.
    CONCEPT* (*findAssociationConcept)(MEMORY* memory, uint32_t textId, const char* text) = nullptr;
    // The concept of the word form the lexicon's analysis gives the text.
    // Empty: the concept named by the text.
    CONCEPT* (*findWordConcept)(MEMORY* memory, const char* text) = nullptr;
    // The word's 64-bit grammatical mask. Empty: 0.
    uint64_t (*getWordMask)(CONCEPT* word) = nullptr;
    // The mask's normal form (WORD_FLAGS_t::Normalise). Empty: unchanged.
    uint64_t (*normaliseWordMask)(uint64_t mask) = nullptr;
    // Gives the word its mask. Empty: the categories are not recorded.
    void (*setWordMask)(CONCEPT* word, uint64_t mask) = nullptr;
};
TABLE_IMPORT_HOOKS& GetTableImportHooks();

//-------------------------------------------------------------------------
// [SECTION] Word-value table
//-------------------------------------------------------------------------

inline constexpr const char* kParsingErrorCaption = "Parsing Error";
// Written as Windows-1252 bytes (0xE9 e-acute).
inline constexpr const char* kNoMetadataMessage =
    "Erreur durant le parsing de : \"%s\".\nPas de metadata trouv\xE9"
    "es. Parsing abandonn\xE9"
    ".";
inline constexpr const char* kColumnIgnoredMessage = "Column ignored : \"%s\"\n";
inline constexpr const char* kWordErrorMessage = "Error while parsing word : %s\n";
inline constexpr const char* kFileMessage = "File : %s\n";

// Words are normalised into a buffer of this many bytes; a longer word cell
// is no word and is skipped.
inline constexpr int32_t kWordBufferBytes = 128;

// Observed range of each dimension over the whole table.
struct DIMENSION_RANGES {
    int32_t count = 1;
    float range[14][2]; // {minimum, maximum}, from {1000.0, -1000.0}

    DIMENSION_RANGES();
    // Widens the dimension's range to hold value.
    void Widen(int32_t dimension, float value);
};

// What a header cell means.
enum WORD_COLUMN_KIND : int32_t {
    WC_UNKNOWN = 0, // reported as ignored
    WC_VALUE,       // a dimension's value
    WC_SPREAD,      // a dimension's spread
    WC_WORD,
    WC_LEVEL,       // the instance level plus one
    WC_CATEGORIES,  // categories separated by "/"
    WC_SKIPPED,     // accepted and ignored
};
struct WORD_COLUMN {
    WORD_COLUMN_KIND kind = WC_UNKNOWN;
    int32_t dimension = -1; // for values and spreads
};
// The meaning of a header by its CRC-32.
WORD_COLUMN ClassifyWordColumn(uint32_t headerId);

// The mask bits of one category text by its CRC-32; 0 for an unknown one.
uint64_t CategoryMaskBits(uint32_t categoryId);

// The separator of the table: the code (0-126, never CR or LF) that occurs
// equally often on every examined line; the highest such code of the last
// examined line. ',' when no code qualifies.
char DetectSeparator(const char* text, size_t length);

// Reads a value or spread cell: digits with one decimal mark ('.' or ','),
// one '-' anywhere making it negative. A second mark or '-' ends the number;
// any other character (or a number too large for a float) makes the cell
// faulty: false. An empty cell is 0.
bool ParseWordValueNumber(const char* text, float* value);

// The position of the first occurrence of pattern in text with A-Z folded,
// or null (also for a null text or pattern).
const char* FindTextNoCase(const char* text, const char* pattern);

// Brings every written value of the record from its dimension's observed
// range into target {minimum, maximum} and multiplies every written spread by
// the same factor. 0 with the record unchanged when a written value lies
// outside its range, else 1. A dimension whose range is a single value has
// no scale: its values go to the middle of the target and its spreads to 0.
int32_t RescaleDimensions(IEMOTION* record, const DIMENSION_RANGES* ranges, const float target[2]);

// The state of one import.
struct WORD_VALUE_PARSER {
    MEMORY* memory = nullptr;
    DYN_ARRAY<WORD_COLUMN> columns; // by column of the header row
    int32_t wordColumn = -1;
    DIMENSION_RANGES ranges;
    std::string messages; // collected for the message box at the end
};

// One kept row.
struct WORD_VALUE_ENTRY {
    int32_t level = 0;
    IEMOTION* record = nullptr; // null: no result
    CONCEPT* word = nullptr;
};

// Parses one data row for the word's concept (word is the row's normalised
// word, for the message). The level column's value (1 when absent), a new
// IEMOTION record of the memory holding the row's values and spreads, and the
// concept; the categories go to the concept's mask at once. A faulty row adds
// "Error while parsing word : %s\n" to the messages, leaves the ranges as they
// were and gives an empty result (its record destroyed).
WORD_VALUE_ENTRY ParseWordValueRow(WORD_VALUE_PARSER* parser, CONCEPT* wordConcept, char** row, const char* word);

// Imports the word-value table at path into the memory; the caller holds the
// memory lock. 1 when the table was read (whatever its rows gave), 0 when the
// file cannot be read, has no metadata marker (message box shown) or no word
// column.
int32_t ImportWordValueTable(MEMORY* memory, const char* path);

//-------------------------------------------------------------------------
// [SECTION] Comma-separated import
//-------------------------------------------------------------------------

// Limits of a table: a table beyond any of them is refused whole.
inline constexpr int32_t kTableMaxColumns = 500;
inline constexpr int32_t kTableMaxValues = 500;  // distinct "<column>_<cell>" values
inline constexpr int32_t kTableMaxText = 255;    // characters of a column name or a cell

// Why a comma-separated table was refused; TI_OK when it was not.
enum TABLE_IMPORT_RESULT : int32_t {
    TI_OK = 0,
    TI_NO_FILE,
    TI_NO_HEADER,       // the first line names no column
    TI_TOO_MANY_COLUMNS,
    TI_TEXT_TOO_LONG,
    TI_TOO_MANY_CELLS,  // a record has more cells than the header has columns
    TI_TOO_MANY_VALUES,
    TI_NO_CLASS,        // the record class concept could not be made
    TI_STOPPED,         // the memory is stopping
};
// The log line of a refusal, "Table import refused: ..." with the path.
const char* TableImportResultText(TABLE_IMPORT_RESULT result);

// What the import thread works on; owned by the thread once started.
struct TABLE_IMPORT_JOB {
    MEMORY* memory = nullptr;
    std::string path;
    CONCEPT* recordClass = nullptr;
    TABLE_IMPORT_RESULT result = TI_OK; // set by the thread
};

// Checks the table text against the limits without touching any memory;
// also gives the number of records it holds.
TABLE_IMPORT_RESULT CheckImportTable(const char* text, int32_t* records);

// Imports the table of the job's file into its memory under the memory
// lock: one concept per column under "attributeAction", one unnamed concept
// per record under the record class, one concept "<column>_<cell>" per
// distinct value under its column, and one relation {record, value, record
// class} of truth 1.0 per cell. The job's result says whether it ran.
TABLE_IMPORT_RESULT RunTableImport(TABLE_IMPORT_JOB* job);

// Thread body: RunTableImport on the job, which it then frees. 1 when the
// table was imported, 0 when it was refused or could not be read.
uint32_t TableImportThread(void* job);

// Finds or makes the concept named recordClassName, then starts
// TableImportThread on the file. The thread's handle (one reference the
// caller releases), or null when the class concept could not be made or the
// thread could not start.
platform::THREAD* StartTableImport(MEMORY* memory, const char* path, const char* recordClassName);
