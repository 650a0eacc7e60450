// Timed trace scopes on the performance counter and the debugger output.
#include "core/trace.h"

#include "core/clock.h"
#include "platform/clock.h"
#include "platform/debug_output.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kTraceLineSize = 512;
constexpr int32_t kIndentSize = 128; // tabs plus the terminating NUL

// Zero at thread start: depth 0, empty text.
thread_local int32_t t_depth = 0;
thread_local char t_indent[kIndentSize];

int32_t VisibleTabs(int32_t depth)
{
    return std::clamp(depth, int32_t{0}, kIndentSize - 1);
}

} // namespace

const char* TraceIndent(int32_t step)
{
    const int32_t before = VisibleTabs(t_depth);
    // Saturating, so that no run of steps can wrap the depth.
    const int64_t depth = std::clamp<int64_t>(int64_t{t_depth} + step, INT32_MIN / 2, INT32_MAX / 2);
    t_depth = static_cast<int32_t>(depth);
    const int32_t after = VisibleTabs(t_depth);
    if (after > before)
        std::memset(t_indent + before, '\t', static_cast<size_t>(after - before));
    t_indent[after] = 0;
    return t_indent;
}

TimedTraceScope::TimedTraceScope(const char* scopeName, bool isVerbose, END_CALLBACK callback)
    : name(scopeName ? scopeName : ""), start(platform::PerformanceCounter()), verbose(isVerbose ? 1 : 0),
      endCallback(callback)
{
    if (!verbose)
        return;
    char line[kTraceLineSize];
    const int n = std::snprintf(line, sizeof line, "%s%s start...\n", TraceIndent(0), name);
    if (n < 0)
        line[0] = 0;
    else if (n >= kTraceLineSize)
        line[kTraceLineSize - 2] = '\n'; // cut in the name, the line still ends
    platform::DebugOutput(line);
    TraceIndent(+1);
}

void TimedTraceScope::End()
{
    if (ended_)
        return;
    ended_ = true;
    if (verbose)
        TraceIndent(-1);
    const int64_t elapsedMs = CounterToUnits(platform::PerformanceCounter() - start, 1000);
    char line[kTraceLineSize];
    if (std::snprintf(line, sizeof line, "%s%s done (%dms)", TraceIndent(0), name, static_cast<int>(elapsedMs)) < 0)
        line[0] = 0;
    platform::DebugOutput(line);
    if (endCallback)
        endCallback(this);
    platform::DebugOutput("\n");
}

TimedTraceScope::~TimedTraceScope()
{
    End();
}
