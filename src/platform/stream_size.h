// Platform file streams: the size of the file behind an open C stream.
#pragma once

#include <cstdint>
#include <cstdio>

namespace platform {

// Size in bytes of the file open on stream, read from the file system without
// moving the stream's position; -1 when the system cannot tell (a null
// stream, a stream without a file descriptor).
int64_t StreamFileSize(std::FILE* stream);

} // namespace platform
