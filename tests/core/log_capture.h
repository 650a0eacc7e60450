// The log sink of the tests that read what was logged: every line is added
// to one text, which a test clears before it installs the sink.
#pragma once

#include <string>

inline std::string g_logged;

inline void CaptureLog(const char* text)
{
    g_logged += text;
}
