// Paths beside the executable.
#include "core/exe_path.h"

#include "platform/file_system.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// Writes the executable's folder into buffer; false when it cannot be told or
// does not fit. The kernel gives an absolute path with '/' separators, and a
// Linux file name may hold ':' or '\\', so only the last '/' ends the folder.
bool ReadExeDirectory(char* buffer, int32_t size, int32_t* length)
{
    buffer[0] = 0;
    *length = 0;
    char path[platform::kMaxPathBytes];
    if (platform::ExecutablePath(path, sizeof path) == 0)
        return false;
    const char* slash = std::strrchr(path, '/');
    if (!slash || slash - path >= size)
        return false;
    *length = static_cast<int32_t>(slash - path);
    std::memcpy(buffer, path, static_cast<size_t>(*length));
    buffer[*length] = 0;
    return true;
}

// The executable's folder, read once. known tells a root folder ("") from a
// folder that could not be read.
struct EXE_DIRECTORY {
    char text[kExeDirectoryCapacity];
    int32_t length;
    bool known;
};

// Filled under a once-flag: two threads asking first both see the whole
// text, never one half written.
const EXE_DIRECTORY& ExeDirectory()
{
    static EXE_DIRECTORY directory;
    static std::once_flag once;
    std::call_once(once, [] {
        directory.known = ReadExeDirectory(directory.text, kExeDirectoryCapacity, &directory.length);
    });
    return directory;
}

} // namespace

int32_t GetExeDirectory(int32_t size, char* buffer)
{
    if (!buffer || size <= 0)
        return 0;
    int32_t length;
    ReadExeDirectory(buffer, size, &length);
    return length;
}

char* MakeExePathV(char* output, size_t outputSize, const char* format, va_list args)
{
    if (!output || outputSize == 0)
        return output;
    output[0] = 0;
    const EXE_DIRECTORY& directory = ExeDirectory();
    if (!directory.known || !format)
        return output;
    int prefix = std::snprintf(output, outputSize, "%s/", directory.text);
    if (prefix < 0 || static_cast<size_t>(prefix) >= outputSize) {
        output[0] = 0;
        return output;
    }
    int name = std::vsnprintf(output + prefix, outputSize - static_cast<size_t>(prefix), format, args);
    if (name < 0 || static_cast<size_t>(prefix) + static_cast<size_t>(name) >= outputSize)
        output[0] = 0;
    return output;
}

char* MakeExePath(char* output, size_t outputSize, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    MakeExePathV(output, outputSize, format, args);
    va_end(args);
    return output;
}
