// Settings of the remote services, read from "Res/Services.hjson".
//
// Index of this file:
// [SECTION] Store
// [SECTION] Loading
// [SECTION] Look-ups
#include "core/service_settings.h"

#include "core/exe_path.h"
#include "core/json_reader.h"
#include "core/log.h"
#include "platform/file_system.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

//-------------------------------------------------------------------------
// [SECTION] Store
//-------------------------------------------------------------------------

namespace {

// Keeps one process-wide map of setting names to texts behind a mutex. Loading parses the file
// into a map of its own and takes the lock only to swap it in, so a look-up sees either the old
// settings or the new ones, not a mix. The two functions that prepare names and addresses for
// display work on their argument alone and touch no shared state.
struct SETTINGS_STORE {
    std::mutex lock;
    std::map<std::string, std::string> values;
};

SETTINGS_STORE& Store()
{
    static SETTINGS_STORE store;
    return store;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Loading
//-------------------------------------------------------------------------

SERVICE_SETTINGS_RESULT LoadServiceSettings(const char* path)
{
    // Declared outside the branch because path may point into it until the function returns.
    char own[kExeDirectoryCapacity + 64];
    if (!path) {
        MakeExePath(own, "%s", kServiceSettingsFile);
        path = own;
    }
    std::map<std::string, std::string> values;
    SERVICE_SETTINGS_RESULT result = SERVICE_SETTINGS_ABSENT;
    const platform::PATH_KIND kind = platform::GetPathKind(path, true);
    if (kind != platform::PATH_KIND::kMissing) {
        JSON_DOC doc;
        if (kind == platform::PATH_KIND::kFile && doc.Load(path, kServiceSettingsMaxBytes))
            doc.Parse();
        // Something other than a file at this path, such as a directory, is not parsed and counts
        // as ignored, not absent.
        if (kind != platform::PATH_KIND::kFile || doc.result != 1 || !(doc.root.flags & kJsonObject)) {
            LogPrintf("Service settings \"%s\" ignored: not a readable object of relaxed JSON\n", path);
            result = SERVICE_SETTINGS_IGNORED;
        } else {
            result = SERVICE_SETTINGS_READ;
            JSON_CHILDREN keys = JSON_NODE::GetChildren(&doc.root);
            for (int32_t i = 0; i < keys.count; ++i) {
                const JSON_NODE& node = keys.first[i];
                if (!node.key)
                    continue;
                // The key is named, its value never: it may be a secret.
                if (!(node.flags & kJsonText)) {
                    LogPrintf("Service settings \"%s\": \"%s\" ignored: its value is not a text\n", path,
                              ShownSettingName(node.key).c_str());
                    continue;
                }
                // The explicit length keeps the value whole even with a NUL inside. A key that
                // comes again overwrites the earlier value.
                values[node.key] = std::string(node.value.text.chars, static_cast<size_t>(node.value.text.length));
            }
        }
    }
    SETTINGS_STORE& store = Store();
    std::lock_guard<std::mutex> guard(store.lock);
    // Reached with every result, so an absent or ignored file also drops the settings loaded
    // before. The old map is freed after the lock is released, since guard is destroyed before
    // values.
    store.values.swap(values);
    return result;
}

void ClearServiceSettings()
{
    SETTINGS_STORE& store = Store();
    std::lock_guard<std::mutex> guard(store.lock);
    store.values.clear();
}

//-------------------------------------------------------------------------
// [SECTION] Look-ups
//-------------------------------------------------------------------------

std::string GetServiceSetting(const char* key)
{
    if (!key)
        return std::string();
    SETTINGS_STORE& store = Store();
    std::lock_guard<std::mutex> guard(store.lock);
    auto found = store.values.find(key);
    // The copy is made while the lock is held, so a later load cannot change it. An unset key and
    // one set to an empty text look the same.
    return found == store.values.end() ? std::string() : found->second;
}

std::string ShownServiceAddress(const char* address)
{
    if (!address)
        return std::string();
    // Only a scheme's characters may come before "://": in
    // "user:password@host/a://b" it is not a scheme, and the user goes.
    const char* scheme = std::strstr(address, "://");
    // The first character must be a letter; clearing scheme also ends the loop.
    for (const char* c = address; scheme && c < scheme; ++c)
        if (!std::isalpha(static_cast<unsigned char>(*c)) &&
            (c == address || (!std::isdigit(static_cast<unsigned char>(*c)) && !std::strchr("+-.", *c))))
            scheme = nullptr;
    if (scheme == address)
        scheme = nullptr;
    const char* authority = scheme ? scheme + 3 : address;
    const size_t authorityLength = std::strcspn(authority, "/?#");
    std::string host(authority, authorityLength);
    // "user:password@host": only what follows the last '@' is the host.
    const size_t at = host.rfind('@');
    if (at != std::string::npos)
        host.erase(0, at + 1);
    return std::string(address, static_cast<size_t>(authority - address)) + host;
}

std::string ShownSettingName(const char* name)
{
    std::string shown;
    for (const char* p = name ? name : ""; *p; ++p) {
        // Unsigned, so that a byte such as 0xE9 becomes "\xE9" and is not sign-extended where char
        // is signed.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\') {
            shown.push_back('\\');
            shown.push_back(static_cast<char>(c));
        } else if (c < 0x20 || c >= 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            shown += escaped;
        } else {
            shown.push_back(static_cast<char>(c));
        }
    }
    return shown;
}
