// A file's version as the file system tells it without reading the file: its
// identity (device, inode), size and change times. Two equal versions of a
// settled file hold the same bytes: every write gives a file a change time
// after the moment it was settled, and a replacement gives it another inode.
#pragma once

#include <cstdint>

namespace platform {

struct FILE_VERSION {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = -1;
    int64_t modifiedNs = 0; // the contents' last change, ns since 1970
    int64_t changedNs = 0;  // the inode's last change (a write, a new time), ns since 1970
    int64_t takenNs = 0;    // when the version was taken, on the same clock

    // The same file with the same size and change times.
    bool SameAs(const FILE_VERSION& other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modifiedNs == other.modifiedNs && changedNs == other.changedNs;
    }
    // Whether the version was taken long enough after the file's last change
    // that any later write gives it other change times, however coarse the
    // file system's clock (a tenth of a second).
    bool Settled() const
    {
        const int64_t last = modifiedNs > changedNs ? modifiedNs : changedNs;
        return takenNs - last > 100'000'000;
    }
};

// The version of the regular file at path (a symbolic link is followed);
// false when there is none there or it cannot be examined.
bool FileVersionOf(const char* path, FILE_VERSION* version);

} // namespace platform
