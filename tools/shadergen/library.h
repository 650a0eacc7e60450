// The library's composition and its checks, shared by the generate mode and
// the project mode of the generator.
#pragma once

#include "emit.h"
#include "tables.h"

#include <string>
#include <vector>

// A whole file into text; false when it cannot be read.
bool ReadFile(const std::string& path, std::string* text);

// Reads the tables of the library folder and composes every written
// program's stage texts (composed is indexed by program number), checking
// each program's declarations against its class's records and each class
// part against the source table; false with the reason otherwise.
bool ComposeLibrary(const std::string& folder, TABLES* t, std::vector<COMPOSED>* composed, std::string* error);

// Classes share a class part when they upload the same records in the same
// places; the id of each program's part, -1 for none.
std::vector<int> ClassPartIds(const TABLES& t);
