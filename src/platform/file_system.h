// Platform file system: the executable's path, path kinds, directory
// listings, and the file operations the core's file services are built on.
//
// Paths are byte strings with '/' separators, passed to the system as they
// are. Nothing here follows a symbolic link unless it says so, so that the
// core's tree operations can never be led out of the tree they were given.
#pragma once

#include <cstdint>
#include <cstdio>

namespace platform {

// Longest path the system accepts, terminating NUL included.
constexpr int32_t kMaxPathBytes = 4096;

// Writes the running executable's full path into buffer; returns its length,
// or 0 when the system cannot tell or the path does not fit in size bytes.
int32_t ExecutablePath(char* buffer, int32_t size);

enum class PATH_KIND : uint8_t {
    kMissing,   // absent, or cannot be examined
    kFile,      // a regular file
    kDirectory,
    kLink,      // a symbolic link (only when links are not followed)
    kOther,     // device, pipe, socket
};

// What path names. followLinks: a link is answered by what it points to.
PATH_KIND GetPathKind(const char* path, bool followLinks);

// True when path is a directory the calling process may create files in.
bool IsWritableDirectory(const char* path);

// Makes one directory (permissions as the process's umask allows); false when
// it exists already or cannot be made.
bool MakeDirectory(const char* path);

// Removes a file or a symbolic link (never what the link points to).
bool RemoveFile(const char* path);

// Removes an empty directory.
bool RemoveDirectory(const char* path);

// The absolute path with every link, "." and ".." resolved; false when the
// path does not exist or the result does not fit in size bytes.
bool FullPath(const char* path, char* output, int32_t size);

// One entry of a directory listing. Kinds are those of the entry itself: a
// symbolic link is never reported as a directory, whatever it points to.
struct DIRECTORY_ENTRY {
    char name[256]; // the entry's own name, no folder
    uint8_t isDirectory;
    uint8_t isLink;
    uint64_t size; // bytes, 0 for directories
};

struct DIRECTORY_LISTING;

// Opens a listing of the directory path; null when it cannot be listed. A
// symbolic link as the last component is refused, so that a folder swapped for
// a link between two steps of a walk is not entered.
DIRECTORY_LISTING* OpenDirectoryListing(const char* path);

// Next entry, "." and ".." included: 1 with *entry filled, 0 at the end of the
// listing, -1 when the listing failed.
int NextDirectoryEntry(DIRECTORY_LISTING* listing, DIRECTORY_ENTRY* entry);

void CloseDirectoryListing(DIRECTORY_LISTING* listing);

// Copies the regular file source (a link to one is followed) over target,
// which is created or truncated. False when any step fails.
bool CopyFile(const char* source, const char* target);

// Creates path as a new empty file that only the owner may read and write,
// atomically: 1 created, 0 the name is taken, -1 any other failure.
int CreateNewFile(const char* path);

// Writes size bytes as the whole of path, a file that only its owner may
// read and write: an existing file (or link) of that name is removed first,
// so that neither its mode nor a link can widen who reads the new one.
// False when any step fails.
bool WriteOwnerOnlyFile(const char* path, const void* data, size_t size);

// Writes the stream's buffers and asks the system to put the file on disk.
bool FlushFileToDisk(FILE* file);

// Moves source in place of target in one step, so that target is always
// either the old or the new file. Across file systems the content is first
// copied beside target and put in place from there. On success source is
// gone; on failure it stays and target is untouched.
bool ReplaceFile(const char* source, const char* target);

} // namespace platform
