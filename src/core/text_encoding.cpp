// Text encoding: the Windows-1252 table and the UTF-8 converters.
//
// Index of this file:
// [SECTION] Windows-1252 table
// [SECTION] UTF-8 to Windows-1252
// [SECTION] Windows-1252 to UTF-8
#include "core/text_encoding.h"

#include "core/text.h"

#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] Windows-1252 table
//-------------------------------------------------------------------------

// Bytes 0x00-0x7F and 0xA0-0xFF are their own code points; only 0x80-0x9F
// differ from Latin-1.
const uint16_t kWindows1252CodePoints[256] = {
    0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007,
    0x0008, 0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x000E, 0x000F,
    0x0010, 0x0011, 0x0012, 0x0013, 0x0014, 0x0015, 0x0016, 0x0017,
    0x0018, 0x0019, 0x001A, 0x001B, 0x001C, 0x001D, 0x001E, 0x001F,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x007F,
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 0x98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

namespace {

// The byte of 0x80-0x9F whose code point is cp, or -1 when none is.
int PunctuationByteOf(uint32_t cp)
{
    for (int b = 0x80; b < 0xA0; ++b)
        if (kWindows1252CodePoints[b] == cp)
            return b;
    return -1;
}

bool IsContinuation(uint8_t byte)
{
    return (byte & 0xC0) == 0x80;
}

// The no-break spaces the code page lacks: the narrow one that French puts
// before ? ! ; : and in figures, and the figure space. Both become the code
// page's no-break space.
bool IsNoBreakSpace(uint32_t cp)
{
    return cp == 0x202F || cp == 0x2007;
}

// The other spaces of Unicode the code page lacks (the next line control,
// the ogham space, the spaces of typography from U+2000, the line and
// paragraph separators, the medium mathematical and the ideographic
// spaces): a blank each.
bool IsSpace(uint32_t cp)
{
    return cp == 0x85 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 ||
           cp == 0x205F || cp == 0x3000;
}

} // namespace

int Windows1252ByteOf(uint32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    return PunctuationByteOf(cp);
}

//-------------------------------------------------------------------------
// [SECTION] UTF-8 to Windows-1252
//-------------------------------------------------------------------------

uint8_t Utf8DecodeChar(uint8_t lead, const char*& cursor, const char* end)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(cursor);
    // The length the lead announces and the range of its first continuation
    // byte: the narrower ranges after E0, ED, F0 and F4 refuse the overlong
    // forms, the surrogates and the code points past U+10FFFF.
    int32_t want = 0;
    uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        want = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        want = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        want = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    // A NUL is no continuation byte, so the sequence never reads past the
    // text's end, which the caller must still see.
    int32_t have = 1;
    while (have < want && cursor + have < end &&
           (have == 1 ? p[1] >= low && p[1] <= high : IsContinuation(p[have])))
        ++have;
    if (want == 0 || have < want)
        return lead; // an invalid byte stands for itself; the next one is read anew
    cursor += want - 1;

    uint32_t cp = static_cast<uint32_t>(lead) & (0x7Fu >> want);
    for (int32_t i = 1; i < want; ++i)
        cp = cp << 6 | (p[i] & 0x3Fu);
    if (IsNoBreakSpace(cp))
        return 0xA0;
    if (IsSpace(cp))
        return ' ';
    const int byte = Windows1252ByteOf(cp);
    return byte < 0 ? static_cast<uint8_t>(kUnconvertibleChar) : static_cast<uint8_t>(byte);
}

int32_t Utf8ToAnsi(const char* text, int32_t n, char* output)
{
    if (!text || n <= 0)
        return output ? 0 : 1;
    const char* end = text + n;
    // A byte-order mark is not a character: it would come out as 0xFF.
    if (n >= 3 && static_cast<uint8_t>(text[0]) == 0xEF && static_cast<uint8_t>(text[1]) == 0xBB &&
        static_cast<uint8_t>(text[2]) == 0xBF)
        text += 3;
    int32_t written = 0;
    // Counting runs the same steps as converting, so the count always fits
    // what the conversion writes, cut sequences included.
    for (const char* p = text; p < end; ++p, ++written) {
        uint8_t c = static_cast<uint8_t>(*p);
        if (c >= 0x80)
            c = Utf8DecodeChar(c, p, end);
        if (output)
            output[written] = static_cast<char>(c);
    }
    return output ? written : written + 1;
}

int IsUtf8Text(const char* text)
{
    if (!text)
        return 0;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
    if (p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        return 1;
    // Each byte is read only after the one before it proved not to be the NUL.
    while (*p) {
        uint8_t lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        uint32_t cp;
        if (lead >= 0xC2 && lead <= 0xDF) {
            if (!IsContinuation(p[1]))
                return 0;
            cp = (static_cast<uint32_t>(lead & 0x1F) << 6) | (p[1] & 0x3F);
            p += 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            if (!IsContinuation(p[1]) || !IsContinuation(p[2]))
                return 0;
            cp = (static_cast<uint32_t>(lead & 0x0F) << 12) | (static_cast<uint32_t>(p[1] & 0x3F) << 6) |
                 (p[2] & 0x3F);
            if (cp < 0x800) // overlong
                return 0;
            p += 3;
        } else {
            // C0/C1 (overlong), a stray continuation byte, a 4-byte sequence
            // (beyond the code page) or a byte UTF-8 never uses.
            return 0;
        }
        if (Windows1252ByteOf(cp) < 0)
            return 0;
    }
    return 1;
}

const char* Utf8ToAnsiScratch(const char* text)
{
    thread_local STRING scratch;
    if (!text)
        return "";
    size_t length = std::strlen(text);
    if (length > static_cast<size_t>(INT32_MAX - 1))
        length = static_cast<size_t>(INT32_MAX - 1);
    int32_t n = static_cast<int32_t>(length);
    // A text taken from this scratch already fits it, so the reserve leaves it
    // in place; converting in place is safe because the output never runs
    // ahead of the input.
    scratch.text.Reserve(n + 1, false);
    char* out = scratch.text.Data();
    int32_t written = Utf8ToAnsi(text, n, out);
    out[written] = 0;
    scratch.text.count = written + 1;
    scratch.text.bytes.size = written + 1;
    return out;
}

//-------------------------------------------------------------------------
// [SECTION] Windows-1252 to UTF-8
//-------------------------------------------------------------------------

int32_t AnsiToUtf8(const char* text, int32_t n, char* output)
{
    if (!text || n <= 0)
        return 0;
    int32_t written = 0;
    for (int32_t i = 0; i < n; ++i) {
        uint8_t c = static_cast<uint8_t>(text[i]);
        if (c < 0x80) {
            if (output)
                output[written] = static_cast<char>(c);
            ++written;
            continue;
        }
        written += Utf8EncodeCodePoint(kWindows1252CodePoints[c], output ? output + written : nullptr);
    }
    return written;
}

int32_t Utf8EncodeCodePoint(uint32_t cp, char* output)
{
    if (cp < 0x80) {
        if (output)
            output[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        if (output) {
            output[0] = static_cast<char>(0xC0 | (cp >> 6));
            output[1] = static_cast<char>(0x80 | (cp & 0x3F));
        }
        return 2;
    }
    if (cp < 0x10000) {
        if (output) {
            output[0] = static_cast<char>(0xE0 | (cp >> 12));
            output[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            output[2] = static_cast<char>(0x80 | (cp & 0x3F));
        }
        return 3;
    }
    if (output) {
        output[0] = static_cast<char>(0xF0 | (cp >> 18));
        output[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        output[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        output[3] = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return 4;
}
