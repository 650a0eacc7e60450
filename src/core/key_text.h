// Key texts: the normalised form under which words are looked up, and the
// reading of decimal numbers written with a comma.
#pragma once

// Writes the key text of source into destination and returns destination.
// Leading blanks are skipped; 'A'-'Z' become lower case; 'a'-'z', '0'-'9' and
// '/' are kept; the accented Windows-1252 letters fold to their base letter
// (0xE9 and 0xC9 to 'e' only with foldEAcute, else they are kept); every other
// byte becomes a blank, and trailing blanks are removed. destination needs as
// many bytes as source (with its NUL) and may be source itself. A null source
// gives "".
char* NormaliseKeyText(const char* source, char* destination, bool foldEAcute);

// Writes the text of a typed sentence's words into destination, as the
// words are written: the bytes NormaliseKeyText keeps, capitals lowered
// (Windows-1252 ones too) and accented letters kept with their accents;
// every other byte a blank. Same room and same rules otherwise.
char* NormaliseTypedText(const char* source, char* destination);

// An ASCII capital or a Windows-1252 accented capital (not the
// multiplication sign) to its small letter; any other byte as it is.
unsigned char LowerLetter1252(unsigned char c);

// Size of the copy ParseFloatComma reads: longer texts are cut at
// kParseFloatCommaBufferSize - 1 characters.
constexpr int kParseFloatCommaBufferSize = 128;

// The decimal value of text with every ',' read as '.' (atof: 0 when the text
// starts with no number). A null text gives 0.
double ParseFloatComma(const char* text);
