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
    // The role names of a path held as one 64-bit value (the number of roles
    // in the top 4 bits, one signed 4-bit role per position from the lowest
    // bits; 15 reads as -1) joined by " / ", cut to the buffer; "" for a path
    // without roles. Answers the buffer.
    static char* ToText(uint64_t path, char* buffer, int32_t size);
};
