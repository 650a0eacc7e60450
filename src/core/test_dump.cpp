// The test dump: its one process-wide writer, the object around the records
// and the path hook.
#include "core/test_dump.h"

#include "core/exe_path.h"
#include "core/log.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace {

struct TEST_DUMP {
    JsonFileWriter file;
    // The dump's own "{" is written and not yet closed: a release that found
    // no file kept it open with the text.
    bool objectOpen = false;
    std::string path; // empty: beside the executable
};

// Built on first use and destroyed at exit; tests run one thread at a time
// (under the memory lock), which the first use relies on.
TEST_DUMP& Dump()
{
    static TEST_DUMP dump;
    return dump;
}

} // namespace

void SetTestDumpPath(const char* path)
{
    Dump().path = path ? path : "";
}

JsonFileWriter* OpenTestDump()
{
    TEST_DUMP& dump = Dump();
    char path[1024];
    if (dump.path.empty())
        MakeExePath(path, "NLU_TestDump.json");
    else
        std::snprintf(path, sizeof path, "%s", dump.path.c_str());
    const bool hadFile = dump.file.file != nullptr;
    errno = 0;
    dump.file.saving.logsFailure = 0; // told here
    if (!dump.file.Open(path, "wb") && !hadFile)
        LogPrintf("NLU_TestDump: cannot create %s (%s)\n", path, std::strerror(errno ? errno : EACCES));
    if (!dump.objectOpen) {
        dump.file.writer.BeginObject(nullptr);
        dump.objectOpen = true;
    }
    return &dump.file;
}

int ReleaseTestDump(JsonFileWriter* writer)
{
    TEST_DUMP& dump = Dump();
    if (!writer || writer != &dump.file)
        return 0;
    // The last user closes the object, but only into a file: without one the
    // object stays open around the kept text for the next open.
    if (dump.file.openCount == 1 && dump.file.file && dump.objectOpen) {
        dump.file.writer.EndObject();
        dump.objectOpen = false;
    }
    return dump.file.Close();
}

void BeginTestRecord(JsonStreamWriter* writer, const char* name)
{
    if (!writer)
        return;
    writer->BeginObject(writer->depth == 1 ? (name ? name : "unnamed") : nullptr);
}
