// Files the program found but could not read, and files it read damaged:
// each is told twice, by a log line and by a notice to the user (the program
// installs the toasts as the notice sink), each naming the file and the
// reason. A file that could not be read at all is also held: no save through
// the temporary-file road (TEMP_FILE) replaces it for the rest of the run, so
// that a file the program never saw is never overwritten with what it holds
// without it.
#pragma once

#include <cstddef>
#include <cstdint>

// Shows a notice to the user; any thread.
using FILE_NOTICE_SINK = void (*)(const char* text);

// Installs the notice sink; null removes it (the notices are then only logged).
void SetFileNoticeSink(FILE_NOTICE_SINK sink);

// Logs the formatted text (a line) and hands it to the notice sink.
void TellFileTrouble(const char* format, ...) __attribute__((format(printf, 1, 2)));

// path exists but could not be read (reason, such as "permission denied"):
// told, and held from saves for the rest of the run.
void ReportUnreadableFile(const char* path, const char* reason);

// 1 when a save must not replace path in this run (it was found unreadable).
int32_t IsFileHeldFromSaves(const char* path);
// 1 the first time a save of the held path is refused, 0 after: a file saved
// at every change is told once, not at every save.
int32_t IsFirstRefusedSave(const char* path);

// Renames the damaged file at path to "<path>.damaged-YYYYMMDD-HHMMSS" (a
// free name: "-2", "-3"... follow when taken), so that the save that follows
// does not replace it; logged. 1 when set aside (the name in aside, asideSize
// bytes) or when there is no file at path any more; 0 when it could not be
// moved (logged).
int32_t SetAsideDamagedFile(const char* path, char* aside, size_t asideSize);

// Forgets every held file (the tests' fresh start).
void ReleaseHeldFiles();
