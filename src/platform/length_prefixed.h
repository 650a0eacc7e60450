// Byte strings framed by their length: the length in 8 bytes, little-endian,
// then the bytes. A copy of the process hands its result back so, and the
// fields a result carries are packed so.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Appends the bytes to *out behind their length.
void AppendLengthPrefixed(std::string* out, std::string_view bytes);

// Reads the framed bytes that start at *at in from into *bytes and moves
// *at past them; false, with *at left as it was, when they are not all there.
bool ReadLengthPrefixed(std::string_view from, size_t* at, std::string* bytes);

} // namespace platform
