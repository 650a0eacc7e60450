// Memory API helpers: the block state that says why a memory must not be
// written back, and the text helpers of the relation patterns.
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
    // Frees the pattern and its nested patterns (the concepts stay).
    static void Free(BRACKET* bracket);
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
