// The parent debugger check: a framework program under a path that holds
// the required text is a debugger of the framework; a shell, a missing file
// or the same program elsewhere is not.
#include "debugger/memory_watch_window.h"

#include "platform/modules.h"
#include "target_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Path of the file whose module holds this program's MemProcInfo, found by the variable's address;
// empty when no module is found, which the copying test rules out before it uses the path.
std::string OwnProgramPath()
{
    platform::PROCESS_MODULE own;
    return platform::ModuleOfAddress(&MemProcInfo, &own) ? own.path : "";
}

TEST(ParentDebuggerCheck, AFrameworkProgramUnderADebuggerPathIsOne)
{
    namespace fs = std::filesystem;
    const std::string own = OwnProgramPath();
    ASSERT_FALSE(own.empty());
    // The process id in the name keeps runs at the same time apart, and the last folder puts
    // "Debugger" into the path of the copy.
    const fs::path folder = fs::temp_directory_path() / ("brevanta-" + std::to_string(::getpid())) / "Debugger";
    fs::create_directories(folder);
    const fs::path copy = folder / "brevanta";
    fs::copy_file(own, copy, fs::copy_options::overwrite_existing);
    struct {
        std::string path;
        const char* required;
        int32_t expected;
    } cases[] = {
        {copy.string(), "Debugger", 1},
        {copy.string(), nullptr, 1},
        {copy.string(), "debugger ", 0}, // case-sensitive substring
        {own, "Debugger", own.find("Debugger") != std::string::npos ? 1 : 0},
        {own, nullptr, 1},
        {"/bin/sh", nullptr, 0},
        {"/bin/sh", "bin", 0},
        {(folder / "missing").string(), "Debugger", 0},
        {"", nullptr, 0},
    };
    // Both conditions must hold: "/bin/sh" contains "bin" and still gives 0, while a null text
    // drops only the condition on the path.
    for (const auto& c : cases)
        EXPECT_EQ(IsFrameworkDebuggerProgram(c.path.c_str(), c.required), c.expected)
            << c.path << " / " << (c.required ? c.required : "(any)");
    fs::remove_all(folder.parent_path());
}

TEST(ParentDebuggerCheck, TheTargetsParentIsThisTestProgram)
{
    TARGET_PROCESS target;
    ASSERT_TRUE(target.Started());
    REMOTE_PROCESS process;
    ASSERT_EQ(process.Open(static_cast<uint32_t>(target.Pid())), platform::REMOTE_OPEN::Opened);
    MEMORY_WATCH_WINDOW window(&process, 0);
    // The constructor's result depends on where this test program lies, so the expected value is
    // worked out from its path. The later call with null leaves the path out and gives 1 wherever
    // the program was built.
    const bool underDebuggerPath = OwnProgramPath().find("Debugger") != std::string::npos;
    EXPECT_EQ(window.parentIsDebugger, underDebuggerPath ? 1 : 0);
    EXPECT_EQ(window.CheckParentDebugger(nullptr), 1);
}

} // namespace
