// Directory paths: making a whole path of folders, making sub-folders under a
// base folder, and the full form of a folder's path.
//
// Paths are byte paths with '/' separators; where a path is split into its
// folders, '\\' is accepted as a separator too.
#pragma once

#include "platform/file_system.h"

#include <cstdint>

// Room for a folder path and everything the directory services append to it.
constexpr int32_t kDirectoryPathCapacity = platform::kMaxPathBytes;

// Result codes of the directory services (0 is success).
constexpr int kDirNotADirectory = -1;     // the path does not exist or is not a folder
constexpr int kDirCannotList = -4;        // a folder cannot be listed, or the path is refused
constexpr int kDirStoppedByCallback = -5; // a file callback ended the walk (a copy failed)
constexpr int kDirCannotDeleteFile = -6;
constexpr int kDirCannotRemoveFolder = -7;

// Makes the folder path and every missing folder above it. Returns non-zero
// when the last folder was made by this call; 0 for an empty or over-long
// path, when a folder cannot be made, or when the last folder exists already
// (nothing is changed then).
int CreateDirectoryPath(const char* path);

// Makes every folder of relativePath under base. Returns 1 when each exists
// as a folder or was made, else 0. relativePath must be non-empty and must not
// start with a separator; base must be an existing folder; both, and the
// combined path, must be shorter than 260 bytes. Two separators in a row end
// the path there.
int CreateSubdirectories(const char* base, const char* relativePath);

// The full path of an existing folder, with a trailing '/', into output
// (outputSize bytes). 0, or kDirNotADirectory when path is not an existing
// folder or its full path does not fit.
int FullDirectoryPath(const char* path, char* output, int32_t outputSize);
