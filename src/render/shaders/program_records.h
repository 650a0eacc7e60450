// A description of each program class, generated with the classes: its
// records in order, with their GL names, name identifiers, kinds, GLSL types,
// the blocks that hold them with their std140 offsets, and their places in the
// object; its layout group and class part. The tests and the reflection check
// read the classes through it.
#pragma once

#include <cstdint>

enum SHADER_RECORD_KIND : uint8_t {
    SHADER_RECORD_INPUT,
    SHADER_RECORD_SCALAR,
    SHADER_RECORD_VEC2,
    SHADER_RECORD_VEC3,
    SHADER_RECORD_VEC4,
    SHADER_RECORD_VEC4X3,
    SHADER_RECORD_MAT4,
};

struct SHADER_RECORD_INFO {
    const char* name;      // as the GL reports it ("u_Light0.SourcePos", "gSampleWeightTable[0]")
    uint32_t nameId;       // Crc32 of the name
    SHADER_RECORD_KIND kind;
    const char* glslType;  // "vec4[3]" for an array of three vec4
    const char* block;     // null for a loose uniform or an input
    int32_t blockOffset;   // std140 offset in the block, -1 outside a block
    uint32_t objectOffset; // byte offset of the record in its program object
    uint32_t placementOffset; // byte offset of its block placement in the object (0 for an input)
};

struct SHADER_CLASS_INFO {
    const char* name;
    int32_t layoutGroup;   // classes with one record list share the number
    int32_t classPart;     // classes with one class part share it; -1: the base part alone
    int32_t inputCount;    // the first inputCount records are the vertex inputs
    int32_t recordCount;
    const SHADER_RECORD_INFO* records;
    int32_t written;       // 1 when the program has GLSL texts
};

// The class of program number 0 to 139.
const SHADER_CLASS_INFO& GetShaderClassInfo(int32_t program);
