// Shader program base: uniform records and their upload rule, compilation
// and linking, error reports, the link tables, binding, the standard uniforms,
// uniform blocks, Use/Unbind, the upload helpers, the vertex-attribute binder,
// stage source files, GuiShader and CheckerShader.
//
// Index of this file:
// [SECTION] Uniform records
// [SECTION] Compilation
// [SECTION] Link tables
// [SECTION] Binding and standard uniforms
// [SECTION] Use, blocks, release
// [SECTION] Upload helpers
// [SECTION] Vertex-attribute binder
// [SECTION] Source files
// [SECTION] GuiShader and CheckerShader
#include "shell/viewer/shader_program.h"

#include "core/common_heap.h"
#include "core/crc32.h"
#include "core/exe_path.h"
#include "core/log.h"
#include "platform/file_system.h"
#include "platform/regular_file.h"
#include "shell/viewer/render_hooks.h"

#include <cstdio>
#include <cstring>
#include <memory>

//-------------------------------------------------------------------------
// [SECTION] Uniform records
//-------------------------------------------------------------------------

namespace {

// Default entries handed back when a lookup finds nothing, so FindEntry and FindBlock can return a
// reference and their callers need no null test.
const SHADER_UNIFORM_ENTRY_t kNotFound{};
const SHADER_BLOCK_ENTRY_t kNoBlock{};

// Compares name CRCs, not strings, and returns the first match. A null table is fine with a count
// of zero, which is how BindNothing calls it. The result refers into the caller's table, so it
// must be copied before that table is freed.
const SHADER_UNIFORM_ENTRY_t& FindEntry(const SHADER_UNIFORM_ENTRY_t* table, int32_t count, uint32_t id)
{
    for (int32_t i = 0; i < count; ++i)
        if (table[i].nameId == id)
            return table[i];
    return kNotFound;
}

const SHADER_BLOCK_ENTRY_t& FindBlock(const SHADER_LINK_TABLES_t& tables, int32_t binding)
{
    // A loose or missing uniform has binding -1, which no block entry holds.
    for (int32_t i = 0; i < tables.blockCount; ++i)
        if (tables.blocks[i].binding == binding)
            return tables.blocks[i];
    return kNoBlock;
}

// Works for every record type that has info and block members. Both are copied by value, so the
// link tables may be freed once binding is over; the record's stored value is left as it was.
template <class RECORD>
void BindRecord(RECORD* record, uint32_t id, const SHADER_LINK_TABLES_t& tables)
{
    record->info = FindEntry(tables.uniforms, tables.uniformCount, id);
    // Must follow the line above: the block is looked up by the binding that the freshly copied
    // entry carries.
    record->block = FindBlock(tables, record->info.blockBinding);
}

} // namespace

// A vertex input has no value and no block, so its entry alone is copied; an input the program
// does not use ends up with the not-found entry.
void SHADER_UNIFORM::BindInput(SHADER_UNIFORM_ENTRY_t* input, uint32_t id, const SHADER_LINK_TABLES_t& tables)
{
    *input = FindEntry(tables.inputs, tables.inputCount, id);
}

// The typed wrappers differ in the record type alone. Uint and float uniforms go through the
// scalar record too, since its storage is raw 32-bit words.
void SHADER_UNIFORM::BindScalar(SHADER_UNIFORM_SCALAR* r, uint32_t id, const SHADER_LINK_TABLES_t& t) { BindRecord(r, id, t); }
void SHADER_UNIFORM::BindVec2(SHADER_UNIFORM_VEC2* r, uint32_t id, const SHADER_LINK_TABLES_t& t) { BindRecord(r, id, t); }
void SHADER_UNIFORM::BindVec3(SHADER_UNIFORM_VEC3* r, uint32_t id, const SHADER_LINK_TABLES_t& t) { BindRecord(r, id, t); }
void SHADER_UNIFORM::BindVec4(SHADER_UNIFORM_VEC4* r, uint32_t id, const SHADER_LINK_TABLES_t& t) { BindRecord(r, id, t); }
void SHADER_UNIFORM::BindVec4Array3(SHADER_UNIFORM_VEC4X3* r, uint32_t id, const SHADER_LINK_TABLES_t& t) { BindRecord(r, id, t); }
void SHADER_UNIFORM::BindMat4(SHADER_UNIFORM_MAT4* r, uint32_t id, const SHADER_LINK_TABLES_t& t) { BindRecord(r, id, t); }

// The one path by which uniform values leave the records. The meaning of info.location depends on
// info.inBlock: a GL uniform location for a loose uniform, a byte offset inside the block for a
// member. The device calls name no program, so the program that owns the record has to be current.
void UploadUniformValue(GX_DEVICE* device, const SHADER_UNIFORM_ENTRY_t& info, const SHADER_BLOCK_ENTRY_t& block,
                        uint32_t* recordValue, const void* value, uint32_t bytes, SHADER_SETTER setter)
{
    // An absent uniform is dropped before anything is stored, so its record keeps the value it
    // had.
    if (info.location < 0)
        return;
    // A caller may pass the record's own storage to send it again; copying a range onto itself
    // with memcpy is not allowed, hence the test.
    if (recordValue != value)
        std::memcpy(recordValue, value, bytes);
    // A block member goes to the device with its block index, size and byte offset, and no
    // glUniform-style call is made. The bytes reach the GPU later, through UploadUniformBlocks.
    if (info.inBlock) {
        device->WriteBlockUniform(block.blockIndex, recordValue, bytes, uint32_t(info.location));
        return;
    }
    const GLint location = info.location;
    const void* v = recordValue;
    // The record holds untyped words, so the setter chosen by the caller decides how they are
    // read. It has to agree with the type declared in the shader, since GL rejects a mismatched
    // glUniform call.
    switch (setter) {
    case SHADER_SET_1I: device->SetUniform1i(location, static_cast<const int32_t*>(v)); break;
    case SHADER_SET_1UI: device->SetUniform1ui(location, static_cast<const uint32_t*>(v)); break;
    case SHADER_SET_1F: device->SetUniform1f(location, static_cast<const float*>(v)); break;
    case SHADER_SET_2FV: device->SetUniform2fv(location, static_cast<const float*>(v)); break;
    case SHADER_SET_2UIV: device->SetUniform2uiv(location, static_cast<const uint32_t*>(v)); break;
    case SHADER_SET_3FV: device->SetUniform3fv(location, static_cast<const float*>(v)); break;
    case SHADER_SET_4FV: device->SetUniform4fv(location, static_cast<const float*>(v)); break;
    case SHADER_SET_4IV: device->SetUniform4iv(location, static_cast<const int32_t*>(v)); break;
    case SHADER_SET_4UIV: device->SetUniform4uiv(location, static_cast<const uint32_t*>(v)); break;
    case SHADER_SET_4FV_ARRAY3: device->SetUniform4fvArray(location, 3, static_cast<const float*>(v)); break;
    case SHADER_SET_MATRIX4FV: device->SetUniformMatrix4fv(location, static_cast<const float*>(v)); break;
    }
}

namespace {

// The byte count comes from the record's storage, not from the caller: a matrix record of sixteen
// floats copies 64 bytes. The pointer passed in must therefore cover the whole value.
template <class RECORD>
void Upload(GX_DEVICE* device, RECORD* record, const void* value, SHADER_SETTER setter)
{
    UploadUniformValue(device, record->info, record->block, record->value, value, sizeof(record->value), setter);
}

} // namespace

// The address of the by-value argument is good enough here, because UploadUniformValue copies it
// into the record before sending.
void UploadInt(GX_DEVICE* d, SHADER_UNIFORM_SCALAR* r, int32_t v) { Upload(d, r, &v, SHADER_SET_1I); }
void UploadUint(GX_DEVICE* d, SHADER_UNIFORM_SCALAR* r, uint32_t v) { Upload(d, r, &v, SHADER_SET_1UI); }
void UploadFloat(GX_DEVICE* d, SHADER_UNIFORM_SCALAR* r, float v) { Upload(d, r, &v, SHADER_SET_1F); }
void UploadVec2Uniform(GX_DEVICE* d, SHADER_UNIFORM_VEC2* r, const float v[2]) { Upload(d, r, v, SHADER_SET_2FV); }
void UploadUvec2Uniform(GX_DEVICE* d, SHADER_UNIFORM_VEC2* r, const uint32_t v[2]) { Upload(d, r, v, SHADER_SET_2UIV); }
void UploadVec3Uniform(GX_DEVICE* d, SHADER_UNIFORM_VEC3* r, const float v[3]) { Upload(d, r, v, SHADER_SET_3FV); }
void UploadVec4Uniform(GX_DEVICE* d, SHADER_UNIFORM_VEC4* r, const float v[4]) { Upload(d, r, v, SHADER_SET_4FV); }
// Twelve floats make three consecutive vec4 values, 48 bytes, sent in one call with the fixed
// array count of 3.
void UploadVec4Array3Uniform(GX_DEVICE* d, SHADER_UNIFORM_VEC4X3* r, const float v[12]) { Upload(d, r, v, SHADER_SET_4FV_ARRAY3); }
void UploadMat4Uniform(GX_DEVICE* d, SHADER_UNIFORM_MAT4* r, const float v[16]) { Upload(d, r, v, SHADER_SET_MATRIX4FV); }

// Writes the stage names of a mask, lowest bit first, separated by bars. Bit order is the one
// ReadLinkTables gives stageMask: a mask of 17 (1 + 16) yields "VERTEX | FRAGMENT", and 0 yields
// an empty text. Bits above the sixth are ignored, and a small buffer gets a cut but terminated
// text.
void ShaderStageMaskText(uint32_t mask, char* out, int size)
{
    static const char* const names[6] = {"VERTEX", "TESS_CONTROL", "TESS_EVALUATION", "GEOMETRY", "FRAGMENT", "COMPUTE"};
    if (size <= 0)
        return;
    out[0] = 0;
    for (int i = 0; i < 6; ++i) {
        if (!(mask & (1u << i)))
            continue;
        // The new text is built apart from out, because snprintf must not read from the buffer it
        // writes. All six names with their separators take 71 characters, so 256 is enough.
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

// Reports a failed stage (stage >= 0, its position among the present stages)
// or link (stage -1): one log line and one box through the device's hook,
// both with the driver's log.
void ReportFailure(GX_DEVICE* device, GLuint object, int stage, const char* name)
{
    // Stays 0 if the query fails, which leads to an empty log rather than an undefined length.
    GLint length = 0;
    if (stage >= 0)
        device->gl.glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        device->gl.glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    // One byte more than the reported length, so that a driver reporting no log still leaves room
    // for a terminator and the text below is a valid empty string.
    std::unique_ptr<char[]> log(new char[size_t(length > 0 ? length : 0) + 1]);
    log[0] = 0;
    if (length > 0) {
        if (stage >= 0)
            device->gl.glGetShaderInfoLog(object, length + 1, nullptr, log.get());
        else
            device->gl.glGetProgramInfoLog(object, length + 1, nullptr, log.get());
        log[length] = 0;
    }
    char caption[512];
    if (name)
        snprintf(caption, sizeof(caption), "Shader compile error - %s iShader:%d", name, stage);
    else
        snprintf(caption, sizeof(caption), "Shader compile error");
    const size_t logLength = strlen(log.get());
    // Driver logs may or may not end with a newline; one is added when it is missing, and also for
    // an empty log, so that the next log entry starts on its own line.
    LogPrintf("%s: %s%s", caption, log.get(), logLength && log[logLength - 1] == '\n' ? "" : "\n");
    ShowGlMessageBox(log.get(), caption, GX_MB_OK, GX_MB_WAIT);
}

// Pairs a fixed attribute location with the shader name that is bound to it before linking.
struct ATTRIBUTE_BINDING {
    int32_t location;
    const char* name;
};

} // namespace

// Compiles the stages whose text is present, links them and stores the program id. It neither
// releases an earlier program nor reads the link tables; CompileByName and CompileFromSources do
// that around it. On failure programId is -1 and buildFailed is 1, so EnsureCompiled will not try
// again.
bool SHADER_PROGRAM::CompileProgram(SHADER_PROGRAM* program, GX_DEVICE* device, const SHADER_DESC_t* desc,
                                    const char* name, bool bindAttributes)
{
    // Both colour names share one location, so a mesh can feed its colour the same way whether a
    // shader declares three or four components. This suits programs that use one of the two at a
    // time.
    static const ATTRIBUTE_BINDING bindings[] = {
        {SHADER_LOC_COLOR, "a_Color3"}, {SHADER_LOC_COLOR, "a_Color4"}, {SHADER_LOC_POS, "a_Pos"},
        {SHADER_LOC_NORMAL, "a_Normal"}, {SHADER_LOC_TEXCOORD, "a_TexCoord"}};
    if (!name)
        name = desc->name;
    device->EnsureEntryPoints(1);
    // The order of the sources must match that of the types below, because one index picks both.
    const char* sources[6] = {desc->vertex, desc->tessControl, desc->tessEvaluation,
                              desc->geometry, desc->fragment, desc->compute};
    const GLenum types[6] = {GL_VERTEX_SHADER, GL_TESS_CONTROL_SHADER, GL_TESS_EVALUATION_SHADER,
                             GL_GEOMETRY_SHADER, GL_FRAGMENT_SHADER, GL_COMPUTE_SHADER};
    // Filled without gaps: a program with vertex and fragment texts uses entries 0 and 1, although
    // their source indices are 0 and 4.
    GLuint stages[6];
    int count = 0;
    for (int i = 0; i < 6; ++i) {
        if (!sources[i])
            continue;
        stages[count] = device->CreateShader(types[i]);
        // The null length array tells GL that the text ends at its terminator, so each source must
        // be a null-terminated string.
        device->gl.glShaderSource(stages[count], 1, &sources[i], nullptr);
        device->gl.glCompileShader(stages[count]);
        ++count;
    }
    // The statuses are read whether or not checkErrors is set: a program
    // whose stage or link failed is never marked built.
    bool ok = count > 0;
    // Statuses are read after all the compiles have been issued. Asking for a status can make the
    // driver wait for that stage, so asking inside the first loop could serialise the work.
    for (int i = 0; i < count; ++i) {
        GLint compiled = 0;
        device->gl.glGetShaderiv(stages[i], GL_COMPILE_STATUS, &compiled);
        if (!compiled) {
            ok = false;
            if (program->checkErrors)
                ReportFailure(device, stages[i], i, name);
        }
    }
    // Linking goes ahead even after a failed stage; the link then fails as well and, with
    // checkErrors set, gives a second report. The id exists from here on, so the failure path has
    // to delete it.
    const GLuint id = device->CreateProgram();
    for (int i = 0; i < count; ++i)
        device->gl.glAttachShader(id, stages[i]);
    // Attribute locations take effect at link time, so they must be bound before glLinkProgram.
    // Names that the program does not declare are ignored by GL.
    if (bindAttributes)
        for (const ATTRIBUTE_BINDING& b : bindings)
            device->gl.glBindAttribLocation(id, GLuint(b.location), b.name);
    device->gl.glLinkProgram(id);
    GLint linked = 0;
    device->gl.glGetProgramiv(id, GL_LINK_STATUS, &linked);
    if (!linked) {
        ok = false;
        if (program->checkErrors)
            ReportFailure(device, id, -1, name);
    }
    // The linked program keeps its own executable code. A shader that is still attached would only
    // be flagged for deletion, so each is detached first; this runs for failed builds too.
    for (int i = 0; i < count; ++i) {
        device->gl.glDetachShader(id, stages[i]);
        device->DeleteShader(stages[i]);
    }
    if (!ok) {
        // A program that did not link cannot draw. It is deleted and marked
        // failed, so that it is neither drawn with nor built (and reported)
        // again at every use; Release clears the mark.
        device->DeleteProgram(id);
        program->programId = -1;
        program->buildFailed = 1;
        return false;
    }
    program->programId = int32_t(id);
    program->buildFailed = 0;
    return true;
}

//-------------------------------------------------------------------------
// [SECTION] Link tables
//-------------------------------------------------------------------------

namespace {

// Reads one active uniform or input into its entry: name (cut to 255
// characters and always terminated, whatever length the driver reports),
// location, type, array size and the name's CRC-32. Both kinds are queried
// through calls of the same signatures.
template <class GET_ACTIVE, class GET_LOCATION>
void ReadActiveEntry(GET_ACTIVE getActive, GET_LOCATION getLocation, GLuint program, GLuint index,
                     SHADER_UNIFORM_ENTRY_t& e)
{
    // getActive is told 255 bytes, so index 255 stays free for the terminator written below.
    char text[256];
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    getActive(program, index, 255, &length, &size, &type, text);
    // Clamps the reported length into 0 to 255 so that it is usable as an index: -1 becomes 0 and
    // 300 becomes 255.
    length = length < 255 ? (length > 0 ? length : 0) : 255;
    text[length] = 0;
    // Needs the terminated text, hence after the line above. For a member of a uniform block GL
    // returns -1 here, which ReadLinkTables uses to recognise it.
    e.location = getLocation(program, text);
    e.inBlock = 0;
    e.blockBinding = -1;
    e.type = type;
    e.size = size;
    // Must give the same value as Id for the same name, since the binding code finds uniforms by
    // this number alone.
    e.nameId = Crc32(text, length, 0);
}

// How many active uniforms or inputs the program has, at most limit (the size
// of the table they are read into).
GLint ActiveCount(GX_DEVICE* device, GLuint program, GLenum what, int32_t limit)
{
    // Starts at 0 so that a failed query counts as no entries.
    GLint count = 0;
    device->gl.glGetProgramiv(program, what, &count);
    // With a limit of 64, a count of 70 gives 64 and a negative count gives 0; entries past the
    // limit are not read and their uniforms bind as absent.
    return count > limit ? limit : (count > 0 ? count : 0);
}

// Reads the block, uniform and input tables of the linked program (blocks
// first: each block gets the binding point equal to its index, which its
// members' entries then carry) and hands them to BindUniformLocations.
int ReadLinkTables(GX_DEVICE* device, SHADER_PROGRAM* program, int32_t uniformLimit, int32_t blockLimit,
                   int32_t inputLimit)
{
    const GLuint id = GLuint(program->programId);
    // Scratch tables that live until this function returns. They can go then because binding
    // copies the entries it needs into the program's records.
    auto blocks = std::make_unique<SHADER_BLOCK_ENTRY_t[]>(size_t(blockLimit));
    auto uniforms = std::make_unique<SHADER_UNIFORM_ENTRY_t[]>(size_t(uniformLimit));
    auto inputs = std::make_unique<SHADER_UNIFORM_ENTRY_t[]>(size_t(inputLimit));

    GLint blockCount = 0;
    device->GetProgramInterfaceiv(id, GL_UNIFORM_BLOCK, GL_ACTIVE_RESOURCES, &blockCount);
    blockCount = blockCount > blockLimit ? blockLimit : (blockCount > 0 ? blockCount : 0);
    for (GLint i = 0; i < blockCount; ++i) {
        // Done before the properties are queried, so that the GL_BUFFER_BINDING read below already
        // reports the new binding point.
        device->gl.glUniformBlockBinding(id, GLuint(i), GLuint(i));
        // The order fixes the meaning of values: 0 is the size, 1 the binding, and 2 to 7 are the
        // six stages in the order of the stage mask bits.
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
        SHADER_BLOCK_ENTRY_t& b = blocks[size_t(i)];
        b.blockIndex = i;
        b.binding = values[1];
        b.dataSize = values[0] > 0 ? values[0] : 0;
        b.stageMask = 0;
        // A block used by the vertex and fragment stages has values[2] and values[6] set, which
        // gives bits 0 and 4, a mask of 17.
        for (int s = 0; s < 6; ++s)
            if (values[2 + s])
                b.stageMask |= 1u << s;
    }

    const GLint uniformCount = ActiveCount(device, id, GL_ACTIVE_UNIFORMS, uniformLimit);
    for (GLint i = 0; i < uniformCount; ++i) {
        SHADER_UNIFORM_ENTRY_t& e = uniforms[size_t(i)];
        ReadActiveEntry(device->gl.glGetActiveUniform, device->gl.glGetUniformLocation, id, GLuint(i), e);
        // No location means either a block member or a uniform GL gives no location at all, such
        // as a built-in one. The block index tells them apart.
        if (e.location < 0) {
            const GLenum props[2] = {GL_OFFSET, GL_BLOCK_INDEX};
            // Preset to -1 so that a failed query leaves the uniform marked as absent instead of
            // turning it into a member of block 0.
            GLint values[2] = {-1, -1};
            device->GetProgramResourceiv(id, GL_UNIFORM, GLuint(i), 2, props, 2, nullptr, values);
            if (values[1] >= 0) {
                // For a block member the location field now holds the byte offset. Offset 0 is
                // valid, which is why uploads test for a negative location and not for zero.
                e.location = values[0];
                e.inBlock = 1;
                // Every block's binding point is its index (set above).
                e.blockBinding = values[1];
            }
        }
    }

    const GLint inputCount = ActiveCount(device, id, GL_ACTIVE_ATTRIBUTES, inputLimit);
    for (GLint i = 0; i < inputCount; ++i)
        ReadActiveEntry(device->gl.glGetActiveAttrib, device->gl.glGetAttribLocation, id, GLuint(i), inputs[size_t(i)]);

    // The counts are the clamped ones, so lookups never run past the entries filled above.
    const SHADER_LINK_TABLES_t tables = {uniforms.get(), blocks.get(), inputs.get(), uniformCount, blockCount, inputCount};
    // Goes through the program's own BindUniformLocations, so that GuiShader and CheckerShader
    // also bind the records they add.
    return program->BindUniformLocations(device, tables);
}

// After a failed build every record goes back to "not present".
void BindNothing(GX_DEVICE* device, SHADER_PROGRAM* program)
{
    // With zero counts every lookup misses, so each record gets a negative location and later
    // uploads skip it. Without this, the locations of a replaced program would stay in the
    // records.
    const SHADER_LINK_TABLES_t empty = {nullptr, nullptr, nullptr, 0, 0, 0};
    program->BindUniformLocations(device, empty);
}

} // namespace

// Builds from a descriptor with the fixed attribute locations. Returns -1 when there is no
// descriptor or the build fails; otherwise the result of BindUniformLocations, where 0 means that
// the program linked but its block copies could not be allocated.
int SHADER_PROGRAM::CompileByName(GX_DEVICE* device, SHADER_PROGRAM* program, const SHADER_DESC_t* desc,
                                  const char* name)
{
    if (!desc)
        return -1;
    // A rebuild replaces the old program instead of leaking it.
    if (program->programId != -1)
        program->Release(device);
    // Bindings are reset on failure because the release above deletes the program but leaves the
    // uniform records pointing at its old locations.
    if (!CompileProgram(program, device, desc, name, true)) {
        BindNothing(device, program);
        return -1;
    }
    return ReadLinkTables(device, program, kLinkTableEntries, kLinkTableEntries, kLinkTableEntries);
}

// Builds from loose texts, of which one may be null. Attribute locations are left to the linker,
// so callers have to use those found in the attributes table rather than the fixed ones. The
// results are those of CompileByName.
int SHADER_PROGRAM::CompileFromSources(GX_DEVICE* device, SHADER_PROGRAM* program, const char* fragment,
                                       const char* vertex)
{
    if (!fragment && !vertex)
        return -1;
    // Zeroed, so the stages not given stay null and are skipped. The descriptor lives on the stack
    // and is used only during this call; it is not stored in the program.
    SHADER_DESC_t desc = {};
    desc.name = program->programName;
    desc.vertex = vertex;
    desc.fragment = fragment;
    if (program->programId != -1)
        program->Release(device);
    if (!CompileProgram(program, device, &desc, desc.name, false)) {
        BindNothing(device, program);
        return -1;
    }
    // Uses limits of its own, separate from those of CompileByName; whatever lies past them binds
    // as absent.
    return ReadLinkTables(device, program, kSourceLinkUniforms, kSourceLinkBlocks, kSourceLinkInputs);
}

//-------------------------------------------------------------------------
// [SECTION] Binding and standard uniforms
//-------------------------------------------------------------------------

namespace {

// The lookup key of a uniform or attribute name. The text must match the GLSL name exactly,
// including the struct member path as in "u_Light0.Ambient".
uint32_t Id(const char* name)
{
    return Crc32(name);
}

// The light members' name identifiers, light by light.
struct LIGHT_IDS {
    uint32_t sourcePos, spotDirection, ambient, diffuse;
};

// Valid for light 0 to 3; the index is not checked. The table is built on the first call and
// shared afterwards, so the names are hashed once.
const LIGHT_IDS& LightIds(int light)
{
    static const LIGHT_IDS ids[4] = {
        {Id("u_Light0.SourcePos"), Id("u_Light0.SpotDirection"), Id("u_Light0.Ambient"), Id("u_Light0.Diffuse")},
        {Id("u_Light1.SourcePos"), Id("u_Light1.SpotDirection"), Id("u_Light1.Ambient"), Id("u_Light1.Diffuse")},
        {Id("u_Light2.SourcePos"), Id("u_Light2.SpotDirection"), Id("u_Light2.Ambient"), Id("u_Light2.Diffuse")},
        {Id("u_Light3.SourcePos"), Id("u_Light3.SpotDirection"), Id("u_Light3.Ambient"), Id("u_Light3.Diffuse")},
    };
    return ids[light];
}

// "u_ProjectionViewModelMatrix": the product that no program declares.
constexpr uint32_t kProjectionViewModelId = 0xA8124321u;

// Connects the uniforms that any program may declare with the records that
// SHADER_PROGRAM::ApplyUniforms fills. A new standard uniform needs a row here and an upload
// there; with the row missing, its record is never given a location and the upload does nothing.
void BindStandardRecords(SHADER_STANDARD_RECORDS& s, const SHADER_LINK_TABLES_t& t)
{
    // Each row pairs a pointer to member with a name id, so the static table holds no object
    // address and serves every program's record set.
    struct MAT4_ROW { SHADER_UNIFORM_MAT4 SHADER_STANDARD_RECORDS::*record; uint32_t id; };
    static const MAT4_ROW mats[] = {
        {&SHADER_STANDARD_RECORDS::u_NormalMatrix, Id("u_NormalMatrix")},
        {&SHADER_STANDARD_RECORDS::u_ViewMatrix, Id("u_ViewMatrix")},
        {&SHADER_STANDARD_RECORDS::u_PreviousViewMatrix, Id("u_PreviousViewMatrix")},
        {&SHADER_STANDARD_RECORDS::u_InvViewMatrix, Id("u_InvViewMatrix")},
        {&SHADER_STANDARD_RECORDS::u_ModelMatrix, Id("u_ModelMatrix")},
        {&SHADER_STANDARD_RECORDS::u_PreviousModelMatrix, Id("u_PreviousModelMatrix")},
        {&SHADER_STANDARD_RECORDS::u_ModelViewMatrix, Id("u_ModelViewMatrix")},
        {&SHADER_STANDARD_RECORDS::u_ProjectionMatrix, Id("u_ProjectionMatrix")},
        {&SHADER_STANDARD_RECORDS::u_InvProjectionMatrix, Id("u_InvProjectionMatrix")},
        {&SHADER_STANDARD_RECORDS::u_ProjectionViewModelMatrix, kProjectionViewModelId},
    };
    for (const MAT4_ROW& row : mats)
        SHADER_UNIFORM::BindMat4(&(s.*row.record), row.id, t);
    for (int light = 0; light < 4; ++light) {
        const LIGHT_IDS& ids = LightIds(light);
        SHADER_UNIFORM::BindVec3(&s.u_Light[light].SourcePos, ids.sourcePos, t);
        SHADER_UNIFORM::BindVec3(&s.u_Light[light].SpotDirection, ids.spotDirection, t);
        SHADER_UNIFORM::BindVec4(&s.u_Light[light].Ambient, ids.ambient, t);
        SHADER_UNIFORM::BindVec4(&s.u_Light[light].Diffuse, ids.diffuse, t);
    }
    struct VEC4_ROW { SHADER_UNIFORM_VEC4 SHADER_STANDARD_RECORDS::*record; uint32_t id; };
    static const VEC4_ROW vec4s[] = {
        {&SHADER_STANDARD_RECORDS::u_FrontMaterialAmbient, Id("u_FrontMaterialAmbient")},
        {&SHADER_STANDARD_RECORDS::u_FrontMaterialDiffuse, Id("u_FrontMaterialDiffuse")},
        {&SHADER_STANDARD_RECORDS::u_ModelAmbient, Id("u_ModelAmbient")},
        {&SHADER_STANDARD_RECORDS::u_Viewport, Id("u_Viewport")},
        {&SHADER_STANDARD_RECORDS::u_DepthLimits, Id("u_DepthLimits")},
        {&SHADER_STANDARD_RECORDS::u_Material, Id("u_Material")},
        {&SHADER_STANDARD_RECORDS::u_EmissiveColor, Id("u_EmissiveColor")},
    };
    for (const VEC4_ROW& row : vec4s)
        SHADER_UNIFORM::BindVec4(&(s.*row.record), row.id, t);
    static const uint32_t depthRangeId = Id("u_DepthRange");
    SHADER_UNIFORM::BindVec3(&s.u_DepthRange, depthRangeId, t);
    struct SCALAR_ROW { SHADER_UNIFORM_SCALAR SHADER_STANDARD_RECORDS::*record; uint32_t id; };
    static const SCALAR_ROW scalars[] = {
        {&SHADER_STANDARD_RECORDS::u_ReversedZ, Id("u_ReversedZ")},
        {&SHADER_STANDARD_RECORDS::u_UseNormalMapping, Id("u_UseNormalMapping")},
        {&SHADER_STANDARD_RECORDS::u_UseSSAO, Id("u_UseSSAO")},
        {&SHADER_STANDARD_RECORDS::u_UseToneMapping, Id("u_UseToneMapping")},
        {&SHADER_STANDARD_RECORDS::u_UseBloom, Id("u_UseBloom")},
        {&SHADER_STANDARD_RECORDS::u_UseGammaCorrection, Id("u_UseGammaCorrection")},
        {&SHADER_STANDARD_RECORDS::u_Unlighted, Id("u_Unlighted")},
        {&SHADER_STANDARD_RECORDS::u_UseTextureAtlas, Id("u_UseTextureAtlas")},
        {&SHADER_STANDARD_RECORDS::u_CubeMap, Id("u_CubeMap")},
        {&SHADER_STANDARD_RECORDS::u_Irradiance, Id("u_Irradiance")},
        {&SHADER_STANDARD_RECORDS::u_EnvMapPrefiltered, Id("u_EnvMapPrefiltered")},
        {&SHADER_STANDARD_RECORDS::u_BRDFLut, Id("u_BRDFLut")},
        {&SHADER_STANDARD_RECORDS::u_MetallicRoughness, Id("u_MetallicRoughness")},
        {&SHADER_STANDARD_RECORDS::u_NormalMap, Id("u_NormalMap")},
        {&SHADER_STANDARD_RECORDS::u_SSAO, Id("u_SSAO")},
        {&SHADER_STANDARD_RECORDS::u_Exposure, Id("u_Exposure")},
        {&SHADER_STANDARD_RECORDS::u_EmissivePower, Id("u_EmissivePower")},
        {&SHADER_STANDARD_RECORDS::u_BloomThreshold, Id("u_BloomThreshold")},
        {&SHADER_STANDARD_RECORDS::u_BloomSoftThreshold, Id("u_BloomSoftThreshold")},
        {&SHADER_STANDARD_RECORDS::u_Time, Id("u_Time")},
    };
    for (const SCALAR_ROW& row : scalars)
        SHADER_UNIFORM::BindScalar(&(s.*row.record), row.id, t);
}

// Frees the copies first and the array that holds their pointers last. Resetting the counts as
// well makes a second call harmless and lets the next bind start from an empty array, which
// matters because Release and the destructor may both run.
void FreeBlockCopies(SHADER_ATTRIBUTES* program)
{
    for (int32_t i = 0; i < program->blockCount; ++i)
        CommonHeapFree(program->blocks[i].cpu);
    CommonHeapFree(program->blocks);
    program->blocks = nullptr;
    program->blockCount = 0;
    program->blockCapacity = 0;
}

} // namespace

SHADER_ATTRIBUTES::~SHADER_ATTRIBUTES()
{
    // Heap blocks only: a library freed at thread exit makes no GL call.
    FreeBlockCopies(this);
}

// Binds attributes, block copies and standard records after a build, or resets them when given
// empty tables. Returns 1, or 0 when memory for the block copies ran out; the other records are
// bound in either case. Subclasses call this first and then bind their own.
int SHADER_PROGRAM::BindUniformLocations(GX_DEVICE*, const SHADER_LINK_TABLES_t& t)
{
    // The order must follow the ATTR_ indices, since position i here fills attributes[i].
    static const uint32_t inputIds[ATTR_COUNT] = {Id("a_Pos"),      Id("a_Normal"), Id("a_Color3"),
                                                  Id("a_TexCoord"), Id("a_BoneID"), Id("a_BoneWeight")};
    static const uint32_t color4Id = Id("a_Color4");
    for (int i = 0; i < ATTR_COUNT; ++i)
        SHADER_UNIFORM::BindInput(&attributes[i], inputIds[i], t);
    // Colour has two possible names and one slot: a_Color3 is tried first, and a_Color4 takes the
    // slot when the first is absent.
    if (attributes[ATTR_COLOR].location < 0)
        SHADER_UNIFORM::BindInput(&attributes[ATTR_COLOR], color4Id, t);

    // Block copy i mirrors block entry i; every copy starts zeroed.
    for (int32_t i = 0; i < blockCount; ++i)
        CommonHeapFree(blocks[i].cpu);
    // The old copies are gone, so the count drops to zero before anything can fail; a later free
    // then cannot touch them again.
    blockCount = 0;
    int result = 1;
    if (t.blockCount > blockCapacity) {
        int32_t capacity = blockCapacity;
        // Grows by about half each step and gets off zero thanks to the added 3: 0, 1, 3, 6, 10.
        // Five blocks from an empty array thus reserve room for six.
        while (capacity < t.blockCount)
            capacity = (capacity * 3 + 3) / 2;
        // The result is kept apart from blocks, because a failed realloc leaves the old array
        // allocated and its pointer must not be lost.
        auto* grown = static_cast<SHADER_BLOCK_COPY_t*>(CommonHeapRealloc(blocks, sizeof(SHADER_BLOCK_COPY_t) * size_t(capacity)));
        if (grown) {
            blocks = grown;
            blockCapacity = capacity;
        } else {
            result = 0;
        }
    }
    if (result) {
        for (int32_t i = 0; i < t.blockCount; ++i) {
            SHADER_BLOCK_COPY_t& b = blocks[i];
            // Array memory from realloc is uninitialised or holds an earlier program's copy, so
            // the element is reset in full before its fields are set.
            b = SHADER_BLOCK_COPY_t{};
            b.index = t.blocks[i].blockIndex;
            b.binding = t.blocks[i].binding;
            b.size = uint32_t(t.blocks[i].dataSize);
            // A block of size zero still gets one byte, so that a null pointer can be taken as out
            // of memory. UploadUniformBlocks skips such a block by its size.
            const size_t bytes = b.size ? b.size : 1;
            b.cpu = static_cast<uint8_t*>(CommonHeapAlloc(bytes));
            if (!b.cpu) {
                result = 0;
                break;
            }
            std::memset(b.cpu, 0, bytes);
            // Raised one copy at a time, so that after a failure FreeBlockCopies visits just the
            // copies that were allocated.
            blockCount = i + 1;
        }
        if (!result)
            FreeBlockCopies(this);
    }
    BindStandardRecords(standard, t);
    return result;
}

// Sends the device's current matrices, lights, material, switches and texture units to this
// program. The program must already be current, which Use sees to. Values for block members land
// in the block copies, so UploadUniformBlocks has to run after this and before the draw.
void SHADER_PROGRAM::ApplyUniforms(GX_DEVICE* device)
{
    // Each helper skips a record with a negative location, so products and
    // inverses are only formed for uniforms the program declares.
    SHADER_STANDARD_RECORDS& s = standard;
    UploadNormalMatrix(device, &s.u_NormalMatrix);
    UploadViewMatrix(device, &s.u_ViewMatrix);
    UploadPreviousViewMatrix(device, &s.u_PreviousViewMatrix);
    UploadInvViewMatrix(device, &s.u_InvViewMatrix);
    UploadModelMatrix(device, &s.u_ModelMatrix);
    UploadModelMatrix(device, &s.u_PreviousModelMatrix);
    UploadModelViewMatrix(device, &s.u_ModelViewMatrix);
    UploadProjectionMatrix(device, &s.u_ProjectionMatrix);
    UploadInvProjectionMatrix(device, &s.u_InvProjectionMatrix);
    // Tested here because the two products are formed before any helper is called, and they would
    // be wasted work for a program without this uniform.
    if (s.u_ProjectionViewModelMatrix.info.location >= 0) {
        MAT4D t;
        MAT4D::Multiply(device->projection, device->view, t);
        // Gives projection * view * model, so a column vector meets the model matrix first. The
        // result overwrites the left operand, which relies on Multiply coping with an output that
        // is also an input.
        MAT4D::Multiply(t, device->model, t);
        UploadMat4Uniform(device, &s.u_ProjectionViewModelMatrix, t);
    }
    GX_RENDER_STATE& rs = device->renderState;
    for (int light = 0; light < 4; ++light) {
        const GX_LIGHT& l = rs.lights[light];
        UploadVec3Uniform(device, &s.u_Light[light].SourcePos, l.direction);
        UploadVec3Uniform(device, &s.u_Light[light].SpotDirection, l.normalizedDirection);
        UploadVec4Uniform(device, &s.u_Light[light].Ambient, l.ambient);
        UploadVec4Uniform(device, &s.u_Light[light].Diffuse, l.diffuse);
    }
    UploadVec4Uniform(device, &s.u_FrontMaterialAmbient, rs.frontAmbient);
    UploadVec4Uniform(device, &s.u_FrontMaterialDiffuse, rs.frontDiffuse);
    UploadVec4Uniform(device, &s.u_ModelAmbient, rs.backAmbient);
    UploadViewportUniform(device, &s.u_Viewport);
    UploadDepthLimitsUniform(device, &s.u_DepthLimits);
    UploadDepthRangeUniform(device, &s.u_DepthRange);
    UploadMaterialUniform(device, &s.u_Material);
    // Switches are reduced to exactly 0 or 1, the form in which GLSL int and bool uniforms both
    // accept them.
    UploadInt(device, &s.u_ReversedZ, device->reversedZ ? 1 : 0);
    UploadInt(device, &s.u_UseSSAO, device->useSSAO ? 1 : 0);
    UploadInt(device, &s.u_UseNormalMapping, device->useNormalMapping ? 1 : 0);
    UploadInt(device, &s.u_UseToneMapping, device->useToneMapping ? 1 : 0);
    UploadInt(device, &s.u_UseBloom, device->useBloom ? 1 : 0);
    UploadInt(device, &s.u_UseGammaCorrection, device->useGammaCorrection ? 1 : 0);
    UploadInt(device, &s.u_Unlighted, device->unlighted ? 1 : 0);
    UploadInt(device, &s.u_UseTextureAtlas, device->useTextureAtlas ? 1 : 0);
    UploadFloat(device, &s.u_Exposure, rs.uniformValues[0]);
    UploadVec4Uniform(device, &s.u_EmissiveColor, rs.uniformVectors[0]);
    UploadFloat(device, &s.u_EmissivePower, rs.uniformValues[3]);
    UploadFloat(device, &s.u_BloomThreshold, device->uniformValues[0]);
    UploadFloat(device, &s.u_BloomSoftThreshold, device->uniformValues[1]);
    UploadFloat(device, &s.u_Time, device->time);
    // Samplers on their fixed units 17 to 23.
    UploadInt(device, &s.u_SSAO, 17);
    UploadInt(device, &s.u_CubeMap, 18);
    UploadInt(device, &s.u_Irradiance, 19);
    UploadInt(device, &s.u_EnvMapPrefiltered, 20);
    UploadInt(device, &s.u_BRDFLut, 21);
    UploadInt(device, &s.u_MetallicRoughness, 22);
    UploadInt(device, &s.u_NormalMap, 23);
}

// Builds on first use. A program marked as failed is left alone until Release clears the mark, so
// a broken shader is not compiled and reported on every draw.
void SHADER_PROGRAM::EnsureCompiled(GX_DEVICE* device)
{
    if (programId == -1 && !buildFailed && descriptor)
        CompileByName(device, this, descriptor, programName);
}

//-------------------------------------------------------------------------
// [SECTION] Use, blocks, release
//-------------------------------------------------------------------------

void SHADER_PROGRAM::Use(GX_DEVICE* device, SHADER_PROGRAM* previous)
{
    // Building happens before the id is read, because a successful build changes it; after a
    // failed one it is still -1.
    if (GetProgramId() == -1)
        EnsureCompiled(device);
    const int32_t id = GetProgramId();
    // When the preceding program object shares this GL program and is applied, the bind is skipped
    // and the uniforms alone are refreshed, as the matrices may have changed since.
    if (previous && previous->GetProgramId() == id && previous->applied) {
        ApplyUniforms(device);
        return;
    }
    // A program that could not be built binds GL program 0. Its records were reset by BindNothing,
    // so the uploads that follow skip themselves.
    device->SetCurrentProgram(this, GLuint(id == -1 ? 0 : id));
    applied = 1;
    ApplyUniforms(device);
}

// Hands the device back to the previous program, or to none. The previous program's uniforms are
// not sent again here; its next Use does that.
void SHADER_PROGRAM::Unbind(GX_DEVICE* device, SHADER_PROGRAM* previous)
{
    // Both objects stand for the same GL program, so it stays bound and this one keeps its applied
    // mark.
    if (previous && previous->programId == programId)
        return;
    device->SetCurrentProgram(previous, previous && previous->programId != -1 ? GLuint(previous->programId) : 0);
    applied = 0;
}

// Streams the block copies to the GPU and binds each at its point. Call it after the uniforms of
// the draw are set, since later writes to a copy are not seen by a range already uploaded.
void SHADER_PROGRAM::UploadUniformBlocks(GX_DEVICE* device)
{
    for (int32_t i = 0; i < blockCount; ++i) {
        SHADER_BLOCK_COPY_t& b = blocks[i];
        // An empty block has nothing to bind, and GL refuses a buffer range of size zero.
        if (!b.cpu || b.size == 0)
            continue;
        // A copy unchanged since its last upload, whose bytes still lie in the
        // ring's open segment, is bound again rather than streamed again: the
        // draw reads the same bytes, and the driver sees no new constants.
        if (b.dirty || !device->UploadStillLive(b.ringPosition, b.size)) {
            GLuint buffer = 0;
            uint32_t offset = 0;
            uint64_t position = 0;
            // On failure the block is skipped with its dirty mark still as it was, so a changed
            // copy is tried again at the next call; the other blocks still go out.
            if (!device->StreamUpload(1, b.size, 0, b.cpu, &buffer, &offset, &position))
                continue;
            // Buffer, offset and ring position are remembered together: the first two rebind the
            // range later, the third lets UploadStillLive tell whether its bytes are still there.
            b.buffer = int32_t(buffer);
            b.offset = offset;
            b.ringPosition = position;
            b.dirty = 0;
        }
        // Another program may have bound its own block at this point since.
        device->gl.glBindBufferRange(GL_UNIFORM_BUFFER, GLuint(b.binding), GLuint(b.buffer), b.offset, b.size);
    }
}

// Returns the program to its unbuilt state, so the next Use compiles it again. It makes GL calls
// and so needs the context current, unlike the destructor, which frees heap memory alone.
void SHADER_PROGRAM::Release(GX_DEVICE* device)
{
    if (programId != -1) {
        // The device must let go of the program before it is deleted; otherwise it would keep
        // pointing at an object whose GL program no longer exists.
        if (device->currentProgram == this)
            device->SetCurrentProgram(nullptr, 0);
        device->DeleteProgram(GLuint(programId));
        programId = -1;
    }
    applied = 0;
    buildFailed = 0;
    FreeBlockCopies(this);
}

//-------------------------------------------------------------------------
// [SECTION] Upload helpers
//-------------------------------------------------------------------------

namespace {

// Keeps the element order, so the float matrix has the same layout as its source.
void ToFloat(const MAT4D& m, float out[16])
{
    for (int i = 0; i < 16; ++i)
        out[i] = float(m.m[i]);
}

} // namespace

// Checks the location itself to spare the conversion of sixteen elements for a uniform the program
// does not have.
void UploadMat4Uniform(GX_DEVICE* device, SHADER_UNIFORM_MAT4* record, const MAT4D& matrix)
{
    if (record->info.location < 0)
        return;
    float m[16];
    ToFloat(matrix, m);
    UploadMat4Uniform(device, record, m);
}

// These helpers send a device matrix as it stands at the time of the call; a later change to the
// device needs another upload.
void UploadProjectionMatrix(GX_DEVICE* d, SHADER_UNIFORM_MAT4* r) { UploadMat4Uniform(d, r, d->projection); }
void UploadViewMatrix(GX_DEVICE* d, SHADER_UNIFORM_MAT4* r) { UploadMat4Uniform(d, r, d->view); }
void UploadPreviousViewMatrix(GX_DEVICE* d, SHADER_UNIFORM_MAT4* r) { UploadMat4Uniform(d, r, d->previousView); }
void UploadModelMatrix(GX_DEVICE* d, SHADER_UNIFORM_MAT4* r) { UploadMat4Uniform(d, r, d->model); }
void UploadShadowTextureMatrix(GX_DEVICE* d, SHADER_UNIFORM_MAT4* r) { UploadMat4Uniform(d, r, d->shadowTextureMatrix); }

// The inverse is taken after conversion to FMAT4, unlike the projection's, which is inverted first
// and converted afterwards.
void UploadInvViewMatrix(GX_DEVICE* device, SHADER_UNIFORM_MAT4* record)
{
    if (record->info.location < 0)
        return;
    FMAT4 view, inverse;
    view.FromDMat4(device->view);
    // A singular matrix has no inverse: the record keeps its previous value.
    if (view.Invert(inverse))
        UploadMat4Uniform(device, record, inverse.m);
}

// The order of the conditions matters: the inversion is reached only for a uniform that exists. A
// projection that cannot be inverted sends nothing.
void UploadInvProjectionMatrix(GX_DEVICE* device, SHADER_UNIFORM_MAT4* record)
{
    MAT4D inverse;
    if (record->info.location >= 0 && device->projection.Invert(inverse))
        UploadMat4Uniform(device, record, inverse);
}

// Forms view * model before narrowing to float, so that large translations in the two matrices can
// cancel before they are rounded.
void UploadModelViewMatrix(GX_DEVICE* device, SHADER_UNIFORM_MAT4* record)
{
    if (record->info.location < 0)
        return;
    MAT4D t;
    MAT4D::Multiply(device->view, device->model, t);
    UploadMat4Uniform(device, record, t);
}

// Sends the transposed inverse of the model matrix, without the view, so normals end up in the
// space the model matrix maps to. This keeps them perpendicular under uneven scaling: a scale of
// (2, 1, 1) gives the diagonal 0.5, 1, 1. Lengths are not kept, so a unit normal may need
// normalising again. A singular model matrix sends nothing.
void UploadNormalMatrix(GX_DEVICE* device, SHADER_UNIFORM_MAT4* record)
{
    MAT4D inverse;
    if (record->info.location < 0 || !device->model.Invert(inverse))
        return;
    float m[16];
    // Swapping the indices does the transposing: m[1] (c 0, r 1) comes from inverse.m[4]. The
    // fourth row and column become zero, including m[15], so translation cannot reach a normal.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            m[c * 4 + r] = (r == 3 || c == 3) ? 0.0f : float(inverse.m[r * 4 + c]);
    UploadMat4Uniform(device, record, m);
}

// Builds shadowTextureMatrix * inverse view * inverse projection. Read from the right, it takes a
// clip-space position back to view space, then to world space, then into the shadow texture.
// Nothing is sent if either matrix is singular.
void UploadShadowInvViewInvProjMatrix(GX_DEVICE* device, SHADER_UNIFORM_MAT4* record)
{
    MAT4D inverseView, inverseProjection, t;
    if (record->info.location < 0 || !device->view.Invert(inverseView) || !device->projection.Invert(inverseProjection))
        return;
    MAT4D::Multiply(device->shadowTextureMatrix, inverseView, t);
    MAT4D::Multiply(t, inverseProjection, t);
    UploadMat4Uniform(device, record, t);
}

namespace {

// GL takes the rectangle as floats while the device holds integers, so each component is converted
// separately.
void UploadRect(GX_DEVICE* device, SHADER_UNIFORM_VEC4* record, const int32_t rect[4])
{
    const float v[4] = {float(rect[0]), float(rect[1]), float(rect[2]), float(rect[3])};
    UploadVec4Uniform(device, record, v);
}

} // namespace

void UploadViewportUniform(GX_DEVICE* d, SHADER_UNIFORM_VEC4* r) { UploadRect(d, r, d->viewport); }
void UploadSSAOViewportUniform(GX_DEVICE* d, SHADER_UNIFORM_VEC4* r) { UploadRect(d, r, d->ssaoViewport); }

// Sends near, far, far - near and far + near, the terms used when turning a depth value back into
// a distance. Near 1 and far 100 give 1, 100, 99, 101.
void UploadDepthLimitsUniform(GX_DEVICE* device, SHADER_UNIFORM_VEC4* record)
{
    const float n = device->clipNear, f = device->clipFar;
    const float v[4] = {n, f, f - n, f + n};
    UploadVec4Uniform(device, record, v);
}

// Sends the depth range as near, far and their difference, like the built-in gl_DepthRange. The
// location is tested first because the value has to be asked from GL, a query worth avoiding for
// each program that does not use it.
void UploadDepthRangeUniform(GX_DEVICE* device, SHADER_UNIFORM_VEC3* record)
{
    if (record->info.location < 0)
        return;
    // GL's own default range, kept if the query writes nothing.
    float range[2] = {0.0f, 1.0f};
    device->gl11.glGetFloatv(GL_DEPTH_RANGE, range);
    const float v[3] = {range[0], range[1], range[1] - range[0]};
    UploadVec3Uniform(device, record, v);
}

// The two material values follow the exposure in the render state.
void UploadMaterialUniform(GX_DEVICE* device, SHADER_UNIFORM_VEC4* record)
{
    // The last two components are unused and sent as zero, so the shader's vec4 has no undefined
    // part.
    const float v[4] = {device->renderState.uniformValues[1], device->renderState.uniformValues[2], 0.0f, 0.0f};
    UploadVec4Uniform(device, record, v);
}

//-------------------------------------------------------------------------
// [SECTION] Vertex-attribute binder
//-------------------------------------------------------------------------

void SHADER_ATTRIBUTE_BINDER::Enable(const SHADER_UNIFORM_ENTRY_t& attribute, GLint size, GLenum type,
                                     GLboolean normalized, GLuint buffer, GLsizei stride, uintptr_t offset)
{
    // An attribute the shader does not use is skipped, so callers can offer all their vertex
    // streams to any program. The limit keeps the location list in bounds: an attribute past it is
    // not enabled at all, as DisableAll could not undo it.
    if (attribute.location < 0 || count_ >= 256)
        return;
    const GLuint location = GLuint(attribute.location);
    device_->gl.glEnableVertexAttribArray(location);
    locations_[count_++] = location;
    // glVertexAttribPointer records the buffer bound at this moment, so the bind has to come
    // before it, and the unbind afterwards does not disturb the attribute.
    device_->gl.glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // With a buffer bound, GL reads the pointer argument as a byte offset into that buffer, hence
    // the cast from an integer.
    device_->gl.glVertexAttribPointer(location, size, type, normalized, stride, reinterpret_cast<const void*>(offset));
    device_->gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void SHADER_ATTRIBUTE_BINDER::EnableFloat2(const SHADER_UNIFORM_ENTRY_t& a, GLuint buffer, GLsizei stride, uintptr_t offset)
{
    Enable(a, 2, GL_FLOAT, GL_FALSE, buffer, stride, offset);
}

void SHADER_ATTRIBUTE_BINDER::EnableFloat3(const SHADER_UNIFORM_ENTRY_t& a, GLuint buffer, GLsizei stride, uintptr_t offset)
{
    Enable(a, 3, GL_FLOAT, GL_FALSE, buffer, stride, offset);
}

void SHADER_ATTRIBUTE_BINDER::EnableFloat4(const SHADER_UNIFORM_ENTRY_t& a, GLuint buffer, GLsizei stride, uintptr_t offset)
{
    Enable(a, 4, GL_FLOAT, GL_FALSE, buffer, stride, offset);
}

// Normalised bytes reach the shader as 0 to 1: 255 becomes 1.0 and 51 becomes 0.2. This is the
// compact form for colours.
void SHADER_ATTRIBUTE_BINDER::EnableUByte4Normalized(const SHADER_UNIFORM_ENTRY_t& a, GLuint buffer, GLsizei stride,
                                                     uintptr_t offset)
{
    Enable(a, 4, GL_UNSIGNED_BYTE, GL_TRUE, buffer, stride, offset);
}

// Undoes the enables made through this binder, so that they do not leak into the next draw.
// Resetting the count makes the binder ready for another round and a second call harmless.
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
    // Cleared before anything can fail, so the caller sees size 0 whenever the result is null.
    if (size)
        *size = 0;
    // Only regular files: a folder opens as a stream whose "size" is huge,
    // a pipe would wait for a writer.
    FILE* file = platform::OpenRegularFileForReading(path);
    if (!file)
        return nullptr;
    char* text = nullptr;
    // Stays -1 if the seek fails, and ftell also returns -1 on error, so one test below covers
    // both.
    long length = -1;
    if (fseek(file, 0, SEEK_END) == 0)
        length = ftell(file);
    if (length >= 0 && fseek(file, 0, SEEK_SET) == 0) {
        // One byte extra for the terminator that glShaderSource relies on. The caller owns the
        // text and returns it with CommonHeapFree; an empty file gives an empty text, not null.
        text = static_cast<char*>(CommonHeapAlloc(size_t(length) + 1));
        // A short read, for example from a file that shrank after it was measured, is treated as a
        // failure, so no half-filled text is returned.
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
        // Set before any skip, so all six outputs are defined: either null or a text that the
        // caller must free. The return value counts the texts, so missing files show up as a
        // smaller number.
        sources[i] = nullptr;
        if (!names || !names[i] || !names[i][0])
            continue;
        char path[1024];
        // snprintf returns the length the full path would need, so 1023 characters still fit and
        // 1024 or more mean that it was cut.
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
// [SECTION] GuiShader and CheckerShader
//-------------------------------------------------------------------------

// The UI program's two texts, compiled in from ui/shaders/GuiShader.vert and
// GuiShader.frag, the files of the UI's shader project (src/shell/CMakeLists.txt).
extern const char kGuiShaderVertexText[];
extern const char kGuiShaderFragmentText[];

namespace {

// Filled by position: the name, the six stage texts from vertex to compute, and later the file
// names in the same stage order. It is not const, and GuiShaderDescriptor hands out this very
// object, so a change to it reaches every GuiShader built afterwards, on any thread.
SHADER_DESC_t kGuiDesc = {"GuiShader", kGuiShaderVertexText, nullptr, nullptr, nullptr, kGuiShaderFragmentText,
                          nullptr,     {0, 0, 0},            "_GuiShader.vert", nullptr, nullptr, nullptr,
                          "_GuiShader.frag", nullptr};

} // namespace

SHADER_DESC_t* GuiShaderDescriptor()
{
    return &kGuiDesc;
}

// Only stores the descriptor and name; no GL call is made, so the object can be created without a
// context. The build waits for the first Use.
GuiShader::GuiShader()
{
    descriptor = &kGuiDesc;
    programName = "GuiShader";
}

// The base call comes first and also binds a standard record named u_ViewMatrix; uViewMatrix is a
// second record for the same uniform. The result is the base's, since binding these two cannot
// fail.
int GuiShader::BindUniformLocations(GX_DEVICE* device, const SHADER_LINK_TABLES_t& tables)
{
    const int r = SHADER_PROGRAM::BindUniformLocations(device, tables);
    static const uint32_t textureId = Id("u_Texture"), viewId = Id("u_ViewMatrix");
    SHADER_UNIFORM::BindScalar(&uTexture, textureId, tables);
    SHADER_UNIFORM::BindMat4(&uViewMatrix, viewId, tables);
    return r;
}

void GuiShader::ApplyUniforms(GX_DEVICE* device)
{
    SHADER_PROGRAM::ApplyUniforms(device);
    UploadViewMatrix(device, &uViewMatrix);
    // The UI texture is read from unit 0, outside the units 17 to 23 that the standard samplers
    // occupy.
    UploadInt(device, &uTexture, 0);
}

void GuiShader::EnsureCompiled(GX_DEVICE* device)
{
    if (programId == -1 && !buildFailed)
        CompileByName(device, this, &kGuiDesc, "GuiShader");
}

// One program object per thread, built lazily and owned here, so callers must not delete it. At
// thread exit its destructor frees heap memory alone; the GL program has to be released beforehand
// with Release while the context is current.
GuiShader* GetThreadGuiShader()
{
    static thread_local std::unique_ptr<GuiShader> shader;
    // Out of memory gives null instead of an exception, so callers must test the result; the next
    // call tries again.
    if (!shader)
        shader.reset(new (std::nothrow) GuiShader);
    return shader.get();
}

// Extends the base binding with the two checker colours, and like the base it also serves to reset
// them after a failed build.
int CheckerShader::BindUniformLocations(GX_DEVICE* device, const SHADER_LINK_TABLES_t& tables)
{
    const int r = SHADER_PROGRAM::BindUniformLocations(device, tables);
    static const uint32_t color1Id = Id("u_Color1"), color2Id = Id("u_Color2");
    SHADER_UNIFORM::BindVec4(&u_Color1, color1Id, tables);
    SHADER_UNIFORM::BindVec4(&u_Color2, color2Id, tables);
    return r;
}

void CheckerShader::ApplyUniforms(GX_DEVICE* device)
{
    SHADER_PROGRAM::ApplyUniforms(device);
    // The colours are stored with three components; the shader takes vec4, so alpha is filled in
    // as fully opaque.
    const float c1[4] = {color1[0], color1[1], color1[2], 1.0f};
    const float c2[4] = {color2[0], color2[1], color2[2], 1.0f};
    UploadVec4Uniform(device, &u_Color1, c1);
    UploadVec4Uniform(device, &u_Color2, c2);
}

// The descriptor comes from the render hooks. As long as no hook is installed nothing is built and
// no failure is marked, so a later use can still build the program once the hook is there.
void CheckerShader::EnsureCompiled(GX_DEVICE* device)
{
    const RENDER_HOOKS& hooks = GetRenderHooks();
    const SHADER_DESC_t* desc = hooks.checkerDescriptor ? hooks.checkerDescriptor() : nullptr;
    if (desc && programId == -1 && !buildFailed)
        CompileByName(device, this, desc, desc->name);
}
