// The table of French nouns and adjectives: every written form of the nouns
// and adjectives of the build's French dictionary with its base form, its
// class, gender and number, generated at build time by tools/lexicon
// (make_noun_table) into "Res/FrenchNouns.bin" beside the program. The
// lexicon stores none of these words: a form is made in the memory the first
// time a word of the table is analysed (word_analysis.cpp).
//
// Index of this file:
// [SECTION] File format
// [SECTION] Readings
// [SECTION] The process' table
//
// File format (little-endian, every text Windows-1252 and NUL-terminated):
//     "BRVNOUNS"             8 bytes
//     uint32 version         kNounTableVersion
//     uint32 count           readings
//     uint32 poolBytes       bytes of the text pool
//     uint32 crc             CRC-32 of the readings and the pool
//     count x {uint32 form, uint32 base, uint32 bits}   offsets into the pool
//     pool
// The readings are sorted by form text, then base text, then bits (bytes
// compared unsigned); a form has one reading per base and class. No text is
// longer than kNounTableMaxTextBytes before its NUL. A table without
// readings may have an empty pool.
//
// The process reads its table on the first look-up (or when
// SetNounTableFile names a file); a table read stays until the process
// ends, so look-ups from any thread read it without a lock.
#pragma once

#include "language/understanding/word_flags.h"

#include <cstddef>
#include <cstdint>

//-------------------------------------------------------------------------
// [SECTION] File format
//-------------------------------------------------------------------------

constexpr char kNounTableMagic[8] = {'B', 'R', 'V', 'N', 'O', 'U', 'N', 'S'};
constexpr uint32_t kNounTableVersion = 1;
constexpr size_t kNounTableHeaderBytes = 24;
constexpr size_t kNounTableRecordBytes = 12;
// A table of every French noun and adjective is about 6 MB; ten times that
// is no table of ours.
constexpr size_t kNounTableMaxBytes = 64u << 20;
// The longest text of a reading: the longest forms of the dictionary (names
// of places written with hyphens) take 34 bytes, and no French word comes
// near twice that.
constexpr size_t kNounTableMaxTextBytes = 64;
constexpr const char* kNounTableFile = "Res/FrenchNouns.bin";

// The bits of a reading.
constexpr uint32_t kNounReadingNoun = 0x01;
constexpr uint32_t kNounReadingAdjective = 0x02;
constexpr uint32_t kNounReadingMasculine = 0x04;
constexpr uint32_t kNounReadingFeminine = 0x08;
constexpr uint32_t kNounReadingSingular = 0x10;
constexpr uint32_t kNounReadingPlural = 0x20;
constexpr uint32_t kNounReadingBits = 0x3F;

//-------------------------------------------------------------------------
// [SECTION] Readings
//-------------------------------------------------------------------------

struct NOUN_READING {
    const char* form = nullptr; // in the table's pool
    const char* base = nullptr;
    uint32_t bits = 0;
};

// The grammatical mask of a reading's bits: noun and/or adjective, genders,
// numbers.
WORD_FLAGS_t NounReadingMask(uint32_t bits);

// A table read from bytes. Checked whole when read, in time linear in its
// size: a table that reads is sound (every offset inside the pool, every
// text ended within kNounTableMaxTextBytes, the order kept).
struct NOUN_TABLE {
    // Reads the table from the bytes (kept, not copied: they must outlive
    // the table). Empty string when sound, else the reason it is damaged.
    const char* Read(const char* bytes, size_t size);
    // The readings of the exact text (Windows-1252, case and accents as
    // given) into out (at most max); their number.
    int32_t Find(const char* text, NOUN_READING* out, int32_t max) const;
    int32_t Count() const { return static_cast<int32_t>(count); }
    // The reading at index (0 to Count() - 1), in the table's order.
    NOUN_READING At(int32_t index) const;

    const char* records = nullptr;
    const char* pool = nullptr;
    uint32_t count = 0;
    uint32_t poolBytes = 0;
};

//-------------------------------------------------------------------------
// [SECTION] The process' table
//-------------------------------------------------------------------------

// A table file read whole into a buffer of its own.
struct NOUN_TABLE_FILE {
    NOUN_TABLE table;
    char* bytes = nullptr;

    NOUN_TABLE_FILE() = default;
    NOUN_TABLE_FILE(const NOUN_TABLE_FILE&) = delete;
    NOUN_TABLE_FILE& operator=(const NOUN_TABLE_FILE&) = delete;
    ~NOUN_TABLE_FILE();
};

// Reads the table file at path: 1 when read and sound; 0 when it is not a
// regular file (logged), missing, unreadable, larger than
// kNounTableMaxBytes or damaged (told: a log line and a notice naming the
// file and the reason).
int32_t LoadNounTableFile(const char* path, NOUN_TABLE_FILE* file);

// Reads the process' table from the file at path (null: "Res/FrenchNouns.bin"
// beside the program), in place of the one read before; the tests point it
// at the build tree's table.
void SetNounTableFile(const char* path);
// Puts table (null: none) in place of the process' table and answers the one
// it held (null when none was read yet or none could be). Every table read
// stays until the process ends, so the one answered can be put back: a
// test of the analysis without the dictionary's words runs between two calls.
const NOUN_TABLE* ExchangeNounTable(const NOUN_TABLE* table);
// The process' table, read from beside the program on the first call unless
// SetNounTableFile read one: null when the file is missing, unreadable,
// too large or damaged (each told once, naming the file and the reason);
// analysis then goes without it.
const NOUN_TABLE* GetNounTable();
// The readings of the text in the process' table; 0 without table. A text
// the table lacks is looked up in its spellings with the ligatures written
// the other way (FindLigatureSpelling: "coeur" finds "c\x9Cur"), and gives the
// readings of the first one the table holds.
int32_t FindNounReadings(const char* text, NOUN_READING* out, int32_t max);
