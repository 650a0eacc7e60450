// Coordinated groups: a class made of two members joined by "et", as
// understanding makes one for "Pierre et Marie" or "le chat et le chien"
// (a new class no word names, each member a kind of it by its own
// inheritance relation), said as its members' noun groups joined by "et".
// The group gives its verb the third person plural ("Pierre et Marie
// mangent") and the feminine only when both members are feminine.
//
// The caller holds the memory lock.
#include "language/generation/coordinated_groups.h"

#include "language/generation/generated_sentence.h"
#include "language/generation/generation_lookups.h"
#include "language/generation/own_relations.h"
#include "language/understanding/word_concepts.h"
#include "language/understanding/word_flags.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"

bool FindCoordinationMembers(CONCEPT* node, CONCEPT* members[2])
{
    if (!node || !members)
        return false;
    if (IsNamedByWords(node))
        return false;
    int32_t found = 0;
    const RELATION* third = FindOwnRelation(node, [&](RELATION* r, int32_t slot) {
        CONCEPT* link = EndConcept(r, 1);
        if (slot != 2 || !link || !(link->conceptFlags & kConceptInheritanceLink) || r->data.fTruth <= 0.0f)
            return false;
        if (found == 2)
            return true;
        members[found++] = EndConcept(r, 0);
        return false;
    });
    if (third || found != 2 || !members[0] || !members[1])
        return false;
    // Each member is said by words of its own (or of its class, for an
    // instance no word names).
    for (CONCEPT* member : {members[0], members[1]}) {
        CONCEPT* named = member;
        if (!IsNamedByWords(named) && IsIndividual(named))
            named = GetOwnClass(named);
        if (!IsNamedByWords(named))
            return false;
    }
    return true;
}

bool RealiseCoordinatedGroup(GENERATED_SENTENCE* sentence, GENERATED_WORD_GROUP* group, WORD_FLAGS_t* mask)
{
    MEMORY* memory = sentence ? MemoryOf(sentence) : nullptr;
    CONCEPT* node = group ? group->pConcept : nullptr;
    CONCEPT* members[2] = {};
    if (!memory || !FindCoordinationMembers(node, members))
        return false;
    CONCEPT* andWord = FindWordConcept(memory, "et", 0, nullptr);
    ASSOCIATION* andForm = andWord ? ASSOCIATION::GetInterface(andWord) : nullptr;
    if (!andForm)
        return false;
    bool feminine = true;
    for (int32_t k = 0; k < 2; ++k) {
        if (k == 1)
            group->AddWord(andForm, nullptr);
        // The member's head word leads its noun group: made, then taken out
        // of the words, as the noun model writes it in its place.
        const int32_t before = group->aWords.count;
        group->pHeadWord = nullptr;
        sentence->SetGroupHeadWord(group, members[k]);
        group->aWords.count = before;
        WORD_FLAGS_t own;
        sentence->RealiseNominalModel(group, &own);
        feminine = feminine && own.Shares(bGenderF);
    }
    group->pConcept = node;
    const WORD_FLAGS_t agreement = bPers3P.Or(feminine ? bGenderF : bGenderM);
    if (mask)
        *mask = agreement;
    if (group == sentence->pSubjectGroup)
        sentence->maskSubject = sentence->maskSubject.Or(agreement);
    return true;
}
