// Texts on the calling thread's frame allocator. They hold no frame: their
// block is a live allocation, which keeps the allocator from going idle until
// the text is released.
#include "core/frame_allocator.h"
#include "core/text.h"

#include <cstdarg>
#include <cstdio>

STRING STRING::CreateOnFrame(int32_t n)
{
    STRING s;
    s.text.CreateOn(0, GetThreadFrameAllocator());
    s.Resize(n);
    return s;
}

STRING STRING::CreateOnFrameFormatted(const char* format, ...)
{
    STRING s;
    s.text.CreateOn(0, GetThreadFrameAllocator());
    if (!format)
        return s;
    char buffer[kFormatBufferSize];
    va_list arguments;
    va_start(arguments, format);
    int written = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    // A format error leaves nothing to assign; vsnprintf has already cut a
    // longer text at the buffer's end.
    if (written < 0)
        buffer[0] = 0;
    s.Assign(buffer, -1);
    return s;
}
