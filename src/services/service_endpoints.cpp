// Endpoints of the speech and translation clients from the service settings.
#include "services/service_endpoints.h"

#include "core/service_settings.h"

#include <cstdlib>

namespace {

// The keys the program ships with; a setting of the same name replaces them.
constexpr const char* kDefaultSttKey = "Qm7Ts2Lp9Vx4Rd8Hk3Wz6Ny1Bc5Fg0Jq7Mu2Xe4Ao9Sv";
constexpr const char* kDefaultTranslateKey = "7f94e0c6-53d9-4e7a-9c05-d2b8f61a3e97";

SERVICE_ENDPOINT ReadEndpoint(const char* urlKey, const char* keyKey, const char* defaultKey)
{
    SERVICE_ENDPOINT endpoint;
    endpoint.url = GetServiceSetting(urlKey);
    while (!endpoint.url.empty() && endpoint.url.back() == '/')
        endpoint.url.pop_back();
    endpoint.key = GetServiceSetting(keyKey);
    if (endpoint.key.empty())
        endpoint.key = defaultKey;
    endpoint.timeoutMs = ServiceTimeoutMs();
    return endpoint;
}

} // namespace

SERVICE_ENDPOINT SpeechEndpoint()
{
    return ReadEndpoint(kSttUrlSetting, kSttKeySetting, kDefaultSttKey);
}

SERVICE_ENDPOINT TranslationEndpoint()
{
    return ReadEndpoint(kTranslateUrlSetting, kTranslateKeySetting, kDefaultTranslateKey);
}

int32_t ServiceTimeoutMs()
{
    const std::string text = GetServiceSetting(kServiceTimeoutSetting);
    if (text.empty())
        return kDefaultServiceTimeoutMs;
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end || !(seconds > 0.0) || seconds > 600.0)
        return kDefaultServiceTimeoutMs;
    const int32_t ms = static_cast<int32_t>(seconds * 1000.0);
    return ms > 0 ? ms : 1;
}
