// Key texts: the word-key normaliser and the comma-decimal reader.
#include "core/key_text.h"

#include <cstdlib>

namespace {

// The key byte of c: a blank for every byte a key does not keep.
char KeyByte(unsigned char c, bool foldEAcute)
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<char>(c - 'A' + 'a');
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/')
        return static_cast<char>(c);
    switch (c) {
    case 0xE8: case 0xEA: case 0xEB:
        return 'e';
    case 0xE9: case 0xC9:
        return foldEAcute ? 'e' : static_cast<char>(c);
    case 0xE0: case 0xE1: case 0xE2:
        return 'a';
    case 0xE7:
        return 'c';
    case 0xEE: case 0xEF:
        return 'i';
    case 0xF4:
        return 'o';
    case 0xF9: case 0xFB:
        return 'u';
    default:
        return ' ';
    }
}

// The byte of c in a typed word: the letters a key keeps, lowered but with
// their accents, and a blank for every other byte.
char TypedByte(unsigned char c)
{
    const unsigned char small = LowerLetter1252(c);
    if (small >= 0x80)
        return KeyByte(small, false) == ' ' ? ' ' : static_cast<char>(small);
    return KeyByte(small, false);
}

// Writes the bytes that byteOf gives, leading blanks skipped and trailing
// blanks removed. The write position never passes the read position, so
// source and destination may be the same text.
template <typename BYTE_OF>
char* Normalise(const char* source, char* destination, BYTE_OF byteOf)
{
    if (!destination)
        return destination;
    if (!source) {
        destination[0] = 0;
        return destination;
    }
    while (*source == ' ')
        ++source;
    int length = 0;
    int kept = 0; // length without the trailing blanks
    for (; *source; ++source) {
        const char k = byteOf(static_cast<unsigned char>(*source));
        destination[length++] = k;
        if (k != ' ')
            kept = length;
    }
    destination[kept] = 0;
    return destination;
}

} // namespace

unsigned char LowerLetter1252(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<unsigned char>(c + 0x20);
    return c;
}

char* NormaliseTypedText(const char* source, char* destination)
{
    return Normalise(source, destination, TypedByte);
}

char* NormaliseKeyText(const char* source, char* destination, bool foldEAcute)
{
    return Normalise(source, destination, [foldEAcute](unsigned char c) { return KeyByte(c, foldEAcute); });
}

double ParseFloatComma(const char* text)
{
    if (!text)
        return 0.0;
    char copy[kParseFloatCommaBufferSize];
    int i = 0;
    for (; i < kParseFloatCommaBufferSize - 1 && text[i]; ++i)
        copy[i] = text[i] == ',' ? '.' : text[i];
    copy[i] = 0;
    return std::atof(copy);
}
