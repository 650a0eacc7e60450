// What the vote workbench needs of a memory file (see workbench_concepts.h).
#include "voting/workbench_concepts.h"

#include "memory/engine/memory_load_save.h"

void RequireWorkbenchConcepts()
{
    ACCESS_INDEX required[AX_COUNT];
    int32_t count = 0;
    for (int32_t group = 0; group < 2; ++group)
        for (int32_t i = 0; i < kAccessGroups[group].count; ++i)
            required[count++] = static_cast<ACCESS_INDEX>(kAccessGroups[group].first + i);
    required[count++] = AX_person;
    SetRequiredDumpConcepts(required, count);
}
