// Platform held files: a new file that the creating process holds for as long
// as it keeps it open, and the removal of such a file once nobody holds it.
//
// A save writes under a private temporary name and renames the complete file
// into place. A save that is killed half-way leaves its temporary file behind;
// the next save removes it, and must tell it apart from the temporary file of
// a save still running in another process: the running one holds its file (an
// advisory lock the system drops when the process ends, however it ends).
#pragma once

#include <cstdint>
#include <cstdio>

namespace platform {

// Creates path as a new file, never opening one that exists, and holds it
// until the stream is closed. Permissions are those fopen gives a new file,
// or read and write for the owner alone when ownerOnly. mode is a write mode
// of fdopen ("wb", "w"). Null when it cannot be made; *nameTaken (optional)
// is then 1 when the name exists already, else 0.
std::FILE* CreateHeldFile(const char* path, const char* mode, int* nameTaken = nullptr, bool ownerOnly = false);

// Removes the regular file at path when no process holds it and it was last
// changed at least minAgeSeconds ago (the age covers the instant between a
// file's creation and its holding). A link, a folder or a pipe is left alone.
// True when removed.
bool RemoveAbandonedFile(const char* path, int32_t minAgeSeconds);

} // namespace platform
