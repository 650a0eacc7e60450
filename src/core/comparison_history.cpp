// Registration of the COMPARISON_HISTORY record pool at start-up.
#include "core/comparison_history.h"

#include "core/named_record_pool.h"

TYPE_DESC_BASE* g_comparisonHistoryType = RegisterNamedRecordPool(nullptr, "COMPARISON_HISTORY", kComparisonHistoryRecordSize);
