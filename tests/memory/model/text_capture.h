// Debugger output and log text gathered while a test runs: a capture empties
// what was gathered before, installs the two sinks, and removes them when it
// ends. The text is shared by all captures (the sinks are process-wide).
#pragma once

#include "core/log.h"
#include "platform/debug_output.h"

#include <mutex>
#include <string>

class TEXT_CAPTURE {
public:
    TEXT_CAPTURE()
    {
        ClearTrace();
        ClearLog();
        platform::SetDebugOutputSink(TraceSink);
        SetLogSink(LogSink);
    }
    ~TEXT_CAPTURE()
    {
        platform::SetDebugOutputSink(nullptr);
        SetLogSink(nullptr);
    }
    TEXT_CAPTURE(const TEXT_CAPTURE&) = delete;
    TEXT_CAPTURE& operator=(const TEXT_CAPTURE&) = delete;

    static std::string Trace()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return trace_;
    }
    static std::string Log()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return log_;
    }
    static void ClearTrace()
    {
        std::lock_guard<std::mutex> guard(lock_);
        trace_.clear();
    }
    static void ClearLog()
    {
        std::lock_guard<std::mutex> guard(lock_);
        log_.clear();
    }

private:
    static void TraceSink(const char* text)
    {
        std::lock_guard<std::mutex> guard(lock_);
        trace_ += text;
    }
    static void LogSink(const char* text)
    {
        std::lock_guard<std::mutex> guard(lock_);
        log_ += text;
    }

    static inline std::mutex lock_;
    static inline std::string trace_;
    static inline std::string log_;
};
