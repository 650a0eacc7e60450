// The translation service's answer under libFuzzer: any body gives the
// first translation's text or none, without a read or write outside a
// buffer; a translation taken into the cache is found there under its key
// and written into the cache file's text as it reads back.
#include "../fuzz_support.h"
#include "core/crc32.h"
#include "core/json_reader.h"
#include "services/translation/translator.h"

#include <cstdint>
#include <cstring>
#include <string>

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    std::string translation = "unchanged";
    if (!TranslationOfReply(reinterpret_cast<const char*>(data), size, &translation)) {
        Check(translation == "unchanged");
        return 0;
    }
    Check(translation.size() <= size);
    STRING_HASH_MAP cache;
    const uint32_t key = TRANSLATOR::MakeCacheKey("vote", "FR", "EN");
    const std::string keyText = TRANSLATOR::MakeKeyText("vote", "FR", "EN");
    const char* stored = cache.InsertPair(key, keyText.c_str(), static_cast<int32_t>(keyText.size()),
                                          translation.data(), static_cast<int32_t>(translation.size()));
    if (!stored)
        return 0;
    Check(std::strncmp(stored, translation.c_str(), translation.size()) == 0);
    Check(STRING_HASH_MAP::Find(cache.valueTexts, key) == stored);

    // The cache file's text reads back to the stored text (up to its first
    // NUL, where a C text ends).
    const std::string text = CacheFileText(cache);
    JSON_DOC doc(text.c_str(), text.size());
    Check(doc.result == 1);
    const JSON_NODE* member = JSON_NODE::FindChild(&doc.root, Crc32(keyText.c_str()));
    Check(member != nullptr && (member->flags & kJsonText) != 0);
    Check(std::strcmp(member->value.text.chars, stored) == 0);
    return 0;
}
