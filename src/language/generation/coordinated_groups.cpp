// Coordinated groups: a class made of two or more members joined by "et",
// as understanding makes one for "Pierre et Marie", "le chat et le chien"
// or "Pierre, Marie et Paul"
// (a new class no word names, each member a kind of it by its own
// inheritance relation), said as its members' noun groups joined by "et".
// The group gives its verb the third person plural ("Pierre et Marie
// mangent") and the feminine only when every member is feminine.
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

#include <cstdio>

namespace {

// The text of a word with its comma: the word's 47 characters at most.
constexpr size_t kListCommaWordSize = 48;

// The last word of the group so far takes the comma that sets a member
// of a list apart.
void AppendComma(GENERATED_WORD_GROUP* group)
{
    GENERATED_WORD* last = group->aWords.count > 0 ? group->aWords[group->aWords.count - 1] : nullptr;
    if (!last)
        return;
    char text[kListCommaWordSize + 1];
    std::snprintf(text, sizeof text, "%s,", last->szText);
    last->SetText(text);
}

} // namespace

int32_t FindCoordinationMembers(CONCEPT* node, CONCEPT* members[kCoordinationMembersMax])
{
    if (!node || !members)
        return 0;
    if (IsNamedByWords(node))
        return 0;
    int32_t found = 0;
    const RELATION* further = FindOwnRelation(node, [&](RELATION* r, int32_t slot) {
        CONCEPT* link = EndConcept(r, 1);
        if (slot != 2 || !link || !(link->conceptFlags & kConceptInheritanceLink) || r->data.fTruth <= 0.0f)
            return false;
        if (found == kCoordinationMembersMax)
            return true;
        members[found++] = EndConcept(r, 0);
        return false;
    });
    if (further)
        return 0;
    // A later coordination of the same members ("Paul et Pierre" after
    // "Pierre et Paul") is a kind of this one too: no word names it, and
    // its members are kinds of it. It is no member itself (a member named
    // by words may be an ancestor of another: "les femmes et les m\xE8res").
    CONCEPT* joined[kCoordinationMembersMax] = {};
    int32_t kept = 0;
    for (int32_t k = 0; k < found; ++k) {
        bool joinsOthers = false;
        for (int32_t o = 0; o < found && !joinsOthers; ++o)
            joinsOthers = o != k && members[o] && members[k] && CONCEPT::IsA(members[o], members[k]);
        if (!joinsOthers || IsNamedByWords(members[k]))
            joined[kept++] = members[k];
    }
    for (int32_t k = 0; k < kCoordinationMembersMax; ++k)
        members[k] = joined[k];
    found = kept;
    if (found < 2)
        return 0;
    // Each member is said by words of its own (or of its class, for an
    // instance no word names).
    for (int32_t k = 0; k < found; ++k) {
        CONCEPT* named = members[k];
        if (named && !IsNamedByWords(named) && IsIndividual(named))
            named = GetOwnClass(named);
        if (!named || !IsNamedByWords(named))
            return 0;
    }
    return found;
}

bool RealiseCoordinatedGroup(GENERATED_SENTENCE* sentence, GENERATED_WORD_GROUP* group, WORD_FLAGS_t* mask)
{
    MEMORY* memory = sentence ? MemoryOf(sentence) : nullptr;
    CONCEPT* node = group ? group->pConcept : nullptr;
    CONCEPT* members[kCoordinationMembersMax] = {};
    const int32_t count = memory ? FindCoordinationMembers(node, members) : 0;
    if (count == 0)
        return false;
    CONCEPT* andWord = FindWordConcept(memory, "et", 0, nullptr);
    ASSOCIATION* andForm = andWord ? ASSOCIATION::GetInterface(andWord) : nullptr;
    if (!andForm)
        return false;
    bool feminine = true;
    for (int32_t k = 0; k < count; ++k) {
        if (k == count - 1)
            group->AddWord(andForm, nullptr);
        else if (k > 0)
            AppendComma(group);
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
