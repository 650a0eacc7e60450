// Platform file system on POSIX calls and /proc.
#include "platform/file_system.h"

#include "platform/posix_open.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Copies everything readable from in to out; false on the first failure.
bool CopyContent(int in, int out)
{
    // One buffer serves the whole copy, so memory use stays at 64 KB however large the file is.
    char buffer[64 * 1024];
    for (;;) {
        ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0) {
            // A signal arrived before any byte was read, so the same read is simply tried again.
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            return true;
        // A write may take less than it was offered. If 65536 bytes were read and the first write
        // takes 40000, the next one offers the remaining 25536 from offset 40000.
        for (ssize_t done = 0; done < got;) {
            ssize_t put = ::write(out, buffer + done, static_cast<size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            done += put;
        }
    }
}

} // namespace

int32_t ExecutablePath(char* buffer, int32_t size)
{
    if (!buffer || size <= 0)
        return 0;
    char path[kMaxPathBytes];
    ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
    // readlink adds no NUL and cuts a long path silently, so a result that fills path may be
    // incomplete and is refused. The last test keeps room for the NUL: a 10-byte path needs a size
    // of at least 11.
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof path) || length >= size) {
        buffer[0] = 0;
        return 0;
    }
    std::memcpy(buffer, path, static_cast<size_t>(length));
    buffer[length] = 0;
    return static_cast<int32_t>(length);
}

PATH_KIND GetPathKind(const char* path, bool followLinks)
{
    if (!path || !*path)
        return PATH_KIND::kMissing;
    struct stat st;
    // stat on a link whose target is gone fails, so such a link is kMissing when followed and
    // kLink when not.
    int result = followLinks ? ::stat(path, &st) : ::lstat(path, &st);
    if (result != 0)
        return PATH_KIND::kMissing;
    if (S_ISREG(st.st_mode))
        return PATH_KIND::kFile;
    if (S_ISDIR(st.st_mode))
        return PATH_KIND::kDirectory;
    if (S_ISLNK(st.st_mode))
        return PATH_KIND::kLink;
    return PATH_KIND::kOther;
}

bool IsWritableDirectory(const char* path)
{
    // Creating an entry takes both write and search permission on the directory.
    return GetPathKind(path, true) == PATH_KIND::kDirectory && ::access(path, W_OK | X_OK) == 0;
}

bool MakeDirectory(const char* path)
{
    return path && *path && ::mkdir(path, 0777) == 0;
}

bool RemoveFile(const char* path)
{
    return path && *path && ::unlink(path) == 0;
}

bool RemoveDirectory(const char* path)
{
    return path && *path && ::rmdir(path) == 0;
}

bool FullPath(const char* path, char* output, int32_t size)
{
    if (!path || !*path || !output || size <= 0)
        return false;
    // Resolved into a local buffer first, so output is left untouched on every failure.
    char resolved[PATH_MAX];
    if (!::realpath(path, resolved))
        return false;
    size_t length = std::strlen(resolved);
    if (length >= static_cast<size_t>(size))
        return false;
    std::memcpy(output, resolved, length + 1);
    return true;
}

// Owns the open stream from OpenDirectoryListing until CloseDirectoryListing, and keeps the POSIX
// type out of the header.
struct DIRECTORY_LISTING {
    DIR* dir;
};

DIRECTORY_LISTING* OpenDirectoryListing(const char* path)
{
    if (!path || !*path)
        return nullptr;
    // Opened by descriptor because opendir has no way to refuse a link. O_DIRECTORY makes the open
    // fail for anything that is not a directory.
    int fd = OpenRetrying(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    // On success the stream owns fd, and closedir will close it. On failure fd still belongs to
    // this function.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return nullptr;
    }
    return new DIRECTORY_LISTING{dir};
}

int NextDirectoryEntry(DIRECTORY_LISTING* listing, DIRECTORY_ENTRY* entry)
{
    if (!listing || !entry)
        return -1;
    for (;;) {
        // readdir returns null both at the end and on an error, and only errno tells them apart.
        // It is cleared on every pass, since the ENOENT of a skipped entry would otherwise turn a
        // normal end into -1.
        errno = 0;
        struct dirent* raw = ::readdir(listing->dir);
        if (!raw)
            return errno == 0 ? 0 : -1;
        size_t length = std::strlen(raw->d_name);
        if (length >= sizeof entry->name)
            return -1; // cannot happen with a 255-byte name limit; never cut a name
        struct stat st;
        // Looked up relative to the open directory, so the answer stays right even if the
        // directory is renamed during the listing.
        if (::fstatat(::dirfd(listing->dir), raw->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                continue; // removed since the listing was read
            return -1;
        }
        std::memcpy(entry->name, raw->d_name, length + 1);
        entry->isDirectory = S_ISDIR(st.st_mode) ? 1 : 0;
        entry->isLink = S_ISLNK(st.st_mode) ? 1 : 0;
        // Links, pipes and devices report 0 as well as directories; only a regular file has its
        // size passed on.
        entry->size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
        return 1;
    }
}

void CloseDirectoryListing(DIRECTORY_LISTING* listing)
{
    if (!listing)
        return;
    ::closedir(listing->dir);
    delete listing;
}

bool CopyFile(const char* source, const char* target)
{
    if (!source || !*source || !target || !*target)
        return false;
    // O_NONBLOCK: a pipe in either place is refused at once instead of
    // waiting for its other end (for regular files the flag changes nothing).
    int in = OpenRetrying(source, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat from;
    // The open descriptor is examined, not the path, so the file that was checked is the file that
    // gets copied.
    if (::fstat(in, &from) != 0 || !S_ISREG(from.st_mode)) {
        ::close(in);
        return false;
    }
    // Not truncated on open: a target that is the source itself must be seen
    // first, or the copy would empty the only copy. A link as target is refused
    // rather than written through.
    int out = OpenRetrying(target, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                           from.st_mode & 0777);
    if (out < 0) {
        ::close(in);
        return false;
    }
    struct stat to;
    // The order matters: ftruncate runs only once the target is known to be a regular file other
    // than the source. Comparing device and inode also catches a hard link to the source under
    // another name.
    bool ok = ::fstat(out, &to) == 0 && S_ISREG(to.st_mode) &&
              !(to.st_dev == from.st_dev && to.st_ino == from.st_ino) && ::ftruncate(out, 0) == 0 &&
              CopyContent(in, out);
    ::close(in);
    // Some file systems report a failed write only at close, so its result counts towards success.
    if (::close(out) != 0)
        ok = false;
    return ok;
}

int CreateNewFile(const char* path)
{
    if (!path || !*path)
        return -1;
    // O_EXCL makes the test for the name and the creation one step: of two callers racing for a
    // path, one gets 1 and the other 0.
    int fd = OpenRetrying(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST ? 0 : -1;
    ::close(fd);
    return 1;
}

bool WriteOwnerOnlyFile(const char* path, const void* data, size_t size)
{
    // Null data is accepted with size 0, which makes an empty file.
    if (!path || !*path || (size && !data))
        return false;
    ::unlink(path);
    // O_EXCL guarantees a fresh file with mode 0600: if the name is back after the unlink, or the
    // unlink failed, the open fails.
    const int fd = OpenRetrying(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes also ends the loop, which could otherwise spin forever; done then
        // stays below size and the result is false.
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    const bool closed = ::close(fd) == 0;
    return done == size && closed;
}

bool FlushFileToDisk(FILE* file)
{
    // The stream's own buffer must reach the system first, because fsync covers only what the
    // system already holds.
    if (!file || std::fflush(file) != 0)
        return false;
    int result;
    do
        result = ::fsync(::fileno(file));
    while (result != 0 && errno == EINTR);
    return result == 0;
}

bool ReplaceFile(const char* source, const char* target)
{
    if (!source || !*source || !target || !*target)
        return false;
    if (::rename(source, target) == 0)
        return true;
    // Only a move between file systems is worth a copy; other errors are final.
    if (errno != EXDEV)
        return false;

    // Another file system: copy beside the target, then rename there.
    char sibling[kMaxPathBytes];
    // The sibling shares the target's directory, so the last rename stays within one file system.
    // The suffix takes 7 bytes: a target of 4088 bytes still fits with its NUL, one of 4089 does
    // not.
    int length = std::snprintf(sibling, sizeof sibling, "%s.XXXXXX", target);
    if (length < 0 || length >= static_cast<int>(sizeof sibling))
        return false;
    int in = OpenRetrying(source, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat from;
    // mkostemp replaces the X's in sibling with a unique name, which the later rename and unlink
    // use.
    int out = ::fstat(in, &from) == 0 && S_ISREG(from.st_mode) ? ::mkostemp(sibling, O_CLOEXEC) : -1;
    if (out < 0) {
        ::close(in);
        return false;
    }
    // mkostemp creates the file with mode 0600, so the source's permissions are put back. The
    // content is flushed before the rename, so that the target's name does not come to stand for
    // data not yet on disk.
    bool ok = ::fchmod(out, from.st_mode & 0777) == 0 && CopyContent(in, out) && ::fsync(out) == 0;
    ::close(in);
    if (::close(out) != 0)
        ok = false;
    if (ok)
        ok = ::rename(sibling, target) == 0;
    // Either the unfinished copy or the moved source is removed, depending on whether the target
    // was replaced.
    if (!ok)
        ::unlink(sibling);
    else
        ::unlink(source);
    return ok;
}

} // namespace platform
