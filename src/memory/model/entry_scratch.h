// The relation iterators' scratch words of relation end records, kept beside
// the records: only the records a live iterator touches have them.
//
// Every iterator lives and walks on the thread that made it (its work arrays
// are that thread's frame arrays), and every walk runs under its memory's
// lock, so each thread keeps its own table and none of it locks: a walk never
// meets the words of another thread's walk, and two memories locked by two
// threads never share a table.
//
// Six words per record: word 5 names the owning iterator (its serial), word 4
// is its hidden mark, words 1-3 name the owner's per-record lists. A record
// without an entry reads as six zero words; writing six zero words removes
// the entry. Pointers to words stay valid until the thread's next change of
// the table (Words, Put, SetWord, Drop).
#pragma once

#include <cstdint>

struct COMPLETE_RELATION;

constexpr int kEntryScratchWords = 6;

struct ENTRY_SCRATCH {
    // The record's words, null when it has none (all six zero).
    static const uint32_t* Find(const COMPLETE_RELATION* entry);
    // Word i (0-5) of the record's words; 0 without an entry.
    static uint32_t Word(const COMPLETE_RELATION* entry, int i);
    // The record's words to write, made as six zeros when missing. The caller
    // writing zeros leaves the entry until the next Put or SetWord of it.
    static uint32_t* Words(const COMPLETE_RELATION* entry);
    // The same in one probe; *made tells whether the entry was made now.
    static uint32_t* Words(const COMPLETE_RELATION* entry, bool* made);
    // Writes the six words; six zeros leave the record without an entry.
    static void Put(const COMPLETE_RELATION* entry, const uint32_t words[kEntryScratchWords]);
    // Writes word i; a record whose words are then all zero loses its entry.
    static void SetWord(const COMPLETE_RELATION* entry, int i, uint32_t value);
    // Removes the record's entry (a record that ends).
    static void Drop(const COMPLETE_RELATION* entry);
    // The records holding words, and the slots of the table (0 before the first entry).
    static int32_t Count();
    static int32_t Capacity();
};
