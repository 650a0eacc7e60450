// Platform data files on POSIX calls: a non-blocking open, a check of what
// was opened, then an ordinary blocking stream on it.
#include "platform/regular_file.h"

#include "platform/posix_open.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::FILE* OpenRegularFileForReading(const char* path, PATH_KIND* kind)
{
    if (kind)
        *kind = PATH_KIND::kMissing;
    if (!path || !*path)
        return nullptr;
    // O_NONBLOCK: the open of a pipe returns at once instead of waiting for a
    // writer; O_NOCTTY: a terminal never becomes the controlling one.
    const int fd = OpenRetrying(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        if (kind)
            *kind = S_ISDIR(info.st_mode) ? PATH_KIND::kDirectory : PATH_KIND::kOther;
        ::close(fd);
        return nullptr;
    }
    // Reads of a regular file never wait for a writer: the flag only matters
    // to the open, and is cleared so that the stream behaves as usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        return nullptr;
    }
    if (kind)
        *kind = PATH_KIND::kFile;
    return file;
}

} // namespace platform
