// Fresh dialog memories per row from copies of the process. The packing is
// each field behind its length (platform/length_prefixed.h).
#include "fresh_memories.h"

#include "platform/length_prefixed.h"
#include "platform/process_copy.h"

#include <cstdio>
#include <utility>

std::string PackRowFields(const ROW_FIELDS& fields)
{
    std::string bytes;
    for (const std::string& field : fields)
        platform::AppendLengthPrefixed(&bytes, field);
    return bytes;
}

bool UnpackRowFields(const std::string& bytes, ROW_FIELDS* fields)
{
    fields->clear();
    for (size_t at = 0; at < bytes.size();) {
        std::string field;
        if (!platform::ReadLengthPrefixed(bytes, &at, &field))
            return false;
        fields->push_back(std::move(field));
    }
    return true;
}

FRESH_MEMORIES::FRESH_MEMORIES(std::vector<std::string> names) : names_(std::move(names))
{
    for (const std::string& name : names_)
        loaded_.push_back(std::make_unique<DIALOG_MEMORY>(name.c_str()));
}

FRESH_MEMORIES::~FRESH_MEMORIES() = default;

ROW_FIELDS FRESH_MEMORIES::RunOnLoadedMemories(const FRESH_ROW& row) const
{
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
    const platform::COPY_RESULT copy =
        platform::RunInProcessCopy([&] { return PackRowFields(row(given)); }, kRowTimeoutMs);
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
    if (!UnpackRowFields(copy.bytes, fields)) {
        *why = "the row's copy of the process gave a damaged result";
        return false;
    }
    return true;
}
