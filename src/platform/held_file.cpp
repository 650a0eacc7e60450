// Platform held files on POSIX calls: exclusive creation and flock locks.
#include "platform/held_file.h"

#include "platform/posix_open.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::FILE* CreateHeldFile(const char* path, const char* mode, int* nameTaken, bool ownerOnly)
{
    if (nameTaken)
        *nameTaken = 0;
    if (!path || !*path || !mode)
        return nullptr;
    // 0666 as fopen: the umask decides, and the saved file keeps the
    // permissions a file written in place would have had.
    const int fd = OpenRetrying(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, ownerOnly ? 0600 : 0666);
    if (fd < 0) {
        if (nameTaken)
            *nameTaken = errno == EEXIST ? 1 : 0;
        return nullptr;
    }
    // The file is new: no other process can hold it yet.
    int locked;
    do
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    std::FILE* file = locked == 0 ? ::fdopen(fd, mode) : nullptr;
    if (!file) {
        ::unlink(path);
        ::close(fd);
    }
    return file;
}

bool RemoveAbandonedFile(const char* path, int32_t minAgeSeconds)
{
    if (!path || !*path)
        return false;
    const int fd = OpenRetrying(path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    bool removable = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                     std::time(nullptr) - info.st_mtime >= static_cast<time_t>(minAgeSeconds) &&
                     ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    // Removed while held, so that no save can take the file between the test
    // and the removal; and only when the name still names the file tested.
    if (removable) {
        struct stat now;
        removable = ::lstat(path, &now) == 0 && now.st_dev == info.st_dev && now.st_ino == info.st_ino &&
                    ::unlink(path) == 0;
    }
    ::close(fd);
    return removable;
}

} // namespace platform
