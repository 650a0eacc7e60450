// The service settings under libFuzzer: any file in place of
// "Res/Services.hjson" is read or refused without a read or write outside a
// buffer; the endpoints built from it have no trailing '/', a wait within
// its bounds, and the memory service takes only an https:// address (the
// scheme in any case) of at most 200 bytes; an address as the log shows it
// keeps no user or password.
#include "../fuzz_support.h"
#include "core/service_settings.h"
#include "memory/engine/service_exchange.h"
#include "services/service_endpoints.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <strings.h>

using fuzz_support::Check;

namespace {

void CheckEndpoint(const SERVICE_ENDPOINT& endpoint)
{
    Check(endpoint.url.empty() || endpoint.url.back() != '/');
    Check(endpoint.timeoutMs >= 1 && endpoint.timeoutMs <= 600000);
}

// The shown form of an address is its scheme, host and port: nothing of a
// user name or password before the host.
void CheckShown(const std::string& address)
{
    const std::string shown = ShownServiceAddress(address.c_str());
    Check(shown.size() <= address.size());
    Check(shown.find('@') == std::string::npos);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    const std::string path = fuzz_support::WriteScratch("Services.hjson", data, size);
    Check(LoadServiceSettings(path.c_str()) != SERVICE_SETTINGS_ABSENT);

    const int32_t timeoutMs = ServiceTimeoutMs();
    Check(timeoutMs >= 1 && timeoutMs <= 600000);
    CheckEndpoint(SpeechEndpoint());
    CheckEndpoint(TranslationEndpoint());

    if (ApplyMemoryServiceSetting()) {
        const char* address = GetMemoryServiceAddress();
        const size_t length = std::strlen(address);
        Check(strncasecmp(address, "https://", 8) == 0 && length <= 200 && address[length - 1] != '/');
    } else {
        Check(GetMemoryServiceAddress()[0] == 0);
    }
    for (const char* key : {kMemoryServiceSetting, kSttUrlSetting, kTranslateUrlSetting})
        CheckShown(GetServiceSetting(key));
    return 0;
}
