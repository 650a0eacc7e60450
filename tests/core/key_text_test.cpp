// Key texts: the letters of the code page and their small letters, the
// word-key normaliser's folds, blanks and e-acute flag, and comma decimals
// with their 128-byte copy.
#include "core/key_text.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Feeds texts in Windows-1252 to two normalisers, to the functions for single letters and to the
// parser of comma decimals. Both normalisers lower capitals, turn punctuation into blanks and trim
// the ends; NormaliseKeyText also folds accented letters to plain ones, while NormaliseTypedText
// keeps them. Their tables sample typical words, and the Letters1252 test then goes through every
// byte except 0, with the C library and iconv as reference. The parser tests cover where a number
// stops and where a long text is cut.
TEST(NormaliseKeyText, Folds)
{
    struct Case {
        const char* what;
        const char* source;
        // Concerns e acute alone; the other accents fold either way. The capital is lowered first,
        // so \xC9t\xE9 gives \xE9t\xE9 without the flag and ete with it.
        bool foldEAcute;
        const char* expected;
    } cases[] = {
        {"e acute kept without the flag, its capital lowered", "  \xC9t\xE9", false, "\xE9t\xE9"},
        {"e acute folded with the flag", "  \xC9t\xE9", true, "ete"},
        {"c cedilla, punctuation to a trailing blank", "Gar\xE7on!", false, "garcon"},
        {"accents folded", "\xE8\xEA\xEB\xE0\xE1\xE2\xE7\xEE\xEF\xF4\xF9\xFB", false, "eeeaaaciiouu"},
        {"upper case and kept bytes", "AZaz09/", false, "azaz09/"},
        {"inner punctuation becomes a blank", "l'homme-orchestre", false, "l homme orchestre"},
        {"inner blanks kept, trailing removed", "a  b   ", false, "a  b"},
        {"capitals lowered, then folded", "\xC8x\xDC\xC0\xC7\xCE\xD4\xDB", false, "exuaciou"},
        {"every other mark folds to its letter", "\xE3\xE4\xE5\xEC\xED\xF1\xF2\xF3\xF5\xF6\xF8\xFA\xFC\xFD\xFF\x9A\x9E",
         false, "aaaiinooooouuyysz"},
        {"capitals with a caron, the OE and the Y diaeresis", "\x8A\x8C\x8E\x9F", false, "s\x9Czy"},
        {"letters without a one-letter base are kept", "c\x9Cur \xE6 \xF0\xFE\xDF \xB5g n\xBA 1\xAA \x83", false,
         "c\x9Cur \xE6 \xF0\xFE\xDF \xB5g n\xBA 1\xAA \x83"},
        {"signs become blanks", "2\xD7" "3\xF7" "4\x88\x80\xA0\xA9\xB0", false, "2 3 4"},
        {"only blanks", "    ", false, ""},
        {"empty", "", true, ""},
        {"tab is not a leading blank", "\tab", false, " ab"},
    };
    for (const Case& c : cases) {
        // Room for the source and its terminator is enough, because each byte gives at most one
        // byte of output. The X filling leaves no zero behind the result, so a forgotten
        // terminator would show in the comparison.
        std::vector<char> destination(std::strlen(c.source) + 1, 'X');
        char* result = NormaliseKeyText(c.source, destination.data(), c.foldEAcute);
        EXPECT_EQ(result, destination.data()) << c.what;
        EXPECT_EQ(std::string(result), std::string(c.expected)) << c.what;
    }
}

TEST(NormaliseKeyText, InPlaceAndNull)
{
    // Dropping the 3 leading blanks moves the text left within its own array, so writing must
    // never get ahead of reading. The literal is split before the last e because a hex escape
    // takes in every hex digit that follows it.
    char text[] = "   Cr\xE8me Br\xFBl\xE9" "e  ";
    NormaliseKeyText(text, text, true);
    EXPECT_STREQ(text, "creme brulee");

    char destination[4] = {'x', 'x', 'x', 'x'};
    // A null source still writes a terminator, so the destination reads as empty; a null
    // destination gives null back.
    EXPECT_STREQ(NormaliseKeyText(nullptr, destination, false), "");
    EXPECT_EQ(NormaliseKeyText("abc", nullptr, false), nullptr);
}

TEST(NormaliseTypedText, KeepsTheAccentsAndLowersTheCapitals)
{
    // Each mark gives its own blank and blanks are not merged: the comma and the space after
    // "C\x9Cur" leave two. At the end, the blank and the question mark of "bas ?" are both
    // removed. The letter \xFC, which the key form folds to u, stays as it is here.
    struct Case {
        const char* what;
        const char* source;
        const char* expected;
    } cases[] = {
        {"accents kept", "  m\xE8re p\xE8re l\xE0 o\xF9 \xE0", "m\xE8re p\xE8re l\xE0 o\xF9 \xE0"},
        {"every accent the key folds", "\xE8\xEA\xEB\xE0\xE1\xE2\xE7\xEE\xEF\xF4\xF9\xFB\xE9",
         "\xE8\xEA\xEB\xE0\xE1\xE2\xE7\xEE\xEF\xF4\xF9\xFB\xE9"},
        {"capitals lowered with their accents", "\xC0 \xC9T\xC9 \xC7" "A M\xC8RE \xCELE", "\xE0 \xE9t\xE9 \xE7" "a m\xE8re \xEEle"},
        {"punctuation to blanks, trailing removed", "D\xE9j\xE0 l\xE0-bas ?", "d\xE9j\xE0 l\xE0 bas"},
        {"kept bytes", "AZaz09/", "azaz09/"},
        {"signs become blanks, every letter is kept", "\xFCx\xD7y\xF7", "\xFCx y"},
        {"ligatures kept as they are", "C\x9Cur, \x8Cuvre, \xC6quo, \xE6", "c\x9Cur  \x9Cuvre  \xE6quo  \xE6"},
        {"letters of other languages kept whole", "Capharna\xFCm \xC5ngstr\xF6m Ni\xF1o L'Ha\xFF \xC4" "bte",
         "capharna\xFCm \xE5ngstr\xF6m ni\xF1o l ha\xFF \xE4" "bte"},
        {"capitals with a caron and the Y diaeresis lowered", "\x8Akoda \x8Ei\x9E" "ek L'HA\x9F", "\x9Akoda \x9Ei\x9E" "ek l ha\xFF"},
        {"the micro sign and the ordinals are letters of their word", "5 \xB5g, n\xBA 3", "5 \xB5g  n\xBA 3"},
        {"only blanks", "    ", ""},
    };
    for (const Case& c : cases) {
        std::vector<char> destination(std::strlen(c.source) + 1, 'X');
        char* result = NormaliseTypedText(c.source, destination.data());
        EXPECT_EQ(result, destination.data()) << c.what;
        EXPECT_EQ(std::string(result), std::string(c.expected)) << c.what;
    }
    char text[] = " Cr\xE8me Br\xFBl\xE9" "e ";
    EXPECT_STREQ(NormaliseTypedText(text, text), "cr\xE8me br\xFBl\xE9" "e") << "in place";
    char destination[4] = {'x', 'x', 'x', 'x'};
    EXPECT_STREQ(NormaliseTypedText(nullptr, destination), "");
    EXPECT_EQ(NormaliseTypedText("abc", nullptr), nullptr);
}

// Every byte of the code page against the C library's own classification of
// its code point (the C.UTF-8 locale): a letter is what iswalpha calls one,
// but the spacing circumflex (a modifier letter, an accent typed alone), and
// its small letter is towlower's, which the code page must hold, and its
// capital towupper's.
TEST(Letters1252, EveryByteAsTheCLibraryClassesItsCodePoint)
{
    // A locale object of its own, passed to the _l functions, leaves the locale of the whole
    // program untouched for the other tests.
    locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    ASSERT_NE(utf8, static_cast<locale_t>(0)) << "no C.UTF-8 locale";
    iconv_t toWide = iconv_open("WCHAR_T", "CP1252");
    iconv_t toNarrow = iconv_open("CP1252", "WCHAR_T");
    ASSERT_NE(toWide, reinterpret_cast<iconv_t>(-1));
    ASSERT_NE(toNarrow, reinterpret_cast<iconv_t>(-1));
    // The code page's byte of a wide character; false when it has none.
    const auto toCodePage = [&](wchar_t wide, unsigned char* byte) {
        char out[4] = {};
        char* wideAt = reinterpret_cast<char*>(&wide);
        char* outAt = out;
        size_t wideLeft = sizeof wide, outLeft = sizeof out;
        // A call with null buffers puts the converter back in its initial state, so a failed
        // conversion cannot affect the next one.
        iconv(toNarrow, nullptr, nullptr, nullptr, nullptr);
        if (iconv(toNarrow, &wideAt, &wideLeft, &outAt, &outLeft) == static_cast<size_t>(-1))
            return false;
        *byte = static_cast<unsigned char>(out[0]);
        return true;
    };
    int letters = 0;
    // Starts at 1 because 0 ends a text and is not a character of it.
    for (int b = 1; b < 256; ++b) {
        char in[1] = {static_cast<char>(b)};
        wchar_t wide = 0;
        char* inAt = in;
        char* wideAt = reinterpret_cast<char*>(&wide);
        size_t inLeft = 1, wideLeft = sizeof wide;
        iconv(toWide, nullptr, nullptr, nullptr, nullptr);
        const unsigned char byte = static_cast<unsigned char>(b);
        if (iconv(toWide, &inAt, &inLeft, &wideAt, &wideLeft) == static_cast<size_t>(-1)) {
            // The five bytes the code page leaves unassigned.
            EXPECT_FALSE(IsLetter1252(byte)) << "byte " << b;
            // An unassigned byte has no case, so both functions must hand it back unchanged.
            EXPECT_EQ(LowerLetter1252(byte), byte) << "byte " << b;
            EXPECT_EQ(UpperLetter1252(byte), byte) << "byte " << b;
            continue;
        }
        const bool letter = iswalpha_l(static_cast<wint_t>(wide), utf8) && wide != 0x02C6;
        letters += letter;
        EXPECT_EQ(IsLetter1252(byte), letter) << "byte " << b;
        unsigned char small = 0;
        // Stops the test if the small letter is not in the code page, since small would then hold
        // 0 and the comparison below would mean nothing.
        ASSERT_TRUE(toCodePage(static_cast<wchar_t>(towlower_l(static_cast<wint_t>(wide), utf8)), &small))
            << "the small letter of byte " << b << " is in the code page";
        EXPECT_EQ(LowerLetter1252(byte), small) << "byte " << b;
        // Its capital is towupper's when the code page holds it (not the
        // capitals of the sharp s and the micro sign), else the byte itself.
        unsigned char capital = byte;
        // The result is ignored on purpose: on failure toCodePage does not touch capital, which
        // then keeps the byte it was set to.
        toCodePage(static_cast<wchar_t>(towupper_l(static_cast<wint_t>(wide), utf8)), &capital);
        EXPECT_EQ(UpperLetter1252(byte), capital) << "byte " << b;
    }
    // 52 of ASCII, 8 of 0x80-0x9F, 3 of 0xA0-0xBF, 62 of 0xC0-0xFF.
    EXPECT_EQ(letters, 52 + 8 + 3 + 62);
    iconv_close(toWide);
    iconv_close(toNarrow);
    freelocale(utf8);
}

TEST(ParseFloatComma, Values)
{
    // A comma and a point both mark the decimals, and reading stops at the first character that
    // cannot continue the number: "1,5,7" gives 1.5 and "  12,5 kg" gives 12.5. Text without a
    // number gives 0, as does null, so a caller cannot tell it from a real zero.
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"3,5", 3.5},
        {"3.5", 3.5},
        {"-0,25", -0.25},
        {"  12,5 kg", 12.5},
        {"1,5,7", 1.5},
        {"abc", 0.0},
        {"", 0.0},
        {"1e3", 1000.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ParseFloatComma(c.text), c.expected) << c.text;
    EXPECT_DOUBLE_EQ(ParseFloatComma(nullptr), 0.0);
}

TEST(ParseFloatComma, LongTextCutAt127)
{
    // 126 zeros then "1,5": the copy keeps 127 characters, ending at the 1.
    std::string text(126, '0');
    text += "1,5";
    EXPECT_DOUBLE_EQ(ParseFloatComma(text.c_str()), 1.0);
    // 127 blanks push the number out of the copy.
    std::string blanks(127, ' ');
    blanks += "7,5";
    EXPECT_DOUBLE_EQ(ParseFloatComma(blanks.c_str()), 0.0);
    // 124 blanks and the 3 characters of "7,5" make exactly 127, the longest text that is read
    // whole.
    std::string fits(124, ' ');
    fits += "7,5";
    EXPECT_DOUBLE_EQ(ParseFloatComma(fits.c_str()), 7.5);
}

} // namespace
