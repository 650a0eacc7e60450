// Texts on the calling thread's frame allocator. They hold no frame: their
// block is a live allocation, which keeps the allocator from going idle until
// the text is released.
#include "core/format.h"
#include "core/frame_allocator.h"
#include "core/text.h"

#include <cstdarg>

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
    // A longer text is cut at the buffer's end; a format error leaves "".
    VsprintfTo(buffer, format, arguments);
    va_end(arguments);
    s.Assign(buffer, -1);
    return s;
}
