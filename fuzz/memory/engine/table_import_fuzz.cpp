// Table importers under libFuzzer: any file given to the word-value importer
// or to the comma-separated import is read into a fresh memory, or refused
// whole, within the table's limits and without a read or write outside a
// buffer.
//
// Input: byte 0 bit 0 picks the importer; the rest is the file.
#include "../../fuzz_support.h"
#include "memory/engine/table_import.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"

#include <cstdint>
#include <string>

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (256 << 10))
        return 0;
    const std::string path = fuzz_support::WriteScratch("table.csv", data + 1, size - 1);
    MEMORY memory;
    if (data[0] & 1) {
        MEMORY_LOCK lock(&memory);
        Check(ImportWordValueTable(&memory, path.c_str()) <= 1);
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    int32_t records = -1;
    const TABLE_IMPORT_RESULT checked = CheckImportTable(text.c_str(), &records);
    TABLE_IMPORT_JOB job;
    job.memory = &memory;
    job.path = path;
    {
        MEMORY_LOCK lock(&memory);
        memory.CreateConcept(nullptr, "attributeAction", 0, 1.0f);
        job.recordClass = memory.CreateConcept(nullptr, "Record", 0, 1.0f);
    }
    const TABLE_IMPORT_RESULT result = RunTableImport(&job);
    // A text without a NUL inside is read by both the same way.
    if (text.find('\0') == std::string::npos)
        Check(result == checked || result == TI_NO_CLASS);
    return 0;
}
