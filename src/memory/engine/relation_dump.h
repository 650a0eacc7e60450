// Relation dump record: the record of one RELATION in the dump's "Rel:["
// section ({I,S,So,L,Lo,T,To,P,Po,U,m,f,t}), its writer, its reader, the
// resolution of the override ids it leaves for after the section, and the
// resolver that finds a relation named by a cluster record.
//
// Runs under the memory lock held by the dump's reader and writer.
#pragma once

#include "core/dyn_array.h"
#include "memory/engine/dump_format.h"
#include "memory/engine/dump_record_blocks.h"

#include <cstdint>
#include <cstdio>
#include <vector>

struct CONCEPT;
struct DUMP_RELATION_RECORD;
class DUMP_RELATION_RECORDS;
struct JSON_NODE;
struct MEMORY;
struct TYPE_TABLE;
struct RELATION;
struct vMEMORY;

// One override id read for end endIndex of a relation: resolved once every
// relation of the dump exists. The reader keeps these aside rather than in
// the end entries' lists, so that an entry destroyed before the resolution
// never holds an id where a pointer is expected.
struct DUMP_PENDING_OVERRIDE {
    RELATION* relation;
    int32_t endIndex;
    int32_t id;
};
using DUMP_PENDING_OVERRIDES = DYN_ARRAY<DUMP_PENDING_OVERRIDE>;

// The concepts that the ends of one section's relations name, by their dump
// ids: a relation section names each concept many times over, and the id
// index is a tree whose walk misses the cache at every step. Made in one pass
// over the index's nodes; answers as the exact look-up with the load's id
// shift does. Valid while no concept enters or leaves the index, so it lives
// for one section.
class DUMP_END_LOOKUP {
public:
    explicit DUMP_END_LOOKUP(TYPE_TABLE* concepts);
    CONCEPT* Find(int32_t id);
    // Reads the slots of the ends of records ahead of their reading.
    friend bool ReadDumpRelations(MEMORY* memory, DUMP_RELATION_RECORDS& records,
                                  DUMP_PENDING_OVERRIDES* pending, DUMP_END_LOOKUP* lookup,
                                  RELATION* (*make)(MEMORY* memory));

private:
    // Slot values besides a concept's address (never 0, 1 or 2).
    static constexpr uintptr_t kNotLookedUp = 0;
    static constexpr uintptr_t kNone = 1;  // no concept has that identifier
    static constexpr uintptr_t kTwice = 2; // held by the index's tree: looked up as it comes

    TYPE_TABLE* concepts_;
    // Per identifier (after the shift) below the limit. Identifiers past it
    // (a sparse index) are looked up every time.
    std::vector<uintptr_t> found_;
};

// How many end entries the relation records of a dump will add to each
// concept, counted by dump id from the records as the check of the text sees
// them: each concept's list of ends then takes its room once, before the
// section is read, instead of growing record by record. A count is a hint of
// room only (a record dropped later leaves its room unused); it never
// changes what the load makes.
class DUMP_END_COUNTS {
public:
    DUMP_END_COUNTS() = default;
    DUMP_END_COUNTS(const DUMP_END_COUNTS&) = delete;
    DUMP_END_COUNTS& operator=(const DUMP_END_COUNTS&) = delete;
    ~DUMP_END_COUNTS() { Release(); }

    // Room for the ids of a dump of that many concept records (as the check
    // counted them), a few times over for the gaps; ids past it are not
    // counted.
    void Size(int32_t conceptRecords);
    // Counts the ends a relation record names; its texts need not be ended
    // by a NUL.
    void Note(const JSON_NODE* record);
    // The same from the record as DUMP_RELATION_RECORDS kept it.
    void Note(const DUMP_RELATION_RECORD& record);
    // The same for every record of the set, in one pass.
    void Note(const DUMP_RELATION_RECORDS& records);
    // Gives each counted concept room for its ends, then forgets the counts;
    // the ends given room.
    int64_t Reserve(DUMP_END_LOOKUP* lookup);

private:
    void Release();

    // One count per id, in a block of the system's own: Reserve gives it
    // back before the section makes its relations, so that its pages are no
    // part of the load's peak (freed on the common heap, they would stay
    // resident as its free room); and the pages of ids no record names are
    // never touched.
    int32_t* counts_ = nullptr;
    size_t size_ = 0;
};

// A relation record as the check of the dump's text read it: what
// ReadDumpRelation takes from its fields, so that the section's text need not
// be parsed a second time. Ids and values are read as the record's nodes
// read them (a key met twice keeps its last value). The record holds in 40
// bytes what most records give; a weight and override ids, which few give,
// are kept beside it, in an entry of its set's extras.
struct DUMP_RELATION_RECORD {
    // given: which fields the record holds.
    static constexpr uint32_t kEnd0 = 1; // kEnd0 << i for the end i (S, L, T, P)
    static constexpr uint32_t kId = 16;
    static constexpr uint32_t kWeight = 32;
    static constexpr uint32_t kUpdate = 64;
    static constexpr uint32_t kTime = 128;

    int32_t wantedId; // "I", already within the id index's range
    int32_t ends[4];
    int32_t update;
    int32_t time;
    float truth; // 1 unless "f" gives a finite number
    uint32_t given;
    int32_t extra; // its entry in DUMP_RELATION_RECORDS' extras; -1 for none
};

// The fields of a relation record that few records give.
struct DUMP_RELATION_EXTRA {
    uint64_t weight;
    int32_t firstOverride; // into DUMP_RELATION_RECORDS' override list
    int32_t overrideCount;
};

// An override id of a record, with the index of its end.
struct DUMP_RELATION_OVERRIDE {
    int32_t endIndex;
    int32_t id;
};

// The relation records of one section, taken as the check of the text sees
// them. A record this form cannot hold exactly (a text value with escapes, a
// truth given as text, an "I" outside the id range, a container where a
// number belongs) makes the whole set unusable: the section is then read from
// its nodes. Records are kept in large blocks of the system's, so that the
// set grows without copying and its memory goes back once it is read.
class DUMP_RELATION_RECORDS {
public:
    DUMP_RELATION_RECORDS() = default;
    ~DUMP_RELATION_RECORDS() { Clear(); }
    DUMP_RELATION_RECORDS(const DUMP_RELATION_RECORDS&) = delete;
    DUMP_RELATION_RECORDS& operator=(const DUMP_RELATION_RECORDS&) = delete;


    // Takes a relation record of the check (its texts need not be ended by a
    // NUL); records that are no object are left out, as the reader leaves
    // them. The record as kept, or null when the set is not usable.
    const DUMP_RELATION_RECORD* Note(const JSON_NODE* record);
    bool Usable() const { return usable_; }
    size_t Count() const { return records_.Count(); }
    const DUMP_RELATION_RECORD& At(size_t k) const { return records_.At(k); }
    const DUMP_RELATION_EXTRA& Extra(int32_t k) const { return extras_.At(static_cast<size_t>(k)); }
    const DUMP_RELATION_OVERRIDE* Overrides() const { return overrides_.data(); }
    // Gives back the room of the records before record k, which nothing
    // reads again; the others stay where they are.
    void ReleaseBefore(size_t k) { records_.ReleaseBefore(k); }
    // Forgets every record and frees their room; usable again.
    void Clear();

private:
    DUMP_RECORD_BLOCKS<DUMP_RELATION_RECORD, platform::LARGE_BLOCK_PAGES::kHuge> records_;
    DUMP_RECORD_BLOCKS<DUMP_RELATION_EXTRA, platform::LARGE_BLOCK_PAGES::kSmall> extras_;
    std::vector<DUMP_RELATION_OVERRIDE> overrides_;
    bool usable_ = true;
};

// The relation's record into record (cleared first); 1.
int32_t FormatDumpRelation(RELATION* relation, DUMP_RECORD* record);
// Formats the record and writes it with one write; 1 when written.
int32_t WriteDumpRelation(RELATION* relation, std::FILE* file);

// Fills a fresh, unregistered relation from its record. A record whose S, L
// or T does not resolve to a concept of the memory is dropped: the relation
// is deleted (never registered) and 0 answered. Otherwise the relation is
// registered under its "I", its end entries are made without the side
// effects of linking, its override ids go to pending (when given) and 1 is
// answered. -1 when a record of the relation could not be made at one of its
// ends (the heap or the table of record addresses refused): the relation
// stays, recorded at the ends before, for the load to undo. The
// configuration is not used. The ends are found through
// lookup when given (it must be made on the memory's concept table).
int32_t ReadDumpRelation(RELATION* relation, MEMORY* memory, const JSON_NODE* record, DUMP_CONFIG* config,
                         DUMP_PENDING_OVERRIDES* pending, DUMP_END_LOOKUP* lookup = nullptr);
// The same from the record number k of records, with the same result.
int32_t ReadDumpRelation(RELATION* relation, MEMORY* memory, const DUMP_RELATION_RECORDS& records, size_t k,
                         DUMP_PENDING_OVERRIDES* pending, DUMP_END_LOOKUP* lookup);
// Every record of records the same way, in their order, each into the
// relation that make gives; false, with the records after left unread, at
// the first that make cannot give or that cannot be recorded at its ends
// (-1 above). What the
// records a few places on will touch is asked of the cache meanwhile, in
// stages: the look-up's slots of their ends, then the end concepts, then the
// tails of the concepts' lists of ends. The ends of a large dump are
// scattered over the whole memory: those misses then overlap the reading of
// the record at hand instead of following one another. The room of the
// records read goes back as the reading goes on, so that they do not stay
// beside the memory built from them.
bool ReadDumpRelations(MEMORY* memory, DUMP_RELATION_RECORDS& records, DUMP_PENDING_OVERRIDES* pending,
                       DUMP_END_LOOKUP* lookup, RELATION* (*make)(MEMORY* memory));

// Links each pending override: the end entry of the relation overrides the
// entry of the same end index of the relation with that id, which notes it
// in its overriddenBy list. Ids that find no live relation or no such entry
// are dropped. pending is emptied.
void ResolveDumpOverrides(MEMORY* memory, DUMP_PENDING_OVERRIDES* pending);

// The relation whose id is the record's "I" (exact lookup with the load's id
// shift); null without "I" or when none has it. The RELATION type's dump-read
// hook.
INTERFACEABLE* ReadDumpRelationReference(vMEMORY* memory, const JSON_NODE* record);
