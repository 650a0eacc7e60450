// The image programs under the test display's GL: each drawn over a small
// texture of known texels with the full-screen triangle, read back from a
// float target and compared with the formula on the CPU.
#include "shader_target_fixture.h"
#include "synthetic_link_tables.h"

#include "render/shaders/program_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

class ImagePrograms : public SHADER_TARGET_TEST {
protected:
    void TearDown() override
    {
        if (device.context && wideFramebuffer) {
            device.gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
            device.gl.glDeleteFramebuffers(1, &wideFramebuffer);
            glDeleteTextures(1, &wideColour);
        }
        SHADER_TARGET_TEST::TearDown();
    }

    // A width x height float texture on a unit, texel (x, y) from a
    // function, clamped at the edges.
    template <typename TEXEL>
    void Texels(int unit, int32_t width, int32_t height, GLint filter, TEXEL texel)
    {
        std::vector<float> texels;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const RGBA c = texel(x, y);
                texels.insert(texels.end(), c.begin(), c.end());
            }
        int32_t name = device.NewTextureName();
        textures.push_back(name);
        device.textureUnits.BindTexture(unit, name, GL_TEXTURE_2D);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    // A kSize x kSize texture, nearest filtering.
    template <typename TEXEL>
    void Image(int unit, TEXEL texel)
    {
        Texels(unit, kSize, kSize, GL_NEAREST, texel);
    }

    // A float colour target of width x height pixels in place of the square
    // one, the viewport over all of it.
    void WideTarget(int32_t width, int32_t height)
    {
        device.gl.glGenFramebuffers(1, &wideFramebuffer);
        device.gl.glBindFramebuffer(GL_FRAMEBUFFER, wideFramebuffer);
        glGenTextures(1, &wideColour);
        glBindTexture(GL_TEXTURE_2D, wideColour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        device.gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, wideColour, 0);
        const GLenum buffer = GL_COLOR_ATTACHMENT0;
        device.gl.glDrawBuffers(1, &buffer);
        ASSERT_EQ(device.gl.glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        const int32_t viewport[4] = {0, 0, width, height};
        device.SetViewport(viewport);
    }

    void Draw(SHADER_PROGRAM* program)
    {
        Clear(kMarker);
        Use(program);
    }

    void Finish() { device.DrawFullScreenTriangle(true); }

    GLuint wideFramebuffer = 0;
    GLuint wideColour = 0;
};

// A texel pattern whose 2 x 2 boxes and neighbourhoods all differ.
RGBA Pattern(int32_t x, int32_t y)
{
    return {float((x * 7 + y * 3) % 11) / 10, float((x * 5 + y * 13) % 17) / 16, float((x + y) % 2), 1.0f};
}

// KawaseBlur7 pass 0 reads half a texel diagonally in the four directions:
// with nearest filtering the four texels of the 2 x 2 box whose corner is
// the pixel centre. Further passes step k + 0.5 texels out.
TEST_F(ImagePrograms, KawaseBlurPasses)
{
    Image(0, Pattern);
    struct { SHADER_PROGRAM* program; int32_t pass, k; } cases[] = {
        {&library->KawaseBlur7, 0, 0}, {&library->KawaseBlur7, 1, 0}, {&library->KawaseBlur15, 1, 1},
        {&library->KawaseBlur35, 4, 3}, {&library->KawaseBlur127, 9, 10}};
    for (const auto& c : cases) {
        Draw(c.program);
        UploadInt(&device, Record<SHADER_UNIFORM_SCALAR>(c.program, "u_ipass"), c.pass);
        Finish();
        for (const auto& p : {std::pair<int32_t, int32_t>{20, 30}, {40, 33}}) {
            // Pixel centre x + 0.5; the samples at x + 0.5 +- (k + 0.5): the
            // texels x + 1 + k and x - k - 1 + 1 = x - k.
            RGBA expected{};
            for (int32_t dx : {-c.k, c.k + 1})
                for (int32_t dy : {-c.k, c.k + 1})
                    for (int i = 0; i < 4; ++i)
                        expected[size_t(i)] += Pattern(p.first + dx, p.second + dy)[size_t(i)] / 4;
            ExpectNear(Pixel(0, p.first, p.second), expected, 1e-6f,
                       std::string(c.program->programName) + " pass " + std::to_string(c.pass));
        }
    }
}

// The dual-filter passes keep a constant image constant, and their weights
// (8 and 12) against the formula on a pattern.
TEST_F(ImagePrograms, DualKawaseBlur)
{
    Image(0, [](int32_t, int32_t) { return RGBA{0.3f, 0.6f, 0.9f, 0.5f}; });
    for (SHADER_PROGRAM* program : {static_cast<SHADER_PROGRAM*>(&library->DualKawaseBlurDown),
                                    static_cast<SHADER_PROGRAM*>(&library->DualKawaseBlurUp)}) {
        for (float offset : {1.0f, 3.0f}) {
            Draw(program);
            UploadFloat(&device, Record<SHADER_UNIFORM_SCALAR>(program, "u_BlurOffset"), offset);
            Finish();
            for (int32_t x : {0, 17, 63})
                ExpectNear(Pixel(0, x, 40), {0.3f, 0.6f, 0.9f, 0.5f}, 1e-6f,
                           std::string(program->programName) + " constant, offset " + std::to_string(offset));
        }
    }
    // On the pattern with offset 2 the half-texel steps are one texel.
    Image(0, Pattern);
    auto at = [](int32_t x, int32_t y, int i) { return Pattern(x, y)[size_t(i)]; };
    Draw(&library->DualKawaseBlurDown);
    UploadFloat(&device, Record<SHADER_UNIFORM_SCALAR>(&library->DualKawaseBlurDown, "u_BlurOffset"), 2.0f);
    Finish();
    RGBA down{};
    for (int i = 0; i < 4; ++i)
        down[size_t(i)] = (4 * at(30, 30, i) + at(29, 29, i) + at(31, 31, i) + at(31, 29, i) + at(29, 31, i)) / 8;
    ExpectNear(Pixel(0, 30, 30), down, 1e-6f, "down on the pattern");
    Draw(&library->DualKawaseBlurUp);
    UploadFloat(&device, Record<SHADER_UNIFORM_SCALAR>(&library->DualKawaseBlurUp, "u_BlurOffset"), 2.0f);
    Finish();
    RGBA up{};
    for (int i = 0; i < 4; ++i)
        up[size_t(i)] = (at(28, 30, i) + 2 * at(29, 31, i) + at(30, 32, i) + 2 * at(31, 31, i) + at(32, 30, i) +
                         2 * at(31, 29, i) + at(30, 28, i) + 2 * at(29, 29, i)) / 12;
    ExpectNear(Pixel(0, 30, 30), up, 1e-6f, "up on the pattern");
}

// Bloom: the bloom's colour times its intensity, black when bloom is off;
// the alpha is the bloom's either way.
TEST_F(ImagePrograms, BloomToneMap)
{
    Image(5, [](int32_t, int32_t) { return RGBA{0.2f, 0.4f, 0.8f, 0.6f}; });
    SHADER_PROGRAM* program = &library->BloomToneMap;
    for (int32_t bloom : {0, 1}) {
        device.useBloom = bloom;
        Draw(program);
        UploadInt(&device, Record<SHADER_UNIFORM_SCALAR>(program, "u_Bloom"), 5);
        UploadFloat(&device, Record<SHADER_UNIFORM_SCALAR>(program, "u_BloomIntensity"), 1.5f);
        Finish();
        ExpectNear(Pixel(0, 10, 10), bloom ? RGBA{0.3f, 0.6f, 1.2f, 0.6f} : RGBA{0, 0, 0, 0.6f}, 1e-6f,
                   bloom ? "bloom on" : "bloom off: black with the bloom's alpha");
    }
    device.useBloom = 0;
}

// Occlusion apply: each channel times max(x, ((x k1 + k2) x + k3) x) of the
// occlusion x, with k1..k3 linear in that channel's albedo; alpha kept.
TEST_F(ImagePrograms, OcclusionApplyMultiBounce)
{
    SHADER_PROGRAM* program = &library->MSSAOApply;
    struct { float occlusion; RGBA source; } cases[] = {
        {1.0f, {0.2f, 0.5f, 0.9f, 0.7f}}, {0.5f, {0.2f, 0.5f, 0.9f, 0.7f}},
        {0.1f, {0.05f, 0.6f, 1.0f, 1.0f}}, {0.0f, {0.8f, 0.3f, 0.4f, 0.25f}},
    };
    for (const auto& c : cases) {
        Image(2, [&](int32_t, int32_t) { return c.source; });
        // The occlusion result's fixed unit.
        Image(17, [&](int32_t, int32_t) { return RGBA{c.occlusion, 0.0f, 0.0f, 1.0f}; });
        Draw(program);
        UploadInt(&device, Record<SHADER_UNIFORM_SCALAR>(program, "u_Source"), 2);
        Finish();
        RGBA expected = c.source;
        const double x = c.occlusion;
        for (int i = 0; i < 3; ++i) {
            const double albedo = c.source[size_t(i)];
            const double k1 = 2.0404 * albedo - 0.3324, k2 = -4.7951 * albedo + 0.6417, k3 = 2.7552 * albedo + 0.6903;
            expected[size_t(i)] = float(albedo * std::max(x, ((x * k1 + k2) * x + k3) * x));
        }
        ExpectNear(Pixel(0, 10, 10), expected, 1e-5f, ("occlusion " + std::to_string(c.occlusion)).c_str());
    }
}

// Fog: its colour is u_FOGColor, or the environment seen through the pixel
// for (-1, -1, -1); its alpha grows with the distance past the range's start.
TEST_F(ImagePrograms, IblFogColourAndAlpha)
{
    // Depths: 0.25 on the left half, 1.0 on the right.
    Image(6, [](int32_t x, int32_t) { return RGBA{x < 32 ? 0.25f : 1.0f, 0, 0, 1}; });
    int32_t cube = device.NewTextureName();
    textures.push_back(cube);
    device.textureUnits.BindTexture(20, cube, GL_TEXTURE_CUBE_MAP);
    const float env[3] = {0.7f, 0.2f, 0.1f};
    for (int face = 0; face < 6; ++face)
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(face), 0, GL_RGB32F, 1, 1, 0, GL_RGB, GL_FLOAT, env);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    SHADER_PROGRAM* program = &library->IBLFog;
    auto draw = [&](const float color[3]) {
        Draw(program);
        UploadInt(&device, Record<SHADER_UNIFORM_SCALAR>(program, "u_Depth"), 6);
        UploadVec3Uniform(&device, Record<SHADER_UNIFORM_VEC3>(program, "u_FOGColor"), color);
        const float range[3] = {0.0f, 50.0f, 10.0f};
        UploadVec3Uniform(&device, Record<SHADER_UNIFORM_VEC3>(program, "u_FOGRange"), range);
        UploadFloat(&device, Record<SHADER_UNIFORM_SCALAR>(program, "u_FOGPower"), 2.0f);
        UploadFloat(&device, Record<SHADER_UNIFORM_SCALAR>(program, "u_FOGDensity"), 0.8f);
        UploadFloat(&device, Record<SHADER_UNIFORM_SCALAR>(program, "u_FOGRoughness"), 0.0f);
        Finish();
    };
    const float grey[3] = {0.5f, 0.5f, 0.5f};
    draw(grey);
    const RGBA near = Pixel(0, 10, 30), far = Pixel(0, 50, 30);
    ExpectNear({near[0], near[1], near[2], 0}, {0.5f, 0.5f, 0.5f, 0}, 1e-6f, "the fog colour");
    EXPECT_GT(far[3], near[3]) << "more fog farther away";
    EXPECT_LE(far[3], 0.8f + 1e-6f) << "at most the density";
    const float environment[3] = {-1.0f, -1.0f, -1.0f};
    draw(environment);
    // Tone mapping and gamma off: the environment's colour as it is.
    ExpectNear({Pixel(0, 10, 30)[0], Pixel(0, 10, 30)[1], Pixel(0, 10, 30)[2], 0}, {0.7f, 0.2f, 0.1f, 0}, 1e-6f,
               "(-1, -1, -1): the environment's colour");
    EXPECT_EQ(Pixel(0, 10, 30)[3], near[3]) << "the same alpha";
}

// The separable blur: kernel taps centred at trunc((n - 1) / 2), along x or
// y; an even length puts one more tap after the centre.
TEST_F(ImagePrograms, SeparableBlurCentresItsKernel)
{
    Image(0, Pattern);
    SHADER_PROGRAM* program = &library->SeparableBlur;
    struct { std::vector<float> kernel; bool horizontal; } cases[] = {
        {{0.25f, 0.5f, 0.25f}, true}, {{0.25f, 0.5f, 0.25f}, false}, {{0.1f, 0.2f, 0.3f, 0.4f}, true}, {{1.0f, 0.0f}, false}};
    for (const auto& c : cases) {
        StorageBuffer(3, c.kernel.data(), c.kernel.size() * 4);
        Draw(program);
        UploadInt(&device, Record<SHADER_UNIFORM_SCALAR>(program, "u_Horizontal"), c.horizontal ? 1 : 0);
        UploadInt(&device, Record<SHADER_UNIFORM_SCALAR>(program, "u_KernelSize"), 99); // not read
        UploadInt(&device, Record<SHADER_UNIFORM_SCALAR>(program, "u_Texture"), 0);
        Finish();
        const int32_t n = int32_t(c.kernel.size()), centre = (n - 1) / 2;
        RGBA expected{};
        for (int32_t s = 0; s < n; ++s) {
            const int32_t d = s - centre;
            const RGBA t = c.horizontal ? Pattern(30 + d, 20) : Pattern(30, 20 + d);
            for (int i = 0; i < 4; ++i)
                expected[size_t(i)] += t[size_t(i)] * c.kernel[size_t(s)];
        }
        ExpectNear(Pixel(0, 30, 20), expected, 1e-6f,
                   std::to_string(n) + " taps, " + (c.horizontal ? "horizontal" : "vertical"));
    }
}

// Outlines on a step edge: zero away from it, the Sobel magnitude on it,
// alpha 1 where there is an edge and 0 where there is none.
TEST_F(ImagePrograms, SobelOutlinesOnAStepEdge)
{
    Image(0, [](int32_t x, int32_t) { return x < 32 ? RGBA{0, 0, 0, 1} : RGBA{0.5f, 0.25f, 1.0f, 1}; });
    SHADER_PROGRAM* program = &library->SobelOutlines;
    Draw(program);
    UploadInt(&device, Record<SHADER_UNIFORM_SCALAR>(program, "u_Pass"), 0);
    UploadFloat(&device, Record<SHADER_UNIFORM_SCALAR>(program, "u_Width"), float(kSize));
    UploadFloat(&device, Record<SHADER_UNIFORM_SCALAR>(program, "u_Height"), float(kSize));
    UploadInt(&device, Record<SHADER_UNIFORM_SCALAR>(program, "u_Texture"), 0);
    Finish();
    ExpectNear(Pixel(0, 10, 30), {0, 0, 0, 0}, 1e-6f, "flat dark side");
    // Pixel 31: its right column (x + 1 = 32) is bright: gh = 4 v, gv = 0.
    ExpectNear(Pixel(0, 31, 30), {2.0f, 1.0f, 4.0f, 1}, 1e-5f, "left of the step");
    ExpectNear(Pixel(0, 32, 30), {2.0f, 1.0f, 4.0f, 1}, 1e-5f, "right of the step");
    // Far on the bright side the alpha of the pass stays 0 too: the centre
    // is dropped and the others cancel.
    ExpectNear(Pixel(0, 50, 30), {0, 0, 0, 0}, 1e-6f, "flat bright side");
}

// Glow: the dilation of a lone opaque texel spreads it, and where no tap
// carries alpha it writes transparent black; the blur pass keeps a constant
// image constant.
TEST_F(ImagePrograms, GlowBorderPasses)
{
    Image(0, [](int32_t x, int32_t y) { return x == 20 && y == 20 ? RGBA{1, 0.5f, 0.25f, 1} : RGBA{0, 0, 0, 0}; });
    SHADER_PROGRAM* program = &library->GlowBorder;
    Draw(program);
    UploadInt(&device, Record<SHADER_UNIFORM_SCALAR>(program, "u_Pass"), 0);
    UploadInt(&device, Record<SHADER_UNIFORM_SCALAR>(program, "u_DilateRadius"), 1);
    UploadInt(&device, Record<SHADER_UNIFORM_SCALAR>(program, "u_Texture"), 0);
    Finish();
    // At the texel itself: start plus tap (0, 0) over a weight of 1.
    ExpectNear(Pixel(0, 20, 20), {1, 1, 0.5f, 1}, 1e-6f, "the texel: counted twice, clamped");
    ExpectNear(Pixel(0, 22, 21), {1, 0.5f, 0.25f, 1}, 1e-6f, "two texels away: the texel's colour");
    ExpectNear(Pixel(0, 22, 22), {0, 0, 0, 0}, 0.0f, "the corner tap does not count: no weight, transparent black");
    ExpectNear(Pixel(0, 50, 50), {0, 0, 0, 0}, 0.0f, "far away: transparent black");
    Image(0, [](int32_t, int32_t) { return RGBA{0.2f, 0.4f, 0.6f, 0.8f}; });
    Draw(program);
    UploadInt(&device, Record<SHADER_UNIFORM_SCALAR>(program, "u_Pass"), 1);
    UploadInt(&device, Record<SHADER_UNIFORM_SCALAR>(program, "u_Texture"), 0);
    Finish();
    ExpectNear(Pixel(0, 30, 30), {0.2f, 0.4f, 0.6f, 0.8f}, 1e-6f, "blur of a constant");
}

// Circular depth of field: a pixel at the target's depth has radius 0 and
// keeps its colour in every pass; far from it the colour is a mean of
// samples around it; the plain program takes the blurred image with the
// depth distance from the centre as alpha.
TEST_F(ImagePrograms, DepthOfField)
{
    Image(0, Pattern);
    // Depth 0.5 in the left half, 0.9 in the right half.
    Image(7, [](int32_t x, int32_t) { return RGBA{x < 32 ? 0.5f : 0.9f, 0, 0, 1}; });
    SHADER_PROGRAM* passes[3] = {&library->DepthOfFieldCircularPass1, &library->DepthOfFieldCircularPass2,
                                 &library->DepthOfFieldCircularPass3};
    device.time = 0.25f;
    for (SHADER_PROGRAM* program : passes) {
        Draw(program);
        UploadInt(&device, Record<SHADER_UNIFORM_SCALAR>(program, "u_Depth"), 7);
        const float target[2] = {0.25f, 0.5f}; // in the left half
        UploadVec2Uniform(&device, Record<SHADER_UNIFORM_VEC2>(program, "u_Target"), target);
        UploadFloat(&device, Record<SHADER_UNIFORM_SCALAR>(program, "u_DeltaDepthScale"), 1.0f);
        Finish();
        const RGBA kept = Pattern(10, 40);
        ExpectNear(Pixel(0, 10, 40), {kept[0], kept[1], kept[2], 1}, 1e-6f,
                   std::string(program->programName) + ": radius 0 keeps the pixel");
        const RGBA blurred = Pixel(0, 48, 40);
        EXPECT_EQ(blurred[3], 1.0f);
        EXPECT_GE(std::min({blurred[0], blurred[1], blurred[2]}), 0.0f);
    }
    Image(8, [](int32_t, int32_t) { return RGBA{0.1f, 0.2f, 0.3f, 0.4f}; });
    SHADER_PROGRAM* plain = &library->DepthOfField;
    Draw(plain);
    UploadInt(&device, Record<SHADER_UNIFORM_SCALAR>(plain, "u_Depth"), 7);
    UploadInt(&device, Record<SHADER_UNIFORM_SCALAR>(plain, "u_BlurredBackbuffer"), 8);
    Finish();
    // The centre (texel 32) is at 0.9: the left half differs by 0.4.
    const float s = 0.4f * 0.4f * (3 - 2 * 0.4f);
    ExpectNear(Pixel(0, 10, 40), {0.1f, 0.2f, 0.3f, s}, 1e-6f, "plain, left half");
    ExpectNear(Pixel(0, 50, 40), {0.1f, 0.2f, 0.3f, 0}, 1e-6f, "plain, at the centre's depth");
}

float Fract(float v)
{
    return v - std::floor(v);
}

// The passes' hash, in the shader's order of operations.
float DofHash(float x, float y)
{
    x = Fract(x * 5.3987f);
    y = Fract(y * 5.4421f);
    const float d = y * (x + 21.5351f) + x * (y + 14.3137f);
    return Fract((x + d) * (y + d) * 95.4307f);
}

// Linear filtering along one axis of n texels spanning [0, 1], clamped at
// the edges, of a texel value v(i).
template <typename VALUE>
float Linear(float coordinate, int32_t n, VALUE v)
{
    const float at = coordinate * float(n) - 0.5f;
    const float first = std::floor(at);
    const float t = at - first;
    const int32_t i = int32_t(first);
    return v(std::clamp(i, 0, n - 1)) * (1 - t) + v(std::clamp(i + 1, 0, n - 1)) * t;
}

// Circular depth of field on a target wider than high: the sample offsets
// are divided by the width along x and by the height along y, so the six
// samples lie on a circle of r pixels whatever the aspect ratio. The image
// holds (x - W/2)^2 in red and (y - H/2)^2 in green (pixel units, on texels
// four times finer, linear filtering): over six equally spaced angles the
// mean of cos^2 is 1/2 whatever the first angle, so each channel gains r^2/2
// where a disc squashed by the aspect ratio gains (r H / W)^2 / 2 in green.
// Each pass is evaluated on the CPU as written (hash, angles, offsets,
// filtering) at every pixel whose circle stays inside the image.
TEST_F(ImagePrograms, CircularDepthOfFieldScalesByWidthAndHeight)
{
    constexpr int32_t W = 96, H = 40, kFine = 4;
    constexpr float kTolerance = 0.05f; // pixel units squared: filter weights and float rounding
    WideTarget(W, H);
    ASSERT_FALSE(HasFatalFailure());
    const auto red = [&](int32_t i) { const float x = (float(i) + 0.5f) / kFine - W / 2.0f; return x * x; };
    const auto green = [&](int32_t j) { const float y = (float(j) + 0.5f) / kFine - H / 2.0f; return y * y; };
    Texels(0, W * kFine, H * kFine, GL_LINEAR, [&](int32_t i, int32_t j) { return RGBA{red(i), green(j), 0, 1}; });
    // The target's depth 0.5 on the eight left columns, 1.0 elsewhere: r =
    // 8 x 0.5 x 1.5 = 6 pixels in pass 1 right of them.
    const auto depthAt = [](int32_t x) { return x < 8 ? 0.5f : 1.0f; };
    Texels(7, W, H, GL_NEAREST, [&](int32_t x, int32_t) { return RGBA{depthAt(x), 0, 0, 1}; });
    const float target[2] = {0.04f, 0.5f};
    const float deltaScale = 1.5f;
    device.time = 0.25f;

    struct {
        SHADER_PROGRAM* program;
        float radiusScale;
        float hashShift;
    } cases[] = {{&library->DepthOfFieldCircularPass1, 1.0f, 0.0f},
                 {&library->DepthOfFieldCircularPass2, 1.4142135623730951f, 1.337f},
                 {&library->DepthOfFieldCircularPass3, 2.0f, 1.337f}};
    for (const auto& c : cases) {
        const std::string name = c.program->programName;
        device.gl.glClearBufferfv(GL_COLOR, 0, kMarker.data());
        Use(c.program);
        UploadInt(&device, Record<SHADER_UNIFORM_SCALAR>(c.program, "u_Depth"), 7);
        UploadVec2Uniform(&device, Record<SHADER_UNIFORM_VEC2>(c.program, "u_Target"), target);
        UploadFloat(&device, Record<SHADER_UNIFORM_SCALAR>(c.program, "u_DeltaDepthScale"), deltaScale);
        Finish();
        std::vector<float> pixels(size_t(W) * H * 4);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_FLOAT, pixels.data());

        // The pass on the CPU, the offset divided by divisor (the viewport
        // size, or the width twice for the squashed disc).
        const auto pass = [&](int32_t px, int32_t py, float divisorX, float divisorY) {
            const float u = (float(px) + 0.5f) / W, v = (float(py) + 0.5f) / H;
            const float reference = depthAt(int32_t(target[0] * W));
            const float r = 8.0f * std::fabs(reference - depthAt(px)) * deltaScale * c.radiusScale;
            const float step = 6.283f / 6.0f;
            float angle = step * DofHash(u + Fract(device.time) + c.hashShift, v + Fract(device.time) + c.hashShift);
            RGBA sum{0, 0, 0, 1};
            for (int i = 0; i < 6; ++i, angle += step) {
                sum[0] += Linear(u + std::cos(angle) * r / divisorX, W * kFine, red) / 6;
                sum[1] += Linear(v + std::sin(angle) * r / divisorY, H * kFine, green) / 6;
            }
            return sum;
        };
        const int32_t margin = int32_t(std::ceil(8.0f * 0.5f * deltaScale * c.radiusScale)) + 1;
        int32_t checked = 0, failed = 0;
        for (int32_t py = margin; py < H - margin; ++py)
            for (int32_t px = std::max(8, margin); px < W - margin; ++px) {
                const float* got = &pixels[(size_t(py) * W + size_t(px)) * 4];
                const RGBA expected = pass(px, py, float(W), float(H));
                ++checked;
                if (std::fabs(got[0] - expected[0]) > kTolerance || std::fabs(got[1] - expected[1]) > kTolerance ||
                    got[2] != 0.0f || got[3] != 1.0f) {
                    if (++failed <= 5)
                        ADD_FAILURE() << name << " at (" << px << ", " << py << "): got (" << got[0] << ", " << got[1]
                                      << ", " << got[2] << ", " << got[3] << "), expected (" << expected[0] << ", "
                                      << expected[1] << ", 0, 1)";
                }
            }
        EXPECT_GT(checked, 500) << name;
        EXPECT_EQ(failed, 0) << name << ": " << failed << " of " << checked << " pixels";
        // The case tells the two scalings apart: squashed, the green channel
        // of a centre pixel would gain far less.
        const float* centre = &pixels[(size_t(H / 2) * W + size_t(W / 2)) * 4];
        const RGBA squashed = pass(W / 2, H / 2, float(W), float(W));
        EXPECT_GT(std::fabs(centre[1] - squashed[1]), 100 * kTolerance)
            << name << ": " << centre[1] << " vs " << squashed[1];
    }
}

} // namespace
