// Standard uniforms read back from real programs: lights, switches and
// values, the per-uniform upload helpers, light members in a uniform block,
// the vertex-attribute binder, programs built from two sources, and stage
// source files.
#include "gl_test_context.h"

#include "core/common_heap.h"
#include "core/crc32.h"
#include "shell/viewer/shader_program.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

const char kVertex[] = R"(#version 450
layout(location = 1) in vec2 a_Pos;
void main() { gl_Position = vec4(a_Pos, 0.0, 1.0); }
)";

// Every uniform feeds the output so that none is optimised away.
const char kStandardFragment[] = R"(#version 450
struct LIGHT { vec3 SourcePos; vec3 SpotDirection; vec4 Ambient; vec4 Diffuse; };
uniform LIGHT u_Light0;
uniform LIGHT u_Light3;
uniform int u_ReversedZ, u_UseSSAO, u_UseNormalMapping, u_UseToneMapping, u_UseBloom, u_UseGammaCorrection,
            u_Unlighted, u_UseTextureAtlas;
uniform float u_Exposure, u_EmissivePower, u_BloomThreshold, u_BloomSoftThreshold, u_Time;
uniform vec4 u_EmissiveColor, u_Material;
uniform sampler2D u_SSAO, u_NormalMap;
out vec4 o_Color;
void main()
{
    vec4 l = vec4(u_Light0.SourcePos + u_Light0.SpotDirection + u_Light3.SourcePos + u_Light3.SpotDirection, 1.0)
           + u_Light0.Ambient + u_Light0.Diffuse + u_Light3.Ambient + u_Light3.Diffuse;
    int s = u_ReversedZ + u_UseSSAO + u_UseNormalMapping + u_UseToneMapping + u_UseBloom + u_UseGammaCorrection
          + u_Unlighted + u_UseTextureAtlas;
    float f = u_Exposure + u_EmissivePower + u_BloomThreshold + u_BloomSoftThreshold + u_Time;
    o_Color = l + u_EmissiveColor + u_Material + vec4(float(s) + f) + texture(u_SSAO, vec2(0.5))
            + texture(u_NormalMap, vec2(0.5));
}
)";

// The sum has no meaning as a colour. It keeps every declared uniform active, since the linker may
// drop an unused one and its location would then be missing.
const char kHelperFragment[] = R"(#version 450
uniform mat4 u_ProjectionMatrix, u_ViewMatrix, u_PreviousViewMatrix, u_InvViewMatrix, u_ModelMatrix,
             u_ModelViewMatrix, u_NormalMatrix, u_InvProjectionMatrix, u_DepthShadowTextureMatrix,
             u_DepthShadowTexture_InvView_InvPro_Matrix;
uniform vec4 u_Viewport, u_SSAOViewport, u_DepthLimits, u_Material, u_Tint;
uniform vec3 u_DepthRange;
out vec4 o_Color;
void main()
{
    mat4 m = u_ProjectionMatrix + u_ViewMatrix + u_PreviousViewMatrix + u_InvViewMatrix + u_ModelMatrix
           + u_ModelViewMatrix + u_NormalMatrix + u_InvProjectionMatrix + u_DepthShadowTextureMatrix
           + u_DepthShadowTexture_InvView_InvPro_Matrix;
    o_Color = m * (u_Viewport + u_SSAOViewport + u_DepthLimits + u_Material + u_Tint + vec4(u_DepthRange, 1.0));
}
)";

// The leading u_Pad moves the light to byte 16, so a member offset that forgot the start of the
// struct would not match.
const char kLightsBlockFragment[] = R"(#version 450
struct LIGHT { vec3 SourcePos; vec3 SpotDirection; vec4 Ambient; vec4 Diffuse; };
layout(std140) uniform Lights { vec4 u_Pad; LIGHT u_Light1; };
out vec4 o_Color;
void main() { o_Color = u_Pad + vec4(u_Light1.SourcePos + u_Light1.SpotDirection, 1.0) + u_Light1.Ambient + u_Light1.Diffuse; }
)";

// A program whose class binds extra records, as the generated classes do:
// ten matrices, six four-vectors (u_Undeclared is not in the text) and one
// three-vector.
class HELPER_PROGRAM : public SHADER_PROGRAM {
public:
    // Entry i names mats[i], and the index column of the test tables relies on that pairing. The
    // same holds for kVec4Names and vec4s.
    static constexpr const char* kMatNames[10] = {
        "u_ProjectionMatrix", "u_ViewMatrix", "u_PreviousViewMatrix", "u_InvViewMatrix", "u_ModelMatrix",
        "u_ModelViewMatrix", "u_NormalMatrix", "u_InvProjectionMatrix", "u_DepthShadowTextureMatrix",
        "u_DepthShadowTexture_InvView_InvPro_Matrix"};
    static constexpr const char* kVec4Names[6] = {"u_Viewport", "u_SSAOViewport", "u_DepthLimits",
                                                  "u_Material", "u_Tint", "u_Undeclared"};
    SHADER_UNIFORM_MAT4 mats[10];
    SHADER_UNIFORM_VEC4 vec4s[6];
    SHADER_UNIFORM_VEC3 depthRange;
    // Keeps the base class's bindings and adds the extra records from the same link tables. A name
    // missing from the program, such as u_Undeclared, leaves its record at location -2.
    int BindUniformLocations(GX_DEVICE* device, const SHADER_LINK_TABLES_t& tables) override
    {
        const int r = SHADER_PROGRAM::BindUniformLocations(device, tables);
        for (int i = 0; i < 10; ++i)
            SHADER_UNIFORM::BindMat4(&mats[i], Crc32(kMatNames[i]), tables);
        for (int i = 0; i < 6; ++i)
            SHADER_UNIFORM::BindVec4(&vec4s[i], Crc32(kVec4Names[i]), tables);
        SHADER_UNIFORM::BindVec3(&depthRange, Crc32("u_DepthRange"), tables);
        return r;
    }
    // Only the class's own uploads: the base part is tested on its own.
    void ApplyUniforms(GX_DEVICE*) override {}
};

class ShaderUniforms : public GL_TEST {
protected:
    // Asks the driver for the value, not the program's own records, so it shows what was really
    // sent. count must be at least the number of floats in the uniform, 16 for a matrix, because
    // glGetUniformfv writes them all. Unwritten elements keep -12345.
    std::vector<float> ReadFloats(const SHADER_PROGRAM& program, const char* name, int count)
    {
        std::vector<float> out(size_t(count), -12345.0f);
        const GLint location = device.gl.glGetUniformLocation(GLuint(program.programId), name);
        // A fatal ASSERT cannot be used in a function that returns a value, so a missing uniform
        // is reported here and the read is skipped by the test below.
        EXPECT_GE(location, 0) << name;
        if (location >= 0)
            device.gl.glGetUniformfv(GLuint(program.programId), location, out.data());
        return out;
    }
    // Serves single integers, switches and samplers alike. If the name is missing, the result is
    // -12345, which none of the expected values equals.
    int ReadInt(const SHADER_PROGRAM& program, const char* name)
    {
        GLint value = -12345;
        const GLint location = device.gl.glGetUniformLocation(GLuint(program.programId), name);
        EXPECT_GE(location, 0) << name;
        if (location >= 0)
            device.gl.glGetUniformiv(GLuint(program.programId), location, &value);
        return value;
    }
};

// got may be longer than expected, and the extra elements are ignored, so a scalar can be read
// with room for four. The ASSERT leaves this function only; it protects the indexing below while
// the calling test goes on.
void ExpectFloats(const std::vector<float>& got, const std::vector<float>& expected, const std::string& what)
{
    ASSERT_GE(got.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-5) << what << " element " << i;
}

MAT4D Identity()
{
    MAT4D m;
    m.Identity();
    return m;
}

TEST_F(ShaderUniforms, BaseUploadsLightsSwitchesAndValues)
{
    const SHADER_DESC_t desc = VertexFragmentDesc("Standard", kVertex, kStandardFragment);
    SHADER_PROGRAM program;
    ASSERT_EQ(SHADER_PROGRAM::CompileByName(&device, &program, &desc, nullptr), 1)
        << (CapturedBoxes().empty() ? "" : CapturedBoxes().back().text);

    GX_RENDER_STATE& rs = device.renderState;
    // The vector (0, 3, 4) has length 5. SourcePos keeps it as given, while SpotDirection gets the
    // unit vector (0, 0.6, 0.8). Light 3 goes from (2, 0, 0) to (1, 0, 0) in the same way.
    rs.SetLightDirection(0, 0.0f, 3.0f, 4.0f);
    rs.SetLightDirection(3, 2.0f, 0.0f, 0.0f);
    const float ambient0[4] = {0.1f, 0.2f, 0.3f, 0.4f}, diffuse3[4] = {0.5f, 0.6f, 0.7f, 0.8f};
    std::memcpy(rs.lights[0].ambient, ambient0, sizeof(ambient0));
    std::memcpy(rs.lights[3].diffuse, diffuse3, sizeof(diffuse3));
    device.reversedZ = 7; // any non-zero switch is sent as 1
    device.useBloom = 1;
    // A negative switch counts as set too and must arrive as 1, not as -1.
    device.useTextureAtlas = -1;
    device.time = 12.5f;
    // Row 0 of uniformVectors feeds u_EmissiveColor. The two middle elements are not set here and
    // are expected to be 0.
    rs.uniformVectors[0][0] = 0.25f;
    rs.uniformVectors[0][3] = 1.0f;
    // Use is the call that sends the values, so all the state above has to be set before it.
    program.Use(&device, nullptr);

    struct { const char* name; std::vector<float> expected; } floats[] = {
        {"u_Light0.SourcePos", {0.0f, 3.0f, 4.0f}},
        {"u_Light0.SpotDirection", {0.0f, 0.6f, 0.8f}},
        {"u_Light0.Ambient", {0.1f, 0.2f, 0.3f, 0.4f}},
        {"u_Light3.SourcePos", {2.0f, 0.0f, 0.0f}},
        {"u_Light3.SpotDirection", {1.0f, 0.0f, 0.0f}},
        {"u_Light3.Diffuse", {0.5f, 0.6f, 0.7f, 0.8f}},
        // Values after the state capture: exposure 3, emissive power 3,
        // bloom thresholds 1 and 0.5, material {1, 0}.
        {"u_Exposure", {3.0f}},
        {"u_EmissivePower", {3.0f}},
        {"u_BloomThreshold", {1.0f}},
        {"u_BloomSoftThreshold", {0.5f}},
        {"u_Time", {12.5f}},
        {"u_EmissiveColor", {0.25f, 0.0f, 0.0f, 1.0f}},
        {"u_Material", {1.0f, 0.0f, 0.0f, 0.0f}},
    };
    // Each uniform is read with room for four floats, and the length of the expected list decides
    // how many are compared.
    for (const auto& c : floats)
        ExpectFloats(ReadFloats(program, c.name, 4), c.expected, c.name);

    struct { const char* name; int expected; } ints[] = {
        {"u_ReversedZ", 1}, {"u_UseSSAO", 0}, {"u_UseNormalMapping", 0}, {"u_UseToneMapping", 0},
        {"u_UseBloom", 1}, {"u_UseGammaCorrection", 0}, {"u_Unlighted", 0}, {"u_UseTextureAtlas", 1},
        {"u_SSAO", 17}, {"u_NormalMap", 23},
    };
    // The values 17 and 23 are texture units: a sampler uniform holds the unit number, not a
    // texture name.
    for (const auto& c : ints)
        EXPECT_EQ(ReadInt(program, c.name), c.expected) << c.name;

    // u_Light0 and u_Light3 are declared without the lights between them. The records of a skipped
    // light must be marked absent and not take a neighbour's location.
    EXPECT_EQ(program.standard.u_Light[1].SourcePos.info.location, -2) << "u_Light1 is not declared";
    program.Unbind(&device, nullptr);
    program.Release(&device);
}

TEST_F(ShaderUniforms, HelpersFormTheirValuesFromTheDevice)
{
    const SHADER_DESC_t desc = VertexFragmentDesc("Helpers", kVertex, kHelperFragment);
    HELPER_PROGRAM program;
    ASSERT_EQ(SHADER_PROGRAM::CompileByName(&device, &program, &desc, nullptr), 1)
        << (CapturedBoxes().empty() ? "" : CapturedBoxes().back().text);
    // The program must be current before the helpers run. Since ApplyUniforms is empty in this
    // class, Use sends none of the base values, and what is read back comes from the helper calls.
    program.Use(&device, nullptr);

    // Invertible matrices whose products are easy to write down.
    device.projection = Identity();
    device.projection.Scale(4.0, 4.0, 4.0);
    device.view = Identity();
    device.view.Translation(1.0, 2.0, 3.0);
    device.previousView = Identity();
    device.previousView.Translation(-1.0, 0.0, 0.0);
    device.model = Identity();
    // The later scale multiplies on the right, so the translation stays (5, 6, 7). In the opposite
    // order it would become (10, 24, 56).
    device.model.Translation(5.0, 6.0, 7.0);
    device.model.Scale(2.0, 4.0, 8.0);
    device.shadowTextureMatrix = Identity();
    device.shadowTextureMatrix.Scale(2.0, 2.0, 2.0);
    // The rectangle is stored as integers and has to arrive as the floats 1, 2, 30 and 40.
    const int32_t ssao[4] = {1, 2, 30, 40};
    std::memcpy(device.ssaoViewport, ssao, sizeof(ssao));
    const int32_t viewport[4] = {0, 0, 64, 32};
    device.SetViewport(viewport);
    device.clipNear = 0.5f;
    device.clipFar = 100.0f;

    using MAT_HELPER = void (*)(GX_DEVICE*, SHADER_UNIFORM_MAT4*);
    using VEC4_HELPER = void (*)(GX_DEVICE*, SHADER_UNIFORM_VEC4*);
    // Column-major: the translation is elements 12..14.
    struct { int index; MAT_HELPER helper; std::vector<float> expected; } matCases[] = {
        {0, UploadProjectionMatrix, {4, 0, 0, 0, 0, 4, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}},
        {1, UploadViewMatrix, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}},
        {2, UploadPreviousViewMatrix, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 1}},
        {3, UploadInvViewMatrix, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1}},
        {4, UploadModelMatrix, {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 5, 6, 7, 1}},
        {5, UploadModelViewMatrix, {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 6, 8, 10, 1}},
        // The translation of the inverse does not leak into the fourth column.
        {6, UploadNormalMatrix, {0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, 0, 0, 0, 0}},
        {7, UploadInvProjectionMatrix, {0.25f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 1}},
        {8, UploadShadowTextureMatrix, {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}},
        {9, UploadShadowInvViewInvProjMatrix, {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, -2, -4, -6, 1}},
    };
    // The depth limits are near, far, far - near and far + near: 0.5, 100, 99.5 and 100.5.
    struct { int index; VEC4_HELPER helper; std::vector<float> expected; } vecCases[] = {
        {0, UploadViewportUniform, {0, 0, 64, 32}},
        {1, UploadSSAOViewportUniform, {1, 2, 30, 40}},
        {2, UploadDepthLimitsUniform, {0.5f, 100.0f, 99.5f, 100.5f}},
        {3, UploadMaterialUniform, {1.0f, 0.0f, 0.0f, 0.0f}},
    };
    // Compares the driver's value first and then the copy kept in the record. The copy goes
    // through memcpy because the record's value is treated as raw bits, not as a float array. kept
    // has room for 16 floats, the size of a matrix, and only the expected length of it is read.
    auto check = [&](const char* name, const auto& record, const std::vector<float>& expected) {
        float kept[16];
        std::memcpy(kept, record.value, sizeof(record.value));
        ExpectFloats(ReadFloats(program, name, 16), expected, name);
        ExpectFloats(std::vector<float>(kept, kept + expected.size()), expected,
                     std::string(name) + " (the record keeps the value sent)");
    };
    // The model-view translation is (1 + 5, 2 + 6, 3 + 7). The normal matrix inverts the scales 2,
    // 4 and 8 to 0.5, 0.25 and 0.125. The last case is shadow * inverse view * inverse projection:
    // the diagonal is 2 * 1 * 0.25 = 0.5 and the translation 2 * (-1, -2, -3).
    for (const auto& c : matCases) {
        const char* name = HELPER_PROGRAM::kMatNames[c.index];
        // Checked before the helper runs, because a record without a location is skipped on upload
        // and the failure would then show up as a wrong value.
        ASSERT_GE(program.mats[c.index].info.location, 0) << name;
        c.helper(&device, &program.mats[c.index]);
        check(name, program.mats[c.index], c.expected);
    }
    for (const auto& c : vecCases) {
        const char* name = HELPER_PROGRAM::kVec4Names[c.index];
        ASSERT_GE(program.vec4s[c.index].info.location, 0) << name;
        c.helper(&device, &program.vec4s[c.index]);
        check(name, program.vec4s[c.index], c.expected);
    }
    UploadDepthRangeUniform(&device, &program.depthRange);
    check("u_DepthRange", program.depthRange, {0.0f, 1.0f, 1.0f});
    const float tint[4] = {0.5f, 0.25f, 1.0f, 0.0f};
    UploadVec4Uniform(&device, &program.vec4s[4], tint);
    ExpectFloats(ReadFloats(program, "u_Tint", 4), {0.5f, 0.25f, 1.0f, 0.0f}, "u_Tint");

    // A record the program does not declare is never uploaded.
    EXPECT_EQ(program.vec4s[5].info.location, -2);
    UploadVec4Uniform(&device, &program.vec4s[5], tint);
    EXPECT_EQ(program.vec4s[5].value[0], 0u) << "an absent uniform keeps no value";

    // The inverse of a singular matrix leaves the record's previous value.
    device.view.Scale(0.0, 1.0, 1.0);
    // Scaling x by 0 makes the determinant 0. The expected matrix is the one sent by case 3 of the
    // loop above, so this check depends on that loop having run first.
    UploadInvViewMatrix(&device, &program.mats[3]);
    check("u_InvViewMatrix", program.mats[3], {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1});
    EXPECT_EQ(device.gl11.glGetError(), GLenum(GL_NO_ERROR));
    program.Unbind(&device, nullptr);
    program.Release(&device);
}

TEST_F(ShaderUniforms, LightMembersInABlockGoToItsCpuCopy)
{
    const SHADER_DESC_t desc = VertexFragmentDesc("Block", kVertex, kLightsBlockFragment);
    SHADER_PROGRAM program;
    ASSERT_EQ(SHADER_PROGRAM::CompileByName(&device, &program, &desc, nullptr), 1)
        << (CapturedBoxes().empty() ? "" : CapturedBoxes().back().text);
    ASSERT_EQ(program.blockCount, 1);
    const SHADER_LIGHT_RECORDS& light1 = program.standard.u_Light[1];
    // The member is found in a block, so from here on its location means a byte offset and not a
    // GL uniform location.
    ASSERT_EQ(light1.SourcePos.info.inBlock, 1);
    // std140: a vec4 first, then the light's members at 16, 32, 48 and 64.
    struct { const char* member; const SHADER_UNIFORM_ENTRY_t& info; int32_t offset; } layout[] = {
        {"SourcePos", light1.SourcePos.info, 16}, {"SpotDirection", light1.SpotDirection.info, 32},
        {"Ambient", light1.Ambient.info, 48}, {"Diffuse", light1.Diffuse.info, 64}};
    for (const auto& c : layout)
        EXPECT_EQ(c.info.location, c.offset) << c.member;
    EXPECT_EQ(light1.Diffuse.block.blockIndex, 0);
    // The direction (0, 0, 5) has length 5, so SourcePos.z stays 5 and SpotDirection.z becomes 1.
    device.renderState.SetLightDirection(1, 0.0f, 0.0f, 5.0f);
    const float diffuse[4] = {0.9f, 0.8f, 0.7f, 0.6f};
    std::memcpy(device.renderState.lights[1].diffuse, diffuse, sizeof(diffuse));
    program.Use(&device, nullptr);
    // The copy is an array of bytes viewed as floats, so byte offsets are divided by 4:
    // SourcePos.z is element 16 / 4 + 2 = 6 and SpotDirection.z is element 10.
    const float* cpu = reinterpret_cast<const float*>(program.blocks[0].cpu);
    EXPECT_EQ(cpu[16 / 4 + 2], 5.0f) << "SourcePos.z";
    EXPECT_EQ(cpu[32 / 4 + 2], 1.0f) << "SpotDirection.z";
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(cpu[64 / 4 + i], diffuse[i]) << "Diffuse " << i;
    // Use fills the CPU copy but leaves the block marked. The mark goes away with
    // UploadUniformBlocks.
    EXPECT_EQ(program.blocks[0].dirty, 1);
    // The upload clears the mark, and ApplyUniforms then writes the same light values again. If
    // equal bytes set the mark, an unchanged block would be sent for every draw.
    program.UploadUniformBlocks(&device);
    program.ApplyUniforms(&device);
    EXPECT_EQ(program.blocks[0].dirty, 0) << "equal light values do not mark the block again";
    program.Unbind(&device, nullptr);
    program.Release(&device);
}

using GET_VERTEX_ATTRIB_IV = void (*)(GLuint, GLenum, GLint*);

TEST_F(ShaderUniforms, AttributeBinderPointsAndDisablesEverything)
{
    // The function is fetched by name at run time, so the pointer is checked before its first
    // call.
    auto getAttrib = reinterpret_cast<GET_VERTEX_ATTRIB_IV>(platform::GetProcAddress("glGetVertexAttribiv"));
    ASSERT_NE(getAttrib, nullptr);
    GLuint buffer = 0;
    device.gl.glGenBuffers(1, &buffer);
    device.gl.glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // The buffer gets a size but no contents, which is enough because nothing is drawn and the
    // test looks only at the recorded attribute state.
    device.gl.glBufferData(GL_ARRAY_BUFFER, 1024, nullptr, GL_STATIC_DRAW);
    // With no buffer left bound, the buffer binding checked for each attribute below can only come
    // from the binder.
    device.gl.glBindBuffer(GL_ARRAY_BUFFER, 0);

    SHADER_UNIFORM_ENTRY_t absent; // the not-found entry
    // The locations are out of order and have gaps, so the binder must remember which ones it
    // enabled and cannot simply count up from 0. Kind 8 stands for the four normalised bytes and
    // goes through the default branch.
    struct { int location; int kind; GLint size; GLenum type; GLint normalized; } cases[] = {
        {1, 2, 2, GL_FLOAT, 0}, {3, 3, 3, GL_FLOAT, 0}, {5, 4, 4, GL_FLOAT, 0}, {2, 8, 4, GL_UNSIGNED_BYTE, 1},
    };
    {
        // The braces set the binder's lifetime: the arrays are on while it lives, and its end
        // turns them off, which the loop after the block checks.
        SHADER_ATTRIBUTE_BINDER binder(&device);
        binder.EnableFloat3(absent, buffer, 12, 0);
        EXPECT_EQ(binder.Count(), 0) << "an absent attribute is skipped";
        for (const auto& c : cases) {
            SHADER_UNIFORM_ENTRY_t a;
            a.location = c.location;
            switch (c.kind) {
            case 2: binder.EnableFloat2(a, buffer, 32, 8); break;
            case 3: binder.EnableFloat3(a, buffer, 32, 8); break;
            case 4: binder.EnableFloat4(a, buffer, 32, 8); break;
            default: binder.EnableUByte4Normalized(a, buffer, 32, 8); break;
            }
        }
        // Four attributes were enabled, and the absent one tried first does not count.
        EXPECT_EQ(binder.Count(), 4);
        for (const auto& c : cases) {
            GLint enabled = 0, size = 0, type = 0, normalized = -1, stride = 0, bound = 0;
            getAttrib(GLuint(c.location), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
            getAttrib(GLuint(c.location), GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
            getAttrib(GLuint(c.location), GL_VERTEX_ATTRIB_ARRAY_TYPE, &type);
            getAttrib(GLuint(c.location), GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &normalized);
            getAttrib(GLuint(c.location), GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
            getAttrib(GLuint(c.location), GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &bound);
            EXPECT_EQ(enabled, 1) << "location " << c.location;
            EXPECT_EQ(size, c.size) << "location " << c.location;
            EXPECT_EQ(GLenum(type), c.type) << "location " << c.location;
            EXPECT_EQ(normalized, c.normalized) << "location " << c.location;
            EXPECT_EQ(stride, 32) << "location " << c.location;
            EXPECT_EQ(GLuint(bound), buffer) << "location " << c.location;
        }
        GLint arrayBuffer = -1;
        // An attribute keeps its own reference to the buffer once its pointer is set, so unbinding
        // GL_ARRAY_BUFFER does not disturb the bindings just checked.
        device.gl11.glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
        EXPECT_EQ(arrayBuffer, 0) << "the array buffer is unbound after pointing";
    }
    for (const auto& c : cases) {
        // Starts at -1 so that a query without an answer cannot pass as disabled.
        GLint enabled = -1;
        getAttrib(GLuint(c.location), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        EXPECT_EQ(enabled, 0) << "location " << c.location << " left enabled";
    }
    // The buffer is deleted after the binder's end, when no enabled array refers to it any more.
    device.gl.glDeleteBuffers(1, &buffer);
}

TEST_F(ShaderUniforms, CompileFromSources)
{
    const char fragment[] = "#version 450\nuniform vec4 u_Tint;\nout vec4 o_Color;\nvoid main() { o_Color = u_Tint; }\n";
    // a_Pos has no layout location here, unlike in kVertex, so the linker chooses one.
    const char vertex[] = "#version 450\nin vec2 a_Pos;\nvoid main() { gl_Position = vec4(a_Pos, 0.0, 1.0); }\n";
    const char broken[] = "#version 450\nout vec4 o_Color;\nvoid main() { o_Color = 1.0 }\n";
    // A broken fragment gives one box for the stage and one for the link. With no sources at all
    // the result is also -1, but no box appears.
    struct { const char* name; const char* fragment; const char* vertex; int result; size_t boxes; } cases[] = {
        {"two stages", fragment, vertex, 1, 0},
        {"fragment error", broken, vertex, -1, 2},
        {"no sources", nullptr, nullptr, -1, 0},
    };
    for (const auto& c : cases) {
        CapturedBoxes().clear();
        SHADER_PROGRAM program;
        // CompileFromSources takes no name, so the one in the caption comes from this field. The
        // call takes the fragment text before the vertex text.
        program.programName = "Debug";
        EXPECT_EQ(SHADER_PROGRAM::CompileFromSources(&device, &program, c.fragment, c.vertex), c.result) << c.name;
        EXPECT_EQ(CapturedBoxes().size(), c.boxes) << c.name;
        if (c.result == 1) {
            EXPECT_NE(program.GetProgramId(), -1) << c.name;
            // No bindings: the driver chose a_Pos's location, and it is found.
            const GLint driver = device.gl.glGetAttribLocation(GLuint(program.programId), "a_Pos");
            EXPECT_EQ(program.attributes[SHADER_ATTRIBUTES::ATTR_POS].location, driver) << c.name;
        } else {
            EXPECT_EQ(program.GetProgramId(), -1) << c.name;
        }
        if (c.boxes) {
            EXPECT_EQ(CapturedBoxes().front().caption, "Shader compile error - Debug iShader:1") << c.name;
        }
        program.Release(&device);
    }
}

// Stage files are read from a private folder made for the test.
TEST(ShaderSourceFiles, ReadWholeFilesAndStages)
{
    // mkdtemp replaces the six X characters in place, so the template must be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/brevanta_stage_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string vertexPath = std::string(folder) + "/a.vert";
    const std::string emptyPath = std::string(folder) + "/empty.frag";
    const std::string binaryPath = std::string(folder) + "/zero.bin";
    const char vertexText[] = "#version 450\nvoid main() {}\n";
    // The zero byte in the middle shows that the size comes from the file and not from a string
    // length, which would give 1 instead of 3.
    const char binaryText[] = {'a', 0, 'b'};
    // The entries refer to the path strings and do not copy them, so the strings must outlive the
    // table. The literal's terminating NUL is left out of the size.
    struct { const std::string& path; const char* bytes; size_t size; } files[] = {
        {vertexPath, vertexText, sizeof(vertexText) - 1}, {emptyPath, "", 0}, {binaryPath, binaryText, 3}};
    for (const auto& f : files) {
        FILE* out = fopen(f.path.c_str(), "wb");
        ASSERT_NE(out, nullptr) << f.path;
        fwrite(f.bytes, 1, f.size, out);
        fclose(out);
    }

    for (const auto& f : files) {
        // The 99 matches none of the file sizes, so the function has to write the size itself.
        size_t size = 99;
        char* text = ReadShaderSourceFile(f.path.c_str(), &size);
        ASSERT_NE(text, nullptr) << f.path;
        EXPECT_EQ(size, f.size) << f.path;
        EXPECT_EQ(std::memcmp(text, f.bytes, f.size), 0) << f.path;
        // The buffer holds one byte more than the file. An empty file therefore still gives a
        // valid pointer, with size 0, and can be told from a failed read, which gives null.
        EXPECT_EQ(text[f.size], 0) << f.path << ": the copy is NUL-terminated";
        // The text belongs to the caller and goes back to the common heap.
        CommonHeapFree(text);
    }
    // The last entry is the folder itself. On Linux fopen can open a directory for reading and
    // only the read fails, so a successful open is not enough. Each failure must also set the size
    // from 99 to 0.
    struct { const char* path; } missing[] = {{"/tmp/brevanta_no_such_dir/x.vert"}, {""}, {nullptr}, {folder}};
    for (const auto& m : missing) {
        size_t size = 99;
        EXPECT_EQ(ReadShaderSourceFile(m.path, &size), nullptr) << (m.path ? m.path : "(null)");
        EXPECT_EQ(size, 0u) << (m.path ? m.path : "(null)");
    }

    char cwd[1024];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    const char* const names[6] = {"a.vert", nullptr, nullptr, "missing.geom", "empty.frag", nullptr};
    char* sources[6];
    // The dummy value is not null, so a slot left unwritten fails the null checks below instead of
    // passing as an empty stage.
    for (char*& s : sources)
        s = reinterpret_cast<char*>(1); // every slot is written
    // The result counts the files that were read: a.vert and empty.frag. The empty file counts,
    // while the missing geometry file and the unnamed stages do not.
    EXPECT_EQ(ReadShaderStageFiles(folder, names, sources), 2);
    ASSERT_NE(sources[0], nullptr);
    EXPECT_STREQ(sources[0], vertexText);
    ASSERT_NE(sources[4], nullptr);
    EXPECT_STREQ(sources[4], "");
    for (int i : {1, 2, 3, 5})
        EXPECT_EQ(sources[i], nullptr) << "stage " << i;
    // All six slots are handed over, the null ones included, so a slot still holding the dummy
    // value would reach the heap as a bad pointer.
    for (char* s : sources)
        CommonHeapFree(s);
    char after[1024];
    // The stage names are relative to the folder passed in. Changing the process's current folder
    // to open them would affect every other relative path, so it must be the same as before.
    ASSERT_NE(getcwd(after, sizeof(after)), nullptr);
    EXPECT_STREQ(after, cwd) << "the current folder is left alone";

    // rmdir removes only an empty folder, so the files have to go first.
    for (const auto& f : files)
        unlink(f.path.c_str());
    rmdir(folder);
}

} // namespace
