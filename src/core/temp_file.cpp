// Temporary files.
#include "core/temp_file.h"

#include "core/file_helpers.h"
#include "core/file_trouble.h"
#include "core/log.h"
#include "platform/held_file.h"
#include "platform/regular_file.h"
#include "platform/thread.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace {

// Names tried by one call before it gives up.
constexpr int32_t kMaxTempNameTries = 32767;

// Numbers handed out to every caller of the process; atomic, so that two
// threads never try the same number (the file creation would keep them apart
// anyway).
std::atomic<uint32_t> g_tempNameCounter{0};

bool IsDirectoryPath(const char* path)
{
    return path && *path && platform::GetPathKind(path, true) == platform::PATH_KIND::kDirectory;
}

const char* ChooseTempFolder(const char* defaultFolder, char* stripped, int32_t strippedSize)
{
    const char* tmp = std::getenv("TMP");
    if (IsDirectoryPath(tmp))
        return tmp;
    if (tmp && StripQuotes(tmp, stripped, strippedSize) && IsDirectoryPath(stripped))
        return stripped;
    if (IsDirectoryPath(defaultFolder))
        return defaultFolder;
    // Only the administrator may make files in the root folder: for everybody
    // else the current folder is the last resort.
    if (platform::IsWritableDirectory("/"))
        return "/";
    return ".";
}

// Private temporary names: "<final name>.<8 hex digits>.tmp".
constexpr int32_t kPrivateSuffixDigits = 8;
constexpr const char* kPrivateSuffixEnd = ".tmp";
// Names a private save tries before it gives up (each taken name is another
// save's file, or a stale one).
constexpr int32_t kPrivateNameTries = 64;
// A temporary file changed less than this long ago may be one whose save has
// created it and not yet taken hold of it: it is left alone.
constexpr int32_t kAbandonedAgeSeconds = 2;

std::atomic<uint32_t> g_privateNameCounter{0};

// Eight hex digits that differ between the saves of every thread and process
// running at one time: the thread's system-wide id, a counter and the clock.
uint32_t PrivateNameNumber()
{
    const uint64_t clock = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    uint64_t x = clock ^ (static_cast<uint64_t>(platform::CurrentThreadId()) << 32) ^
                 (static_cast<uint64_t>(g_privateNameCounter.fetch_add(1, std::memory_order_relaxed)) * 0x9E3779B97F4A7C15ull);
    // A final mix, so that neighbouring counters give unrelated names.
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    return static_cast<uint32_t>(x);
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// True when entry is a private temporary name of the file called base.
bool IsPrivateTempName(const char* entry, const char* base, size_t baseLength)
{
    if (std::strncmp(entry, base, baseLength) != 0 || entry[baseLength] != '.')
        return false;
    const char* digits = entry + baseLength + 1;
    for (int32_t i = 0; i < kPrivateSuffixDigits; ++i)
        if (!IsHexDigit(digits[i]))
            return false;
    return std::strcmp(digits + kPrivateSuffixDigits, kPrivateSuffixEnd) == 0;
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
    char stripped[kTempNameCapacity];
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

int32_t RemoveAbandonedTempFiles(const char* finalName)
{
    if (!finalName || !*finalName)
        return 0;
    const char* slash = std::strrchr(finalName, '/');
    const char* base = slash ? slash + 1 : finalName;
    const size_t baseLength = std::strlen(base);
    if (baseLength == 0)
        return 0;
    char folder[platform::kMaxPathBytes];
    if (slash) {
        const size_t folderLength = slash == finalName ? 1 : static_cast<size_t>(slash - finalName);
        if (folderLength >= sizeof folder)
            return 0;
        std::memcpy(folder, finalName, folderLength);
        folder[folderLength] = 0;
    } else {
        std::memcpy(folder, ".", 2);
    }
    platform::DIRECTORY_LISTING* listing = platform::OpenDirectoryListing(folder);
    if (!listing)
        return 0;
    int32_t removed = 0;
    platform::DIRECTORY_ENTRY entry;
    char path[platform::kMaxPathBytes];
    while (platform::NextDirectoryEntry(listing, &entry) == 1) {
        if (entry.isDirectory || entry.isLink || !IsPrivateTempName(entry.name, base, baseLength))
            continue;
        const int length = std::snprintf(path, sizeof path, "%s/%s", folder, entry.name);
        if (length > 0 && length < static_cast<int>(sizeof path) &&
            platform::RemoveAbandonedFile(path, kAbandonedAgeSeconds))
            ++removed;
    }
    platform::CloseDirectoryListing(listing);
    return removed;
}

TEMP_FILE::~TEMP_FILE()
{
    if (!file)
        return;
    std::fclose(file);
    file = nullptr;
    // An abandoned save: the final file stays as it was, and nothing of the
    // unfinished one is left behind.
    if (privateName)
        platform::RemoveFile(tempName);
}

namespace {

void SetFailure(char* failure, size_t size, const char* text)
{
    std::snprintf(failure, size, "%s", text ? text : "");
}

// A save that fails is logged with its reason, once per file and reason: a
// file saved at every change of a window would otherwise fill the log.
void LogFailedSave(const char* finalName, const char* reason)
{
    if (!finalName || !finalName[0])
        return;
    static std::mutex lock;
    static std::set<std::string> told;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!told.insert(std::string(finalName) + '\n' + reason).second)
            return;
    }
    // The reason first: a line of the log is bounded, and a path may be
    // as long as the system allows.
    LogPrintf("Not saved (%s): \"%s\"\n", reason, finalName);
}

} // namespace

int TEMP_FILE::Open(const char* finalNameIn, const char* modeIn, const char* tempNameIn)
{
    if (file || !modeIn)
        return 0;
    failure[0] = 0;
    auto fail = [this, finalNameIn](const char* why, int error) {
        SetFailure(failure, sizeof failure, why ? why : platform::FileErrorText(error));
        if (logsFailure)
            LogFailedSave(finalNameIn, failure);
        errno = error;
        return 0;
    };
    char final[sizeof finalName];
    if (!CopyName(final, sizeof final, finalNameIn))
        return fail(nullptr, ENAMETOOLONG);
    // A file that exists but could not be read is never replaced by what
    // the program holds without it.
    if (final[0] && IsFileHeldFromSaves(final)) {
        if (IsFirstRefusedSave(final))
            LogPrintf("\"%s\" is not saved: it could not be read in this run and is kept as it is\n", final);
        SetFailure(failure, sizeof failure, "the file could not be read in this run: it is kept as it is");
        errno = EPERM;
        return 0;
    }
    char temp[kTempNameCapacity];
    FILE* opened = nullptr;
    if (tempNameIn) {
        if (!*tempNameIn)
            return fail(nullptr, ENOENT);
        if (!CopyName(temp, sizeof temp, tempNameIn))
            return fail(nullptr, ENAMETOOLONG);
        const char* why = nullptr;
        opened = platform::OpenFileForWriting(temp, modeIn, false, &why);
        if (!opened)
            return fail(why, errno);
    } else {
        if (!final[0])
            return fail(nullptr, ENOENT);
        // The name must fit whatever the number: checked once, before any
        // stale file is touched.
        const int length = std::snprintf(temp, sizeof temp, "%s.%0*x%s", final, kPrivateSuffixDigits, 0u,
                                         kPrivateSuffixEnd);
        if (length < 0 || length >= static_cast<int>(sizeof temp))
            return fail(nullptr, ENAMETOOLONG);
        RemoveAbandonedTempFiles(final);
        int error = 0;
        for (int32_t tries = 0; tries < kPrivateNameTries && !opened; ++tries) {
            const int written = std::snprintf(temp, sizeof temp, "%s.%0*x%s", final, kPrivateSuffixDigits,
                                              PrivateNameNumber(), kPrivateSuffixEnd);
            if (written != length)
                return fail(nullptr, ENAMETOOLONG);
            int taken = 0;
            errno = 0;
            opened = platform::CreateHeldFile(temp, modeIn, &taken, ownerOnly != 0);
            error = errno;
            if (!opened && !taken)
                break; // the folder refuses new files: no other name would do
        }
        if (!opened)
            return fail(nullptr, error ? error : EEXIST);
    }
    file = opened;
    mode = modeIn;
    privateName = tempNameIn ? 0 : 1;
    std::memcpy(finalName, final, sizeof finalName);
    std::memcpy(tempName, temp, sizeof tempName);
    return 1;
}

int TEMP_FILE::Commit()
{
    if (!file)
        return 1;
    failure[0] = 0;
    FILE* open = file;
    file = nullptr;
    if (!finalName[0]) {
        // The output is dropped: nothing needs to reach the disk.
        const bool closed = std::fclose(open) == 0;
        platform::RemoveFile(tempName);
        return closed ? 1 : 0;
    }
    errno = 0;
    const bool flushed = platform::FlushFileToDisk(open);
    // Renamed while still open (and held): no other save can take the file
    // for an abandoned one between the close and the rename.
    const bool replaced = flushed && platform::ReplaceFile(tempName, finalName);
    const int error = errno;
    // Once flushed to disk the close has nothing left to write: the file in
    // place is whole whatever it answers.
    std::fclose(open);
    if (replaced)
        return 1;
    SetFailure(failure, sizeof failure, platform::FileErrorText(error ? error : EIO));
    if (logsFailure)
        LogFailedSave(finalName, failure);
    if (privateName)
        platform::RemoveFile(tempName);
    errno = error;
    return 0;
}
