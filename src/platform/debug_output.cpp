// Platform debugger output on standard error, with a replaceable sink.
#include "platform/debug_output.h"

#include <atomic>
#include <cstdio>

namespace platform {

namespace {

std::atomic<DEBUG_OUTPUT_SINK> g_sink{nullptr};

} // namespace

void DebugOutput(const char* text)
{
    if (!text)
        return;
    DEBUG_OUTPUT_SINK sink = g_sink.load(std::memory_order_acquire);
    if (sink)
        sink(text);
    else
        std::fputs(text, stderr); // unbuffered: the text is out when this returns
}

void SetDebugOutputSink(DEBUG_OUTPUT_SINK sink)
{
    g_sink.store(sink, std::memory_order_release);
}

} // namespace platform
