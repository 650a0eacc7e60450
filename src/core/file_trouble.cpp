// Files found unreadable or damaged: the log line, the user's notice and the
// set of files no save may replace in this run.
#include "core/file_trouble.h"

#include "core/log.h"
#include "platform/file_system.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <set>
#include <string>

namespace {

// Remembers which paths could not be read and reports file trouble to the log and an optional
// sink. ReportUnreadableFile enters a path into the held set, which IsFileHeldFromSaves looks up
// by its exact text. Both sets share one mutex, while the sink is a separate atomic.
// SetAsideDamagedFile uses neither set: it works on the disk alone.
std::atomic<FILE_NOTICE_SINK> g_noticeSink{nullptr};

struct HELD_FILES {
    std::mutex lock;
    std::set<std::string> paths;
    std::set<std::string> refused; // held paths whose save was refused (and told) once
};

HELD_FILES& Held()
{
    // Built on the first call, which C++ makes thread-safe.
    static HELD_FILES held;
    return held;
}

} // namespace

void SetFileNoticeSink(FILE_NOTICE_SINK sink)
{
    g_noticeSink.store(sink);
}

void TellFileTrouble(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    LogPrintf("%s\n", text);
    // Loaded once, so a sink removed by another thread between the test and the call cannot become
    // a null call.
    if (FILE_NOTICE_SINK sink = g_noticeSink.load())
        sink(text);
}

void ReportUnreadableFile(const char* path, const char* reason)
{
    if (!path || !*path)
        return;
    {
        // This block drops the lock before the telling below, so a sink may call back into these
        // functions without deadlock.
        HELD_FILES& held = Held();
        std::lock_guard<std::mutex> guard(held.lock);
        held.paths.insert(path);
    }
    TellFileTrouble("\"%s\" could not be read (%s): it is kept as it is and not saved over in this run", path,
                    reason && *reason ? reason : "unknown error");
}

int32_t IsFileHeldFromSaves(const char* path)
{
    if (!path || !*path)
        return 0;
    HELD_FILES& held = Held();
    std::lock_guard<std::mutex> guard(held.lock);
    return held.paths.count(path) ? 1 : 0;
}

int32_t IsFirstRefusedSave(const char* path)
{
    if (!path || !*path)
        return 0;
    HELD_FILES& held = Held();
    std::lock_guard<std::mutex> guard(held.lock);
    // The insert both tests and records: second is true only when path was new to the set.
    return held.refused.insert(path).second ? 1 : 0;
}

void ReleaseHeldFiles()
{
    HELD_FILES& held = Held();
    std::lock_guard<std::mutex> guard(held.lock);
    held.paths.clear();
    held.refused.clear();
}

int32_t SetAsideDamagedFile(const char* path, char* aside, size_t asideSize)
{
    if (aside && asideSize)
        aside[0] = 0;
    if (!path || !*path || !aside || asideSize == 0)
        return 0;
    // Nothing needs keeping, so this counts as success with aside left empty.
    if (platform::GetPathKind(path, false) == platform::PATH_KIND::kMissing)
        return 1;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char stamp[32] = "unknown-date";
    if (localtime_r(&now, &local))
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    for (int32_t n = 1; n < 100; ++n) {
        const int length = n == 1 ? std::snprintf(aside, asideSize, "%s.damaged-%s", path, stamp)
                                  : std::snprintf(aside, asideSize, "%s.damaged-%s-%d", path, stamp, n);
        // A cut name would point to another file, and later names are no shorter, so the search
        // ends.
        if (length < 0 || static_cast<size_t>(length) >= asideSize)
            break;
        // A taken name moves on to the next suffix, up to "-99".
        if (platform::GetPathKind(aside, false) != platform::PATH_KIND::kMissing)
            continue;
        if (platform::ReplaceFile(path, aside)) {
            LogPrintf("The damaged \"%s\" is kept as \"%s\"\n", path, aside);
            return 1;
        }
        break;
    }
    LogPrintf("The damaged file \"%s\" could not be set aside\n", path);
    aside[0] = 0;
    return 0;
}
