// Base of every GLSL program (SHADER_PROGRAM): compilation and linking of up
// to six stages with fixed attribute locations, error reports, introspection
// by CRC-32 name identifiers, the standard uniforms uploaded from the device,
// uniform blocks kept as CPU copies and streamed through the device's upload
// ring, and the UI program (GuiShader).
//
// Index of this file:
// [SECTION] Records
// [SECTION] SHADER_PROGRAM
// [SECTION] GuiShader
#pragma once

#include "shell/gl/gx_device.h"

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

protected:
    // Takes the record of the table whose identifier is the uniform's.
    static void BindUniform(SHADER_UNIFORM* uniform, const SHADER_PROGRAM_INFO& info);
};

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
