// Private temporary folders: a new folder under the system's temporary
// folder that only the calling user may enter, read or write, so that the
// files made in it can be neither read nor replaced by anyone else.
#pragma once

#include <cstdint>

namespace platform {

// Makes <temporary folder>/<prefix>XXXXXX with a unique random tail, mode
// 0700, and writes its path into output (size bytes). The temporary folder is
// the one the TMPDIR environment variable names when that is an absolute
// path, else "/tmp". Returns false (output empty) when the path does not fit
// or the folder cannot be made; prefix may hold no '/'.
bool MakePrivateTempFolder(const char* prefix, char* output, int32_t size);

} // namespace platform
