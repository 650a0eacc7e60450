// Word analysis by root search (see root_search.h).
//
// Index of this file:
// [SECTION] Affix candidates
// [SECTION] Scores and refusals
// [SECTION] Known forms of a root
// [SECTION] Root search
// [SECTION] Forms the conjugation gives
// [SECTION] A word no root fits
//
// Positions in a word are 8-bit: words hold at most 47 characters.
#include "language/understanding/root_search.h"

#include "core/crc32.h"
#include "core/key_text.h"
#include "language/understanding/conjugation.h"
#include "language/understanding/noun_readings.h"
#include "language/understanding/noun_table.h"
#include "memory/model/memory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

int32_t BucketCount(const MEMORY* memory, int32_t kind)
{
    return memory ? memory->wordIndexes[kind].buckets.count : 0;
}

MEMORY* MemoryOfPiece(const WORD_SNIPPET* piece)
{
    return piece ? static_cast<MEMORY*>(piece->owner.Get()) : nullptr;
}

bool TextEndsWith(const char* text, const char* tail)
{
    const size_t n = std::strlen(text), m = std::strlen(tail);
    return n >= m && std::memcmp(text + n - m, tail, m) == 0;
}

// The mask's categories: bits 0-10 and bFigure.
WORD_FLAGS_t Categories(WORD_FLAGS_t mask)
{
    return mask.And(CATEGORY_MASK);
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Affix candidates
//-------------------------------------------------------------------------

namespace CANDIDATE {

int32_t MarkCount(const PIECE_MATCH* candidate)
{
    return ((candidate->flags & PIECE_MATCH::kPluralSetAside) ? 1 : 0) +
           ((candidate->flags & PIECE_MATCH::kFeminineSetAside) ? 1 : 0);
}

void SetTarget(PIECE_MATCH* candidate, int32_t kind, const WORD_KEY* key, const PIECE_MATCH* rootMatch)
{
    if (!candidate || !key || !rootMatch)
        return;
    if (kind == 1)
        candidate->target = static_cast<uint8_t>(rootMatch->start);
    else if (kind == 2)
        candidate->target =
            static_cast<uint8_t>(key->nLength - (rootMatch->piece ? rootMatch->piece->nLen : 0));
}

bool SuffixBoundaryOk(const PIECE_MATCH* candidate, const WORD_KEY* key, const PIECE_MATCH* rootMatch)
{
    if (candidate->start == static_cast<int32_t>(rootMatch->end))
        return true;
    const WORD_SNIPPET* piece = candidate->piece;
    if (piece && !WORD_FLAGS_t::HasVerbGroup(piece->Type) && candidate->start > 0 &&
        key->szText[candidate->start - 1] == piece->szText[0])
        return false;
    return true;
}

bool CoversRest(PIECE_MATCH* candidate, const WORD_KEY* rest, const WORD_SNIPPET* root)
{
    const WORD_SNIPPET* piece = candidate->piece;
    if (!piece)
        return false;
    if (root && piece->Type.Shares(bPastPart) && root->Type.Shares(bPastPart))
        LEXICON::StripPluralFeminine(candidate, rest, static_cast<const WORD_ROOT*>(root), 0);
    const bool verbPiece = piece->Type.Shares(bVerb);
    const int32_t covered = candidate->start + piece->nLen;
    if (!verbPiece || piece->Type.Shares(bPastPart.Or(bPresentPart)))
        return covered + MarkCount(candidate) == rest->nLength;
    return covered == rest->nLength;
}

bool KeepBetter(PIECE_MATCH* best, const PIECE_MATCH* candidate)
{
    if (candidate->piece &&
        (!best->piece || candidate->piece->nLen > best->piece->nLen ||
         (candidate->piece->nLen == best->piece->nLen && candidate->start < best->start))) {
        const uint8_t target = best->target;
        *best = *candidate;
        best->target = target;
    }
    if (!best->piece)
        return false;
    if (best->piece->nKind == WORD_SNIPPET::kSuffix && best->piece->Type.Shares(bVerb) && MarkCount(best) > 0)
        return false;
    return best->piece->nLen + MarkCount(best) == best->target;
}

} // namespace CANDIDATE

namespace LEXICON {

int32_t StripPluralFeminine(PIECE_MATCH* candidate, const WORD_KEY* key, const WORD_ROOT* root, int32_t noX)
{
    int32_t length = key->nLength;
    if (length > 0 && (key->szText[length - 1] == 's' || (key->szText[length - 1] == 'x' && !noX))) {
        candidate->flags |= PIECE_MATCH::kPluralSetAside;
        length -= 1;
    }
    if (length > 0 && key->szText[length - 1] == 'e' && root && IsSimpleWordType(root->Type)) {
        length -= 1;
        if (!(root->Type.Shares(bArticle) && !root->Type.Shares(bGenderM)))
            candidate->flags |= PIECE_MATCH::kFeminineSetAside;
    }
    return length;
}

int32_t AcceptBareRoot(int32_t kind, const WORD_KEY* key, const PIECE_MATCH* rootMatch, PIECE_MATCH* candidate,
                       int32_t final)
{
    const auto* root = static_cast<const WORD_ROOT*>(rootMatch->piece);
    if (kind != 2 || !root || root->Type.Shares(bVerb))
        return 0;
    const int32_t stripped = StripPluralFeminine(candidate, key, root, 0);
    if (stripped == rootMatch->end || (final && stripped != key->nLength)) {
        candidate->piece = nullptr;
        return 1;
    }
    candidate->flags &= static_cast<uint8_t>(~(PIECE_MATCH::kPluralSetAside | PIECE_MATCH::kFeminineSetAside));
    return 0;
}

int32_t FindSuffixCandidate(PIECE_MATCH* candidate, const WORD_KEY* key, const PIECE_MATCH* rootMatch)
{
    if (!candidate || !key || !rootMatch || !rootMatch->piece)
        return 0;
    if (AcceptBareRoot(2, key, rootMatch, candidate, 0))
        return 1;
    const WORD_SNIPPET* root = rootMatch->piece;
    // The temporary root of an unknown word has no memory: the suffixes are
    // those of the memory the caller's candidate names, else none.
    MEMORY* memory = MemoryOfPiece(root);
    const int32_t buckets = BucketCount(memory, WORD_SNIPPET::kSuffix);
    const int32_t bound = std::min(key->nLength - rootMatch->end + 1, buckets);
    for (int32_t length = 1; length < bound; ++length) {
        const DYN_ARRAY<WORD_SNIPPET*>& bucket = memory->wordIndexes[WORD_SNIPPET::kSuffix].buckets[length];
        for (WORD_SNIPPET* piece : bucket) {
            auto* suffix = static_cast<WORD_SUFFIX*>(piece);
            PIECE_MATCH working = *candidate;
            if (!MatchSuffixInWord(suffix, key, &working, rootMatch))
                continue;
            if (!CANDIDATE::CoversRest(&working, key, root) || !CANDIDATE::SuffixBoundaryOk(&working, key, rootMatch))
                continue;
            if (suffix->Type.Shares(kVerbGroupSuffixBit) && !suffix->Type.Shares(root->Type.And(VERB_GROUPS)) &&
                !(suffix->Type.Shares(bNoun.Or(bAdjective).Or(bPropername)) && root->Type.Shares(bVerb)))
                continue;
            working.target = static_cast<uint8_t>(key->nLength - root->nLen);
            if (CANDIDATE::KeepBetter(candidate, &working))
                return 1;
        }
    }
    if (candidate->piece)
        return 1;
    return AcceptBareRoot(2, key, rootMatch, candidate, 1);
}

int32_t FindPrefixCandidate(PIECE_MATCH* candidate, const WORD_KEY* key, const PIECE_MATCH* rootMatch)
{
    if (!candidate || !key || !rootMatch || !rootMatch->piece)
        return 0;
    MEMORY* memory = MemoryOfPiece(rootMatch->piece);
    const int32_t length = rootMatch->start;
    if (length <= 0 || length >= BucketCount(memory, WORD_SNIPPET::kPrefix))
        return 0;
    for (WORD_SNIPPET* piece : memory->wordIndexes[WORD_SNIPPET::kPrefix].buckets[length]) {
        PIECE_MATCH working = *candidate;
        if (!MatchPrefixInWord(static_cast<WORD_PREFIX*>(piece), key, &working, length))
            continue;
        working.target = static_cast<uint8_t>(rootMatch->start);
        if (CANDIDATE::KeepBetter(candidate, &working))
            return 1;
    }
    return candidate->piece ? 1 : 0;
}

//-------------------------------------------------------------------------
// [SECTION] Scores and refusals
//-------------------------------------------------------------------------

float ScoreDecomposition(int32_t word, int32_t prefix, int32_t root, int32_t suffix, int32_t extra,
                         WORD_FLAGS_t mask)
{
    if (word <= 0)
        return 0.0f;
    const float w = static_cast<float>(word);
    const float r = static_cast<float>(root) / w;
    const float result = r * (1.0f - static_cast<float>(prefix) / w) *
                         (static_cast<float>(suffix + root + prefix + extra) / w);
    if ((mask.Shares(bPronoun) && r < 0.33f) || r < 0.2f || (extra > root && !mask.Shares(bArticle)))
        return 0.0f;
    return result;
}

float ScoreCandidate(const WORD_KEY* key, const WORD_PREFIX* prefix, WORD_ROOT* root, const WORD_SUFFIX* suffix,
                     const char* extra, WORD_FLAGS_t* out)
{
    if (!key || !root)
        return 0.0f;
    float score = ScoreDecomposition(key->nLength, prefix ? prefix->nLen : 0, root->nLen, suffix ? suffix->nLen : 0,
                                     extra ? static_cast<int32_t>(std::strlen(extra)) : 0, root->Type);
    if (score != 0.0f && Categories(root->Type) == bVerb)
        score *= GuessVerbForm(key->szText, root, suffix, out);
    return score;
}

bool RejectDecomposition(const char* extra, const WORD_PREFIX* prefix, const WORD_SUFFIX* suffix, const WORD_ROOT* root)
{
    if (!root)
        return true;
    const WORD_FLAGS_t categories = Categories(root->Type);
    if (prefix && categories == bArticle)
        return true;
    if ((!extra || !extra[0]) && !suffix)
        return false;
    if (categories != bPronoun)
        return false;
    for (const ASSOCIATION* form : root->aForms)
        if (form->szInfix[0])
            return false;
    return true;
}

} // namespace LEXICON

int32_t EditDistance(const char* a, int32_t lengthA, const char* b, int32_t lengthB)
{
    constexpr int32_t kMax = 47;
    if (!a || !b || lengthA < 0 || lengthB < 0 || lengthA > kMax || lengthB > kMax)
        return -1;
    int32_t previous[kMax + 1], current[kMax + 1];
    for (int32_t j = 0; j <= lengthB; ++j)
        previous[j] = j;
    for (int32_t i = 1; i <= lengthA; ++i) {
        current[0] = i;
        for (int32_t j = 1; j <= lengthB; ++j) {
            const int32_t replace = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, replace});
        }
        std::copy(current, current + lengthB + 1, previous);
    }
    return previous[lengthB];
}

//-------------------------------------------------------------------------
// [SECTION] Known forms of a root
//-------------------------------------------------------------------------

uint32_t ASSOCIATION::MatchFlags(const ASSOCIATION* form, const WORD_KEY* key)
{
    if (!form || !key)
        return 0;
    if (form->uKeyId == key->uKeyId)
        return 1;
    int32_t a = key->nLength;
    const int32_t L = static_cast<int32_t>(std::strlen(form->szKey));
    if (a < L || std::strncmp(key->szKey, form->szKey, static_cast<size_t>(L)) != 0)
        return 0;
    const bool nominal = IsSimpleWordType(form->Type) != 0;
    if (a == L && !nominal)
        return 1;
    uint32_t d = 0;
    if (nominal && !form->Type.Shares(bQtyOne)) {
        if (!form->Type.Shares(bQtyMul) && a > 0 && (key->szKey[a - 1] == 's' || key->szKey[a - 1] == 'x')) {
            a -= 1;
            d = 4;
        }
        if (!form->Type.Shares(bGenderF) && form->pSuffix && a > L && key->szText[a - 1] == 'e') {
            a -= 1;
            d += 2;
        }
    }
    return a == L ? d + 1 : 0;
}

ASSOCIATION* FillFromAssociation(ASSOCIATION* form, WORD_ANALYSIS_t* analysis, uint32_t matchFlags)
{
    if (!form || !analysis)
        return form;
    analysis->pSuffix = form->pSuffix;
    analysis->pRoot = form->pRoot;
    analysis->pPrefix = form->pPrefix;
    analysis->Type = form->Type;
    if (matchFlags) {
        analysis->uFlags &= ~(WORD_ANALYSIS_t::kPluralSetAside | WORD_ANALYSIS_t::kFeminineSetAside);
        if (matchFlags & 0x2)
            analysis->uFlags |= WORD_ANALYSIS_t::kFeminineSetAside;
        if (matchFlags & 0x4)
            analysis->uFlags |= WORD_ANALYSIS_t::kPluralSetAside;
    }
    analysis->pForm = form;
    return form;
}

ASSOCIATION* BestFormFor(WORD_ROOT* root, const WORD_KEY* key, WORD_ANALYSIS_t* analysis)
{
    if (!root || !key || !analysis)
        return nullptr;
    ASSOCIATION* best = nullptr;
    float bestRatio = 0.0f;
    for (ASSOCIATION* form : root->aForms) {
        const int32_t keyLength = static_cast<int32_t>(std::strlen(form->szKey));
        const int32_t longer = std::max(keyLength, key->nLength);
        const float ratio = longer > 0 ? static_cast<float>(std::min(keyLength, key->nLength)) / static_cast<float>(longer)
                                       : 0.0f;
        const uint32_t flags = ASSOCIATION::MatchFlags(form, key);
        const bool pronoun = form->Type.Shares(bPronoun) && !form->pPrefix && root->uTextId == key->uTextId;
        if ((flags != 0 && ratio > bestRatio) || pronoun) {
            FillFromAssociation(form, analysis, flags);
            best = form;
            bestRatio = std::max(bestRatio, ratio);
        }
    }
    return best;
}

//-------------------------------------------------------------------------
// [SECTION] Root search
//-------------------------------------------------------------------------

namespace LEXICON {

namespace {

// Step 1: c + "oi" after the second letter is searched as "cev" (the
// conjugated forms of a recev root), else "oy" as "oi". Answers the index
// just past that "oi", or -1.
int32_t PrepareKey(WORD_KEY* key)
{
    int32_t oiEnd = -1;
    if (const char* oi = std::strstr(key->szKey, "oi"); oi && oi - key->szKey >= 2 && oi[-1] == 'c') {
        oiEnd = static_cast<int32_t>(oi - key->szKey) + 2;
        std::memcpy(const_cast<char*>(oi) - 1, "cev", 3);
    } else if (char* oy = std::strstr(key->szKey, "oy")) {
        oy[1] = 'i';
    }
    key->uLetters = WORD_SNIPPET::LettersOf(key->szKey);
    return oiEnd;
}

// The root matches of the word, nested roots of one category reduced to
// the longest; the shorter roots set aside go to `nested`.
std::vector<PIECE_MATCH> FindRootMatches(MEMORY* memory, const WORD_KEY* key, std::vector<PIECE_MATCH>* nested)
{
    std::vector<PIECE_MATCH> kept;
    const int32_t W = key->nLength;
    const int32_t from = FirstRootLength(W);
    const bool endsRs = TextEndsWith(key->szKey, "rs");
    // A root found whole in the word has none of the letters the word
    // lacks: most roots of a length are set aside by their letters alone.
    const uint32_t lacked = ~WORD_SNIPPET::LettersOf(key->szKey);
    const auto& buckets = memory->wordIndexes[WORD_SNIPPET::kRoot].buckets;
    for (int32_t length = std::max(from, 1); length <= W && length < buckets.count; ++length) {
        for (WORD_SNIPPET* piece : buckets[length]) {
            auto* root = static_cast<WORD_ROOT*>(piece);
            if (root->Type.Shares(kNounTableRootBit))
                continue;
            const int32_t trim = endsRs && TextEndsWith(root->szText, "rt") ? 1 : 0;
            if (trim == 0 && (root->uLetters & lacked) != 0)
                continue;
            PIECE_MATCH match;
            if (!MatchRootInWord(root, key, &match, trim))
                continue;
            bool dropped = false;
            for (size_t k = kept.size(); k-- > 0;) {
                const WORD_SNIPPET* other = kept[k].piece;
                if (Categories(other->Type) != Categories(root->Type))
                    continue;
                if (std::strstr(other->szText, root->szText)) {
                    dropped = true;
                    break;
                }
                if (std::strstr(root->szText, other->szText)) {
                    nested->push_back(kept[k]);
                    kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(k));
                }
            }
            if (dropped)
                nested->push_back(match);
            else
                kept.push_back(match);
        }
    }
    return kept;
}

// The analysis takes the known form the word is; a plural or feminine mark
// set aside on the way is the word's number or gender (chats is plural,
// not the singular of chat).
void TakeKnownForm(ASSOCIATION* known, WORD_ANALYSIS_t* analysis, const WORD_KEY* key)
{
    FillFromAssociation(known, analysis, ASSOCIATION::MatchFlags(known, key));
    WORD_FLAGS_t& type = analysis->Type;
    if (analysis->uFlags & WORD_ANALYSIS_t::kPluralSetAside)
        type = type.Without(NUMBER_MASK).Or(bQtyMul);
    if (analysis->uFlags & WORD_ANALYSIS_t::kFeminineSetAside)
        type = type.Without(GENDER_MASK).Or(bGenderF);
}

void CopyExtra(char* out, const char* from, int32_t length)
{
    const int32_t n = std::max(0, std::min(length, 9));
    std::memcpy(out, from, static_cast<size_t>(n));
    out[n] = 0;
}

// The best cut of the word over the matched roots (a conjugation with every
// required bit when some are asked): fills the analysis and answers its
// score, 0 when no cut is a word.
float ScoreCuts(WORD_ANALYSIS_t* analysis, const WORD_KEY* key, int32_t oiEnd, const std::vector<PIECE_MATCH>& matches,
                WORD_FLAGS_t required)
{
    float best = 0.0f;
    for (const PIECE_MATCH& m : matches) {
        auto* root = static_cast<WORD_ROOT*>(m.piece);
        WORD_PREFIX* prefix = nullptr;
        if (m.start != 0) {
            if (root->Type.Shares(bPronoun.Or(bArticle)))
                continue;
            PIECE_MATCH candidate;
            CANDIDATE::SetTarget(&candidate, 1, key, &m);
            if (!FindBestPrefix(&candidate, key, &m) || !candidate.piece || candidate.end != static_cast<uint8_t>(m.start))
                continue;
            prefix = static_cast<WORD_PREFIX*>(candidate.piece);
        }
        char extra[ASSOCIATION::kInfixMax + 1] = {};
        WORD_SUFFIX* suffix = nullptr;
        PIECE_MATCH suffixMatch;
        if (m.end < key->nLength) {
            PIECE_MATCH from = m;
            if (oiEnd > from.end)
                from.end = static_cast<uint8_t>(oiEnd);
            CANDIDATE::SetTarget(&suffixMatch, 2, key, &from);
            FindBestSuffix(&suffixMatch, key, &from);
            suffix = static_cast<WORD_SUFFIX*>(suffixMatch.piece);
            if (suffix)
                CopyExtra(extra, key->szText + from.end, suffixMatch.start - from.end);
            else
                CopyExtra(extra, key->szText + from.end, key->nLength - from.end);
        }
        WORD_FLAGS_t conjugation;
        const float score = ScoreCandidate(key, prefix, root, suffix, extra, &conjugation);
        if (score <= best || !conjugation.HasAll(required))
            continue;
        const WORD_FLAGS_t m2 = suffix ? suffix->Type.And(root->Type) : root->Type;
        if (!m2.Shares(CATEGORY_MASK) && !suffix)
            continue;
        if (RejectDecomposition(extra, prefix, suffix, root))
            continue;
        analysis->pPrefix = prefix;
        analysis->pRoot = root;
        analysis->pSuffix = suffix;
        analysis->uFlags &= ~(WORD_ANALYSIS_t::kPluralSetAside | WORD_ANALYSIS_t::kFeminineSetAside);
        analysis->uFlags |= suffixMatch.flags & (PIECE_MATCH::kPluralSetAside | PIECE_MATCH::kFeminineSetAside);
        std::memcpy(analysis->szInfix, extra, sizeof analysis->szInfix);
        const int32_t force = m.Trim() != 0 && m2.Shares(bVerb) ? 1 : 0;
        WORD_ANALYSIS_t::ComputeType(analysis, force, conjugation);
        WORD_FLAGS_t& type = analysis->Type;
        const bool plural = analysis->uFlags & WORD_ANALYSIS_t::kPluralSetAside;
        const bool feminine = analysis->uFlags & WORD_ANALYSIS_t::kFeminineSetAside;
        type = type.Without(NUMBER_MASK.Or(GENDER_MASK))
                   .Or(plural ? bQtyMul : bQtyOne)
                   .Or(feminine ? bGenderF : bGenderM);
        best = score;
    }
    return best;
}

// The word without its agreement marks (a final "s", then a final "e")
// cut as a past participle; the analysis takes the marks as its number and
// gender. Answers the cut's score, 0 when the word has no mark or the rest
// is no participle.
float ScoreAgreedParticiple(WORD_ANALYSIS_t* analysis, MEMORY* memory, const WORD_KEY* key)
{
    char text[WORD_KEY::kTextMax + 1] = {};
    std::memcpy(text, key->szText, static_cast<size_t>(key->nLength));
    int32_t length = key->nLength;
    const bool plural = length > 2 && text[length - 1] == 's';
    if (plural)
        text[--length] = 0;
    const bool feminine = length > 2 && text[length - 1] == 'e';
    if (feminine)
        text[--length] = 0;
    if (!plural && !feminine)
        return 0.0f;
    WORD_KEY bare(text);
    float best = 0.0f;
    // A stored participle ("bu" of boire) is the word itself.
    if (ASSOCIATION* stored = FindFormByText(memory, bare.uTextId);
        stored && std::strcmp(stored->szText, bare.szText) == 0 && stored->Type.Shares(bPastPart)) {
        FillFromAssociation(stored, analysis, 0);
        best = 1.0f;
    } else {
        const int32_t bareOi = PrepareKey(&bare);
        std::vector<PIECE_MATCH> nested;
        const std::vector<PIECE_MATCH> matches = FindRootMatches(memory, &bare, &nested);
        best = ScoreCuts(analysis, &bare, bareOi, matches, bPastPart);
        if (best == 0.0f)
            best = ScoreCuts(analysis, &bare, bareOi, nested, bPastPart);
    }
    if (best == 0.0f)
        return 0.0f;
    analysis->uFlags |= (plural ? WORD_ANALYSIS_t::kPluralSetAside : 0u) | (feminine ? WORD_ANALYSIS_t::kFeminineSetAside : 0u);
    analysis->Type = analysis->Type.Without(NUMBER_MASK.Or(GENDER_MASK))
                         .Or(plural ? bQtyMul : bQtyOne)
                         .Or(feminine ? bGenderF : bGenderM);
    return best;
}

// The analysis stands on a pronoun's or an article's root with letters
// between it and the end of the word.
bool IsFunctionWordCut(const WORD_ANALYSIS_t* analysis)
{
    return analysis->pRoot && analysis->szInfix[0] && analysis->pRoot->Type.Shares(bPronoun.Or(bArticle));
}

} // namespace

int32_t FirstRootLength(int32_t wordLength)
{
    const float fifth = 0.2f * static_cast<float>(wordLength);
    const int32_t whole = static_cast<int32_t>(fifth);
    return static_cast<float>(whole) == fifth ? 1 : whole + 1;
}

namespace {

// True when the stored text writes with an accent a letter that the word,
// from position at on, writes plain: keys fold accents, so "marche" finds
// the noun "march\xE9" (root and form) by its key. A letter accented in both
// (even differently, or as a capital) is not missing its accent.
bool AccentMissing(const char* stored, const WORD_KEY* key, int32_t at)
{
    for (int32_t i = 0; stored[i] && at + i < key->nLength; ++i) {
        const auto s = static_cast<unsigned char>(stored[i]);
        const auto w = static_cast<unsigned char>(key->szText[at + i]);
        if (s >= 0x80 && w < 0x80)
            return true;
    }
    return false;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Forms the conjugation gives
//-------------------------------------------------------------------------

// A word that a verb of the lexicon conjugates into exactly (its rules, a
// derived root or a stored form) is that verb's form: the roots the word
// holds name the verbs to try, and each verb is conjugated in the tenses
// and persons the tables serve. This reading comes before any cut, so that
// a verb's own form is not read as another verb's derived root ("lit" of
// lire, "viendra" of venir) or as a closed-class word with letters after it
// ("met" of mettre).

namespace {

// The tenses with persons, in the order a reading prefers them, and their persons.
constexpr WORD_FLAGS_t kPersonalTenses[] = {bPresentInd, bPastContInd, bFutureInd, bPresentCond, bPresentSub,
                                            bPresentImp};
constexpr WORD_FLAGS_t kSixPersons[] = {bPers1, bPers2, bPers3, bPers1P, bPers2P, bPers3P};

bool SameWord(const char* written, const char* word)
{
    for (; *written && *word; ++written, ++word)
        if (LowerLetter1252(static_cast<unsigned char>(*written)) != LowerLetter1252(static_cast<unsigned char>(*word)))
            return false;
    return *written == 0 && *word == 0;
}

// The letter without its mark ("\xE9" to "e"); any other byte as it is.
unsigned char PlainLetter(unsigned char c)
{
    char letter[2] = {static_cast<char>(c), 0};
    NormaliseKeyText(letter, letter, true);
    return letter[0] ? static_cast<unsigned char>(letter[0]) : c;
}

// The word is the conjugation's form, or its other spelling where the
// ayer verbs take either (paye and paie, payerai and paierai): "ay" before
// a mute e written "ai". accentsMayLack: the word may write plain a letter
// the form writes with a mark ("ecrit" for "\xE9crit").
bool SameVerbForm(const char* written, const char* word, bool accentsMayLack)
{
    const char* start = written;
    for (; *written && *word; ++written, ++word) {
        const unsigned char w = LowerLetter1252(static_cast<unsigned char>(*written));
        const unsigned char t = LowerLetter1252(static_cast<unsigned char>(*word));
        if (w == t || (accentsMayLack && w >= 0x80 && t < 0x80 && PlainLetter(w) == t))
            continue;
        if (!(w == 'y' && t == 'i' && written > start && written[-1] == 'a' && written[1] == 'e'))
            return false;
    }
    return *written == 0 && *word == 0;
}

struct VERB_READING {
    ASSOCIATION* verb = nullptr;
    WORD_FLAGS_t mask;
    CONJUGATION_PIECES pieces;
    uint32_t marks = 0; // agreement marks set aside (WORD_ANALYSIS_t flags)
};

// The slot of the verb whose form is the text, the persons of the same
// tense that write it too joined to it; false when none.
bool ConjugatesInto(ASSOCIATION* verb, const char* text, VERB_READING* reading, bool accentsMayLack)
{
    char written[ASSOCIATION::kTextMax + 1];
    CONJUGATION_PIECES pieces;
    for (const WORD_FLAGS_t tense : kPersonalTenses) {
        WORD_FLAGS_t found;
        for (const WORD_FLAGS_t person : kSixPersons) {
            const WORD_FLAGS_t asked = tense.Or(person);
            if (IsSkippedForm(asked))
                continue;
            written[0] = 0;
            ConjugateInto(verb, asked, written, static_cast<int32_t>(sizeof written), &pieces);
            if (!written[0] || !SameVerbForm(written, text, accentsMayLack))
                continue;
            if (found.IsEmpty())
                reading->pieces = pieces;
            found = found.Or(asked);
        }
        if (!found.IsEmpty()) {
            reading->verb = verb;
            reading->mask = found;
            return true;
        }
    }
    for (const WORD_FLAGS_t participle : {bPresentPart, bPastPart}) {
        written[0] = 0;
        ConjugateInto(verb, participle, written, static_cast<int32_t>(sizeof written), &pieces);
        if (written[0] && SameVerbForm(written, text, accentsMayLack)) {
            reading->verb = verb;
            reading->mask = participle;
            reading->pieces = pieces;
            return true;
        }
    }
    return false;
}

// Visits each infinitive of the verb roots among the matches (longest root
// first), each verb once over the calls that share `tried`, until visit
// returns true; true when it did. A verb's forms begin as its infinitive
// does: the forms that do not (irai of aller) are stored and found by their
// text, so an infinitive of another first letter is not visited (a first
// letter the word writes without its mark is the same under accentsMayLack).
template <typename VISIT>
bool VisitInfinitives(const WORD_KEY* key, const std::vector<const PIECE_MATCH*>& matches,
                      DYN_ARRAY<ASSOCIATION*>* tried, VISIT visit, bool accentsMayLack = false)
{
    const auto first = [accentsMayLack](const char* text) {
        const auto c = static_cast<unsigned char>(text[0]);
        return accentsMayLack ? PlainLetter(c) : c;
    };
    for (const PIECE_MATCH* m : matches) {
        auto* root = static_cast<WORD_ROOT*>(m->piece);
        if (!root->Type.Shares(bVerb))
            continue;
        int32_t cursor = 0;
        while (ASSOCIATION* verb = WORD_ROOT::NextVerbForm(root, &cursor)) {
            if (!verb->Type.Shares(bInfinitive) || tried->IndexOf(verb) >= 0)
                continue;
            *tried->Push() = verb;
            if (first(verb->szKey) == first(key->szKey) && visit(verb))
                return true;
        }
    }
    return false;
}

// The verbs reached from the matched roots (longest root first) that
// conjugate into the text: the first one whose word has a meaning, else the
// first one (venir before vener, when only venir means something).
bool FindVerbReading(const WORD_KEY* key, const char* text, const std::vector<const PIECE_MATCH*>& matches,
                     DYN_ARRAY<ASSOCIATION*>* tried, VERB_READING* reading, bool accentsMayLack = false)
{
    bool found = false;
    const bool meaningful = VisitInfinitives(key, matches, tried, [&](ASSOCIATION* verb) {
        VERB_READING candidate;
        if (!ConjugatesInto(verb, text, &candidate, accentsMayLack))
            return false;
        const bool means = ASSOCIATION::MeaningKinds(verb) != 0;
        if (!found || means)
            *reading = candidate;
        found = true;
        return means;
    }, accentsMayLack);
    return meaningful || found;
}

// The root matches of the text, longest root first.
std::vector<const PIECE_MATCH*> LongestFirst(const std::vector<PIECE_MATCH>& found, const std::vector<PIECE_MATCH>& nested)
{
    std::vector<const PIECE_MATCH*> matches;
    for (const PIECE_MATCH& m : found)
        matches.push_back(&m);
    for (const PIECE_MATCH& m : nested)
        matches.push_back(&m);
    std::stable_sort(matches.begin(), matches.end(),
                     [](const PIECE_MATCH* a, const PIECE_MATCH* b) { return a->piece->nLen > b->piece->nLen; });
    return matches;
}

// FindVerbReading over the roots of the word with `length` letters from
// `at` written `spelling` (its stem as the verb's root writes it).
bool FindVerbReadingRespelt(MEMORY* memory, const WORD_KEY* key, int32_t at, int32_t length, const char* spelling,
                            DYN_ARRAY<ASSOCIATION*>* tried, VERB_READING* reading)
{
    char written[WORD_KEY::kTextMax + 1] = {};
    std::memcpy(written, key->szText, static_cast<size_t>(at));
    std::snprintf(written + at, sizeof written - static_cast<size_t>(at), "%s%s", spelling, key->szText + at + length);
    WORD_KEY stemKey(written);
    PrepareKey(&stemKey);
    std::vector<PIECE_MATCH> stemNested;
    const std::vector<PIECE_MATCH> stemFound = FindRootMatches(memory, &stemKey, &stemNested);
    return FindVerbReading(key, key->szText, LongestFirst(stemFound, stemNested), tried, reading);
}

// The verb reading of the word: a form the conjugation gives, else a past
// participle agreeing in gender or number (its marks set aside).
bool FindConjugatedForm(MEMORY* memory, const WORD_KEY* key, const std::vector<PIECE_MATCH>& found,
                        const std::vector<PIECE_MATCH>& nested, VERB_READING* reading)
{
    const std::vector<const PIECE_MATCH*> matches = LongestFirst(found, nested);
    DYN_ARRAY<ASSOCIATION*> tried;
    if (FindVerbReading(key, key->szText, matches, &tried, reading))
        return true;
    // The search key reads "coi" as the stem "cev" of recevoir's forms: a
    // verb whose own stem holds "coi" (accointer) is found in the word as
    // written.
    std::vector<PIECE_MATCH> plainFound, plainNested;
    if (std::strstr(key->szKey, "oi") || std::strstr(key->szKey, "oy")) {
        WORD_KEY plain = *key;
        plain.uLetters = WORD_SNIPPET::LettersOf(plain.szKey);
        plainFound = FindRootMatches(memory, &plain, &plainNested);
        const std::vector<const PIECE_MATCH*> more = LongestFirst(plainFound, plainNested);
        if (FindVerbReading(key, key->szText, more, &tried, reading))
            return true;
    }
    // The enir verbs write their stem ien (vient, viendra), the ayer verbs
    // may write theirs ai before a mute e (paie, paierai): their root is
    // found in the word written with en, with ay.
    if (const char* ien = std::strstr(key->szKey, "ien"))
        if (FindVerbReadingRespelt(memory, key, static_cast<int32_t>(ien - key->szKey), 3, "en", &tried, reading))
            return true;
    if (const char* aie = std::strstr(key->szKey, "aie"))
        if (FindVerbReadingRespelt(memory, key, static_cast<int32_t>(aie - key->szKey), 2, "ay", &tried, reading))
            return true;
    // The oir verbs of an ouv stem write it euv before the mute ending of
    // the present's third plural (peuvent, meuvent), a text no root of
    // theirs begins: their root is found in the word written with ouv.
    if (const char* euv = std::strstr(key->szKey, "euv"))
        if (FindVerbReadingRespelt(memory, key, static_cast<int32_t>(euv - key->szKey), 3, "ouv", &tried, reading))
            return true;
    return false;
}

// A past participle agreeing in gender or number (mangées, mangée, mangés):
// the participle of a verb of the matched roots with its marks set aside.
bool FindAgreedParticiple(MEMORY* memory, const WORD_KEY* key, const std::vector<PIECE_MATCH>& found,
                          const std::vector<PIECE_MATCH>& nested, VERB_READING* reading)
{
    std::vector<const PIECE_MATCH*> matches = LongestFirst(found, nested);
    // As for the other forms, a stem with "coi" is found in the word as written.
    std::vector<PIECE_MATCH> plainFound, plainNested;
    if (std::strstr(key->szKey, "oi") || std::strstr(key->szKey, "oy")) {
        WORD_KEY plain = *key;
        plain.uLetters = WORD_SNIPPET::LettersOf(plain.szKey);
        plainFound = FindRootMatches(memory, &plain, &plainNested);
        const std::vector<const PIECE_MATCH*> more = LongestFirst(plainFound, plainNested);
        matches.insert(matches.end(), more.begin(), more.end());
    }
    char bare[WORD_KEY::kTextMax + 1] = {};
    std::memcpy(bare, key->szText, static_cast<size_t>(key->nLength));
    int32_t length = key->nLength;
    uint32_t marks = 0;
    if (length > 2 && LowerLetter1252(static_cast<unsigned char>(bare[length - 1])) == 's') {
        bare[--length] = 0;
        marks |= WORD_ANALYSIS_t::kPluralSetAside;
    }
    if (length > 2 && LowerLetter1252(static_cast<unsigned char>(bare[length - 1])) == 'e') {
        bare[--length] = 0;
        marks |= WORD_ANALYSIS_t::kFeminineSetAside;
    }
    if (!marks)
        return false;
    DYN_ARRAY<ASSOCIATION*> tried;
    return VisitInfinitives(key, matches, &tried, [&](ASSOCIATION* verb) {
        VERB_READING participle;
        char written[ASSOCIATION::kTextMax + 1] = {};
        ConjugateInto(verb, bPastPart, written, static_cast<int32_t>(sizeof written), &participle.pieces);
        if (!written[0] || !SameWord(written, bare))
            return false;
        participle.verb = verb;
        participle.mask = bPastPart;
        participle.marks = marks;
        *reading = participle;
        return true;
    });
}

// The analysis takes the verb reading: the stored form it reused, else the
// pieces of the rules' form standing for the verb (the analysis' completion
// makes the form, linked to the verb, when its flags allow).
void TakeVerbReading(const VERB_READING& reading, WORD_ANALYSIS_t* analysis)
{
    WORD_ANALYSIS_t& a = *analysis;
    a.uFlags &= ~(WORD_ANALYSIS_t::kPluralSetAside | WORD_ANALYSIS_t::kFeminineSetAside);
    if (reading.pieces.stored && !reading.marks) {
        FillFromAssociation(reading.pieces.stored, analysis, 0);
        std::memcpy(a.szInfix, reading.pieces.stored->szInfix, sizeof a.szInfix);
        return;
    }
    ASSOCIATION* verb = reading.verb;
    a.pPrefix = verb->pPrefix;
    a.pRoot = reading.pieces.stored ? reading.pieces.stored->pRoot : reading.pieces.stem;
    a.pSuffix = reading.pieces.stored ? reading.pieces.stored->pSuffix : reading.pieces.ending;
    std::memcpy(a.szInfix, reading.pieces.stored ? reading.pieces.stored->szInfix : reading.pieces.infix,
                sizeof a.szInfix);
    WORD_FLAGS_t type = reading.mask.Or(bVerb).Or(verb->Type.And(VERB_GROUPS));
    type = type.Or(verb->pRoot->Type.And(ROOT_VERB_FEATURES));
    if (reading.mask.Shares(bPastPart.Or(bPresentPart)))
        type = type.Or((reading.marks & WORD_ANALYSIS_t::kPluralSetAside) ? bQtyMul : bQtyOne)
                   .Or((reading.marks & WORD_ANALYSIS_t::kFeminineSetAside) ? bGenderF : bGenderM);
    a.Type = type;
    a.uFlags |= reading.marks;
    a.pForm = verb;
}

} // namespace

WORD_FLAGS_t VerbFormMask(ASSOCIATION* verb, const char* text)
{
    VERB_READING reading;
    return verb && text && ConjugatesInto(verb, text, &reading, false) ? reading.mask : WORD_FLAGS_t{};
}

int32_t RecognizeConjugated(WORD_ANALYSIS_t* analysis, MEMORY* memory, WORD_KEY* key, uint32_t flags)
{
    if (!analysis || !memory || !key)
        return 0;
    const WORD_KEY original = *key;
    const int32_t oiEnd = PrepareKey(key);
    std::vector<PIECE_MATCH> nested;
    const std::vector<PIECE_MATCH> found = FindRootMatches(memory, key, &nested);
    // Roots the word writes with their accents are cut first; a root whose
    // accent the word lacks only when nothing else is a word.
    std::vector<PIECE_MATCH> matches;
    std::vector<PIECE_MATCH> unaccented;
    for (const PIECE_MATCH& m : found)
        (AccentMissing(m.piece->szText, key, m.start) ? unaccented : matches).push_back(m);

    // Known forms: the longest key wins, a later one on a tie.
    ASSOCIATION* known = nullptr;
    int32_t knownLength = -1;
    for (const PIECE_MATCH& m : found) {
        ASSOCIATION* form = BestFormFor(static_cast<WORD_ROOT*>(m.piece), key, analysis);
        const int32_t length = form ? static_cast<int32_t>(std::strlen(form->szKey)) : -1;
        if (form && length >= knownLength) {
            known = form;
            knownLength = length;
        }
    }
    // A form whose accents the word lacks waits for the cuts, as one whose
    // ending is written with accents does.
    const bool knownAsWritten =
        known && !(known->uFlags & ASSOCIATION::kAccentedEnding) && !AccentMissing(known->szText, key, 0);
    // The known form comes first when it is the word itself, or a noun or
    // adjective the word writes with its marks of number or gender (pommes
    // of pomme, not pommer); a verb's form written otherwise (allège for
    // allégé) waits for the conjugation.
    const bool nominalWithMarks = known && IsSimpleWordType(known->Type) && !known->Type.Shares(bVerb) &&
                                  ASSOCIATION::MatchFlags(known, key) > 1;
    if (knownAsWritten && (SameWord(known->szText, original.szText) || nominalWithMarks)) {
        TakeKnownForm(known, analysis, key);
        // The plural or feminine of a stored noun that is also a verb's
        // form keeps both readings (portes).
        if (!SameWord(known->szText, original.szText)) {
            WORD_ANALYSIS_t verbal;
            if (VERB_READING reading; FindConjugatedForm(memory, &original, found, nested, &reading)) {
                TakeVerbReading(reading, &verbal);
                JoinVerbReading(analysis, known, verbal, memory, &original, flags);
            }
        }
        return 1;
    }
    if (VERB_READING reading; FindConjugatedForm(memory, &original, found, nested, &reading)) {
        TakeVerbReading(reading, analysis);
        // A plural or feminine noun or adjective keeps its reading beside
        // the verb's (aides).
        JoinNounReading(analysis, memory, &original, flags);
        return 1;
    }
    // A noun or adjective of the dictionary as written, before a stored
    // form the word only resembles and before any cut (heureuses is no
    // heure with letters after it); an agreed participle of the same text
    // keeps its reading (all\xE9" "e, pr\xE9" "venus).
    if (NOUN_READING noun; FindNounReadings(original.szText, &noun, 1) > 0) {
        if (VERB_READING reading; FindAgreedParticiple(memory, &original, found, nested, &reading)) {
            TakeVerbReading(reading, analysis);
            JoinNounReading(analysis, memory, &original, flags);
            return 1;
        }
        if (ReadFromNounTable(analysis, memory, &original, flags))
            return 1;
    }
    if (knownAsWritten) {
        TakeKnownForm(known, analysis, key);
        return 1;
    }
    if (VERB_READING reading; FindAgreedParticiple(memory, &original, found, nested, &reading)) {
        TakeVerbReading(reading, analysis);
        return 1;
    }
    // A word typed without the accents of a stored word ("mere" for
    // "m\xE8re", "tres" for "tr\xE8s", from a keyboard without accents) is
    // that word: its own text is no stored form and no verb's form. A word
    // whose own text is stored ("a", "ou", "la") never comes here.
    if (known && !knownAsWritten && std::strcmp(known->szKey, original.szKey) == 0 &&
        std::strcmp(original.szText, original.szKey) == 0) {
        TakeKnownForm(known, analysis, key);
        return 1;
    }

    analysis->pForm = nullptr;
    float best = ScoreCuts(analysis, key, oiEnd, matches, {});
    // A longer root of the same category hides the verb's own stem (boiter's
    // "boit" in "boit" of boire): when no cut of the kept roots is a word,
    // the roots it set aside are tried before the word is taken as unknown.
    if (best == 0.0f && !known)
        best = ScoreCuts(analysis, key, oiEnd, nested, {});
    // A past participle agreeing in gender or number ("mang\xE9" "es") is the
    // conjugation's participle with the marks set aside.
    if (best == 0.0f && !known)
        best = ScoreAgreedParticiple(analysis, memory, key);
    // A cut that leaves letters after a pronoun or an article ("la" + "v\xE9" "e"
    // of "lav\xE9" "e") reads no content word: an agreed participle, when the
    // word is one, is the reading (its plain cut fails on the marks).
    else if (best > 0.0f && !known && IsFunctionWordCut(analysis)) {
        WORD_ANALYSIS_t participle = *analysis;
        participle.pPrefix = nullptr;
        participle.pRoot = nullptr;
        participle.pSuffix = nullptr;
        participle.pForm = nullptr;
        participle.szInfix[0] = 0;
        participle.Type = {};
        participle.uFlags &= ~(WORD_ANALYSIS_t::kPluralSetAside | WORD_ANALYSIS_t::kFeminineSetAside);
        if (const float score = ScoreAgreedParticiple(&participle, memory, key); score > 0.0f) {
            *analysis = participle;
            best = score;
        }
    }
    if (best == 0.0f && known) {
        TakeKnownForm(known, analysis, key);
        return 1;
    }
    // A verb's form typed without a mark its root writes ("ecrit" for
    // "\xE9crit", "Ecris" as capitals are often written): the verb whose
    // conjugation writes the word but for those marks, before a cut of that
    // root, which would take the root's first verb ("\xE9crier").
    if (best == 0.0f && !unaccented.empty()) {
        DYN_ARRAY<ASSOCIATION*> tried;
        VERB_READING reading;
        if (FindVerbReading(&original, original.szText, LongestFirst(unaccented, {}), &tried, &reading, true)) {
            TakeVerbReading(reading, analysis);
            return 1;
        }
    }
    if (best == 0.0f)
        best = ScoreCuts(analysis, key, oiEnd, unaccented, {});
    return best > 0.0f ? 1 : 0;
}

} // namespace LEXICON

//-------------------------------------------------------------------------
// [SECTION] A word no root fits
//-------------------------------------------------------------------------

WORD_ANALYSIS_t* DecomposeWord(WORD_ANALYSIS_t* analysis, MEMORY* memory, const WORD_KEY* key)
{
    if (!analysis || !memory || !key)
        return analysis;
    // A root that covers nothing, entered in no table, with every low-word
    // bit: the suffix search runs over the whole word.
    WORD_ROOT nothing(memory, "", WORD_FLAGS_t{0xFFFFFFFFu, 0});
    PIECE_MATCH rootMatch;
    rootMatch.piece = &nothing;
    PIECE_MATCH suffixMatch;
    CANDIDATE::SetTarget(&suffixMatch, 2, key, &rootMatch);
    WORD_ROOT* root = nullptr;
    // A final "s" or "es" is a plural noun's mark far more often than an
    // unknown verb's second person ("disciples"): such a word is a noun in
    // the plural, its root the word without its "s". The verbs of the
    // lexicon were tried before, by their conjugation.
    const bool pluralMark = key->nLength > 3 && key->szKey[key->nLength - 1] == 's';
    if (LEXICON::FindBestSuffix(&suffixMatch, key, &rootMatch) && suffixMatch.piece && pluralMark &&
        suffixMatch.piece->Type.Shares(bVerb) &&
        (std::strcmp(suffixMatch.piece->szText, "s") == 0 || std::strcmp(suffixMatch.piece->szText, "es") == 0)) {
        char text[WORD_SNIPPET::kTextMax + 1] = {};
        std::memcpy(text, key->szText, static_cast<size_t>(std::min<int32_t>(key->nLength - 1, WORD_SNIPPET::kTextMax)));
        root = static_cast<WORD_ROOT*>(LEXICON::FindSnippetByKey(memory, Crc32(text, -1, 0), WORD_SNIPPET::kRoot));
        if (!root)
            root = WORD_ROOT::CreateNew(memory, text, bNoun.Or(kAnalysisRootBit));
        analysis->pRoot = root;
        analysis->pSuffix = nullptr;
        analysis->szInfix[0] = 0;
        analysis->uFlags |= WORD_ANALYSIS_t::kPluralSetAside;
        analysis->Type = bNoun.Or(bQtyMul);
        return analysis;
    }
    if (suffixMatch.piece) {
        auto* suffix = static_cast<WORD_SUFFIX*>(suffixMatch.piece);
        analysis->pSuffix = suffix;
        const int32_t stemLength = key->nLength - suffix->nLen - CANDIDATE::MarkCount(&suffixMatch);
        if (stemLength > 0 && stemLength <= WORD_SNIPPET::kTextMax &&
            LEXICON::ScoreDecomposition(key->nLength, 0, stemLength, suffix->nLen, 0, {}) != 0.0f) {
            char stem[WORD_SNIPPET::kTextMax + 1] = {};
            std::memcpy(stem, key->szText, static_cast<size_t>(stemLength));
            root = static_cast<WORD_ROOT*>(LEXICON::FindSnippetByKey(memory, Crc32(stem, -1, 0), WORD_SNIPPET::kRoot));
            // The verbs of a root of the lexicon were tried by their
            // conjugation: an ending after it is none of their forms ("sa"
            // is no form of savoir).
            if (root && root->Type.Shares(bVerb) && !root->Type.Shares(kAnalysisRootBit) &&
                suffix->Type.Shares(bVerb))
                root = nullptr;
            else if (!root)
                root = WORD_ROOT::CreateNew(memory, stem, suffix->Type.Or(kAnalysisRootBit));
        }
        if (root) {
            analysis->pRoot = root;
            analysis->uFlags |= suffixMatch.flags & (PIECE_MATCH::kPluralSetAside | PIECE_MATCH::kFeminineSetAside);
            WORD_ANALYSIS_t::ComputeType(analysis, 0, {});
        } else {
            analysis->pSuffix = nullptr;
        }
    }
    if (!root)
        return TakeWholeWord(analysis, memory, key);
    return analysis;
}

WORD_ANALYSIS_t* TakeWholeWord(WORD_ANALYSIS_t* analysis, MEMORY* memory, const WORD_KEY* key)
{
    if (!analysis || !memory || !key)
        return analysis;
    // A whole word over 15 characters keeps its first 15 as its root.
    char text[WORD_SNIPPET::kTextMax + 1] = {};
    std::memcpy(text, key->szText, static_cast<size_t>(std::min<int32_t>(key->nLength, WORD_SNIPPET::kTextMax)));
    auto* root = static_cast<WORD_ROOT*>(LEXICON::FindSnippetByKey(memory, Crc32(text, -1, 0), WORD_SNIPPET::kRoot));
    if (!root)
        root = WORD_ROOT::CreateNew(memory, text, bNoun.Or(bPropername).Or(kAnalysisRootBit));
    analysis->pRoot = root;
    analysis->Type = root ? root->Type : WORD_FLAGS_t{};
    return analysis;
}
