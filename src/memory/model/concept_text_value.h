// Role names of a concept structure's sub-elements, as the role paths print
// them. The text value and word-group test of concepts are CONCEPT's
// (concept.h, concept_text_value.cpp).
#pragma once

#include <cstdint>

struct ROLE_PATH_t {
    // Role indices: -1 not part of the structure, 0-6 the sub-elements, 7 the
    // end marker of a path.
    static constexpr int32_t kNotInSystem = -1;
    static constexpr int32_t kStopValue = 7;

    // Writes the role's name (the index as a decimal number outside -1..7)
    // into the buffer of size bytes, cut to fit and always ended; answers the
    // characters written, 0 without room.
    static int32_t RoleName(char* buffer, int32_t size, int32_t role);
};
