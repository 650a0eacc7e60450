// Module files: an export reader on the file of an ELF64 shared library or
// program, and the search for the module of a process that exports
// "MemProcInfo".
//
// The reader works on the file on disk, mapped read-only, so that it serves
// modules of other processes as well as this one's. The file is outside
// input: every offset, size and name is checked against the file before it is
// read, and a truncated or malformed file gives no exports, never a crash.
// Addresses are relative to the module's base (where the file's first byte is
// loaded): base + relative address is the address in the running process.
#pragma once

#include "core/dyn_array.h"
#include "core/exports.h"
#include "platform/modules.h"

#include <cstdint>

struct MODULE_IMAGE {
    platform::MAPPED_FILE view; // the whole file; empty when it could not be mapped
    // Set once the file was found to be a readable ELF64 image; all of the
    // following are offsets into the view that have been checked against it.
    bool readable = false;
    uint64_t sectionTable = 0;
    uint32_t sectionCount = 0;
    uint64_t sectionNames = 0, sectionNamesSize = 0; // section-name strings; size 0 when absent
    uint64_t symbols = 0;                            // the dynamic symbol table
    uint32_t symbolCount = 0;
    uint64_t symbolNames = 0, symbolNamesSize = 0;
    uint64_t loadBase = 0; // address the file's first byte is linked at
    int32_t textSection = -1;
    uint32_t nextSymbol = 0; // symbols from here on are not yet in the cache
    DYN_ARRAY<EXPORT_ENTRY> exports;

    // Maps the file at path (MapFile); a file that cannot be read leaves the
    // image unreadable, and every look-up then gives nothing.
    explicit MODULE_IMAGE(const char* path);
    MODULE_IMAGE(const MODULE_IMAGE&) = delete;
    MODULE_IMAGE& operator=(const MODULE_IMAGE&) = delete;
    // Unmaps the file: the names of the cached exports point into it.
    ~MODULE_IMAGE();

    // Maps the file read-only and checks its headers; true when it is a
    // readable ELF64 image. Called once, by the constructor.
    bool MapFile(const char* path);

    // Index of the section with that name, or -1.
    int32_t FindSection(const char* name) const;

    // Reads exported symbols after the cached ones, appending each to the
    // cache, until one matches (by ordinal index when nameOrOrdinal is one, else
    // by nameId and name) and returns it. A null nameOrOrdinal caches every
    // export and returns null. An export is a defined global or weak function
    // or data object of default or protected visibility; its ordinal index is
    // its index in the dynamic symbol table.
    const EXPORT_ENTRY* ResolveExports(const char* nameOrOrdinal, uint32_t nameId);

    // Relative address of the export named nameOrOrdinal (or at that ordinal
    // index, MakeExportOrdinal); 0 when there is none. The cache answers first.
    uintptr_t GetProcAddress(const char* nameOrOrdinal);
};

// Relative address of the export "MemProcInfo" of the module file at path;
// 0 when it has none or cannot be read.
uintptr_t GetMemProcInfoOffset(const char* path);

// The module of a process (0 for the calling one) whose file exports
// "MemProcInfo", or null. In the calling process the module holding this code
// is checked last. A module found is kept for the process's life and answers
// later calls; a process without one is searched again next time.
const platform::PROCESS_MODULE* FindMemProcInfoModule(uint32_t processId);
