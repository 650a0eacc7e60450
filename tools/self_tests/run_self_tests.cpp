// run-self-tests: builds the memory as the program's entry does (name
// "Brevanta", the entry's options, the embedded base dump, "Res/" beside the
// executable), runs every self-test into the test dump and prints one line
// per suite record found in the dump.
//
//   run-self-tests [--dump <path>]
//
// The dump goes beside the executable unless a path is given. Exit status 0
// when the dump is one document holding every suite's record in run order,
// else 1; the scores themselves are checked by the tests that read the dump.
#include "core/exe_path.h"
#include "core/file_buffer.h"
#include "core/test_dump.h"
#include "demos/self_tests.h"
#include "language/understanding/lexicon_hooks.h"
#include "memory/model/memory.h"
#include "platform/clock.h"

#include <rapidjson/document.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A record's scores as printed: its "fResult" (a number or a boolean), the
// verbs' two directions, or "-" when it has none.
std::string ResultText(const rapidjson::Value& record)
{
    if (record.IsObject() && record.HasMember("fResNLG") && record.HasMember("fResNLU") &&
        record["fResNLG"].IsNumber() && record["fResNLU"].IsNumber()) {
        char text[64];
        std::snprintf(text, sizeof text, "fResNLG %g fResNLU %g", record["fResNLG"].GetDouble(),
                      record["fResNLU"].GetDouble());
        return text;
    }
    if (!record.IsObject() || !record.HasMember("fResult"))
        return "-";
    const rapidjson::Value& v = record["fResult"];
    if (v.IsBool())
        return v.GetBool() ? "fResult true" : "fResult false";
    if (v.IsNumber()) {
        char text[32];
        std::snprintf(text, sizeof text, "fResult %g", v.GetDouble());
        return text;
    }
    return "?";
}

} // namespace

int main(int argc, char** argv)
{
    const char* dumpPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dump") == 0 && i + 1 < argc) {
            dumpPath = argv[++i];
        } else {
            std::fprintf(stderr, "usage: run-self-tests [--dump <path>]\n");
            return 1;
        }
    }
    char defaultPath[1024];
    MakeExePath(defaultPath, "NLU_TestDump.json");
    if (dumpPath)
        SetTestDumpPath(dumpPath);
    else
        dumpPath = defaultPath;
    std::remove(dumpPath);

    InstallLexiconHooks();
    MEMORY_OPTIONS_t options;
    MakeMemoryOptions(&options, kEntryMemoryOptions);
    const int64_t start = platform::PerformanceCounter();
    MEMORY* memory = new MEMORY("Brevanta", options);
    RunSelfTests(memory);
    const double seconds = static_cast<double>(platform::PerformanceCounter() - start) /
                           static_cast<double>(platform::PerformanceFrequency());
    delete memory;

    FILE_BUFFER text;
    text.ReadAll(std::fopen(dumpPath, "rb"), true);
    rapidjson::Document doc;
    doc.Parse(text.data ? text.data : "", static_cast<size_t>(text.size));
    if (doc.HasParseError() || !doc.IsObject()) {
        std::printf("run-self-tests: %s is missing or is not one JSON object\n", dumpPath);
        return 1;
    }
    int32_t count = 0;
    const char* const* names = SelfTestRecordNames(&count);
    // The suites' records in run order, each once; other top-level records
    // (a nested test's own) may stand between them.
    int32_t next = 0;
    int failures = 0;
    const rapidjson::Value& records = doc;
    for (auto m = records.MemberBegin(); m != records.MemberEnd(); ++m) {
        const char* key = m->name.GetString();
        if (next < count && std::strcmp(key, names[next]) == 0) {
            std::printf("%-20s %s\n", key, ResultText(m->value).c_str());
            ++next;
            continue;
        }
        for (int32_t i = 0; i < count; ++i)
            if (std::strcmp(key, names[i]) == 0) {
                std::printf("%-20s out of order or written twice\n", key);
                ++failures;
            }
    }
    for (int32_t i = next; i < count; ++i) {
        std::printf("%-20s missing\n", names[i]);
        ++failures;
    }
    std::printf("run-self-tests: %d suites, %d faults, in %s (%.2f s)\n", count, failures, dumpPath, seconds);
    return failures ? 1 : 0;
}
