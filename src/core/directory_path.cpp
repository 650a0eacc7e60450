// Directory paths.
#include "core/directory_path.h"

#include <cstring>

namespace {

// The limit of the paths CreateSubdirectories accepts.
constexpr size_t kSubdirectoryPathLimit = 260;

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool IsDirectory(const char* path)
{
    return platform::GetPathKind(path, true) == platform::PATH_KIND::kDirectory;
}

// Makes path[0, length) (a writable copy with '/' separators), its missing
// parents first.
int CreateDirectoryPathIn(char* path, size_t length)
{
    // Works on the one buffer by cutting it at the last separator. For "a/b/c/", end is 5,
    // separator 4 and at 3, so the parent is "a/b".
    size_t end = length;
    while (end > 0 && path[end - 1] == '/')
        --end; // a trailing separator does not end a parent
    size_t separator = end;
    while (separator > 0 && path[separator - 1] != '/')
        --separator;
    // 0 means a single relative name and 1 a folder directly under "/"; neither has a parent to
    // make.
    if (separator > 1) {
        size_t at = separator - 1;
        path[at] = 0;
        // Starts at 1 because the recursive call returns 0 for a folder that exists already, so it
        // is made only for a missing parent.
        int parentMade = 1;
        if (platform::GetPathKind(path, true) == platform::PATH_KIND::kMissing)
            parentMade = CreateDirectoryPathIn(path, at);
        // Put back before the result is looked at, so the callers up the recursion get their path
        // whole again.
        path[at] = '/';
        if (!parentMade)
            return 0;
    }
    return platform::MakeDirectory(path) ? 1 : 0;
}

} // namespace

int CreateDirectoryPath(const char* path)
{
    if (!path || !*path)
        return 0;
    size_t length = std::strlen(path);
    // A length equal to the capacity is refused too: the loop below also copies the NUL.
    if (length >= static_cast<size_t>(kDirectoryPathCapacity))
        return 0;
    char buffer[kDirectoryPathCapacity];
    for (size_t i = 0; i <= length; ++i)
        buffer[i] = path[i] == '\\' ? '/' : path[i];
    return CreateDirectoryPathIn(buffer, length);
}

int CreateSubdirectories(const char* base, const char* relativePath)
{
    if (!base || !relativePath || !*relativePath || IsSeparator(relativePath[0]))
        return 0;
    size_t baseLength = std::strlen(base);
    size_t relativeLength = std::strlen(relativePath);
    if (baseLength >= kSubdirectoryPathLimit || relativeLength >= kSubdirectoryPathLimit || !IsDirectory(base))
        return 0;
    // The loop puts a '/' before each part, so the base gives up its own: "Res/" with "a/b" makes
    // "Res/a", then "Res/a/b".
    if (baseLength > 0 && IsSeparator(base[baseLength - 1]))
        --baseLength;
    if (baseLength + 1 + relativeLength >= kSubdirectoryPathLimit)
        return 0;

    char path[kSubdirectoryPathLimit];
    std::memcpy(path, base, baseLength);
    size_t length = baseLength;
    for (const char* part = relativePath; *part;) {
        const char* partEnd = part;
        while (*partEnd && !IsSeparator(*partEnd))
            ++partEnd;
        if (partEnd == part)
            return 1; // two separators in a row end the path
        path[length++] = '/';
        std::memcpy(path + length, part, static_cast<size_t>(partEnd - part));
        length += static_cast<size_t>(partEnd - part);
        path[length] = 0;
        // An existing folder is passed over and anything else in its place ends the call; folders
        // made for earlier parts stay.
        platform::PATH_KIND kind = platform::GetPathKind(path, true);
        if (kind == platform::PATH_KIND::kMissing ? !platform::MakeDirectory(path)
                                                  : kind != platform::PATH_KIND::kDirectory)
            return 0;
        part = *partEnd ? partEnd + 1 : partEnd;
    }
    return 1;
}

int FullDirectoryPath(const char* path, char* output, int32_t outputSize)
{
    if (!output || outputSize < 2)
        return kDirNotADirectory;
    // Emptied before path is read, so path must not point into output.
    output[0] = 0;
    // One byte is kept for the separator added at the end.
    if (!path || !IsDirectory(path) || !platform::FullPath(path, output, outputSize - 1)) {
        output[0] = 0;
        return kDirNotADirectory;
    }
    size_t length = std::strlen(output);
    // "/" already ends with its separator. Otherwise the byte held back from FullPath leaves room
    // for both the '/' and the NUL.
    if (output[length - 1] != '/') {
        output[length] = '/';
        output[length + 1] = 0;
    }
    return 0;
}
