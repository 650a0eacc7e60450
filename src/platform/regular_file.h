// Platform data files: opening a file for reading only when it is a regular
// file, without ever waiting.
//
// Every data file of the program lies in a folder the user can write to, so
// anything may stand in a data file's place. Opening a named pipe for reading
// waits until some process opens it for writing, and a device may never end;
// these are told apart before a single byte is read.
#pragma once

#include "platform/file_system.h"

#include <cstdio>

namespace platform {

// Opens path for reading ("rb") when it is a regular file (a symbolic link to
// one is followed). The open itself never waits: a named pipe, a device or a
// socket is seen for what it is and refused. Null when the file is missing,
// is not a regular file or cannot be opened; *kind (optional) then tells
// which: kMissing (missing or not opened) or kOther (kDirectory for a folder).
std::FILE* OpenRegularFileForReading(const char* path, PATH_KIND* kind = nullptr);

} // namespace platform
