// The key of a word under analysis (its text, normalised key, length, ids and
// letters) and the search of a piece inside a word: a prefix before the root,
// a root anywhere (optionally trimmed of its last letters), a suffix after
// the root once a plural "s" or "x" and a feminine "e" are set aside.
//
// Index of this file:
// [SECTION] WORD_KEY
// [SECTION] PIECE_MATCH and the searches
//
// The letter masks of the word and of the piece reject most pieces before
// any character is compared. A key is a value of its caller, never stored.
#pragma once

#include <cstdint>

struct WORD_PREFIX;
struct WORD_ROOT;
struct WORD_SNIPPET;
struct WORD_SUFFIX;

//-------------------------------------------------------------------------
// [SECTION] WORD_KEY
//-------------------------------------------------------------------------

struct WORD_KEY {
    static constexpr int32_t kTextMax = 47;

    char szText[kTextMax + 1] = {}; // the word (a longer one is cut to 47 characters)
    char szKey[kTextMax + 1] = {};  // NormaliseKeyText of it, e-acute folded
    int32_t nLength = 0;
    uint32_t uTextId = 0; // CRC-32 of the text
    uint32_t uKeyId = 0;  // CRC-32 of the key
    uint32_t uLetters = 0;

    WORD_KEY() = default;
    explicit WORD_KEY(const char* text);
};

//-------------------------------------------------------------------------
// [SECTION] PIECE_MATCH and the searches
//-------------------------------------------------------------------------

struct PIECE_MATCH {
    static constexpr uint8_t kPluralSetAside = 0x1;   // a final "s" or "x"
    static constexpr uint8_t kFeminineSetAside = 0x2; // a final "e"
    static constexpr int32_t kTrimShift = 2;          // bits 2-7: the trim

    int8_t start = 0; // the first matched character
    uint8_t end = 0;  // past the matched part: start + piece length - trim
    uint8_t target = 0; // what a prefix or suffix candidate must cover; the searches leave it alone
    uint8_t flags = 0;
    WORD_SNIPPET* piece = nullptr;

    int32_t Trim() const { return flags >> kTrimShift; }
};

namespace LEXICON {

// The longest prefix and suffix worth trying around a root match: bounded by
// the letters before (after) the root and by the buckets of the index.
int32_t PrefixLengthBound(const PIECE_MATCH* rootMatch, const WORD_KEY* key);
int32_t SuffixLengthBound(const PIECE_MATCH* rootMatch, const WORD_KEY* key);

} // namespace LEXICON

// The prefix in the first window characters of the word's key.
PIECE_MATCH* MatchPrefixInWord(WORD_PREFIX* prefix, const WORD_KEY* key, PIECE_MATCH* match, int32_t window);
// The root in the word's key: found where exactly its first (length - trim)
// letters match, so that with a trim the full root does not match there.
PIECE_MATCH* MatchRootInWord(WORD_ROOT* root, const WORD_KEY* key, PIECE_MATCH* match, int32_t trim);
// The suffix in the word's text after the root match, a final plural and
// feminine mark set aside first (unless root and suffix are both verbs).
PIECE_MATCH* MatchSuffixInWord(WORD_SUFFIX* suffix, const WORD_KEY* key, PIECE_MATCH* match,
                               const PIECE_MATCH* rootMatch);
