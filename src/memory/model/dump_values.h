// Value writers and readers of the memory dump shared by every record writer:
// integers (decimal up to 99999, else a quoted base-91 code), floats, texts
// and the record close.
//
// The writers append at buffer (which must hold what they write: callers
// format records into fixed buffers and check the room first with the
// kDumpValueMax bound) and keep it NUL-terminated; each answers the
// characters written.
#pragma once

#include <cstdint>

struct JSON_NODE;

// Most characters one value writer adds for a key of up to 8 characters.
constexpr int32_t kDumpValueMax = 32;

// Base-91 digits of value, most significant first; the count of digits.
int32_t FormatBase91(char* buffer, uint64_t value);
// The value written as a double-quoted base-91 code; its length.
int32_t DumpWriteBase91(char* buffer, uint64_t value);
uint64_t DecodeBase91(const char* text);
// The same over length bytes, with no NUL needed after them.
uint64_t DecodeBase91(const char* text, int32_t length);

// "key:value," (a null key writes the value alone); with skip, a zero value
// writes nothing.
int32_t DumpWriteInt64(char* buffer, const char* key, int64_t value, int skip);
int32_t DumpWriteFloat(char* buffer, const char* key, double value, int skip);

// A text node decoded as base-91, else the node's 64-bit integer; 0 for null.
int64_t DumpReadInt64(const JSON_NODE* node);

// The identifier a record's field asks for. One outside 0..0x3FFFFFFF (the
// type registry's range, ID_INDEX::kMaxWantedId) is refused with a log line
// naming the record (its kind and line in the dump): -1, so that the element
// takes a new identifier.
int32_t DumpReadWantedId(const JSON_NODE* field, const char* recordKind);

// Closes a record whose text has length characters: a final comma or blank
// (or a line feed after a double quote) becomes closing, else closing is
// appended. 1 when appended, 0 when replaced.
int32_t DumpCloseRecord(char* buffer, int32_t length, char closing);
