// Key texts: the normalised form under which words are looked up, and the
// reading of decimal numbers written with a comma.
#pragma once

// Whether c is a letter of the code page: A-Z, a-z, the letters with marks
// and ligatures (S, Z with caron, OE, Y diaeresis, 0xC0-0xFF but the
// multiplication and division signs), the f with hook, the micro sign and the
// two ordinal indicators (a letter of "n\xBA" or "\xB5g", which a blank would
// cut into a stray word). The spacing circumflex 0x88 is an accent, no letter.
bool IsLetter1252(unsigned char c);

// A capital of the code page to its small letter (A-Z, 0xC0-0xDE but the
// multiplication sign, S and Z with caron, OE, Y diaeresis); any other byte
// as it is.
unsigned char LowerLetter1252(unsigned char c);

// A small letter of the code page to its capital, its mark kept (a-z,
// 0xE0-0xFE but the division sign, s and z with caron, oe, y diaeresis);
// the sharp s and the micro sign, whose capitals the code page lacks, and
// any other byte as it is.
unsigned char UpperLetter1252(unsigned char c);

// Writes the key text of source into destination and returns destination.
// Leading blanks are skipped; every letter (IsLetter1252) is lowered and a
// letter with a mark folds to its base letter (the e acute only with
// foldEAcute, else it is kept; the ligatures, eth, thorn and sharp s are
// kept); '0'-'9' and '/' are kept; every other byte becomes a blank, and
// trailing blanks are removed. destination needs as many bytes as source
// (with its NUL) and may be source itself. A null source gives "".
char* NormaliseKeyText(const char* source, char* destination, bool foldEAcute);

// Writes the text of a typed sentence's words into destination, as the
// words are written: every letter lowered with its marks (the ligatures
// kept as they are), '0'-'9' and '/' kept, every other byte a blank. Same
// room and same rules otherwise.
char* NormaliseTypedText(const char* source, char* destination);

// Size of the copy ParseFloatComma reads: longer texts are cut at
// kParseFloatCommaBufferSize - 1 characters.
constexpr int kParseFloatCommaBufferSize = 128;

// The decimal value of text with every ',' read as '.' (atof: 0 when the text
// starts with no number). A null text gives 0.
double ParseFloatComma(const char* text);
