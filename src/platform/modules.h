// Platform modules: read-only file mappings, shared libraries, and the list
// of modules loaded in this process or another one.
//
// A module's base is the address at which its file's first byte is (or
// would be) mapped; an address inside the module minus the base is the
// address relative to the module that the module's file records.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct MAPPED_FILE {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// Maps the whole file read-only; false (and *file empty) when it cannot be
// opened, is empty or is not a regular file.
bool MapFileReadOnly(const char* path, MAPPED_FILE* file);

// Unmaps a mapping made by MapFileReadOnly and empties *file.
void UnmapFile(MAPPED_FILE* file);

uint32_t CurrentProcessId();

struct LIBRARY;

// Loads the shared library at path (resolving all its symbols now); null when
// it cannot be loaded. Libraries stay loaded until the process ends.
LIBRARY* OpenLibrary(const char* path);

// Address of the library's exported symbol name, or null.
void* FindLibrarySymbol(LIBRARY* library, const char* name);

struct PROCESS_MODULE {
    uintptr_t base;
    char path[512];
};

// Lists the file-backed modules of a process (0 for the calling one) into
// modules; returns how many were written (at most capacity), or -1 when the
// process's modules cannot be read. Modules whose path does not fit in
// PROCESS_MODULE::path are left out, never cut.
int32_t ListProcessModules(uint32_t processId, PROCESS_MODULE* modules, int32_t capacity);

// The module of the calling process that holds address; false when none does.
bool ModuleOfAddress(const void* address, PROCESS_MODULE* module);

// When and which build the module of the calling process that holds address
// is: the first four bytes of its build identifier note (little-endian; 0
// when it has none) and its file's modification time (seconds since 1970;
// 0 when the file cannot be read). False when no module holds the address.
struct MODULE_BUILD_INFO {
    uint32_t buildNumber;
    int64_t buildTime;
};
bool ModuleBuildInfo(const void* address, MODULE_BUILD_INFO* info);

} // namespace platform
