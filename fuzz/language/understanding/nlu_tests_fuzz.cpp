// The NLU tests file under libFuzzer: any file in place of
// "Res/NLU_tests.json" loads into a fresh memory, or is refused, without a
// read or write outside a buffer.
#include "../../fuzz_support.h"
#include "language/understanding/nlu_tests_file.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"

#include <cstdint>
#include <string>

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    const std::string path = fuzz_support::WriteScratch("NLU_tests.json", data, size);
    TAL::SetTestsFilePath(path.c_str());
    TAL::ForgetLoadedTests();
    MEMORY memory;
    MEMORY_LOCK lock(&memory);
    TAL::LoadTests(&memory);
    Check(TAL::AreTestsLoaded());
    return 0;
}
