// The tracer of a process as the system tells it: a child of this test
// reads its own state, once traced by this process (PTRACE_TRACEME) and once
// not; the name expected is this process's command name as the kernel gives
// it in /proc/self/comm.
#include "platform/remote_process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct CHILD_ANSWER {
    bool ran = false;
    int32_t state = -1;
    char name[64] = {};
};

// Forks a child that, traced by this process when asked, writes what
// TracingProcess answers it to a pipe and ends.
CHILD_ANSWER AskChild(bool traced, size_t room = sizeof CHILD_ANSWER::name)
{
    CHILD_ANSWER answer;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return answer;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        CHILD_ANSWER mine;
        mine.ran = !traced || ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0;
        if (mine.ran)
            mine.state = static_cast<int32_t>(platform::TracingProcess(mine.name, room));
        (void)!::write(fds[1], &mine, sizeof mine);
        ::_exit(0);
    }
    ::close(fds[1]);
    if (pid > 0) {
        if (::read(fds[0], &answer, sizeof answer) != static_cast<ssize_t>(sizeof answer))
            answer = CHILD_ANSWER{};
        ::waitpid(pid, nullptr, 0);
    }
    ::close(fds[0]);
    return answer;
}

std::string OwnCommandName()
{
    char comm[64] = {};
    FILE* file = std::fopen("/proc/self/comm", "r");
    if (!file)
        return {};
    if (!std::fgets(comm, sizeof comm, file))
        comm[0] = 0;
    std::fclose(file);
    std::string name(comm);
    while (!name.empty() && name.back() == '\n')
        name.pop_back();
    return name;
}

TEST(TracingProcess, NamesTheTracerOrTellsThereIsNone)
{
    const CHILD_ANSWER alone = AskChild(false);
    ASSERT_TRUE(alone.ran);
    EXPECT_EQ(alone.state, static_cast<int32_t>(platform::TRACER_STATE::None));
    EXPECT_STREQ(alone.name, "");

    const CHILD_ANSWER traced = AskChild(true);
    if (!traced.ran)
        GTEST_SKIP() << "this system refuses PTRACE_TRACEME";
    EXPECT_EQ(traced.state, static_cast<int32_t>(platform::TRACER_STATE::Named));
    EXPECT_EQ(std::string(traced.name), OwnCommandName());
}

TEST(TracingProcess, CutsTheNameToTheRoomGiven)
{
    const CHILD_ANSWER traced = AskChild(true, 4);
    if (!traced.ran)
        GTEST_SKIP() << "this system refuses PTRACE_TRACEME";
    EXPECT_EQ(traced.state, static_cast<int32_t>(platform::TRACER_STATE::Named));
    EXPECT_EQ(std::string(traced.name), OwnCommandName().substr(0, 3));
    // Nothing past the room given was written.
    for (size_t i = 4; i < sizeof traced.name; ++i)
        ASSERT_EQ(traced.name[i], 0) << i;
}

} // namespace
