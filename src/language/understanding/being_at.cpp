// Where the subject is, said with \xEAtre (see being_at.h).
#include "language/understanding/being_at.h"

#include "memory/engine/structure/groups.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/access_names.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/riter.h"

#include <cstring>

namespace TAL {

namespace {

// The position the element's preposition means; null when it has none.
CONCEPT* PositionOf(RECOGNIZER* r, int32_t w)
{
    if (w < 0 || w >= r->WordCount() || !(r->elements[w].flags & ELEM_HAS_PREPOSITION))
        return nullptr;
    CONCEPT* geo = r->memory->GetAccessConcept(AX_geoPosAction);
    CONCEPT* position = r->memory->GetAccessConcept(AX_positionAction);
    CONCEPT* word = r->elements[w].firstMemberWord;
    if (!word || !geo)
        return nullptr;
    RITER it(word, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    MEANING_PAIR pair;
    while (NextMeaning(word, &pair, &it)->entry->relation) {
        CONCEPT* meaning = CONCEPT::Cast(pair.element);
        if (meaning && (CONCEPT::IsA(meaning, geo) || (position && CONCEPT::IsA(meaning, position))))
            return meaning;
    }
    return nullptr;
}

// The words grouped with the verb end with \xE0 ("est \xE0"): the locution
// of possession took the \xE0 that says the place.
bool VerbTookTheA(RECOGNIZER* r, int32_t linkWord)
{
    if (linkWord < 0 || linkWord >= r->WordCount())
        return false;
    DYN_ARRAY<CONCEPT*> members;
    GROUP_WALK_MARK visits;
    FlattenGroup(r->words.words[linkWord], nullptr, &members, &visits);
    const ASSOCIATION* last = nullptr;
    for (CONCEPT* member : members)
        if (const ASSOCIATION* form = member ? ASSOCIATION::GetInterface(member) : nullptr)
            last = form;
    return last && (std::strcmp(last->szKey, "a") == 0 || std::strcmp(last->szKey, "\xE0") == 0);
}

// A place that is no one: "\xE0 Paul", "\xE0 moi" say an owner.
bool IsPlaceOnly(RECOGNIZER* r, CONCEPT* end)
{
    CONCEPT* place = r->memory->FindConceptByName("Place");
    CONCEPT* person = r->memory->GetAccessConcept(AX_person);
    return end && place && CONCEPT::IsA(end, place) && end != r->speaker && end != r->listener &&
           !(person && CONCEPT::IsA(end, person));
}

} // namespace

void ReadBeingAt(RECOGNIZER* r, const CANDIDATE& best, READING* reading)
{
    MEMORY* memory = r ? r->memory : nullptr;
    if (!memory || !reading)
        return;
    CONCEPT* attribute = memory->GetAccessConcept(AX_attributeAction);
    CONCEPT* own = memory->FindConceptByName("ownAction");
    CONCEPT* link = CONCEPT::Cast(reading->pattern.relation.L);
    if (!link || !(link == attribute || link == own))
        return;
    CONCEPT* position = nullptr;
    CONCEPT* place = nullptr;
    const int32_t target = best.slotWords[2];
    // "est \xE0" grouped as the locution of possession, the place right
    // after it; or the place taken as the attribute, its preposition with it.
    const bool afterA = target >= 0 && target == best.linkWord + 1 && VerbTookTheA(r, best.linkWord);
    if (link == own || target >= 0) {
        position = afterA ? memory->GetAccessConcept(AX_geoPosAction) : link == own ? nullptr : PositionOf(r, target);
        place = CONCEPT::Cast(reading->pattern.relation.T);
    } else {
        // No attribute: the place the step found is where the subject is.
        position = reading->placeLink;
        place = reading->place;
    }
    if (!position || !IsPlaceOnly(r, place))
        return;
    reading->pattern.relation.L = position;
    reading->pattern.relation.T = place;
    if (reading->place == place) {
        reading->place = nullptr;
        reading->placeLink = nullptr;
    }
}

} // namespace TAL
