// The log on the standard output, in UTF-8.
#include "core/log.h"

#include "core/format.h"
#include "core/text_encoding.h"

#include <atomic>
#include <cstdint>
#include <cstdarg>
#include <cstdio>

namespace {

constexpr int kLogBufferSize = 2052;

std::atomic<LOG_SINK> g_logSink{nullptr};

} // namespace

void DefaultLogSink(const char* text)
{
    if (!text)
        return;
    // A Windows-1252 byte takes at most 3 bytes of UTF-8.
    char utf8[kLogBufferSize * 3];
    for (const char* cursor = text; *cursor;) {
        const char* end = cursor;
        while (*end && end - cursor < kLogBufferSize)
            ++end;
        const int32_t length = AnsiToUtf8(cursor, static_cast<int32_t>(end - cursor), utf8);
        std::fwrite(utf8, 1, static_cast<size_t>(length), stdout); // as it is: never used as a format
        cursor = end;
    }
    std::fflush(stdout);
}

void SetLogSink(LOG_SINK sink)
{
    g_logSink.store(sink ? sink : DefaultLogSink, std::memory_order_release);
}

void LogPrintf(const char* format, ...)
{
    LOG_SINK sink = g_logSink.load(std::memory_order_acquire);
    if (!sink) {
        // First use: install the default unless another thread installed a sink meanwhile.
        LOG_SINK none = nullptr;
        g_logSink.compare_exchange_strong(none, DefaultLogSink, std::memory_order_acq_rel);
        sink = g_logSink.load(std::memory_order_acquire);
    }
    if (!format)
        return;
    char text[kLogBufferSize];
    va_list args;
    va_start(args, format);
    // Cuts and terminates a longer text; an encoding error leaves it empty.
    VsprintfTo(text, format, args);
    va_end(args);
    sink(text);
}
