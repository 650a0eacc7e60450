// Link tables made from a class's own record list, as a driver that reports
// every record would: block members at their std140 offsets in blocks that get
// a binding point equal to their index (after `extraBlocks` blocks that no
// record uses), loose uniforms at locations 0, 1, 2 ..., inputs at the fixed
// locations of the link step (the built-ins at -1, the others from 5 on).
// Lets the binding and the uploads run without a GL context.
#pragma once

#include "render/shaders/program_records.h"
#include "shell/viewer/shader_program.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

struct SYNTHETIC_LINK_TABLES {
    std::vector<SHADER_UNIFORM_ENTRY_t> uniforms;
    std::vector<SHADER_BLOCK_ENTRY_t> blocks;
    std::vector<SHADER_UNIFORM_ENTRY_t> inputs;
    std::vector<std::string> blockNames;

    SHADER_LINK_TABLES_t Tables() const
    {
        return {uniforms.data(), blocks.data(), inputs.data(), int32_t(uniforms.size()), int32_t(blocks.size()),
                int32_t(inputs.size())};
    }
};

inline uint32_t GlTypeOf(const char* glsl)
{
    static const std::map<std::string, uint32_t> types = {
        {"float", GL_FLOAT},        {"int", GL_INT},
        {"uint", GL_UNSIGNED_INT},  {"bool", GL_BOOL},
        {"vec2", GL_FLOAT_VEC2},    {"uvec2", GL_UNSIGNED_INT_VEC2},
        {"vec3", GL_FLOAT_VEC3},    {"vec4", GL_FLOAT_VEC4},
        {"ivec4", GL_INT_VEC4},     {"uvec4", GL_UNSIGNED_INT_VEC4},
        {"vec4[3]", GL_FLOAT_VEC4}, {"mat4", GL_FLOAT_MAT4},
        {"sampler2D", GL_SAMPLER_2D}, {"sampler2DArray", GL_SAMPLER_2D_ARRAY},
        {"samplerCube", GL_SAMPLER_CUBE}, {"samplerBuffer", GL_SAMPLER_BUFFER},
        {"image2D", GL_IMAGE_2D}};
    const auto it = types.find(glsl);
    return it == types.end() ? 0u : it->second;
}

inline uint32_t Std140Size(const char* glsl)
{
    const std::string t = glsl;
    if (t == "mat4")
        return 64;
    if (t == "vec4[3]")
        return 48;
    if (t == "vec4" || t == "ivec4" || t == "uvec4")
        return 16;
    if (t == "vec3")
        return 12;
    if (t == "vec2" || t == "uvec2")
        return 8;
    return 4;
}

inline SYNTHETIC_LINK_TABLES MakeLinkTables(int32_t program, int extraBlocks = 0)
{
    static const std::map<std::string, int32_t> fixedInputs = {
        {"a_Pos", 1}, {"a_Color3", 2}, {"a_Color4", 2}, {"a_Normal", 3}, {"a_TexCoord", 4}};
    SYNTHETIC_LINK_TABLES t;
    for (int i = 0; i < extraBlocks; ++i) {
        t.blocks.push_back({i, i, 16, 1});
        t.blockNames.push_back("Unused" + std::to_string(i));
    }
    const SHADER_CLASS_INFO& info = GetShaderClassInfo(program);
    int32_t nextLocation = 0, nextInput = 5;
    for (int32_t i = 0; i < info.recordCount; ++i) {
        const SHADER_RECORD_INFO& r = info.records[i];
        SHADER_UNIFORM_ENTRY_t e;
        e.nameId = r.nameId;
        e.type = GlTypeOf(r.glslType);
        e.size = std::strcmp(r.glslType, "vec4[3]") == 0 ? 3 : 1;
        if (r.kind == SHADER_RECORD_INPUT) {
            const auto fixed = fixedInputs.find(r.name);
            e.location = std::strncmp(r.name, "gl_", 3) == 0 ? -1 : fixed != fixedInputs.end() ? fixed->second : nextInput++;
            t.inputs.push_back(e);
            continue;
        }
        if (r.block) {
            int32_t index = -1;
            for (size_t b = 0; b < t.blockNames.size(); ++b)
                if (t.blockNames[b] == r.block)
                    index = int32_t(b);
            if (index < 0) {
                index = int32_t(t.blocks.size());
                t.blocks.push_back({index, index, 0, 16});
                t.blockNames.push_back(r.block);
            }
            SHADER_BLOCK_ENTRY_t& block = t.blocks[size_t(index)];
            const int32_t end = r.blockOffset + int32_t(Std140Size(r.glslType));
            if (end > block.dataSize)
                block.dataSize = (end + 15) / 16 * 16;
            e.location = r.blockOffset;
            e.inBlock = 1;
            e.blockBinding = index;
        } else {
            e.location = nextLocation++;
        }
        t.uniforms.push_back(e);
    }
    return t;
}

// The record of a program object named by its GL name (null when the class
// has none).
template <class RECORD>
RECORD* FindRecord(SHADER_PROGRAM* program, int32_t number, const char* name)
{
    const SHADER_CLASS_INFO& info = GetShaderClassInfo(number);
    for (int32_t i = 0; i < info.recordCount; ++i)
        if (std::strcmp(info.records[i].name, name) == 0)
            return reinterpret_cast<RECORD*>(reinterpret_cast<char*>(program) + info.records[i].objectOffset);
    return nullptr;
}

// The block placement of a uniform record named by its GL name.
inline const SHADER_BLOCK_ENTRY_t* FindPlacement(const SHADER_PROGRAM* program, int32_t number, const char* name)
{
    const SHADER_CLASS_INFO& info = GetShaderClassInfo(number);
    for (int32_t i = 0; i < info.recordCount; ++i)
        if (std::strcmp(info.records[i].name, name) == 0 && info.records[i].kind != SHADER_RECORD_INPUT)
            return reinterpret_cast<const SHADER_BLOCK_ENTRY_t*>(reinterpret_cast<const char*>(program) +
                                                                 info.records[i].placementOffset);
    return nullptr;
}
