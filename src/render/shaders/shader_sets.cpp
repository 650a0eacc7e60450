// The program numbers of the shader sets (shader_sets.h).
#include "render/shaders/shader_sets.h"

namespace {

// [kind - 1][variant][slot]
const int16_t kSets[6][4][kShaderSetSize] = {
    // 1: one light
    {{25, 34, 26, 33, 49, 50, 1, 38},
     {39, 35, 40, 33, 49, 50, 2, 38},
     {67, 75, 68, 74, 90, 91, 4, 79},
     {80, 76, 81, 74, 90, 91, 5, 79}},
    // 2: shadow-mapped
    {{29, 34, 30, 31, 51, 52, 57, 38},
     {41, 35, 42, 31, 51, 52, 57, 38},
     {71, 75, 72, 74, 92, 93, 57, 79},
     {82, 76, 83, 74, 92, 93, 57, 79}},
    // 3: one light, unlit colour-vertex forms
    {{25, 34, 26, 34, 49, 50, 1, 38},
     {39, 35, 40, 35, 49, 50, 2, 38},
     {67, 75, 68, 75, 90, 91, 4, 79},
     {80, 76, 81, 76, 90, 91, 5, 79}},
    // 4: picking
    {{9, 9, 9, 9, 54, 54, 54, 9},
     {11, 11, 11, 11, 54, 54, 54, 11},
     {12, 12, 12, 12, 96, 96, 96, 12},
     {13, 13, 13, 13, 96, 96, 96, 13}},
    // 5: shadow casters
    {{43, 43, 43, 43, 53, 53, 59, 43},
     {44, 44, 44, 44, 53, 53, 59, 44},
     {84, 84, 84, 84, 94, 94, 59, 84},
     {85, 85, 85, 85, 94, 94, 59, 85}},
    // 6: shadow-space view
    {{45, 46, 46, 46, 45, 46, 45, 46},
     {47, 48, 48, 48, 47, 48, 47, 48},
     {86, 87, 87, 87, 86, 87, 86, 87},
     {88, 89, 89, 89, 88, 89, 88, 89}},
};

} // namespace

// The pointer leads straight into the constant table, so it stays valid for the whole run and the
// caller frees nothing. ShaderSetPrograms uses each number as an index into the list of the
// thread's programs.
const int16_t* ShaderSetProgramNumbers(int32_t renderKind, int32_t variant)
{
    // Kinds count from 1, so kind 0 would read before the table. On null, ShaderSetPrograms
    // returns false and leaves its output array untouched.
    if (renderKind < 1 || renderKind > 6 || variant < 0 || variant > 3)
        return nullptr;
    // Kind 2, clipped and instanced, is variant 1 + 2 = 3: row kSets[1][3], whose slot 0 is
    // program 82.
    return kSets[renderKind - 1][variant];
}
