// Base of every GLSL program (SHADER_PROGRAM): compilation and linking of up
// to six stages with fixed attribute locations, error reports, introspection
// by CRC-32 name identifiers, the standard uniforms uploaded from the device,
// uniform blocks kept as CPU copies and streamed through the device's upload
// ring, the upload helpers of the generated classes, the vertex-attribute
// binder, stage source files, and the UI program (GuiShader).
//
// Index of this file:
// [SECTION] Records
// [SECTION] SHADER_PROGRAM
// [SECTION] Upload helpers
// [SECTION] Vertex-attribute binder
// [SECTION] Source files
// [SECTION] GuiShader
#pragma once

#include "shell/gl/gx_device.h"

#include <cstddef>
#include <cstdint>

//-------------------------------------------------------------------------
// [SECTION] Records
//-------------------------------------------------------------------------

// A program's stage sources (null for an absent stage).
struct SHADER_DESC_t {
    const char* name;
    const char* vertex;
    const char* tessControl;
    const char* tessEvaluation;
    const char* geometry;
    const char* fragment;
    const char* compute;
};

// One active attribute or uniform. Location -2: not looked up yet; any
// negative location: absent. For a block member the location is its byte
// offset in the block.
struct SHADER_INTERFACE_RECORD {
    int32_t location = -2;
    int32_t inBlock = 0;
    int32_t blockIndex = -1;
    uint32_t id = 0;
    uint32_t type = 0;
    int32_t arraySize = 0;
};

struct SHADER_BLOCK {
    int32_t index = -1;
    int32_t binding = -1;
    uint32_t size = 0;
    uint32_t spare = 0;
    uint8_t* cpu = nullptr;
    int32_t buffer = -1;
    uint32_t offset = 0;
    int32_t dirty = 1;
    uint32_t stageMask = 0;
};

enum SHADER_UNIFORM_KIND : uint8_t { SU_INT, SU_FLOAT, SU_VEC3, SU_VEC4, SU_MAT4 };

// A uniform the class knows, with the last value sent.
struct SHADER_UNIFORM {
    SHADER_INTERFACE_RECORD info;
    alignas(16) uint8_t value[64] = {};
    SHADER_UNIFORM_KIND kind = SU_INT;
    uint32_t nameId = 0; // identifier looked for (Crc32 of the name)
};

// Program information handed to BindUniformLocations.
struct SHADER_PROGRAM_INFO {
    const SHADER_INTERFACE_RECORD* uniforms;
    const SHADER_BLOCK* blocks;
    const SHADER_INTERFACE_RECORD* attributes;
    int32_t blockCount;
    int32_t uniformCount;
    int32_t attributeCount;
};

// Uploads value by the upload rule: into the block's CPU copy for a block
// member, else by the uniform call of its kind. Nothing for a negative location.
void UploadUniform(GX_DEVICE* device, SHADER_UNIFORM* uniform, const void* value);

//-------------------------------------------------------------------------
// [SECTION] SHADER_PROGRAM
//-------------------------------------------------------------------------

// Attribute locations bound at every link; location 0 is never bound.
constexpr int32_t SHADER_LOC_POS = 1;
constexpr int32_t SHADER_LOC_COLOR = 2;
constexpr int32_t SHADER_LOC_NORMAL = 3;
constexpr int32_t SHADER_LOC_TEXCOORD = 4;

class SHADER_ATTRIBUTES {
public:
    virtual ~SHADER_ATTRIBUTES();
    enum { ATTR_POS, ATTR_NORMAL, ATTR_COLOR, ATTR_TEXCOORD, ATTR_BONE_ID, ATTR_BONE_WEIGHT, ATTR_COUNT };
    SHADER_INTERFACE_RECORD attributes[ATTR_COUNT];
    int32_t blockCount = 0;
    int32_t blockCapacity = 0;
    SHADER_BLOCK* blocks = nullptr;
};

// The standard uniforms of the base, in upload order.
enum SHADER_STANDARD_UNIFORM {
    SSU_NormalMatrix, SSU_ViewMatrix, SSU_PreviousViewMatrix, SSU_InvViewMatrix, SSU_ModelMatrix,
    SSU_PreviousModelMatrix, SSU_ModelViewMatrix, SSU_ProjectionMatrix, SSU_InvProjectionMatrix,
    SSU_ModelViewProjection, SSU_FrontMaterialAmbient, SSU_FrontMaterialDiffuse, SSU_ModelAmbient,
    SSU_Viewport, SSU_DepthLimits, SSU_DepthRange, SSU_Material,
    SSU_SSAO, SSU_CubeMap, SSU_Irradiance, SSU_EnvMapPrefiltered, SSU_BRDFLut, SSU_MetallicRoughness, SSU_NormalMap,
    // u_Light0 .. u_Light3: four members each, in this order.
    SSU_Light0, SSU_LightLast = SSU_Light0 + 15,
    SSU_ReversedZ, SSU_UseSSAO, SSU_UseNormalMapping, SSU_UseToneMapping, SSU_UseBloom, SSU_UseGammaCorrection,
    SSU_Unlighted, SSU_UseTextureAtlas,
    SSU_Exposure, SSU_EmissivePower, SSU_BloomThreshold, SSU_BloomSoftThreshold, SSU_Time, SSU_EmissiveColor,
    SSU_COUNT
};

class SHADER_PROGRAM : public SHADER_ATTRIBUTES {
public:
    SHADER_PROGRAM();
    ~SHADER_PROGRAM() override;

    // The five operations, in slot order.
    virtual int32_t GetProgramId() { return programId; }
    virtual int BindUniformLocations(GX_DEVICE* device, const SHADER_PROGRAM_INFO& info);
    virtual void ApplyUniforms(GX_DEVICE* device);
    // Builds the program when it is not built (id -1). A program whose link
    // failed is not marked built.
    virtual void EnsureCompiled(GX_DEVICE* device);
    virtual void Release(GX_DEVICE* device);

    // Compiles and links the descriptor's stages with the given attribute
    // bindings. Returns true when every stage compiled and the program linked;
    // on failure the program is deleted and the id stays -1.
    static bool CompileProgram(SHADER_PROGRAM* program, GX_DEVICE* device, const SHADER_DESC_t* desc,
                               const SHADER_INTERFACE_RECORD* unused, int, const char* name);
    // Compiles with the fixed locations, introspects and binds the uniforms.
    // -1 when the program could not be built, else BindUniformLocations' result.
    // A program already built is released first.
    static int CompileByName(GX_DEVICE* device, SHADER_PROGRAM* program, const SHADER_DESC_t* desc, const char* name);

    void Use(GX_DEVICE* device, SHADER_PROGRAM* previous);
    void Unbind(GX_DEVICE* device, SHADER_PROGRAM* previous);
    void UploadUniformBlocks(GX_DEVICE* device);

    int32_t programId = -1;
    int32_t checkErrors = 1;
    const SHADER_DESC_t* descriptor = nullptr;
    const char* programName = nullptr;
    int32_t applied = 0;
    SHADER_UNIFORM standard[SSU_COUNT];

    // CompileByName with a descriptor made here from the two sources, no
    // attribute bindings and smaller introspection tables. Same result.
    static int CompileFromSources(GX_DEVICE* device, SHADER_PROGRAM* program, const char* fragment, const char* vertex);

protected:
    // Takes the record of the table whose identifier is the uniform's.
    static void BindUniform(SHADER_UNIFORM* uniform, const SHADER_PROGRAM_INFO& info);
};

// Light member order inside the four records of a light.
constexpr int SSU_LIGHT_SOURCE_POS = 0;
constexpr int SSU_LIGHT_SPOT_DIRECTION = 1;
constexpr int SSU_LIGHT_AMBIENT = 2;
constexpr int SSU_LIGHT_DIFFUSE = 3;
constexpr int SSU_LIGHT_MEMBERS = 4;

//-------------------------------------------------------------------------
// [SECTION] Upload helpers
//-------------------------------------------------------------------------

// Each forms its value from the device and uploads it by the upload rule;
// nothing for a record whose location is negative. Matrices are the device's
// float64 matrices as float32, column-major.
void UploadVec4Uniform(GX_DEVICE* device, SHADER_UNIFORM* uniform, const float value[4]);
void UploadMat4Uniform(GX_DEVICE* device, SHADER_UNIFORM* uniform, const MAT4D& matrix);
void UploadProjectionMatrix(GX_DEVICE* device, SHADER_UNIFORM* uniform);
void UploadViewMatrix(GX_DEVICE* device, SHADER_UNIFORM* uniform);
void UploadPreviousViewMatrix(GX_DEVICE* device, SHADER_UNIFORM* uniform);
void UploadInvViewMatrix(GX_DEVICE* device, SHADER_UNIFORM* uniform);
void UploadModelMatrix(GX_DEVICE* device, SHADER_UNIFORM* uniform);
void UploadModelViewMatrix(GX_DEVICE* device, SHADER_UNIFORM* uniform);
// Transpose of the inverse model matrix, fourth row and column 0.
void UploadNormalMatrix(GX_DEVICE* device, SHADER_UNIFORM* uniform);
void UploadInvProjectionMatrix(GX_DEVICE* device, SHADER_UNIFORM* uniform);
void UploadViewportUniform(GX_DEVICE* device, SHADER_UNIFORM* uniform);
void UploadSSAOViewportUniform(GX_DEVICE* device, SHADER_UNIFORM* uniform);
// {near, far, far - near, far + near} of the clip distances.
void UploadDepthLimitsUniform(GX_DEVICE* device, SHADER_UNIFORM* uniform);
// {near, far, far - near} of the driver's GL_DEPTH_RANGE.
void UploadDepthRangeUniform(GX_DEVICE* device, SHADER_UNIFORM* uniform);
void UploadMaterialUniform(GX_DEVICE* device, SHADER_UNIFORM* uniform);
void UploadShadowTextureMatrix(GX_DEVICE* device, SHADER_UNIFORM* uniform);
// Shadow texture matrix x inverse view x inverse projection.
void UploadShadowInvViewInvProjMatrix(GX_DEVICE* device, SHADER_UNIFORM* uniform);

//-------------------------------------------------------------------------
// [SECTION] Vertex-attribute binder
//-------------------------------------------------------------------------

// Enables and points vertex attributes for one draw and disables them all at
// its end. Records with a negative location are skipped; beyond 256 enabled
// locations nothing more is enabled (so nothing is left enabled unknown).
class SHADER_ATTRIBUTE_BINDER {
public:
    explicit SHADER_ATTRIBUTE_BINDER(GX_DEVICE* device) : device_(device) {}
    SHADER_ATTRIBUTE_BINDER(const SHADER_ATTRIBUTE_BINDER&) = delete;
    SHADER_ATTRIBUTE_BINDER& operator=(const SHADER_ATTRIBUTE_BINDER&) = delete;
    ~SHADER_ATTRIBUTE_BINDER() { DisableAll(); }

    void EnableFloat2(const SHADER_INTERFACE_RECORD& attribute, GLuint buffer, GLsizei stride, uintptr_t offset);
    void EnableFloat3(const SHADER_INTERFACE_RECORD& attribute, GLuint buffer, GLsizei stride, uintptr_t offset);
    void EnableFloat4(const SHADER_INTERFACE_RECORD& attribute, GLuint buffer, GLsizei stride, uintptr_t offset);
    void EnableUByte4Normalized(const SHADER_INTERFACE_RECORD& attribute, GLuint buffer, GLsizei stride, uintptr_t offset);
    void DisableAll();
    int Count() const { return count_; }

private:
    void Enable(const SHADER_INTERFACE_RECORD& attribute, GLint size, GLenum type, GLboolean normalized, GLuint buffer,
                GLsizei stride, uintptr_t offset);
    GX_DEVICE* device_;
    int count_ = 0;
    GLuint locations_[256];
};

//-------------------------------------------------------------------------
// [SECTION] Source files
//-------------------------------------------------------------------------

// A whole file as a NUL-terminated common-heap copy (free with
// CommonHeapFree); *size (may be null) takes its length. Null when the file
// cannot be read.
char* ReadShaderSourceFile(const char* path, size_t* size);
// Reads the stage files named in names (null: stage absent) from folder, or
// from the executable's folder when folder is null; the current folder is
// never changed. sources[i] is null for an absent or unreadable stage.
// Returns the number of stages read.
int ReadShaderStageFiles(const char* folder, const char* const names[6], char* sources[6]);

// Stage names: 1 "VERTEX", 2 "TESS_CONTROL", 4 "TESS_EVALUATION", 8
// "GEOMETRY", 16 "FRAGMENT", 32 "COMPUTE"; a mask joined with " | ".
void ShaderStageMaskText(uint32_t mask, char* out, int size);

//-------------------------------------------------------------------------
// [SECTION] GuiShader
//-------------------------------------------------------------------------

// The UI backend's program: a_Pos (vec2 in pixels), a_TexCoord, a_Color4
// (normalised bytes), u_ViewMatrix and u_Texture on unit 0.
class GuiShader : public SHADER_PROGRAM {
public:
    GuiShader();
    int BindUniformLocations(GX_DEVICE* device, const SHADER_PROGRAM_INFO& info) override;
    void ApplyUniforms(GX_DEVICE* device) override;
    void EnsureCompiled(GX_DEVICE* device) override;

    SHADER_UNIFORM uTexture;
    SHADER_UNIFORM uViewMatrix;
};

const SHADER_DESC_t* GuiShaderDescriptor();
// The calling thread's GuiShader, made on first use.
GuiShader* GetThreadGuiShader();
