// TRANSLATOR: requests, answers and the cache file.
//
// Index of this file:
// [SECTION] Cache keys
// [SECTION] Translation
// [SECTION] Cache file
#include "services/translation/translator.h"

#include "core/crc32.h"
#include "core/file_trouble.h"
#include "core/http/http_auth.h"
#include "core/json_reader.h"
#include "core/log.h"
#include "core/temp_file.h"
#include "core/text_encoding.h"
#include "platform/file_system.h"
#include "services/service_endpoints.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kTranslationsKey = 0xC6B7DA87u; // "translations"
constexpr uint32_t kTextKey = 0x3B8BA7C7u;         // "text"

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Cache keys
//-------------------------------------------------------------------------

uint32_t TRANSLATOR::MakeCacheKey(const char* text, const char* source, const char* target)
{
    uint32_t key = Crc32(text, -1, 0);
    key = Crc32("_", 1, key);
    key = Crc32(source, -1, key);
    key = Crc32("_", 1, key);
    return Crc32(target, -1, key);
}

std::string TRANSLATOR::MakeKeyText(const char* text, const char* source, const char* target)
{
    return std::string(text) + "_" + source + "_" + target;
}

//-------------------------------------------------------------------------
// [SECTION] Translation
//-------------------------------------------------------------------------

TRANSLATOR::TRANSLATOR(const char* path)
{
    if (path)
        cachePath = path;
    LoadCache();
}

TRANSLATOR::~TRANSLATOR()
{
    SaveCache();
    connection.Close();
}

namespace {

// A value of a query, percent-encoded (a blank as "%20").
std::string QueryValue(const std::string& text)
{
    std::string out(text.size() * 3 + 1, '\0');
    out.resize(static_cast<size_t>(PercentEncode(out.data(), text.c_str(), 1)));
    return out;
}

} // namespace

const char* TRANSLATOR::Translate(const char* text, const char* source, const char* target)
{
    if (!text || !source || !target)
        return nullptr;
    const uint32_t key = MakeCacheKey(text, source, target);
    if (const char* known = STRING_HASH_MAP::Find(cache.valueTexts, key))
        return known;
    if (HttpNowMs() < quietUntilMs)
        return nullptr;

    const SERVICE_ENDPOINT endpoint = TranslationEndpoint();
    if (endpoint.fault) {
        if (!missingUrlLogged)
            LogPrintf("%s; nothing is translated\n", EndpointFaultLine("Translation", endpoint).c_str());
        missingUrlLogged = 1;
        return nullptr;
    }
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    const int32_t utf8Length = AnsiToUtf8(text, length, nullptr);
    if (utf8Length > kMaxTextBytes)
        return nullptr;
    std::vector<char> utf8(static_cast<size_t>(utf8Length) + 1);
    AnsiToUtf8(text, length, utf8.data());
    utf8[static_cast<size_t>(utf8Length)] = 0;

    // The address holds the key: it is never logged. The service's keys
    // end in ":fx"; one given whole is sent as it is. Every value is
    // percent-encoded: a '&', '=' or blank in one would cut the query.
    const bool suffixed = endpoint.key.size() >= 3 && endpoint.key.compare(endpoint.key.size() - 3, 3, ":fx") == 0;
    url = endpoint.url + "/v2/translate?auth_key=" + QueryValue(endpoint.key + (suffixed ? "" : ":fx")) +
          "&text=" + QueryValue(utf8.data()) + "&target_lang=" + QueryValue(target) +
          "&source_lang=" + QueryValue(source);
    request.method = HTTP_GET;
    request.url = url.c_str();
    request.timeoutMs = endpoint.timeoutMs;
    request.deadlineMs = endpoint.timeoutMs;
    const int32_t got = HttpsGetKeepAlive(&request, &connection);
    request.url = "";

    const char* translation = nullptr;
    std::string translated;
    if (got >= 1 && TranslationOfReply(reinterpret_cast<const char*>(response.data), static_cast<size_t>(got), &translated)) {
        const std::string keyText = MakeKeyText(text, source, target);
        translation = cache.InsertPair(key, keyText.c_str(), static_cast<int32_t>(keyText.size()), translated.data(),
                                       static_cast<int32_t>(translated.size()));
    }
    if (!translation)
        quietUntilMs = HttpNowMs() + kFailurePauseMs;
    return translation;
}

bool TranslationOfReply(const char* body, size_t size, std::string* translation)
{
    JSON_DOC doc(JSON_DOC::kUtf8, body, size);
    const JSON_NODE* list = doc.result == 1 ? JSON_NODE::FindChild(&doc.root, kTranslationsKey) : nullptr;
    if (!list || !(list->flags & kJsonArray) || list->childCount < 1)
        return false;
    const JSON_NODE* node = JSON_NODE::FindChild(JSON_NODE::GetChildren(list).first, kTextKey);
    if (!node || !(node->flags & kJsonText))
        return false;
    translation->assign(node->value.text.chars, static_cast<size_t>(node->value.text.length));
    return true;
}

//-------------------------------------------------------------------------
// [SECTION] Cache file
//-------------------------------------------------------------------------

void AppendQuotedCacheText(std::string* out, const char* text)
{
    out->push_back('"');
    for (const char* p = text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        switch (c) {
        case '"': *out += "\\\""; break;
        case '\\': *out += "\\\\"; break;
        case '\n': *out += "\\n"; break;
        case '\r': *out += "\\r"; break;
        case '\t': *out += "\\t"; break;
        default:
            if (c < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04X", c);
                *out += escape;
            } else {
                out->push_back(static_cast<char>(c));
            }
        }
    }
    out->push_back('"');
}

std::string CacheFileText(const STRING_HASH_MAP& cache)
{
    std::string out = "{";
    int32_t written = 0;
    uint32_t* cursor = nullptr;
    uintptr_t* value = nullptr;
    while (cache.valueTexts.Next(&cursor, &value)) {
        const char* keyText = STRING_HASH_MAP::Find(cache.keyTexts, *cursor);
        if (!keyText)
            continue;
        if (written++)
            out += ",";
        out += "\r\n\t";
        AppendQuotedCacheText(&out, keyText);
        out += " : ";
        AppendQuotedCacheText(&out, reinterpret_cast<const char*>(*value));
    }
    return out + "\r\n}";
}

namespace {

// The end of the quoted text that starts at text[at] (its closing quote's
// index), or 0 when the text ends inside it.
size_t QuotedEnd(const char* text, size_t size, size_t at)
{
    const char quote = text[at];
    for (size_t i = at + 1; i < size; ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == quote)
            return i;
    }
    return 0;
}

size_t SkipBlanks(const char* text, size_t size, size_t at)
{
    while (at < size && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n'))
        ++at;
    return at;
}

// The entries of a cache that does not parse, read one by one from its
// start ({"key" : "text", ...}) up to the first that is cut or damaged: each
// complete entry is parsed alone, so that its escapes read as in a whole file.
int32_t ReadCacheEntries(STRING_HASH_MAP* cache, const char* text, size_t size)
{
    int32_t read = 0;
    size_t at = SkipBlanks(text, size, 0);
    if (at >= size || text[at] != '{')
        return 0;
    ++at;
    for (;;) {
        at = SkipBlanks(text, size, at);
        if (at < size && text[at] == ',')
            at = SkipBlanks(text, size, at + 1);
        if (at >= size || (text[at] != '"' && text[at] != '\''))
            return read;
        const size_t start = at;
        const size_t keyEnd = QuotedEnd(text, size, at);
        if (!keyEnd)
            return read;
        at = SkipBlanks(text, size, keyEnd + 1);
        if (at >= size || text[at] != ':')
            return read;
        at = SkipBlanks(text, size, at + 1);
        if (at >= size || (text[at] != '"' && text[at] != '\''))
            return read;
        const size_t valueEnd = QuotedEnd(text, size, at);
        if (!valueEnd)
            return read;
        at = valueEnd + 1;
        const std::string entry = "{" + std::string(text + start, valueEnd + 1 - start) + "}";
        JSON_DOC one(entry.data(), entry.size());
        const JSON_CHILDREN members = JSON_NODE::GetChildren(&one.root);
        if (one.result != 1 || members.count != 1 || !members.first->key || !(members.first->flags & kJsonText))
            return read;
        const JSON_NODE& member = *members.first;
        const int32_t keyLength = static_cast<int32_t>(std::strlen(member.key));
        cache->InsertPair(Crc32(member.key, keyLength, 0), member.key, keyLength, member.value.text.chars,
                          member.value.text.length);
        ++read;
    }
}

} // namespace

void TRANSLATOR::LoadCache()
{
    // The reader tells a file that is there but cannot be read (and holds
    // it from the save), and a pipe or a folder in its place.
    if (cachePath.empty())
        return;
    // Thousands of labels take a few hundred kilobytes.
    constexpr size_t kCacheMaxBytes = 64u << 20;
    JSON_DOC doc;
    doc.LoadAndParse(cachePath.c_str(), kCacheMaxBytes);
    if (!doc.text)
        return; // not read: told by the reader, and held from saves
    int32_t skipped = 0;
    if (doc.result != 1 || !(doc.root.flags & kJsonObject)) {
        cacheDamaged = 1;
        // What can be read is kept: the complete entries before the damage,
        // from the file's text as it is (the parse wrote into its copy).
        int32_t kept = 0;
        JSON_DOC raw;
        if (doc.result != 1 && raw.Load(cachePath.c_str(), kCacheMaxBytes))
            kept = ReadCacheEntries(&cache, raw.text, raw.textLength);
        TellFileTrouble("The translation cache \"%s\" is damaged (%s): %d complete entries are kept, and the file "
                        "is set aside before the next save",
                        cachePath.c_str(), doc.result == 1 ? "it holds no object" : "it does not parse", kept);
        return;
    }
    JSON_CHILDREN members = JSON_NODE::GetChildren(&doc.root);
    for (int32_t i = 0; i < members.count; ++i) {
        const JSON_NODE& member = members.first[i];
        if (!member.key || !(member.flags & kJsonText)) {
            ++skipped;
            continue;
        }
        const int32_t keyLength = static_cast<int32_t>(std::strlen(member.key));
        cache.InsertPair(Crc32(member.key, keyLength, 0), member.key, keyLength, member.value.text.chars,
                         member.value.text.length);
    }
    if (skipped > 0) {
        cacheDamaged = 1;
        TellFileTrouble("The translation cache \"%s\" is damaged (%d entries are no text): the others are kept, "
                        "and the file is set aside before the next save",
                        cachePath.c_str(), skipped);
    }
}

int TRANSLATOR::SaveCache()
{
    if (cachePath.empty())
        return 0;
    if (cacheDamaged) {
        char aside[platform::kMaxPathBytes + 64];
        if (!SetAsideDamagedFile(cachePath.c_str(), aside, sizeof aside))
            return 0; // the damaged file stays, and nothing replaces it
        cacheDamaged = 0;
    }
    const std::string text = CacheFileText(cache);
    TEMP_FILE file;
    int saved = file.Open(cachePath.c_str(), "wb");
    if (saved && std::fwrite(text.data(), 1, text.size(), file.file) != text.size()) {
        // A short write must not replace the old file: the temporary one goes.
        file.finalName[0] = 0;
        saved = 0;
    }
    saved = file.Commit() && saved;
    if (!saved && !saveFailureLogged) {
        LogPrintf("Translation cache \"%s\" could not be saved; the previous file is kept\n", cachePath.c_str());
        saveFailureLogged = 1;
    }
    return saved;
}
