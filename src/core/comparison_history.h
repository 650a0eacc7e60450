// COMPARISON_HISTORY: the named record pool that holds the concept
// comparison's history records, registered during static initialisation.
// Users take and give its records under its lock (through the descriptor).
#pragma once

#include "core/type_list.h"

#include <cstdint>

// A history record is {concept, second concept, value element, truth (float),
// walk kind, mode, outcome code}: 32 bytes in a 32-bit build, 40 with native
// pointers.
inline constexpr int32_t kComparisonHistoryRecordSize =
    static_cast<int32_t>(3 * sizeof(void*) + 4 * sizeof(int32_t));

// Set by the registration at start-up; null only when the heap refused it.
extern TYPE_DESC_BASE* g_comparisonHistoryType;
