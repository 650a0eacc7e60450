// The written programs under the test display's GL: each links without a box
// and reports exactly the records of its class; their pixels, read back from
// float targets, match what the texts compute; a broken text is reported once
// and draws nothing until it is released and mended.
#include "shader_target_fixture.h"
#include "synthetic_link_tables.h"

#include "render/shaders/program_records.h"
#include "render/shaders/shader_library.h"
#include "render/shaders/shader_library_hooks.h"
#include "shell/viewer/generic_viewer.h"
#include "shell/viewer/render_hooks.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

namespace {

// Plain global because a GL entry point carries no user data; a test zeroes it before it installs
// CountDrawArrays.
int g_draws = 0;
// Has the signature and calling convention of glDrawArrays, so it can take that slot in the
// device's function table. It counts the call and forwards it, so the draw still reaches the GL.
void APIENTRY CountDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    ++g_draws;
    glDrawArrays(mode, first, count);
}

class ShaderPrograms : public SHADER_TARGET_TEST {};

//-------------------------------------------------------------------------
// Reflection
//-------------------------------------------------------------------------

TEST_F(ShaderPrograms, WrittenProgramsReportExactlyTheirRecords)
{
    // Both this array and GetShaderClassInfo are indexed by the program number, which is what
    // pairs a program object with its table of records.
    SHADER_PROGRAM* all[kShaderProgramCount];
    library->ListPrograms(all);
    int written = 0;
    for (int32_t p = 0; p < kShaderProgramCount; ++p) {
        const SHADER_CLASS_INFO& info = GetShaderClassInfo(p);
        if (!info.written)
            continue;
        ++written;
        // Cleared for each program, so a box seen below belongs to this one and its text can go
        // into the failure message.
        CapturedBoxes().clear();
        all[p]->Use(&device, nullptr);
        // An assertion rather than an expectation: the id is cast to GLuint next, and -1 would
        // become a huge program name in every query that follows.
        ASSERT_NE(all[p]->GetProgramId(), -1) << info.name << ": " << (CapturedBoxes().empty() ? "" : CapturedBoxes().back().text);
        EXPECT_TRUE(CapturedBoxes().empty()) << info.name;
        const GLuint id = GLuint(all[p]->GetProgramId());
        GLint activeUniforms = 0, activeInputs = 0;
        device.gl.glGetProgramiv(id, GL_ACTIVE_UNIFORMS, &activeUniforms);
        device.gl.glGetProgramiv(id, GL_ACTIVE_ATTRIBUTES, &activeInputs);
        // recordCount covers uniforms and inputs together, so the inputs come off, and the active
        // uniforms known to have no record are added. With 10 records, 3 of them inputs, and 1
        // unrecorded uniform, the GL must report 10 - 3 + 1 = 8.
        EXPECT_EQ(activeUniforms, info.recordCount - info.inputCount + info.unrecorded)
            << info.name << ": every active uniform but the listed ones has a record";
        // Inputs the classes carry that this driver drops: Billboard's
        // texture coordinates reach an output no fragment reads. Their
        // records stay unbound, as the constructor left them.
        struct { int32_t program; const char* name; } dropped[] = {{130, "a_TexCoord"}};
        int droppedHere = 0;
        for (const auto& d : dropped)
            droppedHere += d.program == p;
        EXPECT_EQ(activeInputs, info.inputCount - droppedHere) << info.name << ": every active input has a record";
        for (int32_t i = 0; i < info.recordCount; ++i) {
            const SHADER_RECORD_INFO& r = info.records[i];
            // Records are reached by byte offset from the SHADER_PROGRAM pointer, so objectOffset
            // has to be measured from that same address. A change to a class's layout that the
            // table doesn't follow would make this read other members.
            const char* at = reinterpret_cast<const char*>(all[p]) + r.objectOffset;
            const auto& entry = *reinterpret_cast<const SHADER_UNIFORM_ENTRY_t*>(at);
            const std::string what = std::string(info.name) + " " + r.name;
            // An input the driver dropped cannot be looked up, so its entry must still hold the
            // unbound values -2 and -1. The remaining checks would fail on it and are skipped.
            if (std::any_of(std::begin(dropped), std::end(dropped),
                            [&](const auto& d) { return d.program == p && std::strcmp(d.name, r.name) == 0; })) {
                EXPECT_EQ(entry.location, -2) << what << ": unbound";
                EXPECT_EQ(entry.blockBinding, -1) << what << ": unbound";
                continue;
            }
            EXPECT_EQ(entry.nameId, r.nameId) << what << " was not found";
            EXPECT_EQ(entry.type, GlTypeOf(r.glslType)) << what;
            // The GL reports the array length as the size, 1 for anything that is not an array;
            // vec4[3] is the one array type expected among the records.
            EXPECT_EQ(entry.size, std::strcmp(r.glslType, "vec4[3]") == 0 ? 3 : 1) << what;
            if (r.kind == SHADER_RECORD_INPUT) {
                const bool builtin = std::strncmp(r.name, "gl_", 3) == 0;
                // Built-in inputs such as gl_VertexID count as active but have no attribute
                // location, so they must read -1, while a declared input must have a location of 0
                // or more.
                EXPECT_EQ(builtin ? entry.location == -1 : entry.location >= 0, true) << what << " at " << entry.location;
                continue;
            }
            EXPECT_EQ(entry.inBlock, r.block ? 1 : 0) << what;
            if (r.block) {
                // For a member of a uniform block, location holds its byte offset in the block.
                // The GL gives such members no location of their own, so the field is free for
                // this.
                EXPECT_EQ(entry.location, r.blockOffset) << what << ": the std140 offset";
                SHADER_BLOCK_ENTRY_t placement;
                // The placement lies elsewhere in the same program object, at its own byte offset;
                // it is copied out rather than read through a cast pointer.
                std::memcpy(&placement, reinterpret_cast<const char*>(all[p]) + r.placementOffset, sizeof(placement));
                char name[64] = {};
                device.gl.glGetProgramResourceName(id, GL_UNIFORM_BLOCK, GLuint(placement.blockIndex), 64, nullptr, name);
                EXPECT_STREQ(name, r.block) << what;
                // Each block is expected at the binding point that equals its index in this
                // program.
                EXPECT_EQ(placement.binding, placement.blockIndex) << what;
            } else {
                EXPECT_GE(entry.location, 0) << what;
            }
        }
    }
    EXPECT_EQ(written, 140) << "every program of the library";
    // The shared blocks as the GL lays them out.
    struct { const char* name; int32_t offset; } offsets[] = {
        {"u_Light2.SpotDirection", 352}, {"u_ReversedZ", 320}, {"u_SkinningInfo", 304}, {"u_Time", 504},
        {"u_DepthShadowTexture_InvView_InvPro_Matrix", 64}, {"u_ShadowmapDepthPrePass", 132}};
    // std140 fixes offsets from the declaration alone, so one program that declares these blocks
    // is enough to check them. As above, location is the byte offset for block members.
    for (const auto& o : offsets) {
        const auto* r = FindRecord<SHADER_UNIFORM_SCALAR>(&library->ColorVertex_Unlighted, 34, o.name);
        ASSERT_NE(r, nullptr) << o.name;
        EXPECT_EQ(r->info.location, o.offset) << o.name;
    }
    EXPECT_EQ(library->DefaultShader.a_Pos.location, 0) << "DefaultShader's text fixes location 0";
    EXPECT_EQ(library->ColorVertex_Unlighted.a_Pos.location, 1);
    EXPECT_EQ(library->ColorVertex3_GL4.a_Color3.location, 2);
}

//-------------------------------------------------------------------------
// Pixels
//-------------------------------------------------------------------------

TEST_F(ShaderPrograms, ColorVertexUnlightedWritesColourHighlightAndMotion)
{
    SHADER_PROGRAM* program = &library->ColorVertex_Unlighted;
    // Each component is multiplied by the power of 2 set below, alpha included: 0.1, 0.2, 0.3, 0.4
    // become the 0.2, 0.4, 0.6, 0.8 expected in attachment 1.
    device.renderState.uniformVectors[0][0] = 0.1f; // emissive colour
    device.renderState.uniformVectors[0][1] = 0.2f;
    device.renderState.uniformVectors[0][2] = 0.3f;
    device.renderState.uniformVectors[0][3] = 0.4f;
    device.renderState.uniformValues[3] = 2.0f;     // emissive power
    Use(program);
    const RGBA color = {0.2f, 0.4f, 0.6f, 1.0f};
    DrawQuad(program, &color, false);
    ExpectNear(Pixel(0, 10, 50), color, 1e-6f, "colour");
    ExpectNear(Pixel(1, 10, 50), {0.2f, 0.4f, 0.6f, 0.8f}, 1e-6f, "highlight: emissive colour times power");
    ExpectNear(Pixel(2, 10, 50), {0.0f, 0.0f, 0.0f, 1.0f}, 1e-6f, "a still triangle does not move");

    // The previous view one step to the left: clip x moved by +0.1, written
    // premultiplied by 0.5.
    Clear({0.5f, 0.25f, 0.125f, 0.75f});
    device.previousView.Translation(-0.1, 0.0, 0.0);
    DrawQuad(program, &color, false);
    ExpectNear(Pixel(2, 40, 20), {0.05f, 0.0f, 0.0f, 1.0f}, 1e-5f, "motion of a moved camera");

    // Below 0.0001 of opacity nothing is written, in any attachment.
    Clear({0.5f, 0.25f, 0.125f, 0.75f});
    // Half the limit of 0.0001, and white, so that a write would stand out against the marker
    // colour just cleared.
    const RGBA faint = {1.0f, 1.0f, 1.0f, 0.00005f};
    DrawQuad(program, &faint, false);
    // (The motion target holds two components: blue reads 0, alpha 1.)
    const RGBA markers[3] = {{0.5f, 0.25f, 0.125f, 0.75f}, {0.5f, 0.25f, 0.125f, 0.75f}, {0.5f, 0.25f, 0.0f, 1.0f}};
    // The tolerance is zero because an untouched pixel must hold exactly what was cleared, and
    // these values are all exact in binary floating point.
    for (int a = 0; a < 3; ++a)
        ExpectNear(Pixel(a, 30, 30), markers[a], 0.0f, "discarded, attachment " + std::to_string(a));
    const RGBA seen = {1.0f, 1.0f, 1.0f, 0.001f};
    DrawQuad(program, &seen, false);
    ExpectNear(Pixel(0, 30, 30), seen, 1e-6f, "an opacity of 0.001 is drawn");
}

TEST_F(ShaderPrograms, ColourPrograms)
{
    // ColorVertex3_GL4 reads a_Color3, ColorVertex_GL4 is ColorVertex_Unlighted.
    const RGBA color = {0.75f, 0.5f, 0.25f, 0.5f};
    // The casts give the list a single element type, which the loop needs since the two programs
    // are of different classes.
    for (SHADER_PROGRAM* program : {static_cast<SHADER_PROGRAM*>(&library->ColorVertex3_GL4),
                                    static_cast<SHADER_PROGRAM*>(&library->ColorVertex_GL4)}) {
        // Both programs are to give the same colour, so without this clear the second could pass
        // on the pixels of the first.
        Clear({0, 0, 0, 0});
        Use(program);
        EXPECT_EQ(program->attributes[SHADER_ATTRIBUTES::ATTR_COLOR].location, 2);
        DrawQuad(program, &color, false);
        ExpectNear(Pixel(0, 5, 5), color, 1e-6f, program->programName);
    }
    // The generic colour slot must refer to a_Color3 itself, because code that binds through the
    // attributes array never sees the differently named member.
    EXPECT_EQ(library->ColorVertex3_GL4.attributes[SHADER_ATTRIBUTES::ATTR_COLOR].nameId,
              library->ColorVertex3_GL4.a_Color3.nameId);

    // GlobalColorVertex_Unlighted: the colour the drawing code uploads, for
    // the whole draw, whatever the vertex colours.
    Clear({0, 0, 0, 0});
    SHADER_PROGRAM* global = &library->GlobalColorVertex_Unlighted;
    Use(global);
    const float green[4] = {0.0f, 1.0f, 0.0f, 0.25f};
    // The upload follows Use because the record has its location only once the program is built.
    UploadVec4Uniform(&device, &library->GlobalColorVertex_Unlighted.u_GlobalColor, green);
    DrawQuad(global, &color, false);
    ExpectNear(Pixel(0, 60, 3), {0.0f, 1.0f, 0.0f, 0.25f}, 1e-6f, "GlobalColorVertex_Unlighted");

    // PaintWithColor: a full-screen fill with its own u_GlobalColor.
    SHADER_PROGRAM* paint = &library->PaintWithColor;
    Use(paint);
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    UploadVec4Uniform(&device, &library->PaintWithColor.u_GlobalColor, blue);
    device.DrawFullScreenTriangle(true);
    // Every pixel is read and compared exactly, which a fill with plain 0 and 1 allows; there are
    // four floats to a pixel, so i / 4 is the pixel's index.
    const std::vector<float> pixels = Attachment(0);
    for (size_t i = 0; i < pixels.size(); i += 4)
        ASSERT_EQ((RGBA{pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]}), (RGBA{0, 0, 1, 1})) << "pixel " << i / 4;
}

TEST_F(ShaderPrograms, ColorVertexTexturedMultipliesTheTexel)
{
    // 2 x 2 texels, row 0 (bottom) first.
    Texture(2, 2, {1, 0, 0, 1, 0, 1, 0, 0.5f, 0, 0, 1, 1, 1, 1, 1, 0.25f});
    SHADER_PROGRAM* program = &library->ColorVertex_Textured;
    Use(program);
    const RGBA color = {0.5f, 0.5f, 0.5f, 0.5f};
    DrawQuad(program, &color, true);
    // One pixel well inside each quarter of the target, whose side is 64: 8.5 / 64 is about 0.13
    // and 56.5 / 64 about 0.88. Each expected value is the texel times 0.5 in all four components;
    // at (56, 8) green 1 gives 0.5 and alpha 0.5 gives 0.25.
    struct { int32_t x, y; RGBA expected; } cases[] = {
        {8, 8, {0.5f, 0, 0, 0.5f}}, {56, 8, {0, 0.5f, 0, 0.25f}}, {8, 56, {0, 0, 0.5f, 0.5f}}, {56, 56, {0.5f, 0.5f, 0.5f, 0.125f}}};
    for (const auto& c : cases)
        ExpectNear(Pixel(0, c.x, c.y), c.expected, 1e-6f, "texel at " + std::to_string(c.x) + "," + std::to_string(c.y));
}

TEST_F(ShaderPrograms, CheckerboardOfEightPixelSquares)
{
    const float color1[4] = {1.0f, 0.0f, 0.0f, 1.0f}, color2[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    auto check = [&](const char* what) {
        const std::vector<float> pixels = Attachment(0);
        for (int32_t y = 0; y < kSize; ++y)
            for (int32_t x = 0; x < kSize; ++x) {
                // The first colour goes where the column and row of the square differ in parity.
                // Pixel (8, 0) gives 1 + 0 = 1 and takes color1; (0, 0) gives 0 and (8, 8) gives
                // 2, so both take color2.
                const bool first = ((x / 8) % 2 + (y / 8) % 2) == 1;
                const float* expected = first ? color1 : color2;
                const float* got = &pixels[(size_t(y) * kSize + size_t(x)) * 4];
                // Compares the 16 bytes of four floats, so the match is bit for bit; even -0.0 in
                // place of 0.0 would fail.
                ASSERT_EQ(std::memcmp(got, expected, 16), 0) << what << " at " << x << "," << y;
            }
    };
    SHADER_PROGRAM* program = &library->CheckerShader;
    Use(program);
    UploadVec4Uniform(&device, &library->CheckerShader.u_Color1, color1);
    UploadVec4Uniform(&device, &library->CheckerShader.u_Color2, color2);
    // Two triangles that together cover the whole of clip space, so check can demand a value for
    // every pixel.
    const float xy[12] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    {
        // The inner braces limit the binder to this one draw, before the pixels are read and the
        // next program is used.
        SHADER_ATTRIBUTE_BINDER binder(&device);
        binder.EnableFloat2(program->attributes[SHADER_ATTRIBUTES::ATTR_POS], Buffer(std::vector<float>(xy, xy + 12)), 0, 0);
        device.DrawArrays(GL_TRIANGLES, 0, 6, true);
    }
    check("library CheckerShader");

    // The viewer's own checkerboard program compiles the same descriptor and
    // takes its stored colours.
    Clear({0, 0, 0, 0});
    CheckerShader viewerChecker;
    // The same red and blue as above, set as members instead of uploads. The alphas are left as
    // constructed, yet check expects 1 there too.
    viewerChecker.color1[0] = 1.0f;
    viewerChecker.color1[1] = viewerChecker.color1[2] = 0.0f;
    viewerChecker.color2[0] = viewerChecker.color2[1] = 0.0f;
    viewerChecker.color2[2] = 1.0f;
    Use(&viewerChecker);
    {
        SHADER_ATTRIBUTE_BINDER binder(&device);
        binder.EnableFloat2(viewerChecker.attributes[SHADER_ATTRIBUTES::ATTR_POS], Buffer(std::vector<float>(xy, xy + 12)), 0, 0);
        device.DrawArrays(GL_TRIANGLES, 0, 6, true);
    }
    check("the viewer's CheckerShader");
    viewerChecker.Release(&device);
}

// CopyTexture of a 4 x 4 texture onto the 64 x 64 target: each texel covers a
// square of 16 pixels.
TEST_F(ShaderPrograms, CopyTextureFlipsCropsDiscardsAndInverts)
{
    std::vector<float> texels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            texels.insert(texels.end(), {x / 4.0f, y / 4.0f, 0.5f, 1.0f});
    // The index is (row * 4 + column) * 4 + 3, the alpha. The two values sit on either side of the
    // discard limit: 0.09 must be dropped and 0.1 kept.
    texels[(1 * 4 + 0) * 4 + 3] = 0.09f; // texel (0, 1)
    texels[(2 * 4 + 0) * 4 + 3] = 0.1f;  // texel (0, 2)
    Texture(4, 4, texels);
    auto texel = [&](int x, int y) {
        const float* t = &texels[size_t(y * 4 + x) * 4];
        return RGBA{t[0], t[1], t[2], t[3]};
    };
    const RGBA marker = {0.5f, 0.25f, 0.125f, 0.75f};
    SHADERS::CopyTexture& copy = library->CopyTexture;
    // One draw and the one pixel it is judged by. An override of all zeros means none; otherwise
    // it holds the minimum corner, then the maximum corner, of the part of the texture to show.
    struct CASE {
        const char* name;
        uint32_t flip[2];
        // The word override is special to C++ only after a member function's declarator, so it can
        // name a field.
        float override[4];
        int32_t reverse, keepLowAlpha;
        int32_t x, y;  // pixel
        RGBA expected;
    };
    // A pixel divided by 16 gives its texel: (40, 56) is (2, 3), and with x flipped column 0
    // becomes 3. With the middle quarter, pixel 8 samples 0.25 + 8.5 / 64 * 0.5 = 0.316, which
    // falls in texel 1, and pixel 60 samples 0.723, in texel 2. The inverted case reads texel (3,
    // 2), whose (0.75, 0.5, 0.5) turns into (0.25, 0.5, 0.5).
    const CASE cases[] = {
        {"plain", {0, 0}, {0, 0, 0, 0}, 0, 0, 40, 56, texel(2, 3)},
        {"flip x", {1, 0}, {0, 0, 0, 0}, 0, 0, 8, 56, texel(3, 3)},
        {"flip y", {0, 1}, {0, 0, 0, 0}, 0, 0, 8, 56, texel(0, 0)},
        {"middle quarter", {0, 0}, {0.25f, 0.25f, 0.75f, 0.75f}, 0, 0, 8, 8, texel(1, 1)},
        {"middle quarter, far corner", {0, 0}, {0.25f, 0.25f, 0.75f, 0.75f}, 0, 0, 60, 60, texel(2, 2)},
        {"the override wins over the flip", {1, 0}, {0.25f, 0.25f, 0.75f, 0.75f}, 0, 0, 8, 8, texel(1, 1)},
        {"alpha 0.09 discarded", {0, 0}, {0, 0, 0, 0}, 0, 0, 8, 24, marker},
        {"alpha 0.09 kept on request", {0, 0}, {0, 0, 0, 0}, 0, 1, 8, 24, texel(0, 1)},
        {"alpha 0.1 kept", {0, 0}, {0, 0, 0, 0}, 0, 0, 8, 40, texel(0, 2)},
        {"inverted, alpha kept", {0, 0}, {0, 0, 0, 0}, 1, 0, 56, 40, {1 - 0.75f, 1 - 0.5f, 0.5f, 1.0f}},
    };
    for (const CASE& c : cases) {
        // A discarded pixel keeps this marker, which equals no texel, so a discard cannot be
        // mistaken for a copy.
        Clear(marker);
        Use(&copy);
        // All four uniforms are set for each case, since values left from the previous case would
        // otherwise carry over.
        UploadUvec2Uniform(&device, &copy.u_FlipIt, c.flip);
        UploadVec4Uniform(&device, &copy.u_TexCoordOverrideMinMax, c.override);
        UploadInt(&device, &copy.u_ReverseColor, c.reverse);
        UploadInt(&device, &copy.u_NoLowAlphaDiscard, c.keepLowAlpha);
        device.DrawFullScreenTriangle(true);
        ExpectNear(Pixel(0, c.x, c.y), c.expected, 1e-6f, c.name);
    }
}

// The default program at a fixed time, against a CPU evaluation of its
// pattern at 16 pixels where the pattern is smooth (no edge of a disk or a
// cell, no blink boundary nearby).
struct EYE_PATTERN {
    float time;

    // Coverage of a disk: 1 inside, 0 outside, with a smooth step across radius ± 0.007. Exactly
    // on the radius t is 0.5 and the result 0.5. A radius below -0.007 gives 0 everywhere, which
    // the last layer of At relies on.
    static float Disk(float qx, float qy, float cx, float cy, float radius)
    {
        const float d = std::sqrt((qx - cx) * (qx - cx) + (qy - cy) * (qy - cy));
        const float e0 = radius - 0.007f, e1 = radius + 0.007f;
        float t = (d - e0) / (e1 - e0);
        t = t < 0 ? 0 : t > 1 ? 1 : t;
        return 1.0f - t * t * (3 - 2 * t);
    }
    // Rounds down as GLSL's mod does, unlike std::fmod: Mod(-0.1, 0.5) is 0.4, not -0.1. The
    // tested pixels have negative coordinates, so the difference matters.
    static float Mod(float a, float b) { return a - b * std::floor(a / b); }
    static float Fract(float a) { return a - std::floor(a); }
    static float Mix(float a, float b, float t) { return a * (1 - t) + b * t; }

    // The colour at window position (fx, fy); *blinkMargin takes how far the
    // cell's blink phase is from a change of the blink.
    std::array<float, 3> At(float fx, float fy, float* blinkMargin) const
    {
        // The pattern assumes a window of 800 x 600 whatever the target's size: x = 400 maps to 0
        // and y = 600 to 1. A 64 x 64 target therefore shows just its lower left corner, with rx
        // starting near -1.33.
        float rx = (2 * fx - 800) / 600, ry = (2 * fy - 600) / 600;
        // Both axes must be scaled by the same s1, so it is computed before either changes. The
        // second factor, s2, is then taken from the already scaled position.
        const float s1 = 1 + 0.05f * std::sin(5 * rx + time) + 0.05f * std::sin(3 * ry + time);
        rx *= s1;
        ry *= s1;
        const float s2 = 1 + 0.2f * std::sqrt(rx * rx + ry * ry);
        rx *= s2;
        ry *= s2;
        // Splits the plane into cells of 0.5: r2 runs from 0 to 0.5 within a cell, r3 is the same
        // measured from its centre, and i and j number the cell. For rx = -1.3, r2x is 0.2, r3x is
        // -0.05 and i is -3 + 2 = -1.
        const float r2x = Mod(rx, 0.5f), r2y = Mod(ry, 0.5f);
        const float r3x = r2x - 0.25f, r3y = r2y - 0.25f;
        const float i = std::floor(rx / 0.5f) + 2, j = std::floor(ry / 0.5f) + 4;
        // Not rounded down, unlike i and j, so wave varies continuously across a cell instead of
        // stepping at its border.
        const float ii = rx / 0.5f + 2, jj = ry / 0.5f + 4;
        const float t = 2 * time;
        const float wave = std::sin(t + ii * jj);
        const float tt = 2 * time + 0.1f * i + 0.08f * j;
        // Makes the angle move and rest: in each unit of tt it turns a quarter circle during the
        // first 0.3 and holds for the remaining 0.7. For tt = 2.15, st is 0.5, its smooth step is
        // 0.5, and the angle is 2.5 quarter turns.
        float st = Fract(tt) / 0.3f;
        st = st < 0 ? 0 : st > 1 ? 1 : st;
        const float angle = (std::floor(tt) + st * st * (3 - 2 * st)) * 3.14159265358979323846f / 2;
        const float gx = -0.035f * std::sin(angle + j), gy = 0.0275f * std::cos(angle + i);
        const float R = 0.22f + 0.03f * std::sin(t * (1 + 0.01f * i));
        // A pseudo-random number per cell. The large factor also magnifies rounding: an error of
        // 1e-7 in the sine shifts rand by about 0.004 and phase by about 0.18, so CPU and GPU can
        // disagree near a blink. The margin lets the caller avoid such cells.
        const float rand = Fract(std::sin(Mod(i * 12.9898f + j * 78.233f, 3.14f)) * 43758.5453f);
        const float phase = Mod(t + 40 * rand, 40.0f);
        *blinkMargin = std::min(std::fabs(phase - 39.8f), std::min(phase, 40 - phase));
        // The added term is 0.005, so the floor reaches 1 once phase is 39.8 or more: blink is 2
        // for the last 0.2 of each 40 and 1 otherwise. Those are the boundaries the margin
        // measures, along with the wrap at 0 and 40.
        const float blink = std::floor(phase / 40 + 0.01f * 20 / 40) + 1;
        // Doubling y during a blink squashes the disks drawn with r3bx and r3by to half their
        // height; the others keep their shape.
        const float r3bx = r3x, r3by = r3y * blink;
        const float qx = r3x, qy = 1.25f * r3y;
        std::array<float, 3> col = {0.9f, 0.9f, 0.9f};
        // Paints one layer over the colour so far, so the calls below must stay in this order: a
        // later layer covers an earlier one.
        auto mixTo = [&](const std::array<float, 3>& to, float f) {
            for (int k = 0; k < 3; ++k)
                col[size_t(k)] = Mix(col[size_t(k)], to[size_t(k)], f);
        };
        const float white = Disk(r3x, r3y, 0, 0, R - 0.02f);
        // r2y comes from Mod and is never negative, so the power is defined. Near the top of a
        // cell the grey passes 1, and it is left unclamped.
        const float grey = 0.85f + std::pow(r2y, 1.5f);
        mixTo({grey, grey, grey}, white);
        // A flattened disk minus a smaller, slightly shifted copy of itself leaves a ring. The
        // subtraction below is limited to 1 - white, so the ring does not darken the white disk.
        const float outline = Disk(qx, qy, 0, 0, R - 0.005f) - Disk(1.3f * qx, 1.3f * qy, 0, 0.01f, R - 0.005f);
        for (float& c : col)
            c -= std::min(outline, 1 - white);
        const float Ri = (0.13f + 0.02f * wave) / 1.3f;
        mixTo({1, 1, 1}, Disk(r3bx, r3by, gx, gy, Ri + 0.007f));
        const float shade = -0.5f * r2y + (0.2f - r2y);
        mixTo({0.80f + shade, 0.100f + shade, 0.6f + shade}, Disk(r3bx, r3by, gx, gy, Ri));
        const float Rp = 0.05f + 0.005f * wave;
        mixTo({1, 1, 1}, Disk(r3bx, r3by, gx, gy, Rp + 0.014f));
        mixTo({0, 0, 0}, Disk(r3bx, r3by, gx, gy, Rp));
        mixTo({1, 1, 1}, Disk(r3bx, r3by, gx + 0.025f, gy + 0.042f, Rp / 2.3f));
        mixTo({1, 1, 1}, Disk(r3bx, r3by, gx + 0.04f, gy, Rp / 5.5f + 0.001f * std::sin(angle + j)));
        // The radius swings with wave and can be negative, in which case nothing is painted. The
        // second factor keeps this layer off the flattened disk and the white one.
        mixTo({0.95f, 0.95f, 0.95f},
              Disk(r3x, r3y, 0, 0, (0.14f + 0.5f * wave) / 1.3f) * (1 - std::max(Disk(qx, qy, 0, 0, R - 0.005f), white)));
        return col;
    }
};

TEST_F(ShaderPrograms, DefaultShaderMatchesItsPattern)
{
    const EYE_PATTERN pattern{3.7f};
    // Candidates on a grid; kept where the pattern changes by less than
    // 0.5/255 within a quarter pixel and the blink is far from changing.
    std::vector<std::array<int32_t, 2>> stable;
    // Gives 21 x 21 candidates. Near an edge a tiny difference in position or rounding changes the
    // colour a lot, so such pixels would test precision rather than the pattern.
    for (int32_t y = 1; y < kSize; y += 3)
        for (int32_t x = 1; x < kSize; x += 3) {
            float margin = 0;
            const auto centre = pattern.At(x + 0.5f, y + 0.5f, &margin);
            // Phase runs over 40, so a margin of 1 is well above the rounding error that the
            // random number brings in.
            bool smooth = margin > 1.0f;
            for (float dx : {-0.25f, 0.25f})
                for (float dy : {-0.25f, 0.25f}) {
                    float m = 0;
                    const auto near = pattern.At(x + 0.5f + dx, y + 0.5f + dy, &m);
                    for (int k = 0; k < 3; ++k)
                        smooth = smooth && std::fabs(near[size_t(k)] - centre[size_t(k)]) < 0.5f / 255;
                }
            if (smooth)
                stable.push_back({x, y});
        }
    // With fewer than 16 the selection below would repeat pixels.
    ASSERT_GE(stable.size(), 16u);
    device.time = pattern.time;
    SHADER_PROGRAM* program = &library->DefaultShader;
    Use(program);
    DrawQuad(program, nullptr, false);
    std::set<int> shades;
    for (size_t n = 0; n < 16; ++n) {
        // Spreads the 16 picks evenly over the list: with 100 stable pixels it takes 0, 6, 12, 18
        // and so on up to 93.
        const auto& p = stable[n * stable.size() / 16];
        float margin = 0;
        const auto expected = pattern.At(p[0] + 0.5f, p[1] + 0.5f, &margin);
        const RGBA got = Pixel(0, p[0], p[1]);
        ExpectNear(got, {expected[0], expected[1], expected[2], 1.0f}, 2.0f / 255,
                   "pixel " + std::to_string(p[0]) + "," + std::to_string(p[1]));
        // Packs the colour, in steps of 1/50, into one number with two decimal digits per channel:
        // 0.9 in all three gives 454545. Counting distinct numbers guards against 16 matches on a
        // single flat area.
        shades.insert(int(expected[0] * 50) * 10000 + int(expected[1] * 50) * 100 + int(expected[2] * 50));
    }
    EXPECT_GE(shades.size(), 3u) << "the pixels show more than one part of the pattern";
}

//-------------------------------------------------------------------------
// A failing text
//-------------------------------------------------------------------------

// A fragment-stage syntax error: one box for the stage and one for the link;
// the program draws nothing and is not built again until it is released,
// after which the mended text draws.
TEST_F(ShaderPrograms, BrokenTextIsReportedOnceAndWaitsForItsRelease)
{
    SHADER_DESC_t& entry = g_shaderDescriptors[110];
    const char* original = entry.fragment;
    // The needle is 26 characters long and the replacement lacks just its semicolon. Were the
    // statement absent, rfind would give npos and replace would throw, so the test cannot go on
    // with an unbroken text.
    const std::string broken = std::string(original).replace(std::string(original).rfind("FragColor = u_GlobalColor;"), 26,
                                                               "FragColor = u_GlobalColor");
    // The entry points into broken's buffer, so that string must outlive every build made before
    // the original pointer is put back.
    entry.fragment = broken.c_str(); // as a reload would replace it
    g_draws = 0;
    // Stays in place for the rest of the test, so the draw after the release is counted as well.
    device.gl11.glDrawArrays = CountDrawArrays;
    SHADER_PROGRAM* paint = &library->PaintWithColor;
    CapturedBoxes().clear();
    for (int i = 0; i < 3; ++i) {
        paint->Use(&device, nullptr);
        device.DrawFullScreenTriangle(true);
    }
    // Restored ahead of the first assertion: a failed ASSERT returns at once and would leave the
    // shared table pointing at a destroyed string.
    entry.fragment = original;
    // Three uses, yet two boxes; the assertion also protects the indexing below.
    ASSERT_EQ(CapturedBoxes().size(), 2u);
    EXPECT_EQ(CapturedBoxes()[0].caption, "Shader compile error - PaintWithColor iShader:1");
    EXPECT_EQ(CapturedBoxes()[1].caption, "Shader compile error - PaintWithColor iShader:-1");
    EXPECT_FALSE(CapturedBoxes()[0].text.empty()) << "the box shows the driver's log";
    EXPECT_EQ(paint->GetProgramId(), -1);
    EXPECT_EQ(g_draws, 0) << "no draw with a failed program";
    EXPECT_EQ(library->PaintWithColor.u_GlobalColor.info.location, -2) << "its records read \"not present\"";

    paint->EnsureCompiled(&device);
    EXPECT_EQ(CapturedBoxes().size(), 2u) << "not built again before its release";
    // Clears the failed state, so the Use that follows builds from the restored text.
    paint->Release(&device);
    Use(paint);
    const float white[4] = {1, 1, 1, 1};
    UploadVec4Uniform(&device, &library->PaintWithColor.u_GlobalColor, white);
    device.DrawFullScreenTriangle(true);
    // One in total shows both that the counter was live and that the three earlier attempts never
    // reached the GL.
    EXPECT_EQ(g_draws, 1);
    EXPECT_EQ(CapturedBoxes().size(), 2u);
    ExpectNear(Pixel(0, 1, 1), {1, 1, 1, 1}, 0.0f, "the mended text draws");
}

// The viewer's release slot releases every built program of the thread's
// library and its own checkerboard program; the next use builds them again.
TEST_F(ShaderPrograms, ReleaseSlotReleasesTheBuiltPrograms)
{
    Use(&library->CopyTexture);
    Use(&library->PaintWithColor);
    // Establishes that the count is not zero beforehand, so the zero expected after the release
    // means something.
    EXPECT_EQ(library->PaintWithColor.blockCount, 1);
    // The GL keeps a deleted program alive while it is current, so none is left current before the
    // release.
    device.SetCurrentProgram(nullptr, 0);
    GetRenderHooks().releaseShaderLibrary(&device);
    for (SHADER_PROGRAM* p : {static_cast<SHADER_PROGRAM*>(&library->CopyTexture), static_cast<SHADER_PROGRAM*>(&library->PaintWithColor)}) {
        EXPECT_EQ(p->GetProgramId(), -1) << p->programName;
        EXPECT_EQ(p->blockCount, 0) << p->programName;
    }
    // The rebuild must succeed without a box, which shows that a released program is merely
    // unbuilt, not marked as failed.
    Use(&library->PaintWithColor);
    EXPECT_EQ(CapturedBoxes().size(), 0u);
}

} // namespace
