// Platform data files on POSIX calls: a non-blocking open, a check of what
// was opened, then an ordinary blocking stream on it.
#include "platform/regular_file.h"

#include "platform/posix_open.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

const char* FileErrorText(int error)
{
    thread_local char text[128];
    // The GNU form answers a pointer that may or may not be the buffer.
    const char* said = ::strerror_r(error, text, sizeof text);
    if (said != text)
        std::snprintf(text, sizeof text, "%s", said ? said : "unknown error");
    // "Permission denied" reads as part of a sentence.
    if (text[0] >= 'A' && text[0] <= 'Z' && (text[1] < 'A' || text[1] > 'Z'))
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

std::FILE* OpenRegularFileForReading(const char* path, PATH_KIND* kind, const char** failure)
{
    if (kind)
        *kind = PATH_KIND::kMissing;
    if (failure)
        *failure = nullptr;
    if (!path || !*path)
        return nullptr;
    // O_NONBLOCK: the open of a pipe returns at once instead of waiting for a
    // writer; O_NOCTTY: a terminal never becomes the controlling one.
    const int fd = OpenRetrying(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Only a file that does not exist is missing (ENOTDIR: a folder of
        // its path is a file, so it cannot exist either). Anything else (no
        // permission, a loop of links, an I/O error) names a file that may
        // hold data.
        if (failure && errno != ENOENT && errno != ENOTDIR)
            *failure = FileErrorText(errno);
        return nullptr;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        if (failure)
            *failure = FileErrorText(errno);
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
        if (failure)
            *failure = FileErrorText(errno);
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        if (failure)
            *failure = FileErrorText(errno);
        ::close(fd);
        return nullptr;
    }
    if (kind)
        *kind = PATH_KIND::kFile;
    return file;
}

namespace {

// The open flags of an fopen write mode; -1 for a mode that is not one.
int WriteFlags(const char* mode)
{
    int flags;
    switch (mode ? mode[0] : 0) {
    case 'w':
        flags = O_CREAT | O_TRUNC;
        break;
    case 'a':
        flags = O_CREAT | O_APPEND;
        break;
    default:
        return -1;
    }
    bool update = false;
    for (const char* c = mode + 1; *c; ++c) {
        if (*c == '+')
            update = true;
        else if (*c == 'x')
            flags |= O_EXCL;
    }
    return flags | (update ? O_RDWR : O_WRONLY);
}

std::FILE* FailWriting(int fd, int error, const char** failure)
{
    if (fd >= 0)
        ::close(fd);
    if (failure)
        *failure = FileErrorText(error);
    errno = error;
    return nullptr;
}

} // namespace

std::FILE* OpenFileForWriting(const char* path, const char* mode, bool regularOnly, const char** failure)
{
    if (failure)
        *failure = nullptr;
    const int flags = WriteFlags(mode);
    if (!path || !*path || flags < 0)
        return FailWriting(-1, EINVAL, failure);
    // Truncated only once the type is known: an existing pipe or device is
    // not touched. O_NONBLOCK: a pipe without a reader fails at once (ENXIO)
    // instead of waiting for one.
    const int fd = OpenRetrying(path, (flags & ~O_TRUNC) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0 && !(regularOnly && errno == ENXIO))
        return FailWriting(-1, errno, failure);
    struct stat info;
    if (fd >= 0 && ::fstat(fd, &info) != 0)
        return FailWriting(fd, errno, failure);
    // ENXIO: a pipe that no process reads.
    if (regularOnly && (fd < 0 || !S_ISREG(info.st_mode))) {
        FailWriting(fd, fd >= 0 && S_ISDIR(info.st_mode) ? EISDIR : ENODEV, nullptr);
        if (failure)
            *failure = "not a regular file";
        return nullptr;
    }
    if ((flags & O_TRUNC) && S_ISREG(info.st_mode) && ::ftruncate(fd, 0) != 0)
        return FailWriting(fd, errno, failure);
    const int now = ::fcntl(fd, F_GETFL);
    if (now < 0 || ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK) != 0)
        return FailWriting(fd, errno, failure);
    std::FILE* file = ::fdopen(fd, mode);
    if (!file)
        return FailWriting(fd, errno, failure);
    return file;
}

} // namespace platform
