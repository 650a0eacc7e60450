// Relation questions: the four one-open-end questions, the verifier that
// routes a pattern, the open-end answer (exact or by the closest similar
// relation), the holds question and the role check.
//
// Index of this file:
// [SECTION] The question's roles
// [SECTION] Open-end answer
// [SECTION] Holds question
// [SECTION] Entry points
//
// Relies on the object model's relation search (CONCEPT::FindRelation), its
// iterator (RITER), the relative walk of the concept queries and the relation
// comparison (RELATION_COMPARE_t, mode 2).
#include "memory/engine/relation_questions.h"

#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/riter.h"
#include "memory/model/similarity.h"

#include <cstdint>

//-------------------------------------------------------------------------
// [SECTION] The question's roles
//-------------------------------------------------------------------------

namespace {

// Comparison mode of the similarity answer.
constexpr uint32_t kCompareMode = 2;

bool IsOfClass(INTERFACEABLE* element, CONCEPT* cls)
{
    CONCEPT* node = element ? CONCEPT::Cast(element) : nullptr;
    return node && cls && CONCEPT::IsA(node, cls);
}

MEMORY* MemoryOfPattern(const RELATION_DATA_t* pattern)
{
    for (int32_t i = 0; i < 4; ++i)
        if (INTERFACEABLE* end = pattern->End(i))
            return INTERFACEABLE::GetMemory(end);
    return nullptr;
}

// Who is who in a question with an open end.
struct QUESTION_ROLES {
    MEMORY* memory = nullptr;
    CONCEPT* whWord = nullptr;
    int32_t asked = -1;       // the open end (a link question may become a target one)
    int32_t knownEnd = 0;     // T for a subject question, else S
    int32_t thirdEnd = -1;    // the end compared besides the known one; none for P
    CONCEPT* known = nullptr; // the known concept (what its question word stands for)
    bool knownWasQuestion = false;
    CONCEPT* askedEnd = nullptr; // the pattern's asked end (whWord when it holds none)
    CONCEPT* askedClass = nullptr;
    bool linkQuestion = false; // still a question on the link
    CONCEPT* searched = nullptr; // the class the known concept's relations hold
    int32_t searchedSlot = 1;    // where they hold it
};

int32_t KnownEndOf(int32_t asked)
{
    return asked == 0 ? 2 : 0;
}

int32_t ThirdEndOf(int32_t asked)
{
    return asked == 3 ? -1 : (asked == 1 ? 2 : 1);
}

// Steps 1 and 2 of a question: the known concept, the asked class and the
// class searched for. A link question whose question word is not a kind of
// `notTurning` becomes a target question. False when the question cannot be
// asked (no memory, no known concept).
bool ReadRoles(const RELATION_DATA_t* pattern, int32_t asked, ACCESS_INDEX notTurning, QUESTION_ROLES* roles)
{
    if (!pattern || asked < 0 || asked > 3)
        return false;
    roles->memory = MemoryOfPattern(pattern);
    if (!roles->memory)
        return false;
    roles->whWord = roles->memory->GetAccessConcept(AX_whWord);
    roles->asked = asked;
    roles->knownEnd = KnownEndOf(asked);
    CONCEPT* knownEnd = CONCEPT::Cast(pattern->End(roles->knownEnd));
    if (!knownEnd)
        return false;
    roles->knownWasQuestion = IsOfClass(knownEnd, roles->whWord);
    roles->known = CONCEPT::FindFirstRelativeNotAIfA(knownEnd, roles->whWord);
    roles->askedEnd = pattern->End(asked) ? CONCEPT::Cast(pattern->End(asked)) : roles->whWord;
    roles->askedClass = CONCEPT::FindFirstRelativeNotA(roles->askedEnd, roles->whWord);
    CONCEPT* whGoal = roles->memory->GetAccessConcept(AX_whGoal);
    if (whGoal && IsOfClass(roles->askedEnd, whGoal))
        roles->askedClass = roles->memory->GetAccessConcept(AX_Result);
    roles->searched = CONCEPT::Cast(pattern->L);
    roles->searchedSlot = 1;
    if (asked == 1) {
        CONCEPT* keeps = roles->memory->GetAccessConcept(notTurning);
        if (keeps && IsOfClass(roles->askedEnd, keeps)) {
            roles->linkQuestion = true;
        } else {
            // Answered as a target question: the relations of the known
            // concept that hold the target, the link being what they answer.
            roles->asked = 2;
            roles->askedEnd = CONCEPT::Cast(pattern->T);
            roles->askedClass = roles->askedEnd;
            roles->searched = roles->askedClass;
            roles->searchedSlot = 2;
        }
    }
    roles->thirdEnd = ThirdEndOf(roles->asked);
    return roles->known && roles->searched;
}

// Search flags for relations that hold the searched class at its slot. The
// link slot is the usual one (the walk follows the link's kinds); at the
// target only the link end is left out, the slot being checked by the caller.
uint32_t SearchFlags(const QUESTION_ROLES& roles)
{
    return roles.searchedSlot == 1 ? 0x1A0u : 0x40u;
}

// The end of the answer that the asked end must be a kind of: a question word
// stands for its class (what it is, other than a question word), any other
// end for itself; null when any relation answers ("whWord" itself).
CONCEPT* AskedKind(const QUESTION_ROLES& roles)
{
    if (!roles.askedEnd || roles.askedEnd == roles.whWord)
        return nullptr;
    if (IsOfClass(roles.askedEnd, roles.whWord))
        return roles.askedClass;
    return roles.askedEnd;
}

// A fourth end given with a question on another end holds the answer to it:
// the answer's fourth end must be a kind of it.
bool FourthEndFits(const RELATION_DATA_t* pattern, const QUESTION_ROLES& roles, const RELATION_DATA_t& candidate)
{
    if (roles.asked == 3 || !pattern->P)
        return true;
    CONCEPT* wanted = CONCEPT::Cast(pattern->P);
    return wanted && IsOfClass(candidate.P, wanted);
}

// One relation found by the search, as the known concept sees it.
struct FOUND {
    RELATION* relation;
    RELATION_DATA_t view;
};

// The next relation of the known concept holding the searched class; false at the end.
bool NextHolding(const QUESTION_ROLES& roles, RITER* it, FOUND* found)
{
    CONCEPT::SEARCH_RESULT result;
    CONCEPT::FindRelation(roles.known, &result, roles.searched, SearchFlags(roles), it);
    if (!result.entry->relation)
        return false;
    const RELATION_DATA_t* view = it->GetCurrentView();
    found->relation = result.entry->relation;
    found->view = view ? *view : result.entry->relation->data;
    return true;
}

bool KnownAtKnownEnd(const QUESTION_ROLES& roles, const RELATION_DATA_t& view)
{
    return view.End(roles.knownEnd) == roles.known;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Open-end answer
//-------------------------------------------------------------------------

namespace {

RELATION* AnswerExactly(const RELATION_DATA_t* pattern, const QUESTION_ROLES& roles)
{
    CONCEPT* kind = AskedKind(roles);
    RITER it(roles.known, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    FOUND found;
    while (NextHolding(roles, &it, &found)) {
        if (!KnownAtKnownEnd(roles, found.view) || !FourthEndFits(pattern, roles, found.view))
            continue;
        INTERFACEABLE* answer = found.view.End(roles.asked);
        if (answer && (!kind || IsOfClass(answer, kind)))
            return found.relation;
    }
    return nullptr;
}

// The known concept's relations that may stand for the question: all of them
// for a link question, else those whose link L is a kind of.
void CollectCandidates(const RELATION_DATA_t* pattern, const QUESTION_ROLES& roles,
                       DYN_ARRAY<COLLECTED_RELATION>* candidates)
{
    CONCEPT* link = CONCEPT::Cast(pattern->L);
    RITER it(roles.known, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    for (;;) {
        COMPLETE_RELATION* entry = CONCEPT::NextRelation(roles.known, &it);
        if (!entry->relation)
            return;
        const RELATION_DATA_t* view = it.GetCurrentView();
        const RELATION_DATA_t& data = view ? *view : entry->relation->data;
        CONCEPT* candidateLink = CONCEPT::Cast(data.L);
        if (!roles.linkQuestion && !(link && candidateLink && CONCEPT::IsA(link, candidateLink)))
            continue;
        COLLECTED_RELATION* kept = candidates->Push();
        kept->data = data;
        kept->entry = entry;
        kept->slot = it.GetCurrentSlot();
    }
}

// Whether a compared relation may be the answer: the pattern's known end (and
// third end, when there is one) a kind of the relation's.
bool Qualifies(const RELATION_DATA_t* pattern, const QUESTION_ROLES& roles, const RELATION_DATA_t& view)
{
    CONCEPT* ownKnown = CONCEPT::Cast(view.End(roles.knownEnd));
    if (!IsOfClass(pattern->End(roles.knownEnd), ownKnown))
        return false;
    if (roles.thirdEnd >= 0 && pattern->End(roles.thirdEnd)) {
        CONCEPT* ownThird = CONCEPT::Cast(view.End(roles.thirdEnd));
        if (!IsOfClass(pattern->End(roles.thirdEnd), ownThird))
            return false;
    }
    return FourthEndFits(pattern, roles, view);
}

RELATION* AnswerBySimilarity(const RELATION_DATA_t* pattern, const QUESTION_ROLES& roles)
{
    // The candidates live for this question only: a list shared by the
    // process would be raced by questions asked of two memories at once.
    DYN_ARRAY<COLLECTED_RELATION> candidates;
    CollectCandidates(pattern, roles, &candidates);
    RELATION* best = nullptr;
    float bestScore = 0.0f;
    for (const COLLECTED_RELATION& candidate : candidates) {
        RITER it(roles.known, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        FOUND found;
        while (NextHolding(roles, &it, &found)) {
            RELATION_COMPARE_t comparison(&candidate.data, &found.view, candidate.slot);
            comparison.Compute(kCompareMode);
            const float score = comparison.partialValue;
            if (score > kOpenEndCandidateScore && score > bestScore && Qualifies(pattern, roles, found.view)) {
                best = found.relation;
                bestScore = score;
            }
        }
    }
    if (best && bestScore > kOpenEndAnswerScore)
        return best;
    RITER it(roles.known, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    FOUND found;
    while (NextHolding(roles, &it, &found))
        if (KnownAtKnownEnd(roles, found.view) && FourthEndFits(pattern, roles, found.view))
            return found.relation;
    return nullptr;
}

} // namespace

RELATION* AnswerOpenEnd(const RELATION_DATA_t* pattern, int32_t openEnd, int exact)
{
    QUESTION_ROLES roles;
    if (!ReadRoles(pattern, openEnd, AX_whNumber, &roles))
        return nullptr;
    return exact ? AnswerExactly(pattern, roles) : AnswerBySimilarity(pattern, roles);
}

//-------------------------------------------------------------------------
// [SECTION] Holds question
//-------------------------------------------------------------------------

namespace {

RELATION* HoldsWithOpenEnd(const RELATION_DATA_t* pattern, int32_t openEnd)
{
    QUESTION_ROLES roles;
    if (!ReadRoles(pattern, openEnd, AX_numberResult, &roles))
        return nullptr;
    CONCEPT* resultAction = roles.memory->GetAccessConcept(AX_resultAction);
    if (roles.asked == 0 && resultAction && IsOfClass(pattern->L, resultAction))
        roles.askedClass = roles.memory->GetAccessConcept(AX_Result);
    if (!roles.knownWasQuestion) {
        // The relation value of the pattern at the known concept's slot.
        RELATION_COMPARE_t value;
        CONCEPT::FindBestPatternMatch(roles.known, &value, pattern, roles.knownEnd, kCompareMode, nullptr,
                                      RITER_FILTERS[0]);
        RELATION* holder = value.a ? value.a->Holder() : nullptr;
        if (holder && value.value > kOpenEndAnswerScore)
            return holder;
    }
    RITER it(roles.known, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    const uint32_t flags = SearchFlags(roles) | (roles.knownWasQuestion ? 0x800u : 0u);
    for (;;) {
        CONCEPT::SEARCH_RESULT result;
        CONCEPT::FindRelation(roles.known, &result, roles.searched, flags, &it);
        if (!result.entry->relation)
            return nullptr;
        const RELATION_DATA_t* view = it.GetCurrentView();
        const RELATION_DATA_t& data = view ? *view : result.entry->relation->data;
        if (!IsOfClass(data.End(roles.asked), roles.askedClass))
            continue;
        if (!roles.linkQuestion)
            return result.entry->relation;
        // A link question answers the relation that stands for the found
        // link's first relative outside the searched class.
        CONCEPT* foundLink = CONCEPT::Cast(data.L);
        CONCEPT* behind = foundLink ? CONCEPT::FindFirstRelativeNotA(foundLink, roles.searched) : nullptr;
        return behind ? RELATION::Cast(behind) : nullptr;
    }
}

} // namespace

RELATION* HoldsQuery(const RELATION_DATA_t* pattern, int32_t openEnd)
{
    if (!pattern)
        return nullptr;
    if (openEnd >= 0)
        return HoldsWithOpenEnd(pattern, openEnd);
    MEMORY* memory = MemoryOfPattern(pattern);
    CONCEPT* owner = memory ? memory->GetOwnerConcept() : nullptr;
    // The owner's comparison of T and P under L is a score, not a relation:
    // no relation answers it here.
    if (owner && pattern->P && IsOfClass(pattern->S, owner))
        return nullptr;
    return VerifyByChains(pattern);
}

//-------------------------------------------------------------------------
// [SECTION] Entry points
//-------------------------------------------------------------------------

RELATION* VerifyRelation(const RELATION_DATA_t* pattern, int32_t openEnd, int exact)
{
    if (!pattern)
        return nullptr;
    if (pattern->fTruth == 0.0f)
        return HoldsQuery(pattern, openEnd);
    if (openEnd != -1)
        return AnswerOpenEnd(pattern, openEnd, exact);
    // The role check: S and T standing in each other's roles of L's
    // definition make the relation the right way round.
    CONCEPT* s = CONCEPT::Cast(pattern->S);
    CONCEPT* l = CONCEPT::Cast(pattern->L);
    CONCEPT* t = CONCEPT::Cast(pattern->T);
    RELATION* definition = l ? CONCEPT::GetDefiningRelation(l) : nullptr;
    if (!s || !t || !definition)
        return nullptr;
    if (!IsOfClass(s, CONCEPT::Cast(definition->data.T)) || !IsOfClass(t, CONCEPT::Cast(definition->data.S)))
        return nullptr;
    // The pattern's own fourth end goes with it (not the subject again).
    return CONCEPT::CreateRelation(t, l, s, pattern->P, pattern->fTruth, 0);
}

RELATION* QueryRelation(CONCEPT* s, CONCEPT* l, CONCEPT* t, CONCEPT* p, float truth, int32_t openEnd, int exact)
{
    RELATION_DATA_t pattern(s, l, t, p, truth, 0);
    return VerifyRelation(&pattern, openEnd, exact);
}

namespace {

RELATION* Ask(CONCEPT* ends[4], int32_t openEnd, int exact)
{
    // A memory without question words leaves the asked end open: any answers.
    if (!ends[openEnd]) {
        RELATION_DATA_t probe(ends[0], ends[1], ends[2], ends[3], 1.0f, 0);
        MEMORY* memory = MemoryOfPattern(&probe);
        ends[openEnd] = memory ? memory->GetAccessConcept(AX_whWord) : nullptr;
    }
    return QueryRelation(ends[0], ends[1], ends[2], ends[3], 1.0f, openEnd, exact);
}

} // namespace

RELATION* QuerySubject(CONCEPT* s, CONCEPT* l, CONCEPT* t, CONCEPT* p, int exact)
{
    CONCEPT* ends[4] = {s, l, t, p};
    return Ask(ends, 0, exact);
}

RELATION* QueryLink(CONCEPT* s, CONCEPT* l, CONCEPT* t, CONCEPT* p, int exact)
{
    CONCEPT* ends[4] = {s, l, t, p};
    return Ask(ends, 1, exact);
}

RELATION* QueryTarget(CONCEPT* s, CONCEPT* l, CONCEPT* t, CONCEPT* p, int exact)
{
    CONCEPT* ends[4] = {s, l, t, p};
    return Ask(ends, 2, exact);
}

RELATION* QueryFourth(CONCEPT* s, CONCEPT* l, CONCEPT* t, CONCEPT* p, int exact)
{
    CONCEPT* ends[4] = {s, l, t, p};
    return Ask(ends, 3, exact);
}
