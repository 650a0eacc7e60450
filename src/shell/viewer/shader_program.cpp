// Shader program base: compilation and linking, error reports, introspection,
// uniform binding and upload, uniform blocks, Use/Unbind, the upload helpers,
// the vertex-attribute binder, stage source files, and GuiShader.
//
// Index of this file:
// [SECTION] Uniform upload
// [SECTION] Compilation
// [SECTION] Binding and standard uniforms
// [SECTION] Use, blocks, release
// [SECTION] Upload helpers
// [SECTION] Vertex-attribute binder
// [SECTION] Source files
// [SECTION] GuiShader
#include "shell/viewer/shader_program.h"

#include "core/common_heap.h"
#include "core/crc32.h"
#include "core/exe_path.h"
#include "platform/file_system.h"

#include <cstdio>
#include <cstring>
#include <memory>

//-------------------------------------------------------------------------
// [SECTION] Uniform upload
//-------------------------------------------------------------------------

namespace {

uint32_t KindSize(SHADER_UNIFORM_KIND kind)
{
    switch (kind) {
    case SU_INT:
    case SU_FLOAT: return 4;
    case SU_VEC3: return 12;
    case SU_VEC4: return 16;
    case SU_MAT4: return 64;
    }
    return 4;
}

} // namespace

void UploadUniform(GX_DEVICE* device, SHADER_UNIFORM* u, const void* value)
{
    if (u->info.location < 0)
        return;
    const uint32_t size = KindSize(u->kind);
    std::memcpy(u->value, value, size);
    if (u->info.inBlock) {
        device->WriteBlockUniform(u->info.blockIndex, u->value, size, uint32_t(u->info.location));
        return;
    }
    switch (u->kind) {
    case SU_INT: device->Uniform1i(u->info.location, reinterpret_cast<const int32_t*>(u->value)); break;
    case SU_FLOAT: device->Uniform1f(u->info.location, reinterpret_cast<const float*>(u->value)); break;
    case SU_VEC3: device->Uniform3f(u->info.location, reinterpret_cast<const float*>(u->value)); break;
    case SU_VEC4: device->Uniform4f(u->info.location, reinterpret_cast<const float*>(u->value)); break;
    case SU_MAT4: device->UniformMatrix4fv(u->info.location, reinterpret_cast<const float*>(u->value)); break;
    }
}

void ShaderStageMaskText(uint32_t mask, char* out, int size)
{
    static const char* const names[6] = {"VERTEX", "TESS_CONTROL", "TESS_EVALUATION", "GEOMETRY", "FRAGMENT", "COMPUTE"};
    if (size <= 0)
        return;
    out[0] = 0;
    for (int i = 0; i < 6; ++i) {
        if (!(mask & (1u << i)))
            continue;
        char joined[256];
        if (out[0])
            snprintf(joined, sizeof(joined), "%s | %s", out, names[i]);
        else
            snprintf(joined, sizeof(joined), "%s", names[i]);
        snprintf(out, size_t(size), "%s", joined);
    }
}

//-------------------------------------------------------------------------
// [SECTION] Compilation
//-------------------------------------------------------------------------

namespace {

// Shows the stage's (or the program's, stage -1) info log; true when it
// compiled (linked).
bool CheckErrors(GX_DEVICE* device, GLuint object, int stage, const char* name)
{
    GLint ok = 0;
    if (stage >= 0)
        device->gl.glGetShaderiv(object, GL_COMPILE_STATUS, &ok);
    else
        device->gl.glGetProgramiv(object, GL_LINK_STATUS, &ok);
    if (ok)
        return true;
    GLint length = 0;
    if (stage >= 0)
        device->gl.glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        device->gl.glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    std::unique_ptr<char[]> log(new char[size_t(length > 0 ? length : 0) + 1]);
    log[0] = 0;
    if (length > 0) {
        if (stage >= 0)
            device->gl.glGetShaderInfoLog(object, length + 1, nullptr, log.get());
        else
            device->gl.glGetProgramInfoLog(object, length + 1, nullptr, log.get());
        log[length] = 0;
    }
    // The console of the system is the standard error stream here.
    const size_t logLength = strlen(log.get());
    fprintf(stderr, "%s%s", log.get(), logLength && log[logLength - 1] == '\n' ? "" : "\n");
    char caption[512];
    if (name) {
        char detail[256];
        snprintf(detail, sizeof(detail), "%s iShader:%d", name, stage);
        snprintf(caption, sizeof(caption), "Shader compile error - %s", detail);
    } else {
        snprintf(caption, sizeof(caption), "Shader compile error");
    }
    ShowGlMessageBox(log.get(), caption, GX_MB_OK, GX_MB_WAIT);
    return false;
}

struct ATTRIBUTE_BINDING {
    int32_t location;
    const char* name;
};

bool CompileStages(SHADER_PROGRAM* program, GX_DEVICE* device, const SHADER_DESC_t* desc, const char* name,
                   bool bindAttributes);

} // namespace

bool SHADER_PROGRAM::CompileProgram(SHADER_PROGRAM* program, GX_DEVICE* device, const SHADER_DESC_t* desc,
                                    const SHADER_INTERFACE_RECORD*, int, const char* name)
{
    return CompileStages(program, device, desc, name, true);
}

namespace {

bool CompileStages(SHADER_PROGRAM* program, GX_DEVICE* device, const SHADER_DESC_t* desc, const char* name,
                   bool bindAttributes)
{
    static const ATTRIBUTE_BINDING bindings[] = {
        {SHADER_LOC_COLOR, "a_Color3"}, {SHADER_LOC_COLOR, "a_Color4"}, {SHADER_LOC_POS, "a_Pos"},
        {SHADER_LOC_NORMAL, "a_Normal"}, {SHADER_LOC_TEXCOORD, "a_TexCoord"}};
    if (!name)
        name = desc->name;
    device->EnsureEntryPoints(1);
    const char* sources[6] = {desc->vertex, desc->tessControl, desc->tessEvaluation,
                              desc->geometry, desc->fragment, desc->compute};
    const GLenum types[6] = {GL_VERTEX_SHADER, GL_TESS_CONTROL_SHADER, GL_TESS_EVALUATION_SHADER,
                             GL_GEOMETRY_SHADER, GL_FRAGMENT_SHADER, GL_COMPUTE_SHADER};
    GLuint stages[6];
    int count = 0;
    for (int i = 0; i < 6; ++i) {
        if (!sources[i])
            continue;
        stages[count] = device->CreateShader(types[i]);
        device->gl.glShaderSource(stages[count], 1, &sources[i], nullptr);
        device->gl.glCompileShader(stages[count]);
        ++count;
    }
    bool ok = count > 0;
    // Stages are checked whether or not checkErrors is set: a program whose
    // stage failed is never marked built.
    for (int i = 0; i < count; ++i) {
        GLint compiled = 0;
        device->gl.glGetShaderiv(stages[i], GL_COMPILE_STATUS, &compiled);
        if (!compiled) {
            ok = false;
            if (program->checkErrors)
                CheckErrors(device, stages[i], i, name);
        }
    }
    const GLuint id = device->CreateProgram();
    for (int i = 0; i < count; ++i)
        device->gl.glAttachShader(id, stages[i]);
    if (bindAttributes)
        for (const ATTRIBUTE_BINDING& b : bindings)
            device->gl.glBindAttribLocation(id, GLuint(b.location), b.name);
    device->gl.glLinkProgram(id);
    GLint linked = 0;
    device->gl.glGetProgramiv(id, GL_LINK_STATUS, &linked);
    if (!linked) {
        ok = false;
        if (program->checkErrors)
            CheckErrors(device, id, -1, name);
    }
    for (int i = 0; i < count; ++i) {
        device->gl.glDetachShader(id, stages[i]);
        device->DeleteShader(stages[i]);
    }
    if (!ok) {
        // A program that did not link is unusable: it is deleted and stays
        // unbuilt, so that a later use tries again rather than drawing nothing.
        device->DeleteProgram(id);
        program->programId = -1;
        return false;
    }
    program->programId = int32_t(id);
    SHADER_PROGRAM* previous = device->currentProgram;
    device->SetCurrentProgram(program, id);
    device->SetCurrentProgram(nullptr, 0);
    (void)previous;
    return true;
}

// Fills the block, uniform and attribute tables (at most limit records each)
// and hands them to the program's BindUniformLocations.
int Introspect(GX_DEVICE* device, SHADER_PROGRAM* program, int limit);

} // namespace

int SHADER_PROGRAM::CompileByName(GX_DEVICE* device, SHADER_PROGRAM* program, const SHADER_DESC_t* desc,
                                  const char* name)
{
    if (!desc)
        return -1;
    // A rebuild replaces the old program instead of leaking it.
    if (program->programId != -1)
        program->Release(device);
    if (!CompileProgram(program, device, desc, nullptr, 0, name))
        return -1;
    return Introspect(device, program, 1024);
}

int SHADER_PROGRAM::CompileFromSources(GX_DEVICE* device, SHADER_PROGRAM* program, const char* fragment,
                                       const char* vertex)
{
    if (!fragment && !vertex)
        return -1;
    const SHADER_DESC_t desc = {program->programName, vertex, nullptr, nullptr, nullptr, fragment, nullptr};
    if (program->programId != -1)
        program->Release(device);
    if (!CompileStages(program, device, &desc, desc.name, false))
        return -1;
    // A debug program has few inputs: small tables suffice.
    return Introspect(device, program, 64);
}

namespace {

// Reads one active uniform or attribute into its record: name (cut to 255
// characters and always terminated, whatever length the driver reports),
// location, type, array size and the name's CRC-32. Both kinds are queried
// through calls of the same signatures.
template <class GET_ACTIVE, class GET_LOCATION>
void ReadActiveRecord(GET_ACTIVE getActive, GET_LOCATION getLocation, GLuint program, GLuint index,
                      SHADER_INTERFACE_RECORD& r)
{
    char text[256];
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    getActive(program, index, 255, &length, &size, &type, text);
    text[length < 255 ? (length > 0 ? length : 0) : 255] = 0;
    r.location = getLocation(program, text);
    r.type = type;
    r.arraySize = size;
    r.id = Crc32(text);
}

// How many active uniforms or attributes the program has, at most limit (the
// size of the tables they are read into).
GLint ActiveCount(GX_DEVICE* device, GLuint program, GLenum what, int limit)
{
    GLint count = 0;
    device->gl.glGetProgramiv(program, what, &count);
    return count > limit ? limit : count;
}

int Introspect(GX_DEVICE* device, SHADER_PROGRAM* program, int kMax)
{
    const GLuint id = GLuint(program->programId);
    auto blocks = std::make_unique<SHADER_BLOCK[]>(kMax);
    auto uniforms = std::make_unique<SHADER_INTERFACE_RECORD[]>(kMax);
    auto attributes = std::make_unique<SHADER_INTERFACE_RECORD[]>(kMax);

    GLint blockCount = 0;
    device->GetProgramInterfaceiv(id, GL_UNIFORM_BLOCK, GL_ACTIVE_RESOURCES, &blockCount);
    if (blockCount > kMax)
        blockCount = kMax;
    for (GLint i = 0; i < blockCount; ++i) {
        device->gl.glUniformBlockBinding(id, GLuint(i), GLuint(i));
        const GLenum props[8] = {GL_BUFFER_DATA_SIZE,
                                 GL_BUFFER_BINDING,
                                 GL_REFERENCED_BY_VERTEX_SHADER,
                                 GL_REFERENCED_BY_TESS_CONTROL_SHADER,
                                 GL_REFERENCED_BY_TESS_EVALUATION_SHADER,
                                 GL_REFERENCED_BY_GEOMETRY_SHADER,
                                 GL_REFERENCED_BY_FRAGMENT_SHADER,
                                 GL_REFERENCED_BY_COMPUTE_SHADER};
        GLint values[8] = {};
        device->GetProgramResourceiv(id, GL_UNIFORM_BLOCK, GLuint(i), 8, props, 8, nullptr, values);
        SHADER_BLOCK& b = blocks[i];
        b.index = i;
        b.binding = values[1];
        b.size = uint32_t(values[0] > 0 ? values[0] : 0);
        b.stageMask = 0;
        for (int s = 0; s < 6; ++s)
            if (values[2 + s])
                b.stageMask |= 1u << s;
    }

    const GLint uniformCount = ActiveCount(device, id, GL_ACTIVE_UNIFORMS, kMax);
    for (GLint i = 0; i < uniformCount; ++i) {
        SHADER_INTERFACE_RECORD& r = uniforms[i];
        ReadActiveRecord(device->gl.glGetActiveUniform, device->gl.glGetUniformLocation, id, GLuint(i), r);
        r.inBlock = 0;
        r.blockIndex = -1;
        if (r.location < 0) {
            const GLenum props[2] = {GL_OFFSET, GL_BLOCK_INDEX};
            GLint values[2] = {-1, -1};
            device->GetProgramResourceiv(id, GL_UNIFORM, GLuint(i), 2, props, 2, nullptr, values);
            r.location = values[0];
            r.inBlock = 1;
            r.blockIndex = values[1];
        }
    }

    const GLint attributeCount = ActiveCount(device, id, GL_ACTIVE_ATTRIBUTES, kMax);
    for (GLint i = 0; i < attributeCount; ++i) {
        ReadActiveRecord(device->gl.glGetActiveAttrib, device->gl.glGetAttribLocation, id, GLuint(i), attributes[i]);
    }

    SHADER_PROGRAM_INFO info = {uniforms.get(), blocks.get(), attributes.get(), blockCount, uniformCount, attributeCount};
    return program->BindUniformLocations(device, info);
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Binding and standard uniforms
//-------------------------------------------------------------------------

namespace {

struct STANDARD_UNIFORM_DESC {
    const char* name;      // null: found by identifier only
    uint32_t id;
    SHADER_UNIFORM_KIND kind;
};

const STANDARD_UNIFORM_DESC kStandard[SSU_COUNT] = {
    {"u_NormalMatrix", 0, SU_MAT4},      {"u_ViewMatrix", 0, SU_MAT4},          {"u_PreviousViewMatrix", 0, SU_MAT4},
    {"u_InvViewMatrix", 0, SU_MAT4},     {"u_ModelMatrix", 0, SU_MAT4},         {"u_PreviousModelMatrix", 0, SU_MAT4},
    {"u_ModelViewMatrix", 0, SU_MAT4},   {"u_ProjectionMatrix", 0, SU_MAT4},    {"u_InvProjectionMatrix", 0, SU_MAT4},
    {nullptr, 0xA8124321u, SU_MAT4},     {"u_FrontMaterialAmbient", 0, SU_VEC4}, {"u_FrontMaterialDiffuse", 0, SU_VEC4},
    {"u_ModelAmbient", 0, SU_VEC4},      {"u_Viewport", 0, SU_VEC4},            {"u_DepthLimits", 0, SU_VEC4},
    {"u_DepthRange", 0, SU_VEC3},        {"u_Material", 0, SU_VEC4},            {"u_SSAO", 0, SU_INT},
    {"u_CubeMap", 0, SU_INT},            {"u_Irradiance", 0, SU_INT},           {"u_EnvMapPrefiltered", 0, SU_INT},
    {"u_BRDFLut", 0, SU_INT},            {"u_MetallicRoughness", 0, SU_INT},    {"u_NormalMap", 0, SU_INT},
    {"u_Light0.SourcePos", 0, SU_VEC3},  {"u_Light0.SpotDirection", 0, SU_VEC3}, {"u_Light0.Ambient", 0, SU_VEC4},
    {"u_Light0.Diffuse", 0, SU_VEC4},
    {"u_Light1.SourcePos", 0, SU_VEC3},  {"u_Light1.SpotDirection", 0, SU_VEC3}, {"u_Light1.Ambient", 0, SU_VEC4},
    {"u_Light1.Diffuse", 0, SU_VEC4},
    {"u_Light2.SourcePos", 0, SU_VEC3},  {"u_Light2.SpotDirection", 0, SU_VEC3}, {"u_Light2.Ambient", 0, SU_VEC4},
    {"u_Light2.Diffuse", 0, SU_VEC4},
    {"u_Light3.SourcePos", 0, SU_VEC3},  {"u_Light3.SpotDirection", 0, SU_VEC3}, {"u_Light3.Ambient", 0, SU_VEC4},
    {"u_Light3.Diffuse", 0, SU_VEC4},
    {"u_ReversedZ", 0, SU_INT},          {"u_UseSSAO", 0, SU_INT},              {"u_UseNormalMapping", 0, SU_INT},
    {"u_UseToneMapping", 0, SU_INT},     {"u_UseBloom", 0, SU_INT},             {"u_UseGammaCorrection", 0, SU_INT},
    {"u_Unlighted", 0, SU_INT},          {"u_UseTextureAtlas", 0, SU_INT},
    {"u_Exposure", 0, SU_FLOAT},         {"u_EmissivePower", 0, SU_FLOAT},      {"u_BloomThreshold", 0, SU_FLOAT},
    {"u_BloomSoftThreshold", 0, SU_FLOAT}, {"u_Time", 0, SU_FLOAT},             {"u_EmissiveColor", 0, SU_VEC4},
};

void ToFloat(const MAT4D& m, float out[16])
{
    for (int i = 0; i < 16; ++i)
        out[i] = float(m.m[i]);
}

const SHADER_INTERFACE_RECORD* FindRecord(const SHADER_INTERFACE_RECORD* table, int count, uint32_t id)
{
    for (int i = 0; i < count; ++i)
        if (table[i].id == id)
            return &table[i];
    return nullptr;
}

} // namespace

SHADER_ATTRIBUTES::~SHADER_ATTRIBUTES()
{
    for (int i = 0; i < blockCount; ++i)
        CommonHeapFree(blocks[i].cpu);
    CommonHeapFree(blocks);
}

SHADER_PROGRAM::SHADER_PROGRAM()
{
    for (int i = 0; i < SSU_COUNT; ++i) {
        standard[i].kind = kStandard[i].kind;
        standard[i].nameId = kStandard[i].name ? Crc32(kStandard[i].name) : kStandard[i].id;
    }
}

SHADER_PROGRAM::~SHADER_PROGRAM() = default;

void SHADER_PROGRAM::BindUniform(SHADER_UNIFORM* uniform, const SHADER_PROGRAM_INFO& info)
{
    const SHADER_INTERFACE_RECORD* r = FindRecord(info.uniforms, info.uniformCount, uniform->nameId);
    if (r) {
        uniform->info = *r;
    } else {
        uniform->info = SHADER_INTERFACE_RECORD{};
        uniform->info.location = -1;
        uniform->info.id = uniform->nameId;
    }
}

int SHADER_PROGRAM::BindUniformLocations(GX_DEVICE* device, const SHADER_PROGRAM_INFO& info)
{
    static const uint32_t attributeIds[ATTR_COUNT] = {Crc32("a_Pos"),    Crc32("a_Normal"), Crc32("a_Color3"),
                                                      Crc32("a_TexCoord"), Crc32("a_BoneID"), Crc32("a_BoneWeight")};
    for (int i = 0; i < ATTR_COUNT; ++i) {
        const SHADER_INTERFACE_RECORD* r = FindRecord(info.attributes, info.attributeCount, attributeIds[i]);
        if (!r && i == ATTR_COLOR)
            r = FindRecord(info.attributes, info.attributeCount, Crc32("a_Color4"));
        if (r) {
            attributes[i] = *r;
        } else {
            attributes[i] = SHADER_INTERFACE_RECORD{};
            attributes[i].location = -1;
        }
    }

    for (int i = 0; i < blockCount; ++i)
        CommonHeapFree(blocks[i].cpu);
    if (info.blockCount > blockCapacity) {
        int capacity = blockCapacity;
        while (capacity < info.blockCount)
            capacity = (capacity * 3 + 3) / 2;
        auto* grown = static_cast<SHADER_BLOCK*>(CommonHeapRealloc(blocks, sizeof(SHADER_BLOCK) * size_t(capacity)));
        if (!grown) {
            blockCount = 0;
            return 0;
        }
        blocks = grown;
        blockCapacity = capacity;
    }
    blockCount = info.blockCount;
    for (int i = 0; i < blockCount; ++i) {
        SHADER_BLOCK& b = blocks[i];
        b = SHADER_BLOCK{};
        b.index = info.blocks[i].index;
        b.binding = info.blocks[i].binding;
        b.size = info.blocks[i].size;
        b.stageMask = info.blocks[i].stageMask;
        b.buffer = device->NewBufferName();
        b.cpu = static_cast<uint8_t*>(CommonHeapAlloc(b.size ? b.size : 1));
        if (b.cpu)
            std::memset(b.cpu, 0, b.size ? b.size : 1);
        b.dirty = 1;
    }
    for (SHADER_UNIFORM& u : standard)
        BindUniform(&u, info);
    return 1;
}

void SHADER_PROGRAM::ApplyUniforms(GX_DEVICE* device)
{
    // Each helper skips a record with a negative location, so products and
    // inverses are only formed for uniforms the program declares.
    UploadNormalMatrix(device, &standard[SSU_NormalMatrix]);
    UploadViewMatrix(device, &standard[SSU_ViewMatrix]);
    UploadPreviousViewMatrix(device, &standard[SSU_PreviousViewMatrix]);
    UploadInvViewMatrix(device, &standard[SSU_InvViewMatrix]);
    UploadModelMatrix(device, &standard[SSU_ModelMatrix]);
    UploadMat4Uniform(device, &standard[SSU_PreviousModelMatrix], device->model);
    UploadModelViewMatrix(device, &standard[SSU_ModelViewMatrix]);
    UploadProjectionMatrix(device, &standard[SSU_ProjectionMatrix]);
    UploadInvProjectionMatrix(device, &standard[SSU_InvProjectionMatrix]);
    if (standard[SSU_ModelViewProjection].info.location >= 0) {
        MAT4D t;
        MAT4D::Multiply(device->projection, device->view, t);
        MAT4D::Multiply(t, device->model, t);
        UploadMat4Uniform(device, &standard[SSU_ModelViewProjection], t);
    }
    GX_RENDER_STATE& rs = device->renderState;
    for (int light = 0; light < 4; ++light) {
        SHADER_UNIFORM* members = &standard[SSU_Light0 + light * SSU_LIGHT_MEMBERS];
        const GX_LIGHT& l = rs.lights[light];
        UploadUniform(device, &members[SSU_LIGHT_SOURCE_POS], l.direction);
        UploadUniform(device, &members[SSU_LIGHT_SPOT_DIRECTION], l.normalizedDirection);
        UploadUniform(device, &members[SSU_LIGHT_AMBIENT], l.ambient);
        UploadUniform(device, &members[SSU_LIGHT_DIFFUSE], l.diffuse);
    }
    UploadUniform(device, &standard[SSU_FrontMaterialAmbient], rs.frontAmbient);
    UploadUniform(device, &standard[SSU_FrontMaterialDiffuse], rs.frontDiffuse);
    UploadUniform(device, &standard[SSU_ModelAmbient], rs.backAmbient);
    UploadViewportUniform(device, &standard[SSU_Viewport]);
    UploadDepthLimitsUniform(device, &standard[SSU_DepthLimits]);
    UploadDepthRangeUniform(device, &standard[SSU_DepthRange]);
    UploadMaterialUniform(device, &standard[SSU_Material]);
    const int32_t switches[8] = {device->reversedZ,      device->useSSAO,           device->useNormalMapping,
                                 device->useToneMapping, device->useBloom,          device->useGammaCorrection,
                                 device->unlighted,      device->useTextureAtlas};
    for (int i = 0; i < 8; ++i) {
        const int32_t on = switches[i] ? 1 : 0;
        UploadUniform(device, &standard[SSU_ReversedZ + i], &on);
    }
    UploadUniform(device, &standard[SSU_Exposure], &rs.uniformValues[0]);
    UploadUniform(device, &standard[SSU_EmissivePower], &rs.uniformValues[3]);
    UploadUniform(device, &standard[SSU_BloomThreshold], &device->uniformValues[0]);
    UploadUniform(device, &standard[SSU_BloomSoftThreshold], &device->uniformValues[1]);
    UploadUniform(device, &standard[SSU_Time], &device->time);
    UploadUniform(device, &standard[SSU_EmissiveColor], rs.uniformVectors[0]);
    // Samplers on their fixed units 17 to 23.
    for (int i = SSU_SSAO; i <= SSU_NormalMap; ++i) {
        const int32_t unit = 17 + (i - SSU_SSAO);
        UploadUniform(device, &standard[i], &unit);
    }
}

void SHADER_PROGRAM::EnsureCompiled(GX_DEVICE* device)
{
    if (programId == -1 && descriptor)
        CompileByName(device, this, descriptor, programName);
}

//-------------------------------------------------------------------------
// [SECTION] Use, blocks, release
//-------------------------------------------------------------------------

void SHADER_PROGRAM::Use(GX_DEVICE* device, SHADER_PROGRAM* previous)
{
    if (programId == -1)
        EnsureCompiled(device);
    const int32_t id = GetProgramId();
    if (previous && previous->programId == id && previous->applied) {
        ApplyUniforms(device);
        return;
    }
    device->SetCurrentProgram(this, GLuint(id == -1 ? 0 : id));
    applied = 1;
    ApplyUniforms(device);
}

void SHADER_PROGRAM::Unbind(GX_DEVICE* device, SHADER_PROGRAM* previous)
{
    if (previous && previous->programId == programId)
        return;
    device->SetCurrentProgram(previous, previous && previous->programId != -1 ? GLuint(previous->programId) : 0);
    applied = 0;
}

void SHADER_PROGRAM::UploadUniformBlocks(GX_DEVICE* device)
{
    for (int i = 0; i < blockCount; ++i) {
        SHADER_BLOCK& b = blocks[i];
        if (!b.cpu || b.size == 0)
            continue;
        GLuint buffer = 0;
        uint32_t offset = 0;
        if (!device->StreamUpload(1, b.size, 0, b.cpu, &buffer, &offset))
            continue;
        b.buffer = int32_t(buffer);
        b.offset = offset;
        b.dirty = 0;
        device->gl.glBindBufferRange(GL_UNIFORM_BUFFER, GLuint(b.binding), buffer, offset, b.size);
    }
}

void SHADER_PROGRAM::Release(GX_DEVICE* device)
{
    if (programId != -1) {
        if (device->currentProgram == this)
            device->SetCurrentProgram(nullptr, 0);
        device->DeleteProgram(GLuint(programId));
        programId = -1;
    }
    applied = 0;
    for (int i = 0; i < blockCount; ++i)
        CommonHeapFree(blocks[i].cpu);
    CommonHeapFree(blocks);
    blocks = nullptr;
    blockCount = 0;
    blockCapacity = 0;
}

//-------------------------------------------------------------------------
// [SECTION] Upload helpers
//-------------------------------------------------------------------------

void UploadVec4Uniform(GX_DEVICE* device, SHADER_UNIFORM* uniform, const float value[4])
{
    UploadUniform(device, uniform, value);
}

void UploadMat4Uniform(GX_DEVICE* device, SHADER_UNIFORM* uniform, const MAT4D& matrix)
{
    if (uniform->info.location < 0)
        return;
    float m[16];
    ToFloat(matrix, m);
    UploadUniform(device, uniform, m);
}

void UploadProjectionMatrix(GX_DEVICE* device, SHADER_UNIFORM* uniform) { UploadMat4Uniform(device, uniform, device->projection); }
void UploadViewMatrix(GX_DEVICE* device, SHADER_UNIFORM* uniform) { UploadMat4Uniform(device, uniform, device->view); }
void UploadPreviousViewMatrix(GX_DEVICE* device, SHADER_UNIFORM* uniform) { UploadMat4Uniform(device, uniform, device->previousView); }
void UploadModelMatrix(GX_DEVICE* device, SHADER_UNIFORM* uniform) { UploadMat4Uniform(device, uniform, device->model); }
void UploadShadowTextureMatrix(GX_DEVICE* device, SHADER_UNIFORM* uniform) { UploadMat4Uniform(device, uniform, device->shadowTextureMatrix); }

// A singular matrix has no inverse: the uniform keeps its last value.
void UploadInvViewMatrix(GX_DEVICE* device, SHADER_UNIFORM* uniform)
{
    MAT4D inverse;
    if (uniform->info.location >= 0 && device->view.Invert(inverse))
        UploadMat4Uniform(device, uniform, inverse);
}

void UploadInvProjectionMatrix(GX_DEVICE* device, SHADER_UNIFORM* uniform)
{
    MAT4D inverse;
    if (uniform->info.location >= 0 && device->projection.Invert(inverse))
        UploadMat4Uniform(device, uniform, inverse);
}

void UploadModelViewMatrix(GX_DEVICE* device, SHADER_UNIFORM* uniform)
{
    if (uniform->info.location < 0)
        return;
    MAT4D t;
    MAT4D::Multiply(device->view, device->model, t);
    UploadMat4Uniform(device, uniform, t);
}

void UploadNormalMatrix(GX_DEVICE* device, SHADER_UNIFORM* uniform)
{
    MAT4D inverse;
    if (uniform->info.location < 0 || !device->model.Invert(inverse))
        return;
    float m[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            m[c * 4 + r] = (r == 3 || c == 3) ? 0.0f : float(inverse.m[r * 4 + c]);
    UploadUniform(device, uniform, m);
}

void UploadShadowInvViewInvProjMatrix(GX_DEVICE* device, SHADER_UNIFORM* uniform)
{
    MAT4D inverseView, inverseProjection, t;
    if (uniform->info.location < 0 || !device->view.Invert(inverseView) || !device->projection.Invert(inverseProjection))
        return;
    MAT4D::Multiply(device->shadowTextureMatrix, inverseView, t);
    MAT4D::Multiply(t, inverseProjection, t);
    UploadMat4Uniform(device, uniform, t);
}

namespace {

void UploadRect(GX_DEVICE* device, SHADER_UNIFORM* uniform, const int32_t rect[4])
{
    const float v[4] = {float(rect[0]), float(rect[1]), float(rect[2]), float(rect[3])};
    UploadUniform(device, uniform, v);
}

} // namespace

void UploadViewportUniform(GX_DEVICE* device, SHADER_UNIFORM* uniform) { UploadRect(device, uniform, device->viewport); }
void UploadSSAOViewportUniform(GX_DEVICE* device, SHADER_UNIFORM* uniform) { UploadRect(device, uniform, device->ssaoViewport); }

void UploadDepthLimitsUniform(GX_DEVICE* device, SHADER_UNIFORM* uniform)
{
    const float n = device->clipNear, f = device->clipFar;
    const float v[4] = {n, f, f - n, f + n};
    UploadUniform(device, uniform, v);
}

void UploadDepthRangeUniform(GX_DEVICE* device, SHADER_UNIFORM* uniform)
{
    if (uniform->info.location < 0)
        return;
    float range[2] = {0.0f, 1.0f};
    device->gl11.glGetFloatv(GL_DEPTH_RANGE, range);
    const float v[3] = {range[0], range[1], range[1] - range[0]};
    UploadUniform(device, uniform, v);
}

// The two material values follow the exposure in the render state.
void UploadMaterialUniform(GX_DEVICE* device, SHADER_UNIFORM* uniform)
{
    const float v[4] = {device->renderState.uniformValues[1], device->renderState.uniformValues[2], 0.0f, 0.0f};
    UploadUniform(device, uniform, v);
}

//-------------------------------------------------------------------------
// [SECTION] Vertex-attribute binder
//-------------------------------------------------------------------------

void SHADER_ATTRIBUTE_BINDER::Enable(const SHADER_INTERFACE_RECORD& attribute, GLint size, GLenum type,
                                     GLboolean normalized, GLuint buffer, GLsizei stride, uintptr_t offset)
{
    if (attribute.location < 0 || count_ >= 256)
        return;
    const GLuint location = GLuint(attribute.location);
    device_->gl.glEnableVertexAttribArray(location);
    locations_[count_++] = location;
    device_->gl.glBindBuffer(GL_ARRAY_BUFFER, buffer);
    device_->gl.glVertexAttribPointer(location, size, type, normalized, stride, reinterpret_cast<const void*>(offset));
    device_->gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void SHADER_ATTRIBUTE_BINDER::EnableFloat2(const SHADER_INTERFACE_RECORD& a, GLuint buffer, GLsizei stride, uintptr_t offset)
{
    Enable(a, 2, GL_FLOAT, GL_FALSE, buffer, stride, offset);
}

void SHADER_ATTRIBUTE_BINDER::EnableFloat3(const SHADER_INTERFACE_RECORD& a, GLuint buffer, GLsizei stride, uintptr_t offset)
{
    Enable(a, 3, GL_FLOAT, GL_FALSE, buffer, stride, offset);
}

void SHADER_ATTRIBUTE_BINDER::EnableFloat4(const SHADER_INTERFACE_RECORD& a, GLuint buffer, GLsizei stride, uintptr_t offset)
{
    Enable(a, 4, GL_FLOAT, GL_FALSE, buffer, stride, offset);
}

void SHADER_ATTRIBUTE_BINDER::EnableUByte4Normalized(const SHADER_INTERFACE_RECORD& a, GLuint buffer, GLsizei stride,
                                                     uintptr_t offset)
{
    Enable(a, 4, GL_UNSIGNED_BYTE, GL_TRUE, buffer, stride, offset);
}

void SHADER_ATTRIBUTE_BINDER::DisableAll()
{
    for (int i = 0; i < count_; ++i)
        device_->gl.glDisableVertexAttribArray(locations_[i]);
    count_ = 0;
}

//-------------------------------------------------------------------------
// [SECTION] Source files
//-------------------------------------------------------------------------

char* ReadShaderSourceFile(const char* path, size_t* size)
{
    if (size)
        *size = 0;
    // Only regular files: a folder opens as a stream whose "size" is huge.
    if (!path || !path[0] || platform::GetPathKind(path, true) != platform::PATH_KIND::kFile)
        return nullptr;
    FILE* file = fopen(path, "rb");
    if (!file)
        return nullptr;
    char* text = nullptr;
    long length = -1;
    if (fseek(file, 0, SEEK_END) == 0)
        length = ftell(file);
    if (length >= 0 && fseek(file, 0, SEEK_SET) == 0) {
        text = static_cast<char*>(CommonHeapAlloc(size_t(length) + 1));
        if (text && fread(text, 1, size_t(length), file) != size_t(length)) {
            CommonHeapFree(text);
            text = nullptr;
        }
    }
    fclose(file);
    if (!text)
        return nullptr;
    text[length] = 0;
    if (size)
        *size = size_t(length);
    return text;
}

// The folder is given by the caller or is the executable's own, never a
// shared temporary folder that anyone could write; the working folder is
// left alone, since other threads resolve relative paths through it.
int ReadShaderStageFiles(const char* folder, const char* const names[6], char* sources[6])
{
    char exeFolder[kExeDirectoryCapacity];
    if (!folder) {
        if (GetExeDirectory(int32_t(sizeof(exeFolder)), exeFolder) <= 0)
            exeFolder[0] = 0;
        folder = exeFolder;
    }
    int read = 0;
    for (int i = 0; i < 6; ++i) {
        sources[i] = nullptr;
        if (!names || !names[i] || !names[i][0])
            continue;
        char path[1024];
        const int n = snprintf(path, sizeof(path), "%s/%s", folder, names[i]);
        if (n <= 0 || size_t(n) >= sizeof(path))
            continue; // a cut path would name another file
        sources[i] = ReadShaderSourceFile(path, nullptr);
        if (sources[i])
            ++read;
    }
    return read;
}

//-------------------------------------------------------------------------
// [SECTION] GuiShader
//-------------------------------------------------------------------------

namespace {

const char kGuiVertex[] = R"(#version 450
layout(location = 1) in vec2 a_Pos;
layout(location = 4) in vec2 a_TexCoord;
layout(location = 2) in vec4 a_Color4;
uniform mat4 u_ViewMatrix;
out vec2 v_TexCoord;
out vec4 v_Color;
void main()
{
    v_TexCoord = a_TexCoord;
    v_Color = a_Color4;
    gl_Position = u_ViewMatrix * vec4(a_Pos, 0.0, 1.0);
}
)";

const char kGuiFragment[] = R"(#version 450
uniform sampler2D u_Texture;
in vec2 v_TexCoord;
in vec4 v_Color;
out vec4 o_Color;
void main()
{
    o_Color = v_Color * texture(u_Texture, v_TexCoord);
}
)";

const SHADER_DESC_t kGuiDesc = {"GuiShader", kGuiVertex, nullptr, nullptr, nullptr, kGuiFragment, nullptr};

} // namespace

const SHADER_DESC_t* GuiShaderDescriptor()
{
    return &kGuiDesc;
}

GuiShader::GuiShader()
{
    uTexture.kind = SU_INT;
    uTexture.nameId = Crc32("u_Texture");
    uViewMatrix.kind = SU_MAT4;
    uViewMatrix.nameId = Crc32("u_ViewMatrix");
    descriptor = &kGuiDesc;
    programName = "GuiShader";
}

int GuiShader::BindUniformLocations(GX_DEVICE* device, const SHADER_PROGRAM_INFO& info)
{
    const int r = SHADER_PROGRAM::BindUniformLocations(device, info);
    BindUniform(&uTexture, info);
    BindUniform(&uViewMatrix, info);
    return r;
}

void GuiShader::ApplyUniforms(GX_DEVICE* device)
{
    SHADER_PROGRAM::ApplyUniforms(device);
    float m[16];
    ToFloat(device->view, m);
    UploadUniform(device, &uViewMatrix, m);
    const int32_t unit = 0;
    UploadUniform(device, &uTexture, &unit);
}

void GuiShader::EnsureCompiled(GX_DEVICE* device)
{
    if (programId == -1)
        CompileByName(device, this, &kGuiDesc, "GuiShader");
}

GuiShader* GetThreadGuiShader()
{
    static thread_local std::unique_ptr<GuiShader> shader;
    if (!shader)
        shader.reset(new (std::nothrow) GuiShader);
    return shader.get();
}
