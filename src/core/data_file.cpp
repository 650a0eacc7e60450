// Data files: regular files only, read whole with a size checked first.
#include "core/data_file.h"

#include "core/common_heap.h"
#include "core/file_trouble.h"
#include "core/log.h"
#include "platform/regular_file.h"
#include "platform/stream_size.h"

namespace {

// Sets the status on each path, and returns null exactly when it is not DATA_FILE_READ_OK. A path
// with neither a refused kind nor a failure text counts as missing, and nothing is logged for it
// here.
std::FILE* OpenChecked(const char* path, DATA_FILE_READ* status)
{
    platform::PATH_KIND kind = platform::PATH_KIND::kMissing;
    const char* failure = nullptr;
    std::FILE* file = platform::OpenRegularFileForReading(path, &kind, &failure);
    if (file) {
        *status = DATA_FILE_READ_OK;
        return file;
    }
    if (kind == platform::PATH_KIND::kOther || kind == platform::PATH_KIND::kDirectory) {
        LogPrintf("\"%s\" is not a regular file (%s): it is not read\n", path,
                  kind == platform::PATH_KIND::kDirectory ? "a folder" : "a pipe, a device or a socket");
        *status = DATA_FILE_NOT_REGULAR;
    } else if (failure) {
        ReportUnreadableFile(path, failure);
        *status = DATA_FILE_UNREADABLE;
    } else {
        *status = DATA_FILE_MISSING;
    }
    return nullptr;
}

} // namespace

// Null does not tell a missing file from a refused or unreadable one; the caller closes the
// stream.
std::FILE* OpenDataFile(const char* path)
{
    DATA_FILE_READ status;
    return OpenChecked(path, &status);
}

// The outputs stay null and 0 unless the whole read succeeds; the buffer then passes to the caller
// and comes from the common heap.
DATA_FILE_READ ReadDataFile(const char* path, size_t maxBytes, char** text, size_t* size)
{
    *text = nullptr;
    *size = 0;
    DATA_FILE_READ status;
    std::FILE* file = OpenChecked(path, &status);
    if (!file)
        return status;
    const int64_t length = platform::StreamFileSize(file);
    if (length < 0) {
        std::fclose(file);
        ReportUnreadableFile(path, "its size cannot be read");
        return DATA_FILE_UNREADABLE;
    }
    // Compared in 64 bits before the narrowing to size_t; a file of exactly maxBytes is accepted.
    if (static_cast<uint64_t>(length) > maxBytes) {
        std::fclose(file);
        return DATA_FILE_TOO_LARGE;
    }
    const size_t bytes = static_cast<size_t>(length);
    char* buffer = static_cast<char*>(CommonHeapAlloc(bytes + 1));
    if (!buffer) {
        std::fclose(file);
        return DATA_FILE_READ_FAILED;
    }
    // One byte more than the size: a file that grew since it was measured
    // is not read in part.
    const size_t read = std::fread(buffer, 1, bytes + 1, file);
    // Taken before fclose, after which the stream can no longer be asked.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    // For a measured size of 100, 101 bytes are requested: 101 read means growth, 99 a shrunken
    // file or a failed read.
    if (read != bytes) {
        CommonHeapFree(buffer);
        ReportUnreadableFile(path, failed ? "a read failed" : "it changed size while it was read");
        return DATA_FILE_UNREADABLE;
    }
    // The NUL takes the extra byte and is not counted in size, so an empty file gives an empty
    // string, not null.
    buffer[bytes] = 0;
    *text = buffer;
    *size = bytes;
    return DATA_FILE_READ_OK;
}
