// Platform modules on mmap, the dynamic loader and /proc/<pid>/maps.
#include "platform/modules.h"

#include "platform/file_system.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A path needs room for its terminator too: 511 characters fit the 512-byte field, 512 are
// refused. The test comes before the copy, so a refused path leaves *module untouched.
bool CopyPath(const char* path, PROCESS_MODULE* module)
{
    size_t length = std::strlen(path);
    if (length == 0 || length >= sizeof module->path)
        return false;
    std::memcpy(module->path, path, length + 1);
    return true;
}

// Where the module's file offset 0 lies: its lowest loadable segment's
// address less that segment's file offset.
uintptr_t ModuleBase(const dl_phdr_info* info)
{
    const ElfW(Phdr)* lowest = nullptr;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)* header = &info->dlpi_phdr[i];
        if (header->p_type == PT_LOAD && (!lowest || header->p_vaddr < lowest->p_vaddr))
            lowest = header;
    }
    // For instance, dlpi_addr 0x7f0000000000 with a lowest segment at p_vaddr 0x3000 and p_offset
    // 0x1000 gives base 0x7f0000002000. Without a loadable segment the base is dlpi_addr itself.
    uintptr_t start = lowest ? static_cast<uintptr_t>(lowest->p_vaddr - lowest->p_offset) : 0;
    return static_cast<uintptr_t>(info->dlpi_addr) + start;
}

// State that ListProcessModules hands to AddLoadedModule through the void pointer of
// dl_iterate_phdr. programPath is filled before the walk starts.
struct LOADED_LIST {
    PROCESS_MODULE* modules;
    int32_t capacity;
    int32_t count;
    char programPath[kMaxPathBytes];
};

int AddLoadedModule(dl_phdr_info* info, size_t, void* raw)
{
    LOADED_LIST* list = static_cast<LOADED_LIST*>(raw);
    // A non-zero return ends the walk. Testing before the slot is taken keeps modules[count]
    // inside the caller's array.
    if (list->count >= list->capacity)
        return 1;
    // The loader names the program "" and the kernel's virtual library by a
    // bare name: neither is a file to read.
    const char* path = info->dlpi_name && info->dlpi_name[0] ? info->dlpi_name : list->programPath;
    PROCESS_MODULE* module = &list->modules[list->count];
    // count grows only once the path has been accepted, so a skipped module leaves its slot for
    // the next one.
    if (path[0] == '/' && CopyPath(path, module)) {
        module->base = ModuleBase(info);
        ++list->count;
    }
    return 0;
}

struct ADDRESS_SEARCH {
    uintptr_t address;
    PROCESS_MODULE* module;
    bool found;
};

int FindAddressModule(dl_phdr_info* info, size_t, void* raw)
{
    ADDRESS_SEARCH* search = static_cast<ADDRESS_SEARCH*>(raw);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)* header = &info->dlpi_phdr[i];
        if (header->p_type != PT_LOAD)
            continue;
        uintptr_t start = static_cast<uintptr_t>(info->dlpi_addr + header->p_vaddr);
        // One unsigned comparison checks both bounds. With start 0x1000 and p_memsz 0x200, address
        // 0x11FF gives 0x1FF and is inside, 0x1200 gives 0x200 and is outside, and 0xFFF wraps
        // round to a huge value. p_memsz also covers the zero-filled tail that the file does not
        // hold.
        if (search->address - start < header->p_memsz) {
            char programPath[kMaxPathBytes];
            const char* path = info->dlpi_name;
            if (!path || !path[0])
                path = ExecutablePath(programPath, sizeof programPath) > 0 ? programPath : "";
            if (!CopyPath(path, search->module))
                return 1; // the right module, but its path cannot be given
            search->module->base = ModuleBase(info);
            search->found = true;
            return 1;
        }
    }
    return 0;
}

// dl_iterate_phdr sees only the calling process, so another one is read from the text of its maps
// file. Failing to open it gives -1, which callers can tell from an empty list.
int32_t ListOtherProcessModules(uint32_t processId, PROCESS_MODULE* modules, int32_t capacity)
{
    char mapsPath[64];
    std::snprintf(mapsPath, sizeof mapsPath, "/proc/%" PRIu32 "/maps", processId);
    FILE* maps = std::fopen(mapsPath, "re");
    if (!maps)
        return -1;
    int32_t count = 0;
    char line[kMaxPathBytes + 256];
    while (count < capacity && std::fgets(line, sizeof line, maps)) {
        size_t length = std::strlen(line);
        // Without a newline before the end of the file, fgets has cut the line. Its remainder must
        // be consumed, or the next round would parse it as a mapping of its own.
        if (length > 0 && line[length - 1] != '\n' && !std::feof(maps)) {
            // Longer than any path the system accepts: skip the rest of it.
            int c;
            while ((c = std::fgetc(maps)) != EOF && c != '\n') {
            }
            continue;
        }
        if (length > 0 && line[length - 1] == '\n')
            line[--length] = 0;
        // start-end perms offset dev inode path
        uintptr_t start = 0, end = 0;
        unsigned long long offset = 0;
        int pathAt = 0;
        // Starred fields and %n do not count, so a full match returns 3. pathAt stays 0 if
        // matching stops before the inode has been read. The space before %n skips the padding, so
        // line + pathAt is the path's first character, or the terminator for an anonymous mapping.
        if (std::sscanf(line, "%" SCNxPTR "-%" SCNxPTR " %*4s %llx %*x:%*x %*u %n", &start, &end, &offset, &pathAt) < 3 ||
            pathAt <= 0)
            continue;
        const char* path = line + pathAt;
        // Only the mapping of a file's first byte starts a module; anonymous and
        // kernel mappings have no '/' path, and a deleted file cannot be read.
        static const char kDeleted[] = " (deleted)";
        // The suffix is 10 characters long; the length test keeps the pointer from starting before
        // a shorter path.
        size_t pathLength = std::strlen(path);
        if (offset != 0 || path[0] != '/' ||
            (pathLength >= sizeof kDeleted - 1 &&
             std::strcmp(path + pathLength - (sizeof kDeleted - 1), kDeleted) == 0))
            continue;
        // A file can have its first byte mapped more than once. The first line met keeps the entry
        // and its base.
        bool known = false;
        for (int32_t i = 0; i < count && !known; ++i)
            known = std::strcmp(modules[i].path, path) == 0;
        if (!known && CopyPath(path, &modules[count])) {
            modules[count].base = start;
            ++count;
        }
    }
    std::fclose(maps);
    return count;
}

} // namespace

bool MapFileReadOnly(const char* path, MAPPED_FILE* file)
{
    if (!file)
        return false;
    *file = MAPPED_FILE{};
    if (!path || !*path)
        return false;
    int fd;
    do
        fd = ::open(path, O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    struct stat st;
    // MAP_FAILED stands both for a file that was refused and for a failed mmap, so one test after
    // the close handles both. The size must be positive because mmap rejects a zero length.
    void* view = MAP_FAILED;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        view = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd); // the mapping keeps the file
    if (view == MAP_FAILED)
        return false;
    file->data = static_cast<const uint8_t*>(view);
    file->size = static_cast<size_t>(st.st_size);
    return true;
}

void UnmapFile(MAPPED_FILE* file)
{
    if (!file)
        return;
    // The reset that follows makes a second call on the same object harmless: data is then null
    // and munmap is skipped.
    if (file->data)
        ::munmap(const_cast<uint8_t*>(file->data), file->size);
    *file = MAPPED_FILE{};
}

uint32_t CurrentProcessId()
{
    return static_cast<uint32_t>(::getpid());
}

LIBRARY* OpenLibrary(const char* path)
{
    if (!path || !*path)
        return nullptr;
    return static_cast<LIBRARY*>(::dlopen(path, RTLD_NOW | RTLD_LOCAL));
}

// The null check on library matters: glibc's dlsym takes a null handle as RTLD_DEFAULT and would
// search the global scope instead of one library.
void* FindLibrarySymbol(LIBRARY* library, const char* name)
{
    if (!library || !name || !*name)
        return nullptr;
    return ::dlsym(library, name);
}

int32_t ListProcessModules(uint32_t processId, PROCESS_MODULE* modules, int32_t capacity)
{
    if (!modules || capacity <= 0)
        return 0;
    if (processId != 0 && processId != CurrentProcessId())
        return ListOtherProcessModules(processId, modules, capacity);
    LOADED_LIST list{modules, capacity, 0, {}};
    // With an empty programPath, AddLoadedModule finds no leading '/' for the program's own entry
    // and leaves it out; the libraries are still listed.
    if (ExecutablePath(list.programPath, sizeof list.programPath) == 0)
        list.programPath[0] = 0;
    ::dl_iterate_phdr(AddLoadedModule, &list);
    return list.count;
}

bool ModuleOfAddress(const void* address, PROCESS_MODULE* module)
{
    if (!address || !module)
        return false;
    // FindAddressModule writes straight into the caller's *module, and only on success, so a false
    // return leaves it unchanged.
    ADDRESS_SEARCH search{reinterpret_cast<uintptr_t>(address), module, false};
    ::dl_iterate_phdr(FindAddressModule, &search);
    return search.found;
}

namespace {

// found is kept apart from buildNumber so that a module without a build identifier still counts as
// found, with number 0.
struct BUILD_ID_SEARCH {
    uintptr_t address;
    uint32_t buildNumber;
    bool found;
};

bool HoldsAddress(const dl_phdr_info* info, uintptr_t address)
{
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)* header = &info->dlpi_phdr[i];
        const uintptr_t start = static_cast<uintptr_t>(info->dlpi_addr + header->p_vaddr);
        if (header->p_type == PT_LOAD && address - start < header->p_memsz)
            return true;
    }
    return false;
}

// The notes of the module's PT_NOTE segments, read in memory: the first
// GNU build identifier's first four bytes.
int FindBuildId(dl_phdr_info* info, size_t, void* raw)
{
    BUILD_ID_SEARCH* search = static_cast<BUILD_ID_SEARCH*>(raw);
    // Zero moves the walk on to the next module. Once the right one is reached, both later returns
    // are 1, since no other module can answer.
    if (!HoldsAddress(info, search->address))
        return 0;
    search->found = true;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)* header = &info->dlpi_phdr[i];
        if (header->p_type != PT_NOTE)
            continue;
        const uint8_t* note = reinterpret_cast<const uint8_t*>(info->dlpi_addr + header->p_vaddr);
        const uint8_t* end = note + header->p_memsz;
        while (note + sizeof(ElfW(Nhdr)) <= end) {
            ElfW(Nhdr) head;
            std::memcpy(&head, note, sizeof head);
            const uint8_t* name = note + sizeof head;
            // Name and descriptor are each padded to 4 bytes: a size of 5 takes 8, while 4 and 20
            // stay as they are. A 12-byte header with those last two sizes puts next 36 bytes
            // after note.
            const uint8_t* desc = name + ((head.n_namesz + 3u) & ~3u);
            const uint8_t* next = desc + ((head.n_descsz + 3u) & ~3u);
            // A note reaching past its segment ends the reading of that segment before its name or
            // descriptor is touched; the outer loop goes on to the next one.
            if (next > end || next <= note)
                break;
            // The name size of 4 includes the terminator, which memcmp compares as well. The
            // descriptor must hold the four bytes read below.
            if (head.n_type == NT_GNU_BUILD_ID && head.n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0 &&
                head.n_descsz >= 4) {
                // Descriptor bytes 12 34 56 78 (hex) give 0x78563412, whatever the machine's byte
                // order.
                search->buildNumber = static_cast<uint32_t>(desc[0]) | (static_cast<uint32_t>(desc[1]) << 8) |
                                      (static_cast<uint32_t>(desc[2]) << 16) | (static_cast<uint32_t>(desc[3]) << 24);
                return 1;
            }
            note = next;
        }
    }
    return 1;
}

} // namespace

bool ModuleBuildInfo(const void* address, MODULE_BUILD_INFO* info)
{
    if (!address || !info)
        return false;
    *info = MODULE_BUILD_INFO{0, 0};
    BUILD_ID_SEARCH search{reinterpret_cast<uintptr_t>(address), 0, false};
    ::dl_iterate_phdr(FindBuildId, &search);
    if (!search.found)
        return false;
    info->buildNumber = search.buildNumber;
    PROCESS_MODULE module;
    struct stat st;
    // The build identifier search keeps no path, so a second walk fetches it. If that or stat
    // fails, buildTime stays 0 and the call still succeeds.
    if (ModuleOfAddress(address, &module) && ::stat(module.path, &st) == 0)
        info->buildTime = static_cast<int64_t>(st.st_mtime);
    return true;
}

} // namespace platform
