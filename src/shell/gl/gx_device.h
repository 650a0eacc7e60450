// The OpenGL device of a viewer window (GX_DEVICE): its context, its table of
// entry points beyond OpenGL 1.1, its shadow copy of the OpenGL state that the
// program changes (so that redundant driver calls are skipped), the texture
// unit cache, texture and image helpers, and the scoped guards that change one
// piece of state for a scope.
//
// All of it runs on the viewer's own thread with the device's context current;
// nothing here takes a lock. Every OpenGL call the device makes goes through
// one of its two tables (gl: the 198 newer entry points; gl11: the OpenGL 1.1
// functions it uses), so that a test can count or replace them.
//
// Index of this file:
// [SECTION] Error boxes
// [SECTION] Entry-point tables
// [SECTION] Pixel store and texture units
// [SECTION] Render state
// [SECTION] Device
// [SECTION] Scoped guards
// [SECTION] Upload formats and images
#pragma once

#include "core/matrix.h"
#include "platform/gl_window.h"
#include "shell/gl/gl_entry_point_list.h"
#include "shell/gl/gx_immediate_batch.h"
#include "shell/gl/png_image.h"
#include "shell/gl/render_target.h"

#include <cstddef>
#include <cstdint>

class SHADER_PROGRAM;
class SHADER_ATTRIBUTES;
class SHADER_ATTRIBUTE_BINDER;
struct GX_FRUSTUM_POINTS;
struct GX_GL_FONT;
struct GX_FONT_FACE;

//-------------------------------------------------------------------------
// [SECTION] Error boxes
//-------------------------------------------------------------------------

// Style bits of the error boxes (the values of the system's message boxes).
constexpr uint32_t GX_MB_OK = 0x0;
constexpr uint32_t GX_MB_ICONERROR = 0x10;
// Time-out that waits for the user.
constexpr uint32_t GX_MB_WAIT = 0xFFFFFFFFu;

// The device's error boxes (context failure, missing entry points, shader
// compile errors) go through this hook. The viewer layer installs its message
// box; until then (and in tests) the hook writes one log line. Null restores
// the log line.
using GX_MESSAGE_BOX_HOOK = void (*)(const char* text, const char* caption, uint32_t style, uint32_t timeoutMs);
void SetGlMessageBoxHook(GX_MESSAGE_BOX_HOOK hook);
void ShowGlMessageBox(const char* text, const char* caption, uint32_t style, uint32_t timeoutMs);

extern const char* const kGlContextFailedCaption; // "Failed creating OpenGL Context.\nPlease update your GPU drivers."

//-------------------------------------------------------------------------
// [SECTION] Entry-point tables
//-------------------------------------------------------------------------

enum GX_ENTRY_INDEX : int {
#define GX_ENTRY_ENUM(name, ret, params) GX_ENTRY_##name,
    GX_GL_ENTRY_POINT_LIST(GX_ENTRY_ENUM)
#undef GX_ENTRY_ENUM
    GX_ENTRY_COUNT
};
static_assert(GX_ENTRY_COUNT == 198, "the device lists 198 entry points");

// One slot per entry, in table order; null until loaded. After loading, a
// slot the driver does not provide holds a stand-in that reports the first
// call by name and does nothing (returns 0): a missing function is never
// called through a null pointer.
struct GX_ENTRY_POINTS {
#define GX_ENTRY_SLOT(name, ret, params) ret (*name) params;
    GX_GL_ENTRY_POINT_LIST(GX_ENTRY_SLOT)
#undef GX_ENTRY_SLOT

    void** Slots() { return reinterpret_cast<void**>(this); }
};
static_assert(sizeof(GX_ENTRY_POINTS) == GX_ENTRY_COUNT * sizeof(void*), "one pointer per entry");

// Loader record: {address of the device's slot, name, fallback name}.
struct GX_ENTRY_LOADER {
    void** slot;
    const char* name;
    const char* fallback;
};

// Name of entry i in table order, null out of range.
const char* GlEntryPointName(int index);

// Address of an OpenGL function for the current context; with report set, a
// null result raises the box "Failed loading OpenGL extension.\nPlease update
// your GPU drivers.".
void* GetGLProcAddress(const char* name, int report);
void* GetGLProcAddressWithFallback(const char* name, const char* fallback, int report);

// The OpenGL 1.1 functions the device calls, filled with the library's own
// exports at construction.
#define GX_GL11_LIST(X)                                                                         \
    X(glEnable) X(glDisable) X(glIsEnabled) X(glDepthMask) X(glCullFace) X(glDepthFunc)         \
    X(glClearDepth) X(glPolygonOffset) X(glPolygonMode) X(glLineWidth) X(glPointSize)           \
    X(glViewport) X(glScissor) X(glClearColor) X(glStencilFunc) X(glColorMask) X(glBindTexture) \
    X(glTexImage2D) X(glTexSubImage2D) X(glTexParameteri) X(glTexParameterf)                    \
    X(glTexParameterfv) X(glDeleteTextures) X(glPixelStorei) X(glGetIntegerv) X(glGetFloatv)    \
    X(glGetDoublev) X(glGetError) X(glGetString) X(glDrawArrays) X(glDrawBuffer)                \
    X(glReadBuffer) X(glGenTextures) X(glClear) X(glGetBooleanv)

struct GX_GL11 {
#define GX_GL11_SLOT(name) decltype(&::name) name;
    GX_GL11_LIST(GX_GL11_SLOT)
#undef GX_GL11_SLOT
    void SetDefaults();
};

//-------------------------------------------------------------------------
// [SECTION] Pixel store and texture units
//-------------------------------------------------------------------------

// The 16 pixel-store values, pack then unpack, each {swap bytes, LSB first,
// row length, image height, skip rows, skip pixels, skip images, alignment}.
struct GX_PIXEL_STORE {
    int32_t values[16];

    static GX_PIXEL_STORE Defaults(); // both alignments 4, the rest 0
    // Index of pname's value, -1 for any other name.
    static int Field(GLenum pname);
    static GLenum Name(int field);
};

constexpr int GX_TEXTURE_UNIT_COUNT = 80;

struct GX_TEXTURE_UNIT {
    int32_t name;   // 0 nothing bound, -1 unknown (the next bind reaches the driver)
    GLenum target;
};

struct GX_TEXTURE_UNITS {
    GX_DEVICE* device = nullptr;
    GLenum activeUnit = GL_TEXTURE0;
    float maxAnisotropy = 0.0f;
    int32_t combinedUnits = 0;
    int32_t maxTextureSize = 0;
    GX_TEXTURE_UNIT units[GX_TEXTURE_UNIT_COUNT] = {};
    uint32_t usedUnits = 0;

    // 0 when the unit already holds name (targets are not compared); else binds
    // (name -1 records "unknown" without a driver call) and returns 1. A unit
    // index outside 0..79 is refused (0).
    int BindTextureIfChanged(int unit, int32_t name, GLenum target);
    void BindTexture(int unit, int32_t name, GLenum target);
    void UnbindUnit(GLenum unitEnum, GLenum target);
    void Reset(GX_DEVICE* owner);
    int32_t NewTextureName();
    // Unbinds the texture from every unit holding it, deletes it, name = -1.
    // 0 and -1 are ignored.
    void DeleteTexture(int32_t* name);
    // glActiveTexture through the cache; raises the used-unit count.
    void ActivateUnit(GLenum unitEnum);

    void AllocTexture2D(GLenum unitEnum, GLenum internalFormat, int32_t width, int32_t height);
    void AllocTexture2DMultisample(GLenum unitEnum, int32_t samples, GLenum internalFormat, int32_t width, int32_t height);
    void AllocTexture(GLenum unitEnum, GLenum internalFormat, int32_t width, int32_t height, int32_t samples);
    void AllocRGBA8(GLenum unitEnum, int32_t width, int32_t height, const void* pixels);
    void AllocRGBA8WithData(GLenum unitEnum, int32_t width, int32_t height, const void* pixels);
    void AllocCompressedRGBA(GLenum unitEnum, int32_t width, int32_t height, const void* pixels);
    void AllocDepth32F(GLenum unitEnum, int32_t width, int32_t height);
    void SetTextureParameters(GLenum target, GLenum unitEnum, GLint minFilter, GLint magFilter, GLint wrapS, GLint wrapT);
    void SetTexture2DParameters(GLenum unitEnum, GLint minFilter, GLint magFilter, GLint wrapS, GLint wrapT);
    void SetBorderColor(GLenum unitEnum, const float color[4]);
    void SetMaxAnisotropy(GLenum unitEnum, float value);
    void UploadTexture2DMipmapped(GLenum unitEnum, GLenum internalFormat, int32_t width, int32_t height,
                                  int32_t bitsPerPixel, const void* pixels);
    void AttachTexture2D(GLenum framebufferTarget, GLenum attachment, GLuint texture, GLint level);
    void FramebufferTexture2D(GLenum framebufferTarget, GLenum attachment, GLenum textureTarget, GLuint texture, GLint level);
};

//-------------------------------------------------------------------------
// [SECTION] Render state
//-------------------------------------------------------------------------

struct GX_LIGHT {
    float direction[3];
    float normalizedDirection[3];
    float ambient[4];
    float diffuse[4];
};

struct GX_RENDER_STATE {
    GX_DEVICE* device = nullptr;       // the enclosing device
    float sceneValues[2] = {};
    int32_t sceneWord = 0;
    GX_LIGHT lights[4] = {};
    float frontAmbient[4] = {};
    float backAmbient[4] = {};
    float frontDiffuse[4] = {};
    float backDiffuse[4] = {};
    float currentColor[4] = {1, 1, 1, 1};
    float uniformVectors[2][4] = {};
    float uniformValues[4] = {3.0f, 1.0f, 0.0f, 3.0f};
    GLenum polygonMode = GL_FILL;
    GLenum blendFuncs[4] = {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO};
    GLenum blendEquation = GL_FUNC_ADD;
    float blendColor[4] = {};
    int32_t stencil[7] = {};           // function, ref, value mask, fail, depth fail, depth pass, write mask
    float lineWidth = 1.0f;
    float pointSize = 1.0f;

    // Cached: no driver call when equal; each returns the previous value.
    GLenum SetPolygonMode(GLenum mode);
    float SetLineWidth(float width);
    float SetPointSize(float size);
    // Storing: always call the driver and keep the value.
    void SetBlendFuncSeparate(GLenum srcRgb, GLenum dstRgb, GLenum srcAlpha, GLenum dstAlpha);
    void SetBlendEquation(GLenum equation);
    void SetBlendColor(float r, float g, float b, float a);
    void SetStencilFunc(GLenum function, GLint reference, GLuint mask);
    // Lights 0..3 only: the vector and its normalised copy (a vector of
    // squared length 0 or 1 is copied as it is). No driver call.
    void SetLightDirection(int light, float x, float y, float z);
};

//-------------------------------------------------------------------------
// [SECTION] Device
//-------------------------------------------------------------------------

// Pixel-format request flags of a window (the window's option word).
enum GX_PIXEL_FORMAT_FLAGS : uint32_t {
    GX_PF_DOUBLE_BUFFER = 0x01,
    GX_PF_DEPTH32 = 0x02,
    GX_PF_STENCIL = 0x04,
    GX_PF_ACCUM = 0x08,
    GX_PF_ALPHA = 0x10,
    GX_PF_VERSIONED_45 = 0x40, // a 4.5 core context instead of the compatibility one
};

// The window frame-buffer request for the option word: the window must be
// made with it (the visual is fixed at creation; see platform/gl_window.h).
platform::GL_PIXEL_FORMAT PixelFormatFromFlags(uint32_t flags);

// Upload ring record of the shader library (16 per device).
struct GX_UPLOAD_BUFFER {
    GX_DEVICE* device = nullptr;
    int32_t buffer = -1;
    uint8_t* mapped = nullptr;
    uint32_t capacity = 0;
    uint32_t allocated = 0;
    uint32_t used = 0;
    GLenum target = GL_ARRAY_BUFFER;
};

// Process-wide swap flags, rewritten by every device initialisation.
extern int32_t g_swapControlAvailable;
extern int32_t g_adaptiveSwapAvailable;

struct GX_DEVICE {
    GX_DEVICE();
    GX_DEVICE(const GX_DEVICE&) = delete;
    GX_DEVICE& operator=(const GX_DEVICE&) = delete;
    ~GX_DEVICE();

    uint32_t enableBits[2048];
    uint32_t enableKnown[2048];              // bits whose state the cache knows
    platform::NATIVE_WINDOW* window = nullptr; // context record: both set or both null
    platform::NATIVE_GL_CONTEXT* context = nullptr;
    GX_PIXEL_STORE pixelStore;
    int32_t nameCounter = 0;                 // names handed out since the context was made
    SHADER_PROGRAM* currentProgram = nullptr;
    int32_t depthWrite = 1;
    uint8_t cullBack = 1;
    GLenum depthFunc = GL_LESS;
    int32_t viewport[4] = {};
    int32_t scissor[4] = {};
    float clearColor[4] = {};
    double clearDepth = 1.0;
    int32_t depthRangeZeroToOne = 0;
    int32_t uniformWords[5] = {};
    int32_t drawing2D = 0;
    int32_t uniformWord = 0;
    float polygonOffset[2] = {};
    uint32_t defaultVertexArray = 0;
    float uniformValues[2] = {1.0f, 0.5f};
    GX_SHADOW_MAPPING_DATA shadowMap;
    int32_t bufferOffsetAlignment = 0;
    uint32_t* extensions = nullptr;
    int32_t extensionCount = 0;
    int32_t extensionCapacity = 0;
    MAT4D projection, view, model, sceneMatrix, previousView;
    float clipNear = 0.1f, clipFar = 1000.0f;
    GX_TEXTURE_UNITS textureUnits;
    uint32_t whiteTexture = 0;
    uint32_t flatNormalTexture = 0;
    uint32_t uploadRingNext = 0;
    GX_UPLOAD_BUFFER uploadRing[16];
    GX_ENTRY_POINTS gl;
    uint64_t missingEntries[(GX_ENTRY_COUNT + 63) / 64] = {};
    GX_GL11 gl11;
    GX_RENDER_STATE renderState;
    // Switches and values of the standard uniforms (0 = off). The exposure,
    // material values and emissive power are the render state's
    // uniformValues[0], [1..2] and [3], the emissive colour its
    // uniformVectors[0], the bloom thresholds the device's uniformValues.
    int32_t reversedZ = 0;
    int32_t useSSAO = 0;
    int32_t useNormalMapping = 0;
    int32_t useToneMapping = 0;
    int32_t useBloom = 0;
    int32_t useGammaCorrection = 0;
    int32_t unlighted = 0;
    int32_t useTextureAtlas = 0;
    float time = 0.0f;                       // seconds, written once per frame
    int32_t ssaoViewport[4] = {};
    MAT4D shadowTextureMatrix = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    // Further values of the shader library's uploads: the shadow map's
    // trapezoid factor (0 while trapezoidal shadow mapping is off) and shadow
    // power, the height range kept by the clipped programs (all heights until
    // a viewer sets one) and the point shape of the point sprites (their size
    // is the render state's point size).
    double trapezoidFactor = 0.0;
    float shadowPower = 0.3f;
    float clipHeightMin = -3.402823466e+38f;
    float clipHeightMax = 3.402823466e+38f;
    int32_t pointShape = 1;
    GX_IMMEDIATE_BATCH immediateBatch{this}; // the default batch (gx_immediate.h)

    // --- Context (creation, current, deletion) ---
    // Makes the window's context (compatibility profile with the debug flag, or
    // a 4.5 core context with GX_PF_VERSIONED_45), initialises the device and
    // returns SetVSync(swap); 0 when no context could be made.
    int CreateContextOnWindow(platform::NATIVE_WINDOW* window, uint32_t pixelFlags, bool swap, bool reportMissing);
    platform::NATIVE_GL_CONTEXT* CreateCompatibilityContext(platform::NATIVE_WINDOW* window);
    platform::NATIVE_GL_CONTEXT* CreateVersionedContext(platform::NATIVE_WINDOW* window, int major, int minor, uint32_t flags);
    // With up to 11 tries 10 ms apart; true at once when already recorded.
    bool MakeCurrent(platform::NATIVE_WINDOW* window, platform::NATIVE_GL_CONTEXT* context);
    // False when context is not the device's; else releases and deletes it.
    bool DeleteContext(platform::NATIVE_GL_CONTEXT* context);

    void LoadEntryPoints(int reportMissing);
    void EnsureEntryPoints(int reportMissing) { LoadEntryPoints(reportMissing); }
    bool HasEntryPoint(int index) const;
    static int ListEntryPointNames(GX_ENTRY_LOADER* records, int count);
    void ReadExtensions();
    bool HasExtension(uint32_t id) const;
    void FreeExtensions();
    int SetVSync(bool enable);
    void GetProgramResourceiv(GLuint program, GLenum interface, GLuint index, GLsizei propCount,
                              const GLenum* props, GLsizei bufSize, GLsizei* length, GLint* params);
    void GetProgramInterfaceiv(GLuint program, GLenum interface, GLenum pname, GLint* params);

    // --- State caches ---
    void InitState();
    int Enable(GLenum cap);
    int Disable(GLenum cap);
    bool IsEnabledCached(GLenum cap) const;
    int EnableDepthWrite();
    int DisableDepthWrite();
    int SetCullFace(bool back);
    int SetDepthFunc(GLenum func);
    double SetClearDepth(double depth);
    void SetPolygonOffset(float factor, float units);
    void SetViewport(const int32_t rect[4]);
    void SetScissor(const int32_t rect[4]);
    void SetClearColor(float r, float g, float b, float a);
    void ApplyPixelStore(const GX_PIXEL_STORE& record);
    void ResetColorMask();
    void SetCurrentProgram(SHADER_PROGRAM* program, GLuint id);

    // --- Draws (bring the current program up to date first) ---
    void DrawArrays(GLenum mode, GLint first, GLsizei count, bool applyUniforms);
    void DrawElementsBaseVertex(GLenum mode, GLsizei count, GLenum indexType, uintptr_t indexOffset, GLint baseVertex,
                                bool applyUniforms);
    void DrawLines(GLint first, GLsizei count, float lineWidth, bool applyUniforms);
    void DrawFullScreenTriangle(bool applyUniforms);
    void DispatchCompute(GLuint x, GLuint y, GLuint z, bool applyUniforms);

    // --- Thin forwards ---
    void BindBuffer(GLenum target, GLuint name) { gl.glBindBuffer(target, name); }
    void BufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) { gl.glBufferData(target, size, data, usage); }
    void BufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) { gl.glBufferSubData(target, offset, size, data); }
    void BindVertexArray(GLuint name) { gl.glBindVertexArray(name); }
    GLuint CreateShader(GLenum type) { return gl.glCreateShader(type); }
    GLuint CreateProgram() { return gl.glCreateProgram(); }
    void DeleteProgram(GLuint name) { gl.glDeleteProgram(name); }
    void DeleteShader(GLuint name) { gl.glDeleteShader(name); }
    GLuint NewVertexArrayName();
    GLuint NewFramebufferName();
    // The glUniform calls of loose uniforms (one element; matrices not transposed).
    void SetUniform1i(GLint location, const int32_t* value) { gl.glUniform1i(location, *value); }
    void SetUniform1ui(GLint location, const uint32_t* value) { gl.glUniform1ui(location, *value); }
    void SetUniform1f(GLint location, const float* value) { gl.glUniform1f(location, *value); }
    void SetUniform2fv(GLint location, const float* v) { gl.glUniform2fv(location, 1, v); }
    void SetUniform2uiv(GLint location, const uint32_t* v) { gl.glUniform2uiv(location, 1, v); }
    void SetUniform3fv(GLint location, const float* v) { gl.glUniform3fv(location, 1, v); }
    void SetUniform4fv(GLint location, const float* v) { gl.glUniform4fv(location, 1, v); }
    void SetUniform4iv(GLint location, const int32_t* v) { gl.glUniform4iv(location, 1, v); }
    void SetUniform4uiv(GLint location, const uint32_t* v) { gl.glUniform4uiv(location, 1, v); }
    void SetUniform4fvArray(GLint location, GLsizei count, const float* v) { gl.glUniform4fv(location, count, v); }
    void SetUniformMatrix4fv(GLint location, const float* m) { gl.glUniformMatrix4fv(location, 1, GL_FALSE, m); }
    // Names 0 and -1 are ignored; the name becomes 0.
    void DeleteBuffer(int32_t* name);
    bool IsSyncSignaled(GLsync sync);

    // Texture and buffer names, from the driver (glGenTextures / glGenBuffers).
    int32_t NewTextureName();
    int32_t NewBufferName();

    // --- Matrices ---
    void ResetViewAndModelMatrices();
    void SetPixelModelMatrix();
    void SetPixelViewMatrix(bool reset);
    // Window coordinates (pixels of the viewport, depth) to world; false when
    // the matrix is singular or w is 0 (the point must not be used then).
    bool UnprojectPoint(float point[3]) const;

    // --- Textures ---
    int BindTextureIfChanged(int unit, int32_t name, GLenum target) { return textureUnits.BindTextureIfChanged(unit, name, target); }
    void DeleteTexture(int32_t* name) { textureUnits.DeleteTexture(name); }
    void TexSubImage2D(GLenum unitEnum, int32_t width, int32_t height, GLenum format, GLenum type, const void* pixels);
    // A mipmapped, repeating, trilinear texture of 24- or 32-bit BGR(A) pixels.
    int32_t TextureFromPixels(const void* pixels, int32_t bitsPerPixel, int32_t width, int32_t height, int32_t reserved,
                              GLenum internalFormat);
    // The stand-in for a texture from a system bitmap: GL_RGB8 for 24-bit
    // images, else GL_RGBA8; padded rows are packed first. Frees the image.
    // 0 for a null image.
    int32_t TextureFromImage(GX_IMAGE* image, int32_t* width, int32_t* height);

    // --- Render targets ---
    void BlitToTarget(const GX_RENDER_TARGET& target, GLuint sourceFramebuffer);
    void BlitFromTarget(const GX_RENDER_TARGET& target, GLuint destinationFramebuffer);

    // The shader library's uniform-block write into the current program: the
    // copy of block blockIndex (a record's block placement) takes the bytes at
    // offset when they differ from what it holds.
    void WriteBlockUniform(int blockIndex, const void* bytes, uint32_t size, uint32_t offset);
    // Streams count x size bytes (source stride, 0 = packed) through the upload
    // ring; false when no buffer could be mapped (nothing copied).
    bool StreamUpload(uint32_t count, uint32_t size, uint32_t stride, const void* source, GLuint* buffer,
                      uint32_t* offset);
    void ReleaseUploadRing();

    // --- Immediate-mode drawing and figures (gx_immediate.cpp) ---
    GX_IMMEDIATE_BATCH* GetImmediateBatch() { return &immediateBatch; }
    void UploadVec2Buffer(GLuint name, const float* data, int32_t count);
    void UploadVec3Buffer(GLuint name, const float* data, int32_t count);
    void UploadVec4Buffer(GLuint name, const float* data, int32_t count);
    void BuildInterleavedBuffer(SHADER_ATTRIBUTE_BINDER* binder, const SHADER_ATTRIBUTES* program, GLuint buffer,
                                const float* positions, int32_t count, const float* texCoords, int32_t texCount,
                                const float* normals, int32_t normalCount, const float* colors, int32_t colorCount);
    void DrawAxes();
    void DrawAxisGizmo(float size);
    void DrawArrow(const float color[4], float x, float y, float z, const float direction[3], float length,
                   float headSize);
    void DrawArrowAt(const float color[4], const float position[3], const float direction[3], float length,
                     float headSize);
    void DrawFrustum(const MAT4D& matrix, bool useMaterialColors, bool drawAxis);
    void DrawFrustumKeystone(const MAT4D& matrix, bool useMaterialColors, bool drawAxis, float keystone);
    bool ComputeFrustumPoints(const MAT4D& matrix, GX_FRUSTUM_POINTS* out, float keystone);
    void DrawDisk(double outerRadius, int32_t slices, double innerRadius);

    // --- GL fonts (gx_font.cpp) ---
    int32_t CreateGLFont(const char* face, int32_t points, GX_GL_FONT* font, bool bold, int32_t spaceWidth,
                         bool underline, bool flipRows, bool uncompressed);
    int32_t CreateFontTexture(GX_FONT_FACE* font, GX_GL_FONT* record, int32_t spaceWidth, bool flipRows,
                              bool uncompressed);
    uint32_t* RasterizeFont(GX_FONT_FACE* font, GX_GL_FONT* record, int32_t spaceWidth, bool flipRows);

private:
    void InstallMissingStubs();
};

//-------------------------------------------------------------------------
// [SECTION] Scoped guards
//-------------------------------------------------------------------------

class GX_SCOPED_FRAMEBUFFER {
public:
    GX_SCOPED_FRAMEBUFFER(GX_DEVICE* device, int32_t framebuffer);
    ~GX_SCOPED_FRAMEBUFFER();
private:
    GX_DEVICE* device_;
    GLint draw_ = 0, read_ = 0;
};

class GX_SCOPED_VIEWPORT {
public:
    explicit GX_SCOPED_VIEWPORT(GX_DEVICE* device);
    ~GX_SCOPED_VIEWPORT();
private:
    GX_DEVICE* device_;
    int32_t saved_[4];
};

class GX_SCOPED_ENABLE {
public:
    GX_SCOPED_ENABLE(GX_DEVICE* device, GLenum cap) : device_(device), cap_(cap), changed_(device->Enable(cap)) {}
    ~GX_SCOPED_ENABLE() { if (changed_) device_->Disable(cap_); }
private:
    GX_DEVICE* device_;
    GLenum cap_;
    int changed_;
};

class GX_SCOPED_DISABLE {
public:
    GX_SCOPED_DISABLE(GX_DEVICE* device, GLenum cap) : device_(device), cap_(cap), changed_(device->Disable(cap)) {}
    ~GX_SCOPED_DISABLE() { if (changed_) device_->Enable(cap_); }
private:
    GX_DEVICE* device_;
    GLenum cap_;
    int changed_;
};

class GX_SCOPED_LINE_WIDTH {
public:
    GX_SCOPED_LINE_WIDTH(GX_DEVICE* device, float width)
        : device_(device), previous_(device->renderState.SetLineWidth(width)) {}
    ~GX_SCOPED_LINE_WIDTH() { device_->renderState.SetLineWidth(previous_); }
private:
    GX_DEVICE* device_;
    float previous_;
};

class GX_SCOPED_BLEND {
public:
    explicit GX_SCOPED_BLEND(GX_DEVICE* device);
    ~GX_SCOPED_BLEND();
private:
    GX_DEVICE* device_;
    GLenum funcs_[4];
    float color_[4];
};

class GX_SCOPED_PIXEL_STORE {
public:
    GX_SCOPED_PIXEL_STORE(GX_DEVICE* device, const GX_PIXEL_STORE& record)
        : device_(device), saved_(device->pixelStore) { device->ApplyPixelStore(record); }
    ~GX_SCOPED_PIXEL_STORE() { device_->ApplyPixelStore(saved_); }
private:
    GX_DEVICE* device_;
    GX_PIXEL_STORE saved_;
};

class GX_SCOPED_TEXTURE {
public:
    GX_SCOPED_TEXTURE(GX_DEVICE* device, GLenum unitEnum, int32_t name, GLenum target);
    ~GX_SCOPED_TEXTURE();
private:
    GX_DEVICE* device_;
    int unit_;
    GX_TEXTURE_UNIT saved_;
    bool restore_;
};

class GX_SCOPED_PROGRAM {
public:
    GX_SCOPED_PROGRAM(GX_DEVICE* device, SHADER_PROGRAM* program, const char* label);
    ~GX_SCOPED_PROGRAM();
private:
    GX_DEVICE* device_;
    SHADER_PROGRAM* program_;
    SHADER_PROGRAM* saved_;
};

class GX_SCOPED_VERTEX_ARRAY {
public:
    GX_SCOPED_VERTEX_ARRAY(GX_DEVICE* device, GLuint name);
    ~GX_SCOPED_VERTEX_ARRAY() { device_->BindVertexArray(static_cast<GLuint>(saved_)); }
private:
    GX_DEVICE* device_;
    GLint saved_ = 0;
};

class GX_SCOPED_DEBUG_GROUP {
public:
    GX_SCOPED_DEBUG_GROUP(GX_DEVICE* device, const char* label);
    ~GX_SCOPED_DEBUG_GROUP() { device_->gl.glPopDebugGroup(); }
private:
    GX_DEVICE* device_;
};

class GX_SCOPED_MODEL_MATRIX {
public:
    explicit GX_SCOPED_MODEL_MATRIX(GX_DEVICE* device) : device_(device), saved_(device->model) {}
    ~GX_SCOPED_MODEL_MATRIX() { device_->model = saved_; }
private:
    GX_DEVICE* device_;
    MAT4D saved_;
};

class GX_SCOPED_VIEW_MATRIX {
public:
    explicit GX_SCOPED_VIEW_MATRIX(GX_DEVICE* device) : device_(device), saved_(device->view) {}
    ~GX_SCOPED_VIEW_MATRIX() { device_->view = saved_; }
private:
    GX_DEVICE* device_;
    MAT4D saved_;
};

class GX_SCOPED_MATRICES {
public:
    explicit GX_SCOPED_MATRICES(GX_DEVICE* device)
        : device_(device), projection_(device->projection), view_(device->view), model_(device->model) {}
    ~GX_SCOPED_MATRICES()
    {
        device_->projection = projection_;
        device_->view = view_;
        device_->model = model_;
    }
private:
    GX_DEVICE* device_;
    MAT4D projection_, view_, model_;
};

//-------------------------------------------------------------------------
// [SECTION] Upload formats and images
//-------------------------------------------------------------------------

// Upload format and type for an internal format; false (GL_RGBA, GL_FLOAT)
// for an unlisted one.
bool FormatForInternalFormat(GLenum internalFormat, GLenum* format, GLenum* type);

// Identifier of the anisotropic filtering extension name.
constexpr uint32_t GX_EXT_TEXTURE_FILTER_ANISOTROPIC = 0x3D7C85A6u;
