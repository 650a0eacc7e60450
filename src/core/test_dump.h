// The test dump "NLU_TestDump.json": the one file into which the memory's and
// the language subsystems' self-tests write their records, shared by every
// test that runs while another holds it.
//
// The file is one strict JSON object. The open that finds no user writes its
// "{"; the release of the last user writes its "}" and closes the file; every
// release writes out what is buffered (a nested one keeps the trailing
// separator buffered, so that a closing bracket can still take it back). A
// record begun directly in that object is keyed by its own name (a check run
// alone); inside a test's array it stays unnamed.
//
// A file that cannot be created is reported once per open on the log; the
// text stays buffered and reaches the file at the first later release that
// has one, the object still open around it.
#pragma once

#include "core/json_writer.h"

// The dump, built on first use; one more user; the file opened ("wb": a new
// file) when none is open. Never null.
JsonFileWriter* OpenTestDump();

// One user less: the dump's buffered text goes to the file; the last user
// closes the object and the file. 1 when the text reached the file, else 0
// (also for a writer that is not the dump's).
int ReleaseTestDump(JsonFileWriter* dump);

// Begins a record: unnamed inside an array or another record, keyed by name
// directly in the dump's object (name null: "unnamed").
void BeginTestRecord(JsonStreamWriter* writer, const char* name);

// The dump's path: beside the executable unless a path was set (the unit
// tests, which run side by side, each write their own file). Null restores
// the default.
void SetTestDumpPath(const char* path);
