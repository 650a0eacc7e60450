// Typed sentences read in a fresh memory of a copy of the process
// (fresh_memories.h): the copy reads them in turn as ReadTyped does and
// hands back the texts of each reading, and whatever else the caller asks of
// the memory after them (a name, a walk), as text. The memory pointers of a
// reading name the copy's memory and do not come back.
#pragma once

#include "fresh_memories.h"
#include "typed_readings.h"

#include <functional>
#include <string>
#include <vector>

// The texts of a reading as fields, and back from the field at *at on
// (moved past them); false when the fields there are not a whole reading.
void AppendReadingFields(const TYPED_READING& reading, ROW_FIELDS* fields);
bool TakeReadingFields(const ROW_FIELDS& fields, size_t* at, TYPED_READING* reading);

// What a row computes in its copy after its sentences are read, from the
// memory they were read in and their readings, as text.
using AFTER_READINGS = std::function<ROW_FIELDS(DIALOG_MEMORY& m, const std::vector<TYPED_READING>& readings)>;

struct READ_IN_COPY {
    // One per sentence, in their order.
    std::vector<TYPED_READING> readings;
    ROW_FIELDS after;

    // The field of after, "" when the copy gave none.
    std::string After(size_t i) const { return i < after.size() ? after[i] : std::string(); }
};

// The UTF-8 sentences typed in turn into a fresh copy of the first memory
// of fresh. A copy that ends otherwise fails the running test with how it
// ended, and every reading then says so in its list of relations made.
READ_IN_COPY ReadTypedInCopy(FRESH_MEMORIES& fresh, const std::vector<const char*>& utf8,
                             const AFTER_READINGS& after = nullptr);
