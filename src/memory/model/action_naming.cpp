// Naming of the parts of an action: name prefixes, the role concepts whose
// names end role names, the named child of a concept, the timed creations of
// the table importer and the fourth end written into a defining relation.
//
// Index of this file:
// [SECTION] Name prefix and role concepts
// [SECTION] Memory methods
// [SECTION] Creation timings
#include "memory/model/action_naming.h"

#include "core/clock.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/riter.h"
#include "platform/clock.h"

#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] Name prefix and role concepts
//-------------------------------------------------------------------------

int32_t ActionNamePrefix(const char* word, INTERFACEABLE* element, char* buffer, int32_t size)
{
    const char* name = element ? INTERFACEABLE::GetName(element) : nullptr;
    if (!name)
        name = "";
    const int32_t length = static_cast<int32_t>(std::strlen(name));
    int32_t prefix = length;
    // The word at the very start is no suffix: "Action" keeps "Action".
    if (word && *word && length > 1) {
        for (const char* at = std::strstr(name + 1, word); at; at = std::strstr(at + 1, word))
            prefix = static_cast<int32_t>(at - name);
    }
    if (buffer && size > 0) {
        int32_t copied = prefix < size - 1 ? prefix : size - 1;
        std::memcpy(buffer, name, static_cast<size_t>(copied));
        buffer[copied] = '\0';
    }
    return prefix;
}

CONCEPT* GetRoleConcept(MEMORY* memory, int32_t index)
{
    if (!memory || index < 0 || index >= kRoleCount)
        return nullptr;
    // The six named roles are consecutive handles.
    if (index < kRoleCount - 1)
        return memory->GetAccessConcept(static_cast<ACCESS_INDEX>(AX_Actor + index));
    // Read from the handles on each call rather than kept: a pointer kept
    // across a reload would name a concept of the former content.
    CONCEPT* geoPos = memory->GetAccessConcept(AX_geoPosAction);
    RELATION* definition = geoPos ? CONCEPT::GetDefiningRelation(geoPos) : nullptr;
    return definition ? CONCEPT::Cast(definition->data.T) : nullptr;
}

const char* RoleConceptName(MEMORY* memory, int32_t index)
{
    CONCEPT* role = GetRoleConcept(memory, index);
    const char* name = role ? INTERFACEABLE::GetName(role) : nullptr;
    if (name && *name)
        return name;
    if (index >= 0 && index < kRoleCount - 1)
        return kAccessNames[AX_Actor + index];
    return "";
}

//-------------------------------------------------------------------------
// [SECTION] Memory methods
//-------------------------------------------------------------------------

CONCEPT* MEMORY::FindNamedChild(uint32_t nameId, const char* childName)
{
    CONCEPT* parent = FindConceptByNameId(nameId);
    if (!parent || !childName)
        return nullptr;
    RITER it(parent, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    while (CONCEPT* child = CONCEPT::NextChildConcept(parent, &it)) {
        const char* name = INTERFACEABLE::GetName(child);
        if (name && std::strcmp(name, childName) == 0)
            return child;
    }
    return nullptr;
}

int32_t MEMORY::SetFourthEnd(CONCEPT* node, INTERFACEABLE* element)
{
    RELATION* definition = node ? CONCEPT::GetDefiningRelation(node) : nullptr;
    if (!definition)
        return 0;
    INTERFACEABLE* before = definition->data.End(3);
    definition->data.SetEndNoLink(3, element);
    CONCEPT* end = CONCEPT::Cast(element);
    if (!end)
        return 0;
    if (CONCEPT::LinkRelationEnd(end, definition, 3, 1))
        return 1;
    // No record could be made at the end: the definition keeps its former one.
    definition->data.SetEndNoLink(3, before);
    return 0;
}

//-------------------------------------------------------------------------
// [SECTION] Creation timings
//-------------------------------------------------------------------------

namespace {

// One pair of lists per thread: the importer empties and reads the lists of
// its own thread, so two importers (or two memories) never mix their timings.
struct CREATION_TIMINGS {
    DYN_ARRAY<float> concepts;
    DYN_ARRAY<float> relations;
};

CREATION_TIMINGS& ThreadTimings()
{
    thread_local CREATION_TIMINGS timings;
    return timings;
}

void AppendTiming(DYN_ARRAY<float>& list, int64_t start)
{
    // Bounded: nobody empties the lists but the importer, and a memory that
    // creates for hours must not grow them without end.
    if (list.count >= kMaxCreationTimings)
        return;
    *list.Push() = static_cast<float>(CounterToUnits(platform::PerformanceCounter() - start, 1000000));
}

} // namespace

DYN_ARRAY<float>& ConceptCreationTimings()
{
    return ThreadTimings().concepts;
}

DYN_ARRAY<float>& RelationCreationTimings()
{
    return ThreadTimings().relations;
}

void ResetCreationTimings(int32_t reserve)
{
    CREATION_TIMINGS& timings = ThreadTimings();
    timings.concepts.count = 0;
    timings.relations.count = 0;
    if (reserve > 0) {
        timings.concepts.EnsureCapacity(reserve);
        timings.relations.EnsureCapacity(reserve);
    }
}

CONCEPT* MEMORY::CreateConceptTimed(CONCEPT* parent, const char* conceptName, uint32_t flags)
{
    const int64_t start = platform::PerformanceCounter();
    CONCEPT* made = CreateConcept(parent, conceptName, flags, 1.0f);
    AppendTiming(ThreadTimings().concepts, start);
    return made;
}

RELATION* MEMORY::CreateRelationTimed(CONCEPT* s, CONCEPT* l, CONCEPT* t, CONCEPT* p, int32_t creationFlags)
{
    const int64_t start = platform::PerformanceCounter();
    RELATION* made = CONCEPT::CreateRelation(s, l, t, p, 1.0f, creationFlags);
    AppendTiming(ThreadTimings().relations, start);
    return made;
}
