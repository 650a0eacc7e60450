// TRANSLATOR: translates short texts between two languages through the
// translation service (a GET of "/v2/translate" over HTTPS) and remembers
// every translation in a persistent cache, so that a text asked once is never
// sent again.
//
// The cache is two maps under one key, the CRC-32 of "<text>_<source>_<target>":
// the key text and the translation (STRING_HASH_MAP). It is read from its file
// when the translator is built and written through a temporary file by
// SaveCache (after each translated label, and when the translator ends). The
// file is one relaxed-JSON object of "<key text>" : "<translation>" members,
// texts escaped as JSON strings (\" \\ \n \r \t \u00XX), one per line:
//
//     {
//     	"chat_FR_EN" : "cat",
//     	"chien_FR_EN" : "dog"
//     }
//
// A dead service must not stall its callers, who ask under a lock while
// drawing: every wait of a request is bounded by the "Timeout" setting, and
// after a failed request the translator asks nothing for 30 s.
//
// No lock of its own: the label service serialises every use.
//
// Index of this file:
// [SECTION] Translator
// [SECTION] Cache file text
#pragma once

#include "core/dyn_array.h"
#include "core/http/http_request.h"
#include "core/string_hash_map.h"

#include <cstddef>
#include <cstdint>
#include <string>

//-------------------------------------------------------------------------
// [SECTION] Translator
//-------------------------------------------------------------------------

struct TRANSLATOR {
    // The pause after a failed request, and the longest text sent (in UTF-8 bytes).
    static constexpr int64_t kFailurePauseMs = 30000;
    static constexpr int32_t kMaxTextBytes = 4096;

    SSL_CONNECTION connection;      // kept open between requests
    std::string url;                // the last request's address
    DYN_ARRAY<uint8_t> response;    // the request's result buffer
    STRING_HASH_MAP cache;          // key text and translation per cache key
    HTTP_REQUEST request{&response};
    std::string cachePath;          // "" : no cache file
    int64_t quietUntilMs = 0;       // HttpNowMs() before which nothing is asked
    int32_t missingUrlLogged = 0;
    int32_t saveFailureLogged = 0;
    // 1 when the cache file held something the load could not take (told):
    // it is set aside before the next save replaces it.
    int32_t cacheDamaged = 0;

    // Reads the cache file at cachePath (null: no file).
    explicit TRANSLATOR(const char* cachePath);
    // Saves the cache; closes the connection.
    ~TRANSLATOR();
    TRANSLATOR(const TRANSLATOR&) = delete;
    TRANSLATOR& operator=(const TRANSLATOR&) = delete;

    // The translation of text (Windows-1252) from source to target (two-letter
    // codes of the service, "FR", "EN"), as the service gave it (UTF-8),
    // owned by the translator; null when the service is not set, paused after
    // a failure, or failed, and for a text longer than kMaxTextBytes in UTF-8.
    // A failure stores nothing.
    const char* Translate(const char* text, const char* source, const char* target);

    // Nothing happens without a cache path. LoadCache adds the file's entries;
    // SaveCache replaces the file whole, or keeps the old one when the new
    // one cannot be written (logged once); 1 when saved.
    void LoadCache();
    int SaveCache();

    static uint32_t MakeCacheKey(const char* text, const char* source, const char* target);
    static std::string MakeKeyText(const char* text, const char* source, const char* target);
};

// The text of the first translation of a reply's body
// ({"translations": [{"text": ...}, ...]}, UTF-8) into translation; false,
// translation unchanged, when the body has none.
bool TranslationOfReply(const char* body, size_t size, std::string* translation);

//-------------------------------------------------------------------------
// [SECTION] Cache file text
//-------------------------------------------------------------------------

// text between double quotes, escaped so that the relaxed reader gives it back.
void AppendQuotedCacheText(std::string* out, const char* text);
// The file's whole text for the cache's entries, in the translation map's slot order.
std::string CacheFileText(const STRING_HASH_MAP& cache);
