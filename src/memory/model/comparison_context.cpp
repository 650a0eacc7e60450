// The comparison context's hold on its history records: they go back to the
// COMPARISON_HISTORY pool when the next comparison starts or the memory ends.
#include "memory/model/comparison_context.h"

#include "core/comparison_history.h"

static_assert(sizeof(COMPARISON_HISTORY) <= static_cast<size_t>(kComparisonHistoryRecordSize),
              "a history record fits a cell of its pool");

COMPARISON_CONTEXT::~COMPARISON_CONTEXT()
{
    ReleaseHistory();
}

void COMPARISON_CONTEXT::ReleaseHistory()
{
    for (COMPARISON_HISTORY* record : history)
        if (record && g_comparisonHistoryType)
            g_comparisonHistoryType->Give(record);
    history.count = 0;
}

void COMPARISON_CONTEXT::Reset()
{
    ReleaseHistory();
    failure = 0;
    first = nullptr;
    second = nullptr;
    links = {};
    inferred = 0;
    hasResult = 0;
    direction = 0;
    result = nullptr;
    heldOperand = nullptr;
    chosenOperand = nullptr;
    outcomeShown = 0;
    shownStep = 0;
}
