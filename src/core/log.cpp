// The log on the debugger output and the standard output.
#include "core/log.h"

#include "core/format.h"
#include "platform/debug_output.h"

#include <atomic>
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
    platform::DebugOutput(text);
    std::fputs(text, stdout); // as it is: the text is never used as a format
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
