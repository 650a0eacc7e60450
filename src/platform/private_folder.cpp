// Private temporary folders with mkdtemp, which makes the folder with mode
// 0700 and a name no other call has been given.
#include "platform/private_folder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace platform {

bool MakePrivateTempFolder(const char* prefix, char* output, int32_t size)
{
    if (!output || size <= 0)
        return false;
    output[0] = 0;
    if (!prefix || std::strchr(prefix, '/'))
        return false;
    const char* base = std::getenv("TMPDIR");
    if (!base || base[0] != '/')
        base = "/tmp";
    const int n = std::snprintf(output, static_cast<size_t>(size), "%s/%sXXXXXX", base, prefix);
    if (n < 0 || n >= size || !mkdtemp(output)) {
        output[0] = 0;
        return false;
    }
    return true;
}

} // namespace platform
