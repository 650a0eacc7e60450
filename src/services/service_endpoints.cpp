// Endpoints of the speech and translation clients from the service settings.
//
// A key only ever travels over verified TLS, and only to an address the
// user gave: an address that is not "https://" leaves the service unused, as
// does an address without its key. The program holds no key of its own.
#include "services/service_endpoints.h"

#include "core/ascii_case.h"
#include "core/log.h"
#include "core/service_settings.h"

#include <cstdlib>
#include <mutex>
#include <set>
#include <string>

namespace {

// Each fault of the settings is logged once per process, not at every request.
void LogOnce(const std::string& line)
{
    static std::mutex lock;
    static std::set<std::string> logged;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!logged.insert(line).second)
            return;
    }
    LogPrintf("%s\n", line.c_str());
}

SERVICE_ENDPOINT ReadEndpoint(const char* urlKey, const char* keyKey)
{
    SERVICE_ENDPOINT endpoint;
    endpoint.url = GetServiceSetting(urlKey);
    while (!endpoint.url.empty() && endpoint.url.back() == '/')
        endpoint.url.pop_back();
    endpoint.key = GetServiceSetting(keyKey);
    endpoint.timeoutMs = ServiceTimeoutMs();
    // The address is never logged: a translation address may carry a key.
    if (endpoint.url.empty()) {
        endpoint.fault = "no address in the service settings";
        endpoint.faultSetting = urlKey;
    } else if (endpoint.url.size() <= 8 || AsciiCompareNoCase(endpoint.url.c_str(), "https://", 8) != 0) {
        endpoint.fault = "the address is not an \"https://\" address";
        endpoint.faultSetting = urlKey;
    } else if (endpoint.key.empty()) {
        endpoint.fault = "no key in the service settings";
        endpoint.faultSetting = keyKey;
    }
    if (endpoint.fault) {
        endpoint.url.clear();
        endpoint.key.clear();
    }
    return endpoint;
}

} // namespace

SERVICE_ENDPOINT SpeechEndpoint()
{
    return ReadEndpoint(kSttUrlSetting, kSttKeySetting);
}

SERVICE_ENDPOINT TranslationEndpoint()
{
    return ReadEndpoint(kTranslateUrlSetting, kTranslateKeySetting);
}

int32_t ServiceTimeoutMs()
{
    const std::string text = GetServiceSetting(kServiceTimeoutSetting);
    if (text.empty())
        return kDefaultServiceTimeoutMs;
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end || !(seconds > 0.0) || seconds > 600.0) {
        LogOnce(std::string("Service settings: \"") + kServiceTimeoutSetting +
                "\" is not a number of seconds above 0 and at most 600: " +
                std::to_string(kDefaultServiceTimeoutMs / 1000) + " s are used");
        return kDefaultServiceTimeoutMs;
    }
    const int32_t ms = static_cast<int32_t>(seconds * 1000.0);
    return ms > 0 ? ms : 1;
}

std::string EndpointFaultLine(const char* service, const SERVICE_ENDPOINT& endpoint)
{
    if (!endpoint.fault)
        return std::string();
    const char* setting = endpoint.faultSetting ? endpoint.faultSetting : "";
    return std::string(service) + ": " + endpoint.fault + " (\"" + setting + "\"): the service is not used";
}

int32_t LogRefusedServiceSettings()
{
    struct {
        const char* service;
        const char* urlKey;
        const char* keyKey;
    } const services[] = {
        {"Speech to text", kSttUrlSetting, kSttKeySetting},
        {"Translation", kTranslateUrlSetting, kTranslateKeySetting},
    };
    int32_t refused = 0;
    for (const auto& s : services) {
        if (GetServiceSetting(s.urlKey).empty() && GetServiceSetting(s.keyKey).empty())
            continue; // not asked for: nothing to tell
        const SERVICE_ENDPOINT endpoint = ReadEndpoint(s.urlKey, s.keyKey);
        if (!endpoint.fault)
            continue;
        LogPrintf("%s\n", EndpointFaultLine(s.service, endpoint).c_str());
        ++refused;
    }
    return refused;
}
