// Small file helpers.
#include "core/file_helpers.h"

#include "platform/file_system.h"
#include "platform/regular_file.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

// Writes formatted text to a stream, strips double quotes from a text, and turns a file into a
// printable list of its bytes. The functions share no state and do not call each other. The dump
// reads and closes its input before it opens the output, so an unreadable input leaves the output
// untouched.
int WriteFormatted(FILE* file, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = std::vfprintf(file, format, args);
    va_end(args);
    return result;
}

char* StripQuotes(const char* text, char* output, int32_t outputSize)
{
    if (!text || !*text || !output || outputSize <= 0 || !std::strchr(text, '"'))
        return nullptr;
    int32_t length = 0;
    for (const char* c = text; *c; ++c) {
        if (*c == '"')
            continue;
        // The + 1 keeps room for the NUL: outputSize 4 takes three kept characters, and a fourth
        // fails as 3 + 1 >= 4.
        if (length + 1 >= outputSize)
            return nullptr;
        output[length++] = *c;
    }
    output[length] = 0;
    return output;
}

int DumpFileAsByteList(const char* inputPath, const char* outputPath)
{
    if (!inputPath || !outputPath || platform::GetPathKind(inputPath, true) != platform::PATH_KIND::kFile)
        return 0;
    FILE* input = platform::OpenRegularFileForReading(inputPath);
    if (!input)
        return 0;
    long size = -1;
    if (std::fseek(input, 0, SEEK_END) == 0)
        size = std::ftell(input);
    unsigned char* bytes = nullptr;
    bool read = size >= 0 && std::fseek(input, 0, SEEK_SET) == 0;
    // An empty file skips this with read still true, so it gives an empty output and 1.
    if (read && size > 0) {
        bytes = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
        read = bytes && std::fread(bytes, 1, static_cast<size_t>(size), input) == static_cast<size_t>(size);
    }
    std::fclose(input);
    if (!read) {
        std::free(bytes);
        return 0;
    }
    FILE* output = platform::OpenFileForWriting(outputPath, "wb", true);
    if (!output) {
        std::free(bytes);
        return 0;
    }
    bool written = true;
    for (long i = 0; i < size && written; ++i) {
        if (i % 50 == 0)
            written = std::fputc('\n', output) != EOF;
        written = written && std::fprintf(output, "0x%02x,", bytes[i]) > 0;
    }
    std::free(bytes);
    // Closing flushes buffered bytes, so a write error may show only here.
    if (std::fclose(output) != 0)
        written = false;
    return written ? 1 : 0;
}
