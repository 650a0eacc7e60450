// Rows of a table that each run on fresh dialog memories, as the program
// starts them from the base dump, without paying a load per row: the
// memories are loaded once here and never used here; each row runs in a
// copy of the process (platform/process_copy.h), where they stand exactly
// as loaded, and hands back the fields its test judges. The copy ends
// without destroying them. Assertions stay with the caller: a row's copy
// only computes. A check the row's work makes in its copy all the same (a
// helper's EXPECT) fails the caller's test, as it would in this process.
//
// A row whose copy crashes, exits or outlives its time is that row's
// failure, told with how it ended. When no copy can be made (another thread
// runs), the row runs here on memories loaded for it, as the plain way does.
#pragma once

#include "dialog_fixture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A row's result: texts, numbers written as text.
using ROW_FIELDS = std::vector<std::string>;

std::string PackRowFields(const ROW_FIELDS& fields);
// False when the bytes are not a whole packing.
bool UnpackRowFields(const std::string& bytes, ROW_FIELDS* fields);
// A float as text that reads back to the same float, and back.
std::string FloatField(float value);
float FieldFloat(const std::string& field);

// The work of one row on its fresh memories, in the order of their names.
using FRESH_ROW = std::function<ROW_FIELDS(const std::vector<DIALOG_MEMORY*>& memories)>;

class FRESH_MEMORIES {
public:
    // One memory per name, loaded now.
    explicit FRESH_MEMORIES(std::vector<std::string> names);
    ~FRESH_MEMORIES();
    FRESH_MEMORIES(const FRESH_MEMORIES&) = delete;
    FRESH_MEMORIES& operator=(const FRESH_MEMORIES&) = delete;

    // The row's fields on fresh memories; false, with how the row ended in
    // *why, when it gave none.
    bool Run(const FRESH_ROW& row, ROW_FIELDS* fields, std::string* why);
    // Run, a row that gives no fields, or not count of them, failing the
    // running test, told by what the row is and how it ended.
    static constexpr size_t kAnyCount = SIZE_MAX;
    bool RunOrFail(const FRESH_ROW& row, ROW_FIELDS* fields, const std::string& what, size_t count = kAnyCount);
    // RunOrFail of a row on the first memory alone, locked while it works.
    bool RunOnFirstOrFail(const std::function<ROW_FIELDS(DIALOG_MEMORY& m)>& row, ROW_FIELDS* fields,
                          const std::string& what, size_t count = kAnyCount);

    // The row on memories loaded for it in this process and destroyed after
    // it: the plain way, which Run gives the same as.
    ROW_FIELDS RunOnLoadedMemories(const FRESH_ROW& row) const;

    // A row's time limit, generous for the sanitizer builds on a busy
    // machine: the limit stops a row that hangs, not a slow one.
    static constexpr int32_t kRowTimeoutMs = 300000;

private:
    std::vector<std::string> names_;
    std::vector<std::unique_ptr<DIALOG_MEMORY>> loaded_;
    bool toldInProcess_ = false;
};
