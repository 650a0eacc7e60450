// The memory's activity history: bounded frame rows and event lists.
#include "memory/model/activity_history.h"

#include "memory/model/interfaceable.h"
#include "memory/model/relation.h"

#include <cstddef>
#include <cstring>

namespace {

// Removes the oldest quarter of a full list: one move per quarter of the
// limit, so the cost per append stays constant.
template <typename T>
int32_t DropOldestQuarter(DYN_ARRAY<T>& list)
{
    const int32_t drop = list.count / 4 > 0 ? list.count / 4 : list.count;
    list.RemoveRangeOrdered(0, drop);
    return drop;
}

} // namespace

ACTIVITY_ROW_t* MEMORY_ACTIVITY_HISTORY::AppendFrame()
{
    if (rows.count >= rowLimit)
        firstFrame += static_cast<uint32_t>(DropOldestQuarter(rows));
    ACTIVITY_ROW_t* row = rows.Push(&current);
    *row = ACTIVITY_ROW_t{};
    return row;
}

ACTIVITY_EVENT_t* MEMORY_ACTIVITY_HISTORY::AddEvent(int32_t list, RELATION* relation, float value)
{
    if (list < 0 || list >= AE_COUNT)
        return nullptr;
    DYN_ARRAY<ACTIVITY_EVENT_t>& entries = events[list];
    if (entries.count >= eventLimit)
        DropOldestQuarter(entries);
    ACTIVITY_EVENT_t* event = entries.Push();
    *event = ACTIVITY_EVENT_t{relation, CurrentFrame(), value, relation ? relation->id : -1};
    return event;
}

void MEMORY_ACTIVITY_HISTORY::Clear()
{
    firstFrame = FrameCount();
    rows.count = 0;
    current = -1;
    for (DYN_ARRAY<ACTIVITY_EVENT_t>& list : events)
        list.count = 0;
}

RELATION* ActivityEventRelation(const ACTIVITY_EVENT_t& event)
{
    if (!event.relation)
        return nullptr;
    const int32_t id = ElementIdOf(event.relation);
    if (id == kDestroyedMark)
        return nullptr;
    // A registered relation keeps its identifier for life; a cell reused by
    // another element carries that element's identifier.
    if (event.relationId != -1 && id != event.relationId)
        return nullptr;
    return event.relation;
}
