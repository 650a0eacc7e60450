// Module files: the ELF64 export reader and the "MemProcInfo" module search.
//
// Index of this file:
// [SECTION] ELF64 records
// [SECTION] MODULE_IMAGE
// [SECTION] MemProcInfo module search

#include "core/module_image.h"

#include "core/crc32.h"

#include <cstring>
#include <mutex>

namespace {

//-------------------------------------------------------------------------
// [SECTION] ELF64 records
//-------------------------------------------------------------------------

// The records of the ELF64 format as they lie in a little-endian file. They
// are always copied out of the view, never read in place: offsets in a file
// need not be aligned.
struct ELF_HEADER {
    // Bytes 0 to 3 are the magic, byte 4 the class and byte 5 the byte order; ReadLayout checks
    // these before it uses any other field.
    uint8_t ident[16];
    uint16_t type, machine;
    uint32_t version;
    // The two header fields are offsets in the file, whereas entry is a linked address.
    uint64_t entry, programHeaders, sectionHeaders;
    uint32_t flags;
    uint16_t headerSize, programHeaderSize, programHeaderCount;
    uint16_t sectionHeaderSize, sectionHeaderCount, sectionNameIndex;
};
struct ELF_PROGRAM_HEADER {
    uint32_t type, flags;
    // offset is where the segment lies in the file and address where it is linked; ReadLayout
    // takes their difference as the load base.
    uint64_t offset, address, physicalAddress, fileSize, memorySize, align;
};
struct ELF_SECTION_HEADER {
    uint32_t name, type;
    uint64_t flags, address, offset, size;
    // For a dynamic symbol table, link is the index of the section that holds its names.
    uint32_t link, info;
    uint64_t align, entrySize;
};
struct ELF_SYMBOL {
    // An offset into the string table, not an index of a name.
    uint32_t name;
    // info packs the binding in its high four bits and the type in its low four; the low two bits
    // of other are the visibility.
    uint8_t info, other;
    uint16_t section;
    uint64_t value, size;
};
// The records are filled by memcpy from the file, so padding between members would shift every
// later field.
static_assert(sizeof(ELF_HEADER) == 64 && sizeof(ELF_PROGRAM_HEADER) == 56 && sizeof(ELF_SECTION_HEADER) == 64 &&
              sizeof(ELF_SYMBOL) == 24, "ELF64 record sizes");

constexpr uint8_t kElfClass64 = 2;
constexpr uint8_t kElfLittleEndian = 1;
constexpr uint32_t kProgramLoad = 1;
constexpr uint32_t kSectionStrings = 3;
constexpr uint32_t kSectionNoBits = 8;
constexpr uint32_t kSectionDynamicSymbols = 11;
// A symbol with this section index is an import, defined in some other module.
constexpr uint16_t kSectionUndefined = 0;
constexpr uint16_t kSectionReservedFrom = 0xFF00; // absolute, common and escape indices
constexpr uint8_t kBindGlobal = 1, kBindWeak = 2, kBindUnique = 10;
constexpr uint8_t kTypeObject = 1, kTypeFunction = 2;
constexpr uint8_t kVisibilityDefault = 0, kVisibilityProtected = 3;

// True when [offset, offset + size) lies inside a file of fileSize bytes;
// safe against sums that wrap.
bool Fits(uint64_t offset, uint64_t size, uint64_t fileSize)
{
    // The subtraction cannot wrap once the first test holds. With offset 10, size 2^64 - 5 and a
    // file of 100 bytes, the plain sum would wrap to 5 and pass; here the size exceeds 90 and
    // fails.
    return offset <= fileSize && size <= fileSize - offset;
}

template <typename T>
bool ReadRecord(const platform::MAPPED_FILE& view, uint64_t offset, T* record)
{
    // On failure the record is left as it was, so a caller must test the result before reading it.
    if (!Fits(offset, sizeof(T), view.size))
        return false;
    std::memcpy(record, view.data + offset, sizeof(T));
    return true;
}

// The NUL-terminated text at index of the string table [table, table + size),
// or null when the index or the text runs outside it.
const char* StringAt(const platform::MAPPED_FILE& view, uint64_t table, uint64_t size, uint64_t index)
{
    // Only index is tested against the table; that the table itself lies in the file must have
    // been established by HasContent.
    if (size == 0 || index >= size)
        return nullptr;
    // The text is not copied: it points into the mapping and is valid only while the view is
    // mapped.
    const char* text = reinterpret_cast<const char*>(view.data + table + index);
    return std::memchr(text, 0, size - index) ? text : nullptr;
}

bool ReadSection(const MODULE_IMAGE& image, uint32_t index, ELF_SECTION_HEADER* section)
{
    // The index may come straight from the file, as a link or a name index, so it is held against
    // the section count first.
    return index < image.sectionCount &&
           ReadRecord(image.view, image.sectionTable + uint64_t{index} * sizeof(ELF_SECTION_HEADER), section);
}

// A section whose bytes lie in the file.
bool HasContent(const MODULE_IMAGE& image, const ELF_SECTION_HEADER& section)
{
    // A section without bits, such as .bss, has a size but no bytes in the file, so its range must
    // not be read.
    return section.type != kSectionNoBits && Fits(section.offset, section.size, image.view.size);
}

// Checks the headers and finds the tables; false leaves the image unreadable.
bool ReadLayout(MODULE_IMAGE* image)
{
    const platform::MAPPED_FILE& view = image->view;
    ELF_HEADER header;
    static const uint8_t kMagic[4] = {0x7F, 'E', 'L', 'F'};
    // The order matters: header is filled only when ReadRecord succeeds, and the later tests read
    // it.
    if (!ReadRecord(view, 0, &header) || std::memcmp(header.ident, kMagic, sizeof kMagic) != 0 ||
        header.ident[4] != kElfClass64 || header.ident[5] != kElfLittleEndian)
        return false;

    // Where the file's first byte is linked: the lowest loadable segment's
    // address less its file offset (0 for libraries and position-independent
    // programs).
    if (header.programHeaderCount > 0) {
        // The whole table is checked at once, which is why the loop can ignore the result of
        // ReadRecord.
        if (header.programHeaderSize != sizeof(ELF_PROGRAM_HEADER) ||
            !Fits(header.programHeaders, uint64_t{header.programHeaderCount} * sizeof(ELF_PROGRAM_HEADER), view.size))
            return false;
        bool found = false;
        uint64_t lowest = 0;
        for (uint32_t i = 0; i < header.programHeaderCount; ++i) {
            ELF_PROGRAM_HEADER segment;
            ReadRecord(view, header.programHeaders + uint64_t{i} * sizeof segment, &segment);
            // found is needed because 0 is a valid lowest address. With segments at 0x401000
            // (offset 0x1000) and 0x400000 (offset 0), the second wins and the base is 0x400000.
            if (segment.type == kProgramLoad && (!found || segment.address < lowest)) {
                found = true;
                lowest = segment.address;
                image->loadBase = segment.address - segment.offset;
            }
        }
    }

    if (header.sectionHeaderCount == 0)
        return false; // nothing to find the symbols with
    if (header.sectionHeaderSize != sizeof(ELF_SECTION_HEADER) ||
        !Fits(header.sectionHeaders, uint64_t{header.sectionHeaderCount} * sizeof(ELF_SECTION_HEADER), view.size))
        return false;
    image->sectionTable = header.sectionHeaders;
    image->sectionCount = header.sectionHeaderCount;

    ELF_SECTION_HEADER section;
    // Missing section names are no failure: exports resolve without them, and only finding
    // sections by name, here for the in-text flag, depends on them.
    if (ReadSection(*image, header.sectionNameIndex, &section) && section.type == kSectionStrings &&
        HasContent(*image, section)) {
        image->sectionNames = section.offset;
        image->sectionNamesSize = section.size;
    }

    // The first dynamic symbol table is the one used. If it or its string table is malformed the
    // image is refused, while a file with no such table still counts as read.
    for (uint32_t i = 0; i < image->sectionCount; ++i) {
        if (!ReadSection(*image, i, &section) || section.type != kSectionDynamicSymbols)
            continue;
        ELF_SECTION_HEADER names;
        if (section.entrySize != sizeof(ELF_SYMBOL) || !HasContent(*image, section) ||
            !ReadSection(*image, section.link, &names) || names.type != kSectionStrings || !HasContent(*image, names))
            return false;
        // Whole records only: 100 bytes hold 4 symbols of 24 bytes, and the 4 bytes left over are
        // ignored. The count is capped to fit its 32-bit field.
        uint64_t count = section.size / sizeof(ELF_SYMBOL);
        image->symbols = section.offset;
        image->symbolCount = count > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(count);
        image->symbolNames = names.offset;
        image->symbolNamesSize = names.size;
        break;
    }
    // This comes after the section names are set, as FindSection looks them up in the image.
    image->textSection = image->FindSection(".text");
    return true;
}

bool IsExport(const ELF_SYMBOL& symbol)
{
    // An info byte of 0x12 splits into binding 1 (global) and type 2 (function), which is
    // accepted. Local bindings, and hidden or internal visibility, are turned down.
    uint8_t binding = symbol.info >> 4;
    uint8_t type = symbol.info & 0xF;
    uint8_t visibility = symbol.other & 0x3;
    return symbol.section != kSectionUndefined && symbol.section < kSectionReservedFrom &&
           (binding == kBindGlobal || binding == kBindWeak || binding == kBindUnique) &&
           (type == kTypeObject || type == kTypeFunction) &&
           (visibility == kVisibilityDefault || visibility == kVisibilityProtected);
}

bool ImageEntryMatches(const EXPORT_ENTRY& entry, const char* nameOrOrdinal, uint32_t nameId)
{
    // The pointer may be an ordinal in disguise, so this test comes first: strcmp would read
    // memory at that small number. nameId is not used for ordinals.
    if (IsExportOrdinal(nameOrOrdinal))
        return entry.ordinalIndex == static_cast<uint16_t>(reinterpret_cast<uintptr_t>(nameOrOrdinal));
    // The CRC is a quick filter; the text comparison decides when two names share one.
    return entry.nameId == nameId && std::strcmp(entry.name, nameOrOrdinal) == 0;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] MODULE_IMAGE
//-------------------------------------------------------------------------

MODULE_IMAGE::MODULE_IMAGE(const char* path)
{
    // A constructor returns nothing, so the outcome is kept in readable, and lookups in an
    // unreadable image find nothing.
    MapFile(path);
}

bool MODULE_IMAGE::MapFile(const char* path)
{
    // The layout is read only from a mapped view. If the reading fails, the view stays mapped
    // until the destructor releases it.
    readable = platform::MapFileReadOnly(path, &view) && ReadLayout(this);
    return readable;
}

MODULE_IMAGE::~MODULE_IMAGE()
{
    // The entries' names point into the view, so neither an entry nor its name may be used after
    // this.
    exports.Free();
    platform::UnmapFile(&view);
}

int32_t MODULE_IMAGE::FindSection(const char* name) const
{
    if (!name || sectionNamesSize == 0)
        return -1;
    for (uint32_t i = 0; i < sectionCount; ++i) {
        ELF_SECTION_HEADER section;
        if (!ReadSection(*this, i, &section))
            return -1;
        // A section whose name cannot be read is passed over; the first one with a matching name
        // is returned.
        const char* sectionName = StringAt(view, sectionNames, sectionNamesSize, section.name);
        if (sectionName && std::strcmp(sectionName, name) == 0)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// Resolves lazily: nextSymbol persists between calls, so each call goes on where the last one
// stopped, appends the exports it passes and halts at a match. With a null nameOrOrdinal it
// resolves all that remain and returns null.
const EXPORT_ENTRY* MODULE_IMAGE::ResolveExports(const char* nameOrOrdinal, uint32_t nameId)
{
    if (!readable)
        return nullptr;
    for (; nextSymbol < symbolCount; ++nextSymbol) {
        ELF_SYMBOL symbol;
        // Later records lie further on and would not fit either, so the walk stops instead of
        // skipping this one.
        if (!ReadRecord(view, symbols + uint64_t{nextSymbol} * sizeof symbol, &symbol))
            break;
        const char* name = StringAt(view, symbolNames, symbolNamesSize, symbol.name);
        if (!IsExport(symbol) || !name || !*name)
            continue;
        EXPORT_ENTRY* entry = exports.Push();
        entry->name = name;
        // The ordinal is the symbol's index in the table; an index too large for an ordinal gets
        // the marker value, and that export is found by name.
        entry->ordinalIndex = nextSymbol <= kMaxExportOrdinal ? static_cast<uint16_t>(nextSymbol) : kNoExportOrdinal;
        // The address is relative to the load base, not a live pointer: a value of 0x401136 with
        // base 0x400000 gives 0x1136.
        entry->address = static_cast<uintptr_t>(symbol.value - loadBase);
        entry->nameId = Crc32(name);
        entry->flags = textSection >= 0 && symbol.section == static_cast<uint32_t>(textSection) ? kExportInText : 0;
        entry->kind = EXPORT_KIND::NONE;
        if (nameOrOrdinal && ImageEntryMatches(*entry, nameOrOrdinal, nameId)) {
            // Returning skips the loop's own increment; without this line the next call would
            // append the same symbol again.
            ++nextSymbol;
            return entry;
        }
    }
    return nullptr;
}

uintptr_t MODULE_IMAGE::GetProcAddress(const char* nameOrOrdinal)
{
    // The ordinal test guards nameOrOrdinal[0], which would otherwise dereference an ordinal. A
    // null or empty name gives 0.
    if (!nameOrOrdinal || (!IsExportOrdinal(nameOrOrdinal) && !nameOrOrdinal[0]))
        return 0;
    uint32_t nameId = IsExportOrdinal(nameOrOrdinal) ? 0 : Crc32(nameOrOrdinal);
    // Symbols already passed are found only in this list, since ResolveExports never goes back to
    // them.
    for (const EXPORT_ENTRY& entry : exports)
        if (ImageEntryMatches(entry, nameOrOrdinal, nameId))
            return entry.address;
    const EXPORT_ENTRY* found = ResolveExports(nameOrOrdinal, nameId);
    return found ? found->address : 0;
}

//-------------------------------------------------------------------------
// [SECTION] MemProcInfo module search
//-------------------------------------------------------------------------

uintptr_t GetMemProcInfoOffset(const char* path)
{
    // The file is mapped for this call only; the result is a plain number, so it outlives the
    // image.
    MODULE_IMAGE image(path);
    return image.GetProcAddress("MemProcInfo");
}

namespace {

// Modules listed per process, at most.
constexpr int32_t kMaxProcessModules = 300;

struct MEMPROCINFO_MODULE {
    uint32_t processId;
    platform::PROCESS_MODULE module;
};

// The modules found so far, one per process. Built on first use and never
// destroyed: the records handed out stay valid until the process ends.
struct MEMPROCINFO_CACHE {
    // Held for the whole search, file reading included, so two threads cannot add a record for the
    // same process.
    std::mutex lock;
    DYN_ARRAY<MEMPROCINFO_MODULE*> found;
};

MEMPROCINFO_CACHE& MemProcInfoCache()
{
    static MEMPROCINFO_CACHE* cache = new MEMPROCINFO_CACHE;
    return *cache;
}

const platform::PROCESS_MODULE* Remember(MEMPROCINFO_CACHE& cache, uint32_t processId,
                                         const platform::PROCESS_MODULE& module)
{
    // Each record is its own allocation and the array holds pointers, so growing the array leaves
    // the returned address valid. The caller must hold cache.lock.
    MEMPROCINFO_MODULE* record = new MEMPROCINFO_MODULE{processId, module};
    *cache.found.Push() = record;
    return &record->module;
}

} // namespace

const platform::PROCESS_MODULE* FindMemProcInfoModule(uint32_t processId)
{
    uint32_t self = platform::CurrentProcessId();
    // Done before the lookup, so that 0 and the process's own id share one record.
    if (processId == 0)
        processId = self;
    MEMPROCINFO_CACHE& cache = MemProcInfoCache();
    std::lock_guard<std::mutex> guard(cache.lock);
    // Only successes are remembered: after a null result the next call searches again and can find
    // a module loaded since.
    for (const MEMPROCINFO_MODULE* record : cache.found)
        if (record->processId == processId)
            return &record->module;

    platform::PROCESS_MODULE calling;
    // The address of this function identifies the module that contains this code. For another
    // process the call is not made, and calling is then never read.
    bool haveCalling = processId == self &&
                       platform::ModuleOfAddress(reinterpret_cast<const void*>(&FindMemProcInfoModule), &calling);
    DYN_ARRAY<platform::PROCESS_MODULE> modules(kMaxProcessModules);
    int32_t count = platform::ListProcessModules(processId, modules.data, kMaxProcessModules);
    for (int32_t i = 0; i < count; ++i) {
        const platform::PROCESS_MODULE& module = modules[i];
        // The calling module is left for last, so another module that exports the name takes
        // precedence.
        if (haveCalling && module.base == calling.base)
            continue;
        // Each candidate's file is mapped and searched in turn, and the first in list order wins.
        if (GetMemProcInfoOffset(module.path) != 0)
            return Remember(cache, processId, module);
    }
    // Reached when no other listed module has the export; for a foreign process haveCalling is
    // false and the answer is null.
    if (haveCalling && GetMemProcInfoOffset(calling.path) != 0)
        return Remember(cache, processId, calling);
    return nullptr;
}
