// The one a third-person subject pronoun stands for (see taken_up_subjects.h).
#include "language/understanding/taken_up_subjects.h"

#include "language/understanding/slot_words.h"
#include "language/understanding/word_flags.h"

#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"

#include <cstring>

namespace TAL {

namespace {

bool IsThirdPersonSubjectPronoun(const ASSOCIATION* form)
{
    if (!form || !form->Type.Shares(bPronoun) || form->Type.Shares(bPrevVerb))
        return false;
    for (const char* key : {"il", "elle", "ils", "elles"})
        if (std::strcmp(form->szKey, key) == 0)
            return true;
    return false;
}

// "Il fait beau": faire with a quality for its target says the weather; its
// il stands for no one.
bool IsImpersonal(MEMORY* memory, const READING& reading)
{
    CONCEPT* make = memory->FindConceptByName("makeAction");
    CONCEPT* quality = memory->FindConceptByName("attributeTarget");
    CONCEPT* link = CONCEPT::Cast(reading.pattern.Slot(1));
    CONCEPT* target = CONCEPT::Cast(reading.pattern.Slot(2));
    return make && quality && link && target && CONCEPT::IsA(link, make) && CONCEPT::IsA(target, quality);
}

// The link's own end of the slot: the default no word names.
INTERFACEABLE* OwnEnd(INTERFACEABLE* link, int32_t slot)
{
    CONCEPT* kind = CONCEPT::Cast(link);
    // The relation made holds its own instance of the link, whose face it
    // is: the link's class defines the roles.
    if (kind && RELATION::GetInterface(kind))
        kind = CONCEPT::GetEffectiveParent(kind);
    // A link its own relation does not define takes its kind's roles.
    for (int32_t step = 0; kind && step < 16; ++step) {
        if (RELATION* definition = CONCEPT::GetDefiningRelation(kind))
            return definition->data.End(slot);
        kind = CONCEPT::GetMainParent(kind).parent;
    }
    return nullptr;
}

// The previous reading's subject, when the pronoun may stand for it.
CONCEPT* AgreeingPreviousSubject(RECOGNIZER* r, const ASSOCIATION* pronoun)
{
    const READING& previous = r->previous;
    CONCEPT* subject = previous.createdRelation ? CONCEPT::Cast(previous.pattern.relation.S) : nullptr;
    if (!subject || subject == r->speaker || subject == r->listener ||
        (subject->conceptFlags & (1 | kConceptAction)) || subject == OwnEnd(previous.pattern.relation.L, 0) ||
        !GenderAgrees(pronoun, subject))
        return nullptr;
    // The number, when the subject's words said it.
    const WORD_FLAGS_t number = bQtyOne.Or(bQtyMul);
    const WORD_FLAGS_t said = previous.subjectFlags.And(number);
    if (!said.IsEmpty() && !said.Shares(pronoun->Type.And(number)))
        return nullptr;
    return subject;
}

} // namespace

void TakeUpPreviousSubject(RECOGNIZER* r, READING* reading, const CANDIDATE& best)
{
    const int32_t w = best.slotWords[0];
    const ASSOCIATION* pronoun = w >= 0 ? r->FormOf(w) : nullptr;
    if (!IsThirdPersonSubjectPronoun(pronoun))
        return;
    INTERFACEABLE* held = reading->pattern.Slot(0);
    // The clause joined to the one before took its subject up already.
    if (reading->linkingWord && held && held == r->previous.pattern.relation.S && held != r->speaker &&
        held != r->listener)
        return;
    if (CONCEPT* antecedent = IsImpersonal(r->memory, *reading) ? nullptr : AgreeingPreviousSubject(r, pronoun))
        reading->pattern.SetSlot(0, antecedent);
}

} // namespace TAL
