// Directory trees: a recursive walk with file and folder callbacks, and the
// delete, empty and copy operations on whole trees.
//
// A walk goes at most kMaxWalkDepth folder levels below its root: deeper
// folders are not entered (they count as folders that cannot be listed). A
// walk never enters a symbolic link: a link is handed to the file callback as
// an entry with isLink set, so that no tree operation can be led out of the
// tree it was given. Results are the codes of core/directory_path.h.
#pragma once

#include "core/directory_path.h"
#include "platform/file_system.h"

#include <cstdint>

using DIRECTORY_ENTRY = platform::DIRECTORY_ENTRY;

constexpr int32_t kMaxWalkDepth = 130;

struct DIR_WALKER;

// Receives the walker, the path of the entry's folder relative to the root
// ("" or ending with '/'), the entry and the callback's user value.
using DIR_WALK_CALLBACK = int (*)(DIR_WALKER* walker, const char* relativePath, const DIRECTORY_ENTRY* entry,
                                  void* user);

struct DIR_WALKER {
    char root[kDirectoryPathCapacity]; // full path of the walked folder, ending with '/'
    // File callback: returns non-zero to go on, 0 to end the walk.
    DIR_WALK_CALLBACK fileCallback;
    void* fileUser;
    // Folder callback (may be null): returns non-zero to leave that folder out
    // of the walk, 0 to enter it.
    DIR_WALK_CALLBACK directoryCallback;
    void* directoryUser;
    // Scratch of the walk: the root followed by the relative path of the
    // folder being listed; one buffer serves every level.
    char path[kDirectoryPathCapacity];
    int32_t rootLength;
    // Sub-folders that could not be listed or were too deep, and so were
    // left out of the walk.
    int32_t skippedFolders;
};

// Walks the tree under folder: every file (and link) goes to fileCallback,
// every folder but "." and ".." to directoryCallback and then, unless it says
// otherwise, is entered. Returns 0 when the walk went through,
// kDirCannotList when folder cannot be listed or its listing fails,
// kDirStoppedByCallback when the file callback ended it, or the error of
// FullDirectoryPath. A sub-folder that cannot be listed is left out.
int WalkDirectory(const char* folder, DIR_WALK_CALLBACK fileCallback, void* fileUser,
                  DIR_WALK_CALLBACK directoryCallback, void* directoryUser);

// Removes the folder path and everything in it. Refuses (kDirCannotList) a
// path shorter than 5 bytes, given or resolved; refuses (kDirNotADirectory) a
// path that is a symbolic link. Returns 0, kDirCannotList (a folder cannot be
// listed), kDirCannotDeleteFile, kDirCannotRemoveFolder or the error of
// FullDirectoryPath; it stops at the first failure.
int DeleteDirectory(const char* path);

// Removes everything in the folder path and keeps the folder; refusals and
// results as DeleteDirectory.
int EmptyDirectory(const char* path);

// Copies every file of the source tree into the target tree, making the
// folders it needs and overwriting files of the same name. Refuses
// (kDirCannotList) paths shorter than 5 bytes and a target inside the
// source. Returns 0 when every file was copied, kDirStoppedByCallback when a
// file could not be copied (the copy stops there), kDirCannotList when a
// source folder could not be listed, or the error of FullDirectoryPath.
int CopyDirectory(const char* source, const char* target);
