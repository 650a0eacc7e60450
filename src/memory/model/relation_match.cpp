// Relation match and similarity: the truth-sign test, the all-or-nothing
// match of a candidate record against a pattern with its link rule, the
// graded variant, the end-by-end comparison of two records and the search of
// the end that best stands for a concept.
//
// Index of this file:
// [SECTION] Match
// [SECTION] Comparison
// [SECTION] FindSimilar
//
// Callers hold the memory lock.
#include "core/frame_array.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"

#include <cmath>

namespace {

// Scores how well one relation record fits another, end by end, and searches a record's ends for
// the element closest to a concept. MatchScore, MatchPair and SimilarityScore all run through
// MatchRecords, which gates on truth sign and end count, then multiplies one factor per end, with
// a separate rule for the link at index 1. RELATION_COMPARE_t goes over all four slots instead and
// scales the result by how far the two truths agree. FindSimilar also descends into ends that have
// a relation face, sharing one visited list and one depth counter across the whole search.
bool ElementIsA(INTERFACEABLE* child, INTERFACEABLE* parent)
{
    if (child == parent)
        return true;
    CONCEPT* c = CONCEPT::Cast(child);
    CONCEPT* p = CONCEPT::Cast(parent);
    return c && p && CONCEPT::IsA(c, p);
}

// Unlike ElementIsA there is no identity shortcut: the same element on both sides still goes to
// CONCEPT::IsNotA, and anything that is not a concept gives false.
bool ElementIsNotA(INTERFACEABLE* child, INTERFACEABLE* parent, int acceptNull, int requireNoPositive)
{
    CONCEPT* c = CONCEPT::Cast(child);
    CONCEPT* p = CONCEPT::Cast(parent);
    return c && p && CONCEPT::IsNotA(c, p, acceptNull, 0, requireNoPositive);
}

// MATCH_ISA makes each end pass or fail; MATCH_SIMILARITY grades every end, the link included,
// through ComputeSimilarity.
enum MATCH_KIND { MATCH_ISA, MATCH_SIMILARITY };

// The routine shared by MatchScore, MatchPair and SimilarityScore.
float MatchRecords(const RELATION_DATA_t& candidate, const RELATION_DATA_t& pattern, int loose, int32_t skipped,
                   MATCH_KIND kind, bool pairResult)
{
    // An unset truth on either side waives the sign test and also loosens the link rule further
    // down.
    bool unset = candidate.fTruth == kTruthUnset || pattern.fTruth == kTruthUnset;
    // Leaving out end 1 drops the truth test too, since the sign is judged together with the link.
    if (!loose && !unset && skipped != 1 && !SameTruthSign(candidate.fTruth, pattern.fTruth))
        return 0.0f;
    int32_t n = pattern.EndCount();
    // The pattern sets how many ends count: a candidate with more ends can still match and its
    // extra ones are ignored, while an empty pattern matches nothing.
    if (candidate.EndCount() < n || n == 0)
        return 0.0f;
    float product = 1.0f;
    for (int32_t i = 0; i < n; ++i) {
        if (i == skipped)
            continue;
        // In the is-a case a slot that is null on both sides passes by pointer identity; null on
        // one side only fails.
        float factor;
        if (kind == MATCH_SIMILARITY)
            factor = INTERFACEABLE::ComputeSimilarity(candidate.End(i), pattern.End(i), 2);
        else if (i == 1)
            factor = RELATION_DATA_t::LinkMatch(candidate.L, pattern.L, &candidate, loose || unset);
        else
            factor = ElementIsA(candidate.End(i), pattern.End(i)) ? 1.0f : 0.0f;
        if (factor == 0.0f)
            return 0.0f;
        product *= factor;
    }
    if (pairResult)
        return 1.0f;
    // The n-th root keeps scores comparable between patterns of different length: factors 1, 0.5
    // and 0.5 give 0.25, whose cube root is about 0.63.
    return std::pow(product, 1.0f / static_cast<float>(n));
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Match
//-------------------------------------------------------------------------

bool SameTruthSign(float x, float y)
{
    // The test is not symmetric. A pattern of 0 accepts only 0, but a negative pattern accepts 0
    // as well as negatives: x = 0, y = -1 passes, x = -1, y = 0 does not.
    if (y == 0.0f)
        return x == 0.0f;
    return (x > 0.0f) == (y > 0.0f);
}

float RELATION_DATA_t::MatchScore(const RELATION_DATA_t* pattern, int loose) const
{
    return pattern ? MatchRecords(*this, *pattern, loose, -1, MATCH_ISA, false) : 0.0f;
}

// Answers 1 or 0, with skippedEnd left out of the test; the match is strict unless a truth is
// unset.
float RELATION_DATA_t::MatchPair(const RELATION_DATA_t* pattern, int32_t skippedEnd) const
{
    return pattern ? MatchRecords(*this, *pattern, 0, skippedEnd, MATCH_ISA, true) : 0.0f;
}

float RELATION_DATA_t::SimilarityScore(const RELATION_DATA_t* pattern, int loose) const
{
    return pattern ? MatchRecords(*this, *pattern, loose, -1, MATCH_SIMILARITY, false) : 0.0f;
}

float RELATION_DATA_t::LinkMatch(INTERFACEABLE* candidateLink, INTERFACEABLE* patternLink,
                                 const RELATION_DATA_t* candidate, int loose)
{
    // Loose matching takes a link related either way, positively or negatively, whatever the
    // candidate's truth.
    if (loose)
        return ElementIsA(candidateLink, patternLink) || ElementIsNotA(candidateLink, patternLink, 1, 0) ? 1.0f : 0.0f;
    if (candidate && candidate->fTruth > 0.0f)
        return ElementIsA(candidateLink, patternLink) ? 1.0f : 0.0f;
    // From here the candidate's truth is zero or negative, or there is no candidate. Only the
    // identical link or a negative relation between the links passes; a mere is-a between
    // different links is not enough.
    if (candidateLink == patternLink)
        return 1.0f;
    bool nullTruth = candidate && candidate->IsTruthNull();
    return ElementIsNotA(candidateLink, patternLink, nullTruth ? 1 : 0, 1) ? 1.0f : 0.0f;
}

bool RELATION_DATA_t::MatchesAnyOf(const DYN_ARRAY<RELATION*>& relations) const
{
    // The listed relations are the candidates and this record is the pattern; swapping them would
    // change the answer, because is-a and the truth test both have a direction.
    for (RELATION* relation : relations)
        if (relation && relation->data.MatchScore(this, 0) != 0.0f)
            return true;
    return false;
}

RELATION* RELATION::FindMatchIn(RELATION* relation, const DYN_ARRAY<RELATION*>& relations)
{
    if (!relation)
        return nullptr;
    // The first match in list order wins. The relation itself is not excluded, so a list that
    // contains it can return it.
    for (RELATION* candidate : relations)
        if (candidate && candidate->data.MatchScore(&relation->data, 0) != 0.0f)
            return candidate;
    return nullptr;
}

bool RELATION_DATA_t::Equals(const RELATION_DATA_t& other) const
{
    if (this == &other)
        return true;
    if (!SameEnds(other))
        return false;
    // An unset truth agrees with any; otherwise both positive or both not
    // (so 0.0 and -1.0 agree, whichever side holds which).
    if (fTruth == kTruthUnset || other.fTruth == kTruthUnset)
        return true;
    return (fTruth > 0.0f) == (other.fTruth > 0.0f);
}

//-------------------------------------------------------------------------
// [SECTION] Comparison
//-------------------------------------------------------------------------

namespace {

// A relation whose concept face is its own link carries the skip mark for
// the comparison, so that element walks do not loop through it; the guard
// clears it however the comparison is left.
class SELF_LINKED_FACE_MARK {
public:
    explicit SELF_LINKED_FACE_MARK(const RELATION_DATA_t* record)
    {
        RELATION* holder = record ? record->Holder() : nullptr;
        CONCEPT* face = holder ? CONCEPT::GetInterface(holder) : nullptr;
        // A holder already hidden is left alone, so a nested comparison does not clear a mark that
        // an outer one still relies on.
        if (face && static_cast<INTERFACEABLE*>(face) == record->L && !(holder->flags & kElementHidden)) {
            marked_ = holder;
            holder->flags |= kElementHidden;
        }
    }
    ~SELF_LINKED_FACE_MARK()
    {
        if (marked_)
            marked_->flags &= ~kElementHidden;
    }
    // A copy would clear the flag a second time, possibly while the comparison still needs it.
    SELF_LINKED_FACE_MARK(const SELF_LINKED_FACE_MARK&) = delete;
    SELF_LINKED_FACE_MARK& operator=(const SELF_LINKED_FACE_MARK&) = delete;

private:
    RELATION* marked_ = nullptr;
};

} // namespace

RELATION_COMPARE_t::RELATION_COMPARE_t(const RELATION_DATA_t* first, const RELATION_DATA_t* second, int32_t excluded)
    : a(first), b(second), excludedEnd(excluded)
{
    powerA = first ? first->GetPower() : 0.0f;
    powerB = second ? second->GetPower() : 0.0f;
}

void RELATION_COMPARE_t::Compute(uint32_t mode)
{
    if (!a || !b)
        return;
    if (a == b) {
        for (float& s : endSimilarity)
            s = 1.0f;
        return;
    }
    float ta = b->fTruth;
    float tb = a->fTruth;
    float sum = std::fabs(tb) + std::fabs(ta);
    // Truths of the same sign give 1, opposite ones shrink towards 0: 1 and -0.5 give 0.5 / 1.5,
    // about 0.33. Two zeros count as full agreement, which also avoids dividing by zero.
    float d = sum != 0.0f ? std::fabs((tb + ta) / sum) : 1.0f;
    if (d == 0.0f) {
        value = partialValue = 0.0f;
        return;
    }
    SELF_LINKED_FACE_MARK markA(a);
    SELF_LINKED_FACE_MARK markB(b);
    // Counts the slots filled on at least one side. Slots empty on both sides contribute 1 to the
    // product and must not weaken the root.
    int32_t e = 4;
    value = partialValue = 1.0f;
    for (int32_t i = 0; i < 4; ++i) {
        INTERFACEABLE* x = a->End(i);
        INTERFACEABLE* y = b->End(i);
        float s;
        if (x && y) {
            s = INTERFACEABLE::ComputeSimilarity(x, y, mode);
        } else if (x || y) {
            s = 0.0f;
        } else {
            s = 1.0f;
            e -= 1;
        }
        endSimilarity[i] = s;
        value *= s;
        if (i != excludedEnd)
            partialValue *= s;
    }
    if (value != 0.0f && e > 0) {
        // With similarities 1, 0.5, 0.5 and one slot empty on both sides, e is 3 and value is
        // about 0.63; excluding end 0 leaves 0.25 under a square root, so partialValue is 0.5.
        value = std::pow(value, 1.0f / static_cast<float>(e));
        // With only one end there is nothing left beside the excluded one.
        if (e > 1)
            partialValue = std::pow(partialValue, 1.0f / static_cast<float>(e - 1));
    }
    // Truth agreement is applied after the root, so it scales the score in full rather than as one
    // more end.
    value *= d;
    partialValue *= d;
}

float RELATION::Similarity(INTERFACEABLE* other, uint32_t mode)
{
    RELATION* relation = RELATION::GetInterface(other);
    if (!relation)
        return 0.0f;
    // Bit 0x4 replaces the mode by 1, keeping only bit 0x8: 0x6 becomes 0x1 and 0xC becomes 0x9.
    uint32_t used = (mode & 0x4) ? (1u | (mode & 0x8)) : mode;
    RELATION_COMPARE_t comparison(&data, &relation->data, 0);
    comparison.Compute(used);
    return comparison.value;
}

//-------------------------------------------------------------------------
// [SECTION] FindSimilar
//-------------------------------------------------------------------------

namespace {

// Faces of faces are searched to this depth at most: deeper chains are
// cut rather than risk the stack.
constexpr int32_t kMaxFaceDepth = 64;

struct SIMILAR_SEARCH {
    INTERFACEABLE* x;
    int32_t depth = 0;
    FRAME_ARRAY<const RELATION*> visited = FRAME_ARRAY<const RELATION*>::CreateReserved(16);

    // Records the relation as it tests it; false means it was met before. Entries stay after the
    // recursion returns, so a relation reachable by two paths is searched once and cycles end.
    bool Visit(const RELATION* relation)
    {
        for (const RELATION* seen : visited)
            if (seen == relation)
                return false;
        *visited.Push() = relation;
        return true;
    }
};

// The search over one record's ends; answers the best element and writes
// the best score into *threshold.
INTERFACEABLE* SearchEnds(SIMILAR_SEARCH& search, const RELATION_DATA_t& record, int32_t* outIndex, float* threshold,
                          float* bestScoreOut)
{
    const float given = *threshold;
    float bestScore = given;
    float bestSimilarity = 0.0f;
    INTERFACEABLE* best = nullptr;
    bool bestIsA = false;
    for (int32_t i = 0; i < 4; ++i) {
        INTERFACEABLE* end = record.End(i);
        if (!end)
            continue;
        bool isA = ElementIsA(end, search.x);
        float s = isA ? 1.0f : 0.0f;
        if (end == search.x) {
            *threshold = 1.0f;
            *bestScoreOut = 1.0f;
            return end;
        }
        // Direct ends score only 1 or 0, so with a bound of 0.5 only is-a ends get here. With a
        // bound of 0 an unrelated end can be taken too, if its similarity is above 0.
        if (s >= bestScore) {
            float similarity = INTERFACEABLE::ComputeSimilarity(end, search.x, 2);
            // Similarity breaks ties between equal scores. The last condition lets a direct is-a
            // end replace an equally scored element found inside a face, because that path leaves
            // bestIsA unset.
            if (s > bestScore || similarity > bestSimilarity || (isA && !bestIsA)) {
                best = end;
                bestScore = s;
                bestSimilarity = similarity;
                bestIsA = isA;
                if (outIndex)
                    *outIndex = i;
            }
        }
        // The link is judged as an element but never descended into, even when another end holds
        // the same element.
        if (i == 1 || end == record.L)
            continue;
        RELATION* face = RELATION::GetInterface(end);
        // Visit comes last because it records the face: one refused for depth stays unvisited and
        // can still be searched from a shallower path.
        if (!face || &face->data == &record || search.depth >= kMaxFaceDepth || !search.Visit(face))
            continue;
        // The nested search starts from the caller's bound, not the current best; its result must
        // then strictly beat bestScore, so a direct end wins a tie.
        float inner = given;
        float innerScore = 0.0f;
        search.depth += 1;
        INTERFACEABLE* found = SearchEnds(search, face->data, nullptr, &inner, &innerScore);
        search.depth -= 1;
        if (found && innerScore > bestScore) {
            best = found;
            bestScore = innerScore;
            if (outIndex)
                *outIndex = i;
        }
    }
    *threshold = bestScore;
    *bestScoreOut = bestScore;
    if (!best)
        return nullptr;
    // The winner must carry every category flag the sought element has. If it lacks one the answer
    // is null, with no fallback to the runner-up, though *threshold already holds the winning
    // score.
    uint32_t categories = ConceptFlagsOf(search.x) & kConceptCategories;
    return (ConceptFlagsOf(best) & categories) == categories ? best : nullptr;
}

} // namespace

INTERFACEABLE* RELATION_DATA_t::FindSimilar(INTERFACEABLE* element, int32_t* outIndex, float* threshold) const
{
    if (!element)
        return nullptr;
    float local = 0.5f;
    float* bound = threshold ? threshold : &local;
    bool lowered = false;
    // A full match scores exactly 1 and nested results need a strictly greater score, so a bound
    // of 1 would shut them out. The lowered bound is written to the caller's variable and stays
    // there when nothing is found.
    if (*bound > 0.99999f) {
        *bound = 0.99999f;
        lowered = true;
    }
    SIMILAR_SEARCH search{element};
    // Marking the record's own holder first keeps a chain of faces that leads back here from
    // searching it again.
    search.Visit(Holder());
    float bestScore = 0.0f;
    INTERFACEABLE* found = SearchEnds(search, *this, outIndex, bound, &bestScore);
    if (lowered && found && !ElementIsA(found, element))
        return nullptr;
    return found;
}
