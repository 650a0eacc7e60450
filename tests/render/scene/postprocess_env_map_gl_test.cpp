// The environment under Xvfb (llvmpipe), against CPU evaluations of the same
// sums: the BRDF table at five points, the irradiance of a constant cube, the
// prefiltered levels, the sky texel by texel (which also fixes the faces'
// orientation), a picture file's quadrants on the cube, the fall-backs for
// undecodable and missing files, the sky kept as background beside a file,
// and when the sky is rendered again. The records here are the test's own,
// at 64 texels a side; the viewer cases have the fixture's small environment
// but the first frame's, which keeps the chain's defaults. The noise texture
// holds the embedded picture.
// A capture looking as the frame does darkens its crease by the occlusion as
// the frame does, and leaves the anti-aliasing's history and motion alone.
#include "scene_viewer_fixture.h"
#include "shadow_test_scene.h"

#include "core/resource_blob.h"
#include "render/scene/postprocess_chain.h"
#include "render/scene/viewer_scene.h"
#include "shell/gl/png_image.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace viewer_test;
using namespace scene_test;

// The tests share one pattern: GL work runs inside the lambda given to RunOnViewer, which copies
// texels, sizes and flags into locals of the test, and the expectations run on those locals
// afterwards. A failing ASSERT returns from its enclosing function only, so inside the lambda it
// would not end the test.
class PostprocessEnvMap : public SceneFrame {};

// The side of the test's cubes and BRDF table. Several expectations are written out for 64 and
// must follow if it changes: six prefiltered levels with sides 64 >> m (64, 32, 16, 8, 4, 2), and
// the five table points, which reach texel 63.
constexpr int32_t kEnvTestSize = 64;

// A picture file of this test process's own: test programs of two trees or two
// checkouts may run this test at the same time on one machine.
std::string EnvTempPath(const char* name)
{
    return ::testing::TempDir() + "env_" + name + "_" + std::to_string(getpid()) + ".hdr";
}

// The direction of texel (s, t) of a cube face, by the GL's cube-map rule,
// with the face's major component 1.
void EnvTexelDirection(int32_t face, int32_t s, int32_t t, int32_t size, double d[3])
{
    // Texel centres, so no direction lies exactly on a face edge or on a main axis: with size 64,
    // s = 0 gives sc = -0.984375, s = 32 gives 0.015625 and s = 63 gives 0.984375. Rows of the
    // table go +X, -X, +Y, -Y, +Z, -Z, the order in which ReadCube stores the faces. The result is
    // not normalised; CpuSky relies on receiving it in this form.
    const double sc = 2.0 * (s + 0.5) / size - 1.0;
    const double tc = 2.0 * (t + 0.5) / size - 1.0;
    const double table[6][3] = {{1, -tc, -sc}, {-1, -tc, sc}, {sc, 1, tc}, {sc, -1, -tc}, {sc, -tc, 1}, {-sc, -tc, -1}};
    std::copy(table[face], table[face] + 3, d);
}

// Level `level` of every face of a cube (RGB floats, face after face; the
// sky leaves alpha undefined).
std::vector<float> ReadCube(GX_DEVICE& device, int32_t cube, int32_t level, int32_t size)
{
    // `size` has to be the side of the requested level, not of level 0, because glGetTexImage
    // writes the whole level whatever room there is. Callers pass the base side shifted right by
    // the level: level 3 of a 64 cube needs size 8, which makes 8 * 8 * 3 * 6 = 1152 floats.
    std::vector<float> texels(size_t(size) * size_t(size) * 3 * 6);
    GX_SCOPED_TEXTURE bind(&device, GL_TEXTURE0, cube, GL_TEXTURE_CUBE_MAP);
    device.textureUnits.ActivateUnit(GL_TEXTURE0); // a kept binding activates no unit
    // The offsets below assume rows without padding. Three floats take 12 bytes, so a row of any
    // width is a multiple of 4 bytes and an alignment of 4 adds nothing.
    GX_SCOPED_PIXEL_STORE packed(&device, GX_PIXEL_STORE::Defaults());
    // The six face targets are consecutive GL enums starting at +X. Callers therefore find texel
    // (s, t) of face f at ((f * size + t) * size + s) * 3.
    for (int32_t i = 0; i < 6; ++i)
        glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, level, GL_RGB, GL_FLOAT,
                      &texels[size_t(i) * size_t(size) * size_t(size) * 3]);
    // The copy is taken at the time of the call, so a test can compare a cube before and after a
    // later render into the same texture.
    return texels;
}

// Every face of the capture cube cleared to its colour, then its mips.
void FillCaptureCube(GX_DEVICE& device, TAV::POSTPROCESS::ENV_MAP::DATA& env, const float colours[6][4])
{
    GX_SCOPED_FRAMEBUFFER keep(&device, -1);
    for (int32_t i = 0; i < 6; ++i) {
        device.gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(env.CaptureFramebuffers[i]));
        device.gl.glClearBufferfv(GL_COLOR, 0, colours[i]);
    }
    GX_SCOPED_TEXTURE bind(&device, GL_TEXTURE0, env.CaptureCubeMap, GL_TEXTURE_CUBE_MAP);
    device.textureUnits.ActivateUnit(GL_TEXTURE0);
    // Mip levels are derived from the base level, so this has to come after the six clears;
    // earlier, the smaller levels would still hold whatever was there before the new colours.
    device.gl.glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
}

// Runs before Init wherever it is used here, and the read-backs rely on the textures having these
// sides. The equal Size and PrefilteredSize also let a test compare level 0 of the prefiltered map
// with the capture cube index by index. An irradiance side of 8 leaves 8 * 8 * 6 = 384 texels to
// integrate.
void SmallEnvironment(TAV::POSTPROCESS::ENV_MAP::DATA& env)
{
    env.Size = env.PrefilteredSize = env.BRDFLutSize = kEnvTestSize;
    env.IrradianceSize = 8;
}

// A small environment whose capture cube has the faces' colours, filtered
// with the coarse settings.
TAV::POSTPROCESS::ENV_MAP::DATA FilteredTestCube(GX_DEVICE& device, const float faces[6][4])
{
    // Init comes first because the fill needs the capture framebuffers. Render is left out on
    // purpose of the sequence: it would put the sky or a picture into the environment, whereas
    // here the filters have to see just the six cleared colours.
    TAV::POSTPROCESS::ENV_MAP::DATA env;
    SmallEnvironment(env);
    env.Init(&device);
    FillCaptureCube(device, env, faces);
    env.RenderFilteredMaps(env.SampleDeltaCoarse, env.SampleCountCoarse);
    return env;
}

//-------------------------------------------------------------------------
// CPU forms of the programs' sums
//-------------------------------------------------------------------------

double EnvRadicalInverse(uint32_t bits)
{
    // Mirrors the 32 bits by swapping halves, then neighbouring bits, pairs, nibbles and bytes,
    // and scales by 2^-32. The result lies in [0, 1): 1 becomes 0x80000000 and gives 0.5, 2 gives
    // 0.25, 3 gives 0.75. Successive indices thus spread evenly over the interval, and 0 gives 0.
    bits = (bits << 16u) | (bits >> 16u);
    bits = ((bits & 0x55555555u) << 1u) | ((bits & 0xAAAAAAAAu) >> 1u);
    bits = ((bits & 0x33333333u) << 2u) | ((bits & 0xCCCCCCCCu) >> 2u);
    bits = ((bits & 0x0F0F0F0Fu) << 4u) | ((bits & 0xF0F0F0F0u) >> 4u);
    bits = ((bits & 0x00FF00FFu) << 8u) | ((bits & 0xFF00FF00u) >> 8u);
    return double(bits) * 2.3283064365386963e-10;
}

// The split-sum scale and bias at (N.V, roughness): 1024 GGX samples, the
// Smith term with k = roughness^2 / 2.
void CpuBrdf(double NdotV, double roughness, double* scale, double* bias)
{
    const double pi = 3.14159265359;
    // The view vector is put in the xz plane with the normal along +z, which loses nothing because
    // the lobe is symmetric about the normal. NdotV must be above 0, as the visibility term
    // divides by it; the callers pass texel centres, of which the smallest used is 3.5 / 64.
    const double V[3] = {std::sqrt(1.0 - NdotV * NdotV), 0.0, NdotV};
    // `a` is the squared roughness and enters the half-vector formula squared once more, while k
    // is half of it. For a roughness of 0.5, a = 0.25 and k = 0.125.
    const double a = roughness * roughness, k = roughness * roughness / 2.0;
    auto g1 = [k](double x) { return x / (x * (1.0 - k) + k); };
    double A = 0.0, B = 0.0;
    for (uint32_t i = 0; i < 1024; ++i) {
        const double xi0 = i / 1024.0, xi1 = EnvRadicalInverse(i);
        const double phi = 2.0 * pi * xi0;
        // Inverts the GGX distribution, so half vectors are drawn in proportion to it. xi1 = 0
        // gives cosTheta = 1, the normal itself; xi1 = 0.5 with a = 0.25 gives sqrt(0.5 /
        // 0.53125), about 0.970. Smaller values of a keep the samples closer to the normal.
        const double cosTheta = std::sqrt((1.0 - xi1) / (1.0 + (a * a - 1.0) * xi1));
        const double sinTheta = std::sqrt(1.0 - cosTheta * cosTheta);
        const double H[3] = {std::cos(phi) * sinTheta, std::sin(phi) * sinTheta, cosTheta};
        // N = +z takes the frame of up (1, 0, 0): tangent (0, -1, 0), bitangent (1, 0, 0).
        const double h[3] = {H[1], -H[0], H[2]};
        const double VdotH = V[0] * h[0] + V[1] * h[1] + V[2] * h[2];
        // The light direction is the view vector mirrored about the half vector. It can end up
        // below the surface at grazing views.
        const double L[3] = {2.0 * VdotH * h[0] - V[0], 2.0 * VdotH * h[1] - V[1], 2.0 * VdotH * h[2] - V[2]};
        const double NdotL = std::max(L[2], 0.0), NdotH = std::max(h[2], 0.0), vh = std::max(VdotH, 0.0);
        // Samples below the surface add nothing but still count in the division by 1024, which is
        // how their energy is lost. The test also protects the division by NdotH: L.z + V.z equals
        // 2 * VdotH * h.z, so with both terms on the left positive, h.z cannot be 0.
        if (NdotL > 0.0) {
            // The distribution term is absent because it cancels against the density the half
            // vectors were drawn with; what is left is the shadowing product times VdotH / (NdotH
            // * NdotV).
            const double visibility = g1(NdotV) * g1(NdotL) * vh / (NdotH * NdotV);
            // Schlick's Fresnel term F0 + (1 - F0) * fc is split into F0 * (1 - fc) + fc. The part
            // multiplying F0 goes to the scale and the rest to the bias, so the table holds no
            // material colour.
            const double fc = std::pow(1.0 - vh, 5.0);
            A += (1.0 - fc) * visibility;
            B += fc * visibility;
        }
    }
    *scale = A / 1024.0;
    *bias = B / 1024.0;
}

// pi times the mean of cos(theta) sin(theta) over the program's grid, summed
// in single precision as the program does.
double CpuIrradianceFactor(float delta)
{
    // With an infinitely fine grid the mean of cos * sin over the quarter turn is 1 / pi and the
    // factor is 1. A step of 0.08 gives 79 values of phi and 20 of theta (0 to 1.52), and the
    // factor drops to about 0.981. The loop variables stay floats since accumulated rounding can
    // decide whether a last step still fits below the limit.
    const float pi = 3.14159265358979323846f;
    float sum = 0.0f, count = 0.0f;
    for (float phi = 0.0f; phi < 2.0f * pi; phi += delta)
        for (float theta = 0.0f; theta < 0.5f * pi; theta += delta) {
            sum += std::cos(theta) * std::sin(theta);
            count += 1.0f;
        }
    return double(pi * sum / count);
}

// Inputs of CpuSky. The sun has no default and must be filled in first, since CpuSky divides by
// its length; any non-zero length will do. R and Ra are the radii of the ground and of the outer
// edge of the air, Hr and Hm the heights over which the two densities fall by a factor of e. The
// Rayleigh coefficients grow from red to blue, whereas the Mie one is the same for the three
// channels.
struct ENV_SKY_PARAMETERS {
    double sun[3];
    double intensity = 17.0, R = 6371000.0, Ra = 6470000.0;
    double rayleigh[3] = {5.5e-6, 13.0e-6, 22.4e-6};
    double mie = 21e-6, Hr = 8000.0, Hm = 1200.0, g = 0.995;
    double ground[3] = {0.114, 0.157, 0.216};
};

// Solves |o + t * d| = radius for the two distances along the ray. The direction must have length
// 1, because the quadratic's leading coefficient is left out. A miss is reported as t0 > t1, which
// callers test before using either value. Hits behind the origin come back as negative distances,
// so an origin inside the sphere gives t0 < 0 < t1.
void EnvRaySphere(const double o[3], const double d[3], double radius, double* t0, double* t1)
{
    const double b = o[0] * d[0] + o[1] * d[1] + o[2] * d[2];
    const double c = o[0] * o[0] + o[1] * o[1] + o[2] * o[2] - radius * radius;
    const double disc = b * b - c;
    if (disc < 0.0) {
        *t0 = 100000.0;
        *t1 = -100000.0;
        return;
    }
    *t0 = -b - std::sqrt(disc);
    *t1 = -b + std::sqrt(disc);
}

// Approximates in closed form the integral of exp(-height / H) from P along the unit vector V over
// a length x, so the sky needs no inner loop towards the sun. Positions are measured from the
// ray's point closest to the planet's centre, where the height is smallest: xs is the start, xe
// the end, and z2 the squared distance of that closest point from the centre.
double EnvColumn(const double P[3], const double V[3], double x, double R, double H)
{
    const double xz = -(P[0] * V[0] + P[1] * V[1] + P[2] * V[2]);
    const double z2 = P[0] * P[0] + P[1] * P[1] + P[2] * P[2] - xz * xz;
    const double xs = -xz, xe = x - xz, a = 0.45, b = 0.45;
    // x0 is where the line leaves the ground sphere and x1 where it leaves a sphere six scale
    // heights higher. Both radicands are clamped: a line that passes above the ground has z2 > R *
    // R and takes x0 = 0, its lowest point.
    const double x0 = std::sqrt(std::max(R * R - z2, 0.0));
    const double R1 = R + 6.0 * H;
    const double x1 = std::sqrt(std::max(R1 * R1 - z2, 0.0));
    const double xb = x0 + (x1 - x0) * b;
    const double rb = std::sqrt(xb * xb + z2);
    // The height is replaced by a parabola around xb, 45 percent of the way from x0 to x1. h1 is
    // the exact slope there and z2 / rb^3 the exact second derivative, which `a` scales down to
    // 0.45 of its value.
    const double h2 = z2 / (rb * rb * rb), h1 = xb / rb, hb = rb - R;
    auto h = [&](double u) { const double du = u - xb; return (0.5 * a * h2 * du + h1) * du + hb; };
    auto sgn = [](double v) { return double((v > 0.0) - (v < 0.0)); };
    const double rho0 = std::exp(-h(x0) / H);
    // Each bracket is the column from the lowest point out to one end, and the signs join them.
    // When start and end lie on the same side of the lowest point, as for a ray going up, the two
    // are subtracted; when the ray passes through the lowest point, xs is negative and they add
    // up.
    const double sigma = sgn(xe) * std::max(H / h1 * (rho0 - std::exp(-h(std::fabs(xe)) / H)), 0.0) -
                         sgn(xs) * std::max(H / h1 * (rho0 - std::exp(-h(std::fabs(xs)) / H)), 0.0);
    // The cap keeps an overflowing column finite. Multiplied by coefficients of the order of 1e-6,
    // 1e20 still makes the attenuation in CpuSky exactly 0.
    return std::min(std::fabs(sigma), 1e20);
}

// The sky seen from the planet's top in direction d (any length).
void CpuSky(const ENV_SKY_PARAMETERS& p, const double dIn[3], double out[3])
{
    const double n = std::sqrt(dIn[0] * dIn[0] + dIn[1] * dIn[1] + dIn[2] * dIn[2]);
    const double r[3] = {dIn[0] / n, dIn[1] / n, dIn[2] / n};
    const double sn = std::sqrt(p.sun[0] * p.sun[0] + p.sun[1] * p.sun[1] + p.sun[2] * p.sun[2]);
    const double s[3] = {p.sun[0] / sn, p.sun[1] / sn, p.sun[2] / sn};
    // The eye sits just above the ground, moved by a thousandth of the direction as given, not of
    // its normalised copy. Passing a direction of another length therefore moves the eye, and for
    // a direction pointing down it starts slightly inside the ground sphere.
    const double r0[3] = {0.001 * dIn[0], p.R + 0.001 * dIn[1], 0.001 * dIn[2]};
    // Directions at or below the horizon start from the ground colour and the scattered light is
    // added on top; the others start from black. This has to be set before the early return, which
    // leaves it as the result.
    for (int c = 0; c < 3; ++c)
        out[c] = dIn[1] <= 0.0 ? std::pow(p.ground[c], 2.2) : 0.0;
    double p0, p1, g0, g1;
    EnvRaySphere(r0, r, p.Ra, &p0, &p1);
    if (p0 > p1)
        return;
    double end = p1;
    // Shortens the path where it meets the ground. Straight down, the eye is 0.001 inside the
    // sphere, so g0 = -0.001, the end becomes 0, the step becomes 0 and only the ground colour
    // remains.
    EnvRaySphere(r0, r, p.R, &g0, &g1);
    // The dot product tells whether the ray heads towards the planet. An upward ray also has g0 <=
    // g1, with both hits behind it; without this condition max(g0, 0) would cut its path to
    // nothing and the sky would be black.
    if (g0 <= g1 && r0[0] * r[0] + r0[1] * r[1] + r0[2] * r[2] < 0.0)
        end = std::min(end, std::max(g0, 0.0));
    // Eight equal steps sampled at their middles. The eye lies inside the outer sphere, so p0 is
    // negative and the path starts at 0; the sample positions below depend on that, as they add no
    // starting offset. Straight up the path is about 99000 long, a step 12375 and the first sample
    // about 6187 high.
    const double step = (end - std::max(p0, 0.0)) / 8.0;
    double viewR = 0.0, viewM = 0.0, sumR[3] = {}, sumM[3] = {};
    for (int i = 0; i < 8; ++i) {
        const double t = (i + 0.5) * step;
        const double pos[3] = {r0[0] + r[0] * t, r0[1] + r[1] * t, r0[2] + r[2] * t};
        const double h = std::sqrt(pos[0] * pos[0] + pos[1] * pos[1] + pos[2] * pos[2]) - p.R;
        const double stepR = std::exp(-h / p.Hr) * step, stepM = std::exp(-h / p.Hm) * step;
        // The view columns take in the current step before the attenuation is computed from them.
        // Moving these additions after the inner loop would leave out one step's absorption and
        // brighten the reference.
        viewR += stepR;
        viewM += stepM;
        const double sunR = EnvColumn(pos, s, p1, p.R, p.Hr), sunM = EnvColumn(pos, s, p1, p.R, p.Hm);
        for (int c = 0; c < 3; ++c) {
            const double att = std::exp(-(p.mie * (viewM + sunM) + p.rayleigh[c] * (viewR + sunR)));
            sumR[c] += stepR * att;
            sumM[c] += stepM * att;
        }
    }
    const double pi = 3.141592, mu = r[0] * s[0] + r[1] * s[1] + r[2] * s[2], g = p.g;
    // mu is the cosine between the view ray and the sun. The Rayleigh phase varies only by a
    // factor of 2, but the Mie phase with g = 0.995 is a narrow spike: about 6370 straight at the
    // sun against 0.00014 at a right angle. A small error in a texel's direction therefore shows
    // up strongly near the sun.
    const double phaseR = 3.0 / (16.0 * pi) * (1.0 + mu * mu);
    const double phaseM = 3.0 / (8.0 * pi) * ((1.0 - g * g) * (1.0 + mu * mu)) /
                          (std::pow(1.0 + g * g - 2.0 * mu * g, 1.5) * (2.0 + g * g));
    for (int c = 0; c < 3; ++c)
        out[c] += p.intensity * (phaseR * p.rayleigh[c] * sumR[c] + phaseM * p.mie * sumM[c]);
}

// The environment takes its sun from light 0, so this has to run before the Render that is meant
// to see it. The direction is narrowed to float here, while CpuSky keeps the doubles.
void SetSun(GX_DEVICE& device, const double sun[3])
{
    for (int c = 0; c < 3; ++c)
        device.renderState.lights[0].direction[c] = float(sun[c]);
}

//-------------------------------------------------------------------------
// Tables
//-------------------------------------------------------------------------

TEST_F(PostprocessEnvMap, TheBrdfTableIsTheSplitSumIntegral)
{
    // Compares the table with CpuBrdf at five texels spread over both axes, including the last
    // corner, and checks that a second record yields the same table bit for bit.
    TEST_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 32, 32));
    std::vector<float> table, again;
    ASSERT_TRUE(run.RunOnViewer([&] {
        // The second record takes the table the process already holds.
        for (std::vector<float>* out : {&table, &again}) {
            TAV::POSTPROCESS::ENV_MAP::DATA env;
            SmallEnvironment(env);
            env.Init(&viewer.device);
            out->resize(size_t(kEnvTestSize) * kEnvTestSize * 2);
            GX_SCOPED_TEXTURE bind(&viewer.device, GL_TEXTURE0, env.BRDFLut, GL_TEXTURE_2D);
            viewer.device.textureUnits.ActivateUnit(GL_TEXTURE0);
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RG, GL_FLOAT, out->data());
        }
    }));
    EXPECT_EQ(again, table) << "a kept table is the integrated one";
    const struct { int32_t i, j; } points[] = {{3, 5}, {16, 40}, {32, 32}, {50, 10}, {63, 63}};
    for (const auto& p : points) {
        // Columns run over N.V and rows over roughness, both at texel centres: i = 3 stands for
        // 3.5 / 64 = 0.0547 and j = 63 for 63.5 / 64 = 0.992. Swapping the two indices would
        // compare transposed points, which (32, 32) and (63, 63) alone could not reveal.
        double scale = 0.0, bias = 0.0;
        CpuBrdf((p.i + 0.5) / kEnvTestSize, (p.j + 0.5) / kEnvTestSize, &scale, &bias);
        const float* t = &table[(size_t(p.j) * kEnvTestSize + size_t(p.i)) * 2];
        EXPECT_NEAR(t[0], scale, 2e-3) << "scale at N.V texel " << p.i << ", roughness texel " << p.j;
        EXPECT_NEAR(t[1], bias, 2e-3) << "bias at N.V texel " << p.i << ", roughness texel " << p.j;
    }
    StopViewer(run, viewer);
}

TEST_F(PostprocessEnvMap, TheNoiseTextureHoldsTheEmbeddedGreyPicture)
{
    size_t size = 0;
    const uint8_t* bytes = FindResourceBlob(GX_PNG_RESOURCE_TYPE, kNoiseResourceId, &size);
    ASSERT_NE(bytes, nullptr) << "the noise picture is a resource";
    int width = 0, height = 0, channels = 0;
    // One channel is requested for the decoded pixels, but `channels` still reports what the
    // picture itself contains, so the expectation below tests the resource and not the conversion.
    unsigned char* grey = stbi_load_from_memory(bytes, int(size), &width, &height, &channels, 1);
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(channels, 1) << "a grey picture";
    const std::vector<uint8_t> expected(grey, grey + size_t(width) * size_t(height));
    stbi_image_free(grey);
    EXPECT_EQ(width, 256);
    EXPECT_EQ(height, 256);

    TEST_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 32, 32));
    std::vector<uint8_t> texels(expected.size());
    int32_t noise = -1;
    ASSERT_TRUE(run.RunOnViewer([&] {
        TAV::POSTPROCESS::ENV_MAP::DATA env;
        SmallEnvironment(env);
        env.Init(&viewer.device);
        noise = env.NoiseTexture;
        // This return only leaves the lambda. The ASSERT after it reports the missing texture and
        // stops before the untouched zeros are compared.
        if (noise == -1)
            return;
        GX_SCOPED_TEXTURE bind(&viewer.device, GL_TEXTURE0, noise, GL_TEXTURE_2D);
        viewer.device.textureUnits.ActivateUnit(GL_TEXTURE0);
        GX_PIXEL_STORE packed = GX_PIXEL_STORE::Defaults();
        // With one byte per texel a row need not be a multiple of 4 bytes. An alignment of 1 keeps
        // the rows dense for any width, so the read-back fits a vector of width * height bytes.
        packed.values[GX_PIXEL_STORE::Field(GL_PACK_ALIGNMENT)] = 1;
        GX_SCOPED_PIXEL_STORE store(&viewer.device, packed);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, texels.data());
    }));
    ASSERT_NE(noise, -1);
    EXPECT_EQ(texels, expected);
    StopViewer(run, viewer);
}

TEST_F(PostprocessEnvMap, FilteredMapsOfAConstantCubeKeepItsColour)
{
    TEST_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 32, 32));
    const float colour[4] = {0.8f, 0.4f, 0.2f, 1.0f};
    std::vector<float> irradiance;
    std::vector<std::vector<float>> levels;
    GLint levelCount = 0;
    ASSERT_TRUE(run.RunOnViewer([&] {
        GX_DEVICE& device = viewer.device;
        // With one colour on all six faces, a filter whose weights add up to 1 has to return that
        // colour whatever its lobe or sample positions. A deviation thus points at the
        // normalisation. The values must stay equal to `colour` above, against which the maps are
        // compared.
        const float faces[6][4] = {{0.8f, 0.4f, 0.2f, 1}, {0.8f, 0.4f, 0.2f, 1}, {0.8f, 0.4f, 0.2f, 1},
                                   {0.8f, 0.4f, 0.2f, 1}, {0.8f, 0.4f, 0.2f, 1}, {0.8f, 0.4f, 0.2f, 1}};
        const TAV::POSTPROCESS::ENV_MAP::DATA env = FilteredTestCube(device, faces);
        irradiance = ReadCube(device, env.IrradianceMap, 0, env.IrradianceSize);
        GX_SCOPED_TEXTURE bind(&device, GL_TEXTURE0, env.PrefilteredMap, GL_TEXTURE_CUBE_MAP);
        device.textureUnits.ActivateUnit(GL_TEXTURE0);
        glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_IMMUTABLE_LEVELS, &levelCount);
        for (int32_t m = 0; m < levelCount; ++m)
            levels.push_back(ReadCube(device, env.PrefilteredMap, m, kEnvTestSize >> m));
    }));
    // The step has to be the one FilteredTestCube filters with. The irradiance is not expected to
    // equal the colour but the colour times this factor: red 0.8 becomes about 0.785, with a
    // tolerance of 0.5 percent.
    const double k = CpuIrradianceFactor(0.08f);
    EXPECT_NEAR(k, 0.981, 0.981 * 0.005) << "the coarse grid's discrete sum";
    int off = 0;
    for (size_t i = 0; i < irradiance.size(); i += 3)
        for (int c = 0; c < 3; ++c)
            off += std::fabs(irradiance[i + c] - k * colour[c]) > 0.005 * k * colour[c];
    EXPECT_EQ(off, 0) << "irradiance texels off the constant times " << k;
    // The chain stops at a side of 2 (64 >> 5) and has no level of side 1, hence 6 and not 7.
    EXPECT_EQ(levelCount, 6) << "floor(log2(64)) levels";
    for (size_t m = 0; m < levels.size(); ++m) {
        int wrong = 0;
        for (size_t i = 0; i < levels[m].size(); i += 3)
            for (int c = 0; c < 3; ++c)
                wrong += std::fabs(levels[m][i + c] - colour[c]) > 0.01 * colour[c];
        EXPECT_EQ(wrong, 0) << "prefiltered level " << m << " (roughness " << m / 8.0 << ")";
    }
    StopViewer(run, viewer);
}

TEST_F(PostprocessEnvMap, PrefilterCopiesAtRoughnessZeroAndBlursWithTheLevel)
{
    TEST_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 32, 32));
    std::vector<float> source;
    std::vector<std::vector<float>> levels;
    ASSERT_TRUE(run.RunOnViewer([&] {
        GX_DEVICE& device = viewer.device;
        // Only the top face is bright.
        const float faces[6][4] = {{0.1f, 0.1f, 0.1f, 1}, {0.2f, 0.2f, 0.2f, 1}, {1.0f, 0.9f, 0.8f, 1},
                                   {0.0f, 0.0f, 0.0f, 1}, {0.3f, 0.1f, 0.1f, 1}, {0.1f, 0.3f, 0.1f, 1}};
        const TAV::POSTPROCESS::ENV_MAP::DATA env = FilteredTestCube(device, faces);
        // Read from the cube itself and not rebuilt from `faces`, so that level 0 is compared with
        // exactly what the filter had as its input.
        source = ReadCube(device, env.CaptureCubeMap, 0, kEnvTestSize);
        for (int32_t m = 0; m < 6; ++m)
            levels.push_back(ReadCube(device, env.PrefilteredMap, m, kEnvTestSize >> m));
    }));
    ASSERT_EQ(levels.size(), 6u);
    int differ = 0;
    for (size_t i = 0; i < source.size(); i += 3)
        for (int c = 0; c < 3; ++c)
            differ += std::fabs(levels[0][i + c] - source[i + c]) > 1e-3;
    EXPECT_EQ(differ, 0) << "level 0 (roughness 0) is the source";
    // The centre of the top face loses light to the dark faces as the lobe widens.
    std::vector<double> centre;
    // Takes the red value at the middle of face 2 (+Y) in every level. The index scales with the
    // level: for m = 0 it is ((2 * 64 + 32) * 64 + 32) * 3 = 30816, for m = 5 with side 2 it is
    // ((2 * 2 + 1) * 2 + 1) * 3 = 33.
    for (int32_t m = 0; m < 6; ++m) {
        const int32_t size = kEnvTestSize >> m, half = size / 2;
        const size_t at = ((size_t(2) * size + half) * size + half) * 3;
        centre.push_back(levels[m][at]);
    }
    // Neighbouring levels may be equal within 0.001, since a narrow lobe at the centre still sees
    // only the bright face. The check after the loop asks for a real loss over the whole chain, so
    // a filter that merely copies does not pass.
    for (size_t m = 1; m < centre.size(); ++m)
        EXPECT_LE(centre[m], centre[m - 1] + 1e-3) << "level " << m;
    EXPECT_LT(centre.back(), centre.front() - 0.05) << "roughness 5/8 blurs the top face";
    StopViewer(run, viewer);
}

//-------------------------------------------------------------------------
// Sky
//-------------------------------------------------------------------------

TEST_F(PostprocessEnvMap, TheSkyIsTheAtmosphereSeenInEachTexelsDirection)
{
    TEST_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 32, 32));
    ENV_SKY_PARAMETERS sky;
    // One sun feeds both sides of the comparison: SetSun hands it to the renderer and the copy
    // into `sky` to the reference. It is not axis-aligned, so a mirrored or swapped face axis
    // changes the result.
    const double sun[3] = {0.3, 0.6, -0.74};
    std::copy(sun, sun + 3, sky.sun);
    std::vector<float> cube;
    ASSERT_TRUE(run.RunOnViewer([&] {
        GX_DEVICE& device = viewer.device;
        SetSun(device, sun);
        TAV::POSTPROCESS::ENV_MAP::DATA env;
        SmallEnvironment(env);
        env.Init(&device);
        env.Render();
        cube = ReadCube(device, env.EnvCubeMap, 0, kEnvTestSize);
    }));
    int off = 0, checked = 0;
    double worst = 0.0;
    for (int32_t f = 0; f < 6; ++f)
        for (int32_t t = 0; t < kEnvTestSize; ++t)
            for (int32_t s = 0; s < kEnvTestSize; ++s) {
                double d[3], expected[3];
                // The direction goes to CpuSky without normalising, because its length also sets
                // the eye's small offset there.
                EnvTexelDirection(f, s, t, kEnvTestSize, d);
                CpuSky(sky, d, expected);
                const float* got = &cube[((size_t(f) * kEnvTestSize + size_t(t)) * kEnvTestSize + size_t(s)) * 3];
                for (int c = 0; c < 3; ++c) {
                    const double error = std::fabs(got[c] - expected[c]);
                    worst = std::max(worst, error / (std::fabs(expected[c]) + 1e-3));
                    // The tolerance is 2 percent of the expected value plus 0.002, the constant
                    // part being what very dark channels are judged by. Written as a negated <=,
                    // the test also counts a comparison that is false because of a NaN.
                    off += !(error <= 0.02 * std::fabs(expected[c]) + 2e-3); // NaN is off too
                    ++checked;
                }
            }
    EXPECT_EQ(off, 0) << "of " << checked << " channels; worst relative error " << worst;
    // Zenith (centre of +Y) bluer than the horizon (+X, the row just above it), and lit.
    const size_t half = kEnvTestSize / 2;
    const float* zenith = &cube[((size_t(2) * kEnvTestSize + half) * kEnvTestSize + half) * 3];
    // Row 31 of +X has tc = -0.015625 and so a y of +0.015625; row 32 would already look below the
    // horizon and return the ground colour.
    const float* horizon = &cube[((size_t(0) * kEnvTestSize + half - 1) * kEnvTestSize + half) * 3];
    EXPECT_GT(zenith[2], 0.05f) << "the zenith is lit";
    EXPECT_GT(zenith[2] / zenith[0], horizon[2] / horizon[0]) << "zenith bluer than horizon";
    // Straight down: the ground colour to the power 2.2 (with a little air).
    const float* nadir = &cube[((size_t(3) * kEnvTestSize + half) * kEnvTestSize + half) * 3];
    // The expected values are about 0.0084 for red and 0.034 for blue.
    EXPECT_NEAR(nadir[0], std::pow(0.114, 2.2), 0.01);
    EXPECT_GE(nadir[2], float(std::pow(0.216, 2.2)) - 1e-3f);
    StopViewer(run, viewer);
}

TEST_F(PostprocessEnvMap, TheSkyIsRenderedAgainOnlyWhenDirtyOrTheTrackedSunMoved)
{
    TEST_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 32, 32));
    // The steps share one record and build on each other, so their order matters. The third step
    // shows which sun is compared: at 31 degrees it is 19 away from the previous step's 50 but
    // only 1 away from the 30 the sky was last rendered for, and nothing changes. The fourth, at
    // 33, is 3 degrees from that same sky and does render it again.
    struct STEP {
        const char* what;
        double degrees;  // sun elevation
        int32_t track, dirty;
        bool changes;
    } steps[] = {
        {"first build", 30.0, 0, 1, true},
        {"sun moved, not tracked", 50.0, 0, 0, false},
        {"tracked, sun moved 1 degree from the sky's", 31.0, 1, 0, false},
        {"tracked, sun moved 3 degrees", 33.0, 1, 0, true},
        {"marked dirty", 60.0, 0, 1, true},
    };
    std::vector<bool> changed;
    std::vector<int32_t> dirtyAfter;
    ASSERT_TRUE(run.RunOnViewer([&] {
        GX_DEVICE& device = viewer.device;
        // Declared outside the loop so that the sky, and the sun it was rendered for, survive from
        // step to step. Init is called again in each pass and must leave an existing sky alone, or
        // the steps that expect no change would fail.
        TAV::POSTPROCESS::ENV_MAP::DATA env;
        SmallEnvironment(env);
        std::vector<float> previous;
        for (const STEP& s : steps) {
            const double a = s.degrees * 3.14159265358979 / 180.0;
            const double sun[3] = {std::cos(a), std::sin(a), 0.0};
            SetSun(device, sun);
            env.bTrackSun = s.track;
            env.bDirty = s.dirty;
            env.Init(&device);
            env.Render();
            std::vector<float> now = ReadCube(device, env.EnvCubeMap, 0, kEnvTestSize);
            // Texels are compared exactly, so a new sky is noticed however small the difference.
            // In the first pass `previous` is empty, which makes the first build count as a
            // change.
            changed.push_back(now != previous);
            dirtyAfter.push_back(env.bDirty);
            previous = now;
        }
    }));
    ASSERT_EQ(changed.size(), std::size(steps));
    for (size_t i = 0; i < changed.size(); ++i) {
        EXPECT_EQ(changed[i], steps[i].changes) << steps[i].what;
        EXPECT_EQ(dirtyAfter[i], 0) << steps[i].what;
    }
    StopViewer(run, viewer);
}

//-------------------------------------------------------------------------
// Picture files
//-------------------------------------------------------------------------

// A Radiance picture 32 x 16 whose quadrants have their own colours (file
// rows top first): top-left red, top-right green, bottom-left blue,
// bottom-right white.
std::string WriteQuadrantPicture()
{
    const int w = 32, h = 16;
    std::vector<float> rgb(size_t(w) * h * 3);
    const float colours[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Picks the quadrant with one bit per axis: 2 for the lower half and 1 for the right
            // half. Pixel (20, 3) of the 32 x 16 picture gives 0 + 1, green. The test's lookup by
            // direction uses the same numbering.
            const float* c = colours[(y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0)];
            std::copy(c, c + 3, &rgb[(size_t(y) * w + size_t(x)) * 3]);
        }
    const std::string path = EnvTempPath("quadrants");
    // EXPECT and not ASSERT, because ASSERT needs a function returning void. The path is returned
    // even if writing fails.
    EXPECT_NE(stbi_write_hdr(path.c_str(), w, h, 3, rgb.data()), 0);
    return path;
}

TEST_F(PostprocessEnvMap, APictureFileLandsOnTheFacesAndBadFilesFallBack)
{
    TEST_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 32, 32));
    const std::string picture = WriteQuadrantPicture();
    const std::string garbage = EnvTempPath("garbage");
    {
        std::FILE* f = std::fopen(garbage.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // The first line is a valid Radiance signature and the rest is not, so the file exists,
        // opens and looks like a picture until it is decoded.
        std::fputs("#?RADIANCE\nnot a picture at all\n", f);
        std::fclose(f);
    }
    const std::string missing = EnvTempPath("no_such_file");
    // A file of this name could remain from an earlier process that had the same id; the case
    // depends on it being absent.
    std::remove(missing.c_str());
    std::vector<float> fromFile, sky, fromGarbage, afterMissing, bothBackground, bothCapture;
    int32_t fromFileFlag = -1, garbageFlag = -1, missingFlag = -1, bothFlag = -1;
    ASSERT_TRUE(run.RunOnViewer([&] {
        GX_DEVICE& device = viewer.device;
        const double sun[3] = {0.2, 0.7, 0.3};
        SetSun(device, sun);
        // Makes a fresh record for each case, so none inherits another's cube or flag. An empty
        // file name asks for the sky alone.
        auto build = [&](const std::string& file, int32_t* flag, int32_t skyWithFile = 0) {
            TAV::POSTPROCESS::ENV_MAP::DATA env;
            SmallEnvironment(env);
            env.bSkyWithFile = skyWithFile;
            std::snprintf(env.FileName, sizeof(env.FileName), "%s", file.c_str());
            env.Init(&device);
            env.Render();
            if (flag)
                *flag = env.bFromFile;
            return env;
        };
        TAV::POSTPROCESS::ENV_MAP::DATA env = build(picture, &fromFileFlag);
        fromFile = ReadCube(device, env.EnvCubeMap, 0, kEnvTestSize);
        // Reuses the record that already shows the picture, points it at the missing file and
        // marks it dirty. That is why `fromFile` is read before: the expectation is that the cube
        // and the flag both stay as the picture left them.
        std::snprintf(env.FileName, sizeof(env.FileName), "%s", missing.c_str());
        env.bDirty = 1;
        env.Render();
        missingFlag = env.bFromFile;
        afterMissing = ReadCube(device, env.EnvCubeMap, 0, kEnvTestSize);
        // The sun was set once for the whole lambda, so this sky can be compared exactly with the
        // ones from the undecodable file and from the sky-with-file case.
        TAV::POSTPROCESS::ENV_MAP::DATA skyOnly = build("", nullptr);
        sky = ReadCube(device, skyOnly.EnvCubeMap, 0, kEnvTestSize);
        TAV::POSTPROCESS::ENV_MAP::DATA bad = build(garbage, &garbageFlag);
        fromGarbage = ReadCube(device, bad.EnvCubeMap, 0, kEnvTestSize);
        TAV::POSTPROCESS::ENV_MAP::DATA both = build(picture, &bothFlag, 1);
        bothBackground = ReadCube(device, both.EnvCubeMap, 0, kEnvTestSize);
        bothCapture = ReadCube(device, both.CaptureCubeMap, 0, kEnvTestSize);
    }));
    EXPECT_EQ(fromFileFlag, 1);
    // Each texel well inside a quadrant (latitude sign, sign of z) has its colour.
    const float colours[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    int wrong = 0, checked = 0;
    for (int32_t f = 0; f < 6; ++f)
        for (int32_t t = 0; t < kEnvTestSize; ++t)
            for (int32_t s = 0; s < kEnvTestSize; ++s) {
                double d[3];
                EnvTexelDirection(f, s, t, kEnvTestSize, d);
                const double n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                // Texels near the equator or near z = 0 may mix two quadrants through filtering,
                // so they are skipped. The components are divided by the length first, which makes
                // the margin the same angle on every face.
                if (std::fabs(d[1] / n) < 0.15 || std::fabs(d[2] / n) < 0.15)
                    continue; // near a quadrant's edge
                // Up or down chooses the picture's row and the sign of z its column. Texel (10,
                // 10) of +X has the direction (1, 0.67, 0.67): not below, z positive, index 1,
                // green.
                const float* expected = colours[(d[1] < 0.0 ? 2 : 0) + (d[2] > 0.0 ? 1 : 0)];
                const float* got = &fromFile[((size_t(f) * kEnvTestSize + size_t(t)) * kEnvTestSize + size_t(s)) * 3];
                ++checked;
                bool same = true;
                for (int c = 0; c < 3; ++c)
                    same = same && std::fabs(got[c] - expected[c]) < 0.02f;
                wrong += !same;
            }
    // Guards the comparison against passing with hardly anything compared: more than 12288 of the
    // 24576 texels must remain.
    EXPECT_GT(checked, 6 * kEnvTestSize * kEnvTestSize / 2);
    EXPECT_EQ(wrong, 0) << "of " << checked << " texels away from the quadrants' edges";
    EXPECT_EQ(afterMissing, fromFile) << "a missing file changes nothing";
    EXPECT_EQ(missingFlag, 1);
    EXPECT_EQ(fromGarbage, sky) << "an undecodable file gives the sky";
    EXPECT_EQ(garbageFlag, 0);
    // Sky with the file: the sky stays the background, the picture feeds the filtered maps.
    EXPECT_EQ(bothBackground, sky);
    EXPECT_EQ(bothCapture, fromFile);
    EXPECT_EQ(bothFlag, 1) << "the picture's fine filtering";
    std::remove(picture.c_str());
    std::remove(garbage.c_str());
    StopViewer(run, viewer);
}

//-------------------------------------------------------------------------
// In the viewer's frame
//-------------------------------------------------------------------------

TEST_F(PostprocessEnvMap, TheFirstFrameBuildsTheDefaultEnvironmentAndDrawsItBehind)
{
    // Called before the viewer starts so that the environment keeps its default sizes. The nine
    // levels, the table side of 512 and the literal cube side of 512 further down all depend on
    // them.
    KeepProgramEnvironment();
    TEST_VIEWER viewer;
    VIEWER_RUN run;
    int32_t width = 0, height = 0;
    ASSERT_TRUE(StartViewer(run, viewer, 64, 48, VIEWER_PASS_3D));
    std::vector<uint8_t> without, with, withReversed;
    std::vector<float> cube;
    double forward[3] = {};
    float exposure = 0.0f;
    GLint levels = 0, lutSize = 0;
    ASSERT_TRUE(run.RunOnViewer([&] {
        VIEWER_SCENE* scene = SceneOf(&viewer);
        // Nothing but the background at the centre: no grid, no axes.
        scene->currentCamera.flags = 0;
        scene->mainCamera.flags = 0;
        platform::NativeWindowDrawableSize(viewer.window, &width, &height);
        // Three frames of the same viewer that differ only in the two switches. The reversed-depth
        // frame comes before the normal one and the switch is put back in between, so the last
        // picture and the state read afterwards belong to normal depth.
        without = RenderAndReadBack(viewer, width, height);
        scene->envMapBackground = 1;
        scene->reversedDepth = 1;
        withReversed = RenderAndReadBack(viewer, width, height);
        scene->reversedDepth = 0;
        with = RenderAndReadBack(viewer, width, height);
        TAV::POSTPROCESS::ENV_MAP::DATA& env = scene->postprocess.ENV_MAP;
        GX_DEVICE& device = viewer.device;
        {
            GX_SCOPED_TEXTURE bind(&device, GL_TEXTURE0, env.PrefilteredMap, GL_TEXTURE_CUBE_MAP);
            device.textureUnits.ActivateUnit(GL_TEXTURE0);
            glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_IMMUTABLE_LEVELS, &levels);
        }
        {
            GX_SCOPED_TEXTURE bind(&device, GL_TEXTURE0, env.BRDFLut, GL_TEXTURE_2D);
            device.textureUnits.ActivateUnit(GL_TEXTURE0);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &lutSize);
        }
        cube = ReadCube(device, env.EnvCubeMap, 0, env.Size);
        // The camera's forward direction: minus the view's third row.
        const MAT4D& v = device.view;
        forward[0] = -v.m[2];
        forward[1] = -v.m[6];
        forward[2] = -v.m[10];
        exposure = device.renderState.uniformValues[0];
    }));
    ASSERT_GT(width, 0);
    EXPECT_EQ(levels, 9) << "roughness m / 8 for m = 0 .. 8";
    EXPECT_EQ(lutSize, 512);
    // Without the switch the view keeps the clear colour; with it, the
    // centre pixel is the environment in the camera's forward direction.
    const size_t centre = (size_t(height / 2) * width + width / 2) * 4;
    int32_t face = 0;
    double major = 0.0;
    // The largest component chooses the face: 2 * axis, plus 1 if negative. A forward of (0.2,
    // -0.9, -0.3) has axis 1 and gives face 3, -Y.
    for (int a = 0; a < 3; ++a)
        if (std::fabs(forward[a]) > major) {
            major = std::fabs(forward[a]);
            face = 2 * a + (forward[a] < 0.0);
        }
    // Inverse of the cube-map rule for the texel under the direction.
    const double x = forward[0] / major, y = forward[1] / major, z = forward[2] / major;
    // Solves the rows of EnvTexelDirection for sc and tc, so the two must change together. For
    // (0.2, -0.9, -0.3), dividing by 0.9 gives (0.222, -1, -0.333); face 3 takes sc = 0.222 and tc
    // = 0.333, which is texel (312, 341) of 512.
    const double sc[6] = {-z, z, x, x, x, -x}, tc[6] = {-y, -y, z, -z, -y, -y};
    const int32_t size = 512;
    // A direction exactly on a face edge gives sc = 1 and so index 512; the clamp brings it back
    // to the last texel.
    const int32_t s = std::clamp(int32_t((sc[face] + 1.0) * 0.5 * size), 0, size - 1);
    const int32_t t = std::clamp(int32_t((tc[face] + 1.0) * 0.5 * size), 0, size - 1);
    const float* texel = &cube[((size_t(face) * size + size_t(t)) * size + size_t(s)) * 3];
    int moved = 0;
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(with[centre + c], std::clamp(texel[c] * exposure, 0.0f, 1.0f) * 255.0, 4.0) << "channel " << c;
        // At least one channel must differ by more than 8 from the frame without the background.
        // Otherwise a clear colour that happened to match the environment would let the comparison
        // above pass with nothing drawn.
        moved += std::abs(with[centre + c] - without[centre + c]) > 8;
        EXPECT_NEAR(withReversed[centre + c], with[centre + c], 2) << "reversed depth, channel " << c;
    }
    EXPECT_GT(moved, 0) << "the switch off keeps the clear colour";
    StopViewer(run, viewer);
}

// A viewer drawing the shadow scene's ground and box, shadows off.
class ENV_SCENE_VIEWER : public TEST_VIEWER {
public:
    void Draw3DLighted(int32_t kind) override
    {
        if (kind == 4)
            shadow_scene::DrawScene(*this);
    }
};

TEST_F(PostprocessEnvMap, ACaptureTakesTheSceneIntoTheFilteredMapsOnce)
{
    ENV_SCENE_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 64, 48, VIEWER_PASS_3D));
    std::vector<float> envBefore, envAfter, capture, irradianceBefore, irradianceAfter;
    int32_t requestAfter = -1, requestAfterSecond = -1;
    ASSERT_TRUE(run.RunOnViewer([&] {
        shadow_scene::PlaceCameraAndLight(viewer);
        viewer.settings.shadows = 0;
        int32_t width = 0, height = 0;
        platform::NativeWindowDrawableSize(viewer.window, &width, &height);
        // The first frame builds the environment, so the cubes read after it are the state before
        // any capture. Only then is the request set.
        RenderAndReadBack(viewer, width, height);
        TAV::POSTPROCESS::ENV_MAP::DATA& env = SceneOf(&viewer)->postprocess.ENV_MAP;
        GX_DEVICE& device = viewer.device;
        envBefore = ReadCube(device, env.EnvCubeMap, 0, env.Size);
        irradianceBefore = ReadCube(device, env.IrradianceMap, 0, env.IrradianceSize);
        env.bCaptureRequested = 1;
        RenderAndReadBack(viewer, width, height);
        requestAfter = env.bCaptureRequested;
        envAfter = ReadCube(device, env.EnvCubeMap, 0, env.Size);
        capture = ReadCube(device, env.CaptureCubeMap, 0, env.Size);
        irradianceAfter = ReadCube(device, env.IrradianceMap, 0, env.IrradianceSize);
        // A further frame without a new request, to see that the flag is not raised again by the
        // capture itself.
        RenderAndReadBack(viewer, width, height);
        requestAfterSecond = env.bCaptureRequested;
    }));
    EXPECT_EQ(requestAfter, 0) << "one capture per request";
    EXPECT_EQ(requestAfterSecond, 0);
    EXPECT_EQ(envAfter, envBefore) << "the environment cube keeps the sky";
    ASSERT_EQ(capture.size(), envBefore.size());
    size_t scene = 0;
    // The comparison binds more loosely than the additions, so each pass adds 1 when the summed
    // difference of the three channels exceeds 0.05. The result is a number of texels, and more
    // than one in fifty of them has to show the scene.
    for (size_t i = 0; i < capture.size(); i += 3)
        scene += std::fabs(capture[i] - envBefore[i]) + std::fabs(capture[i + 1] - envBefore[i + 1]) +
                     std::fabs(capture[i + 2] - envBefore[i + 2]) > 0.05;
    EXPECT_GT(scene, capture.size() / 3 / 50) << "texels of the capture showing the scene";
    EXPECT_NE(irradianceAfter, irradianceBefore) << "the filtered maps follow the capture";
    StopViewer(run, viewer);
}

// An inside corner seen from the origin down -z: a floor at y = -1 and a
// wall at z = -6, wide enough to fill a 90-degree view.
class CREASE_VIEWER : public TEST_VIEWER {
public:
    void Draw3DLighted(int32_t kind) override
    {
        if (kind != 4)
            return;
        GX_DEVICE& device = this->device;
        // The slot is filled from the program set chosen in PlaceCaptureCamera, so the viewer
        // relies on that having run before the frame.
        GX_SCOPED_PROGRAM program(&device, shaderSet[2], "CREASE_VIEWER");
        // Dim enough that no lit pixel reaches 1 (the frame is clamped).
        shadow_scene::SetGreyMaterial(device, 0.35f);
        GX_SCOPED_PRIMITIVE triangles(&device, GL_TRIANGLES, GX_IM_POSITIONS | GX_IM_NORMALS);
        GX_IMMEDIATE_BATCH& b = device.immediateBatch;
        // Both quads are counter-clockwise seen from the side their normal points to. The floor
        // meets the wall at y = -1, z = -6, a slope of 1/6 off the view axis; in a 64-pixel,
        // 90-degree view that puts the crease about 5 pixels from the centre line, well inside the
        // picture.
        const struct {
            float n[3];
            float p[4][3];
        } quads[] = {
            {{0, 1, 0}, {{-40, -1, -6}, {-40, -1, 1}, {40, -1, 1}, {40, -1, -6}}},
            {{0, 0, 1}, {{-40, -1, -6}, {40, -1, -6}, {40, 40, -6}, {-40, 40, -6}}},
        };
        for (const auto& q : quads) {
            b.Normal3f(q.n[0], q.n[1], q.n[2]);
            for (int i : {0, 1, 2, 0, 2, 3})
                b.Vertex3fv(q.p[i]);
        }
    }
};

// Side of both the window and the capture faces. They have to be equal, since the tests compare
// frame pixel and face texel by the same coordinates.
constexpr int32_t kCaptureSide = 64;
constexpr double kCaptureNear = 0.5, kCaptureFar = 100.0;

// The frame seen from the origin through the -z face's own frustum: looking
// down -z with -y up, a 90-degree square view, fixed clip planes.
void PlaceCaptureCamera(GENERICVIEWER& viewer)
{
    // The program set whose lit slot draws the material colour.
    SceneOf(&viewer)->programSet = 1;
    CAMERA& camera = SceneOf(&viewer)->currentCamera;
    camera.eye = {0.0, 0.0, 0.0};
    camera.target = {0.0, 0.0, -1.0};
    camera.yUp = 0;
    // The tangent of half the opening angle: 1 is 45 degrees to either side, the 90 degrees a cube
    // face covers.
    camera.tangent = camera.verticalTangent = 1.0;
    camera.nearDistance = kCaptureNear;
    camera.farDistance = kCaptureFar;
    camera.orthographic = 0;
    camera.flags = CAMERA_FIXED_CLIP | CAMERA_SQUARE_ASPECT; // no grid, no axes
    viewer.device.renderState.SetLightDirection(0, 0.3f, 1.0f, 0.5f);
}

// The chain's environment at the frame's size, before its first frame.
void SmallCaptureEnvironment(GENERICVIEWER& viewer)
{
    // The tests call this before StartViewer, so the first frame already creates the cubes at the
    // frame's size. BRDFLutSize is not changed.
    TAV::POSTPROCESS::ENV_MAP::DATA& env = SceneOf(&viewer)->postprocess.ENV_MAP;
    env.Size = env.PrefilteredSize = kCaptureSide;
    env.IrradianceSize = 8;
}

// The -z face's texel (x, y) is the frame's pixel (x, y): the face looks
// down -z through the same frustum as the frame.
TEST_F(PostprocessEnvMap, ACaptureDarkensItsCreaseWithTheOcclusionAsTheFrameDoes)
{
    CREASE_VIEWER viewer;
    SmallCaptureEnvironment(viewer);
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, kCaptureSide, kCaptureSide, VIEWER_PASS_3D));
    int32_t width = 0, height = 0;
    std::vector<uint8_t> frameOff, frameOn;
    std::vector<float> captureOff, captureOn;
    bool viewportRecordMade = false;
    ASSERT_TRUE(run.RunOnViewer([&] {
        VIEWER_SCENE* scene = SceneOf(&viewer);
        TAV::POSTPROCESS::DATA& chain = scene->postprocess;
        platform::NativeWindowDrawableSize(viewer.window, &width, &height);
        PlaceCaptureCamera(viewer);
        // The request is raised anew for each of the two frames because one capture uses it up.
        // The first frame runs without occlusion and serves as the reference for the second, which
        // is placed identically.
        chain.ENV_MAP.bCaptureRequested = 1;
        frameOff = RenderAndReadBack(viewer, width, height);
        captureOff = ReadCube(viewer.device, chain.ENV_MAP.CaptureCubeMap, 0, chain.ENV_MAP.Size);
        scene->ssao = 1;
        chain.MSSAO.bApply = 1;
        chain.MSSAO.Intensity = 1.0f;
        PlaceCaptureCamera(viewer);
        chain.ENV_MAP.bCaptureRequested = 1;
        frameOn = RenderAndReadBack(viewer, width, height);
        captureOn = ReadCube(viewer.device, chain.ENV_MAP.CaptureCubeMap, 0, chain.ENV_MAP.Size);
        for (const auto& record : scene->viewportOcclusion)
            viewportRecordMade = viewportRecordMade || record != nullptr;
    }));
    ASSERT_EQ(width, kCaptureSide);
    ASSERT_EQ(height, kCaptureSide);
    ASSERT_EQ(captureOn.size(), size_t(6 * kCaptureSide * kCaptureSide * 3));
    EXPECT_FALSE(viewportRecordMade) << "without viewports the chain's own record serves";
    const int32_t n = kCaptureSide;
    // -Z is the sixth face, so its texels start at 5 * 64 * 64 * 3 = 61440.
    const size_t faceBase = size_t(5) * size_t(n) * size_t(n) * 3;
    auto framePixel = [&](const std::vector<uint8_t>& frame, int32_t x, int32_t y, int c) {
        return frame[(size_t(y) * size_t(n) + size_t(x)) * 4 + size_t(c)] / 255.0;
    };
    auto facePixel = [&](const std::vector<float>& cube, int32_t x, int32_t y, int c) {
        return double(cube[faceBase + (size_t(y) * size_t(n) + size_t(x)) * 3 + size_t(c)]);
    };
    // Without occlusion the face is the frame turned half a turn.
    // (the float face against the 8-bit frame; a misplaced face gives 0.5).
    double baseline = 0.0;
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n; ++x)
            baseline += std::fabs(framePixel(frameOff, x, y, 1) - facePixel(captureOff, x, y, 1));
    ASSERT_LT(baseline / (n * n), 0.01) << "the face and the frame show the same picture";
    // The occlusion's darkening, on / off, texel by texel (green channel).
    double difference = 0.0, frameCrease = 1.0, faceCrease = 1.0;
    int32_t compared = 0;
    for (int32_t y = 1; y + 1 < n; ++y)
        for (int32_t x = 1; x + 1 < n; ++x) {
            // Dividing by the picture without occlusion removes lighting and material, leaving
            // just the darkening: 0.30 that becomes 0.24 gives 0.8 whatever the surface colour.
            // The outermost row and column are left out by the loop bounds.
            const double fOff = framePixel(frameOff, x, y, 1), cOff = facePixel(captureOff, x, y, 1);
            // Dark pixels are skipped because the frame has only 8 bits: at 0.1 one step of 1/255
            // already shifts the ratio by about 4 percent, and a black pixel would divide by 0.
            if (fOff < 0.1 || cOff < 0.1)
                continue;
            const double fRatio = framePixel(frameOn, x, y, 1) / fOff;
            const double cRatio = facePixel(captureOn, x, y, 1) / cOff;
            difference += std::fabs(fRatio - cRatio);
            ++compared;
            frameCrease = std::min(frameCrease, fRatio);
            faceCrease = std::min(faceCrease, cRatio);
        }
    // At least 2049 of the 3844 inner pixels must take part, so the mean below is neither a
    // division by 0 nor drawn from a few pixels.
    ASSERT_GT(compared, n * n / 2);
    EXPECT_LT(frameCrease, 0.9) << "the frame darkens at the crease";
    EXPECT_LT(faceCrease, 0.9) << "the capture darkens at the crease";
    EXPECT_NEAR(faceCrease, frameCrease, 0.02);
    EXPECT_LT(difference / compared, 0.01) << "mean difference of the darkening";
    StopViewer(run, viewer);
}

// Temporal anti-aliasing around a capture: the capture's faces carry no
// jitter (equal at both frame parities), and the frame's motion and the
// history of its parity come out as in a frame without capture.
TEST_F(PostprocessEnvMap, ACaptureLeavesTheAntiAliasingHistoryAndMotionAlone)
{
    CREASE_VIEWER viewer;
    SmallCaptureEnvironment(viewer);
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, kCaptureSide, kCaptureSide, VIEWER_PASS_3D));
    struct STATE {
        std::vector<float> motion;
        std::vector<uint8_t> history;
        int64_t frame = 0;
    };
    auto readState = [&viewer]() {
        TAV::POSTPROCESS::SMAA::DATA& smaa = SceneOf(&viewer)->postprocess.SMAA;
        GX_DEVICE& device = viewer.device;
        STATE s;
        s.frame = int64_t(SceneOf(&viewer)->postprocess.FrameIndex);
        // The history is a pair of targets indexed by the frame number's parity. A captured frame
        // can therefore only be compared with a plain one of the same parity.
        const GX_RENDER_TARGET& history = smaa.History[s.frame % 2];
        GX_SCOPED_FRAMEBUFFER read(&device, -1);
        GX_SCOPED_PIXEL_STORE packed(&device, GX_PIXEL_STORE::Defaults());
        s.history.resize(size_t(history.width) * size_t(history.height) * 4);
        device.gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(history.framebuffer));
        glReadPixels(0, 0, history.width, history.height, GL_RGBA, GL_UNSIGNED_BYTE, s.history.data());
        s.motion.resize(size_t(smaa.Velocity.width) * size_t(smaa.Velocity.height) * 2);
        device.gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(smaa.Velocity.framebuffer));
        glReadPixels(0, 0, smaa.Velocity.width, smaa.Velocity.height, GL_RG, GL_FLOAT, s.motion.data());
        return s;
    };
    STATE plain[2], captured[2];
    std::vector<float> faces[2];
    int32_t samples = 0;
    ASSERT_TRUE(run.RunOnViewer([&] {
        VIEWER_SCENE* scene = SceneOf(&viewer);
        TAV::POSTPROCESS::DATA& chain = scene->postprocess;
        int32_t width = 0, height = 0;
        platform::NativeWindowDrawableSize(viewer.window, &width, &height);
        scene->smaa = 1;
        // Four plain frames: the first two fill the histories of both parities, the last two are
        // kept. The two captured frames follow directly, so captured[i] comes two frames after
        // plain[i] and has its parity. Adding an odd number of frames in between would break that
        // pairing, which the parity check after the run would report.
        for (int32_t i = 0; i < 4; ++i) {
            PlaceCaptureCamera(viewer);
            chain.ENV_MAP.bDirty = 1;
            RenderAndReadBack(viewer, width, height);
            if (i >= 2)
                plain[i - 2] = readState();
        }
        for (int32_t i = 0; i < 2; ++i) {
            PlaceCaptureCamera(viewer);
            // Every frame lit by maps filtered from the sky of the placed
            // light (a capture refilters them from the scene).
            chain.ENV_MAP.bDirty = 1;
            chain.ENV_MAP.bCaptureRequested = 1;
            RenderAndReadBack(viewer, width, height);
            captured[i] = readState();
            faces[i] = ReadCube(viewer.device, chain.ENV_MAP.CaptureCubeMap, 0, chain.ENV_MAP.Size);
        }
        samples = chain.SMAA.Velocity.samples;
    }));
    // glReadPixels cannot read a multisampled framebuffer; with more than one sample the motion
    // vectors would stay zero and compare equal without meaning anything.
    ASSERT_EQ(samples, 1);
    for (int32_t i = 0; i < 2; ++i) {
        ASSERT_EQ(captured[i].frame % 2, plain[i].frame % 2) << "parity " << i;
        ASSERT_FALSE(plain[i].history.empty());
        EXPECT_EQ(captured[i].history, plain[i].history) << "history of parity " << plain[i].frame % 2;
        EXPECT_EQ(captured[i].motion, plain[i].motion) << "motion at parity " << plain[i].frame % 2;
    }
    ASSERT_FALSE(faces[0].empty());
    EXPECT_EQ(faces[0], faces[1]) << "captures at both parities (no jitter in the faces)";
    StopViewer(run, viewer);
}

// A capture asked for while a viewport draws uses that viewport's own
// occlusion record, made at its first capture and kept afterwards.
TEST_F(PostprocessEnvMap, ACaptureInAViewportUsesTheViewportsOwnOcclusionRecord)
{
    CREASE_VIEWER viewer;
    SmallCaptureEnvironment(viewer);
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, kCaptureSide, kCaptureSide, VIEWER_PASS_3D));
    const TAV::POSTPROCESS::MSSAO::DATA* first = nullptr;
    const TAV::POSTPROCESS::MSSAO::DATA* second = nullptr;
    const TAV::POSTPROCESS::DATA* linked = nullptr;
    int32_t resultWidth = 0, others = 0, requestLeft = -1;
    ASSERT_TRUE(run.RunOnViewer([&] {
        VIEWER_SCENE* scene = SceneOf(&viewer);
        int32_t width = 0, height = 0;
        platform::NativeWindowDrawableSize(viewer.window, &width, &height);
        PlaceCaptureCamera(viewer);
        scene->ssao = 1;
        scene->viewportCount = 1;
        VIEWPORT& v = scene->viewports[0];
        v.Reset();
        // The viewport covers half of each axis, 32 of 64 pixels. The occlusion width expected
        // later is 64, so a record sized after the viewport instead of the cube face would be
        // noticed.
        const float rect[4] = {0.0f, 0.0f, 0.5f, 0.5f};
        std::copy(rect, rect + 4, v.normalisedRect);
        UpdateViewportRects(scene->viewports, 1, width, height);
        // Asks for the capture from inside the viewport's 3D pass only.
        v.preCameraHook = [](VIEWPORT*, void* owner, int32_t*) -> int32_t {
            // The hook runs again in the second frame and raises the request once more, which is
            // what tests that the record is reused. It has to be raised here: set before the
            // frame, the capture could take place outside the viewport's drawing.
            SceneOf(static_cast<GENERICVIEWER*>(owner))->postprocess.ENV_MAP.bCaptureRequested = 1;
            return 0;
        };
        RenderAndReadBack(viewer, width, height);
        first = scene->viewportOcclusion[0].get();
        // A missing record is not dereferenced here; the ASSERT after the run reports it.
        if (first) {
            linked = first->chain;
            resultWidth = first->targets[TAV::POSTPROCESS::MSSAO::ResultSSAO].width;
        }
        RenderAndReadBack(viewer, width, height);
        second = scene->viewportOcclusion[0].get();
        // Slot 0 belongs to the only viewport in use, so the remaining slots must stay empty.
        for (int32_t i = 1; i < kSceneViewportCapacity; ++i)
            others += scene->viewportOcclusion[i] != nullptr;
        requestLeft = scene->postprocess.ENV_MAP.bCaptureRequested;
        // Removes the hook so that frames drawn after this lambda do not ask for further captures.
        v.preCameraHook = nullptr;
    }));
    ASSERT_NE(first, nullptr) << "made at the viewport's first capture";
    EXPECT_EQ(linked, &SceneOf(&viewer)->postprocess);
    EXPECT_EQ(resultWidth, kCaptureSide) << "computed at the face's size";
    EXPECT_EQ(second, first) << "kept for the next capture";
    EXPECT_EQ(others, 0);
    EXPECT_EQ(requestLeft, 0);
    StopViewer(run, viewer);
}

} // namespace
