// FILE_BUFFER: the whole-file read.
#include "core/file_buffer.h"

#include "core/common_heap.h"

#include <cstdint>

FILE_BUFFER::~FILE_BUFFER()
{
    if (owned && data)
        CommonHeapFree(data);
}

int32_t FILE_BUFFER::ReadAll(std::FILE* file, bool addNul)
{
    if (!file)
        return 0;
    // The size comes from the end position. A stream without one (a pipe)
    // answers -1, and a file of 2 GB or more has no 32-bit size: both are
    // refused rather than read into a buffer sized from a wrong number.
    long end = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        end = std::ftell(file);
    int64_t extra = addNul ? 1 : 0;
    if (end < 0 || static_cast<int64_t>(end) + extra > INT32_MAX || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return 0;
    }
    int32_t fileSize = static_cast<int32_t>(end);
    int32_t needed = fileSize + static_cast<int32_t>(extra);

    if (!data || capacity < needed) {
        // At least one byte, so that an empty file still gets a buffer.
        int32_t allocated = needed > 0 ? needed : 1;
        char* block = static_cast<char*>(CommonHeapAlloc(static_cast<size_t>(allocated)));
        if (!block) {
            std::fclose(file);
            return 0;
        }
        if (owned && data)
            CommonHeapFree(data);
        data = block;
        owned = 1;
        capacity = allocated;
    }

    size_t read = std::fread(data, 1, static_cast<size_t>(fileSize), file);
    size = static_cast<int32_t>(read);
    if (addNul)
        data[size] = 0;
    std::fclose(file);
    return size;
}
