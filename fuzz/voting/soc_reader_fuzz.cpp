// The ".soc" preference data set under libFuzzer: any text builds an
// electorate within the reader's limits, or is refused whole and builds
// nothing.
//
// A few bytes may declare the reader's whole capacity (100,000 voters of 12
// options: 1.2 million grades), which this instrumented build makes in some
// 160 s (130 us a grade), far past the 10 s an input may take here. Texts
// are checked whole; those that declare more grades than kGradeBudget (about
// 2 s) are not built: building costs the same per grade at any size, and the
// load benchmark measures it up to the reader's maximum.
#include "../fuzz_support.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/static_types.h"
#include "voting/soc_dataset.h"

#include <cstdint>

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    constexpr int64_t kGradeBudget = 15000;
    SOC_DATASET_SIZE declared;
    const int32_t accepted = CheckSocDataset(reinterpret_cast<const char*>(data), size, &declared);
    Check(accepted == 0 || accepted == 1);
    if (accepted && declared.voters * declared.options > kGradeBudget)
        return 0;
    MEMORY memory;
    MEMORY_LOCK lock(&memory);
    CONCEPT* participant = memory.CreateConcept(nullptr, "Participant", 0, 1.0f);
    CONCEPT* option = memory.CreateConcept(nullptr, "VoteOption", 0, 1.0f);
    CONCEPT* grade = memory.CreateConcept(nullptr, "Finds best", 0, 1.0f);
    const int32_t concepts = memory.GetTableFor(StaticType(ST_CONCEPT))->elements.count;
    const int32_t parsed =
        ParseSocDataset(reinterpret_cast<const char*>(data), size, &memory, participant, option, grade);
    Check(parsed == accepted);
    const int32_t made = memory.GetTableFor(StaticType(ST_CONCEPT))->elements.count - concepts;
    // A refused text builds nothing; an accepted one at least its options.
    Check(parsed ? made > 0 : made == 0);
    return 0;
}
