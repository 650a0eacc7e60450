// The generator's output: the descriptor table with the composed texts, the
// program classes, their binding bodies and class parts, the library, the
// record tables that describe the classes, and the stage files with their
// list.
#pragma once

#include "tables.h"

#include <string>
#include <vector>

// What the checks found for a written program: its composed stage texts, in
// the order of its stage lines.
struct COMPOSED {
    std::vector<std::string> texts;
};

// Writes every output file into folder; false (with the reason) when a file
// cannot be written.
bool EmitAll(const TABLES& tables, const std::vector<COMPOSED>& composed, const std::vector<int>& classParts,
             const std::string& folder, std::string* error);
