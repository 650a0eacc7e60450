// Name identifiers: the CRC-32 of a name's bytes.
//
// Everything the system finds by name (types, concepts, JSON keys, dump keys,
// store slots, exports) is compared by this identifier, never by text. Names
// are Windows-1252 bytes: a literal with a character above 0x7F must be written
// with escapes ("\xE9", not a UTF-8 "é") so that its identifier is the right one.
#pragma once

#include <cstdint>

// Standard reflected CRC-32 (polynomial 0xEDB88320, the one of zlib and PNG).
// length < 0: up to the terminating NUL. seed: the identifier of what came
// before (0 for a fresh one), so Crc32(B, -1, Crc32(A)) == Crc32(AB).
// length 0 returns the seed.
uint32_t Crc32(const void* text, int32_t length = -1, uint32_t seed = 0);

// The same with 'a'-'z' hashed as upper case; no other byte is folded
// (accented Windows-1252 letters are hashed as they are).
uint32_t Crc32NoCase(const void* text, int32_t length = -1, uint32_t seed = 0);
