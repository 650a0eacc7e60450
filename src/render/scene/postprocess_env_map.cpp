// The environment of a viewer: the cube maps and tables made once per
// context, the sky rendered (or the picture file converted) into the
// environment cube, the irradiance and prefiltered cubes filtered from the
// capture cube, the background draw and the capture of the scene.
//
// The atmosphere's noise picture is a resource of the program (made by
// tools/noise). The BRDF table of a size is integrated once per process. Every pass here draws into its own framebuffers with depth test, blending,
// face culling, scissor and stencil off, and leaves the caller's
// framebuffers, viewport, matrices and those switches as they were.
//
// Index of this file:
// [SECTION] Faces and textures
// [SECTION] Set-up
// [SECTION] Sky and picture
// [SECTION] Filtered maps
// [SECTION] Background and capture
#include "render/scene/postprocess_chain.h"

#include "core/resource_blob.h"
#include "platform/regular_file.h"
#include "render/scene/camera_matrices.h"
#include "render/scene/viewer_camera.h"
#include "render/scene/viewer_scene.h"
#include "render/shaders/shader_library.h"
#include "shell/gl/gx_device.h"
#include "shell/gl/png_image.h"
#include "shell/viewer/generic_viewer.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace TAV::POSTPROCESS::ENV_MAP {

//-------------------------------------------------------------------------
// [SECTION] Faces and textures
//-------------------------------------------------------------------------

void CubeFaceView(MAT4D& view, const VEC3D& eye, int32_t face)
{
    static const double kDirections[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    static const double kUps[6][3] = {{0, -1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {0, -1, 0}, {0, -1, 0}};
    const double* d = kDirections[face];
    const double* u = kUps[face];
    const VEC3D target{eye.x + d[0], eye.y + d[1], eye.z + d[2]};
    SetLookAt(view, eye, target, VEC3D{u[0], u[1], u[2]});
}

void CubeFaceProjection(MAT4D& projection, double nearPlane, double farPlane, int32_t reversed)
{
    SetFrustumHalfExtents(projection, nearPlane, nearPlane, nearPlane, farPlane, reversed);
}

namespace {

// Largest picture file read, and largest side of a decoded picture.
constexpr long kMaxFileBytes = 256L * 1024 * 1024;
constexpr int kMaxPictureSide = 16384;

// floor(log2(size)): a 512 cube has the levels 512 down to 2.
int32_t MipCount(int32_t size)
{
    int32_t levels = 0;
    while (size > 1) {
        size >>= 1;
        ++levels;
    }
    return std::max(levels, 1);
}

int32_t MakeTexture(GX_DEVICE& d, int unit, GLenum target, GLenum format, int32_t size, int32_t levels,
                    GLint minFilter, GLint magFilter)
{
    const int32_t name = d.NewTextureName();
    d.textureUnits.BindTexture(unit, name, target);
    d.textureUnits.ActivateUnit(GLenum(GL_TEXTURE0 + unit));
    d.gl.glTexStorage2D(target, levels, format, size, size);
    d.gl11.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);
    d.gl11.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, magFilter);
    d.gl11.glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    d.gl11.glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    d.gl11.glTexParameteri(target, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    return name;
}

// Colour 0 = level 0 of the face (or of the 2D texture when face is -1).
int32_t MakeFramebuffer(GX_DEVICE& d, int32_t texture, int32_t face, int32_t depth)
{
    const GLuint framebuffer = d.NewFramebufferName();
    d.gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    const GLenum target = face < 0 ? GLenum(GL_TEXTURE_2D) : GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face);
    d.gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, GLuint(texture), 0);
    if (depth)
        d.gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, GLuint(depth), 0);
    return int32_t(framebuffer);
}

void GenerateCubeMips(GX_DEVICE& d, int32_t cube)
{
    d.textureUnits.BindTexture(18, cube, GL_TEXTURE_CUBE_MAP);
    d.textureUnits.ActivateUnit(GL_TEXTURE0 + 18);
    d.gl.glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
}

void SetViewportSize(GX_DEVICE& d, int32_t width, int32_t height)
{
    const int32_t rect[4] = {0, 0, width, height};
    d.SetViewport(rect);
}

// The state of an off-screen pass of this file, restored at the end.
struct ENV_PASS_STATE {
    explicit ENV_PASS_STATE(GX_DEVICE* device)
        : device(device), framebuffers(device, -1), viewport(device), matrices(device),
          depth(device, GL_DEPTH_TEST), blend(device, GL_BLEND), cull(device, GL_CULL_FACE),
          scissor(device, GL_SCISSOR_TEST), stencil(device, GL_STENCIL_TEST),
          polygonMode(device->renderState.SetPolygonMode(GL_FILL))
    {
        device->model.Identity();
    }
    ~ENV_PASS_STATE() { device->renderState.SetPolygonMode(polygonMode); }
    GX_DEVICE* device;
    GX_SCOPED_FRAMEBUFFER framebuffers;
    GX_SCOPED_VIEWPORT viewport;
    GX_SCOPED_MATRICES matrices;
    GX_SCOPED_DISABLE depth, blend, cull, scissor, stencil;
    GLenum polygonMode;
};

// The 36 vertices of the cube programs (from gl_VertexID).
void DrawCube(GX_DEVICE& d)
{
    d.DrawArrays(GL_TRIANGLES, 0, 36, true);
}

// The face framebuffers' colour copied face by face (same size, nearest).
void CopyFaces(GX_DEVICE& d, const int32_t from[6], const int32_t to[6], int32_t size)
{
    for (int32_t i = 0; i < 6; ++i) {
        d.gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(from[i]));
        d.gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(to[i]));
        static const GLenum kColour = GL_COLOR_ATTACHMENT0;
        d.gl.glDrawBuffers(1, &kColour);
        d.gl.glBlitFramebuffer(0, 0, size, size, 0, 0, size, size, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
}

// The whole file, or false when it cannot be opened, its size cannot be
// told or it is larger than the limit (*tooLarge then set: a file that
// large is treated as one that does not decode).
bool ReadWholeFile(const char* path, std::vector<unsigned char>& bytes, bool* tooLarge)
{
    *tooLarge = false;
    std::FILE* file = platform::OpenRegularFileForReading(path);
    if (!file)
        return false;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return false;
    }
    if (size > kMaxFileBytes) {
        std::fclose(file);
        *tooLarge = true;
        return true;
    }
    bytes.resize(size_t(size));
    const size_t read = size ? std::fread(bytes.data(), 1, bytes.size(), file) : 0;
    std::fclose(file);
    bytes.resize(read);
    return true;
}

// RGB floats of the picture, first row at the bottom; empty when the bytes
// do not decode or the picture is too large.
std::vector<float> DecodePicture(const std::vector<unsigned char>& bytes, int* width, int* height)
{
    std::vector<float> rgb;
    if (bytes.empty() || bytes.size() > size_t(kMaxFileBytes))
        return rgb;
    int channels = 0;
    float* pixels = stbi_loadf_from_memory(bytes.data(), int(bytes.size()), width, height, &channels, 3);
    if (!pixels)
        return rgb;
    if (*width > 0 && *height > 0 && *width <= kMaxPictureSide && *height <= kMaxPictureSide) {
        const size_t row = size_t(*width) * 3;
        rgb.resize(row * size_t(*height));
        // Flipped here rather than by the decoder's switch, which is shared
        // by every thread.
        for (int y = 0; y < *height; ++y)
            std::memcpy(&rgb[row * size_t(*height - 1 - y)], pixels + row * size_t(y), row * sizeof(float));
    }
    stbi_image_free(pixels);
    return rgb;
}

// The BRDF table depends on its size alone, and takes long to integrate on a
// software rasteriser: the first context to compute a size keeps the table's
// texels (RG, read back exactly from the half floats) and later contexts
// upload them instead.
struct BRDF_TABLES {
    std::mutex lock;
    std::map<int32_t, std::vector<float>> bySize;
};

BRDF_TABLES& KnownBrdfTables()
{
    static BRDF_TABLES tables;
    return tables;
}

// The kept table of that size into the bound texture; false when none is kept.
bool UploadKnownBrdfTable(GX_DEVICE& d, int32_t size)
{
    BRDF_TABLES& tables = KnownBrdfTables();
    std::lock_guard<std::mutex> guard(tables.lock);
    const auto found = tables.bySize.find(size);
    if (found == tables.bySize.end())
        return false;
    GX_SCOPED_PIXEL_STORE store(&d, GX_PIXEL_STORE::Defaults());
    d.gl11.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size, size, GL_RG, GL_FLOAT, found->second.data());
    return true;
}

// The table just drawn into the bound read framebuffer, kept for its size.
void KeepBrdfTable(int32_t size)
{
    std::vector<float> rgba(size_t(size) * size_t(size) * 4);
    glReadPixels(0, 0, size, size, GL_RGBA, GL_FLOAT, rgba.data());
    std::vector<float> rg(size_t(size) * size_t(size) * 2);
    for (size_t i = 0; i < rg.size() / 2; ++i) {
        rg[2 * i] = rgba[4 * i];
        rg[2 * i + 1] = rgba[4 * i + 1];
    }
    BRDF_TABLES& tables = KnownBrdfTables();
    std::lock_guard<std::mutex> guard(tables.lock);
    tables.bySize.emplace(size, std::move(rg));
}

// The capture cube's mips and the filtered maps from it: fine sampling for a
// picture file, coarse for the sky.
void FilterCaptureCube(DATA& env)
{
    GenerateCubeMips(*env.Device, env.CaptureCubeMap);
    if (env.bFromFile)
        env.RenderFilteredMaps(env.SampleDeltaFine, env.SampleCountFine);
    else
        env.RenderFilteredMaps(env.SampleDeltaCoarse, env.SampleCountCoarse);
}

// The occlusion record a capture drawn in the current view uses: the
// viewport's own (made at its first capture), else the chain's.
MSSAO::DATA* CaptureOcclusionRecord(GENERICVIEWER* viewer, VIEWER_SCENE* scene)
{
    const int32_t index = ResolveViewIndex(viewer, scene, -2);
    if (index < 0 || index >= kSceneViewportCapacity)
        return &scene->postprocess.MSSAO;
    std::unique_ptr<MSSAO::DATA>& record = scene->viewportOcclusion[index];
    if (!record) {
        record = std::make_unique<MSSAO::DATA>();
        record->chain = &scene->postprocess;
    }
    return record.get();
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Set-up
//-------------------------------------------------------------------------

DATA::DATA()
{
    SetDefaultAtmosphere();
}

void DATA::SetDefaultAtmosphere()
{
    SunIntensity = 17.0f;
    PlanetRadius = 6371000.0f;
    AtmoSphereRadius = 6470000.0f;
    RayleighScatteringCoeffs[0] = 5.5e-6f;
    RayleighScatteringCoeffs[1] = 13.0e-6f;
    RayleighScatteringCoeffs[2] = 22.4e-6f;
    MieScatteringCoefficient = 21e-6f;
    RayleighScaleHeight = 8000.0f;
    MieScaleHeight = 1200.0f;
    MiePreferredScaterringDirection = 0.995f;
    GroundColor[0] = 0.114f;
    GroundColor[1] = 0.157f;
    GroundColor[2] = 0.216f;
}

void DATA::Init(GX_DEVICE* device)
{
    if (EnvCubeMap != 0 || !device)
        return;
    Device = device;
    GX_DEVICE& d = *device;
    GX_SCOPED_FRAMEBUFFER keep(device, -1);
    d.Enable(GL_TEXTURE_CUBE_MAP_SEAMLESS);

    const int32_t levels = MipCount(Size);
    EnvCubeMap = MakeTexture(d, 18, GL_TEXTURE_CUBE_MAP, GL_RGBA16F, Size, levels, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
    // The format of the chain's depth targets: the occlusion of a captured
    // face copies its depth by blit, which needs equal formats.
    CaptureDepth = MakeTexture(d, 0, GL_TEXTURE_2D, GL_DEPTH32F_STENCIL8, Size, 1, GL_NEAREST, GL_NEAREST);
    CaptureCubeMap = MakeTexture(d, 18, GL_TEXTURE_CUBE_MAP, GL_RGBA16F, Size, levels, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
    for (int32_t i = 0; i < 6; ++i)
        EnvFramebuffers[i] = MakeFramebuffer(d, EnvCubeMap, i, 0);
    for (int32_t i = 0; i < 6; ++i)
        CaptureFramebuffers[i] = MakeFramebuffer(d, CaptureCubeMap, i, CaptureDepth);
    IrradianceMap = MakeTexture(d, 19, GL_TEXTURE_CUBE_MAP, GL_RGBA16F, IrradianceSize, 1, GL_LINEAR, GL_LINEAR);
    for (int32_t i = 0; i < 6; ++i)
        IrradianceFramebuffers[i] = MakeFramebuffer(d, IrradianceMap, i, 0);
    PrefilteredMap = MakeTexture(d, 20, GL_TEXTURE_CUBE_MAP, GL_RGBA16F, PrefilteredSize, MipCount(PrefilteredSize),
                                 GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
    for (int32_t i = 0; i < 6; ++i)
        PrefilteredFramebuffers[i] = MakeFramebuffer(d, PrefilteredMap, i, 0);
    BRDFLut = MakeTexture(d, 21, GL_TEXTURE_2D, GL_RG16F, BRDFLutSize, 1, GL_LINEAR, GL_LINEAR);
    BRDFLutFramebuffer = MakeFramebuffer(d, BRDFLut, -1, 0);
    // The atmosphere's noise (its output does not depend on it); without a
    // picture that decodes, NoiseTexture stays -1.
    if (NoiseTexture == -1) {
        size_t size = 0;
        const uint8_t* bytes = FindResourceBlob(GX_PNG_RESOURCE_TYPE, kNoiseResourceId, &size);
        int width = 0, height = 0, channels = 0;
        unsigned char* grey = bytes && size ? stbi_load_from_memory(bytes, int(size), &width, &height, &channels, 1)
                                            : nullptr;
        if (grey) {
            NoiseTexture = d.NewTextureName();
            d.textureUnits.BindTexture(0, NoiseTexture, GL_TEXTURE_2D);
            d.textureUnits.ActivateUnit(GL_TEXTURE0);
            GX_PIXEL_STORE bytesPacked = GX_PIXEL_STORE::Defaults();
            bytesPacked.values[GX_PIXEL_STORE::Field(GL_UNPACK_ALIGNMENT)] = 1;
            GX_SCOPED_PIXEL_STORE store(device, bytesPacked);
            d.gl11.glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, grey);
            stbi_image_free(grey);
        }
    }

    SHADER_LIBRARY* library = GetShaderLibrary();
    if (!library)
        return;
    GX_SCOPED_DEBUG_GROUP group(device, "BRDFLut");
    d.textureUnits.BindTexture(21, BRDFLut, GL_TEXTURE_2D);
    d.textureUnits.ActivateUnit(GL_TEXTURE0 + 21);
    if (UploadKnownBrdfTable(d, BRDFLutSize))
        return;
    ENV_PASS_STATE state(device);
    d.gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(BRDFLutFramebuffer));
    SetViewportSize(d, BRDFLutSize, BRDFLutSize);
    {
        GX_SCOPED_PROGRAM program(device, &library->BRDFIntegrate, "TAV::POSTPROCESS::ENV_MAP::DATA::Init");
        d.DrawFullScreenTriangle(true);
    }
    KeepBrdfTable(BRDFLutSize);
}

//-------------------------------------------------------------------------
// [SECTION] Sky and picture
//-------------------------------------------------------------------------

bool DATA::HasSunMoved() const
{
    if (!Device)
        return false;
    const float* now = Device->renderState.lights[0].direction;
    const float* then = LightsAtLastSky[0].direction;
    const double a = std::sqrt(double(now[0]) * now[0] + double(now[1]) * now[1] + double(now[2]) * now[2]);
    const double b = std::sqrt(double(then[0]) * then[0] + double(then[1]) * then[1] + double(then[2]) * then[2]);
    if (a == 0.0 || b == 0.0)
        return a != b; // a light appearing or vanishing is a move
    const double c = (double(now[0]) * then[0] + double(now[1]) * then[1] + double(now[2]) * then[2]) / (a * b);
    return std::acos(std::clamp(c, -1.0, 1.0)) > double(SunMoveThreshold);
}

void DATA::Render()
{
    if (!Device || EnvCubeMap == 0)
        return;
    GX_DEVICE& d = *Device;
    GX_SCOPED_DEBUG_GROUP group(Device, "ENV_MAP::Render");
    GX_SCOPED_FRAMEBUFFER keep(Device, -1);
    GX_SCOPED_VIEWPORT keepViewport(Device);
    if (FileName[0] == '\0' && bTrackSun)
        bDirty = bDirty || HasSunMoved();
    if (!bDirty)
        return;
    SetViewportSize(d, Size, Size);
    RenderOrLoadCubeMap();
    if (!bSkyWithFile || FileName[0] == '\0')
        CopyFaces(d, EnvFramebuffers, CaptureFramebuffers, Size);
    FilterCaptureCube(*this);
    bDirty = 0;
}

void DATA::RenderOrLoadCubeMap()
{
    if (!Device)
        return;
    GX_DEVICE& d = *Device;
    GX_SCOPED_DEBUG_GROUP group(Device, "ENV_MAP::RenderCubeMap");
    GX_SCOPED_VIEWPORT keepViewport(Device);
    SetViewportSize(d, Size, Size);
    bool skyRendered = false;
    auto skyStep = [&] {
        bFromFile = 0;
        if (skyRendered || !(HasSunMoved() || bDirty))
            return;
        std::memcpy(LightsAtLastSky, d.renderState.lights, sizeof(LightsAtLastSky));
        RenderAtmoToCubeMap(EnvFramebuffers);
        skyRendered = true;
    };
    if (FileName[0] == '\0' || bSkyWithFile)
        skyStep();
    if (FileName[0] == '\0')
        return;

    std::vector<unsigned char> bytes;
    bool tooLarge = false;
    if (!ReadWholeFile(FileName, bytes, &tooLarge))
        return; // missing or unreadable: the cube maps stay as they are
    int width = 0, height = 0;
    std::vector<float> rgb;
    if (!tooLarge)
        rgb = DecodePicture(bytes, &width, &height);
    if (rgb.empty()) {
        skyStep(); // an undecodable file gives the sky
        return;
    }
    SHADER_LIBRARY* library = GetShaderLibrary();
    if (!library)
        return;

    const int32_t picture = d.NewTextureName();
    {
        GX_SCOPED_DEBUG_GROUP load(Device, "EnvMapLoad");
        d.textureUnits.BindTexture(0, picture, GL_TEXTURE_2D);
        d.textureUnits.ActivateUnit(GL_TEXTURE0);
        GX_SCOPED_PIXEL_STORE store(Device, GX_PIXEL_STORE::Defaults());
        d.gl11.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB32F, width, height, 0, GL_RGB, GL_FLOAT, rgb.data());
        d.gl11.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        d.gl11.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        d.gl11.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        d.gl11.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        rgb = std::vector<float>();

        ENV_PASS_STATE state(Device);
        CubeFaceProjection(d.projection, 0.01, 2.0, d.reversedZ);
        const int32_t* faces = bSkyWithFile ? CaptureFramebuffers : EnvFramebuffers;
        SHADERS::EquiRectToCubeMap* program = &library->EquiRectToCubeMap;
        GX_SCOPED_PROGRAM current(Device, program, "TAV::POSTPROCESS::ENV_MAP::DATA::RenderOrLoadCubeMap");
        for (int32_t i = 0; i < 6; ++i) {
            d.gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(faces[i]));
            UploadInt(Device, &program->u_EnvMap, 0);
            d.textureUnits.BindTexture(0, picture, GL_TEXTURE_2D);
            CubeFaceView(d.view, VEC3D{}, i);
            DrawCube(d);
        }
    }
    bFromFile = 1;
    int32_t name = picture;
    d.DeleteTexture(&name);
    std::memset(LightsAtLastSky, 0, sizeof(LightsAtLastSky));
    GenerateCubeMips(d, EnvCubeMap);
}

void DATA::RenderAtmoToCubeMap(const int32_t framebuffers[6])
{
    SHADER_LIBRARY* library = GetShaderLibrary();
    if (!Device || !library)
        return;
    GX_DEVICE& d = *Device;
    GX_SCOPED_DEBUG_GROUP group(Device, "Atmosphere");
    ENV_PASS_STATE state(Device);
    SetViewportSize(d, Size, Size);
    // The program unprojects its pixels with the standard depth convention
    // whatever the device's: the face frustum follows it (nothing here is
    // depth-tested).
    CubeFaceProjection(d.projection, 0.001, 1.0, 0);
    SHADERS::Atmosphere* program = &library->Atmosphere;
    GX_SCOPED_PROGRAM current(Device, program, "TAV::POSTPROCESS::ENV_MAP::DATA::RenderAtmoToCubeMap");
    for (int32_t i = 0; i < 6; ++i) {
        d.gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffers[i]));
        UploadFloat(Device, &program->u_SunIntensity, SunIntensity);
        UploadFloat(Device, &program->u_PlanetRadius, PlanetRadius);
        UploadFloat(Device, &program->u_AtmoSphereRadius, AtmoSphereRadius);
        UploadVec3Uniform(Device, &program->u_RayleighScatteringCoeffs, RayleighScatteringCoeffs);
        UploadFloat(Device, &program->u_MieScatteringCoefficient, MieScatteringCoefficient);
        UploadFloat(Device, &program->u_RayleighScaleHeight, RayleighScaleHeight);
        UploadFloat(Device, &program->u_MieScaleHeight, MieScaleHeight);
        UploadFloat(Device, &program->u_MiePreferredScaterringDirection, MiePreferredScaterringDirection);
        UploadVec3Uniform(Device, &program->u_GroundColor, GroundColor);
        if (NoiseTexture != -1)
            d.textureUnits.BindTexture(0, NoiseTexture, GL_TEXTURE_2D);
        CubeFaceView(d.view, VEC3D{}, i);
        d.DrawFullScreenTriangle(true);
    }
    GenerateCubeMips(d, EnvCubeMap);
}

//-------------------------------------------------------------------------
// [SECTION] Filtered maps
//-------------------------------------------------------------------------

void DATA::RenderFilteredMaps(float sampleDelta, int32_t sampleCount)
{
    SHADER_LIBRARY* library = GetShaderLibrary();
    if (!Device || !library || EnvCubeMap == 0)
        return;
    GX_DEVICE& d = *Device;
    GX_SCOPED_DEBUG_GROUP group(Device, "ENV_MAP::RenderFilteredMaps");
    ENV_PASS_STATE state(Device);
    CubeFaceProjection(d.projection, 0.01, 2.0, d.reversedZ);
    {
        GX_SCOPED_DEBUG_GROUP irradiance(Device, "Irradiance");
        SetViewportSize(d, IrradianceSize, IrradianceSize);
        SHADERS::Irradiance* program = &library->Irradiance;
        GX_SCOPED_PROGRAM current(Device, program, "TAV::POSTPROCESS::ENV_MAP::DATA::RenderFilteredMaps");
        for (int32_t i = 0; i < 6; ++i) {
            d.gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(IrradianceFramebuffers[i]));
            d.textureUnits.BindTexture(18, CaptureCubeMap, GL_TEXTURE_CUBE_MAP);
            UploadFloat(Device, &program->u_SampleDelta, sampleDelta);
            CubeFaceView(d.view, VEC3D{}, i);
            DrawCube(d);
        }
    }
    {
        GX_SCOPED_DEBUG_GROUP prefilter(Device, "EnvMapPrefilter");
        SHADERS::EnvMapPrefilter* program = &library->EnvMapPrefilter;
        GX_SCOPED_PROGRAM current(Device, program, "TAV::POSTPROCESS::ENV_MAP::DATA::RenderFilteredMaps");
        // Level m has the roughness m / 8; a cube smaller than 512 has fewer.
        // At roughness 0 every sample of the lobe is the reflected direction
        // itself, so level 0 takes one.
        const int32_t levels = std::min(MipCount(PrefilteredSize), 9);
        for (int32_t m = 0; m < levels; ++m) {
            const int32_t size = std::max(PrefilteredSize >> m, 1);
            SetViewportSize(d, size, size);
            const float roughness = float(m) / 8.0f;
            const uint32_t samples = m == 0 ? 1u : uint32_t(std::max(sampleCount, 1));
            for (int32_t i = 0; i < 6; ++i) {
                d.textureUnits.BindTexture(20, PrefilteredMap, GL_TEXTURE_CUBE_MAP);
                d.gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(PrefilteredFramebuffers[i]));
                d.gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_POSITIVE_X + i,
                                            GLuint(PrefilteredMap), m);
                d.textureUnits.BindTexture(18, CaptureCubeMap, GL_TEXTURE_CUBE_MAP);
                UploadFloat(Device, &program->u_Roughness, roughness);
                UploadUint(Device, &program->u_SampleCount, samples);
                CubeFaceView(d.view, VEC3D{}, i);
                DrawCube(d);
            }
        }
        // The face framebuffers keep level 0 attached, as made.
        for (int32_t i = 0; i < 6; ++i) {
            d.gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(PrefilteredFramebuffers[i]));
            d.gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_POSITIVE_X + i,
                                        GLuint(PrefilteredMap), 0);
        }
    }
}

//-------------------------------------------------------------------------
// [SECTION] Background and capture
//-------------------------------------------------------------------------

void DATA::Draw()
{
    SHADER_LIBRARY* library = GetShaderLibrary();
    if (!bDrawBackground || !Device || !library || EnvCubeMap == 0)
        return;
    GX_DEVICE& d = *Device;
    GX_SCOPED_DEBUG_GROUP group(Device, "ENV_MAP::Draw");
    GX_SCOPED_MATRICES matrices(Device);
    GX_SCOPED_DISABLE cull(Device, GL_CULL_FACE);
    GX_SCOPED_DISABLE blend(Device, GL_BLEND);
    GLboolean depthWrites = GL_TRUE;
    d.gl11.glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    d.gl11.glDepthMask(GL_FALSE);
    const GLenum previousFunc = d.depthFunc;
    d.SetDepthFunc(d.reversedZ ? GL_GEQUAL : GL_LEQUAL);
    const GLenum polygonMode = d.renderState.SetPolygonMode(GL_FILL);
    d.model.Identity();
    d.view.m[12] = d.view.m[13] = d.view.m[14] = 0.0;
    {
        GX_SCOPED_PROGRAM program(Device, &library->CubeMap, "TAV::POSTPROCESS::ENV_MAP::DATA::Draw");
        d.textureUnits.BindTexture(18, EnvCubeMap, GL_TEXTURE_CUBE_MAP);
        DrawCube(d);
    }
    d.renderState.SetPolygonMode(polygonMode);
    d.SetDepthFunc(previousFunc);
    d.gl11.glDepthMask(depthWrites);
}

void DATA::RenderToCubeMap(GENERICVIEWER* viewer)
{
    if (!bCaptureRequested || !Device || !viewer || EnvCubeMap == 0)
        return;
    VIEWER_SCENE* scene = SceneOf(viewer);
    if (!scene)
        return;
    GX_DEVICE& d = *Device;
    GX_SCOPED_FRAMEBUFFER keep(Device, -1);
    GX_SCOPED_VIEWPORT keepViewport(Device);
    SetViewportSize(d, Size, Size);
    GLboolean depthWrites = GL_TRUE;
    d.gl11.glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    d.gl11.glDepthMask(GL_TRUE);
    for (int32_t i = 0; i < 6; ++i) {
        d.gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(CaptureFramebuffers[i]));
        d.gl11.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    CopyFaces(d, EnvFramebuffers, CaptureFramebuffers, Size);
    {
        GX_SCOPED_DEBUG_GROUP group(Device, "RenderToCubeMap");
        GX_SCOPED_MATRICES matrices(Device);
        GX_SCOPED_ENABLE depthTest(Device, GL_DEPTH_TEST);
        CubeFaceProjection(d.projection, d.clipNear, d.clipFar, d.reversedZ);
        const VEC3D eye = scene->mainCamera.eye;
        MSSAO::DATA* occlusion = scene->ssao ? CaptureOcclusionRecord(viewer, scene) : nullptr;
        for (int32_t i = 0; i < 6; ++i) {
            const int32_t glow = scene->glow;
            scene->glow = 0;
            d.gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(CaptureFramebuffers[i]));
            d.gl11.glClear(GL_DEPTH_BUFFER_BIT);
            CubeFaceView(d.view, eye, i);
            d.model.Identity();
            Render3DContent(viewer, 0, 0);
            scene->glow = glow;
            // The face's own picture is the occlusion's source (the chain's
            // copy holds the last frame, seen from elsewhere).
            if (occlusion)
                occlusion->Apply(Device, CaptureFramebuffers[i]);
        }
    }
    d.gl11.glDepthMask(depthWrites);
    FilterCaptureCube(*this);
    bCaptureRequested = 0;
}

} // namespace TAV::POSTPROCESS::ENV_MAP
