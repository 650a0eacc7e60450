// What the repair passes share among their files: the trace scope that
// prints a pass's count, and the snapshot of a table's elements that a pass
// walks while it creates and destroys elements.
#pragma once

#include "core/trace.h"
#include "memory/model/static_types.h"

#include <cstdint>
#include <vector>

struct INTERFACEABLE;
struct MEMORY;
struct TYPE_TABLE;

namespace MemoryFix {

// A timed trace scope whose end line carries ": N fixed" with the count.
class FIX_SCOPE : public TimedTraceScope {
public:
    FIX_SCOPE(const char* passName, bool isVerbose);
    ~FIX_SCOPE();
    int32_t fixed = 0;
};
// The end callback of FIX_SCOPE.
void PrintFixedCount(TimedTraceScope* scope);

// The elements of the memory's table of a type and their ids, as they were
// when the snapshot was taken.
struct ELEMENT_SNAPSHOT {
    ELEMENT_SNAPSHOT(MEMORY* memory, STATIC_TYPE type);
    int32_t Count() const { return static_cast<int32_t>(elements.size()); }
    // Element i when it still lives in the table, else null.
    INTERFACEABLE* Alive(int32_t i) const;

    TYPE_TABLE* table;
    std::vector<INTERFACEABLE*> elements;
    std::vector<int32_t> ids;
};

int32_t RelationCount(MEMORY* memory);

} // namespace MemoryFix
