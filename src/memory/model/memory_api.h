// Memory API helpers: the block state that says why a memory must not be
// written back, the text helpers of the relation patterns, the pattern parser
// and the bracket-stack entry it fills, and the question placeholders.
#pragma once

#include "core/key_text.h" // ParseFloatComma: truths may be written with a decimal comma
#include "memory/model/memory.h"

#include <cstdint>

// The block kind: a signed 5-bit field in bits 6-10 of the memory's options.
constexpr uint32_t kMemoryBlockShift = 6;
constexpr uint32_t kMemoryBlockMask = 0x1Fu << kMemoryBlockShift;

// MEMORY::GetBlockKind and MEMORY::SetBlockReason are declared with MEMORY.

// True for an optional minus sign followed by one or more decimal digits and
// nothing else.
bool IsIntegerText(const char* text);

// A parsed relation pattern "<S, L, T, P, truth>". Each slot holds a CONCEPT
// (bit clear in nestedMask), a nested BRACKET (bit set) or nothing (null).
struct BRACKET {
    uint32_t nestedMask = 0;
    void* slots[4] = {nullptr, nullptr, nullptr, nullptr};
    float truth = 1.0f;

    CONCEPT* GetConcept(int32_t slot) const;
    BRACKET* GetNested(int32_t slot) const;
    // A new empty pattern from the "BRACKET" pool; null when the pool
    // cannot supply one.
    static BRACKET* Create();
    // Gives one record back to its pool (nested patterns are not followed).
    static void Release(BRACKET* bracket);
    // Frees the pattern and its nested patterns (the concepts stay).
    static void Free(BRACKET* bracket);
    // Stamps the entry with the time and builds its pattern's relation, which
    // gets its concept and stays in the entry: 1 when built. A failed build
    // pops the memory's top entry; a query entry is not built (memory_output.cpp).
    static int32_t Build(struct BRACKET_ENTRY* entry, MEMORY* memory);
    // The relation of a pattern, nested patterns first (each gives its
    // relation's concept to the slot); null unless S, L and T are set.
    static RELATION* BuildRelation(const BRACKET* pattern);
};

// Parses the pattern that starts at the first '<' of text. Null (and nothing
// kept) for a text without '<', a pattern without S, L or T, a pattern whose
// closing '>' is missing, a truth that is not a number, or nesting deeper
// than kBracketMaxDepth. Truths outside [-1, 1] are brought to the nearer
// bound. Concepts made for tokens stay in the memory even when the pattern
// fails. The result belongs to the caller (BRACKET::Free).
inline constexpr int32_t kBracketMaxDepth = 16;
inline constexpr int32_t kBracketTokenMax = 127;
BRACKET* ParseBracket(MEMORY* memory, const char* text);

// One entry of the memory's bracket stack: a pattern text, its comment, the
// parsed pattern and the relation built from it. Plain storage (the stack
// moves entries as bytes): Clear gives the parsed pattern back.
inline constexpr int32_t kBracketTextMax = 2047;
inline constexpr int32_t kBracketCommentMax = 511;
struct BRACKET_ENTRY {
    char text[kBracketTextMax + 1];
    char comment[kBracketCommentMax + 1];
    int64_t buildTime;
    int32_t queryFlag; // set: the entry is not built
    int32_t eFlag;
    uint32_t reserved;
    BRACKET* bracket;
    RELATION* relation;

    // Gives the held pattern back and empties the entry; the pattern pointer
    // must be null or a pattern the entry holds.
    void Clear();
    // Clears the entry (as above), copies the text (at most kBracketTextMax characters), parses the pattern
    // at its first '<' and takes the comment after a '|' that follows the
    // pattern on the same line. 0 (entry cleared) when there is no pattern.
    int32_t Parse(MEMORY* memory, const char* patternText);
};

// A new question placeholder under parent: an instance (with the given
// creation flags) that is also a "whWord", carries concept flag bit 0 and is
// named "WH:" with the parent's name. Null without parent.
constexpr uint32_t kConceptWhWord = 0x1;
CONCEPT* CreateWhWordConcept(MEMORY* memory, CONCEPT* parent, uint32_t flags);
