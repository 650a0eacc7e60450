// The inputs of the shader generator, read from the shader library's folder:
// the program table (programs.tbl), the record lists of the layout groups
// (records.tbl), the class-part lists (class_parts.tbl) and the source table
// of the uploads (sources.tbl). Each reader reports the first fault with its
// file and line and returns false.
#pragma once

#include <map>
#include <string>
#include <vector>

// A declared variable: a GLSL type and a name; arraySize > 0 for "name[n]".
struct DECL {
    std::string type;
    std::string name;
    int arraySize = 0;
};

// One record of a class: its GL name ("u_Light0.SourcePos", "gSampleWeightTable[0]"),
// GLSL type ("vec4[3]" for an array of three vec4), the block that holds it
// ("" for a loose uniform or an input) and its std140 offset in that block.
struct RECORD {
    std::string name;
    std::string type;
    std::string block;
    int blockOffset = -1;
};

struct GROUP {
    std::vector<int> programs;
    std::vector<RECORD> inputs;   // sorted by the byte order of the names
    std::vector<RECORD> uniforms; // sorted by the byte order of the names
};

struct STAGE {
    std::string ext;                // vert, geom, frag or comp
    std::string header;
    std::string prelude;
    std::vector<std::string> files; // paths under glsl/, lists expanded
};

struct PROGRAM {
    int number = 0;
    std::string name;
    std::vector<std::string> stages; // the catalogue's stages
    std::vector<STAGE> written;      // empty: no text yet
    int group = -1;
    bool hasClassPart = false;
    std::vector<std::string> uploads; // in the order of the source table
};

struct SOURCE_ROW {
    std::string name;
    std::string set;       // object, scene or other
    std::string statement; // R stands for the record
};

struct TABLES {
    std::vector<PROGRAM> programs; // index = program number
    std::vector<GROUP> groups;
    std::vector<SOURCE_ROW> sources;
    std::map<std::string, std::vector<DECL>> structs;
};

bool ReadTables(const std::string& folder, TABLES* tables, std::string* error);

// std140 size and alignment of a member (struct types from structs).
bool Std140Layout(const DECL& decl, const std::map<std::string, std::vector<DECL>>& structs, int* size, int* align);
// The records of a block's members, struct members expanded and arrays named
// by their first element, with their std140 offsets.
bool ExpandBlock(const std::string& block, const std::vector<DECL>& members,
                 const std::map<std::string, std::vector<DECL>>& structs, std::vector<RECORD>* out, std::string* error);
