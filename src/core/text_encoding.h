// Text encoding: the Windows-1252 code page and conversions to and from UTF-8.
//
// Porting rule: text inside the program is Windows-1252, and names are found by
// the CRC-32 of those bytes. A literal with a character above 0x7F is written
// with escapes ("\xE9", never a UTF-8 "é") so that its CRC is the right one.
// Conversion to and from UTF-8 happens only at the boundaries: the user
// interface, UTF-8 files and the network.
//
// Index of this file:
// [SECTION] Windows-1252 table
// [SECTION] UTF-8 to Windows-1252
// [SECTION] Windows-1252 to UTF-8
#pragma once

#include <cstdint>

//-------------------------------------------------------------------------
// [SECTION] Windows-1252 table
//-------------------------------------------------------------------------

// Code point of every Windows-1252 byte, as the code page is published. The
// five unassigned bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D stand for the control
// code points of the same value, so that every byte survives a round trip.
extern const uint16_t kWindows1252CodePoints[256];

// The Windows-1252 byte that holds code point cp, or -1 when the code page has
// none. Below 0x80 and from 0xA0 to 0xFF the code point is its own byte; any
// other one is looked up among bytes 0x80-0x9F of the table, so the controls
// of the five unassigned bytes (U+0081 ...) keep their byte while the other
// C1 controls (U+0080, U+0082 ...) have none.
int Windows1252ByteOf(uint32_t cp);

//-------------------------------------------------------------------------
// [SECTION] UTF-8 to Windows-1252
//-------------------------------------------------------------------------

// What a character gives when the code page has no form for it (U+0100,
// Chinese, an emoji, a control of 0x80-0x9F the table lacks): one mark that is
// no letter, so that it parts the words around it, and no punctuation, so
// that it means nothing: the ASCII substitute character (a question mark
// would make a sentence that ends with an emoji read as a question).
constexpr char kUnconvertibleChar = '\x1A';

// Decodes the sequence whose lead byte (at least 0x80) is at cursor and leaves
// the cursor on the sequence's last byte. A well-formed sequence (2 to 4 bytes,
// neither overlong nor a surrogate nor past U+10FFFF) gives the Windows-1252
// byte of its code point; U+202F and U+2007 give the no-break space 0xA0, the
// other spaces the code page lacks (U+0085, U+1680, U+2000-U+200A, U+2028,
// U+2029, U+205F, U+3000) a blank, and any other character without a byte
// kUnconvertibleChar. A lead that starts no well-formed sequence (a stray
// continuation byte, C0, C1, F5-FF, a sequence cut short or broken by another
// byte) stands for itself, with the cursor left on it, so the bytes after it
// are read as characters of their own. The sequence is never read at or past
// end (one past the last readable byte), nor past a NUL.
uint8_t Utf8DecodeChar(uint8_t lead, const char*& cursor, const char* end);

// Converts n bytes of UTF-8 to Windows-1252 into output and returns the number
// of bytes written (no NUL is added). Bytes below 0x80 are copied, every other
// byte starts a sequence decoded by Utf8DecodeChar; a byte-order mark at the
// start is skipped. With a null output it only counts and returns the number
// of characters plus 1 (room for a NUL). The output is never longer than the
// input.
int32_t Utf8ToAnsi(const char* text, int32_t n, char* output);

// 1 when text is UTF-8 that Windows-1252 can hold, so that converting it loses
// nothing: it begins with the byte-order mark EF BB BF, or every byte from 0x80
// begins a well-formed 2- or 3-byte sequence whose code point is in the table.
// 0 for anything else (Windows-1252 text, cut or malformed sequences,
// characters outside the code page) and for a null text.
int IsUtf8Text(const char* text);

// The whole text converted by Utf8ToAnsi, NUL-terminated, in a scratch buffer
// of the calling thread. The result stays valid until the next conversion on
// the same thread. A null text gives "".
const char* Utf8ToAnsiScratch(const char* text);

//-------------------------------------------------------------------------
// [SECTION] Windows-1252 to UTF-8
//-------------------------------------------------------------------------

// Converts n Windows-1252 bytes to UTF-8 into output and returns the number of
// bytes written (no NUL is added); with a null output, the number of bytes it
// would write. A byte below 0x80 is copied; another one becomes its code point
// as the standard sequence (2 bytes below U+0800, 3 from U+0800), so the
// output needs at most 3 * n bytes.
int32_t AnsiToUtf8(const char* text, int32_t n, char* output);

// Writes code point cp (at most 0x10FFFF) as its standard UTF-8 sequence into
// output and returns its length: 1 byte below U+0080, 2 below U+0800, 3 below
// U+10000, else 4. With a null output it only counts.
int32_t Utf8EncodeCodePoint(uint32_t cp, char* output);
