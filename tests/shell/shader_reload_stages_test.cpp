// Reloaded stage texts: each named stage takes its file's text or loses its
// text when the file is missing, a stage without a file name keeps its text,
// and every replaced text stays readable.
#include "shell/viewer/shader_program.h"

#include "../platform/platform_test_folder.h"

#include <fstream>
#include <string>

namespace {

class ReloadShaderStagesTest : public PLATFORM_TEST_FOLDER {
protected:
    void Write(const char* name, const std::string& text)
    {
        // Binary mode keeps the bytes as given. The stream is a temporary that closes at the end
        // of the statement, so the file is complete before the reload reads it.
        std::ofstream(At(name), std::ios::binary) << text;
    }
};

TEST_F(ReloadShaderStagesTest, NamedStagesTakeTheirFilesOrLoseTheirTexts)
{
    // The six file names follow the same stage order as the six texts. Geometry has a text but no
    // file name, and it is the stage that must come through unchanged.
    SHADER_DESC_t desc = {"Probe", "old vert", nullptr, nullptr, "built-in geom", "old frag", nullptr,
                          {0, 0, 0}, "_Probe.vert", nullptr, nullptr, nullptr, "_Probe.frag", nullptr};
    struct {
        const char* what;
        const char* vertexFile; // null: the file is removed
        const char* fragmentFile;
        int read;
    } cases[] = {
        {"both files", "v1", "f1", 2},
        {"fragment file missing", "v2", nullptr, 1},
        {"both again", "v3", "f3", 2},
        {"none", nullptr, nullptr, 0},
    };
    std::string previousVertex = desc.vertex;
    const char* previousVertexText = desc.vertex;
    for (const auto& c : cases) {
        // Both files go first, so a null entry in the table really means a missing file and not
        // one left by the case before.
        std::remove(At("_Probe.vert").c_str());
        std::remove(At("_Probe.frag").c_str());
        if (c.vertexFile)
            Write("_Probe.vert", c.vertexFile);
        if (c.fragmentFile)
            Write("_Probe.frag", c.fragmentFile);
        // The count covers the whole process and may already include other texts, so the test
        // measures the increase.
        const size_t before = ReloadedShaderTextCount();
        EXPECT_EQ(ReloadShaderStages(&desc, folder_.c_str()), c.read) << c.what;
        EXPECT_EQ(ReloadedShaderTextCount(), before + size_t(c.read)) << c.what;
        EXPECT_EQ(desc.vertex ? std::string(desc.vertex) : "(null)", c.vertexFile ? c.vertexFile : "(null)") << c.what;
        EXPECT_EQ(desc.fragment ? std::string(desc.fragment) : "(null)", c.fragmentFile ? c.fragmentFile : "(null)")
            << c.what;
        EXPECT_STREQ(desc.geometry, "built-in geom") << c.what << ": a stage without a file keeps its text";
        EXPECT_EQ(desc.tessControl, nullptr) << c.what;
        ASSERT_NE(previousVertexText, nullptr);
        // This reads through the pointer held before the reload: after the first case desc.vertex
        // is "v1", yet the old pointer must still give "old vert".
        EXPECT_EQ(std::string(previousVertexText), previousVertex) << c.what << ": the replaced text is kept";
        previousVertexText = desc.vertex;
        previousVertex = desc.vertex ? desc.vertex : "";
        // The last case leaves no vertex text, so there is no pointer to check in a further round.
        // A case added after it would not run.
        if (!previousVertexText)
            break;
    }
}

TEST_F(ReloadShaderStagesTest, NothingToReadChangesNothing)
{
    SHADER_DESC_t desc = {"Probe", "v", nullptr, nullptr, nullptr, "f", nullptr,
                          {0, 0, 0}, "_Probe.vert", nullptr, nullptr, nullptr, "_Probe.frag", nullptr};
    // A null descriptor or folder returns 0 and leaves the texts alone. With a valid folder and
    // missing files the result is also 0, but the named stages lose their texts.
    EXPECT_EQ(ReloadShaderStages(nullptr, folder_.c_str()), 0);
    EXPECT_EQ(ReloadShaderStages(&desc, nullptr), 0);
    EXPECT_STREQ(desc.vertex, "v");
    EXPECT_STREQ(desc.fragment, "f");
}

} // namespace
