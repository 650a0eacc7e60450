// Fresh dialog memories per row from copies of the process. The packing is
// each field behind its length (platform/length_prefixed.h).
#include "fresh_memories.h"

#include "memory/model/memory_lock.h"
#include "platform/length_prefixed.h"
#include "platform/process_copy.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

// A field's length and not a separator ends it, so a field may hold any text, even another
// packing: Run relies on this to send the failed checks as one more field. An empty list packs to
// empty bytes.
std::string PackRowFields(const ROW_FIELDS& fields)
{
    std::string bytes;
    for (const std::string& field : fields)
        platform::AppendLengthPrefixed(&bytes, field);
    return bytes;
}

bool UnpackRowFields(const std::string& bytes, ROW_FIELDS* fields)
{
    // When this returns false, the fields read before the damage stay in the list, so a caller
    // must use it only on true. Empty bytes give an empty list and true.
    fields->clear();
    for (size_t at = 0; at < bytes.size();) {
        std::string field;
        if (!platform::ReadLengthPrefixed(bytes, &at, &field))
            return false;
        fields->push_back(std::move(field));
    }
    return true;
}

std::string FloatField(float value)
{
    // "%a" writes the binary fraction in hexadecimal, so no decimal rounding comes in: 0.5f may be
    // written 0x1p-1, and strtof in FieldFloat reads that form back.
    char text[64];
    std::snprintf(text, sizeof text, "%a", static_cast<double>(value));
    return text;
}

float FieldFloat(const std::string& field)
{
    return std::strtof(field.c_str(), nullptr);
}

namespace {

// The checks a row failed in its copy, each as its file, line and message:
// the copy's own report would reach no test.
std::string PackFailedChecks(const testing::TestPartResultArray& checks)
{
    ROW_FIELDS failed;
    for (int i = 0; i < checks.size(); ++i) {
        const testing::TestPartResult& check = checks.GetTestPartResult(i);
        if (!check.failed())
            continue;
        // Three fields per check, in the order ReportFailedChecks reads them: two failed checks
        // make six. A check without a file name still gives an empty field, or the later ones
        // would shift.
        failed.push_back(check.file_name() ? check.file_name() : "");
        failed.push_back(std::to_string(check.line_number()));
        failed.push_back(check.message());
    }
    return PackRowFields(failed);
}

// Fails the running test with each check the row failed in its copy; false
// when the bytes are not a whole packing of them.
bool ReportFailedChecks(const std::string& bytes)
{
    ROW_FIELDS failed;
    if (!UnpackRowFields(bytes, &failed) || failed.size() % 3 != 0)
        return false;
    for (size_t i = 0; i < failed.size(); i += 3)
        ADD_FAILURE_AT(failed[i].c_str(), std::atoi(failed[i + 1].c_str()))
            << "in the row's copy of the process: " << failed[i + 2];
    return true;
}

} // namespace

FRESH_MEMORIES::FRESH_MEMORIES(std::vector<std::string> names) : names_(std::move(names))
{
    for (const std::string& name : names_)
        loaded_.push_back(std::make_unique<DIALOG_MEMORY>(name.c_str()));
}

FRESH_MEMORIES::~FRESH_MEMORIES() = default;

ROW_FIELDS FRESH_MEMORIES::RunOnLoadedMemories(const FRESH_ROW& row) const
{
    // This vector owns the memories and given only points to them; the row's result is made of
    // strings, so it outlives their destruction on return.
    std::vector<std::unique_ptr<DIALOG_MEMORY>> memories;
    std::vector<DIALOG_MEMORY*> given;
    for (const std::string& name : names_) {
        memories.push_back(std::make_unique<DIALOG_MEMORY>(name.c_str()));
        given.push_back(memories.back().get());
    }
    return row(given);
}

bool FRESH_MEMORIES::Run(const FRESH_ROW& row, ROW_FIELDS* fields, std::string* why)
{
    std::vector<DIALOG_MEMORY*> given;
    for (const auto& memory : loaded_)
        given.push_back(memory.get());
    const platform::COPY_RESULT copy = platform::RunInProcessCopy(
        [&] {
            testing::TestPartResultArray checks;
            ROW_FIELDS rowFields;
            {
                // Within this scope the checks of the current thread go into the array instead of
                // to the test. The scope must end before the packing, so that the reporter is put
                // back first.
                testing::ScopedFakeTestPartResultReporter caught(
                    testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &checks);
                rowFields = row(given);
            }
            // Put last, even when no check failed, so that the row's own fields keep their places:
            // a row of two fields crosses as three, and the last is popped once read.
            rowFields.push_back(PackFailedChecks(checks));
            return PackRowFields(rowFields);
        },
        kRowTimeoutMs);
    // Here the row runs with no reporter in between, so a check it fails reaches the running test
    // directly. The notice is printed once per object, not per row.
    if (copy.end == platform::COPY_END::NotStarted) {
        if (!toldInProcess_)
            std::printf("fresh memories loaded per row in this process: %s\n", copy.reason.c_str());
        toldInProcess_ = true;
        *fields = RunOnLoadedMemories(row);
        return true;
    }
    if (copy.end != platform::COPY_END::Returned) {
        *why = "the row's copy of the process " + platform::DescribeCopyEnd(copy, kRowTimeoutMs);
        return false;
    }
    // The order of the tests matters: back() needs a list that is not empty, and since the checks'
    // field is always added, an empty list means damage.
    if (!UnpackRowFields(copy.bytes, fields) || fields->empty() || !ReportFailedChecks(fields->back())) {
        *why = "the row's copy of the process gave a damaged result";
        return false;
    }
    fields->pop_back();
    // True even when checks failed in the copy: they have already failed the test, and the row's
    // fields are still there to judge.
    return true;
}

bool FRESH_MEMORIES::RunOrFail(const FRESH_ROW& row, ROW_FIELDS* fields, const std::string& what, size_t count)
{
    std::string why;
    if (!Run(row, fields, &why)) {
        ADD_FAILURE() << what << ": " << why;
        return false;
    }
    if (count != kAnyCount && fields->size() != count) {
        ADD_FAILURE() << what << ": the row gave " << fields->size() << " fields for " << count;
        return false;
    }
    return true;
}

bool FRESH_MEMORIES::RunOnFirstOrFail(const std::function<ROW_FIELDS(DIALOG_MEMORY& m)>& row, ROW_FIELDS* fields,
                                      const std::string& what, size_t count)
{
    return RunOrFail(
        [&](const std::vector<DIALOG_MEMORY*>& memories) {
            // Taken inside the row's work, so the lock is held in whichever process runs the row.
            // The object needs at least one name, as the first memory is read without a check.
            MEMORY_LOCK lock(memories[0]->memory);
            return row(*memories[0]);
        },
        fields, what, count);
}
