// The whole of a package's file (see package_file.h).
#include "package_file.h"

#include "core/crc32.h"
#include "core/file_buffer.h"

#include <cstdio>

// Loads the file through a local buffer, then copies it to the caller's string and checksums that
// copy; on failure both outputs keep their old values.
bool ReadPackageFile(const std::string& path, std::string* bytes, uint32_t* crc)
{
    FILE_BUFFER buffer;
    const int32_t size = buffer.ReadAll(std::fopen(path.c_str(), "rb"), false);
    // A negative size must stop here: cast to size_t below, it would become a huge length.
    if (size <= 0 || !buffer.data)
        return false;
    bytes->assign(buffer.data, static_cast<size_t>(size));
    *crc = Crc32(bytes->data(), static_cast<int32_t>(bytes->size()), 0);
    return true;
}
