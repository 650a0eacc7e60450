// Dialog scenario files under libFuzzer: any file in place of a scenario
// file loads into a fresh memory, or is refused, without a read or write
// outside a buffer; every situation loaded belongs to the scenario that
// lists it.
#include "../../fuzz_support.h"
#include "language/generation/dialog_scenario.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"

#include <cstdint>
#include <string>

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    const std::string path = fuzz_support::WriteScratch("scenarios.json", data, size);
    MEMORY memory;
    DIALOG::LoadScenarioFile(&memory, path.c_str());
    MEMORY_LOCK lock(&memory);
    TYPE_TABLE* scenarios = memory.GetTableFor(g_DialogScenarioType);
    for (int32_t i = 0; scenarios && i < scenarios->elements.count; ++i) {
        const auto* scenario = static_cast<const DIALOG::SCENARIO*>(scenarios->elements[i]);
        for (const DIALOG::SITUATION* situation : scenario->situations)
            Check(situation && situation->scenario == scenario);
    }
    return 0;
}
