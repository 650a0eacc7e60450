// Proxy settings under libFuzzer: any file in place of the proxy settings
// loads or is refused without a read or write outside a buffer, every value
// within its field; what a load gave is saved and loaded again the same way.
#include "../fuzz_support.h"
#include "core/http/http_request.h"

#include <cstdint>
#include <cstring>
#include <string>

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (64 << 10))
        return 0;
    const std::string path = fuzz_support::WriteScratch("ProxyConfig.hjson", data, size);
    HTTP_REQUEST loaded;
    if (!loaded.LoadProxyConfig(path.c_str()))
        return 0;
    Check(std::memchr(loaded.login, 0, sizeof loaded.login) != nullptr);
    Check(std::memchr(loaded.password, 0, sizeof loaded.password) != nullptr);
    Check(std::memchr(loaded.credentials, 0, sizeof loaded.credentials) != nullptr);
    Check(loaded.proxyAddress != nullptr && std::strlen(loaded.proxyAddress) < 4096);
    const std::string again = fuzz_support::ScratchFolder() + "/again.hjson";
    if (!loaded.SaveProxyConfig(again.c_str()))
        return 0;
    HTTP_REQUEST reloaded;
    reloaded.LoadProxyConfig(again.c_str());
    Check(std::memchr(reloaded.login, 0, sizeof reloaded.login) != nullptr);
    return 0;
}
