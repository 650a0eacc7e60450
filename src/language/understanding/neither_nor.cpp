// ni ... ni (see neither_nor.h).
#include "language/understanding/neither_nor.h"

#include "language/understanding/element_analysis.h"
#include "language/understanding/word_flags.h"
#include "memory/engine/structure/accessors.h"
#include "memory/engine/structure/groups.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"

#include <cstring>

namespace TAL {

namespace {

// Turns an end such as "ni pain ni viande" into single things and makes the relations that the
// first one leaves out. SplitNeitherNor flattens the coordination through CollectMembers, puts the
// first thing into the reading's pattern and notes the others with their slots.
// MakeNeitherNorRelations comes later, once the pattern's own relation exists, because it copies
// that relation's ends and swaps in one noted thing at a time. The reading carries the noted
// things between the two calls.
const ASSOCIATION* FormOfMember(CONCEPT* member, const ELEMENT_INFO& element)
{
    if (const ASSOCIATION* form = ASSOCIATION::GetInterface(member))
        return form;
    return element.firstMemberWord ? ASSOCIATION::GetInterface(element.firstMemberWord) : nullptr;
}

// The things a coordination names, in order, into named (at most max):
// the members of a coordination held as a member too ("ni pain ni fromage
// ni viande" groups the first two first). Answers whether ni joins any.
bool CollectMembers(CONCEPT* group, CONCEPT* coordinations, CONCEPT** named, int32_t* count, int32_t max, int32_t depth)
{
    DYN_ARRAY<CONCEPT*> members;
    FlattenGroup(group, nullptr, &members, nullptr);
    bool joinedByNi = false;
    for (CONCEPT* member : members) {
        if (!member)
            continue;
        // Nesting is opened down to depth 4; the test against group keeps one that lists itself as
        // a member from recursing.
        if (depth < 4 && member != group && CONCEPT::IsA(member, coordinations)) {
            // The call stands left of the || so that it still collects its things when ni was
            // already seen.
            joinedByNi = CollectMembers(member, coordinations, named, count, max, depth + 1) || joinedByNi;
            continue;
        }
        ELEMENT_INFO element;
        AnalyseElement(&element, member, WORD_FLAGS_t{});
        const ASSOCIATION* form = FormOfMember(member, element);
        if (form && form->Type.And(CATEGORY_MASK) == bConjunction) {
            joinedByNi = joinedByNi || std::strcmp(form->szKey, "ni") == 0;
            continue;
        }
        if (element.meaningCount > 0 && *count < max)
            named[(*count)++] = element.meanings[0];
    }
    return joinedByNi;
}

} // namespace

uint32_t SplitNeitherNor(RECOGNIZER* r, const CANDIDATE& best, READING* reading)
{
    // Cleared before any return, so that members noted earlier in this reading are not denied
    // again.
    reading->deniedMemberCount = 0;
    CONCEPT* coordinations = r->memory ? r->memory->GetAccessConcept(AX_verbalGroupGR) : nullptr;
    if (!coordinations)
        return 0;
    uint32_t split = 0;
    for (int32_t slot : {0, 2, 3}) {
        const int32_t w = best.slotWords[slot];
        if (w < 0 || w >= r->WordCount() || !CONCEPT::IsA(r->words.words[w], coordinations))
            continue;
        // One place more than the reading can note, since the first thing goes into the pattern.
        CONCEPT* named[READING::kDeniedMembersMax + 1] = {};
        int32_t count = 0;
        if (!CollectMembers(r->words.words[w], coordinations, named, &count, READING::kDeniedMembersMax + 1, 0) ||
            count < 2)
            continue;
        reading->pattern.SetSlot(slot, named[0]);
        // The limit covers the slots together: things noted for slot 0 leave fewer places for
        // slots 2 and 3.
        for (int32_t k = 1; k < count && reading->deniedMemberCount < READING::kDeniedMembersMax; ++k) {
            reading->deniedMembers[reading->deniedMemberCount] = named[k];
            reading->deniedSlots[reading->deniedMemberCount++] = static_cast<int8_t>(slot);
        }
        // Splitting slots 0 and 3 answers 1 + 8 = 9.
        split |= 1u << slot;
    }
    return split;
}

void MakeNeitherNorRelations(const READING& reading, const RELATION* relation)
{
    if (!relation)
        return;
    CONCEPT* link = CONCEPT::Cast(relation->data.L);
    // The link is the reading's own instance, tied to its relation: the
    // others take the action its defining relation names (eatAction).
    if (link && IsInstanceConcept(link)) {
        RELATION* defining = CONCEPT::GetDefiningRelation(link);
        link = defining ? CONCEPT::Cast(defining->data.L) : nullptr;
    }
    for (int32_t k = 0; link && k < reading.deniedMemberCount; ++k) {
        INTERFACEABLE* ends[4] = {relation->data.S, link, relation->data.T, relation->data.P};
        // The ends are rebuilt on each turn, so only the noted slot differs from the first
        // relation.
        ends[reading.deniedSlots[k]] = reading.deniedMembers[k];
        CONCEPT::CreateRelation(CONCEPT::Cast(ends[0]), link, ends[2], ends[3], reading.pattern.relation.fTruth,
                                (reading.flags & kReadingFuture) ? 0x40 : 0);
    }
}

} // namespace TAL
