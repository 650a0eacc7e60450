// Dump records kept from the check of the text: the records of one section
// of the dump (updates, lexicon snippets, concepts) as the check of
// the whole text read them, so that the section is built from them without
// parsing its text a second time. Each record is given back as the nodes a
// parse would have made, in a parser of its own, one record at a time: the
// readers of the records (and the members' dump-read hooks) read them through
// the usual node calls.
//
// Runs under the memory lock held by the dump's reader.
#pragma once

#include "core/json_reader.h"
#include "memory/engine/dump_record_blocks.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// One node of a kept record. Texts and keys point into the dump's text,
// where nothing ends them yet: a record given back ends them with a NUL, as
// the parse would have.
struct DUMP_KEPT_NODE {
    const char* key;
    union {
        int64_t integer;
        double real;
        const char* chars;
    } value;
    uint32_t keyId;
    uint32_t lineAndKeyLength;
    int32_t count; // a container's children, a text's length
    uint16_t flags;
};

// The records of one section, in file order. Within a record, the record's
// node comes first, then the nodes under it level by level, each level in
// the order of the nodes above it: the children of each node are then found
// by counting. A record the set cannot give back exactly (a text or a key
// with escapes, a key too long for its length field) makes the whole set
// unusable, and the section is then parsed again.
class DUMP_KEPT_RECORDS {
public:
    DUMP_KEPT_RECORDS() = default;
    ~DUMP_KEPT_RECORDS() { Clear(); }
    DUMP_KEPT_RECORDS(const DUMP_KEPT_RECORDS&) = delete;
    DUMP_KEPT_RECORDS& operator=(const DUMP_KEPT_RECORDS&) = delete;

    // Takes a record of the check (a node of the check's levels, with the
    // nodes under it still in place); records that are no object are left
    // out, as the reader leaves them.
    void Note(const JSON_NODE* record);
    bool Usable() const { return usable_; }
    size_t RecordCount() const { return records_; }
    size_t NodeCount() const { return nodes_.Count(); }
    // Forgets every record and frees their room; usable again.
    void Clear();

    // Gives back each record in file order to read(record, context), as a
    // node of level 1 (children at level 2 and below, in a parser of the
    // set's own) whose texts and keys are ended by a NUL written into the
    // dump's text. read answers false to stop. false when the room for the
    // largest record could not be made: then no record was given, and the
    // section is to be parsed.
    bool ReadEach(bool (*read)(const JSON_NODE* record, void* context), void* context);

private:
    bool Keep(const JSON_NODE* node);
    void Refuse();

    // Small pages: the nodes are written once, in order, and a fresh huge
    // page can be slow to come (platform/large_block.h).
    DUMP_RECORD_BLOCKS<DUMP_KEPT_NODE, platform::LARGE_BLOCK_PAGES::kSmall> nodes_;
    size_t records_ = 0;
    bool usable_ = true;
    // The most nodes any record holds at each of its levels (its own level
    // first): the room the parser that gives them back needs.
    std::vector<int32_t> widest_;
    // The nodes of the record being noted, one level at a time.
    std::vector<const JSON_NODE*> levelNodes_;
    std::vector<const JSON_NODE*> nextNodes_;
    std::unique_ptr<JSON_PARSER> replay_;
};
