// Inside the platform layer only: open(2) that tries again when a signal
// interrupts it.
#pragma once

#include <cerrno>
#include <fcntl.h>
#include <sys/types.h>

namespace platform {

inline int OpenRetrying(const char* path, int flags, mode_t mode = 0)
{
    int fd;
    do
        fd = ::open(path, flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace platform
