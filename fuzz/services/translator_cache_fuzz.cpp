// The translation cache under libFuzzer: any file in place of
// "Res/TranslatorCache.json" is read into pairs of texts or refused without
// a read or write outside a buffer; the file's text for what was read reads
// back into the same pairs, none lost, none added.
#include "../fuzz_support.h"
#include "core/bit_hash.h"
#include "services/translation/translator.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

using fuzz_support::Check;

namespace {

int32_t PairCount(const STRING_HASH_MAP& cache)
{
    int32_t count = 0;
    uint32_t* id = nullptr;
    uintptr_t* value = nullptr;
    while (cache.valueTexts.Next(&id, &value))
        count += STRING_HASH_MAP::Find(cache.keyTexts, *id) != nullptr;
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    fuzz_support::ClearScratch();
    const std::string path = fuzz_support::WriteScratch("TranslatorCache.json", data, size);
    TRANSLATOR read(path.c_str());
    const std::string text = CacheFileText(read.cache);
    const std::string again =
        fuzz_support::WriteScratch("again.json", reinterpret_cast<const uint8_t*>(text.data()), text.size());
    TRANSLATOR reread(again.c_str());

    Check(PairCount(reread.cache) == PairCount(read.cache));
    uint32_t* id = nullptr;
    uintptr_t* value = nullptr;
    while (read.cache.valueTexts.Next(&id, &value)) {
        const char* key = STRING_HASH_MAP::Find(read.cache.keyTexts, *id);
        if (!key)
            continue;
        const char* keyAgain = STRING_HASH_MAP::Find(reread.cache.keyTexts, *id);
        const char* valueAgain = STRING_HASH_MAP::Find(reread.cache.valueTexts, *id);
        Check(keyAgain && valueAgain);
        Check(std::strcmp(key, keyAgain) == 0);
        Check(std::strcmp(reinterpret_cast<const char*>(*value), valueAgain) == 0);
    }
    return 0;
}
