// Memory repair passes: `MemoryFix::RunAll` and its passes bring a memory
// that was just loaded (or edited by hand) back to the invariants the engine
// assumes: derived concept flags, a concept for every relation, energies,
// a clean lexicon, override links and update records that something uses.
//
// Index of this file:
// [SECTION] Running the passes (repair_passes.cpp)
// [SECTION] Flags and actions (repair_flags.cpp)
// [SECTION] Lexicon (repair_grammar.cpp)
// [SECTION] Relations, energies, overrides, updates (repair_passes.cpp)
//
// Each pass prints one timed trace line "-<pass> done (Nms): N fixed" inside
// the verbose scope "MemoryFix::RunAll". The passes run under the memory lock
// held by their caller (MEMORY::InitSemantic, the memory tool window) and
// report nothing but their counts: an element a pass cannot handle is
// skipped. Every pass walks a snapshot of element ids taken before it
// changes anything, so elements it creates are not walked again and elements
// it destroys are never read after.
#pragma once

#include "memory/engine/word_meanings.h"

#include <cstdint>

struct MEMORY;

namespace MemoryFix {

//-------------------------------------------------------------------------
// [SECTION] Running the passes (repair_passes.cpp)
//-------------------------------------------------------------------------

// With full clear (the start-up road): FixNonActionLinks, ReCalcPowers,
// SuppressUnusedGrammarItems, FixUpdates. With full set (the memory tool's
// button) every pass but MergeRelations and FixRelationsBadTruth, in the
// order of this header. Registered as the memory's repair service.
void RunAll(MEMORY* memory, int32_t full);

//-------------------------------------------------------------------------
// [SECTION] Flags and actions (repair_flags.cpp)
//-------------------------------------------------------------------------

// Derived concept flag bits (is-a pruning off for the run); counts the
// concepts that are not plain actions whose flag word changed. Plain action
// concepts whose name holds "Action" and "(" are deleted, unless the "(" is
// the clash suffix "(%x)" a rename gave them.
void FixFlags(MEMORY* memory);
// Deletes childless action concepts whose name holds "(" (never for a clash
// suffix alone), instantiates the other actions (not wh-words) and makes the
// ends of each true relation kinds of its action model's ends. Counts all three.
void FixActions(MEMORY* memory);

// True when the name ends in a clash suffix: "(" hexadecimal digits ")".
bool HasClashSuffix(const char* name);

//-------------------------------------------------------------------------
// [SECTION] Lexicon (repair_grammar.cpp)
//-------------------------------------------------------------------------

// What the lexicon passes need of the lexicon's records that the memory
// engine does not hold (prefix, root and suffix snippets; an association's
// text, ending, root and analysis). The lexicon installs them when it is
// linked in; an empty entry skips the rule that needs it.
struct MEMORY_FIX_LEXICON_HOOKS {
    // The text id of the association's ending; 0 when it has none.
    uint32_t (*endingId)(ASSOCIATION* association) = nullptr;
    // Recomputes the association's infix from its word text.
    void (*recomputeInfix)(ASSOCIATION* association) = nullptr;
    // The ending's agreement answer (2 bits) for the association.
    int32_t (*endingAgreement)(ASSOCIATION* association) = nullptr;
    // The mask the word's analysis gives.
    WORD_FLAGS_t (*analyseMask)(ASSOCIATION* association) = nullptr;
    // Hands the mask to the association's concept.
    void (*giveConceptMask)(ASSOCIATION* association, WORD_FLAGS_t mask) = nullptr;
    // The masks of the association's ending and root; null when it has none.
    WORD_FLAGS_t* (*endingMask)(ASSOCIATION* association) = nullptr;
    WORD_FLAGS_t* (*rootMask)(ASSOCIATION* association) = nullptr;
    // Non-zero when the association has derived entries.
    int32_t (*hasDerivedEntries)(ASSOCIATION* association) = nullptr;
    // The lexicon's root check on the mask (may set 0x8000000).
    void (*rootCheck)(ASSOCIATION* association, WORD_FLAGS_t* mask) = nullptr;
    // The word text; null when unknown.
    const char* (*text)(ASSOCIATION* association) = nullptr;
    // `WORD_FLAGS_t::Normalise`.
    WORD_FLAGS_t (*normalise)(WORD_FLAGS_t mask) = nullptr;
    // The mask of a WORD_PREFIX, WORD_ROOT or WORD_SUFFIX; null when unknown.
    WORD_FLAGS_t* (*snippetMask)(INTERFACEABLE* snippet) = nullptr;
    // A root whose root reference is itself drops it and leaves its own
    // back-list; non-zero when it did.
    int32_t (*dropSelfReference)(INTERFACEABLE* root) = nullptr;
    // Non-zero when the root's two lists are empty and it refers to no other root.
    int32_t (*isUnusedRoot)(INTERFACEABLE* root) = nullptr;
    // The lexicon's first and second category masks.
    WORD_FLAGS_t categoryMask[2] = {};
};
MEMORY_FIX_LEXICON_HOOKS& GetMemoryFixLexiconHooks();

// Clears the grammatical extras: low bits 11-14 and 28; high bits 9, 10,
// 12, 14, 15, 16, 18, 19 and 22-31; then, for a plain verb mask (low bits
// 0x7FF exactly 2, high bit 0x200000 clear), high bits 5-8.
void ClearGrammarExtras(WORD_FLAGS_t* mask);
// The agreement answer of an association's ending on its mask: bit 0x1 sets
// 0x1000000 and 0x2 (else 0x2 is cleared), bit 0x2 sets 0x8 and 0x1 (else
// both are cleared); 0 changes nothing.
void ApplyEndingAgreement(WORD_FLAGS_t* mask, int32_t answer);

// Ending whose agreement is asked, and the associations whose 0x10 goes.
constexpr uint32_t kAgreementEndingId = 0xE7589D0D;
constexpr uint32_t kArticleFlagExceptions[6] = {0xB1E2EF62, 0x09B629C8, 0x2AE52BBE,
                                                0x7F6567CB, 0xB8032D90, 0xE3130405};

// Lexicon mask rules (count stays 0).
void FixGrammar(MEMORY* memory);
// Deletes the unused roots (isUnusedRoot) and the associations without
// concept; counts the deletions.
void SuppressUnusedGrammarItems(MEMORY* memory);

//-------------------------------------------------------------------------
// [SECTION] Relations, energies, overrides, updates (repair_passes.cpp)
//-------------------------------------------------------------------------

// Gives every relation whose link does not stand for a relation a concept
// of its own; counts them.
void FixNonActionLinks(MEMORY* memory);
// Counts the relations that break the relation rules; changes nothing.
void FixMiscelianous(MEMORY* memory);
// Recomputes every concept's energies; counts those whose sums changed.
void ReCalcPowers(MEMORY* memory);
// Removes duplicate relations (overrides too) of every concept without
// deadline; logs "SuppressRedundancy Compression=%g".
void SuppressRedundancy(MEMORY* memory);
// Unlinks override items of opposite truth sign, then recomputes every
// concept's overrides.
void FixOverrides(MEMORY* memory);
// Deletes the update records no element refers to that have no text and
// are not the memory's current record.
void FixUpdates(MEMORY* memory);
// The doubled-concept merge on every concept (not run by RunAll).
void MergeRelations(MEMORY* memory);
// Relations of null truth get truth 1.0 (not run by RunAll); counts them.
void FixRelationsBadTruth(MEMORY* memory);

// The relation rules FixMiscelianous checks: an end S, L or T missing, an
// inheritance of a concept from itself, an inheritance with a fourth end.
bool RelationBreaksRules(const RELATION* relation);

} // namespace MemoryFix
