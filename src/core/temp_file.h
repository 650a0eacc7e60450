// Temporary files: unique temporary file names, and a file written under a
// temporary name that replaces its target only once it is complete.
#pragma once

#include "platform/file_system.h"

#include <cstdint>
#include <cstdio>

// Size of the buffers that hold a temporary file's name.
constexpr int32_t kTempNameCapacity = 260;

// Finds a free name folder/prefix<number> and reserves it by creating the file
// (empty, readable and writable by the owner only), so that no other thread or
// process can be handed the same name. The folder is the one named by the
// environment variable "TMP" when it exists (also once its double quotes are
// stripped), else defaultFolder when given and existing, else the root folder
// when files can be made there, else ".". The number comes from a
// process-wide counter. Returns 1 with the name in output (kTempNameCapacity
// bytes); 0 with output empty when the name would be too long, when 32,767
// numbers were taken, or when the folder refuses new files.
int MakeTempFileName(const char* defaultFolder, const char* prefix, char* output);

// A file written under a temporary name. Commit puts it in place of its final
// name in one step, so that the final file is always either the old one or
// the complete new one, even if the program stops half-way.
struct TEMP_FILE {
    FILE* file = nullptr;
    char finalName[platform::kMaxPathBytes] = {}; // "" when the output is to be dropped
    const char* mode = nullptr;                   // not owned: a literal such as "wb"
    char tempName[kTempNameCapacity] = {};

    TEMP_FILE() = default;
    TEMP_FILE(const TEMP_FILE&) = delete;
    TEMP_FILE& operator=(const TEMP_FILE&) = delete;
    // An uncommitted file is closed and left under its temporary name.
    ~TEMP_FILE();

    // Opens the temporary file with mode: tempName when given (shorter than
    // kTempNameCapacity bytes), else finalName followed by ".tmp". Returns
    // non-zero when it is open. Fails, changing nothing, while another file is
    // open or when a name is too long (a cut name would be another file).
    int Open(const char* finalName, const char* mode, const char* tempName = nullptr);

    // Writes the file out to disk, closes it and renames it over the final
    // name. Returns 1, also when no file is open; 0 when a step failed: the
    // file is then closed, the temporary file stays and the final file is
    // untouched. Without a final name the temporary file is deleted.
    int Commit();
};
