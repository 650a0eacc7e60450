// Module files: the ELF64 export reader on good, truncated and corrupted
// files, and the search for the module that exports "MemProcInfo".
#include "core/module_image.h"

#include "file_test_folder.h"
#include "platform/modules.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <cstring>
#include <elf.h>
#include <filesystem>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The stand-in plug-ins are built beside the test program.
// Address of a symbol of the plug-in loaded into this process, and the base
// of the plug-in, as the loader sees them.
struct LOADED_SYMBOL {
    // Zero stands for a symbol that was not found; the callers assert on it before they use the
    // base.
    uintptr_t address = 0;
    uintptr_t base = 0;
};

// Asks the dynamic loader for the answer that the file reader is later measured against. The
// library is not closed here, so it stays mapped in this process, and the module search tests rely
// on that. If the symbol is missing, or no module contains its address, both fields stay 0.
LOADED_SYMBOL LoadedSymbol(const std::string& library, const char* name)
{
    LOADED_SYMBOL found;
    platform::LIBRARY* handle = platform::OpenLibrary(library.c_str());
    void* symbol = platform::FindLibrarySymbol(handle, name);
    platform::PROCESS_MODULE module;
    if (symbol && platform::ModuleOfAddress(symbol, &module)) {
        found.address = reinterpret_cast<uintptr_t>(symbol);
        found.base = module.base;
    }
    return found;
}

// Keeps the bytes of a real plug-in in memory together with the offset the loader gives for
// "MemProcInfo". The tests change copies of those bytes, write them to the temporary folder and
// compare what the reader finds with that offset.
class ModuleImage : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.Made());
        plugin_ = BesideTestProgram("TestMemoryGUI.so");
        good_ = ReadTestFile(plugin_);
        // Header() copies a full ELF header out of good_ without checking the length, so this
        // check has to come first.
        ASSERT_GT(good_.size(), sizeof(Elf64_Ehdr)) << plugin_;
        LOADED_SYMBOL info = LoadedSymbol(plugin_, "MemProcInfo");
        ASSERT_NE(info.address, 0u);
        // The load base differs from run to run, but the distance from it does not. A symbol at
        // base + 0x4020 must therefore be reported as 0x4020 from the file alone.
        expectedOffset_ = info.address - info.base;
    }

    Elf64_Ehdr Header() const
    {
        // Copied out instead of cast in place, because the character buffer gives no promise of
        // alignment for the structure.
        Elf64_Ehdr header;
        std::memcpy(&header, good_.data(), sizeof header);
        return header;
    }

    // Offset of the header of the first section of that type.
    size_t SectionHeaderOffset(uint32_t type) const
    {
        Elf64_Ehdr header = Header();
        for (size_t i = 0; i < header.e_shnum; ++i) {
            size_t at = header.e_shoff + i * sizeof(Elf64_Shdr);
            Elf64_Shdr section;
            std::memcpy(&section, good_.data() + at, sizeof section);
            if (section.sh_type == type)
                return at;
        }
        // Offset 0 holds the ELF header and so cannot be a section header, which leaves 0 free to
        // mean that no section has this type.
        return 0;
    }

    Elf64_Shdr SectionAt(size_t offset) const
    {
        Elf64_Shdr section;
        std::memcpy(&section, good_.data() + offset, sizeof section);
        return section;
    }

    uintptr_t OffsetOf(const std::string& bytes)
    {
        std::string path = folder_ / "module.so";
        WriteTestFile(path, bytes);
        return GetMemProcInfoOffset(path.c_str());
    }

    // Takes the bytes by value, so good_ stays intact for the next case. T sets how many bytes are
    // replaced: a plain integer literal would overwrite four bytes, which is why the narrow fields
    // name uint8_t or uint16_t explicitly.
    template <typename T>
    static std::string With(std::string bytes, size_t offset, T value)
    {
        std::memcpy(bytes.data() + offset, &value, sizeof value);
        return bytes;
    }

    SCOPED_TEST_FOLDER folder_;
    std::string plugin_;
    std::string good_;
    uintptr_t expectedOffset_ = 0;
};

TEST_F(ModuleImage, FindsExportsOfAGoodFile)
{
    EXPECT_EQ(GetMemProcInfoOffset(plugin_.c_str()), expectedOffset_);

    MODULE_IMAGE image(plugin_.c_str());
    ASSERT_TRUE(image.readable);
    LOADED_SYMBOL function = LoadedSymbol(plugin_, "GetMemoryUiObject");
    // GetProcAddress on an image returns an offset from the module base, not a callable address,
    // so the base is subtracted from the loader's address.
    EXPECT_EQ(image.GetProcAddress("GetMemoryUiObject"), function.address - function.base);
    EXPECT_EQ(image.GetProcAddress("TestPluginUnregisteredFunction"),
              LoadedSymbol(plugin_, "TestPluginUnregisteredFunction").address - function.base);
    EXPECT_EQ(image.GetProcAddress("NoSuchExport"), 0u);
    EXPECT_EQ(image.GetProcAddress(""), 0u);
    EXPECT_EQ(image.GetProcAddress(nullptr), 0u);

    // Flags: functions lie in ".text", the data does not.
    int32_t cached = image.exports.count;
    for (const EXPORT_ENTRY& entry : image.exports) {
        if (std::strcmp(entry.name, "GetMemoryUiObject") == 0) {
            // The mask picks out one bit, so other flags set on the entry do not affect the check.
            EXPECT_EQ(entry.flags & kExportInText, kExportInText);
        }
        if (std::strcmp(entry.name, "MemProcInfo") == 0) {
            EXPECT_EQ(entry.flags & kExportInText, 0u);
        }
    }
    EXPECT_EQ(image.GetProcAddress("GetMemoryUiObject"), function.address - function.base);
    EXPECT_EQ(image.exports.count, cached) << "a name looked up again comes from the cache";
}

TEST_F(ModuleImage, OrdinalIndexIsTheSymbolIndex)
{
    MODULE_IMAGE image(plugin_.c_str());
    // The lookup by name comes first because it puts the entry into image.exports, where the loop
    // below reads its symbol index.
    uintptr_t address = image.GetProcAddress("GetMemoryUiObject");
    ASSERT_NE(address, 0u);
    uint16_t ordinal = kNoExportOrdinal;
    for (const EXPORT_ENTRY& entry : image.exports)
        if (std::strcmp(entry.name, "GetMemoryUiObject") == 0)
            ordinal = entry.ordinalIndex;
    ASSERT_NE(ordinal, kNoExportOrdinal);
    // A second image starts without the entries of the first, so the ordinal has to be resolved
    // from the file and not from the earlier lookup by name.
    MODULE_IMAGE fresh(plugin_.c_str());
    EXPECT_EQ(fresh.GetProcAddress(MakeExportOrdinal(ordinal)), address);
    EXPECT_EQ(fresh.GetProcAddress(MakeExportOrdinal(0)), 0u) << "symbol 0 is never an export";
}

TEST_F(ModuleImage, FilesWithoutTheExport)
{
    std::string text = folder_ / "text.so";
    // Longer than the 64 bytes of an ELF64 header, so the file must be rejected for its content
    // and not for its size.
    WriteTestFile(text, "not a module at all, just text that is long enough to hold a header...........");
    std::string empty = folder_ / "empty.so";
    WriteTestFile(empty, "");
    struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"plug-in without it", BesideTestProgram("EmptyMemoryGUI.so")},
        {"text file", text},
        {"empty file", empty},
        {"missing file", folder_ / "missing.so"},
        {"a folder", folder_.Path()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetMemProcInfoOffset(c.path.c_str()), 0u) << c.name;

    MODULE_IMAGE program("/proc/self/exe");
    EXPECT_TRUE(program.readable) << "the test program is an ELF64 file too";
}

TEST_F(ModuleImage, TruncatedFilesGiveNothing)
{
    Elf64_Ehdr header = Header();
    // End of the section header table. The reader needs that table complete, so a cut before this
    // point must give 0.
    size_t tableEnd = header.e_shoff + size_t{header.e_shnum} * sizeof(Elf64_Shdr);
    ASSERT_LE(tableEnd, good_.size());
    // The short lengths sit on the edges of the header: 4 ends the magic, 16 ends the
    // identification bytes, and 63, 64 and 65 surround the full header size. The last three cut
    // before, inside and just short of the end of the section table.
    std::vector<size_t> lengths = {0, 1, 4, 5, 16, 63, 64, 65, header.e_shoff, header.e_shoff + 1, tableEnd - 1};
    // An odd step makes the cuts fall at changing alignments inside structures and tables, not
    // just on their borders.
    for (size_t length = 128; length < tableEnd; length += 509)
        lengths.push_back(length);
    for (size_t length : lengths)
        EXPECT_EQ(OffsetOf(good_.substr(0, length)), 0u) << "cut to " << length << " bytes";
    EXPECT_EQ(OffsetOf(good_.substr(0, tableEnd)), expectedOffset_) << "everything needed is still there";
}

TEST_F(ModuleImage, MalformedFieldsGiveNothing)
{
    size_t dynsym = SectionHeaderOffset(SHT_DYNSYM);
    ASSERT_NE(dynsym, 0u);
    Elf64_Shdr symbols = SectionAt(dynsym);
    // The sh_link field of the symbol table is the index of its string table section, so this is
    // the position of that section's header.
    size_t dynstr = Header().e_shoff + size_t{symbols.sh_link} * sizeof(Elf64_Shdr);
    Elf64_Shdr names = SectionAt(dynstr);
    // The "MemProcInfo" symbol record, to corrupt its name.
    size_t memProcInfoSymbol = 0;
    // The condition tests the end of the record, so a partial one at the end of the table is not
    // read.
    for (size_t at = symbols.sh_offset; at + sizeof(Elf64_Sym) <= symbols.sh_offset + symbols.sh_size;
         at += sizeof(Elf64_Sym)) {
        Elf64_Sym symbol;
        std::memcpy(&symbol, good_.data() + at, sizeof symbol);
        if (std::strcmp(good_.data() + names.sh_offset + symbol.st_name, "MemProcInfo") == 0)
            memProcInfoSymbol = at;
    }
    ASSERT_NE(memProcInfoSymbol, 0u);
    std::string unterminated = good_;
    // The last name of the string table runs to its end without a NUL: that
    // name is lost, the others are still found.
    const char* table = good_.data() + names.sh_offset;
    // Starts at the final NUL and steps back until the byte before is a NUL, which is the start of
    // the last name. For the table "\0ab\0cd\0" of 7 bytes it goes from 6 to 4, where "cd" begins.
    size_t last = names.sh_size - 1;
    while (last > 0 && table[last - 1] != 0)
        --last;
    // The linker decides which name comes last. Should it be "MemProcInfo" itself, that export is
    // the one lost and the expected result is 0.
    uintptr_t expectedUnterminated = std::strcmp(table + last, "MemProcInfo") == 0 ? 0 : expectedOffset_;
    std::memset(unterminated.data() + names.sh_offset + names.sh_size - 1, 'x', 1);

    // Close enough to the top of the range that adding a size wraps round: huge + 64 is 55. A
    // bounds check written as offset + size <= file size would accept it.
    const uint64_t huge = ~uint64_t{0} - 8;
    struct {
        const char* name;
        std::string bytes;
        uintptr_t expected;
    } cases[] = {
        {"bad magic", With<uint8_t>(good_, 1, 'X'), 0},
        {"32-bit class", With<uint8_t>(good_, EI_CLASS, ELFCLASS32), 0},
        {"big-endian data", With<uint8_t>(good_, EI_DATA, ELFDATA2MSB), 0},
        {"section table far past the end", With(good_, offsetof(Elf64_Ehdr, e_shoff), huge), 0},
        {"section table runs past the end",
         With(good_, offsetof(Elf64_Ehdr, e_shoff), uint64_t{good_.size() - 10}), 0},
        {"too many sections", With<uint16_t>(good_, offsetof(Elf64_Ehdr, e_shnum), 0xFFFF), 0},
        {"no sections", With<uint16_t>(good_, offsetof(Elf64_Ehdr, e_shnum), 0), 0},
        {"wrong section header size", With<uint16_t>(good_, offsetof(Elf64_Ehdr, e_shentsize), 40), 0},
        {"program headers past the end", With(good_, offsetof(Elf64_Ehdr, e_phoff), huge), 0},
        {"wrong program header size", With<uint16_t>(good_, offsetof(Elf64_Ehdr, e_phentsize), 32), 0},
        {"symbols past the end", With(good_, dynsym + offsetof(Elf64_Shdr, sh_offset), huge), 0},
        {"symbol table size wraps", With(good_, dynsym + offsetof(Elf64_Shdr, sh_size), huge), 0},
        {"wrong symbol size", With<uint64_t>(good_, dynsym + offsetof(Elf64_Shdr, sh_entsize), 16), 0},
        {"string table link out of range", With<uint32_t>(good_, dynsym + offsetof(Elf64_Shdr, sh_link), 999), 0},
        {"string table link to itself",
         With<uint32_t>(good_, dynsym + offsetof(Elf64_Shdr, sh_link),
                        static_cast<uint32_t>((dynsym - Header().e_shoff) / sizeof(Elf64_Shdr))),
         0},
        {"string table past the end", With(good_, dynstr + offsetof(Elf64_Shdr, sh_offset), huge), 0},
        {"string table size wraps", With(good_, dynstr + offsetof(Elf64_Shdr, sh_size), huge), 0},
        {"name index past the strings",
         With<uint32_t>(good_, memProcInfoSymbol + offsetof(Elf64_Sym, st_name), 0xFFFFFFF0u), 0},
        {"symbol undefined", With<uint16_t>(good_, memProcInfoSymbol + offsetof(Elf64_Sym, st_shndx), SHN_UNDEF), 0},
        {"symbol absolute", With<uint16_t>(good_, memProcInfoSymbol + offsetof(Elf64_Sym, st_shndx), SHN_ABS), 0},
        {"symbol local", With<uint8_t>(good_, memProcInfoSymbol + offsetof(Elf64_Sym, st_info),
                                       ELF64_ST_INFO(STB_LOCAL, STT_OBJECT)), 0},
        {"symbol hidden", With<uint8_t>(good_, memProcInfoSymbol + offsetof(Elf64_Sym, st_other), STV_HIDDEN), 0},
        // Not needed to find exports: the file stays readable.
        {"section names out of range", With<uint16_t>(good_, offsetof(Elf64_Ehdr, e_shstrndx), 0xFFFF),
         expectedOffset_},
        {"last name without its NUL", unterminated, expectedUnterminated},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OffsetOf(c.bytes), c.expected) << c.name;
}

TEST_F(ModuleImage, RandomCorruptionNeverReadsOutsideTheFile)
{
    // The seed is fixed and the standard defines the generator's sequence, so a failing round can
    // be repeated.
    std::mt19937 random(20240611u);
    Elf64_Ehdr header = Header();
    size_t dynsym = SectionHeaderOffset(SHT_DYNSYM);
    Elf64_Shdr symbols = SectionAt(dynsym);
    // Regions whose bytes steer the reader.
    struct {
        size_t start, size;
    } regions[] = {
        {0, sizeof(Elf64_Ehdr)},
        {header.e_shoff, size_t{header.e_shnum} * sizeof(Elf64_Shdr)},
        {symbols.sh_offset, symbols.sh_size},
        {header.e_phoff, size_t{header.e_phnum} * sizeof(Elf64_Phdr)},
    };
    std::string path = folder_ / "corrupt.so";
    for (int round = 0; round < 300; ++round) {
        std::string bytes = good_;
        int flips = 1 + static_cast<int>(random() % 8);
        for (int f = 0; f < flips; ++f) {
            // Every region is equally likely whatever its size, so the small ELF header is hit as
            // often as the much longer tables.
            const auto& region = regions[random() % std::size(regions)];
            bytes[region.start + random() % region.size] = static_cast<char>(random());
        }
        WriteTestFile(path, bytes);
        MODULE_IMAGE image(path.c_str());
        // Corrupted files may yield few entries or none. The round is about the bounds of what is
        // returned, so no count is expected.
        image.ResolveExports(nullptr, 0);
        // Whatever was read must lie inside the mapped file, NUL included.
        const char* begin = reinterpret_cast<const char*>(image.view.data);
        for (const EXPORT_ENTRY& entry : image.exports) {
            ASSERT_GE(entry.name, begin) << "round " << round;
            // Strictly less, because the address tested is that of the terminating NUL, which must
            // itself lie inside the mapping.
            ASSERT_LT(entry.name + std::strlen(entry.name), begin + image.view.size) << "round " << round;
        }
    }
}

class MemProcInfoModule : public testing::Test {
protected:
    void SetUp() override
    {
        plugin_ = BesideTestProgram("TestMemoryGUI.so");
        // Loaded into this process: from now on it is the module that exports
        // "MemProcInfo" (the test program exports none of its own).
        symbol_ = LoadedSymbol(plugin_, "MemProcInfo");
        ASSERT_NE(symbol_.address, 0u);
    }

    std::string plugin_;
    LOADED_SYMBOL symbol_;
};

TEST_F(MemProcInfoModule, FoundInThisProcessAndKept)
{
    const platform::PROCESS_MODULE* module = FindMemProcInfoModule(0);
    ASSERT_NE(module, nullptr);
    // Both paths are made canonical first, since the module list and the test may spell the same
    // file differently, for example through a symbolic link.
    EXPECT_EQ(std::filesystem::canonical(module->path), std::filesystem::canonical(plugin_));
    EXPECT_EQ(module->base, symbol_.base);
    // Combines both halves: the base from the running process plus the offset read from the file
    // must give the address the loader reported.
    EXPECT_EQ(module->base + GetMemProcInfoOffset(module->path), symbol_.address);
    // Compares pointers, not contents, so the second call has to return the very same record.
    EXPECT_EQ(FindMemProcInfoModule(0), module) << "answered from the cache";
    EXPECT_EQ(FindMemProcInfoModule(static_cast<uint32_t>(getpid())), module) << "own id is this process";
}

TEST_F(MemProcInfoModule, FoundInAnotherProcess)
{
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The copy holds the same modules at the same addresses; it waits to be
        // ended, and ends by itself if nobody does.
        sleep(20);
        // Ends the copy without running exit handlers or the rest of the test program a second
        // time.
        _exit(0);
    }
    const platform::PROCESS_MODULE* module = FindMemProcInfoModule(static_cast<uint32_t>(child));
    // The search needs a living process, so the child is ended only after it. Both this and the
    // wait come before the assertions, because a fatal failure returns at once and would leave the
    // child behind.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(std::filesystem::canonical(module->path), std::filesystem::canonical(plugin_));
    EXPECT_EQ(module->base + GetMemProcInfoOffset(module->path), symbol_.address);
}

TEST_F(MemProcInfoModule, NoSuchProcess)
{
    // The id lies far above the highest process id Linux hands out, 4194304, so it cannot belong
    // to a running process.
    EXPECT_EQ(FindMemProcInfoModule(0x7FFFFFF0u), nullptr);
}

} // namespace
