// The log sink of the tests that read what was logged: every line is added
// to one text, which a test clears before it installs the sink. Lines may
// come from the threads of the code under test.
#pragma once

#include <mutex>
#include <string>

inline std::mutex g_loggedLock;
inline std::string g_logged;

inline void CaptureLog(const char* text)
{
    std::lock_guard<std::mutex> guard(g_loggedLock);
    g_logged += text;
}
