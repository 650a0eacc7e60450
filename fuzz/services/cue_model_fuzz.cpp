// The cue model file under libFuzzer: any file in place of
// "Res/CueModel.json" loads into a fresh memory without a read or write
// outside a buffer, and a second load of the same file adds as many cue
// items and phrases as the first (the file, not the memory, says what a
// load creates).
#include "../fuzz_support.h"
#include "language/generation/hardcoded_phrases.h"
#include "memory/engine/structure/sentence_model.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "services/speech/cue_model.h"

#include <cstdint>
#include <string>

using fuzz_support::Check;

namespace {

int32_t Count(MEMORY* memory, TYPE_DESC* type)
{
    MEMORY_LOCK lock(memory);
    TYPE_TABLE* table = memory->GetTableFor(type);
    return table ? table->elements.count : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    const std::string path = fuzz_support::WriteScratch("CueModel.json", data, size);
    MEMORY memory;
    const int32_t models = Count(&memory, g_TalModelType);
    const int32_t phrases = Count(&memory, g_NlgHardcodeType);
    LoadCueModel(&memory, path.c_str());
    const int32_t firstModels = Count(&memory, g_TalModelType) - models;
    const int32_t firstPhrases = Count(&memory, g_NlgHardcodeType) - phrases;
    Check(firstModels >= 0 && firstPhrases >= 0);
    LoadCueModel(&memory, path.c_str());
    Check(Count(&memory, g_TalModelType) - models == 2 * firstModels);
    Check(Count(&memory, g_NlgHardcodeType) - phrases == 2 * firstPhrases);
    return 0;
}
