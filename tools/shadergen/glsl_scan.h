// What a composed GLSL stage declares and which of it its code can reach: the
// uniform blocks with their members, the loose uniforms, the stage inputs and
// the identifiers that main reaches through the functions it calls (and the
// initialisers of the globals it reads). The texts are ours, written in a
// plain style: top-level declarations, structs, blocks and functions.
#pragma once

#include "tables.h"

#include <set>
#include <string>
#include <vector>

struct STAGE_INTERFACE {
    std::vector<std::pair<std::string, std::vector<DECL>>> blocks; // uniform blocks, members in order
    std::map<std::string, std::vector<DECL>> structs;
    std::vector<DECL> uniforms; // loose
    std::vector<DECL> inputs;
    std::set<std::string> reached; // identifiers reached from main
};

bool ScanStage(const std::string& text, STAGE_INTERFACE* out, std::string* error);
