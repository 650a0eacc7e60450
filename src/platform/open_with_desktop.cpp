// Opening with the desktop's opener: a detached xdg-open started without a shell.
#include "platform/open_with_desktop.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {
PROCESS_STARTER g_starter = StartDetachedProcess;
}

bool StartDetachedProcess(const char* const* argv)
{
    if (!argv || !argv[0])
        return false;
    // Two forks: the intermediate child ends as soon as the opener has
    // started, so the opener is adopted by init and never left as a zombie.
    // A close-on-exec pipe tells the intermediate whether the exec succeeded
    // (end of file) or failed (a byte), so a missing program is a failure.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return false;
    pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (child == 0) {
        pid_t grandchild = fork();
        if (grandchild == 0) {
            close(report[0]);
            execvp(argv[0], const_cast<char* const*>(argv));
            char failed = 1;
            ssize_t ignored = write(report[1], &failed, 1);
            (void)ignored;
            _exit(127);
        }
        close(report[1]);
        if (grandchild < 0)
            _exit(1);
        char byte;
        ssize_t n;
        do {
            n = read(report[0], &byte, 1);
        } while (n < 0 && errno == EINTR);
        _exit(n == 0 ? 0 : 1);
    }
    close(report[0]);
    close(report[1]);
    int status = 0;
    pid_t done;
    do {
        done = waitpid(child, &status, 0);
    } while (done < 0 && errno == EINTR);
    return done == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

PROCESS_STARTER SetProcessStarter(PROCESS_STARTER starter)
{
    PROCESS_STARTER previous = g_starter;
    g_starter = starter ? starter : StartDetachedProcess;
    return previous;
}

bool PathExists(const char* path)
{
    struct stat info;
    return path && path[0] && stat(path, &info) == 0 && (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode));
}

bool StartProgram(const char* const* argv)
{
    return g_starter(argv);
}

bool OpenWithDesktop(const char* target)
{
    if (!target || !target[0])
        return false;
    const char* argv[] = {"xdg-open", target, nullptr};
    return g_starter(argv);
}

} // namespace platform
