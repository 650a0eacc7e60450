// A file's version from its status.
#include "platform/file_version.h"

#include <sys/stat.h>
#include <time.h>

namespace platform {

bool FileVersionOf(const char* path, FILE_VERSION* version)
{
    // The clock is read before the status: a write falling between the two then leaves takenNs no
    // later than about the change time, and Settled answers false.
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    struct stat st {};
    if (!path || ::stat(path, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    version->device = static_cast<uint64_t>(st.st_dev);
    version->inode = static_cast<uint64_t>(st.st_ino);
    version->size = static_cast<int64_t>(st.st_size);
    // Seconds are widened to 64 bits before scaling: 2 s and 5 ns become 2000000005.
    version->modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    version->changedNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
    version->takenNs = static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    return true;
}

} // namespace platform
