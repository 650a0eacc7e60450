// The fixture of the GL tests of the library's programs: the thread's library
// bound to its descriptors, a target of three float colour attachments
// (colour, highlight, motion), read-back helpers, vertex buffers, textures
// and a full-target quad.
#pragma once

#include "shader_library_gl_fixture.h"
#include "synthetic_link_tables.h"

#include "render/shaders/program_records.h"

#include <GL/gl.h>

#include <array>
#include <string>
#include <vector>

using RGBA = std::array<float, 4>;

// The clear colour of the tests' attachments: no program writes it.
inline const RGBA kMarker = {0.5f, 0.25f, 0.125f, 0.75f};

constexpr int32_t kSize = 64;

// A library bound to its descriptors, and a target of three float colour
// attachments (colour, highlight, motion) of kSize x kSize pixels.
class SHADER_TARGET_TEST : public SHADER_LIBRARY_GL_TEST {
protected:
    void SetUp() override
    {
        SHADER_LIBRARY_GL_TEST::SetUp();
        if (HasFatalFailure())
            return;
        device.gl.glGenFramebuffers(1, &framebuffer);
        device.gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        const GLenum formats[3] = {GL_RGBA32F, GL_RGBA32F, GL_RG32F};
        glGenTextures(3, attachments);
        for (int i = 0; i < 3; ++i) {
            glBindTexture(GL_TEXTURE_2D, attachments[i]);
            glTexImage2D(GL_TEXTURE_2D, 0, GLint(formats[i]), kSize, kSize, 0, GL_RGBA, GL_FLOAT, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            device.gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + GLenum(i), GL_TEXTURE_2D,
                                             attachments[i], 0);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        const GLenum buffers[3] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2};
        device.gl.glDrawBuffers(3, buffers);
        ASSERT_EQ(device.gl.glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        const int32_t viewport[4] = {0, 0, kSize, kSize};
        device.SetViewport(viewport);
        device.Disable(GL_DEPTH_TEST);
        device.Disable(GL_CULL_FACE);
        device.projection.Identity();
        device.view.Identity();
        device.previousView.Identity();
        device.model.Identity();
        Clear({0.5f, 0.25f, 0.125f, 0.75f});
    }

    void TearDown() override
    {
        if (device.context) {
            device.gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
            device.gl.glDeleteFramebuffers(1, &framebuffer);
            glDeleteTextures(3, attachments);
            for (int32_t& texture : textures)
                device.DeleteTexture(&texture);
            for (GLuint buffer : vertexBuffers)
                device.gl.glDeleteBuffers(1, &buffer);
            for (GLuint buffer : storageBuffers)
                device.gl.glDeleteBuffers(1, &buffer);
        }
        SHADER_LIBRARY_GL_TEST::TearDown();
    }

    // Every attachment cleared to a marker that no program writes.
    void Clear(const RGBA& marker)
    {
        for (int i = 0; i < 3; ++i)
            device.gl.glClearBufferfv(GL_COLOR, i, marker.data());
    }

    RGBA Pixel(int attachment, int32_t x, int32_t y)
    {
        RGBA p{};
        glReadBuffer(GL_COLOR_ATTACHMENT0 + GLenum(attachment));
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_FLOAT, p.data());
        return p;
    }

    std::vector<float> Attachment(int attachment)
    {
        std::vector<float> pixels(size_t(kSize) * kSize * 4);
        glReadBuffer(GL_COLOR_ATTACHMENT0 + GLenum(attachment));
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_FLOAT, pixels.data());
        return pixels;
    }

    static void ExpectNear(const RGBA& got, const RGBA& expected, float tolerance, const std::string& what)
    {
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(got[size_t(i)], expected[size_t(i)], tolerance) << what << ", component " << i;
    }

    GLuint Buffer(const std::vector<float>& data)
    {
        GLuint buffer = 0;
        device.gl.glGenBuffers(1, &buffer);
        device.gl.glBindBuffer(GL_ARRAY_BUFFER, buffer);
        device.gl.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
        device.gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
        vertexBuffers.push_back(buffer);
        return buffer;
    }

    // Two triangles covering the target, with one colour (or none) and
    // texture coordinates from 0 to 1, drawn with the current program.
    void DrawQuad(SHADER_PROGRAM* program, const RGBA* color, bool texCoords, float z = 0.0f)
    {
        const float xy[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
        std::vector<float> positions, colors, uvs;
        for (const auto& v : xy) {
            positions.insert(positions.end(), {v[0], v[1], z});
            uvs.insert(uvs.end(), {(v[0] + 1) / 2, (v[1] + 1) / 2});
            if (color)
                colors.insert(colors.end(), color->begin(), color->end());
        }
        SHADER_ATTRIBUTE_BINDER binder(&device);
        binder.EnableFloat3(program->attributes[SHADER_ATTRIBUTES::ATTR_POS], Buffer(positions), 0, 0);
        if (color)
            binder.EnableFloat4(program->attributes[SHADER_ATTRIBUTES::ATTR_COLOR], Buffer(colors), 0, 0);
        if (texCoords)
            binder.EnableFloat2(program->attributes[SHADER_ATTRIBUTES::ATTR_TEXCOORD], Buffer(uvs), 0, 0);
        device.DrawArrays(GL_TRIANGLES, 0, 6, true);
    }

    // A float RGBA texture of width x height texels (row 0 first) on unit 0.
    void Texture(int32_t width, int32_t height, const std::vector<float>& texels)
    {
        int32_t name = device.NewTextureName();
        textures.push_back(name);
        device.textureUnits.BindTexture(0, name, GL_TEXTURE_2D);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }

    // A shader storage buffer of the bytes given, on a binding point.
    GLuint StorageBuffer(GLuint binding, const void* data, size_t bytes)
    {
        GLuint buffer = 0;
        device.gl.glGenBuffers(1, &buffer);
        storageBuffers.push_back(buffer);
        device.gl.glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
        device.gl.glBufferData(GL_SHADER_STORAGE_BUFFER, GLsizeiptr(bytes), data, GL_DYNAMIC_READ);
        device.gl.glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
        device.gl.glBindBufferBase(GL_SHADER_STORAGE_BUFFER, binding, buffer);
        return buffer;
    }

    // A storage buffer's bytes once the shaders' writes are visible.
    void ReadBuffer(GLuint buffer, void* out, size_t bytes)
    {
        device.gl.glMemoryBarrier(GL_ALL_BARRIER_BITS);
        device.gl.glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
        device.gl.glGetBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, GLsizeiptr(bytes), out);
        device.gl.glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
    }

    // The record of a GL name in a library member.
    template <typename RECORD>
    RECORD* Record(SHADER_PROGRAM* program, const char* name)
    {
        SHADER_PROGRAM* all[kShaderProgramCount];
        library->ListPrograms(all);
        for (int32_t i = 0; i < kShaderProgramCount; ++i)
            if (all[i] == program)
                return FindRecord<RECORD>(program, i, name);
        return nullptr;
    }

    void Use(SHADER_PROGRAM* program)
    {
        program->Use(&device, nullptr);
        ASSERT_NE(program->GetProgramId(), -1) << (CapturedBoxes().empty() ? "" : CapturedBoxes().back().text);
    }

    GLuint framebuffer = 0;
    GLuint attachments[3] = {};
    std::vector<int32_t> textures;
    std::vector<GLuint> vertexBuffers;
    std::vector<GLuint> storageBuffers;
};

// The per-object record of the draws (320 bytes), as the programs read it.
struct OBJECT_RECORD {
    float model[16], previousModel[16], modelView[16], normal[16];
    uint32_t objectColor[4];
    float diffuse[4], material[4];
    int32_t skinning[4];
};
static_assert(sizeof(OBJECT_RECORD) == 320, "the buffer's record");
