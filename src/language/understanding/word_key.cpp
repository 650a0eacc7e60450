// Word keys and the search of a piece inside a word.
//
// Index of this file:
// [SECTION] WORD_KEY
// [SECTION] Searches
#include "language/understanding/word_key.h"

#include "core/crc32.h"
#include "core/key_text.h"
#include "language/understanding/word_pieces.h"
#include "memory/model/element_memory.h"

#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] WORD_KEY
//-------------------------------------------------------------------------

WORD_KEY::WORD_KEY(const char* text)
{
    // Null text gives an empty word, and longer text is cut at kTextMax characters.
    const size_t length = text ? strnlen(text, kTextMax) : 0;
    std::memcpy(szText, text ? text : "", length);
    szText[length] = 0;
    nLength = static_cast<int32_t>(length);
    // MatchSuffixInWord uses a root end found in szKey as an offset into szText, so character
    // positions must agree between the two.
    NormaliseKeyText(szText, szKey, true);
    uTextId = Crc32(szText, -1, 0);
    uKeyId = Crc32(szKey, -1, 0);
    uLetters = WORD_SNIPPET::LettersOf(szKey);
}

//-------------------------------------------------------------------------
// [SECTION] Searches
//-------------------------------------------------------------------------

namespace {

// The piece's text inside the first stretchLength characters of word, from
// the start: found at p when exactly length - trim characters of the text
// match from p on (the count stops at the first difference).
PIECE_MATCH* FindPieceMatch(WORD_SNIPPET* piece, const char* word, int32_t stretchLength, const char* text,
                       int32_t trim, PIECE_MATCH* match, bool keepMarks)
{
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    const int32_t wanted = length - trim;
    const int32_t wordLength = static_cast<int32_t>(std::strlen(word));
    // The count must equal wanted exactly, so a trimmed text matches only where its dropped
    // letters do not go on matching. "parler" with trim 2 is found in "parlons" (count 4, start 0,
    // end 4) but not in "parle", where the count is 5; trim 1 finds that one. A trim longer than
    // the text matches nothing.
    for (int32_t p = 0; wanted >= 0 && p <= stretchLength - wanted; ++p) {
        int32_t count = 0;
        while (count < length && p + count < wordLength && text[count] == word[p + count])
            ++count;
        if (count != wanted)
            continue;
        match->start = static_cast<int8_t>(p);
        match->end = static_cast<uint8_t>(p + length - trim);
        match->piece = piece;
        // The low two bits hold the plural and feminine marks that MatchSuffixInWord sets before
        // it searches; the other bits are replaced by the trim.
        const uint8_t marks = keepMarks ? (match->flags & 0x3) : 0;
        match->flags = static_cast<uint8_t>(marks | (trim << PIECE_MATCH::kTrimShift));
        return match;
    }
    return nullptr;
}

void Clear(PIECE_MATCH* match)
{
    *match = PIECE_MATCH{};
}

} // namespace

namespace LEXICON {

// One more than the characters before the root, capped by the prefix index's bucket count: a root
// starting at 3 gives 4 when there are enough buckets. Without a root or its memory the bound is
// 0.
int32_t PrefixLengthBound(const PIECE_MATCH* rootMatch, const WORD_KEY* key)
{
    (void)key;
    const WORD_SNIPPET* root = rootMatch ? rootMatch->piece : nullptr;
    MEMORY* memory = root ? MemoryOf(root) : nullptr;
    if (!memory)
        return 0;
    const int32_t buckets = memory->wordIndexes[WORD_SNIPPET::kPrefix].buckets.count;
    return rootMatch->start + 1 < buckets ? rootMatch->start + 1 : buckets;
}

int32_t SuffixLengthBound(const PIECE_MATCH* rootMatch, const WORD_KEY* key)
{
    const WORD_SNIPPET* root = rootMatch ? rootMatch->piece : nullptr;
    MEMORY* memory = root ? MemoryOf(root) : nullptr;
    if (!memory || !key)
        return 0;
    const int32_t buckets = memory->wordIndexes[WORD_SNIPPET::kSuffix].buckets.count;
    // One more than the characters after the root: a word of 8 with the root ending at 5 gives 4.
    const int32_t rest = key->nLength - rootMatch->end + 1;
    return rest < buckets ? rest : buckets;
}

} // namespace LEXICON

PIECE_MATCH* MatchPrefixInWord(WORD_PREFIX* prefix, const WORD_KEY* key, PIECE_MATCH* match, int32_t window)
{
    if (!prefix || !key || !match)
        return nullptr;
    // One shared letter bit is enough to go on; the mask only spares the search for pieces that
    // have no letter in common with the word.
    if ((prefix->uLetters & key->uLetters) == 0) {
        Clear(match);
        return nullptr;
    }
    // The prefix may lie anywhere within the first window characters, not just at the start.
    if (PIECE_MATCH* found = FindPieceMatch(prefix, key->szKey, window, prefix->szKey, 0, match, false))
        return found;
    Clear(match);
    return nullptr;
}

PIECE_MATCH* MatchRootInWord(WORD_ROOT* root, const WORD_KEY* key, PIECE_MATCH* match, int32_t trim)
{
    // A root that is not found leaves the match record as it was.
    if (!root || !key || !match || trim < 0 || (root->uLetters & key->uLetters) == 0)
        return nullptr;
    return FindPieceMatch(root, key->szKey, key->nLength, root->szKey, trim, match, false);
}

PIECE_MATCH* MatchSuffixInWord(WORD_SUFFIX* suffix, const WORD_KEY* key, PIECE_MATCH* match,
                               const PIECE_MATCH* rootMatch)
{
    if (!suffix || !key || !match || !rootMatch)
        return nullptr;
    if ((suffix->uLetters & key->uLetters) == 0) {
        Clear(match);
        return nullptr;
    }
    // Marks from an earlier use of the record must go, since the search keeps these two bits.
    match->flags &= static_cast<uint8_t>(~0x3u);
    int32_t available = key->nLength;
    const WORD_SNIPPET* root = rootMatch->piece;
    const bool bothVerbs = root && root->Type.Shares(bVerb) && suffix->Type.Shares(bVerb);
    const char last = suffix->nLen > 0 ? suffix->szText[suffix->nLen - 1] : 0;
    // The plural letter goes first because it hides a feminine e: "nationales" with suffix "al"
    // shrinks from 10 to 9 to 8 characters. A letter that the suffix itself ends in stays, and
    // nothing is set aside when root and suffix are both verbal.
    if (!bothVerbs && available > 0) {
        const char c = key->szText[available - 1];
        if ((c == 's' || c == 'x') && last != c) {
            match->flags |= PIECE_MATCH::kPluralSetAside;
            available -= 1;
        }
        if (available > 0 && key->szText[available - 1] == 'e' && last != 'e') {
            match->flags |= PIECE_MATCH::kFeminineSetAside;
            available -= 1;
        }
    }
    const int32_t from = rootMatch->end;
    // The stretch ends before the letters set aside, so the suffix cannot match into them. The
    // comparison uses szText, not the normalised key.
    if (from <= key->nLength && available - from >= suffix->nLen) {
        if (PIECE_MATCH* found =
                FindPieceMatch(suffix, key->szText + from, available - from, suffix->szText, 0, match, true)) {
            // Positions count from the start of the word.
            found->start = static_cast<int8_t>(found->start + from);
            // In "nationales" with the root ending at 6, "al" is found at 0 to 2 of the stretch
            // and becomes 6 to 8.
            found->end = static_cast<uint8_t>(found->end + from);
            return found;
        }
    }
    // A failed search also drops the marks set above.
    Clear(match);
    return nullptr;
}
