// Temporary files.
#include "core/temp_file.h"

#include "core/file_helpers.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

// Names tried by one call before it gives up.
constexpr int32_t kMaxTempNameTries = 32767;

// Numbers handed out to every caller of the process; atomic, so that two
// threads never try the same number (the file creation would keep them apart
// anyway).
std::atomic<uint32_t> g_tempNameCounter{0};

bool IsDirectory(const char* path)
{
    return path && *path && platform::GetPathKind(path, true) == platform::PATH_KIND::kDirectory;
}

const char* ChooseTempFolder(const char* defaultFolder, char* stripped, int32_t strippedSize)
{
    const char* tmp = std::getenv("TMP");
    if (IsDirectory(tmp))
        return tmp;
    if (tmp && StripQuotes(tmp, stripped, strippedSize) && IsDirectory(stripped))
        return stripped;
    if (IsDirectory(defaultFolder))
        return defaultFolder;
    // Only the administrator may make files in the root folder: for everybody
    // else the current folder is the last resort.
    if (platform::IsWritableDirectory("/"))
        return "/";
    return ".";
}

bool CopyName(char* output, size_t outputSize, const char* name)
{
    size_t length = name ? std::strlen(name) : 0;
    if (length >= outputSize)
        return false;
    if (length)
        std::memcpy(output, name, length);
    output[length] = 0;
    return true;
}

} // namespace

int MakeTempFileName(const char* defaultFolder, const char* prefix, char* output)
{
    if (!output)
        return 0;
    output[0] = 0;
    if (!prefix)
        prefix = "";
    char stripped[520];
    const char* folder = ChooseTempFolder(defaultFolder, stripped, sizeof stripped);
    size_t folderLength = std::strlen(folder);
    // 12: a separator, ten digits and the NUL.
    if (folderLength + std::strlen(prefix) + 12 > static_cast<size_t>(kTempNameCapacity))
        return 0;
    bool separated = folder[folderLength - 1] == '/' || folder[folderLength - 1] == '\\';
    for (int32_t tries = 0; tries < kMaxTempNameTries; ++tries) {
        uint32_t number = g_tempNameCounter.fetch_add(1, std::memory_order_relaxed) + 1;
        std::snprintf(output, kTempNameCapacity, "%s%s%s%u", folder, separated ? "" : "/", prefix, number);
        int created = platform::CreateNewFile(output);
        if (created == 1)
            return 1;
        if (created < 0)
            break; // the folder refuses new files: no other number would do
    }
    output[0] = 0;
    return 0;
}

TEMP_FILE::~TEMP_FILE()
{
    if (file)
        std::fclose(file);
}

int TEMP_FILE::Open(const char* finalNameIn, const char* modeIn, const char* tempNameIn)
{
    if (file || !modeIn)
        return 0;
    char temp[kTempNameCapacity];
    if (tempNameIn) {
        if (!*tempNameIn || !CopyName(temp, sizeof temp, tempNameIn))
            return 0;
    } else {
        int length = finalNameIn && *finalNameIn ? std::snprintf(temp, sizeof temp, "%s.tmp", finalNameIn) : -1;
        if (length < 0 || length >= static_cast<int>(sizeof temp))
            return 0;
    }
    char final[sizeof finalName];
    if (!CopyName(final, sizeof final, finalNameIn))
        return 0;
    FILE* opened = std::fopen(temp, modeIn);
    if (!opened)
        return 0;
    file = opened;
    mode = modeIn;
    std::memcpy(finalName, final, sizeof finalName);
    std::memcpy(tempName, temp, sizeof tempName);
    return 1;
}

int TEMP_FILE::Commit()
{
    if (!file)
        return 1;
    FILE* open = file;
    file = nullptr;
    if (!finalName[0]) {
        // The output is dropped: nothing needs to reach the disk.
        if (std::fclose(open) != 0)
            return 0;
        platform::RemoveFile(tempName);
        return 1;
    }
    bool flushed = platform::FlushFileToDisk(open);
    if (std::fclose(open) != 0 || !flushed)
        return 0;
    return platform::ReplaceFile(tempName, finalName) ? 1 : 0;
}
