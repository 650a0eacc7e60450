// Binding and upload without GL: the program classes are bound from link
// tables made from their own record lists, and applied on a device whose
// glUniform calls are recorded through its entry-point table.
#include "synthetic_link_tables.h"

#include "core/crc32.h"
#include "render/shaders/shader_library.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cstring>
#include <memory>
#include <vector>

namespace {

//-------------------------------------------------------------------------
// Binding
//-------------------------------------------------------------------------

TEST(ShaderBinding, RecordsTakeTheirEntries)
{
    auto library = std::make_unique<SHADER_LIBRARY>();
    // Made without a GL context; binding here reads the link tables handed to it.
    GX_DEVICE device;

    // BumpMapShader: its three matrices live in its block Uniforms, for the base
    // record and the class's own record alike.
    SYNTHETIC_LINK_TABLES bump = MakeLinkTables(0);
    library->BumpMapShader.BindUniformLocations(&device, bump.Tables());
    const SHADER_STANDARD_RECORDS& base = library->BumpMapShader.standard;
    // Each matrix is 16 floats, or 64 bytes, so the three lie at 0, 64 and 128 and the block is
    // 192 bytes long.
    struct { const char* name; const SHADER_UNIFORM_MAT4& own; const SHADER_UNIFORM_MAT4& base; int32_t offset; } mats[] = {
        {"u_ProjectionMatrix", library->BumpMapShader.u_ProjectionMatrix, base.u_ProjectionMatrix, 0},
        {"u_ViewMatrix", library->BumpMapShader.u_ViewMatrix, base.u_ViewMatrix, 64},
        {"u_ModelMatrix", library->BumpMapShader.u_ModelMatrix, base.u_ModelMatrix, 128},
    };
    for (const auto& m : mats) {
        for (const SHADER_UNIFORM_MAT4* r : {&m.own, &m.base}) {
            EXPECT_EQ(r->info.inBlock, 1) << m.name;
            // For a block member, location holds the byte offset within the block, not a GL
            // location.
            EXPECT_EQ(r->info.location, m.offset) << m.name;
            EXPECT_EQ(r->block.blockIndex, 0) << m.name;
            EXPECT_EQ(r->block.dataSize, 192) << m.name;
        }
    }
    // -2 marks a record whose name the program doesn't have. It differs from -1, which is a
    // possible location of a name that was found.
    EXPECT_EQ(base.u_InvViewMatrix.info.location, -2) << "a name the program lacks";
    EXPECT_EQ(library->BumpMapShader.blockCount, 1);
    EXPECT_EQ(library->BumpMapShader.blocks[0].size, 192u);

    // DefaultShader: the same matrices as loose uniforms.
    SYNTHETIC_LINK_TABLES def = MakeLinkTables(6);
    library->DefaultShader.BindUniformLocations(&device, def.Tables());
    // One record of the class itself and one of its base part, as both sets must be bound.
    for (const SHADER_UNIFORM_MAT4* r : {&library->DefaultShader.u_ProjectionMatrix, &library->DefaultShader.standard.u_ViewMatrix}) {
        EXPECT_EQ(r->info.inBlock, 0);
        EXPECT_GE(r->info.location, 0);
        // A loose uniform has no block: index and binding are -1 and the size is 0, while its
        // location is a real one.
        EXPECT_EQ(r->block.blockIndex, -1);
        EXPECT_EQ(r->block.binding, -1);
        EXPECT_EQ(r->block.dataSize, 0);
    }
    EXPECT_EQ(library->DefaultShader.blockCount, 0);

    // The colour input: a_Color3 where the program has it, else a_Color4, else absent.
    struct { int32_t program; const char* name; int32_t location; uint32_t id; } colors[] = {
        {37, "ColorVertex3_GL4", 2, Crc32("a_Color3")},
        {21, "ColorVertex_Textured", 2, Crc32("a_Color4")},
        {9, "PickingShader", -2, 0},
    };
    for (const auto& c : colors) {
        // The temporary pointer array lives until the end of this statement, so the element has to
        // be picked here. The program it points to belongs to the library and stays valid.
        SHADER_PROGRAM* program = library->ListPrograms(std::vector<SHADER_PROGRAM*>(140).data())[c.program];
        SYNTHETIC_LINK_TABLES t = MakeLinkTables(c.program);
        program->BindUniformLocations(&device, t.Tables());
        // Both colour names end up in the same attribute slot at the same location, so only nameId
        // tells which of them was taken. An absent input has location -2 and id 0.
        EXPECT_EQ(program->attributes[SHADER_ATTRIBUTES::ATTR_COLOR].location, c.location) << c.name;
        EXPECT_EQ(program->attributes[SHADER_ATTRIBUTES::ATTR_COLOR].nameId, c.id) << c.name;
    }

    // gl_VertexID is found, at location -1.
    SYNTHETIC_LINK_TABLES copy = MakeLinkTables(112);
    library->CopyTexture.BindUniformLocations(&device, copy.Tables());
    // GL gives built-in inputs no location and reports -1 for them. The nameId check below shows
    // that the record was matched all the same, since a missing name would give -2.
    EXPECT_EQ(library->CopyTexture.gl_VertexID.location, -1);
    EXPECT_EQ(library->CopyTexture.gl_VertexID.nameId, Crc32("gl_VertexID"));

    // MSSAORender: its CSUniforms is the third block (its text's "binding=4" is
    // overridden by the link step); the array record holds the whole vec4[3].
    SYNTHETIC_LINK_TABLES ao = MakeLinkTables(116, 2);
    library->MSSAORender.BindUniformLocations(&device, ao.Tables());
    const SHADER_UNIFORM_VEC4X3& weights = library->MSSAORender.gSampleWeightTable;
    // Counted in vec4 elements, not in floats or bytes.
    EXPECT_EQ(weights.info.size, 3);
    EXPECT_EQ(weights.info.inBlock, 1);
    EXPECT_EQ(weights.info.blockBinding, 2);
    EXPECT_EQ(weights.block.blockIndex, 2) << "the block whose binding is the member's";
    EXPECT_EQ(weights.block.binding, 2);
    EXPECT_EQ(library->MSSAORender.blockCount, 3);

    // Binding twice with the same tables changes nothing.
    std::vector<char> before(reinterpret_cast<char*>(&library->MSSAORender),
                             reinterpret_cast<char*>(&library->MSSAORender) + sizeof(library->MSSAORender));
    library->MSSAORender.BindUniformLocations(&device, ao.Tables());
    const char* after = reinterpret_cast<const char*>(&library->MSSAORender);
    // The comparison starts at the standard records; the bytes of the object in front of them are
    // left out.
    const size_t recordsStart = size_t(reinterpret_cast<const char*>(&library->MSSAORender.standard) - after);
    EXPECT_EQ(std::memcmp(before.data() + recordsStart, after + recordsStart, sizeof(library->MSSAORender) - recordsStart), 0);

    // The casts give the list one element type, since the three programs are of different classes.
    for (SHADER_PROGRAM* p : {static_cast<SHADER_PROGRAM*>(&library->BumpMapShader), static_cast<SHADER_PROGRAM*>(&library->CopyTexture),
                              static_cast<SHADER_PROGRAM*>(&library->MSSAORender)})
        p->Release(&device);
}

//-------------------------------------------------------------------------
// Upload
//-------------------------------------------------------------------------

struct UNIFORM_CALL {
    // One recorded glUniform call. A recorder fills either intValue or floatValues and leaves the
    // other zero, so a test must read the field that suits the uniform's type.
    GLint location;
    int32_t intValue;
    float floatValues[4];
};

// GL entry points are plain function pointers without a context argument, so the recorders need
// one shared list. It outlives each test, which is why SetUp clears it.
std::vector<UNIFORM_CALL>& Calls()
{
    static std::vector<UNIFORM_CALL> calls;
    return calls;
}

void APIENTRY RecordUniform1i(GLint location, GLint v) { Calls().push_back({location, v, {}}); }
void APIENTRY RecordUniform1f(GLint location, GLfloat v) { Calls().push_back({location, 0, {v}}); }
// Ignores the count and keeps the first vector only, so further elements of an array can't be
// checked through this record.
void APIENTRY RecordUniform4fv(GLint location, GLsizei, const GLfloat* v) { Calls().push_back({location, 0, {v[0], v[1], v[2], v[3]}}); }
// Keeps just the first float of the matrix.
void APIENTRY RecordUniformMatrix4fv(GLint location, GLsizei, GLboolean, const GLfloat* v) { Calls().push_back({location, 0, {v[0]}}); }
void APIENTRY NoUseProgram(GLuint) {}
// Answers any query with the two floats 0 and 1, whatever the enum, so it suits only queries whose
// result has room for two values.
void APIENTRY FixedDepthRange(GLenum, GLfloat* v)
{
    v[0] = 0.0f;
    v[1] = 1.0f;
}

// A device with a known render state whose GL calls are recorded, and one
// program of a library bound from its synthetic tables and made current.
class ShaderUpload : public ::testing::Test {
protected:
    // Replaces the entry points that the tested programs use. A program whose loose uniforms go
    // through another glUniform function needs a recorder added here. View and model get different
    // translations, so a mix-up of the two shows in the uploaded matrices.
    void SetUp() override
    {
        Calls().clear();
        device.gl.glUniform1i = RecordUniform1i;
        device.gl.glUniform1f = RecordUniform1f;
        device.gl.glUniform4fv = RecordUniform4fv;
        device.gl.glUniformMatrix4fv = RecordUniformMatrix4fv;
        device.gl.glUseProgram = NoUseProgram;
        device.gl11.glGetFloatv = FixedDepthRange;
        device.projection.Identity();
        device.view.Identity();
        device.view.Translation(1.0, 2.0, 3.0);
        device.previousView = device.view;
        device.model.Identity();
        device.model.Translation(4.0, 5.0, 6.0);
    }
    // Runs before the fixture's members are destroyed, so library and device still exist. A
    // program bound twice, as 53 is in the sampler test, is listed and released twice.
    void TearDown() override
    {
        for (SHADER_PROGRAM* p : bound)
            p->Release(&device);
    }

    // Binds the program at this index of the library's list from new tables, makes it current and
    // notes it for TearDown. Render state may be set before or after this call, as long as it is
    // set before ApplyUniforms.
    SHADER_PROGRAM* Bind(int32_t number)
    {
        SHADER_PROGRAM* all[kShaderProgramCount];
        SHADER_PROGRAM* program = library->ListPrograms(all)[number];
        tables.push_back(MakeLinkTables(number));
        program->BindUniformLocations(&device, tables.back().Tables());
        // The Upload functions take a device and a record but no program, so the device has to
        // name the current one first.
        device.currentProgram = program;
        bound.push_back(program);
        return program;
    }

    // The bytes of a block member, read from the current program's copy.
    template <class T>
    T BlockValue(SHADER_PROGRAM* program, int32_t number, const char* name)
    {
        // Two look-ups are needed: the entry tells where in the block the value lies, the
        // placement tells in which block. If either is missing, the result is a zero T.
        const auto* entry = FindRecord<SHADER_UNIFORM_ENTRY_t>(program, number, name);
        const SHADER_BLOCK_ENTRY_t* placement = FindPlacement(program, number, name);
        T value{};
        EXPECT_NE(entry, nullptr) << name;
        if (!entry || !placement)
            return value;
        EXPECT_EQ(entry->inBlock, 1) << name;
        EXPECT_GE(placement->blockIndex, 0) << name;
        // A failed EXPECT doesn't leave the function, so the index is checked again before it is
        // used on the block array.
        if (placement->blockIndex < 0 || placement->blockIndex >= program->blockCount)
            return value;
        const SHADER_BLOCK_COPY_t& copy = program->blocks[placement->blockIndex];
        // The caller's T decides how much is read: a vec3 read as float yields only x, as an array
        // of three floats it yields the whole vector.
        std::memcpy(&value, copy.cpu + entry->location, sizeof(T));
        return value;
    }

    // The value of the last glUniform call at the location of a loose uniform.
    const UNIFORM_CALL* LastCall(SHADER_PROGRAM* program, int32_t number, const char* name)
    {
        // The result points into the recorded list, so it must be used before another call is
        // recorded, since growth of the list can move its elements.
        const auto* entry = FindRecord<SHADER_UNIFORM_ENTRY_t>(program, number, name);
        EXPECT_NE(entry, nullptr) << name;
        if (!entry)
            return nullptr;
        EXPECT_EQ(entry->inBlock, 0) << name;
        // Searches from the newest call back. Locations are numbered per program while the list
        // mixes all programs, so ask right after the apply of the program in question.
        for (auto it = Calls().rbegin(); it != Calls().rend(); ++it)
            if (it->location == entry->location)
                return &*it;
        return nullptr;
    }

    std::unique_ptr<SHADER_LIBRARY> library = std::make_unique<SHADER_LIBRARY>();
    GX_DEVICE device;
    std::vector<SYNTHETIC_LINK_TABLES> tables;
    std::vector<SHADER_PROGRAM*> bound;
};

TEST_F(ShaderUpload, ValuesComeFromTheRenderState)
{
    // Any nonzero value counts as on; 5 shows that the switch is reduced to 1 instead of being
    // copied.
    device.reversedZ = 5;
    device.useBloom = 0;
    device.trapezoidFactor = 0.1;
    device.clipHeightMin = -2.5f;
    // The direction has length 5, so the normalised value expected below is (0, 0.6, 0.8).
    device.renderState.SetLightDirection(2, 0.0f, 3.0f, 4.0f);
    SHADER_PROGRAM* p = Bind(29); // ShadowMapped_Textured_1Light
    p->ApplyUniforms(&device);

    EXPECT_EQ(BlockValue<int32_t>(p, 29, "u_ReversedZ"), 1) << "a switch of 5 reaches the shader as 1";
    EXPECT_EQ(BlockValue<int32_t>(p, 29, "u_UseBloom"), 0);
    EXPECT_EQ(BlockValue<float>(p, 29, "u_TrapezoidFactor"), 0.1f) << "the float nearest to 0.1";
    EXPECT_EQ(BlockValue<float>(p, 29, "u_yMin"), -2.5f);
    EXPECT_EQ(BlockValue<float>(p, 29, "u_yMax"), FLT_MAX) << "no clipping until a viewer sets a range";
    EXPECT_EQ(BlockValue<float>(p, 29, "u_ShadowPower"), 0.3f);
    EXPECT_EQ(BlockValue<float>(p, 29, "u_Light2.SpotDirection"), 0.0f);
    const auto spot = BlockValue<std::array<float, 3>>(p, 29, "u_Light2.SpotDirection");
    EXPECT_FLOAT_EQ(spot[1], 0.6f);
    EXPECT_FLOAT_EQ(spot[2], 0.8f);

    using MAT = std::array<float, 16>;
    const MAT model = BlockValue<MAT>(p, 29, "u_ModelMatrix");
    // Matrices are stored column by column, so the translation starts at element 12; 4 is the
    // model's x offset from SetUp.
    EXPECT_EQ(model[12], 4.0f);
    EXPECT_EQ(BlockValue<MAT>(p, 29, "u_PreviousModelMatrix"), model) << "the same bytes as u_ModelMatrix";

    struct { const char* name; int32_t unit; } units[] = {
        {"u_shadowMap", 4}, {"u_SSAO", 17}, {"u_Texture", 0}, {"u_Irradiance", 19}, {"u_EnvMapPrefiltered", 20},
        {"u_BRDFLut", 21}, {"u_MetallicRoughness", 22}, {"u_NormalMap", 23}};
    for (const auto& u : units) {
        // Samplers can't be block members, so their units are looked for among the recorded
        // glUniform1i calls.
        const UNIFORM_CALL* call = LastCall(p, 29, u.name);
        ASSERT_NE(call, nullptr) << u.name;
        EXPECT_EQ(call->intValue, u.unit) << u.name;
    }
}

// The shadow look-up's matrix and warp reach the receivers and the
// volumetric light's march through the class part, as any scene uniform.
TEST_F(ShaderUpload, ShadowMatrixAndTrapezoidFactorReachTheShadowReaders)
{
    // 0.75, 0.5 and 0.25 are exact in both double and float, so the narrowed values can be
    // compared with ==.
    device.shadowTextureMatrix.m[13] = 0.75;
    device.shadowTextureMatrix.m[0] = 0.5;
    device.trapezoidFactor = 0.25;
    using MAT = std::array<float, 16>;
    for (int32_t program : {29, 120}) {
        SHADER_PROGRAM* p = Bind(program);
        p->ApplyUniforms(&device);
        const MAT m = BlockValue<MAT>(p, program, "u_DepthShadowTextureMatrix");
        EXPECT_EQ(m[13], 0.75f) << GetShaderClassInfo(program).name;
        EXPECT_EQ(m[0], 0.5f) << GetShaderClassInfo(program).name;
        // Not set by this test: the 1 comes from the identity the matrix starts with, which shows
        // that the other elements arrive too.
        EXPECT_EQ(m[5], 1.0f) << GetShaderClassInfo(program).name;
        EXPECT_EQ(BlockValue<float>(p, program, "u_TrapezoidFactor"), 0.25f) << GetShaderClassInfo(program).name;
    }
}

TEST_F(ShaderUpload, SamplerUnitsAndPointValuesOfOtherClasses)
{
    struct { int32_t program; const char* name; int32_t unit; } units[] = {
        {123, "u_CubeMap", 18}, {61, "u_TextureAtlas", 1}, {119, "u_SSAO", 17}, {53, "u_SkinningTexture", 6},
        {53, "u_InvBindPose", 8}, {112, "u_Texture", 0}};
    // Each row is bound and applied anew, so the latest recorded call at a location belongs to
    // this row's program.
    for (const auto& u : units) {
        SHADER_PROGRAM* p = Bind(u.program);
        p->ApplyUniforms(&device);
        const UNIFORM_CALL* call = LastCall(p, u.program, u.name);
        ASSERT_NE(call, nullptr) << u.name;
        EXPECT_EQ(call->intValue, u.unit) << u.name << " of " << GetShaderClassInfo(u.program).name;
    }
    // A device as constructed: point size 1.0 and point shape 1.
    SHADER_PROGRAM* billboard = Bind(130);
    billboard->ApplyUniforms(&device);
    EXPECT_EQ(BlockValue<float>(billboard, 130, "u_PointSize"), 1.0f);
    EXPECT_EQ(BlockValue<int32_t>(billboard, 130, "u_PointShape"), 1);
    EXPECT_EQ(BlockValue<float>(billboard, 130, "u_time"), 0.0f) << "left to the drawing code";
    // MSSAODownsample1 follows the reversed-depth switch and nothing else.
    device.reversedZ = 3;
    SHADER_PROGRAM* downsample = Bind(114);
    downsample->ApplyUniforms(&device);
    EXPECT_EQ(BlockValue<int32_t>(downsample, 114, "u_ReversedZ"), 1);
}

TEST_F(ShaderUpload, ASecondApplyKeepsTheBlocksAndRepeatsTheLooseCalls)
{
    SHADER_PROGRAM* p = Bind(29);
    p->ApplyUniforms(&device);
    std::vector<std::vector<uint8_t>> blocks;
    for (int32_t i = 0; i < p->blockCount; ++i) {
        blocks.emplace_back(p->blocks[i].cpu, p->blocks[i].cpu + p->blocks[i].size);
        // Clears the flag the first apply may have set; otherwise the check below couldn't tell
        // whether the second apply had marked the block.
        p->blocks[i].dirty = 0;
    }
    const size_t firstCalls = Calls().size();
    EXPECT_GT(firstCalls, 0u);
    p->ApplyUniforms(&device);
    for (int32_t i = 0; i < p->blockCount; ++i) {
        EXPECT_EQ(std::vector<uint8_t>(p->blocks[i].cpu, p->blocks[i].cpu + p->blocks[i].size), blocks[size_t(i)]) << "block " << i;
        EXPECT_EQ(p->blocks[i].dirty, 0) << "equal bytes do not mark block " << i;
    }
    // The list isn't cleared between the applies, so an equal second round doubles its length.
    // Block values are compared before marking, loose ones are sent without a comparison.
    EXPECT_EQ(Calls().size(), 2 * firstCalls) << "loose uniforms are sent at every apply";
}

TEST_F(ShaderUpload, DrawingCodeValuesSurvive)
{
    SHADER_PROGRAM* copy = Bind(112);
    auto* flip = FindRecord<SHADER_UNIFORM_VEC2>(copy, 112, "u_FlipIt");
    const uint32_t flipBoth[2] = {1, 1};
    // Uploaded before the apply on purpose: the apply must not overwrite a value that only drawing
    // code supplies.
    UploadUvec2Uniform(&device, flip, flipBoth);
    copy->ApplyUniforms(&device);
    EXPECT_EQ((BlockValue<std::array<uint32_t, 2>>(copy, 112, "u_FlipIt")), (std::array<uint32_t, 2>{1, 1}));

    SHADER_PROGRAM* global = Bind(38);
    auto* color = FindRecord<SHADER_UNIFORM_VEC4>(global, 38, "u_GlobalColor");
    const float red[4] = {1.0f, 0.0f, 0.0f, 0.5f};
    UploadVec4Uniform(&device, color, red);
    global->ApplyUniforms(&device);
    EXPECT_EQ((BlockValue<std::array<float, 4>>(global, 38, "u_GlobalColor")), (std::array<float, 4>{1.0f, 0.0f, 0.0f, 0.5f}));
    // A class part's own value is formed again from the render state.
    auto* time = FindRecord<SHADER_UNIFORM_SCALAR>(global, 38, "u_Time");
    // The counterpart: u_Time is formed from device.time, so the 99 has to give way to 2.
    UploadFloat(&device, time, 99.0f);
    device.time = 2.0f;
    global->ApplyUniforms(&device);
    EXPECT_EQ(BlockValue<float>(global, 38, "u_Time"), 2.0f);
}

// The inverse of a singular matrix leaves the previous value (zero before the
// first upload).
TEST_F(ShaderUpload, SingularInversesKeepThePreviousValue)
{
    SHADER_PROGRAM* p = Bind(34);
    using MAT = std::array<float, 16>;
    // Scaling x by 0 makes the view's determinant 0, so it has no inverse.
    device.view.Scale(0.0, 1.0, 1.0);
    p->ApplyUniforms(&device);
    EXPECT_EQ(BlockValue<MAT>(p, 34, "u_InvViewMatrix"), MAT{}) << "nothing was ever uploaded";
    // Starts again from the identity, as the zero scale can't be undone by further
    // transformations.
    device.view.Identity();
    device.view.Translation(1.0, 2.0, 3.0);
    p->ApplyUniforms(&device);
    const MAT inverse = BlockValue<MAT>(p, 34, "u_InvViewMatrix");
    // The inverse of a translation by (1, 2, 3) is one by (-1, -2, -3), and element 12 holds its
    // x.
    EXPECT_EQ(inverse[12], -1.0f);
    // View and model both become singular, so the inverse and the normal matrix must each keep
    // what the previous apply stored.
    device.view.Scale(1.0, 0.0, 1.0);
    device.model.Scale(0.0, 0.0, 0.0);
    p->ApplyUniforms(&device);
    EXPECT_EQ(BlockValue<MAT>(p, 34, "u_InvViewMatrix"), inverse);
    // Until then the model was a pure translation, whose normal matrix has 1 on its diagonal; a
    // zero here would mean that the singular model had been used.
    EXPECT_EQ(BlockValue<MAT>(p, 34, "u_NormalMatrix")[0], 1.0f) << "the normal matrix of the invertible model";
}

// Records the linked program lacks stay at -2 and are passed over.
TEST_F(ShaderUpload, MissingNamesAreNotUploaded)
{
    // Doesn't go through Bind, because the tables have to be changed before the program sees them.
    // The steps Bind would do, making the program current and listing it for TearDown, follow by
    // hand.
    SYNTHETIC_LINK_TABLES t = MakeLinkTables(29);
    const uint32_t shadowId = Crc32("u_shadowMap");
    // Names are matched by their CRC-32, so an entry with id 0 no longer matches u_shadowMap.
    for (SHADER_UNIFORM_ENTRY_t& e : t.uniforms)
        if (e.nameId == shadowId)
            e.nameId = 0; // the driver dropped it
    SHADER_PROGRAM* p = &library->ShadowMapped_Textured_1Light;
    p->BindUniformLocations(&device, t.Tables());
    device.currentProgram = p;
    bound.push_back(p);
    auto* shadow = FindRecord<SHADER_UNIFORM_SCALAR>(p, 29, "u_shadowMap");
    EXPECT_EQ(shadow->info.location, -2);
    // A marker value. An upload of this sampler would replace it with its texture unit, 4.
    shadow->value[0] = 77;
    p->ApplyUniforms(&device);
    EXPECT_EQ(shadow->value[0], 77u) << "its value stays";
    EXPECT_EQ(BlockValue<int32_t>(p, 29, "u_UseSSAO"), 0) << "the others are uploaded";
    // One missing sampler must not stop the pass: the other loose uniforms still get their calls.
    EXPECT_NE(LastCall(p, 29, "u_SSAO"), nullptr);
}

} // namespace
