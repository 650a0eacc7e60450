// The end of an opened process: it is waited for on the handle, and once it
// has come nothing is read through the handle any more, even when the id
// the handle reads by names another live process (an id given again).
#include "platform/remote_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A child of this program that waits (on a pipe) until it is killed.
class WAITING_CHILD {
public:
    WAITING_CHILD()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            char c;
            while (::read(fds[0], &c, 1) != 0) {
            }
            ::_exit(0);
        }
        ::close(fds[0]);
        hold_ = fds[1];
    }
    ~WAITING_CHILD()
    {
        End();
        if (hold_ >= 0)
            ::close(hold_);
    }
    pid_t Pid() const { return pid_; }
    // Kills and reaps it: its id is free from now on.
    void End()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int hold_ = -1;
};

const char kText[] = "bytes of the process that took the id";

TEST(RemoteProcessEnd, AnEndedProcessIsReadNoMoreThoughItsIdNamesAnotherProcess)
{
    WAITING_CHILD child;
    ASSERT_GT(child.Pid(), 0);
    platform::REMOTE_PROCESS_HANDLE handle;
    ASSERT_EQ(platform::OpenRemoteProcess(static_cast<uint32_t>(child.Pid()), &handle), platform::REMOTE_OPEN::Opened);
    EXPECT_TRUE(platform::RemoteProcessRunning(handle));
    EXPECT_FALSE(platform::WaitRemoteProcessEnd(handle, 0)) << "a running process read as ended";

    child.End();
    // Its id given again, here to this very process, which is readable.
    handle.processId = static_cast<uint32_t>(::getpid());
    EXPECT_TRUE(platform::WaitRemoteProcessEnd(handle, 60000)) << "the end was not seen";
    EXPECT_FALSE(platform::RemoteProcessRunning(handle));

    char single[sizeof kText];
    std::memset(single, 'x', sizeof single);
    EXPECT_EQ(platform::ReadRemoteMemory(handle, reinterpret_cast<uintptr_t>(kText), single, sizeof single), 0u)
        << "a read reached the process that took the id";
    EXPECT_NE(std::memcmp(single, kText, sizeof kText), 0) << "its bytes were left in the buffer";

    char batched[2][sizeof kText] = {};
    platform::REMOTE_READ reads[2] = {
        {reinterpret_cast<uintptr_t>(kText), batched[0], sizeof kText, 99},
        {reinterpret_cast<uintptr_t>(kText) + 4, batched[1], sizeof kText - 4, 99},
    };
    platform::ReadRemoteMemoryBatch(handle, reads, 2);
    const char zeros[sizeof kText] = {};
    for (const platform::REMOTE_READ& read : reads) {
        EXPECT_EQ(read.got, 0u) << "a batched read reached the process that took the id";
        EXPECT_EQ(std::memcmp(read.buffer, zeros, read.size), 0) << "its bytes were left in the buffer";
    }
    platform::CloseRemoteProcess(&handle);
    EXPECT_TRUE(platform::WaitRemoteProcessEnd(handle, 0)) << "a closed handle holds no process";
}

} // namespace
