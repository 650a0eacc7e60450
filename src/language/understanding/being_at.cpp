// Where the subject is, said with \xEAtre (see being_at.h).
#include "language/understanding/being_at.h"

#include "language/understanding/belonging_to.h"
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
    const bool afterA = target >= 0 && target == best.linkWord + 1 && VerbGroupEndsWithA(r, best.linkWord);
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
