// Directory trees: walk, delete, empty and copy.
//
// Index of this file:
// [SECTION] Path scratch
// [SECTION] Walk
// [SECTION] Delete and empty
// [SECTION] Copy

#include "core/directory_walk.h"

#include <cstdio>
#include <cstring>

namespace {

//-------------------------------------------------------------------------
// [SECTION] Path scratch
//-------------------------------------------------------------------------

// Appends name (and then separator, when not 0) to path[0, *length); false,
// with nothing changed, when it would not fit.
bool AppendToPath(char* path, size_t* length, const char* name, char separator)
{
    size_t nameLength = std::strlen(name);
    size_t extra = nameLength + (separator ? 1 : 0);
    if (*length + extra >= static_cast<size_t>(kDirectoryPathCapacity))
        return false;
    std::memcpy(path + *length, name, nameLength);
    if (separator)
        path[*length + nameLength] = separator;
    *length += extra;
    path[*length] = 0;
    return true;
}

bool IsDotEntry(const DIRECTORY_ENTRY& entry)
{
    return entry.name[0] == '.' && (entry.name[1] == 0 || (entry.name[1] == '.' && entry.name[2] == 0));
}

// A listing closed on every way out.
struct LISTING_GUARD {
    platform::DIRECTORY_LISTING* listing;
    explicit LISTING_GUARD(const char* path) : listing(platform::OpenDirectoryListing(path)) {}
    ~LISTING_GUARD() { platform::CloseDirectoryListing(listing); }
    LISTING_GUARD(const LISTING_GUARD&) = delete;
    LISTING_GUARD& operator=(const LISTING_GUARD&) = delete;
};

//-------------------------------------------------------------------------
// [SECTION] Walk
//-------------------------------------------------------------------------

// Walks the folder walker->path, whose relative part ends at length.
int WalkLevel(DIR_WALKER* walker, size_t length, int32_t depth)
{
    LISTING_GUARD listing(walker->path);
    if (!listing.listing)
        return kDirCannotList;
    const char* relative = walker->path + walker->rootLength;
    DIRECTORY_ENTRY entry;
    int next;
    while ((next = platform::NextDirectoryEntry(listing.listing, &entry)) == 1) {
        if (entry.isDirectory) {
            if (IsDotEntry(entry))
                continue;
            if (walker->directoryCallback &&
                walker->directoryCallback(walker, relative, &entry, walker->directoryUser))
                continue;
            size_t subLength = length;
            if (depth >= kMaxWalkDepth || !AppendToPath(walker->path, &subLength, entry.name, '/')) {
                ++walker->skippedFolders;
                continue;
            }
            int result = WalkLevel(walker, subLength, depth + 1);
            walker->path[length] = 0;
            if (result == kDirCannotList)
                ++walker->skippedFolders;
            else if (result != 0)
                return result;
        } else if (walker->fileCallback && !walker->fileCallback(walker, relative, &entry, walker->fileUser)) {
            return kDirStoppedByCallback;
        }
    }
    // A listing that fails before its end ends the walk.
    return next == 0 ? 0 : kDirCannotList;
}

int Walk(DIR_WALKER* walker, const char* folder)
{
    walker->skippedFolders = 0;
    int result = FullDirectoryPath(folder, walker->root, kDirectoryPathCapacity);
    if (result != 0)
        return result;
    std::memcpy(walker->path, walker->root, sizeof walker->path);
    walker->rootLength = static_cast<int32_t>(std::strlen(walker->root));
    return WalkLevel(walker, static_cast<size_t>(walker->rootLength), 0);
}

//-------------------------------------------------------------------------
// [SECTION] Delete and empty
//-------------------------------------------------------------------------

// Removes everything in the folder path[0, length) (which ends with '/').
int EmptyLevel(char* path, size_t length, int32_t depth)
{
    if (depth > kMaxWalkDepth)
        return kDirCannotList;
    LISTING_GUARD listing(path);
    if (!listing.listing)
        return kDirCannotList;
    DIRECTORY_ENTRY entry;
    int next;
    while ((next = platform::NextDirectoryEntry(listing.listing, &entry)) == 1) {
        if (IsDotEntry(entry))
            continue;
        size_t entryLength = length;
        // Entries are judged by themselves: a link is removed as a file, and
        // what it points to is never touched.
        if (entry.isDirectory) {
            if (!AppendToPath(path, &entryLength, entry.name, '/'))
                return kDirCannotList;
            int result = EmptyLevel(path, entryLength, depth + 1);
            if (result == 0 && !platform::RemoveDirectory(path))
                result = kDirCannotRemoveFolder;
            path[length] = 0;
            if (result != 0)
                return result;
        } else {
            if (!AppendToPath(path, &entryLength, entry.name, 0))
                return kDirCannotDeleteFile;
            bool removed = platform::RemoveFile(path);
            path[length] = 0;
            if (!removed)
                return kDirCannotDeleteFile;
        }
    }
    return next == 0 ? 0 : kDirCannotList;
}

int RemoveTree(const char* path, bool removeFolder)
{
    if (!path || std::strlen(path) < 5)
        return kDirCannotList;
    // The folder itself must not be a link: emptying it would empty a folder
    // elsewhere.
    char given[kDirectoryPathCapacity];
    size_t givenLength = std::strlen(path);
    if (givenLength >= sizeof given)
        return kDirNotADirectory;
    std::memcpy(given, path, givenLength + 1);
    while (givenLength > 1 && given[givenLength - 1] == '/')
        given[--givenLength] = 0;
    if (platform::GetPathKind(given, false) == platform::PATH_KIND::kLink)
        return kDirNotADirectory;

    char full[kDirectoryPathCapacity];
    int result = FullDirectoryPath(path, full, kDirectoryPathCapacity);
    if (result != 0)
        return result;
    size_t length = std::strlen(full);
    // "/./." passes the length check but names the root folder.
    if (length < 5)
        return kDirCannotList;
    result = EmptyLevel(full, length, 0);
    if (result == 0 && removeFolder && !platform::RemoveDirectory(full))
        result = kDirCannotRemoveFolder;
    return result;
}

//-------------------------------------------------------------------------
// [SECTION] Copy
//-------------------------------------------------------------------------

struct COPY_TARGET {
    char root[kDirectoryPathCapacity]; // full path of the target, ending with '/'
};

int CopyOneFile(DIR_WALKER* walker, const char* relativePath, const DIRECTORY_ENTRY* entry, void* user)
{
    const COPY_TARGET* target = static_cast<const COPY_TARGET*>(user);
    char source[kDirectoryPathCapacity];
    char destination[kDirectoryPathCapacity];
    int sourceLength = std::snprintf(source, sizeof source, "%s%s%s", walker->root, relativePath, entry->name);
    int folderLength = std::snprintf(destination, sizeof destination, "%s%s", target->root, relativePath);
    if (sourceLength < 0 || sourceLength >= static_cast<int>(sizeof source) || folderLength < 0 ||
        folderLength >= static_cast<int>(sizeof destination))
        return 0;
    CreateDirectoryPath(destination); // 0 also when it exists already
    size_t length = static_cast<size_t>(folderLength);
    if (!AppendToPath(destination, &length, entry->name, 0))
        return 0;
    return platform::CopyFile(source, destination) ? 1 : 0;
}

} // namespace

int WalkDirectory(const char* folder, DIR_WALK_CALLBACK fileCallback, void* fileUser,
                  DIR_WALK_CALLBACK directoryCallback, void* directoryUser)
{
    DIR_WALKER walker;
    walker.fileCallback = fileCallback;
    walker.fileUser = fileUser;
    walker.directoryCallback = directoryCallback;
    walker.directoryUser = directoryUser;
    return Walk(&walker, folder);
}

int DeleteDirectory(const char* path)
{
    return RemoveTree(path, true);
}

int EmptyDirectory(const char* path)
{
    return RemoveTree(path, false);
}

int CopyDirectory(const char* source, const char* target)
{
    if (!source || !target || std::strlen(source) < 5 || std::strlen(target) < 5)
        return kDirCannotList;
    DIR_WALKER walker;
    int result = FullDirectoryPath(source, walker.root, kDirectoryPathCapacity);
    if (result != 0)
        return result;
    COPY_TARGET copyTarget;
    CreateDirectoryPath(target);
    result = FullDirectoryPath(target, copyTarget.root, kDirectoryPathCapacity);
    if (result != 0)
        return result;
    // A target inside the source would be walked while it is being filled.
    if (std::strncmp(copyTarget.root, walker.root, std::strlen(walker.root)) == 0)
        return kDirCannotList;
    walker.fileCallback = CopyOneFile;
    walker.fileUser = &copyTarget;
    walker.directoryCallback = nullptr;
    walker.directoryUser = nullptr;
    result = Walk(&walker, source);
    // Every failure is reported, not only the walk's own end: a source folder
    // left out means files left uncopied.
    if (result == 0 && walker.skippedFolders > 0)
        result = kDirCannotList;
    return result;
}
