// Data files: the program's files beside it ("Res/..."), opened for reading
// only when they are regular files.
//
// Anything may stand in a data file's place: a named pipe would hold the
// program in its open until some writer came, a device may never end. What
// is not a regular file is logged, naming the file, and skipped as if the
// file were missing, without a single wait.
//
// Only a file that does not exist is missing. One that exists but cannot be
// opened or read (no permission, an I/O error) is told (a log line and a
// notice naming the file and the reason) and held: no save replaces it in
// this run (core/file_trouble.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Opens the data file at path for reading ("rb"); null when it is missing,
// cannot be opened (told and held) or is not a regular file (logged).
std::FILE* OpenDataFile(const char* path);

// What ReadDataFile found.
enum DATA_FILE_READ : int32_t {
    DATA_FILE_READ_OK = 0,
    DATA_FILE_MISSING,     // does not exist
    DATA_FILE_NOT_REGULAR, // a pipe, a device, a folder... (logged)
    DATA_FILE_TOO_LARGE,   // more than maxBytes: nothing was read
    DATA_FILE_READ_FAILED, // no memory for it
    DATA_FILE_UNREADABLE,  // exists, but could not be opened or read whole (told and held)
};

// Reads the whole data file at path into a common-heap buffer followed by a
// NUL (*text, freed with CommonHeapFree; *size without the NUL). The size is
// checked before anything is read. On any result but DATA_FILE_READ_OK *text
// is null and *size 0.
DATA_FILE_READ ReadDataFile(const char* path, size_t maxBytes, char** text, size_t* size);
