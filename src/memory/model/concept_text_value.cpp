// Role names and the word-group test of concepts.
//
// Index of this file:
// [SECTION] ROLE_PATH_t
// [SECTION] CONCEPT::IsWordGroup
#include "memory/model/concept_text_value.h"

#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/riter.h"

#include <cstdio>

//-------------------------------------------------------------------------
// [SECTION] ROLE_PATH_t
//-------------------------------------------------------------------------

namespace {

const char* const kRoleNames[] = {"NOT_IN_SYSTEM", "ACTOR", "ACTION", "TARGET", "PACKET",
                                  "TOOL",          "RESULT", "PLACE", "STOP_VALUE"};

} // namespace

int32_t ROLE_PATH_t::RoleName(char* buffer, int32_t size, int32_t role)
{
    if (!buffer || size <= 0)
        return 0;
    // The caller's buffer has a size: the name is cut to it, never written past it.
    int32_t n = (role >= kNotInSystem && role <= kStopValue)
                    ? std::snprintf(buffer, static_cast<size_t>(size), "%s", kRoleNames[role + 1])
                    : std::snprintf(buffer, static_cast<size_t>(size), "%d", role);
    if (n < 0) {
        buffer[0] = 0;
        return 0;
    }
    return n < size ? n : size - 1;
}

char* ROLE_PATH_t::ToText(uint64_t path, char* buffer, int32_t size)
{
    if (!buffer || size <= 0)
        return buffer;
    buffer[0] = 0;
    const int32_t count = static_cast<int32_t>(path >> 60);
    int32_t used = 0;
    for (int32_t p = 0; p < count && p < 15 && used < size - 1; ++p) {
        int32_t role = static_cast<int32_t>((path >> (4 * p)) & 0xF);
        if (role >= 8)
            role -= 16;
        if (p > 0) {
            const int32_t n = std::snprintf(buffer + used, static_cast<size_t>(size - used), " / ");
            used = n < size - used ? used + n : size - 1;
        }
        used += RoleName(buffer + used, size - used, role);
    }
    return buffer;
}

//-------------------------------------------------------------------------
// [SECTION] CONCEPT::IsWordGroup
//-------------------------------------------------------------------------

namespace {

// A group's element that is itself a group is followed this deep at most: a
// loaded memory may hold a group that leads back to itself.
constexpr int32_t kWordGroupDepth = 64;

} // namespace

int32_t CONCEPT::IsWordGroup(CONCEPT* node)
{
    MEMORY* memory = node ? INTERFACEABLE::GetMemory(node) : nullptr;
    CONCEPT* wordGroup = memory ? memory->GetAccessConcept(AX_wordGroup) : nullptr;
    CONCEPT* groupAction = memory ? memory->GetAccessConcept(AX_groupAction) : nullptr;
    CONCEPT* word = memory ? memory->GetAccessConcept(AX_word) : nullptr;
    if (!wordGroup || !groupAction)
        return 0;
    // Iterative: each step follows the group's first group relation; a chain
    // deeper than the bound (a cycle) answers 0.
    for (int32_t depth = 0; depth < kWordGroupDepth; ++depth) {
        if (!IsA(node, wordGroup))
            return 0;
        RITER it(node, &RITER_FILTERS[1], &RITER_FILTERS[1]);
        SEARCH_RESULT found;
        FindRelation(node, &found, groupAction, 0x1B1, &it);
        if (!found.entry->relation)
            return 0;
        const RELATION_DATA_t* view = it.GetCurrentView();
        CONCEPT* element = CONCEPT::Cast(view ? view->T : found.entry->relation->data.T);
        if (!element)
            return 0;
        if (word && IsA(element, word))
            return 1;
        node = element;
    }
    return 0;
}
