// Readings of a text and the resolution of a reading's slots.
#include "language/understanding/reading_slots.h"

#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/riter.h"

#include <cstring>

namespace TAL {

namespace {

bool IsBareClass(CONCEPT* node)
{
    return INTERFACEABLE::IsLevelZero(node) && !CONCEPT::HasChild(node);
}

bool IsPending(INTERFACEABLE* element)
{
    return element && element->cluster && (element->cluster->flags & kClusterPending);
}

uint32_t CurrentStamp(INTERFACEABLE* element)
{
    const uint32_t* stamp = INTERFACEABLE::GetStampCounter(element);
    return stamp ? *stamp : 0;
}

// The concrete concept the class stands for in the conversation: a pending
// cluster's concept that is a kind of it, else the child whose parent
// relation was made or touched last, read among the class's own children as
// the walk of the slot's resolution reads them (a class that heads the
// taxonomy names no concrete concept through the thousands below it).
CONCEPT* ContextInstance(CONCEPT* x)
{
    if (!INTERFACEABLE::GetMemory(x))
        return nullptr;
    if (CONCEPT* pending = CONCEPT::FindPendingInstance(x))
        return pending;
    CONCEPT* latest = nullptr;
    uint32_t stamp = 0;
    RITER it(x, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    for (COMPLETE_RELATION* entry = CONCEPT::NextChild(x, &it, 0); entry && entry->relation;
         entry = CONCEPT::NextChild(x, &it, 0)) {
        RELATION* relation = entry->relation;
        CONCEPT* child = CONCEPT::Cast(relation->data.S);
        if (child && (!latest || relation->versionStamp > stamp)) {
            latest = child;
            stamp = relation->versionStamp;
        }
    }
    return latest;
}

} // namespace

bool ConsiderSlotCandidate(READING* reading, int32_t slot, CONCEPT* k, uint32_t* best, COMPLETE_RELATION* entry,
                           RITER* iterator, CONCEPT* cls, bool bit)
{
    (void)iterator;
    (void)cls;
    (void)bit;
    if (!k)
        return false;
    const uint32_t now = CurrentStamp(k);
    const uint32_t stamp = entry && entry->relation ? entry->relation->versionStamp : k->versionStamp;
    const uint32_t age = now - stamp;
    INTERFACEABLE* held = reading->pattern.Slot(slot);
    if (!IsPending(k)) {
        // The child walk gives direct children only, so nothing below a
        // refused child is walked that would need pruning.
        if (!IsBareClass(k) || (k->conceptFlags & 1))
            return false;
        if (IsPending(held))
            return false;
    }
    if (age >= *best && !(IsPending(k) && held && !IsPending(held)))
        return false;
    reading->pattern.SetSlot(slot, k);
    *best = age;
    return true;
}

uint32_t ResolveSlot(READING* reading, int32_t slot, CONCEPT* x, CONCEPT* cls, bool bit)
{
    MEMORY* memory = INTERFACEABLE::GetMemory(x);
    uint32_t best = CurrentStamp(x);
    bool taken = false;
    if (memory) {
        for (INTERFACEABLE::CLUSTER* cluster : memory->pendingClusters) {
            if (!cluster || !(cluster->flags & kClusterPending))
                continue;
            CONCEPT* k = static_cast<CONCEPT*>(INTERFACEABLE::CLUSTER::FindMember(cluster, StaticType(ST_CONCEPT)));
            if (!k)
                continue;
            CONCEPT::IS_A_STRENGTH strength{};
            CONCEPT::IsAWithStrength(k, &strength, cls);
            if (strength.found && ConsiderSlotCandidate(reading, slot, k, &best, strength.entry, nullptr, cls, bit))
                taken = true;
        }
    }
    if (!taken) {
        // The plain child step: the class's own parent records, its direct
        // children; a class that heads the whole taxonomy has thousands of
        // descendants and none of them is read.
        RITER it(cls, &RITER_FILTERS[1], &RITER_FILTERS[1]);
        for (COMPLETE_RELATION* entry = CONCEPT::NextChild(cls, &it, 0); entry && entry->relation;
             entry = CONCEPT::NextChild(cls, &it, 0)) {
            CONCEPT* child = CONCEPT::Cast(entry->relation->data.S);
            if (child && child != cls && ConsiderSlotCandidate(reading, slot, child, &best, entry, &it, cls, bit))
                taken = true;
        }
    }
    if (!taken)
        ConsiderSlotCandidate(reading, slot, ContextInstance(x), &best, nullptr, nullptr, cls, bit);
    return best;
}

void ResolveReadingSlots(READING* reading, uint32_t ownMeanings, uint32_t kept)
{
    if (!reading)
        return;
    CONCEPT* link = CONCEPT::Cast(reading->pattern.Slot(1));
    RELATION* definition = link ? CONCEPT::GetDefiningRelation(link) : nullptr;
    for (int32_t i = 0; i < 5; ++i) {
        CONCEPT* x = CONCEPT::Cast(reading->pattern.Slot(i));
        if (!x || i == 1 || IsBareClass(x) || (x->conceptFlags & 1) || ((kept >> i) & 1))
            continue;
        // An action as the target is a new one of its kind, the link's own
        // default as well: left the class itself, every sentence would tie
        // one more relation to that class, and each later search through it
        // would pass over them all.
        if ((x->conceptFlags & kConceptAction) && i == 2) {
            MEMORY* memory = INTERFACEABLE::GetMemory(x);
            if (CONCEPT* fresh = memory ? memory->CreateConcept(x, nullptr, 0, 1.0f) : nullptr)
                reading->pattern.SetSlot(i, fresh);
            continue;
        }
        // The link's own role (its slot's default) was named by no word: it
        // stands for no one thing the conversation spoke of, and not for
        // the role of a narrower action ("Pierre conduit." names no car).
        if (definition && i < 4 && definition->data.End(i) == x)
            continue;
        ResolveSlot(reading, i, x, x, (ownMeanings >> i) & 1);
    }
}

void RecognizeReadings(SLOT_TABLE6* slots)
{
    if (!slots)
        return;
    for (int32_t i = 0; i < slots->table.count; ++i)
        slots->table.readings[i].Clear();
    slots->table.count = 0;
    MEMORY* memory = slots->memory;
    CONCEPT* owner = memory ? memory->GetOwnerConcept() : nullptr;
    if (!owner)
        return;
    char text[sizeof slots->text];
    std::memcpy(text, slots->text, sizeof text);
    text[sizeof text - 1] = '\0';
    RECOGNIZER recognizer(owner, owner, text, nullptr, nullptr);
    while (recognizer.Step()) {
        if (slots->table.count >= READING_TABLE::kReadingsMax)
            break;
        slots->table.readings[slots->table.count++] = recognizer.current;
        recognizer.previous = recognizer.current;
    }
}

} // namespace TAL
