// Platform file streams: the file size through the stream's descriptor.
#include "platform/stream_size.h"

#include <sys/stat.h>

namespace platform {

int64_t StreamFileSize(std::FILE* stream)
{
    if (!stream)
        return -1;
    int fd = fileno(stream);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0)
        return -1;
    return static_cast<int64_t>(info.st_size);
}

} // namespace platform
