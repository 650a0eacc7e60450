// The switch of the utterance-side meaning search and the search for the
// word group said in an utterance (see utterance_meanings.h).
#include "language/generation/utterance_meanings.h"

#include "memory/engine/relation_questions.h"
#include "memory/model/access_names.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<bool> g_shortWay{true};

} // namespace

bool UtteranceMeaningsShortWay()
{
    return g_shortWay.load(std::memory_order_relaxed);
}

void SetUtteranceMeaningsShortWay(bool on)
{
    g_shortWay.store(on, std::memory_order_relaxed);
}

RELATION* FindSaidGroupMeaning(CONCEPT* node, CONCEPT* utterance)
{
    MEMORY* memory = MemoryOf(node);
    if (!memory)
        return nullptr;
    CONCEPT* mean = memory->GetAccessConcept(AX_meanAction);
    CONCEPT* wordGroup = memory->GetAccessConcept(AX_wordGroup);
    CONCEPT* situation = memory->GetAccessConcept(AX_situationAction);
    LINK_KIND meaning(mean);
    // Read once for every face the search asks about.
    const UTTERANCE_SITUATIONS situated(utterance, situation);
    const auto said = [&](RELATION* r, int32_t slot) {
        return slot == 2 && meaning(r) && wordGroup && CONCEPT::IsA(EndConcept(r, 0), wordGroup) &&
               situated.Holds(EndConcept(r, 1));
    };
    // The question's answer is a relation of the situation's kind with the
    // utterance as its subject (nothing else is a kind of it): one of the
    // utterance's own records, read as the face's own when its target is
    // the face or a parent of it. The short way takes the utterance's
    // targets as the faces: it stands while none of them has a child, as
    // the situations read from the utterance's records do.
    const auto ties = [&](RELATION* u, int32_t slot) { return slot != 0 && EndConcept(u, 0) == utterance; };
    RELATION* found = nullptr;
    if (situated.ShortWay() && FindUtteranceMeaning(node, utterance, meaning, ties, said, &found))
        return found;
    return FindOwnNonChildRelation(node, said);
}

UTTERANCE_SITUATIONS::UTTERANCE_SITUATIONS(CONCEPT* utterance, CONCEPT* situation)
    : utterance_(utterance), situation_(situation)
{
    using namespace utterance_meanings;
    MEMORY* memory = MemoryOf(utterance);
    whWord_ = memory ? memory->GetAccessConcept(AX_whWord) : nullptr;
    if (!utterance || !situation || !whWord_ || !UtteranceMeaningsShortWay() ||
        utterance->RelationEndCount() > kFewRecords || !IsOwnKindOnly(utterance) ||
        (situation->conceptFlags & kConceptUniversalParent) || CONCEPT::IsA(utterance, whWord_))
        return;
    // The question's search passes over records below the link's level and
    // those that do not spread.
    const uint16_t level = INTERFACEABLE::GetInstanceLevel(situation);
    situated_.reserve(static_cast<size_t>(utterance->RelationEndCount()));
    bool sound = true;
    FindOwnRelationAt(utterance, 0x1, [&](RELATION* r, int32_t) {
        CONCEPT* link = EndConcept(r, 1);
        if (!link || !CONCEPT::IsA(link, situation))
            return false;
        CONCEPT* target = EndConcept(r, 2);
        if (!target) {
            // A target that is no concept is left to the question.
            sound = !r->data.T;
            return !sound;
        }
        if (CONCEPT::HasChild(target)) {
            sound = false;
            return true;
        }
        const bool seen = r->data.level >= level && !(r->data.flags & kRelationNoExpand);
        (seen ? situated_ : unsure_).push_back(target);
        return false;
    });
    shortWay_ = sound;
}

bool UTTERANCE_SITUATIONS::Holds(CONCEPT* face) const
{
    const auto among = [face](const std::vector<CONCEPT*>& v) { return std::find(v.begin(), v.end(), face) != v.end(); };
    if (shortWay_ && face && !(face->conceptFlags & kConceptWhWord) && !CONCEPT::HasChild(face)) {
        if (among(situated_))
            return true;
        if (!among(unsure_) && !CONCEPT::IsA(face, whWord_))
            return false;
    }
    return QuerySubject(utterance_, situation_, face, nullptr, 1) != nullptr;
}
