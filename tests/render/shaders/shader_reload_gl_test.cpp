// Hot reload with the real generator, read back as pixels: an edited fragment
// draws at the program's next use; a failing project leaves the built program
// alone; a stage file missing from the output leaves the program without that
// stage until a mended reload.
#include "shader_target_fixture.h"

#include "../../platform/platform_test_folder.h"

#include "shell/viewer/render_hooks.h"
#include "shell/viewer/shader_reload.h"

#include <fstream>
#include <string>

namespace {

class ShaderReloadGl : public SHADER_TARGET_TEST {
protected:
    void SetUp() override
    {
        SHADER_TARGET_TEST::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "brevanta-reload-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        saved_ = entry();
    }
    void TearDown() override
    {
        entry() = saved_; // the process-wide table as the other tests expect it
        SHADER_TARGET_TEST::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    static SHADER_DESC_t& entry() { return g_shaderDescriptors[110]; } // PaintWithColor

    // Writes the project (a vertex stage, and a fragment stage unless null) and
    // runs the generator on it for PaintWithColor's entry.
    int Reload(const std::string& fragment, bool withFragment = true)
    {
        std::ofstream(folder_ + "/paint.vert", std::ios::trunc) << saved_.vertex;
        std::ofstream(folder_ + "/paint.frag", std::ios::trunc) << fragment;
        std::ofstream project(folder_ + "/paint.shader_project", std::ios::trunc);
        project << "stage PaintWithColor vert paint.vert\n";
        if (withFragment)
            project << "stage PaintWithColor frag paint.frag\n";
        project.close();
        SHADER_DESC_t* list[] = {&entry()};
        const int result = CompileShaderProject(LoadShaderReloadPaths((folder_ + "/none.json").c_str()).tool,
                                                folder_ + "/paint.shader_project", list, 1);
        if (result)
            GetRenderHooks().releaseShaderLibrary(&device);
        return result;
    }
    RGBA Paint(const RGBA& color)
    {
        library->PaintWithColor.Use(&device, nullptr);
        UploadVec4Uniform(&device, &library->PaintWithColor.u_GlobalColor, color.data());
        device.DrawFullScreenTriangle(true);
        return Pixel(0, 5, 7);
    }
    std::string Edited(const char* to) const
    {
        std::string text = saved_.fragment;
        const size_t at = text.rfind("FragColor = u_GlobalColor;");
        EXPECT_NE(at, std::string::npos);
        return at == std::string::npos ? text : text.replace(at, 26, to);
    }

    std::string folder_;
    SHADER_DESC_t saved_{};
};

TEST_F(ShaderReloadGl, EditedFragmentDrawsAtTheNextUse)
{
    const RGBA blue = {0, 0, 1, 1};
    ExpectNear(Paint(blue), blue, 0.0f, "the built-in text");
    ASSERT_EQ(Reload(Edited("FragColor = u_GlobalColor.bgra;")), 1);
    EXPECT_EQ(library->PaintWithColor.GetProgramId(), -1) << "released by the reload";
    ExpectNear(Paint(blue), {1, 0, 0, 1}, 0.0f, "the edited text");

    // A text the validator rejects: the tool fails, nothing is re-read or released.
    const int32_t built = library->PaintWithColor.GetProgramId();
    const char* text = entry().fragment;
    EXPECT_EQ(Reload(Edited("FragColor = undeclared;")), 0);
    EXPECT_EQ(entry().fragment, text);
    EXPECT_EQ(library->PaintWithColor.GetProgramId(), built);
    ExpectNear(Paint(blue), {1, 0, 0, 1}, 0.0f, "still the edited text");
    EXPECT_TRUE(CapturedBoxes().empty());
}

// A program whose fragment file is missing is built from its vertex stage
// alone, which GL links (what it draws is undefined) until a mended reload.
TEST_F(ShaderReloadGl, MissingStageDrawsNoColourUntilAMendedReload)
{
    ASSERT_EQ(Reload(Edited("FragColor = u_GlobalColor.bgra;"), false), 1);
    EXPECT_EQ(entry().fragment, nullptr) << "the stage without a file lost its text";
    EXPECT_NE(entry().vertex, saved_.vertex) << "the vertex stage read its file";
    library->PaintWithColor.Use(&device, nullptr);
    ASSERT_NE(library->PaintWithColor.GetProgramId(), -1);
    EXPECT_EQ(library->PaintWithColor.u_GlobalColor.info.location, -2)
        << "built without the missing stage: its fragment block is not present";

    ASSERT_EQ(Reload(Edited("FragColor = u_GlobalColor.bgra;")), 1);
    ExpectNear(Paint({0.25f, 0.5f, 1, 1}), {1, 0.5f, 0.25f, 1}, 0.0f, "the mended reload draws again");
    EXPECT_NE(library->PaintWithColor.u_GlobalColor.info.location, -2);
}

} // namespace
