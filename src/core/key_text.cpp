// Key texts: the letters of the code page, the word-key normaliser and the
// comma-decimal reader.
#include "core/key_text.h"

#include <cstdlib>

namespace {

// The base letter of a small letter with a mark (the e acute only with
// foldEAcute); any other byte as it is. The letters with no one-letter base
// (oe and ae ligatures, eth, thorn, sharp s) are their own key.
unsigned char BaseLetter(unsigned char small, bool foldEAcute)
{
    switch (small) {
    case 0xE0: case 0xE1: case 0xE2: case 0xE3: case 0xE4: case 0xE5:
        return 'a';
    case 0xE7:
        return 'c';
    case 0xE8: case 0xEA: case 0xEB:
        return 'e';
    case 0xE9:
        return foldEAcute ? 'e' : small;
    case 0xEC: case 0xED: case 0xEE: case 0xEF:
        return 'i';
    case 0xF1:
        return 'n';
    case 0xF2: case 0xF3: case 0xF4: case 0xF5: case 0xF6: case 0xF8:
        return 'o';
    case 0xF9: case 0xFA: case 0xFB: case 0xFC:
        return 'u';
    case 0xFD: case 0xFF:
        return 'y';
    case 0x9A:
        return 's';
    case 0x9E:
        return 'z';
    default:
        return small;
    }
}

// The byte of c in a typed word: a letter lowered with its marks, a digit
// or '/' as it is, a blank for every other byte.
char TypedByte(unsigned char c)
{
    if (IsLetter1252(c))
        return static_cast<char>(LowerLetter1252(c));
    return (c >= '0' && c <= '9') || c == '/' ? static_cast<char>(c) : ' ';
}

// The key byte of c: its typed byte, a small letter folded to its base.
char KeyByte(unsigned char c, bool foldEAcute)
{
    return static_cast<char>(BaseLetter(static_cast<unsigned char>(TypedByte(c)), foldEAcute));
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

bool IsLetter1252(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return true;
    switch (c) {
    case 0x83: // f with hook
    case 0x8A: case 0x8C: case 0x8E: // S caron, OE, Z caron
    case 0x9A: case 0x9C: case 0x9E: case 0x9F: // s caron, oe, z caron, Y diaeresis
    case 0xAA: case 0xB5: case 0xBA: // feminine ordinal, micro, masculine ordinal
        return true;
    default:
        return c >= 0xC0 && c != 0xD7 && c != 0xF7;
    }
}

unsigned char LowerLetter1252(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<unsigned char>(c + 0x20);
    switch (c) {
    case 0x8A: case 0x8C: case 0x8E:
        return static_cast<unsigned char>(c + 0x10);
    case 0x9F:
        return 0xFF;
    default:
        return c;
    }
}

unsigned char UpperLetter1252(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<unsigned char>(c - 0x20);
    switch (c) {
    case 0x9A: case 0x9C: case 0x9E:
        return static_cast<unsigned char>(c - 0x10);
    case 0xFF:
        return 0x9F;
    default:
        return c;
    }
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
