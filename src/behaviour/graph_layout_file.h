// Layout files of named concept graphs: "GraphsData/<name>" beside the
// program keeps a graph's node positions or its edit history, as one line of
// relaxed JSON. The reader, writer and the applying of a loaded file are
// CONCEPT_GRAPH's own operations (memory_ui/concept_graph.h); this header
// holds where the files live and how a graph's name becomes a file name.
//
// Graph names come from users, from concept names and from imported text, so
// a name never steers the path: separators, control characters and the names
// "." and ".." are replaced, and the file always lies inside the folder.
#pragma once

#include <cstdint>

// The folder's name under the program's folder.
inline constexpr const char* kGraphsDataFolder = "GraphsData";

// The layout folder: "GraphsData" beside the program, unless a test named
// another (null: back to the default). Empty when the program's folder is
// unknown.
const char* GraphsDataFolder();
void SetGraphsDataFolder(const char* path);

// The file name of a graph name (Windows-1252): the name as UTF-8 with '/',
// '\\' and control characters turned into '_', and "." or ".." given a
// leading '_'. Written into out (size bytes); false, with out empty, for an
// empty name or one that does not fit.
bool GraphLayoutFileName(const char* name, char* out, int32_t size);
// The full path folder/file name; false, out empty, when there is none.
bool GraphLayoutPath(const char* name, char* out, int32_t size);
