// The meanings said in one utterance, found from the utterance's side.
//
// Each end said in a sentence is said through <G, M, end>, M the meaning's
// face (a kind of meanAction), and M is tied to the utterance U by one of
// U's own relations (<U, situationAction, M>). A concept said in many
// sentences (the user, the agent) keeps one such meaning record per
// sentence: thousands in a dialog that goes on, which the search for this
// utterance's record walked in full, sentence after sentence. U's own
// relations are few: the faces they name lead to the records of this
// utterance, and the first of those in the concept's relation-end order is
// the one the whole walk finds.
//
// What the short way relies on, checked before it answers (the caller walks
// the whole array when it cannot answer):
// - nothing but U is a kind of U (no child record, no root or universal
//   flag), so a relation that ties M to U has U itself as an end and is one
//   of U's own records;
// - every end of a live relation holds a record of it (the model's rule);
//   the record's position word is checked against the array.
#pragma once

#include "language/generation/own_relations.h"

#include <cstdint>
#include <vector>

// On by default; process-wide.
bool UtteranceMeaningsShortWay();
void SetUtteranceMeaningsShortWay(bool on);

// Whether the utterance holds the face as a situation: the question
// <utterance, situationAction, face> answered exactly (QuerySubject), which
// walks every record of the face. A face said early in a long dialog is
// made a situation of every later utterance that says its concept again,
// and a saying asks this of each of the concept's faces: the utterance's
// own records, read once, answer instead while they can (as for
// FindSaidGroupMeaning: nothing but the utterance is a kind of it, and no
// target of its situation records has a child, so that none is a parent
// the face's walk would read them through).
class UTTERANCE_SITUATIONS {
public:
    UTTERANCE_SITUATIONS(CONCEPT* utterance, CONCEPT* situation);
    bool Holds(CONCEPT* face) const;
    // The utterance's records answer (else each face is asked in full).
    bool ShortWay() const { return shortWay_; }

private:
    CONCEPT* utterance_;
    CONCEPT* situation_;
    CONCEPT* whWord_ = nullptr;
    bool shortWay_ = false;
    // The targets of the utterance's situation records that the question
    // sees, and those of records it passes over (asked in full).
    std::vector<CONCEPT*> situated_;
    std::vector<CONCEPT*> unsure_;
};

// The first of node's records <G, M, node> (in the order of its relation
// ends) with G a word group and M a situation of the utterance (the
// question <utterance, situationAction, M> answered exactly): the group
// that says node in the utterance. Null for none.
RELATION* FindSaidGroupMeaning(CONCEPT* node, CONCEPT* utterance);

namespace utterance_meanings {

// Past these many records, U or a face is no few-record concept: the whole
// walk is as cheap.
constexpr int32_t kFewRecords = 256;

// Nothing but the concept itself is a kind of it (see CONCEPT::IsA: only a
// plain parent relation towards it, a root or a universal parent make one).
inline bool IsOwnKindOnly(const CONCEPT* node)
{
    if (node->conceptFlags & (kConceptRoot | kConceptUniversalParent))
        return false;
    const int32_t count = node->RelationEndCount();
    for (int32_t i = 0; i < count; ++i) {
        const COMPLETE_RELATION* entry = node->relationEnds[i];
        const RELATION* relation = entry ? entry->relation.Get() : nullptr;
        if (relation && entry->EndIndex() == 2 &&
            (entry->IsInheritanceEnd() || (ConceptFlagsOf(relation->data.L) & kConceptInheritanceLink)))
            return false;
    }
    return true;
}

// Where the relation's record at the end index stands in the concept's
// array; -1 when it has none; -2 when it cannot be told without a search.
inline int32_t RecordPosition(const CONCEPT* node, const RELATION* relation, int32_t slot)
{
    if (relation->EndRecordCount(slot) == 0)
        return -1;
    const int32_t place = relation->OnlyEndEntryPlaceIn(node, slot);
    return place >= 0 ? place : -2;
}

} // namespace utterance_meanings

// The first relation, in the order of end's relation ends, that has a face
// meaning names as its link, end at another slot, and for which visit(r,
// slot of end) answers true, among the relations whose link is named by one
// of the utterance's own relations at a slot where ties(u, slot) answers
// true. visit must refuse every relation whose link is no face that ties
// lets through (ties must let through each one visit can accept). False
// when the short way cannot answer (the caller walks end's array); else
// *found holds the answer, null for none.
template <typename TIES, typename VISIT>
bool FindUtteranceMeaning(CONCEPT* end, CONCEPT* utterance, LINK_KIND& meaning, TIES ties, VISIT visit,
                          RELATION** found)
{
    using namespace utterance_meanings;
    *found = nullptr;
    if (!end || !utterance || !UtteranceMeaningsShortWay() || utterance->RelationEndCount() > kFewRecords ||
        !IsOwnKindOnly(utterance))
        return false;
    const int32_t said = utterance->RelationEndCount();
    RELATION* best = nullptr;
    int32_t bestPosition = end->relationEnds.count;
    for (int32_t i = 0; i < said; ++i) {
        COMPLETE_RELATION* entry = utterance->relationEnds[i];
        RELATION* u = entry ? entry->relation.Get() : nullptr;
        if (!u || IsDestroyedElement(u))
            continue;
        for (int32_t k = 0; k < 4; ++k) {
            CONCEPT* face = EndConcept(u, k);
            if (!face || !ties(u, k) || !meaning.Link(face))
                continue;
            const int32_t records = face->RelationEndCount();
            if (records > kFewRecords)
                return false;
            for (int32_t j = 0; j < records; ++j) {
                COMPLETE_RELATION* faceEntry = face->relationEnds[j];
                RELATION* r = faceEntry ? faceEntry->relation.Get() : nullptr;
                if (!r || faceEntry->EndIndex() != 1 || IsDestroyedElement(r))
                    continue;
                for (int32_t slot = 0; slot < 4; ++slot) {
                    if (EndConcept(r, slot) != end)
                        continue;
                    const int32_t position = RecordPosition(end, r, slot);
                    if (position == -2)
                        return false;
                    if (position >= 0 && position < bestPosition && visit(r, slot)) {
                        best = r;
                        bestPosition = position;
                    }
                }
            }
        }
    }
    *found = best;
    return true;
}
