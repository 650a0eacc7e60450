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
// *failure (optional) is null when the file does not exist, or not a regular
// one; else (the file may be there, but could not be opened or examined) it
// is a short text of the reason, such as "permission denied", valid until
// the thread's next call.
std::FILE* OpenRegularFileForReading(const char* path, PATH_KIND* kind = nullptr, const char** failure = nullptr);

// Opens path for writing with an fopen write mode ("wb", "w", "ab", "a", with
// "+" and "x" as fopen takes them) without ever waiting: a named pipe with no
// reader is refused at once instead of holding the open. When regularOnly,
// only a regular file (made new, or existing) is opened: a pipe, a device or
// a socket is refused before a byte is written, and an existing one is never
// truncated (the type is checked on what was opened before the truncation).
// Null on failure, with *failure (optional) a short text of the reason,
// valid until the thread's next call, and errno set.
std::FILE* OpenFileForWriting(const char* path, const char* mode, bool regularOnly, const char** failure = nullptr);

// The reason of an error number of the system as a short text ("permission
// denied"), valid until the thread's next call.
const char* FileErrorText(int error);

} // namespace platform
