// Temporary files: unique temporary file names, and a file written under a
// temporary name that replaces its target only once it is complete.
#pragma once

#include "platform/file_system.h"

#include <cstdint>
#include <cstdio>

// Size of the buffers that hold a temporary file's name: any path the
// system accepts.
constexpr int32_t kTempNameCapacity = platform::kMaxPathBytes;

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
//
// Without a given temporary name every save writes a private file of its own
// beside the final one ("<final name>.<8 hex digits>.tmp"), made new and held
// by this process while it is written: two saves of one file, in one process
// or in two, never write into the same temporary file, and the last complete
// save wins. A private temporary file that does not become the final file is
// removed; one left by a save that was killed is removed by the next save of
// the same final name.
struct TEMP_FILE {
    FILE* file = nullptr;
    char finalName[platform::kMaxPathBytes] = {}; // "" when the output is to be dropped
    const char* mode = nullptr;                   // not owned: a literal such as "wb"
    char tempName[kTempNameCapacity] = {};
    int32_t privateName = 0; // 1: tempName is this record's own file, removed unless committed
    int32_t ownerOnly = 0;   // set before Open: a private file readable and writable by its owner alone
    char failure[128] = {};  // why the last Open or Commit failed ("file name too long"); "" when none
    int32_t logsFailure = 1; // 0: the caller tells a failed save itself (with Failure()), the log line is its

    TEMP_FILE() = default;
    TEMP_FILE(const TEMP_FILE&) = delete;
    TEMP_FILE& operator=(const TEMP_FILE&) = delete;
    // An uncommitted file is closed; a private temporary file is removed, a
    // given one is left under its name.
    ~TEMP_FILE();

    // Why the last Open or Commit failed, as a short text for a log line or
    // a notice ("no space left on device"); "" when none did. Each failure
    // of a save is also logged with the final name, once per name and
    // reason, unless logsFailure is 0.
    const char* Failure() const { return failure; }

    // Opens the temporary file with mode: tempName when given (shorter than
    // kTempNameCapacity bytes, opened without waiting), else a new private
    // file beside finalName. Returns non-zero when it is open. Fails, changing
    // nothing, while another file is open or when a name is too long (a cut
    // name would be another file). The final file itself is never opened:
    // whatever stands under its name is replaced by the rename.
    int Open(const char* finalName, const char* mode, const char* tempName = nullptr);

    // Writes the file out to disk, closes it and renames it over the final
    // name. Returns 1, also when no file is open; 0 when a step failed: the
    // file is then closed, the final file is untouched, and the temporary
    // file stays when its name was given (a private one is removed). Without
    // a final name the temporary file is deleted.
    int Commit();
};

// Removes the private temporary files of finalName that no save holds any
// more (left by a save that was killed). The number removed. TEMP_FILE::Open
// runs it before each private save.
int32_t RemoveAbandonedTempFiles(const char* finalName);
