// Helpers of the dump tests: a private folder per test, whole-file reads and
// writes, the dump of a memory as a string, and registered concepts and
// relations built without the creation checks.
#pragma once

#include "core/crc32.h"
#include "memory/engine/dump_format.h"
#include "memory/model/concept.h"
#include "memory/model/dump_values.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

// The dump text of the memory (empty configuration).
inline std::string DumpToString(MEMORY* memory, DUMP_CONFIG* config = nullptr)
{
    char* data = nullptr;
    size_t size = 0;
    std::FILE* stream = open_memstream(&data, &size);
    if (!stream)
        return "<no stream>";
    WriteDumpToFile(memory, stream, config ? config : GetProcessDumpConfig());
    std::fclose(stream);
    std::string text(data, size);
    std::free(data);
    return text;
}

inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "<missing>";
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void WriteWholeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A folder of its own for each test, removed with what it holds.
class DumpFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/brevanta-dump-XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        folder_ = made;
    }
    void TearDown() override
    {
        std::string command = "rm -rf '" + folder_ + "'";
        (void)std::system(command.c_str());
    }
    std::string Path(const char* name) const { return folder_ + "/" + name; }

    std::string folder_;
};

// A registered, named concept (the name after the id, so that its cluster
// gets a cluster id as a loaded one does).
inline CONCEPT* MakeConcept(MEMORY* memory, const char* name, uint32_t flags = 0, uint16_t level = 0)
{
    CONCEPT* c = CONCEPT::Create(memory);
    memory->GetTableFor(StaticType(ST_CONCEPT))->GetIdIndex()->Insert(c, &c->id, -1);
    if (name)
        c->SetName("%s", name);
    c->conceptFlags = flags;
    c->level = level;
    return c;
}

// A registered relation <s, l, t, p> made without the creation checks.
inline RELATION* MakeRelation(MEMORY* memory, CONCEPT* s, CONCEPT* l, CONCEPT* t, CONCEPT* p = nullptr,
                              float truth = 1.0f)
{
    RELATION_DATA_t record(s, l, t, p, truth, 0);
    RELATION* r = memory->NewRelation(record, 0x80);
    if (r)
        memory->GetTableFor(StaticType(ST_RELATION))->GetIdIndex()->Insert(r, &r->id, -1);
    return r;
}

// Entry end of relation a overrides the same end of relation b.
inline void MakeOverride(RELATION* a, RELATION* b, int32_t end)
{
    COMPLETE_RELATION* ea = a->FindEndEntry(end);
    COMPLETE_RELATION* eb = b->FindEndEntry(end);
    *ea->EditOverrideLists().overrides.Push() = eb;
    *eb->EditOverrideLists().overriddenBy.Push() = ea;
}

inline std::string Base91Text(uint64_t value)
{
    char buffer[16];
    FormatBase91(buffer, value);
    return buffer;
}
