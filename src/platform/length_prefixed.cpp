// Length-prefixed byte strings: the length's bytes from the lowest.
#include "platform/length_prefixed.h"

#include <cstdint>

namespace platform {

namespace {

// Writes a string as an eight-byte length followed by its bytes, and reads it back from a position
// that moves past each string read, so successive calls walk a sequence.
constexpr size_t kLengthBytes = 8;

} // namespace

void AppendLengthPrefixed(std::string* out, std::string_view bytes)
{
    const uint64_t size = bytes.size();
    // A length of 300 is written as 0x2C, 0x01 and six zero bytes.
    for (size_t i = 0; i < kLengthBytes; ++i)
        *out += static_cast<char>(size >> (8 * i));
    out->append(bytes.data(), bytes.size());
}

bool ReadLengthPrefixed(std::string_view from, size_t* at, std::string* bytes)
{
    if (*at > from.size() || from.size() - *at < kLengthBytes)
        return false;
    uint64_t size = 0;
    for (size_t i = 0; i < kLengthBytes; ++i)
        size |= static_cast<uint64_t>(static_cast<unsigned char>(from[*at + i])) << (8 * i);
    const size_t start = *at + kLengthBytes;
    // Compared with what remains, since start + size could wrap for a huge length.
    if (size > from.size() - start)
        return false;
    bytes->assign(from.data() + start, size);
    *at = start + size;
    return true;
}

} // namespace platform
