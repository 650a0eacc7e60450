// Fixture of the immediate-mode, disk and text tests (run under Xvfb): a
// 256 x 128 render target, a projection in pixels (x right, y up from the
// bottom row, as glReadPixels reads), two small programs built on the shader
// base (a colour one and a textured one), and a record of every glDrawArrays
// the device makes.
#pragma once

#include "gl_test_context.h"

#include "shell/gl/gx_immediate.h"
#include "shell/gl/render_target.h"
#include "shell/viewer/shader_program.h"

#include <GL/gl.h>

#include <cstdint>
#include <vector>

// The arguments of one draw exactly as the device passed them; count is in vertices, not in
// triangles or glyphs.
struct RECORDED_DRAW {
    GLenum mode;
    GLint first;
    GLsizei count;
};

// A static inside an inline function is one object for the whole program, so the recorder and each
// test that includes this header see the same list.
inline std::vector<RECORDED_DRAW>& RecordedDraws()
{
    static std::vector<RECORDED_DRAW> draws;
    return draws;
}

// The calling convention and signature must match the table's pointer. It forwards to the linked
// glDrawArrays and not through the device's table, where it would find itself.
inline void APIENTRY RecordDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    RecordedDraws().push_back({mode, first, count});
    glDrawArrays(mode, first, count);
}

inline const char* DrawTestVertexShader()
{
    return R"(#version 450
layout(location = 1) in vec3 a_Pos;
layout(location = 2) in vec4 a_Color4;
layout(location = 4) in vec2 a_TexCoord;
uniform mat4 u_ProjectionMatrix;
uniform mat4 u_ViewMatrix;
uniform mat4 u_ModelMatrix;
out vec4 v_Color;
out vec2 v_TexCoord;
void main()
{
    v_Color = a_Color4;
    v_TexCoord = a_TexCoord;
    gl_Position = u_ProjectionMatrix * u_ViewMatrix * u_ModelMatrix * vec4(a_Pos, 1.0);
}
)";
}

class DRAW_GL_TEST : public GL_TEST {
protected:
    static constexpr int32_t kWidth = 256;
    static constexpr int32_t kHeight = 128;

    void SetUp() override
    {
        GL_TEST::SetUp();
        if (HasFatalFailure())
            return;
        static const char kColorFragment[] = R"(#version 450
in vec4 v_Color;
in vec2 v_TexCoord;
out vec4 o_Color;
void main() { o_Color = v_Color; }
)";
        static const char kTextureFragment[] = R"(#version 450
uniform sampler2D u_Texture;
in vec4 v_Color;
in vec2 v_TexCoord;
out vec4 o_Color;
void main() { o_Color = v_Color * texture(u_Texture, v_TexCoord); }
)";
        colorDesc = VertexFragmentDesc("DrawTestColor", DrawTestVertexShader(), kColorFragment);
        textureDesc = VertexFragmentDesc("DrawTestTexture", DrawTestVertexShader(), kTextureFragment);
        // The program keeps a pointer to the descriptor, so the descriptors are members of the
        // fixture and not locals of SetUp.
        colorProgram.descriptor = &colorDesc;
        colorProgram.programName = "DrawTestColor";
        textureProgram.descriptor = &textureDesc;
        textureProgram.programName = "DrawTestTexture";

        target.Create(&device, kWidth, kHeight);
        ASSERT_NE(target.framebuffer, -1);
        const int32_t viewport[4] = {0, 0, kWidth, kHeight};
        device.SetViewport(viewport);
        device.projection.Identity();
        // The scale is applied to a point first and the translation second, though they are
        // written the other way round: x = 256 becomes 256 * 2 / 256 - 1 = 1, and x = 0 becomes
        // -1.
        device.projection.Translate(-1.0, -1.0, 0.0);
        device.projection.Scale(2.0 / kWidth, 2.0 / kHeight, 1.0);
        device.view.Identity();
        device.model.Identity();
        // Installed at the end of SetUp, and the list is emptied because it outlives each test; a
        // test then finds only its own draws.
        device.gl11.glDrawArrays = RecordDrawArrays;
        RecordedDraws().clear();
    }

    void TearDown() override
    {
        if (device.context) {
            // GL objects can be deleted only while their context lives, so all of this comes
            // before the base TearDown.
            device.immediateBatch.Release();
            colorProgram.Release(&device);
            textureProgram.Release(&device);
            target.Release(&device);
        }
        GL_TEST::TearDown();
    }

    // Binds the target and clears it to black.
    void BeginTarget()
    {
        device.gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target.framebuffer));
        device.gl11.glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        device.gl11.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    void ReadBack()
    {
        pixels.assign(size_t(kWidth) * kHeight * 4, 0);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // Leaves the target unbound, so a test that draws again must call BeginTarget first.
        device.gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // 0x00BBGGRR of the pixel at (x, y), y from the bottom row.
    uint32_t Rgb(int32_t x, int32_t y) const
    {
        // No row is flipped here, unlike an image file: (0, 1) is the second row from the bottom
        // and starts at byte 256 * 4 = 1024.
        const uint8_t* p = pixels.data() + (size_t(y) * kWidth + x) * 4;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    }

    // The box is half open, x1 and y1 being outside it. A pixel counts as lit when any of its
    // colours isn't 0; alpha is ignored.
    int CountLit(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const
    {
        int n = 0;
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x)
                n += Rgb(x, y) != 0;
        return n;
    }

    // Writes four floats, so slot must point at room for all of them.
    static void SetColor(float* slot, float r, float g, float b, float a)
    {
        slot[0] = r;
        slot[1] = g;
        slot[2] = b;
        slot[3] = a;
    }

    SHADER_DESC_t colorDesc{}, textureDesc{};
    SHADER_PROGRAM colorProgram, textureProgram;
    GX_RENDER_TARGET target;
    std::vector<uint8_t> pixels;
};
