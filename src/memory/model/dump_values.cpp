// Dump value writers and readers: base-91 integers, floats and record close.
#include "memory/model/dump_values.h"

#include "core/json_reader.h"
#include "core/log.h"
#include "memory/model/type_registry.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

// Digit d is the code 32 + d moved past the double quote, the apostrophe and
// the backslash, which a dump text cannot hold unescaped.
char Base91Digit(uint32_t d)
{
    // Each test sees the code as the tests before it left it, so their rising order matters: digit
    // 6 goes 38, 39, 40, and digit 90 moves three times, from 122 to 125.
    uint32_t c = 32 + d;
    if (c >= 34)
        ++c;
    if (c >= 39)
        ++c;
    if (c >= 92)
        ++c;
    return static_cast<char>(c);
}

} // namespace

// Division yields the lowest digit first, so the digits are collected backwards and then reversed:
// 100000 gives 82, 6, 12 and is written as 12, 6, 82.
int32_t FormatBase91(char* buffer, uint64_t value)
{
    // 91^10 exceeds 2^64, so no value needs more than ten digits.
    char digits[12];
    int32_t n = 0;
    // The test comes last so that 0 still yields one digit, a space.
    do {
        digits[n++] = Base91Digit(static_cast<uint32_t>(value % 91));
        value /= 91;
    } while (value != 0);
    for (int32_t i = 0; i < n; ++i)
        buffer[i] = digits[n - 1 - i];
    buffer[n] = 0;
    return n;
}

int32_t DumpWriteBase91(char* buffer, uint64_t value)
{
    buffer[0] = '"';
    int32_t n = FormatBase91(buffer + 1, value);
    buffer[n + 1] = '"';
    buffer[n + 2] = 0;
    return n + 2;
}

namespace {

// Undoes Base91Digit by taking off 32 and one for each skipped code below c: 40 gives 6. Digits
// 12, 6, 82 build up 12, 1098, 100000.
uint64_t Base91Step(uint64_t value, unsigned char c)
{
    const uint32_t code = c;
    return value * 91 + (code - 32 - (code > 33) - (code > 38) - (code > 91));
}

} // namespace

uint64_t DecodeBase91(const char* text)
{
    uint64_t value = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); p && *p; ++p)
        value = Base91Step(value, *p);
    return value;
}

// Stops at length or at a NUL, whichever comes first; a null text gives 0.
uint64_t DecodeBase91(const char* text, int32_t length)
{
    uint64_t value = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    for (int32_t i = 0; p && i < length && p[i]; ++i)
        value = Base91Step(value, p[i]);
    return value;
}

int32_t DumpWriteInt64(char* buffer, const char* key, int64_t value, int skip)
{
    buffer[0] = 0;
    if (skip && value == 0)
        return 0;
    int32_t n = key ? std::sprintf(buffer, "%s:", key) : 0;
    // Seen as unsigned, a negative value is above 99999 and takes the base-91 form; the cast in
    // DumpReadInt64 restores its sign.
    uint64_t bits = static_cast<uint64_t>(value);
    if (bits <= 99999)
        n += std::sprintf(buffer + n, "%" PRId64, value);
    else
        n += DumpWriteBase91(buffer + n, bits);
    buffer[n++] = ',';
    buffer[n] = 0;
    return n;
}

int32_t DumpWriteFloat(char* buffer, const char* key, double value, int skip)
{
    buffer[0] = 0;
    if (skip && value == 0.0)
        return 0;
    int32_t n = key ? std::sprintf(buffer, "%s:", key) : 0;
    n += std::snprintf(buffer + n, static_cast<size_t>(kDumpValueMax - n), "%g,", value);
    return n;
}

int64_t DumpReadInt64(const JSON_NODE* node)
{
    if (!node)
        return 0;
    if (node->flags & kJsonText)
        return static_cast<int64_t>(DecodeBase91(node->value.text.chars));
    if (node->flags & kJsonDouble) {
        // Dump files come from outside: a double beyond the 64-bit range (or
        // not a number) must not reach the conversion, whose result would be
        // undefined.
        double real = node->value.real;
        if (!(real == real))
            return 0;
        // The constant rounds to 2^63 as a double, so >= also stops 2^63 itself, one past
        // INT64_MAX.
        if (real >= 9223372036854775807.0)
            return INT64_MAX;
        if (real <= -9223372036854775808.0)
            return INT64_MIN;
        return static_cast<int64_t>(real);
    }
    return node->value.integer;
}

// The answer is what the caller's length grows by: closed with a brace, {a:1, becomes {a:1} and
// answers 0, while a lone { becomes {} and answers 1.
int32_t DumpCloseRecord(char* buffer, int32_t length, char closing)
{
    if (length > 0) {
        char last = buffer[length - 1];
        if (last == ',' || last == ' ' || (last == '\n' && length > 1 && buffer[length - 2] == '"')) {
            buffer[length - 1] = closing;
            return 0;
        }
    }
    buffer[length] = closing;
    buffer[length + 1] = 0;
    return 1;
}

int32_t DumpReadWantedId(const JSON_NODE* field, const char* recordKind)
{
    const int64_t wanted = DumpReadInt64(field);
    // The range is tested on 64 bits, before the narrowing that would turn 4294967297 into 1. A
    // null field reads as 0 and passes without a log line.
    if (wanted >= 0 && wanted <= ID_INDEX::kMaxWantedId)
        return static_cast<int32_t>(wanted);
    LogPrintf("Memory dump: the %s record at line %u asks for the id %" PRId64
              ", outside 0..%d: it takes a new id\n",
              recordKind ? recordKind : "", field ? field->Line() + 1 : 0u, wanted, ID_INDEX::kMaxWantedId);
    return -1;
}
