// Shader programs: GuiShader compiles and draws a textured quad into a render
// target; failures give the failure result with the right box, leave the
// program unbuilt and undrawn until released; rebuilds release the old
// program; uniform blocks.
#include "gl_test_context.h"

#include "core/crc32.h"
#include "shell/viewer/shader_program.h"

#include <GL/gl.h>

#include <cstring>
#include <vector>

namespace {

const char kPlainVertex[] = R"(#version 450
layout(location = 1) in vec2 a_Pos;
void main() { gl_Position = vec4(a_Pos, 0.0, 1.0); }
)";

const char kPlainFragment[] = R"(#version 450
out vec4 o_Color;
void main() { o_Color = vec4(1.0); }
)";

// The missing semicolon makes this stage fail to compile. The vertex stage it is paired with is
// valid, so the first box belongs to the fragment stage.
const char kBrokenFragment[] = R"(#version 450
out vec4 o_Color;
void main() { o_Color = vec4(1.0) }
)";

// Each stage compiles by itself, but no vertex stage writes v_Missing, so the failure first
// appears at the link.
const char kUnmatchedFragment[] = R"(#version 450
in vec3 v_Missing;
out vec4 o_Color;
void main() { o_Color = vec4(v_Missing, 1.0); }
)";

// Under std140 the matrix takes bytes 0 to 63 and the tint bytes 64 to 79, so the block is 80
// bytes long. Both members are read in this stage alone, which the stage mask check relies on.
const char kBlockVertex[] = R"(#version 450
layout(location = 1) in vec2 a_Pos;
layout(std140) uniform Frame { mat4 u_Transform; vec4 u_Tint; };
out vec4 v_Tint;
void main() { v_Tint = u_Tint; gl_Position = u_Transform * vec4(a_Pos, 0.0, 1.0); }
)";

const char kBlockFragment[] = R"(#version 450
in vec4 v_Tint;
out vec4 o_Color;
void main() { o_Color = v_Tint; }
)";

class ShaderProgram : public GL_TEST {};

TEST_F(ShaderProgram, FailuresGiveTheFailureResultAndStayUnbuilt)
{
    // The caption takes the name passed to CompileByName first and the descriptor's name when that
    // is null. With neither, it shrinks to the bare title without a stage index.
    const SHADER_DESC_t broken = VertexFragmentDesc("Bad", kPlainVertex, kBrokenFragment);
    const SHADER_DESC_t unmatched = VertexFragmentDesc("Unlinked", kPlainVertex, kUnmatchedFragment);
    const SHADER_DESC_t unnamed = VertexFragmentDesc(nullptr, kPlainVertex, kBrokenFragment);
    // A failed stage shows its box, then the link (which goes on) shows its own.
    struct { const char* name; const SHADER_DESC_t* desc; const char* programName; const char* caption; size_t boxes; } cases[] = {
        {"fragment syntax error", &broken, nullptr, "Shader compile error - Bad iShader:1", 2},
        {"link error", &unmatched, nullptr, "Shader compile error - Unlinked iShader:-1", 1},
        {"given name", &broken, "CheckerShader", "Shader compile error - CheckerShader iShader:1", 2},
        {"no name", &unnamed, nullptr, "Shader compile error", 2},
    };
    for (const auto& c : cases) {
        // The captured boxes outlast a single case, and the size check below is absolute, so the
        // list is emptied first.
        CapturedBoxes().clear();
        SHADER_PROGRAM program;
        EXPECT_EQ(SHADER_PROGRAM::CompileByName(&device, &program, c.desc, c.programName), -1) << c.name;
        EXPECT_EQ(program.GetProgramId(), -1) << c.name << ": a failed build is not marked built";
        ASSERT_EQ(CapturedBoxes().size(), c.boxes) << c.name;
        EXPECT_EQ(CapturedBoxes().front().caption, c.caption) << c.name;
        EXPECT_FALSE(CapturedBoxes().front().text.empty()) << c.name << ": the box shows the driver's log";
        program.Release(&device);
    }
}

int g_drawCalls = 0;
// Stands in for the device's glDrawArrays and still forwards the draw. The counter is a global
// because a plain function pointer cannot carry state, so a test has to zero it before use.
void APIENTRY CountingDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    ++g_drawCalls;
    glDrawArrays(mode, first, count);
}

// A failed build is reported once; the program is neither drawn with nor
// built again until it is released, and a mended text then draws.
TEST_F(ShaderProgram, FailedProgramWaitsForItsRelease)
{
    SHADER_DESC_t desc = VertexFragmentDesc("Bad", kPlainVertex, kBrokenFragment);
    SHADER_PROGRAM program;
    // The program gets only a descriptor and a name; nothing is compiled yet. The first Use does
    // the build, and that is where the two boxes come from.
    program.descriptor = &desc;
    program.programName = "Bad";
    g_drawCalls = 0;
    device.gl11.glDrawArrays = CountingDrawArrays;
    program.Use(&device, nullptr);
    EXPECT_EQ(program.GetProgramId(), -1);
    EXPECT_EQ(program.buildFailed, 1);
    EXPECT_EQ(CapturedBoxes().size(), 2u) << "one box for the stage, one for the link";
    // Each round tries two ways to build and two ways to draw. After three rounds the box count
    // must still be 2 and the draw counter 0, so buildFailed stops both the rebuild and the draw.
    for (int i = 0; i < 3; ++i) {
        program.Use(&device, nullptr);
        program.EnsureCompiled(&device);
        device.DrawArrays(GL_TRIANGLES, 0, 3, true);
        device.DrawFullScreenTriangle(true);
    }
    EXPECT_EQ(CapturedBoxes().size(), 2u) << "a failed program is not built again";
    EXPECT_EQ(g_drawCalls, 0) << "nothing draws with a failed program";

    // Release is what clears buildFailed. Until then Use would go on skipping the build, whatever
    // the text says.
    program.Release(&device);
    EXPECT_EQ(program.buildFailed, 0);
    // The program holds a pointer to desc, so changing the descriptor in place is enough for the
    // next build to see the new text.
    desc.fragment = kPlainFragment;
    program.Use(&device, nullptr);
    EXPECT_NE(program.GetProgramId(), -1) << "released, the mended text builds";
    device.DrawArrays(GL_TRIANGLES, 0, 3, true);
    EXPECT_EQ(g_drawCalls, 1);
    EXPECT_EQ(CapturedBoxes().size(), 2u);
    program.Unbind(&device, nullptr);
    program.Release(&device);
}

std::vector<GLuint> g_deletedPrograms;
PFNGLDELETEPROGRAMPROC g_realDeleteProgram = nullptr;
// Records the id before passing the call on. g_realDeleteProgram must hold the real function
// before this one is installed, or the forwarded call would go through a null pointer.
void CountingDeleteProgram(GLuint id)
{
    g_deletedPrograms.push_back(id);
    g_realDeleteProgram(id);
}

TEST_F(ShaderProgram, ARebuildReleasesTheOldProgram)
{
    g_deletedPrograms.clear();
    g_realDeleteProgram = device.gl.glDeleteProgram;
    device.gl.glDeleteProgram = CountingDeleteProgram;
    const SHADER_DESC_t plain = VertexFragmentDesc("Plain", kPlainVertex, kPlainFragment);
    SHADER_PROGRAM program;
    ASSERT_EQ(SHADER_PROGRAM::CompileByName(&device, &program, &plain, nullptr), 1);
    const GLuint first = GLuint(program.GetProgramId());
    EXPECT_TRUE(g_deletedPrograms.empty());
    // The same object is compiled a second time without a Release in between, so the build itself
    // has to delete the program it replaces.
    ASSERT_EQ(SHADER_PROGRAM::CompileByName(&device, &program, &plain, nullptr), 1);
    ASSERT_EQ(g_deletedPrograms.size(), 1u) << "the first program was not deleted";
    // The check looks at the deleted id and not at whether the new id differs, because GL may hand
    // a freed name out again.
    EXPECT_EQ(g_deletedPrograms[0], first);
    EXPECT_NE(program.GetProgramId(), -1);
    EXPECT_TRUE(CapturedBoxes().empty());
    program.Release(&device);
    EXPECT_EQ(program.GetProgramId(), -1);
    // One delete came from the rebuild and one from Release, so the second program was deleted
    // once and the first one not again.
    EXPECT_EQ(g_deletedPrograms.size(), 2u);
    device.gl.glDeleteProgram = g_realDeleteProgram;
}

TEST_F(ShaderProgram, GuiShaderResolvesItsAttributesAndUniforms)
{
    // EnsureCompiled builds without making the program current, and the lookups below need no more
    // than that.
    GuiShader shader;
    shader.EnsureCompiled(&device);
    ASSERT_NE(shader.GetProgramId(), -1) << (CapturedBoxes().empty() ? "" : CapturedBoxes().back().text);
    EXPECT_EQ(shader.attributes[SHADER_ATTRIBUTES::ATTR_POS].location, SHADER_LOC_POS);
    EXPECT_EQ(shader.attributes[SHADER_ATTRIBUTES::ATTR_COLOR].location, SHADER_LOC_COLOR) << "a_Color4 stands in for a_Color3";
    EXPECT_EQ(shader.attributes[SHADER_ATTRIBUTES::ATTR_COLOR].nameId, Crc32("a_Color4"));
    EXPECT_EQ(shader.attributes[SHADER_ATTRIBUTES::ATTR_TEXCOORD].location, SHADER_LOC_TEXCOORD);
    // Absent names are marked -2, which differs from the -1 that GL itself returns for an unknown
    // name and from the -1 of an unbuilt program.
    EXPECT_EQ(shader.attributes[SHADER_ATTRIBUTES::ATTR_NORMAL].location, -2) << "a name the program lacks";
    // The driver may choose uniform locations freely, so the test asks only for a valid one. The
    // attribute locations above are compared with fixed constants.
    EXPECT_GE(shader.uViewMatrix.info.location, 0);
    EXPECT_GE(shader.uTexture.info.location, 0);
    EXPECT_EQ(shader.standard.u_ProjectionMatrix.info.location, -2) << "undeclared: absent";
    shader.Release(&device);
}

// A textured quad drawn by GuiShader into a render target.
TEST_F(ShaderProgram, TexturedQuadIntoARenderTargetReadsBack)
{
    GuiShader shader;
    GX_RENDER_TARGET target;
    target.Create(&device, 32, 32);
    ASSERT_EQ(target.width, 32);

    // 2 x 2 texels, row 0 first: red, green / blue, white.
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    int32_t texture = device.NewTextureName();
    device.textureUnits.BindTexture(0, texture, GL_TEXTURE_2D);
    device.textureUnits.AllocRGBA8(GL_TEXTURE0, 2, 2, texels);

    // One vertex is 20 bytes: position at 0, texture coordinates at 8, and four colour bytes at
    // 16. The pointer offsets below are these numbers, so a change to the struct has to change
    // them too.
    struct VERTEX { float x, y, u, v; uint8_t rgba[4]; };
    // Positions are pixels of the 32 x 32 target with y pointing down. The two triangles share the
    // diagonal from (0, 0) to (32, 32) and cover the whole target.
    const VERTEX quad[6] = {
        {0, 0, 0, 0, {255, 255, 255, 255}},  {32, 0, 1, 0, {255, 255, 255, 255}}, {32, 32, 1, 1, {255, 255, 255, 255}},
        {0, 0, 0, 0, {255, 255, 255, 255}}, {32, 32, 1, 1, {255, 255, 255, 255}}, {0, 32, 0, 1, {255, 255, 255, 255}}};
    int32_t buffer = device.NewBufferName();
    // glVertexAttribPointer records whichever buffer is bound at the time of the call, so the
    // buffer must be bound before the three pointers are set.
    device.BindBuffer(GL_ARRAY_BUFFER, GLuint(buffer));
    device.BufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    device.gl.glEnableVertexAttribArray(SHADER_LOC_POS);
    device.gl.glVertexAttribPointer(SHADER_LOC_POS, 2, GL_FLOAT, GL_FALSE, sizeof(VERTEX), nullptr);
    device.gl.glEnableVertexAttribArray(SHADER_LOC_TEXCOORD);
    device.gl.glVertexAttribPointer(SHADER_LOC_TEXCOORD, 2, GL_FLOAT, GL_FALSE, sizeof(VERTEX), reinterpret_cast<void*>(8));
    device.gl.glEnableVertexAttribArray(SHADER_LOC_COLOR);
    // GL_TRUE turns the bytes 0 to 255 into 0.0 to 1.0, so the white vertices arrive as 1.0 in
    // every channel.
    device.gl.glVertexAttribPointer(SHADER_LOC_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(VERTEX), reinterpret_cast<void*>(16));

    uint8_t pixels[32 * 32 * 4] = {};
    {
        // The scoped objects end in reverse order, the program first and the framebuffer last.
        // glReadPixels stays inside the braces because it reads the framebuffer bound at that
        // moment.
        GX_SCOPED_FRAMEBUFFER bind(&device, target.framebuffer);
        GX_SCOPED_VIEWPORT keepViewport(&device);
        GX_SCOPED_MATRICES keepMatrices(&device);
        GX_SCOPED_DISABLE noDepth(&device, GL_DEPTH_TEST);
        const int32_t vp[4] = {0, 0, 32, 32};
        device.SetViewport(vp);
        device.SetPixelViewMatrix(true);
        // The clear leaves alpha 0, while the checks want 255 at every sample, so a sample the
        // quad failed to cover would be caught.
        device.SetClearColor(0, 0, 0, 0);
        device.gl11.glClear(GL_COLOR_BUFFER_BIT);
        GX_SCOPED_PROGRAM use(&device, &shader, "quad");
        ASSERT_NE(shader.GetProgramId(), -1) << (CapturedBoxes().empty() ? "" : CapturedBoxes().back().text);
        device.DrawArrays(GL_TRIANGLES, 0, 6, false);
        glReadPixels(0, 0, 32, 32, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    }
    EXPECT_EQ(device.currentProgram, nullptr) << "the scope put the previous program back";
    // Pixel rows count from the bottom; pixel y 0 (the top) shows texel row 0.
    struct { int x, y; uint8_t r, g, b; } cases[] = {
        {4, 28, 255, 0, 0}, {28, 28, 0, 255, 0}, {4, 4, 0, 0, 255}, {28, 4, 255, 255, 255}};
    // Sample (4, 28) is row 3 from the top, so its centre has u = 4.5 / 32 and v = 3.5 / 32. Both
    // are below one half, which selects the red texel of column 0, row 0.
    for (const auto& c : cases) {
        // Rows are 32 pixels of 4 bytes without padding: pixel (4, 28) starts at byte (28 * 32 +
        // 4) * 4 = 3600.
        const uint8_t* p = pixels + (c.y * 32 + c.x) * 4;
        EXPECT_EQ(p[0], c.r) << "pixel " << c.x << "," << c.y;
        EXPECT_EQ(p[1], c.g) << "pixel " << c.x << "," << c.y;
        EXPECT_EQ(p[2], c.b) << "pixel " << c.x << "," << c.y;
        EXPECT_EQ(p[3], 255) << "pixel " << c.x << "," << c.y;
    }
    EXPECT_EQ(device.gl11.glGetError(), GLenum(GL_NO_ERROR));
    device.DeleteBuffer(&buffer);
    device.DeleteTexture(&texture);
    target.Release(&device);
    shader.Release(&device);
}

class BLOCK_PROGRAM : public SHADER_PROGRAM {
public:
    SHADER_UNIFORM_MAT4 transform;
    SHADER_UNIFORM_VEC4 tint;
    // The override runs as part of CompileByName, so both records are filled when it returns. The
    // base call goes first and its result is passed on; the two members are then looked up by name
    // hash in the same link tables.
    int BindUniformLocations(GX_DEVICE* device, const SHADER_LINK_TABLES_t& tables) override
    {
        const int r = SHADER_PROGRAM::BindUniformLocations(device, tables);
        SHADER_UNIFORM::BindMat4(&transform, Crc32("u_Transform"), tables);
        SHADER_UNIFORM::BindVec4(&tint, Crc32("u_Tint"), tables);
        return r;
    }
};

TEST_F(ShaderProgram, UniformBlocksAreCopiedOnChangeAndStreamedAligned)
{
    const SHADER_DESC_t desc = VertexFragmentDesc("Blocks", kBlockVertex, kBlockFragment);
    BLOCK_PROGRAM program;
    ASSERT_EQ(SHADER_PROGRAM::CompileByName(&device, &program, &desc, nullptr), 1)
        << (CapturedBoxes().empty() ? "" : CapturedBoxes().back().text);
    ASSERT_EQ(program.blockCount, 1);
    // The size is 64 bytes of matrix plus 16 of tint.
    EXPECT_EQ(program.blocks[0].size, 80u);
    EXPECT_EQ(program.blocks[0].binding, program.blocks[0].index);

    ASSERT_EQ(program.tint.info.inBlock, 1);
    EXPECT_EQ(program.tint.info.location, 64) << "a block member's location is its offset";
    EXPECT_EQ(program.tint.block.blockIndex, 0) << "the placement is the block's entry";
    EXPECT_EQ(program.tint.block.dataSize, 80);
    EXPECT_EQ(program.tint.block.stageMask, 1u) << "used by the vertex stage only";

    program.Use(&device, nullptr);
    // Use may already have marked the block, so the flag is cleared by hand. Otherwise the 1
    // expected below would prove nothing about the tint upload.
    program.blocks[0].dirty = 0;
    const float tint[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    UploadVec4Uniform(&device, &program.tint, tint);
    EXPECT_EQ(program.blocks[0].dirty, 1);
    // The value goes to the block's CPU copy at byte 64, the member's offset. It reaches the GL
    // buffer later, with UploadUniformBlocks.
    EXPECT_EQ(std::memcmp(program.blocks[0].cpu + 64, tint, 16), 0);
    program.blocks[0].dirty = 0;
    UploadVec4Uniform(&device, &program.tint, tint);
    EXPECT_EQ(program.blocks[0].dirty, 0) << "equal bytes change nothing";

    // GL rejects a uniform buffer range whose offset is not a multiple of the device's alignment.
    // With an alignment of 256, for instance, offsets 0 and 256 are allowed but 80, the end of the
    // first copy, is not. Repeating the upload checks later positions too.
    for (int i = 0; i < 20; ++i) {
        program.UploadUniformBlocks(&device);
        EXPECT_EQ(program.blocks[0].offset % uint32_t(device.bufferOffsetAlignment), 0u) << "upload " << i;
        EXPECT_EQ(program.blocks[0].dirty, 0);
    }
    GLint bound = 0;
    device.gl.glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 0, &bound);
    EXPECT_EQ(bound, program.blocks[0].buffer);
    EXPECT_EQ(device.gl11.glGetError(), GLenum(GL_NO_ERROR));
    program.Unbind(&device, nullptr);
    program.Release(&device);
    EXPECT_EQ(program.blockCount, 0);
}

TEST(ShaderStageMask, JoinsNames)
{
    // Bits 0 to 5 name the stages in the order of the last text. For example, 17 = 1 + 16 gives
    // the vertex and fragment names. Mask 0 must still write an empty string. The longest text has
    // 71 characters and fits the buffer.
    struct { uint32_t mask; const char* text; } cases[] = {
        {0, ""}, {1, "VERTEX"}, {17, "VERTEX | FRAGMENT"}, {63, "VERTEX | TESS_CONTROL | TESS_EVALUATION | GEOMETRY | FRAGMENT | COMPUTE"}};
    for (const auto& c : cases) {
        char out[128];
        ShaderStageMaskText(c.mask, out, sizeof(out));
        EXPECT_STREQ(out, c.text) << c.mask;
    }
}

} // namespace
