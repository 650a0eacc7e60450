// The verb conjugation self-test's reference file under libFuzzer: any file
// in place of "Res/VerbsTest.json" is read into records, or refused,
// without a read or write outside a buffer; each record's tense is one
// tense or none, and each record is tested.
#include "../fuzz_support.h"
#include "demos/test_records.h"
#include "demos/verb_test.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"

#include <bit>
#include <cstdint>
#include <string>

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    static MEMORY memory;
    const std::string path = fuzz_support::WriteScratch("VerbsTest.json", data, size);
    MEMORY_LOCK lock(&memory);
    DYN_ARRAY<CONJUGATION_TEST*> table;
    LoadVerbsTest(&table, &memory, path.c_str());
    for (CONJUGATION_TEST* record : table) {
        Check(std::popcount(record->tenseMask) <= 1);
        const char* forms[6];
        for (int32_t p = 0; p < 6; ++p)
            forms[p] = record->persons[p].c_str();
        TestConjugation(record->verb, record->tenseMask, forms);
        CONJUGATION_TEST::Release(record);
    }
    table.Free();
    return 0;
}
