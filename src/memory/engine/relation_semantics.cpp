// Relation semantic queries: the time of an element, the action a relation
// follows, relations at a time, the well-formedness rules, effective classes
// and record agreement, generalised questions and their answers, and the
// small link queries of a relation.
//
// Index of this file:
// [SECTION] Small helpers
// [SECTION] Time and order
// [SECTION] Well-formedness and agreement
// [SECTION] Questions and answers
// [SECTION] Link queries
//
// Relies on the object model's searches and iterator, the structure of
// sub_elements.h, the accessors (FindFollowRelation, GetDesireTruth), the
// word meanings (IsAOrNegated, FindUtteranceMeaning) and the time concepts.
#include "memory/engine/relation_semantics.h"

#include "core/frame_array.h"
#include "memory/engine/structure/accessors.h"
#include "memory/engine/structure/sub_elements.h"
#include "memory/engine/time_concepts.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/element_memory.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/riter.h"

#include <cstdint>

//-------------------------------------------------------------------------
// [SECTION] Small helpers
//-------------------------------------------------------------------------

namespace {

// The time of a relation as FindAtTime reads it: its face's time, else the
// time of its T.
CONCEPT* TimeOfDefinition(RELATION* definition)
{
    if (!definition)
        return nullptr;
    if (CONCEPT::GetInterface(definition))
        return RELATION::GetTimeConcept(definition);
    CONCEPT* target = CONCEPT::Cast(definition->data.T);
    if (!target)
        return nullptr;
    CONCEPT::SEARCH_RESULT found;
    return CONCEPT::GetTimePos(target, &found, nullptr)->element;
}

bool IsAtTime(RELATION* definition, CONCEPT* time)
{
    if (!time)
        return true;
    CONCEPT* own = TimeOfDefinition(definition);
    return own && own == time;
}

// The answers of one CheckEndsFlag4 walk: a relation met again answers what
// it answered (false while it is still being tested: a cycle), so shared and
// cyclic faces cost one test each.
struct FLAG4_WALK {
    struct SEEN {
        const RELATION_DATA_t* record;
        int32_t answer; // -1 under test, 0 false, 1 true
    };
    FRAME_ARRAY<SEEN> seen = FRAME_ARRAY<SEEN>::CreateReserved(8);

    SEEN* Find(const RELATION_DATA_t* record)
    {
        for (SEEN& s : seen)
            if (s.record == record)
                return &s;
        return nullptr;
    }
};

bool Flag4Holds(FLAG4_WALK& walk, const RELATION_DATA_t& record, int32_t depth)
{
    if (ConceptFlagsOf(record.L) & kConceptFlag4)
        return true;
    if ((ConceptFlagsOf(record.S) & kConceptFlag4) && (ConceptFlagsOf(record.T) & kConceptFlag4))
        return true;
    // Nested faces deeper than the bound fail the test.
    if (depth >= kMaxSemanticDepth)
        return false;
    RELATION* subject = RELATION::GetInterface(record.S);
    RELATION* target = RELATION::GetInterface(record.T);
    if (!subject || !target)
        return false;
    if (FLAG4_WALK::SEEN* known = walk.Find(&record))
        return known->answer == 1;
    int32_t index = 0;
    *walk.seen.Push(&index) = {&record, -1};
    const bool holds = Flag4Holds(walk, subject->data, depth + 1) && Flag4Holds(walk, target->data, depth + 1);
    walk.seen[index].answer = holds ? 1 : 0;
    return holds;
}

// The inheritance <node, inheriteAction, parent> other than the excluded relation.
RELATION* FindParentRelation(CONCEPT* node, CONCEPT* parent, const RELATION* excluded)
{
    int32_t next = 0;
    while (COMPLETE_RELATION* entry = CONCEPT::NextSubjectEnd(node, &next)) {
        RELATION* relation = entry->relation;
        if (relation && relation != excluded && relation->data.IsInheritance(node, parent))
            return relation;
    }
    return nullptr;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Time and order
//-------------------------------------------------------------------------

CONCEPT* RELATION::GetTimeConcept(INTERFACEABLE* element)
{
    CONCEPT* node = AsConcept(element);
    if (!node)
        return nullptr;
    CONCEPT::SEARCH_RESULT found;
    if (CONCEPT* time = CONCEPT::GetTimePos(node, &found, nullptr)->element)
        return time;
    if (INTERFACEABLE::GetInstanceLevel(element) != 0)
        return nullptr;
    return CONCEPT::GetOrCreateTime(node, nullptr, -1);
}

RELATION* RELATION::FindPrecedingAction(RELATION* relation, RITER* iterator)
{
    CONCEPT* link = relation ? CONCEPT::Cast(relation->data.L) : nullptr;
    MEMORY* memory = MemoryOf(link);
    CONCEPT* action = memory ? memory->GetAccessConcept(AX_Action) : nullptr;
    if (!link || !action)
        return nullptr;
    // A search of its own when the caller gives no iterator: the follow query
    // would otherwise start again at each try and answer the same element.
    RITER local(link, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    RITER* it = iterator ? iterator : &local;
    const uint32_t flags = kFollowSuccessor | (CONCEPT::GetInterface(relation) == relation->data.L ? 0x2u : 0u);
    // Each try moves the iterator on; the bound only guards a walk that would not.
    constexpr int32_t kMaxTries = 1 << 20;
    for (int32_t tries = 0; tries < kMaxTries; ++tries) {
        COMPLETE_RELATION* entry = FindFollowRelation(link, action, flags, nullptr, it, nullptr);
        if (!entry || !entry->relation)
            return nullptr;
        INTERFACEABLE* element = entry->relation->data.S;
        RELATION* found = RELATION::GetInterface(element);
        if (found && element != link) {
            CONCEPT* viewed = CONCEPT::Cast(it->currentView.element);
            if (!it->IsInherited() || (viewed && (viewed->conceptFlags & kConceptInheritanceLink)))
                return found;
        }
        it->Resync();
    }
    return nullptr;
}

RELATION* RELATION_DATA_t::FindAtTime(CONCEPT* time, INTERFACEABLE* element) const
{
    CONCEPT* subject = CONCEPT::Cast(S);
    if (!subject)
        return nullptr;
    // The element's own time is read first: when it is at the time, no
    // relation is answered whatever the walk finds.
    if (CONCEPT* node = CONCEPT::Cast(element)) {
        RELATION* definition = CONCEPT::GetDefiningRelation(node);
        if (definition && IsAtTime(definition, time))
            return nullptr;
    }
    RITER it(subject, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    for (;;) {
        CONCEPT::SEARCH_RESULT found;
        CONCEPT::SearchRelations(subject, &found, this, &it, 0x4);
        RELATION* relation = found.entry->relation;
        if (!relation)
            return nullptr;
        CONCEPT* face = CONCEPT::GetInterface(relation);
        if (!face)
            continue;
        if (IsAtTime(CONCEPT::GetDefiningRelation(face), time))
            return relation;
    }
}

//-------------------------------------------------------------------------
// [SECTION] Well-formedness and agreement
//-------------------------------------------------------------------------

bool RELATION_DATA_t::IsMalformed(MEMORY* memory) const
{
    if (!memory)
        memory = MemoryOf(L);
    if (!memory)
        return false;
    CONCEPT* link = CONCEPT::Cast(L);
    const uint32_t linkFlags = ConceptFlagsOf(L);
    const bool inheritance = (linkFlags & kConceptInheritanceLink) != 0;
    // 1. An inheritance has no fourth end.
    if (inheritance && P)
        return true;
    // 2. Nothing comes after itself.
    CONCEPT* follow = memory->GetAccessConcept(AX_followAction);
    if (follow && link && CONCEPT::IsA(link, follow) && T == S)
        return true;
    // 3. An attribute is no result of the attribute link.
    CONCEPT* attribute = memory->GetAccessConcept(AX_attributeAction);
    if (attribute && link == attribute && CONCEPT::ElementIsA(T, CONCEPT::GetSubElement(attribute, 5, 1)))
        return true;
    // 4. An action is no kind of what is said.
    CONCEPT* say = memory->GetAccessConcept(AX_sayAction);
    if (say && inheritance && (ConceptFlagsOf(S) & kConceptAction) && CONCEPT::ElementIsA(T, CONCEPT::GetSubElement(say, 5, 1)))
        return true;
    // 5, 6. A place link leads to a place, other than the subject.
    if (linkFlags & kLinkPlace) {
        CONCEPT* places = GetGeoPositionTarget(memory);
        if (places && !CONCEPT::ElementIsA(T, places))
            return true;
        if (T == S)
            return true;
    }
    // 7. A time position leads to a time.
    CONCEPT* timePos = memory->GetAccessConcept(AX_timePosAction);
    CONCEPT* time = memory->GetAccessConcept(AX_time);
    if (timePos && time && link && CONCEPT::IsA(link, timePos) && !CONCEPT::ElementIsA(T, time))
        return true;
    // 8. Three ends exactly.
    return (linkFlags & kLinkThreeEnds) && EndCount() != 3;
}

CONCEPT* RELATION_DATA_t::GetEffectiveClass(int32_t i) const
{
    CONCEPT* end = CONCEPT::Cast(End(i));
    if (!end)
        return nullptr;
    auto parentOf = [i](CONCEPT* node) {
        return i == 1 ? CONCEPT::GetEffectiveParent(node) : CONCEPT::GetMainParent(node).parent;
    };
    CONCEPT* c = parentOf(end);
    if (!c)
        return end;
    for (int32_t step = 0; c->conceptFlags & kConceptSkippedClass; ++step) {
        if (step >= kMaxSemanticDepth)
            return nullptr; // a cycle of skipped classes
        CONCEPT* up = parentOf(c);
        if (!up)
            break;
        c = up;
    }
    return c;
}

bool RELATION_DATA_t::IsCompatibleWith(const RELATION_DATA_t* other) const
{
    return AreRecordsCompatible(this, other);
}

bool RELATION_DATA_t::CheckEndsFlag4() const
{
    FLAG4_WALK walk;
    return Flag4Holds(walk, *this, 0);
}

//-------------------------------------------------------------------------
// [SECTION] Questions and answers
//-------------------------------------------------------------------------

int32_t RELATION_DATA_t::Generalise(RELATION_DATA_t* out) const
{
    if (!out)
        return -1;
    if (!IsTruthNull()) {
        out->Clear();
        return -1;
    }
    const int32_t k = FindFlaggedEnd();
    *out = *this;
    if (k != -1)
        out->SetEnd(k, CONCEPT::GetMainParent(CONCEPT::Cast(End(k))).parent);
    out->SetTruth(kTruthUnset, 1);
    RELATION* holder = Holder();
    if (holder && CONCEPT::GetInterface(holder) && k != 1) {
        // Without an effective parent the link stays: a null link would
        // match no candidate's link at all.
        if (CONCEPT* parent = CONCEPT::GetEffectiveParent(L))
            out->SetEnd(1, parent);
    }
    return k;
}

int32_t RELATION::TakeTruthFrom(RELATION* relation, const RELATION_DATA_t* record)
{
    if (!relation || !record || record->IsTruthNull())
        return 0;
    relation->data.SetTruth(record->fTruth, 1);
    MEMORY* memory = MemoryOf(relation);
    if (memory && memory->pipeline.first)
        memory->pipeline.first->Enqueue(relation, 0);
    return 1;
}

int32_t RELATION::AnswerWith(RELATION* question, RELATION* answer, int32_t* out, const RELATION_DATA_t* generalised,
                             int32_t openIndex)
{
    if (!question || !answer || question == answer)
        return 0;
    if (!question->data.IsTruthNull() || !(question->id < answer->id))
        return 0;
    RELATION_DATA_t own;
    if (!generalised) {
        openIndex = question->data.Generalise(&own);
        generalised = &own;
    }
    if (out)
        *out = 0;
    MEMORY* memory = MemoryOf(question);
    const bool matches = answer->data.MatchScore(generalised, 0) != 0.0f;
    if (!matches || answer->data.IsTruthNull()) {
        CONCEPT* agreement = memory ? memory->GetAccessConcept(AX_agreementAction) : nullptr;
        CONCEPT* link = CONCEPT::Cast(answer->data.L);
        if (!agreement || !link || !IsAOrNegated(link, agreement, 0))
            return 0;
        if (out)
            *out = 1;
        return TakeTruthFrom(question, &answer->data);
    }
    if (openIndex < 0 || openIndex > 3)
        return TakeTruthFrom(question, &answer->data);
    if (!(answer->data.fTruth > 0.0f))
        return 0;
    CONCEPT* open = CONCEPT::Cast(question->data.End(openIndex));
    INTERFACEABLE* filler = answer->data.End(openIndex);
    if (CONCEPT* whWord = memory ? memory->GetAccessConcept(AX_whWord) : nullptr) {
        // The question itself is never the inheritance removed.
        if (RELATION* asked = open ? FindParentRelation(open, whWord, question) : nullptr)
            CONCEPT::RemoveParent(open, whWord, asked);
    }
    // The truth is taken before the ends join: joining them may fold the
    // question into the answer, after which it must not be touched.
    const int32_t took = TakeTruthFrom(question, &answer->data);
    if (open && filler && filler != open)
        INTERFACEABLE::Attach(open, filler, 1);
    return took;
}

//-------------------------------------------------------------------------
// [SECTION] Link queries
//-------------------------------------------------------------------------

void RELATION::ScaleInstanceLevel(COMPLETE_RELATION* entry, float factor)
{
    RELATION* relation = entry ? entry->relation.Get() : nullptr;
    if (!relation)
        return;
    INTERFACEABLE* end = relation->data.End(entry->EndIndex());
    if (!end)
        return;
    const int32_t level = INTERFACEABLE::GetInstanceLevel(end);
    const float x = static_cast<float>(level) * factor;
    if (!(x >= 1.0f))
        return;
    // Instance levels are 16-bit: a larger product is held at the highest.
    const int32_t scaled = x >= 65535.0f ? 65535 : static_cast<int32_t>(x);
    if (scaled != level)
        INTERFACEABLE::SetInstanceLevel(relation, scaled, 0);
}

CONCEPT* RELATION::GetLinkResult(RELATION* relation, int create)
{
    CONCEPT* link = relation ? CONCEPT::Cast(relation->data.L) : nullptr;
    return link ? CONCEPT::GetSubElement(link, 5, create) : nullptr;
}

int32_t RELATION::IsLinkOver(RELATION* relation)
{
    CONCEPT* link = relation ? CONCEPT::Cast(relation->data.L) : nullptr;
    return link ? CONCEPT::IsOver(link) : 0;
}

CONCEPT* RELATION::FindLinkUtteranceMeaning(RELATION* relation, COMPLETE_RELATION** entryOut, CONCEPT* speaker)
{
    MEANING_PAIR found = {SharedEndEntry(), nullptr};
    if (CONCEPT* link = relation ? CONCEPT::Cast(relation->data.L) : nullptr)
        FindUtteranceMeaning(link, &found, speaker, nullptr, nullptr);
    if (entryOut)
        *entryOut = found.entry;
    return found.element;
}

float RELATION::GetLinkDesireTruth(RELATION* relation, INTERFACEABLE* element)
{
    CONCEPT* link = relation ? CONCEPT::Cast(relation->data.L) : nullptr;
    CONCEPT* node = CONCEPT::Cast(element);
    return link && node ? GetDesireTruth(link, node) : 0.0f;
}

INTERFACEABLE* RELATION::NoElement(INTERFACEABLE* any)
{
    (void)any;
    return nullptr;
}

uint32_t RELATION::ConstantFlags10000()
{
    return 0x10000;
}
