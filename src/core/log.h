// The log: formatted messages handed to one process-wide sink (by default the
// debugger output and the standard output).
#pragma once

using LOG_SINK = void (*)(const char* text);

// Formats into a 2052-byte buffer (longer texts are cut) and hands the text
// to the sink, installing the default sink when none is set. Any thread.
void LogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Installs sink; null installs DefaultLogSink.
void SetLogSink(LOG_SINK sink);

// Writes text as it is to the debugger output, then to the standard output,
// and flushes the standard output.
void DefaultLogSink(const char* text);
