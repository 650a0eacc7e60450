// The viewer's shader slots through the render hooks: binding the thread's
// library, the list of the thread's programs and the program sets of the
// render kinds; without the hooks every slot does nothing.
#include "render/shaders/shader_library.h"
#include "render/shaders/shader_library_hooks.h"
#include "shell/viewer/generic_viewer.h"
#include "shell/viewer/help_window.h"

#include "../../shell/gl_test_context.h"

#include "platform/gl_window.h"
#include "render/shaders/program_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// One SetShaderSet notification with its three arguments as they came in, so that a case can
// compare the latest one field by field.
struct SET_CALL {
    int32_t kind;
    intptr_t a, b;
};

// An interface that draws no help and stores each SetShaderSet call in order. Cases register its
// address with the viewer and take it out again before the object goes out of scope, so that the
// viewer is not left with a pointer to a dead local.
class RECORDING_INTERFACE : public VIEWER_INTERFACE {
public:
    void GetHelpText(HELP_LINES*) override {}
    void SetShaderSet(int32_t kind, intptr_t a, intptr_t b) override { calls.push_back({kind, a, b}); }
    std::vector<SET_CALL> calls;
};

// A null program and a program without a name both give "(none)", because building a std::string
// from a null pointer is undefined. A wrong slot then shows up as a readable mismatch.
std::string NameOf(SHADER_PROGRAM* program)
{
    return program && program->programName ? program->programName : "(none)";
}

// Each case runs on a thread of its own, so that each builds its own library.
template <class BODY>
void OnNewThread(BODY body)
{
    // The join must come before the return: destroying a joinable std::thread ends the process. A
    // failed ASSERT inside the body returns from the body alone, so the code after OnNewThread
    // still runs.
    std::thread thread(body);
    thread.join();
}

TEST(ViewerShaderSlots, WithoutHooksNothingHappens)
{
    // The hooks are cleared before the thread starts, since the viewer under test is made and used
    // there.
    SetRenderHooks(nullptr);
    OnNewThread([] {
        GENERICVIEWER viewer;
        RECORDING_INTERFACE face;
        viewer.AddInterface(&face);
        viewer.InitShaderNames();
        SHADER_PROGRAM* out[8] = {};
        EXPECT_EQ(viewer.GetShaderPrograms(out, 8), 1) << "the UI program alone";
        EXPECT_EQ(out[0], GetThreadGuiShader());
        // The kind is stored and the interface is called even though no set is filled in:
        // shaderSetKind becomes 1 while slot 0 stays null.
        viewer.SelectShaderSet(1, 0, 0);
        EXPECT_EQ(viewer.shaderSetKind, 1);
        EXPECT_EQ(viewer.shaderSet[0], nullptr);
        ASSERT_EQ(face.calls.size(), 1u) << "the interfaces are told all the same";
        viewer.ReleaseShaders();
        viewer.RemoveInterface(&face);
    });
    // Puts the hooks back for the cases that run later in the same process. It stands outside the
    // body, so it is reached even when an ASSERT ends the body early.
    InstallShaderLibraryHooks();
}

TEST(ViewerShaderSlots, OverlayFlagReturnsTheWordItReplaces)
{
    GENERICVIEWER viewer;
    // Each expected value is the word stored one step earlier: storing 7 returns 0, storing
    // 0xFFFFFFFF returns 7, storing 0 returns 0xFFFFFFFF and storing 42 returns 0. Zero and all
    // ones must come back like other words, not as special values.
    const uint32_t words[] = {7, 0xFFFFFFFFu, 0, 42};
    uint32_t previous = 0; // a new viewer's word
    for (uint32_t word : words) {
        EXPECT_EQ(viewer.SetOverlayFlag(word), previous) << "storing " << word;
        previous = word;
    }
}

TEST(ViewerShaderSlots, InitShaderNamesBindsTheThreadsLibrary)
{
    InstallShaderLibraryHooks();
    OnNewThread([] {
        GENERICVIEWER viewer;
        viewer.InitShaderNames();
        SHADER_LIBRARY* library = GetShaderLibrary();
        ASSERT_NE(library, nullptr);
        // Compares addresses, not contents: the program has to point at this entry of the shared
        // descriptor table.
        EXPECT_EQ(library->CopyTexture.descriptor, &g_shaderDescriptors[112]);
        EXPECT_STREQ(library->VRDistortion.programName, "VRDistortion");

        // The 200 null entries are more than the 141 programs, so out[141] shows that nothing is
        // written past the returned count.
        std::vector<SHADER_PROGRAM*> out(200, nullptr);
        // 141 is the UI program plus 140 library programs, which puts the library's first program
        // at index 1 and its last at index 140.
        EXPECT_EQ(viewer.GetShaderPrograms(out.data(), 200), 141);
        EXPECT_EQ(out[0], GetThreadGuiShader()) << "the UI program first";
        EXPECT_EQ(out[1], &library->BumpMapShader);
        EXPECT_EQ(out[141 - 1], &library->VRDistortion);
        EXPECT_EQ(out[141], nullptr);
        // The library's programs are listed completely or not at all: 100 places are too few for
        // 141, so the count falls to 1 instead of a partial list.
        EXPECT_EQ(viewer.GetShaderPrograms(out.data(), 100), 1) << "no room for the library: the UI program alone";
        viewer.ReleaseShaders(); // nothing was built: no GL call
        // A program id of -1 means that the program is not built.
        EXPECT_EQ(library->CopyTexture.GetProgramId(), -1);
    });
}

// With built programs: the release slot unbuilds the library's programs and
// the viewer's checkerboard, never the UI program, which the list gives first.
// Runs on a thread of its own, whose UI program and library are fresh.
TEST(ViewerShaderSlots, ReleaseKeepsTheUIProgramBuilt)
{
    InstallShaderLibraryHooks();
    OnNewThread([] {
        ASSERT_TRUE(platform::InitVideo()) << platform::LastVideoError();
        platform::WINDOW_DESC desc;
        desc.title = "viewer_slots";
        desc.width = 64;
        desc.height = 64;
        // The window and the context below are given the same pixel format flags.
        desc.pixelFormat = PixelFormatFromFlags(GX_PF_DOUBLE_BUFFER | GX_PF_DEPTH32);
        platform::NATIVE_WINDOW* window = platform::CreateNativeWindow(desc);
        ASSERT_NE(window, nullptr) << platform::LastVideoError();
        {
            // The inner scope destroys the viewer and its device before the window they were
            // using.
            GENERICVIEWER viewer;
            GX_DEVICE& device = viewer.device;
            device.CreateContextOnWindow(window, GX_PF_DOUBLE_BUFFER | GX_PF_DEPTH32, false, true);
            ASSERT_NE(device.context, nullptr) << platform::LastVideoError();
            viewer.InitShaderNames();
            std::vector<SHADER_PROGRAM*> all(141, nullptr);
            ASSERT_EQ(viewer.GetShaderPrograms(all.data(), 141), 141);
            ASSERT_EQ(all[0], GetThreadGuiShader());
            // One written program in every ten, the UI program and the checkerboard.
            std::vector<SHADER_PROGRAM*> built = {all[0], &viewer.checker};
            // Takes the first written class of each block of ten, so that the sample is spread
            // over the table while few programs are compiled. A block with no written class adds
            // nothing.
            for (int32_t p = 0; p < kShaderProgramCount; p += 10)
                for (int32_t q = p; q < kShaderProgramCount && q < p + 10; ++q)
                    if (GetShaderClassInfo(q).written) {
                        // The list begins with the UI program, so class q stands at index q + 1.
                        built.push_back(all[size_t(q) + 1]);
                        break;
                    }
            // Two entries are fixed, so this asks for at least twelve from the library and keeps
            // the release check below from passing on a nearly empty sample.
            ASSERT_GE(built.size(), 14u);
            for (SHADER_PROGRAM* program : built) {
                program->EnsureCompiled(&device);
                ASSERT_NE(program->GetProgramId(), -1) << NameOf(program);
            }
            viewer.ReleaseShaders();
            EXPECT_NE(all[0]->GetProgramId(), -1) << "the UI program stays built";
            EXPECT_EQ(viewer.checker.GetProgramId(), -1) << "the checkerboard is released";
            // Starts at 1 to leave out the UI program. The programs that were not compiled here
            // are checked too, and they must still read -1.
            for (size_t i = 1; i < all.size(); ++i)
                EXPECT_EQ(all[i]->GetProgramId(), -1) << NameOf(all[i]);
            // ReleaseShaders left the UI program built, so it is released by hand, and this has to
            // happen while its context still exists.
            all[0]->Release(&device);
            device.DeleteContext(device.context);
        }
        platform::DestroyNativeWindow(window);
    });
}

TEST(ViewerShaderSlots, ProgramSetsOfTheRenderKinds)
{
    InstallShaderLibraryHooks();
    OnNewThread([] {
        GENERICVIEWER viewer;
        RECORDING_INTERFACE face;
        viewer.AddInterface(&face);
        viewer.InitShaderNames();
        // In the names, a picks the clipped forms and b the instanced ones: 2/1/1 gives
        // ShadowMapped_Textured_Clipped_1Light_Instanced in slot 0. The family is a piece of a
        // name that several slots of the set must share.
        struct { int32_t kind; intptr_t a, b; const char* lighted; const char* unlighted; const char* family; } cases[] = {
            {1, 0, 0, "Textured_1Light", "ColorVertex_Unlighted", "1Light"},
            {1, 1, 0, "Textured_Clipped_1Light", "ColorVertex_Clipped_Unlighted", "Clipped"},
            {1, 0, 1, "Textured_1Light_Instanced", "ColorVertex_Unlighted_Instanced", "Instanc"},
            {2, 0, 0, "ShadowMapped_Textured_1Light", "ColorVertex_Unlighted", "ShadowMapped"},
            {2, 1, 1, "ShadowMapped_Textured_Clipped_1Light_Instanced", "ColorVertex_Clipped_Unlighted_Instanced", "ShadowMapped"},
            {3, 0, 0, "Textured_1Light", "ColorVertex_Unlighted", "1Light"},
            {4, 0, 0, "PickingShader", "PickingShader", "Picking"},
            {4, 1, 1, "PickingShader_Clipped_Instanced", "PickingShader_Clipped_Instanced", "Picking"},
            {5, 0, 1, "CastShadow_Instanced", "CastShadow_Instanced", "CastShadow"},
            {6, 0, 0, "Transformation_Shadow_Textured_1Light", "Transformation_Shadow_Untextured_1Light", "Transformation_Shadow"},
            {6, 1, 1, "Transformation_Shadow_Textured_Clipped_1Light_Instanced",
             "Transformation_Shadow_Untextured_Clipped_1Light_Instanced", "Transformation_Shadow"},
        };
        for (const auto& c : cases) {
            const std::string what = std::to_string(c.kind) + "/" + std::to_string(c.a) + "/" + std::to_string(c.b);
            viewer.SelectShaderSet(c.kind, c.a, c.b);
            EXPECT_EQ(viewer.shaderSetKind, c.kind) << what;
            EXPECT_EQ(NameOf(viewer.shaderSet[0]), c.lighted) << what;
            EXPECT_EQ(NameOf(viewer.shaderSet[1]), c.unlighted) << what;
            int inFamily = 0;
            // No slot of a selected set may be null. The comparison adds 1 for each name that
            // contains the family text.
            for (SHADER_PROGRAM* p : viewer.shaderSet) {
                ASSERT_NE(p, nullptr) << what;
                inFamily += NameOf(p).find(c.family) != std::string::npos;
            }
            // Four is a lower bound, not the size of the set, because some slots hold programs
            // from outside the family: with 2/0/0, slot 1 is ColorVertex_Unlighted, which does not
            // contain ShadowMapped.
            EXPECT_GE(inFamily, 4) << what << ": the set is mostly the kind's programs";
            ASSERT_FALSE(face.calls.empty());
            EXPECT_EQ(face.calls.back().kind, c.kind) << what;
            EXPECT_EQ(face.calls.back().a, c.a) << what;
            EXPECT_EQ(face.calls.back().b, c.b) << what;
        }
        // Picking sets hold the skinned picking forms in the skinned slots.
        viewer.SelectShaderSet(4, 0, 1);
        EXPECT_EQ(NameOf(viewer.shaderSet[4]), "Skinning_Picking_Instanced");
        // This selection also puts PickingShader in slot 0, and the check after the unknown kind
        // relies on finding it there.
        viewer.SelectShaderSet(4, 0, 0);
        EXPECT_EQ(NameOf(viewer.shaderSet[4]), "Skinning_GlobalColorVertex");
        // An unknown kind leaves the set; kind 0 clears it; both are told.
        viewer.SelectShaderSet(9, 0, 0);
        EXPECT_EQ(NameOf(viewer.shaderSet[0]), "PickingShader");
        viewer.SelectShaderSet(0, 0, 0);
        for (SHADER_PROGRAM* p : viewer.shaderSet)
            EXPECT_EQ(p, nullptr);
        // Eleven table rows and the four selections after them make 15 calls, so the unknown kind
        // 9 and the clearing kind 0 are both reported.
        EXPECT_EQ(face.calls.size(), sizeof(cases) / sizeof(cases[0]) + 4);
        EXPECT_EQ(face.calls.back().kind, 0);
        viewer.RemoveInterface(&face);
    });
}

} // namespace
