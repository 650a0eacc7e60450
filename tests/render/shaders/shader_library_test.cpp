// The shader library without GL: one library per thread, the catalogue of its
// members and descriptors, the records every class carries after
// construction, their order and counts, and the class parts the classes share.
#include "synthetic_link_tables.h"

#include "core/crc32.h"
#include "render/shaders/program_records.h"
#include "render/shaders/shader_library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Looks a member up by its catalogue number: ListPrograms fills the local array and returns that
// same array, which is then indexed. The array ends with the call, but the pointer taken from it
// is to a member of the library and lives as long as the library. The number is not checked, so it
// must lie between 0 and kShaderProgramCount - 1.
SHADER_PROGRAM* Member(SHADER_LIBRARY* library, int32_t program)
{
    SHADER_PROGRAM* all[kShaderProgramCount];
    return library->ListPrograms(all)[program];
}

TEST(ShaderLibrary, OneLibraryPerThread)
{
    SHADER_LIBRARY* first = GetShaderLibrary();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetShaderLibrary(), first) << "the same library twice on one thread";
    // Written by the thread below through its reference captures and read here after the join, so
    // the two threads do not touch them at the same time.
    SHADER_LIBRARY* other = nullptr;
    SHADER_LIBRARY* otherAgain = nullptr;
    std::thread thread([&] {
        other = GetShaderLibrary();
        otherAgain = GetShaderLibrary();
        // Block copies made here are freed with the library when the thread
        // ends (the leak checker of the sanitizer build watches it).
        GX_DEVICE device;
        // 112 is CopyTexture's place in the catalogue, so the tables made here belong to the
        // member bound on the next line. A table set for another number would not match its
        // records.
        SYNTHETIC_LINK_TABLES tables = MakeLinkTables(112);
        other->CopyTexture.BindUniformLocations(&device, tables.Tables());
        EXPECT_EQ(other->CopyTexture.blockCount, 1);
    });
    // The join makes the thread's writes visible to the checks below. It must also come before the
    // thread object is destroyed, since destroying a joinable std::thread terminates the process.
    thread.join();
    // The thread's library is gone by now, so its pointers are compared as addresses and not
    // followed. The null check comes first because a null pointer would also differ from this
    // thread's library and let the next check pass.
    EXPECT_NE(other, nullptr);
    EXPECT_NE(other, first) << "each thread has its own library";
    EXPECT_EQ(otherAgain, other);
}

TEST(ShaderLibrary, MembersFollowTheCatalogue)
{
    SHADER_LIBRARY* library = GetShaderLibrary();
    ASSERT_NE(library, nullptr);
    // One slot more than the catalogue needs. The extra slot holds a marker address that is
    // compared but not dereferenced; if ListPrograms wrote one entry too many, the marker would be
    // overwritten.
    SHADER_PROGRAM* all[kShaderProgramCount + 1];
    all[kShaderProgramCount] = reinterpret_cast<SHADER_PROGRAM*>(0x1);
    // The returned pointer has to be the caller's own array: Member indexes the result directly.
    EXPECT_EQ(library->ListPrograms(all), all);
    EXPECT_EQ(all[kShaderProgramCount], reinterpret_cast<SHADER_PROGRAM*>(0x1)) << "exactly 140 entries";
    // Samples from the start, middle and end of the catalogue, tying a number to a named member. A
    // program inserted or removed in the middle shifts the later numbers, so the last entries
    // catch it.
    struct { int32_t program; const char* name; SHADER_PROGRAM* member; } cases[] = {
        {0, "BumpMapShader", &library->BumpMapShader},
        {8, "CheckerShader", &library->CheckerShader},
        {15, "DepthStatsCompute", &library->DepthStatsCompute},
        {112, "CopyTexture", &library->CopyTexture},
        {139, "VRDistortion", &library->VRDistortion},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(all[c.program], c.member) << c.name;
        EXPECT_STREQ(g_shaderDescriptors[c.program].name, c.name);
        EXPECT_STREQ(GetShaderClassInfo(c.program).name, c.name);
    }
    // A set drops duplicates, so its size reaches the catalogue's count only if no two descriptors
    // have the same name.
    std::set<std::string> names;
    for (int32_t i = 0; i < kShaderProgramCount; ++i) {
        EXPECT_STREQ(GetShaderClassInfo(i).name, g_shaderDescriptors[i].name) << "program " << i;
        names.insert(g_shaderDescriptors[i].name);
        if (i > 0) {
            // Strictly rising addresses show that the members are declared in catalogue order and
            // also that no member is listed twice.
            EXPECT_LT(reinterpret_cast<char*>(all[i - 1]), reinterpret_cast<char*>(all[i])) << "members in order at " << i;
        }
    }
    EXPECT_EQ(names.size(), size_t(kShaderProgramCount)) << "140 distinct names";
}

// Built in a thread of its own so that no other test has touched it.
TEST(ShaderLibrary, ConstructionLeavesEveryRecordUnbound)
{
    std::thread thread([] {
        SHADER_LIBRARY* library = GetShaderLibrary();
        // A failed assertion returns from the lambda, not from the test, so the join below still
        // runs.
        ASSERT_NE(library, nullptr);
        for (int32_t p = 0; p < kShaderProgramCount; ++p) {
            SHADER_PROGRAM* member = Member(library, p);
            const SHADER_CLASS_INFO& info = GetShaderClassInfo(p);
            EXPECT_EQ(member->GetProgramId(), -1) << info.name;
            EXPECT_EQ(member->descriptor, nullptr) << info.name;
            EXPECT_EQ(member->programName, nullptr) << info.name;
            // The unbound location is -2, which stays distinct from the -1 that GL returns for a
            // name that is not active in a linked program.
            EXPECT_EQ(member->standard.u_ProjectionMatrix.info.location, -2) << info.name;
            // A sample from the standard part that every program has, taken from the last level of
            // nesting: a light's field and its block placement.
            EXPECT_EQ(member->standard.u_Light[3].Diffuse.block.blockIndex, -1) << info.name;
            for (int32_t i = 0; i < info.recordCount; ++i) {
                const SHADER_RECORD_INFO& r = info.records[i];
                // Offsets in the record table count bytes from the start of the program object, so
                // the walk needs no knowledge of the concrete class. Inputs and uniforms alike are
                // read through the same entry type, which therefore has to sit at the start of
                // each record.
                const char* at = reinterpret_cast<const char*>(member) + r.objectOffset;
                const auto* entry = reinterpret_cast<const SHADER_UNIFORM_ENTRY_t*>(at);
                EXPECT_EQ(entry->location, -2) << info.name << " " << r.name;
                EXPECT_EQ(entry->inBlock, 0) << info.name << " " << r.name;
                EXPECT_EQ(entry->blockBinding, -1) << info.name << " " << r.name;
                // Vertex inputs have no block placement, so the placement checks below are for
                // uniforms alone.
                if (r.kind == SHADER_RECORD_INPUT)
                    continue;
                EXPECT_GT(r.placementOffset, r.objectOffset) << "the placement follows the value";
                const auto* block = reinterpret_cast<const SHADER_BLOCK_ENTRY_t*>(reinterpret_cast<const char*>(member) + r.placementOffset);
                EXPECT_EQ(block->blockIndex, -1) << info.name << " " << r.name;
                EXPECT_EQ(block->binding, -1) << info.name << " " << r.name;
                EXPECT_EQ(block->dataSize, 0) << info.name << " " << r.name;
                EXPECT_EQ(block->stageMask, 0u) << info.name << " " << r.name;
            }
        }
    });
    thread.join();
}

TEST(ShaderLibrary, BindDescriptorsStoresEachEntry)
{
    SHADER_LIBRARY* library = GetShaderLibrary();
    ASSERT_NE(library, nullptr);
    // The second round shows that binding again leaves the same result. This matters because the
    // library is shared by the tests on this thread and may have been bound before.
    for (int round = 0; round < 2; ++round) {
        library->BindDescriptors();
        for (int32_t p = 0; p < kShaderProgramCount; ++p) {
            EXPECT_EQ(Member(library, p)->descriptor, &g_shaderDescriptors[p]) << "round " << round << ", " << p;
            // Compares addresses, not characters: the program's name is the descriptor's own
            // string and not a copy of it.
            EXPECT_EQ(Member(library, p)->programName, g_shaderDescriptors[p].name) << "round " << round << ", " << p;
        }
    }
}

// Records per class: inputs first, then uniforms, each in the byte order of
// the names, counted as the catalogue counts them.
TEST(ShaderLibrary, RecordOrderAndCounts)
{
    // The table gives inputs and uniforms apart, while recordCount covers both. Program 9, with 1
    // input and 64 uniforms, therefore has 65 records.
    struct { int32_t program; int32_t inputs; int32_t uniforms; } counts[] = {
        {9, 1, 64}, {12, 2, 56}, {14, 0, 64}, {15, 0, 1}, {16, 1, 66}, {20, 0, 63}, {29, 3, 72}, {55, 6, 73},
        {97, 1, 67}, {133, 1, 68}, {116, 0, 7}, {110, 1, 1}, {112, 1, 5}, {139, 4, 1}, {130, 3, 67},
    };
    for (const auto& c : counts) {
        const SHADER_CLASS_INFO& info = GetShaderClassInfo(c.program);
        EXPECT_EQ(info.inputCount, c.inputs) << info.name;
        EXPECT_EQ(info.recordCount - info.inputCount, c.uniforms) << info.name;
    }
    for (int32_t p = 0; p < kShaderProgramCount; ++p) {
        const SHADER_CLASS_INFO& info = GetShaderClassInfo(p);
        for (int32_t i = 0; i < info.recordCount; ++i) {
            const SHADER_RECORD_INFO& r = info.records[i];
            // Requiring equality in both directions makes the inputs exactly the first inputCount
            // records: no uniform among them and no input after them.
            EXPECT_EQ(r.kind == SHADER_RECORD_INPUT, i < info.inputCount) << info.name << " " << r.name;
            EXPECT_EQ(r.nameId, Crc32(r.name)) << info.name << " " << r.name;
            // Name order starts afresh at the first uniform, so that one neighbour pair is left
            // out. In program 139 the last input is v2UVredIn and the first uniform is mytexture,
            // which sorts before it and would fail here.
            if (i > 0 && i != info.inputCount) {
                EXPECT_LT(std::strcmp(info.records[i - 1].name, r.name), 0) << info.name << " at " << r.name;
            }
            // Unlike the names, the offsets must keep rising across the border between inputs and
            // uniforms.
            if (i > 0) {
                EXPECT_GT(r.objectOffset, info.records[i - 1].objectOffset) << info.name << " at " << r.name;
            }
        }
    }
    const SHADER_CLASS_INFO& vr = GetShaderClassInfo(139);
    // Byte order puts capitals before small letters, so v2UVGreenIn comes before v2UVblueIn. The
    // uniform mytexture comes last although it sorts first by name.
    const char* const vrNames[] = {"position", "v2UVGreenIn", "v2UVblueIn", "v2UVredIn", "mytexture"};
    // Stops the test on a wrong count, because the loop below reads five records without a further
    // check.
    ASSERT_EQ(vr.recordCount, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(vr.records[i].name, vrNames[i]);
    EXPECT_EQ(vr.records[4].kind, SHADER_RECORD_SCALAR);

    // Named pairs in byte order, and the kinds that the GLSL types give.
    auto indexOf = [](int32_t p, const char* name) {
        // A linear search for the exact name, case included. It gives the record's index within
        // its class, or -1 when the class has no such record.
        const SHADER_CLASS_INFO& info = GetShaderClassInfo(p);
        for (int32_t i = 0; i < info.recordCount; ++i)
            if (std::strcmp(info.records[i].name, name) == 0)
                return i;
        return -1;
    };
    // Pairs chosen where byte order departs from alphabetical order: u_Viewport precedes
    // u_characterIdx because V is 0x56 and c is 0x63, and u_BRDFLut precedes u_BloomIntensity
    // because R is below l.
    struct { int32_t program; const char* before; const char* after; } order[] = {
        {67, "a_TexCoord", "gl_BaseInstanceARB"}, {9, "ObjectColor", "u_BloomIntensity"},
        {29, "u_characterIdx", "u_shadowMap"},    {29, "u_BRDFLut", "u_BloomIntensity"},
        {29, "u_Viewport", "u_characterIdx"},     {29, "u_shadowMap", "u_xTexelSize"},
        {0, "a_TexCoord", "a_tangent"},           {9, "u_Light2.Diffuse", "u_Light2.SourcePos"},
    };
    for (const auto& o : order) {
        const int32_t a = indexOf(o.program, o.before), b = indexOf(o.program, o.after);
        EXPECT_GE(a, 0) << o.before;
        // A missing second name needs no check of its own: its index would be -1, which cannot be
        // above an index that is at least 0.
        EXPECT_LT(a, b) << o.before << " before " << o.after << " in " << GetShaderClassInfo(o.program).name;
    }
    struct { int32_t program; const char* name; SHADER_RECORD_KIND kind; } kinds[] = {
        {116, "gSampleWeightTable[0]", SHADER_RECORD_VEC4X3}, {116, "gInvThicknessTable[0]", SHADER_RECORD_VEC4X3},
        {115, "DS4x", SHADER_RECORD_SCALAR},  {114, "DS4x", SHADER_RECORD_SCALAR},
        {112, "u_FlipIt", SHADER_RECORD_VEC2}, {9, "ObjectColor", SHADER_RECORD_VEC4},
        {9, "u_DepthRange", SHADER_RECORD_VEC3}, {9, "u_Light2.SpotDirection", SHADER_RECORD_VEC3},
        {9, "u_NormalMatrix", SHADER_RECORD_MAT4}, {130, "u_time", SHADER_RECORD_SCALAR},
    };
    for (const auto& k : kinds) {
        const int32_t i = indexOf(k.program, k.name);
        // Has to stop the test, since an index of -1 would read in front of the record table on
        // the next line.
        ASSERT_GE(i, 0) << k.name;
        EXPECT_EQ(GetShaderClassInfo(k.program).records[i].kind, k.kind) << k.name;
    }
    // Names that must not have a record in the given class. Structs are recorded by field and
    // arrays by their first element, so u_Light2 and gSampleWeightTable are absent while
    // u_Light2.Diffuse and gSampleWeightTable[0] are found above.
    struct { int32_t program; const char* name; } absent[] = {
        {113, "u_Texture"}, {114, "DS2xAtlas"}, {115, "DS8xAtlas"}, {9, "u_Light2"}, {116, "gSampleWeightTable"},
        {32, "a_Normal"}, {38, "a_Color4"}, {138, "v3NormalIn"}, {29, "u_CubeMap"},
    };
    for (const auto& a : absent)
        EXPECT_EQ(indexOf(a.program, a.name), -1) << a.name << " in " << GetShaderClassInfo(a.program).name;
    EXPECT_GE(indexOf(130, "u_Time"), 0) << "Billboard has u_Time and u_time";
}

// Class parts: the eleven classes that keep the base part alone, and the
// programs that share one class part.
TEST(ShaderLibrary, ClassPartsAreShared)
{
    // For these programs the class part is negative. The check below works both ways: a listed
    // program with a part fails, and so does an unlisted one without.
    const std::set<int32_t> baseOnly = {8, 15, 110, 113, 115, 116, 117, 118, 137, 138, 139};
    // Programs are added in ascending order, so each list comes out sorted and can be compared
    // directly with the sorted lists below.
    std::map<int32_t, std::vector<int32_t>> byPart;
    for (int32_t p = 0; p < kShaderProgramCount; ++p) {
        const int32_t part = GetShaderClassInfo(p).classPart;
        EXPECT_EQ(part < 0, baseOnly.count(p) == 1) << GetShaderClassInfo(p).name;
        if (part >= 0)
            byPart[part].push_back(p);
    }
    EXPECT_EQ(byPart.size(), 65u) << "65 distinct class parts serve 129 classes";
    // These 26 groups hold 90 programs. The other 39 of the 65 parts serve one program each, which
    // gives the 129 classes counted above.
    const std::vector<std::vector<int32_t>> shared = {
        {0, 1, 2, 3, 4, 5}, {9, 10, 11, 32, 38, 43, 44, 127, 131}, {12, 13, 73, 79, 84, 85}, {17, 18, 19},
        {21, 23}, {22, 24}, {25, 27, 33, 39, 45, 47}, {26, 28, 40, 46, 48}, {29, 31, 41}, {30, 42},
        {34, 35, 36, 37}, {49, 56}, {51, 58}, {53, 54}, {59, 60}, {63, 65}, {64, 66}, {67, 80, 86, 88},
        {68, 70, 81, 87, 89}, {69, 74}, {71, 82}, {72, 83}, {75, 76, 77, 78}, {94, 95, 96},
        {102, 103, 104, 105, 106, 107}, {108, 109}};
    size_t sharedCount = 0;
    for (const std::vector<int32_t>& programs : shared) {
        const int32_t part = GetShaderClassInfo(programs[0]).classPart;
        // Compares the whole list, so an extra program on a part fails as well as a missing one.
        // Indexing the map with an unknown part would add an empty list, which also fails the
        // comparison.
        EXPECT_EQ(byPart[part], programs) << "the class part of " << GetShaderClassInfo(programs[0]).name;
        ++sharedCount;
    }
    size_t alone = 0;
    // Counts the parts with a single program by adding the comparison as 0 or 1. A part used by
    // several programs but missing from the table above is in neither count, and the sum falls
    // short.
    for (const auto& part : byPart)
        alone += part.second.size() == 1;
    EXPECT_EQ(sharedCount + alone, byPart.size()) << "every other class part serves one class";
}

// Descriptors of the written programs: a text and a file name for each present
// stage, null elsewhere; programs with equal stage lists share one text.
TEST(ShaderLibrary, DescriptorStages)
{
    struct { int32_t program; const char* vertexFile; const char* fragmentFile; } written[] = {
        {6, "_DefaultShader.vert", "_DefaultShader.frag"}, {8, "_CheckerShader.vert", "_CheckerShader.frag"},
        {21, "_ColorVertex_Textured.vert", "_ColorVertex_Textured.frag"},
        {34, "_ColorVertex_Unlighted.vert", "_ColorVertex_Unlighted.frag"},
        {43, "_CastShadow.vert", "_CastShadow.frag"},
        {112, "_CopyTexture.vert", "_CopyTexture.frag"},
    };
    for (const auto& w : written) {
        const SHADER_DESC_t& d = g_shaderDescriptors[w.program];
        EXPECT_NE(d.vertex, nullptr) << d.name;
        EXPECT_NE(d.fragment, nullptr) << d.name;
        EXPECT_STREQ(d.vertexFile, w.vertexFile);
        EXPECT_STREQ(d.fragmentFile, w.fragmentFile);
        // Program 43 is the one in this table with a geometry stage; for the others both the text
        // and the file name must be null.
        if (w.program == 43) {
            EXPECT_NE(d.geometry, nullptr) << d.name;
            EXPECT_STREQ(d.geometryFile, "_CastShadow.geom");
        } else {
            EXPECT_EQ(d.geometry, nullptr) << d.name;
            EXPECT_EQ(d.geometryFile, nullptr) << d.name;
        }
        EXPECT_EQ(d.compute, nullptr);
        EXPECT_EQ(d.tessControl, nullptr);
        EXPECT_EQ(d.tessEvaluation, nullptr);
        // Joining the reserved fields by OR gives 0 only when each of them is 0.
        EXPECT_EQ(d.reserved[0] | d.reserved[1] | d.reserved[2], 0u);
        EXPECT_EQ(GetShaderClassInfo(w.program).written, 1);
    }
    // Compares the opening of the text alone: 13 is the length of the version line with its
    // newline.
    EXPECT_EQ(std::strncmp(g_shaderDescriptors[6].vertex, "#version 400\n", 13), 0);
    // The 107 characters are the three lines together: 13 for the version, 50 and 44 for the two
    // extensions. If the expected lines change, this length must change with them.
    EXPECT_EQ(std::strncmp(g_shaderDescriptors[112].fragment,
                           "#version 440\n#extension GL_ARB_shader_draw_parameters : enable\n"
                           "#extension GL_ARB_enhanced_layouts : enable\n", 107), 0);
    // These compare pointers, so they ask for one shared string and not merely for equal
    // characters. The group test further down compares the contents.
    EXPECT_EQ(g_shaderDescriptors[34].vertex, g_shaderDescriptors[36].vertex) << "one initial text";
    EXPECT_EQ(g_shaderDescriptors[34].fragment, g_shaderDescriptors[38].fragment);
    EXPECT_NE(g_shaderDescriptors[34].vertex, g_shaderDescriptors[37].vertex) << "a_Color3 against a_Color4";
    // A compute program has its one stage and file.
    const SHADER_DESC_t& compute = g_shaderDescriptors[114];
    EXPECT_STREQ(compute.name, "MSSAODownsample1");
    EXPECT_NE(compute.compute, nullptr);
    EXPECT_STREQ(compute.computeFile, "_MSSAODownsample1.comp");
    EXPECT_EQ(compute.vertex, nullptr);
    EXPECT_EQ(compute.fragment, nullptr);
    // A program without text has no stage at all.
    for (int32_t p = 0; p < kShaderProgramCount; ++p) {
        // Only programs whose class info is not marked as written go on to the null checks, so the
        // flag and the descriptor table have to agree.
        if (GetShaderClassInfo(p).written)
            continue;
        const SHADER_DESC_t& unwritten = g_shaderDescriptors[p];
        EXPECT_EQ(unwritten.vertex, nullptr) << unwritten.name;
        EXPECT_EQ(unwritten.fragment, nullptr) << unwritten.name;
        EXPECT_EQ(unwritten.compute, nullptr) << unwritten.name;
        EXPECT_EQ(unwritten.computeFile, nullptr) << unwritten.name;
    }
}

} // namespace

namespace {

// Programs that carry the same text for one stage, each group compared with
// its first member; and pairs that must differ, each with why.
TEST(ShaderLibrary, TextGroupsAreIdenticalByConstruction)
{
    using Stage = const char* SHADER_DESC_t::*;
    // The stage is held as a pointer to a descriptor member, so one loop can serve vertex,
    // geometry and fragment texts. The string beside it is for the failure messages.
    struct GROUP { const char* stage; Stage text; std::vector<int32_t> programs; };
    // Groups for the same stage may overlap and then chain: 59 is compared with 53, and 53 with
    // 43, so the fragment text of 59 equals that of 43 as well.
    const GROUP groups[] = {
        {"vertex", &SHADER_DESC_t::vertex, {21, 23}},
        {"vertex", &SHADER_DESC_t::vertex, {22, 34, 36}},
        {"vertex", &SHADER_DESC_t::vertex, {25, 29}},
        {"vertex", &SHADER_DESC_t::vertex, {26, 28, 30}},
        {"vertex", &SHADER_DESC_t::vertex, {27, 31, 33}},
        {"vertex", &SHADER_DESC_t::vertex, {39, 41}},
        {"vertex", &SHADER_DESC_t::vertex, {40, 42}},
        {"vertex", &SHADER_DESC_t::vertex, {43, 44}},
        {"vertex", &SHADER_DESC_t::vertex, {49, 51}},
        {"vertex", &SHADER_DESC_t::vertex, {50, 52}},
        {"vertex", &SHADER_DESC_t::vertex, {55, 57}},
        {"vertex", &SHADER_DESC_t::vertex, {56, 58}},
        {"fragment", &SHADER_DESC_t::fragment, {25, 49}},
        {"fragment", &SHADER_DESC_t::fragment, {26, 28, 50}},
        {"fragment", &SHADER_DESC_t::fragment, {27, 33}},
        {"fragment", &SHADER_DESC_t::fragment, {29, 51}},
        {"fragment", &SHADER_DESC_t::fragment, {30, 52}},
        {"fragment", &SHADER_DESC_t::fragment, {34, 36, 37, 38, 54}},
        {"fragment", &SHADER_DESC_t::fragment, {43, 44, 53}},
        {"geometry", &SHADER_DESC_t::geometry, {43, 44, 53, 59}},
        // The instance-buffer caster declares no instance input its geometry
        // stage cannot hand on: its fragment text is the caster's.
        {"fragment", &SHADER_DESC_t::fragment, {53, 59}},
        // The instanced forms that repeat another's texts.
        {"vertex", &SHADER_DESC_t::vertex, {68, 70}},
        {"fragment", &SHADER_DESC_t::fragment, {68, 70}},
        {"vertex", &SHADER_DESC_t::vertex, {69, 74}},
        {"fragment", &SHADER_DESC_t::fragment, {69, 74}},
        {"vertex", &SHADER_DESC_t::vertex, {75, 77}},
        {"fragment", &SHADER_DESC_t::fragment, {75, 77}},
        {"vertex", &SHADER_DESC_t::vertex, {84, 85}},
        {"geometry", &SHADER_DESC_t::geometry, {84, 85}},
        {"fragment", &SHADER_DESC_t::fragment, {84, 85}},
    };
    for (const GROUP& g : groups) {
        const char* first = g_shaderDescriptors[g.programs[0]].*g.text;
        // Two null pointers count as equal strings, so without the null checks a group whose
        // programs all lack the stage would pass.
        ASSERT_NE(first, nullptr) << g_shaderDescriptors[g.programs[0]].name << " " << g.stage;
        for (size_t i = 1; i < g.programs.size(); ++i) {
            const char* other = g_shaderDescriptors[g.programs[i]].*g.text;
            ASSERT_NE(other, nullptr) << g_shaderDescriptors[g.programs[i]].name << " " << g.stage;
            // Compares characters, so programs may hold separate copies of a text as long as the
            // copies stay identical.
            EXPECT_STREQ(other, first) << g.stage << " of " << g_shaderDescriptors[g.programs[i]].name << " against "
                                       << g_shaderDescriptors[g.programs[0]].name;
        }
    }
    struct DIFFERENT { const char* stage; Stage text; int32_t a, b; const char* why; };
    // Guards against merging texts that look alike. A pair can differ in one stage and agree in
    // another: 34 and 38 share a fragment text above but need different vertex texts here.
    const DIFFERENT different[] = {
        {"vertex", &SHADER_DESC_t::vertex, 34, 37, "a_Color3 against a_Color4"},
        {"vertex", &SHADER_DESC_t::vertex, 34, 38, "the global colour"},
        {"fragment", &SHADER_DESC_t::fragment, 26, 30, "the shadow look-up"},
        {"fragment", &SHADER_DESC_t::fragment, 26, 40, "the height clip"},
        {"fragment", &SHADER_DESC_t::fragment, 50, 56, "the instance colour"},
        {"fragment", &SHADER_DESC_t::fragment, 95, 96, "the picking fragment writes every fragment"},
        {"fragment", &SHADER_DESC_t::fragment, 25, 67, "the atlas"},
        {"vertex", &SHADER_DESC_t::vertex, 34, 75, "the per-object record"},
    };
    for (const DIFFERENT& d : different) {
        const char* a = g_shaderDescriptors[d.a].*d.text;
        const char* b = g_shaderDescriptors[d.b].*d.text;
        // Both texts must exist, because a null pointer counts as different from any string and
        // the inequality would then hold without comparing anything.
        ASSERT_TRUE(a && b) << d.why;
        EXPECT_STRNE(a, b) << d.stage << " of " << g_shaderDescriptors[d.a].name << " and "
                               << g_shaderDescriptors[d.b].name << ": " << d.why;
    }
}

} // namespace
