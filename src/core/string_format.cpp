// Formatted STRINGs: formatting through a 4096-byte stack buffer.
#include "core/string_format.h"

#include "core/format.h"

#include <utility>

// Formats into a stack buffer and copies the text into a STRING. Both variadic functions go
// through this one, so a null format gives an empty STRING there too.
STRING StringCreateFormattedV(const char* format, va_list args)
{
    STRING result;
    if (!format)
        return result;
    char buffer[STRING::kFormatBufferSize];
    VsprintfTo(buffer, format, args);
    result.Assign(buffer, -1);
    return result;
}

STRING STRING::CreateFormatted(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    STRING result = StringCreateFormattedV(format, args);
    va_end(args);
    return result;
}

void SetFormattedMember(STRING& member, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Built in full before member changes, so an argument may point into member's own text.
    STRING text = StringCreateFormattedV(format, args);
    va_end(args);
    member = std::move(text);
}
