// The watch window's entry and target: refusals before any window, the
// target's MemProcInfo read at its module's base, the watch address texts and
// rows.
#include "debugger/memory_watch_window.h"

#include "memory/model/core_types.h"
#include "memory/model/memory.h"
#include "platform/child_process.h"
#include "platform/gl_window.h"
#include "platform/modules.h"
#include "platform/remote_process.h"
#include "shell/viewer/message_box.h"
#include "target_window_fixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A process running another program: /bin/sleep, ended with the object.
struct SLEEPER {
    pid_t pid = ::fork();
    SLEEPER()
    {
        if (pid == 0) {
            ::execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::usleep(100000); // until the child has run its exec
    }
    ~SLEEPER()
    {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
};

// From a child that gave up its privileges: may it open this process?
platform::REMOTE_OPEN OpenFromUnprivilegedChild(uint32_t target)
{
    pid_t child = ::fork();
    if (child == 0) {
        // Without root, a process of root's stands for the forbidden one.
        if (::geteuid() != 0)
            target = 1;
        else if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(100);
        platform::REMOTE_PROCESS_HANDLE handle;
        ::_exit(static_cast<int>(platform::OpenRemoteProcess(target, &handle)));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? static_cast<platform::REMOTE_OPEN>(WEXITSTATUS(status)) : platform::REMOTE_OPEN::Opened;
}

// Set in a child that runs the debugger on the given process id without the
// right to read it (see DISABLED_RunWithoutPrivileges).
constexpr char kRefusedRunVariable[] = "BREVANTA_DEBUGGER_TEST_UNPRIVILEGED_RUN";

// Runs DebugOtherProcess on this process from a fresh copy of this program
// that gives up its privileges first; answers its exit status (-1 when it
// did not exit, as when it was killed after 60 s).
int32_t DebugFromUnprivilegedChild()
{
    // A disabled test of this program, so that a test run lists it as not
    // run rather than skipped; the variable tells it the process to watch.
    const char* argv[] = {"/proc/self/exe", "--gtest_filter=DebugOtherProcess.DISABLED_RunWithoutPrivileges",
                          "--gtest_also_run_disabled_tests", nullptr};
    ::setenv(kRefusedRunVariable, std::to_string(::getpid()).c_str(), 1);
    // A run that opened a window after all ends with its time.
    const platform::CHILD_RESULT result = platform::RunChildProcess(argv, 60000, 1u << 16);
    ::unsetenv(kRefusedRunVariable);
    return result.end == platform::CHILD_END::Exited ? result.exitCode : -1;
}

// The child of DebugFromUnprivilegedChild: exits with the debugger's result.
TEST(DebugOtherProcess, DISABLED_RunWithoutPrivileges)
{
    const char* value = std::getenv(kRefusedRunVariable);
    if (!value)
        GTEST_SKIP() << "runs only as a child of the refusal test";
    uint32_t target = static_cast<uint32_t>(std::atoi(value));
    // Without root, a process of root's stands for the forbidden one.
    if (::geteuid() != 0)
        target = 1;
    else if (::setgid(65534) != 0 || ::setuid(65534) != 0)
        ::_exit(100);
    const int32_t result = DebugOtherProcess(target, 8, nullptr);
    std::fflush(nullptr);
    ::_exit(result);
}

TEST(WatchAddressText, ReadsHexAfterTheirPrefixElseDecimal)
{
    struct {
        const char* text;
        uintptr_t address;
    } cases[] = {
        {"0x1F", 31},   {"0x1f", 31}, {"0x1g", 1},    {"4096", 4096}, {"  +12x", 12}, {"letters", 0},
        {"0x0", 0},     {"0x", 0},    {"", 0},        {nullptr, 0},   {"0X10", 0},    {"0x7ffd12345678", 0x7ffd12345678},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseWatchAddress(c.text), c.address) << (c.text ? c.text : "(null)");
}

TEST(DebugOtherProcess, RefusesATargetItCannotOrMayNotRead)
{
    SLEEPER sleeper;
    ASSERT_GT(sleeper.pid, 0);
    struct {
        const char* what;
        uint32_t pid;
        platform::REMOTE_OPEN expected;
    } cases[] = {
        {"no such process", 0x7FFFFFF0u, platform::REMOTE_OPEN::NoProcess},
        {"id 0", 0, platform::REMOTE_OPEN::NoProcess},
        {"/bin/sleep", static_cast<uint32_t>(sleeper.pid), platform::REMOTE_OPEN::OtherProgram},
    };
    // With a display the refusal is also told in a box (answered by the
    // tests' hook), and no window opens: nothing is copied.
    const bool display = platform::InitVideo();
    TakeShownBoxes();
    for (const auto& c : cases) {
        platform::REMOTE_PROCESS_HANDLE handle;
        EXPECT_EQ(platform::OpenRemoteProcess(c.pid, &handle), c.expected) << c.what;
        EXPECT_LT(handle.pidfd, 0) << c.what;
        EXPECT_EQ(DebugOtherProcess(c.pid, 8, nullptr), kDebuggerRefused) << c.what;
        const std::vector<std::string> boxes = TakeShownBoxes();
        const std::string start = "Cannot watch process " + std::to_string(c.pid) + ": ";
        if (display) {
            ASSERT_EQ(boxes.size(), 1u) << c.what;
            EXPECT_EQ(boxes[0].rfind(start, 0), 0u) << boxes[0];
        } else {
            EXPECT_TRUE(boxes.empty()) << c.what;
        }
        MEMORIES_LIST* list = GetMemoriesList();
        for (int32_t i = 0; i < list->count; ++i)
            EXPECT_NE((*list)[i]->GetTypeId(), MEMORY::kTypeId) << c.what << ": a memory was copied";
    }
    // A process of another user (the system forbids it): this one, read by a
    // child that gave up root.
    EXPECT_EQ(OpenFromUnprivilegedChild(static_cast<uint32_t>(::getpid())), platform::REMOTE_OPEN::NotPermitted);
    // And the debugger run there refuses it.
    EXPECT_EQ(DebugFromUnprivilegedChild(), kDebuggerRefused);
}

TEST(MemoryWatchWindow, ReadsTheTargetsMemProcInfoAtItsModuleBase)
{
    TARGET_PROCESS target;
    ASSERT_TRUE(target.Started());
    REMOTE_PROCESS process;
    ASSERT_EQ(process.Open(static_cast<uint32_t>(target.Pid())), platform::REMOTE_OPEN::Opened);
    EXPECT_TRUE(process.IsRunning());
    MEMORY_WATCH_WINDOW window(&process, OwnMemProcInfoOffset());
    EXPECT_EQ(window.memProcInfo.typeList, target.At("typeList"));
    EXPECT_EQ(window.memProcInfo.memories, target.At("memories"));
    EXPECT_NE(window.remoteModuleBase, 0u);
    EXPECT_STREQ(std::strrchr(window.layoutPath, '/'), "/TavMemWatch.config");

    // Rows: zero adds none; every other address one, kept as given.
    window.WatchAddressText("letters");
    window.WatchAddressText("0x0");
    EXPECT_EQ(window.watchRows.count, 0);
    window.AddWatchRow(target.At("table"));
    window.WatchAddressText("4096");
    ASSERT_EQ(window.watchRows.count, 2);
    EXPECT_EQ(window.watchRows[0].remoteAddress, target.At("table"));
    EXPECT_EQ(window.watchRows[1].remoteAddress, 4096u);

    // A private message of this process adds a row; the viewer's own do not.
    int32_t handled = 0;
    window.OnUserMessage(WM_USER + 100, 0, 0x2000, &handled);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(window.watchRows.count, 3);

    target.Kill();
    EXPECT_FALSE(process.IsRunning());
}

} // namespace
