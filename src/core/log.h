// The log: formatted messages handed to one process-wide sink (by default the
// standard output, in UTF-8).
#pragma once

using LOG_SINK = void (*)(const char* text);

// Formats into a 2052-byte buffer (longer texts are cut) and hands the text
// to the sink, installing the default sink when none is set. Any thread.
void LogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Installs sink; null installs DefaultLogSink.
void SetLogSink(LOG_SINK sink);

// Writes the Windows-1252 text converted to UTF-8 once, to the standard
// output, and flushes it.
void DefaultLogSink(const char* text);
