// Platform debugger output: where traces and diagnostics are written.
//
// Linux has no debugger output channel; the text goes to standard error by
// default. A sink can take its place, so tests can read the trace text that
// several parts of the system produce as their observable result.
#pragma once

namespace platform {

using DEBUG_OUTPUT_SINK = void (*)(const char* text);

// Writes text as it is (no newline added); a null text writes nothing.
// May be called from any thread.
void DebugOutput(const char* text);

// Sends later DebugOutput texts to sink; null restores standard error.
// The sink is called from whatever thread writes, so it must be thread-safe.
void SetDebugOutputSink(DEBUG_OUTPUT_SINK sink);

} // namespace platform
