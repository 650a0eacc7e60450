// Base of every GLSL program (SHADER_PROGRAM): the descriptor of a program,
// compilation and linking of up to six stages with fixed attribute locations,
// error reports, the link tables read from the linked program, the uniform
// records of each GLSL type and their look-up by the CRC-32 of their names,
// the standard uniforms uploaded from the device, uniform blocks kept as CPU
// copies and streamed through the device's upload ring, the upload helpers of
// the generated classes, the vertex-attribute binder, stage source files, and
// the two programs of the viewer framework (GuiShader, CheckerShader).
//
// Index of this file:
// [SECTION] Descriptors and link tables
// [SECTION] Uniform records
// [SECTION] SHADER_PROGRAM
// [SECTION] Upload helpers
// [SECTION] Vertex-attribute binder
// [SECTION] Source files
// [SECTION] GuiShader and CheckerShader
#pragma once

#include "shell/gl/gx_device.h"

#include <cstddef>
#include <cstdint>

//-------------------------------------------------------------------------
// [SECTION] Descriptors and link tables
//-------------------------------------------------------------------------

// One program of the descriptor table: its name, the GLSL text of each stage
// (null: the stage is absent) and the file name of each present stage
// ("_<Name>.<ext>", the copy that a reload reads).
struct SHADER_DESC_t {
    const char* name;
    const char* vertex;
    const char* tessControl;
    const char* tessEvaluation;
    const char* geometry;
    const char* fragment;
    const char* compute;
    uint32_t reserved[3];
    const char* vertexFile;
    const char* tessControlFile;
    const char* tessEvaluationFile;
    const char* geometryFile;
    const char* fragmentFile;
    const char* computeFile;
};

// One active uniform or vertex input of a linked program, as the link step
// reads it. A block member's location is its byte offset in the block, and
// its block binding the binding point of its block (equal to the block's
// index). The defaults are the not-found entry: location -2 means that the
// program lacks the name.
struct SHADER_UNIFORM_ENTRY_t {
    int32_t location = -2;
    int32_t inBlock = 0;
    int32_t blockBinding = -1;
    uint32_t nameId = 0;   // Crc32 of the name as the GL reports it
    uint32_t type = 0;     // GL type enumerant
    int32_t size = 0;      // array size
};

// One active uniform block; the defaults are the no-block entry.
struct SHADER_BLOCK_ENTRY_t {
    int32_t blockIndex = -1;
    int32_t binding = -1;
    int32_t dataSize = 0;
    uint32_t stageMask = 0; // bit 0 vertex, 1 tess control, 2 tess evaluation, 3 geometry, 4 fragment, 5 compute
};

// The three tables that the link step hands to BindUniformLocations; valid
// only during that call.
struct SHADER_LINK_TABLES_t {
    const SHADER_UNIFORM_ENTRY_t* uniforms;
    const SHADER_BLOCK_ENTRY_t* blocks;
    const SHADER_UNIFORM_ENTRY_t* inputs;
    int32_t uniformCount;
    int32_t blockCount;
    int32_t inputCount;
};

// Table sizes of the link step: a descriptor's program, and a program built
// from two texts held in memory (uniforms, blocks, inputs).
constexpr int32_t kLinkTableEntries = 1024;
constexpr int32_t kSourceLinkUniforms = 96;
constexpr int32_t kSourceLinkBlocks = 64;
constexpr int32_t kSourceLinkInputs = 64;

//-------------------------------------------------------------------------
// [SECTION] Uniform records
//-------------------------------------------------------------------------

// A record per uniform, by GLSL type: the entry the binding copied, the last
// value uploaded (32-bit words in the GLSL layout) and the placement of its
// block (the no-block entry for a loose uniform). A vertex input's record is
// a bare SHADER_UNIFORM_ENTRY_t.
struct SHADER_UNIFORM_SCALAR { // float, int, uint, bool, samplers, images
    SHADER_UNIFORM_ENTRY_t info;
    uint32_t value[1] = {};
    SHADER_BLOCK_ENTRY_t block;
};
struct SHADER_UNIFORM_VEC2 { // vec2, uvec2
    SHADER_UNIFORM_ENTRY_t info;
    uint32_t value[2] = {};
    SHADER_BLOCK_ENTRY_t block;
};
struct SHADER_UNIFORM_VEC3 {
    SHADER_UNIFORM_ENTRY_t info;
    uint32_t value[3] = {};
    SHADER_BLOCK_ENTRY_t block;
};
struct SHADER_UNIFORM_VEC4 { // vec4, ivec4, uvec4
    SHADER_UNIFORM_ENTRY_t info;
    uint32_t value[4] = {};
    SHADER_BLOCK_ENTRY_t block;
};
struct SHADER_UNIFORM_VEC4X3 { // vec4[3], bound under its first element's name
    SHADER_UNIFORM_ENTRY_t info;
    uint32_t value[12] = {};
    SHADER_BLOCK_ENTRY_t block;
};
struct SHADER_UNIFORM_MAT4 {
    SHADER_UNIFORM_ENTRY_t info;
    alignas(16) uint32_t value[16] = {};
    SHADER_BLOCK_ENTRY_t block;
};

// The look-ups of the binding, one per record kind: the first uniform entry
// whose name identifier is id (else the not-found entry) goes into the
// record's entry, then the first block entry whose binding is that entry's
// block binding (else the no-block entry) into its placement. The value is
// left alone.
struct SHADER_UNIFORM {
    static void BindInput(SHADER_UNIFORM_ENTRY_t* input, uint32_t id, const SHADER_LINK_TABLES_t& tables);
    static void BindScalar(SHADER_UNIFORM_SCALAR* record, uint32_t id, const SHADER_LINK_TABLES_t& tables);
    static void BindVec2(SHADER_UNIFORM_VEC2* record, uint32_t id, const SHADER_LINK_TABLES_t& tables);
    static void BindVec3(SHADER_UNIFORM_VEC3* record, uint32_t id, const SHADER_LINK_TABLES_t& tables);
    static void BindVec4(SHADER_UNIFORM_VEC4* record, uint32_t id, const SHADER_LINK_TABLES_t& tables);
    static void BindVec4Array3(SHADER_UNIFORM_VEC4X3* record, uint32_t id, const SHADER_LINK_TABLES_t& tables);
    static void BindMat4(SHADER_UNIFORM_MAT4* record, uint32_t id, const SHADER_LINK_TABLES_t& tables);
};

// The glUniform call of a loose uniform, by GLSL type.
enum SHADER_SETTER : uint8_t {
    SHADER_SET_1I,
    SHADER_SET_1UI,
    SHADER_SET_1F,
    SHADER_SET_2FV,
    SHADER_SET_2UIV,
    SHADER_SET_3FV,
    SHADER_SET_4FV,
    SHADER_SET_4IV,
    SHADER_SET_4UIV,
    SHADER_SET_4FV_ARRAY3,
    SHADER_SET_MATRIX4FV,
};

// The upload rule: nothing when the location is negative; otherwise the
// bytes become the record's value and go into the current program's copy of
// the record's block (a block member, compared byte for byte) or to the GL
// with the setter (a loose uniform, every time).
void UploadUniformValue(GX_DEVICE* device, const SHADER_UNIFORM_ENTRY_t& info, const SHADER_BLOCK_ENTRY_t& block,
                        uint32_t* recordValue, const void* value, uint32_t bytes, SHADER_SETTER setter);

void UploadInt(GX_DEVICE* device, SHADER_UNIFORM_SCALAR* record, int32_t value);
void UploadUint(GX_DEVICE* device, SHADER_UNIFORM_SCALAR* record, uint32_t value);
void UploadFloat(GX_DEVICE* device, SHADER_UNIFORM_SCALAR* record, float value);
void UploadVec2Uniform(GX_DEVICE* device, SHADER_UNIFORM_VEC2* record, const float value[2]);
void UploadUvec2Uniform(GX_DEVICE* device, SHADER_UNIFORM_VEC2* record, const uint32_t value[2]);
void UploadVec3Uniform(GX_DEVICE* device, SHADER_UNIFORM_VEC3* record, const float value[3]);
void UploadVec4Uniform(GX_DEVICE* device, SHADER_UNIFORM_VEC4* record, const float value[4]);
void UploadVec4Array3Uniform(GX_DEVICE* device, SHADER_UNIFORM_VEC4X3* record, const float value[12]);
void UploadMat4Uniform(GX_DEVICE* device, SHADER_UNIFORM_MAT4* record, const float value[16]);

//-------------------------------------------------------------------------
// [SECTION] SHADER_PROGRAM
//-------------------------------------------------------------------------

// Attribute locations bound at every link; location 0 is never bound.
constexpr int32_t SHADER_LOC_POS = 1;
constexpr int32_t SHADER_LOC_COLOR = 2;
constexpr int32_t SHADER_LOC_NORMAL = 3;
constexpr int32_t SHADER_LOC_TEXCOORD = 4;

// The CPU copy of one uniform block of the linked program, and where its last
// upload went.
struct SHADER_BLOCK_COPY_t {
    int32_t index = -1;
    int32_t binding = -1;
    uint32_t size = 0;
    uint32_t stageMask = 0;
    uint8_t* cpu = nullptr;
    int32_t buffer = -1;
    uint32_t offset = 0;
    int32_t dirty = 1;
    uint64_t ringPosition = 0; // absolute upload-ring position of the last upload
};

class SHADER_ATTRIBUTES {
public:
    virtual ~SHADER_ATTRIBUTES();
    enum { ATTR_POS, ATTR_NORMAL, ATTR_COLOR, ATTR_TEXCOORD, ATTR_BONE_ID, ATTR_BONE_WEIGHT, ATTR_COUNT };
    // a_Pos, a_Normal, a_Color3 (else a_Color4), a_TexCoord, a_BoneID, a_BoneWeight.
    SHADER_UNIFORM_ENTRY_t attributes[ATTR_COUNT];
    int32_t blockCount = 0;
    int32_t blockCapacity = 0;
    SHADER_BLOCK_COPY_t* blocks = nullptr;
};

// The four members of a light in the shared blocks ("u_Light0.SourcePos" ...).
struct SHADER_LIGHT_RECORDS {
    SHADER_UNIFORM_VEC3 SourcePos;
    SHADER_UNIFORM_VEC3 SpotDirection;
    SHADER_UNIFORM_VEC4 Ambient;
    SHADER_UNIFORM_VEC4 Diffuse;
};

// The 54 standard records of every program, bound wherever the program
// declares the name and uploaded by the base part of ApplyUniforms.
struct SHADER_STANDARD_RECORDS {
    SHADER_UNIFORM_MAT4 u_NormalMatrix, u_ViewMatrix, u_PreviousViewMatrix, u_InvViewMatrix, u_ModelMatrix,
        u_PreviousModelMatrix, u_ModelViewMatrix, u_ProjectionMatrix, u_InvProjectionMatrix;
    // Projection x view x model; no program declares it, so it is never found.
    SHADER_UNIFORM_MAT4 u_ProjectionViewModelMatrix;
    SHADER_LIGHT_RECORDS u_Light[4];
    SHADER_UNIFORM_VEC4 u_FrontMaterialAmbient, u_FrontMaterialDiffuse, u_ModelAmbient, u_Viewport, u_DepthLimits;
    SHADER_UNIFORM_VEC3 u_DepthRange;
    SHADER_UNIFORM_SCALAR u_ReversedZ, u_UseNormalMapping, u_UseSSAO, u_UseToneMapping, u_UseBloom,
        u_UseGammaCorrection, u_Unlighted, u_UseTextureAtlas;
    SHADER_UNIFORM_VEC4 u_Material;
    SHADER_UNIFORM_SCALAR u_CubeMap, u_Irradiance, u_EnvMapPrefiltered, u_BRDFLut, u_MetallicRoughness, u_NormalMap,
        u_SSAO, u_Exposure;
    SHADER_UNIFORM_VEC4 u_EmissiveColor;
    SHADER_UNIFORM_SCALAR u_EmissivePower, u_BloomThreshold, u_BloomSoftThreshold, u_Time;
};

class SHADER_PROGRAM : public SHADER_ATTRIBUTES {
public:
    SHADER_PROGRAM() = default;
    ~SHADER_PROGRAM() override = default;

    // The five operations, in slot order.
    virtual int32_t GetProgramId() { return programId; }
    // The base part: the six inputs, the block copies (zeroed, one per block
    // entry) and the standard records. 0 when a block copy could not be
    // allocated (the program then has no block copies), else 1.
    virtual int BindUniformLocations(GX_DEVICE* device, const SHADER_LINK_TABLES_t& tables);
    virtual void ApplyUniforms(GX_DEVICE* device);
    // Builds the program from the stored descriptor when it is not built and
    // its last build did not fail (the generated classes compile from their
    // own descriptor entry instead).
    virtual void EnsureCompiled(GX_DEVICE* device);
    virtual void Release(GX_DEVICE* device);

    // Compiles and links the descriptor's stages (with the fixed attribute
    // locations when bindAttributes is set). Each failing stage and a failed
    // link are reported once, by a log line and a box through the device's
    // hook; a failed program is deleted, keeps id -1 and is marked failed.
    static bool CompileProgram(SHADER_PROGRAM* program, GX_DEVICE* device, const SHADER_DESC_t* desc, const char* name,
                               bool bindAttributes);
    // Compiles with the fixed locations, reads the link tables and calls the
    // program's BindUniformLocations (after a failure with empty tables, so
    // every record reads "not present"). A program already built is released
    // first. -1 when the program could not be built, else the binding's result.
    static int CompileByName(GX_DEVICE* device, SHADER_PROGRAM* program, const SHADER_DESC_t* desc, const char* name);
    // The same from two texts held in memory, without attribute bindings and
    // with the smaller tables.
    static int CompileFromSources(GX_DEVICE* device, SHADER_PROGRAM* program, const char* fragment, const char* vertex);

    // Makes the program current (building it first when needed) and applies
    // its uniforms; a program whose build failed is made current as none.
    void Use(GX_DEVICE* device, SHADER_PROGRAM* previous);
    void Unbind(GX_DEVICE* device, SHADER_PROGRAM* previous);
    void UploadUniformBlocks(GX_DEVICE* device);

    int32_t programId = -1;
    int32_t checkErrors = 1;
    const SHADER_DESC_t* descriptor = nullptr;
    const char* programName = nullptr;
    int32_t applied = 0;
    // Set when the last build failed: nothing draws with the program and it
    // is not built again until Release.
    int32_t buildFailed = 0;
    SHADER_STANDARD_RECORDS standard;
};

// Whether a draw may run with the device's current program: not when its
// build failed (no program at all is left to the caller).
inline bool ProgramCanDraw(const SHADER_PROGRAM* program)
{
    return !program || !program->buildFailed;
}

//-------------------------------------------------------------------------
// [SECTION] Upload helpers
//-------------------------------------------------------------------------

// Each forms its value from the device's render state and uploads it by the
// upload rule; nothing for a record whose location is negative. Matrices are
// formed in doubles and converted to floats. An inverse of a singular matrix
// leaves the record's previous value.
void UploadMat4Uniform(GX_DEVICE* device, SHADER_UNIFORM_MAT4* record, const MAT4D& matrix);
void UploadProjectionMatrix(GX_DEVICE* device, SHADER_UNIFORM_MAT4* record);
void UploadViewMatrix(GX_DEVICE* device, SHADER_UNIFORM_MAT4* record);
void UploadPreviousViewMatrix(GX_DEVICE* device, SHADER_UNIFORM_MAT4* record);
// The view matrix as floats, inverted in single precision.
void UploadInvViewMatrix(GX_DEVICE* device, SHADER_UNIFORM_MAT4* record);
void UploadModelMatrix(GX_DEVICE* device, SHADER_UNIFORM_MAT4* record);
void UploadModelViewMatrix(GX_DEVICE* device, SHADER_UNIFORM_MAT4* record);
// Transpose of the inverse model matrix, fourth row and column 0.
void UploadNormalMatrix(GX_DEVICE* device, SHADER_UNIFORM_MAT4* record);
void UploadInvProjectionMatrix(GX_DEVICE* device, SHADER_UNIFORM_MAT4* record);
void UploadShadowTextureMatrix(GX_DEVICE* device, SHADER_UNIFORM_MAT4* record);
// Shadow texture matrix x inverse view x inverse projection.
void UploadShadowInvViewInvProjMatrix(GX_DEVICE* device, SHADER_UNIFORM_MAT4* record);
void UploadViewportUniform(GX_DEVICE* device, SHADER_UNIFORM_VEC4* record);
void UploadSSAOViewportUniform(GX_DEVICE* device, SHADER_UNIFORM_VEC4* record);
// {near, far, far - near, far + near} of the clip distances.
void UploadDepthLimitsUniform(GX_DEVICE* device, SHADER_UNIFORM_VEC4* record);
// {near, far, far - near} of the driver's GL_DEPTH_RANGE, read at each upload.
void UploadDepthRangeUniform(GX_DEVICE* device, SHADER_UNIFORM_VEC3* record);
void UploadMaterialUniform(GX_DEVICE* device, SHADER_UNIFORM_VEC4* record);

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

    void EnableFloat2(const SHADER_UNIFORM_ENTRY_t& attribute, GLuint buffer, GLsizei stride, uintptr_t offset);
    void EnableFloat3(const SHADER_UNIFORM_ENTRY_t& attribute, GLuint buffer, GLsizei stride, uintptr_t offset);
    void EnableFloat4(const SHADER_UNIFORM_ENTRY_t& attribute, GLuint buffer, GLsizei stride, uintptr_t offset);
    void EnableUByte4Normalized(const SHADER_UNIFORM_ENTRY_t& attribute, GLuint buffer, GLsizei stride, uintptr_t offset);
    void DisableAll();
    int Count() const { return count_; }

private:
    void Enable(const SHADER_UNIFORM_ENTRY_t& attribute, GLint size, GLenum type, GLboolean normalized, GLuint buffer,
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
// Reads the descriptor's stage files (ReadShaderStageFiles) from folder and
// makes them its texts: a stage whose file is missing loses its text (null).
// The replaced texts are retired, never freed: another viewer thread may be
// compiling from them. Returns the number of stages read.
int ReloadShaderStages(SHADER_DESC_t* descriptor, const char* folder);
// How many texts reloads have made so far (all of them kept until exit).
size_t ReloadedShaderTextCount();

// Stage names: 1 "VERTEX", 2 "TESS_CONTROL", 4 "TESS_EVALUATION", 8
// "GEOMETRY", 16 "FRAGMENT", 32 "COMPUTE"; a mask joined with " | ".
void ShaderStageMaskText(uint32_t mask, char* out, int size);

//-------------------------------------------------------------------------
// [SECTION] GuiShader and CheckerShader
//-------------------------------------------------------------------------

// The UI backend's program: a_Pos (vec2 in pixels), a_TexCoord, a_Color4
// (normalised bytes), u_ViewMatrix and u_Texture on unit 0.
class GuiShader : public SHADER_PROGRAM {
public:
    GuiShader();
    int BindUniformLocations(GX_DEVICE* device, const SHADER_LINK_TABLES_t& tables) override;
    void ApplyUniforms(GX_DEVICE* device) override;
    void EnsureCompiled(GX_DEVICE* device) override;

    SHADER_UNIFORM_SCALAR uTexture;
    SHADER_UNIFORM_MAT4 uViewMatrix;
};

// The UI program's descriptor; a reload may replace its texts.
SHADER_DESC_t* GuiShaderDescriptor();
// The calling thread's GuiShader, made on first use.
GuiShader* GetThreadGuiShader();

// The viewer's own checkerboard program, embedded in every viewer: it
// compiles from the shader library's "CheckerShader" descriptor (through the
// render hooks; without them it has nothing to compile) and gives u_Color1
// and u_Color2 its two stored colours with alpha 1.
class CheckerShader : public SHADER_PROGRAM {
public:
    int BindUniformLocations(GX_DEVICE* device, const SHADER_LINK_TABLES_t& tables) override;
    void ApplyUniforms(GX_DEVICE* device) override;
    void EnsureCompiled(GX_DEVICE* device) override;

    SHADER_UNIFORM_VEC4 u_Color1;
    SHADER_UNIFORM_VEC4 u_Color2;
    // Light and dark grey until the viewer sets its own.
    float color1[3] = {0.8f, 0.8f, 0.8f};
    float color2[3] = {0.6f, 0.6f, 0.6f};
};
