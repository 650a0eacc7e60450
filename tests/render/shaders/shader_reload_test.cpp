// Shader hot reload: the settings that name the tool and the projects, one
// project's run through stand-in tools (success, failure, a missing tool or
// stage file, a long output, paths passed word for word, the private folder
// removed), and a reload of the library's and the UI's projects with the real
// generator.
#include "render/shaders/shader_library.h"
#include "render/shaders/shader_library_hooks.h"
#include "shell/viewer/shader_reload.h"

#include "../../platform/platform_test_folder.h"

#include "platform/debug_output.h"

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

std::mutex g_outputLock;
// Guarded by g_outputLock while a reload may be logging. Holds one entry per sink call, so the
// boundaries between calls stay visible.
std::vector<std::string> g_output;

// The sink can run on a thread other than the test's, as in the real generator test, hence the
// lock. The text is copied into a string, so the pointer need not outlive the call.
void RecordOutput(const char* text)
{
    std::lock_guard<std::mutex> hold(g_outputLock);
    g_output.push_back(text);
}

// A file that cannot be opened gives an empty string, so a missing record shows up as a failed
// comparison.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class ShaderReload : public PLATFORM_TEST_FOLDER {
protected:
    void SetUp() override
    {
        PLATFORM_TEST_FOLDER::SetUp();
        // The list is global and still holds the previous test's output; it is emptied before the
        // sink is installed.
        g_output.clear();
        platform::SetDebugOutputSink(RecordOutput);
    }
    void TearDown() override
    {
        platform::SetDebugOutputSink(nullptr);
        PLATFORM_TEST_FOLDER::TearDown();
    }
    // A stand-in tool: a script that records its arguments and its output
    // folder's mode into "call", then runs body.
    std::string Tool(const std::string& body)
    {
        const std::string path = At("tool.sh");
        // The temporary stream closes at the end of this statement. Linux refuses to execute a
        // file that is still open for writing.
        std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n%s\\n' \"$1\" \"$(stat -c %a \"$2\")\" > '" << At("call")
                            << "'\necho \"$2\" >> '" << At("call") << "'\n"
                            << body << "\n";
        // A newly written file has no execute permission.
        chmod(path.c_str(), 0755);
        return path;
    }
    // The space, semicolon and $(x) in the name would be split or expanded if the path went
    // through a shell unquoted.
    std::string Project()
    {
        const std::string path = At("a project; $(x).shader_project");
        std::ofstream(path) << "stage Probe vert probe.vert\n";
        return path;
    }
    // Joins the pieces first, so a search also finds a message that was logged across several
    // calls.
    std::string Output()
    {
        std::lock_guard<std::mutex> hold(g_outputLock);
        std::string all;
        for (const std::string& piece : g_output)
            all += piece;
        return all;
    }
};

TEST_F(ShaderReload, OneProjectThroughStandInTools)
{
    // The names must match the descriptor's file names below. echo ends each text with a newline,
    // which the expected texts include.
    const std::string writeBoth = "echo new-vert > \"$2/_Probe.vert\"; echo new-frag > \"$2/_Probe.frag\"";
    struct {
        const char* what;
        std::string body; // empty: no tool at all
        // 1 when the descriptor took the new texts, 0 when it kept the old ones.
        int result;
        const char* vertex;   // texts after the run
        // Null when the run should clear the text because the tool succeeded without writing that
        // file.
        const char* fragment;
        const char* logged;
    } cases[] = {
        {"success", writeBoth + "; exit 0", 1, "new-vert\n", "new-frag\n", "Shader Reload Success\n"},
        {"failure keeps the texts", writeBoth + "; echo 'probe.vert:3: error' >&2; exit 1", 0, "old-vert", "old-frag",
         "probe.vert:3: error\n"},
        {"a stage file missing", "echo new-vert > \"$2/_Probe.vert\"", 1, "new-vert\n", nullptr, "Success"},
        {"a crash keeps the texts", writeBoth + "; kill -9 $$", 0, "old-vert", "old-frag", "the tool crashed"},
        {"a long output does not block", writeBoth + "; head -c 1048576 /dev/zero | tr '\\0' x", 1, "new-vert\n",
         "new-frag\n", "Success"},
        {"no tool", "", 0, "old-vert", "old-frag", "Shader Reload unavailable"},
    };
    // The long output case writes 1048576 bytes, far more than a pipe holds. A caller that waited
    // for the tool to exit before reading would hang there.
    for (const auto& c : cases) {
        // The vertex and fragment texts are the first and fifth of the six stage slots; the file
        // names after the three numbers follow the same order.
        SHADER_DESC_t desc = {"Probe", "old-vert", nullptr, nullptr, nullptr, "old-frag", nullptr,
                              {0, 0, 0}, "_Probe.vert", nullptr, nullptr, nullptr, "_Probe.frag", nullptr};
        SHADER_DESC_t* list[] = {&desc};
        g_output.clear();
        // Without this, a tool that never started would be judged by the record of the previous
        // case.
        std::remove(At("call").c_str());
        const std::string tool = c.body.empty() ? At("no-such-tool") : Tool(c.body);
        const std::string project = Project();
        EXPECT_EQ(CompileShaderProject(tool, project, list, 1), c.result) << c.what;
        // A std::string must not be built from a null pointer, so null is compared as a word.
        EXPECT_EQ(desc.vertex ? std::string(desc.vertex) : "(null)", c.vertex) << c.what;
        EXPECT_EQ(desc.fragment ? std::string(desc.fragment) : "(null)", c.fragment ? c.fragment : "(null)")
            << c.what;
        EXPECT_NE(Output().find(c.logged), std::string::npos) << c.what << ": " << Output().substr(0, 300);
        // With no tool nothing wrote a record, so there is nothing more to check.
        if (c.body.empty())
            continue;
        std::istringstream call(ReadAll(At("call")));
        std::string argument, mode, folder;
        std::getline(call, argument);
        std::getline(call, mode);
        std::getline(call, folder);
        EXPECT_EQ(argument, project) << c.what << ": the project path reaches the tool as one word";
        EXPECT_EQ(mode, "700") << c.what << ": the output folder is private";
        // Checked after failures and the crash too: the folder must go however the tool ended.
        struct stat info;
        EXPECT_NE(stat(folder.c_str(), &info), 0) << c.what << ": the output folder " << folder << " is removed";
        if (c.result == 1) {
            EXPECT_NE(Output().find(project + " Shader Reload Success\n"), std::string::npos) << c.what;
        }
    }
}

TEST_F(ShaderReload, FailureOutputIsLoggedInPiecesOf4KB)
{
    SHADER_DESC_t desc = {"Probe", "old-vert", nullptr, nullptr, nullptr, nullptr, nullptr,
                          {0, 0, 0}, "_Probe.vert", nullptr, nullptr, nullptr, nullptr, nullptr};
    SHADER_DESC_t* list[] = {&desc};
    const std::string tool = Tool("head -c 10000 /dev/zero | tr '\\0' e; exit 2");
    EXPECT_EQ(CompileShaderProject(tool, Project(), list, 1), 0);
    std::vector<size_t> sizes;
    {
        std::lock_guard<std::mutex> hold(g_outputLock);
        // Only pieces made up entirely of the letter e are counted, which leaves out other
        // messages. The tool's 10000 bytes split as 4096 + 4096 + 1808.
        for (const std::string& piece : g_output)
            if (piece.find_first_not_of('e') == std::string::npos)
                sizes.push_back(piece.size());
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{4096, 4096, 1808}));
    EXPECT_STREQ(desc.vertex, "old-vert");
}

TEST_F(ShaderReload, SettingsNameTheToolAndTheProjects)
{
    // A missing settings file gives the defaults, which then serve as expected values for each
    // setting a case leaves out or gets wrong.
    const SHADER_RELOAD_PATHS defaults = LoadShaderReloadPaths(At("missing.json").c_str());
    EXPECT_NE(defaults.tool.find("shadergen"), std::string::npos);
    EXPECT_NE(defaults.libraryProject.find("Shaders.shader_project"), std::string::npos);
    EXPECT_NE(defaults.uiProject.find("dear_imgui.shader_project"), std::string::npos);
    struct {
        const char* what;
        const char* text;
        std::string tool, library, ui;
    } cases[] = {
        {"all three", "{tool: \"/t\", libraryProject: \"/l\", uiProject: \"/u\"}", "/t", "/l", "/u"},
        {"one", "{uiProject: \"/u\"}", defaults.tool, defaults.libraryProject, "/u"},
        {"a number is not a path", "{tool: 3}", defaults.tool, defaults.libraryProject, defaults.uiProject},
        {"not an object", "[\"/t\"]", defaults.tool, defaults.libraryProject, defaults.uiProject},
        {"not JSON", "{tool: ", defaults.tool, defaults.libraryProject, defaults.uiProject},
    };
    // Settings fall back one by one: naming only uiProject leaves the other two at their defaults.
    // Text that cannot be parsed, or that is not an object, changes none of them.
    for (const auto& c : cases) {
        std::ofstream(At("ShaderReload.json"), std::ios::trunc) << c.text;
        const SHADER_RELOAD_PATHS paths = LoadShaderReloadPaths(At("ShaderReload.json").c_str());
        EXPECT_EQ(paths.tool, c.tool) << c.what;
        EXPECT_EQ(paths.libraryProject, c.library) << c.what;
        EXPECT_EQ(paths.uiProject, c.ui) << c.what;
    }
}

// The real generator on both projects: every written program of the library
// and the UI program take the texts of the files, which equal the built-in
// ones; nothing was built, so the releases make no GL call.
TEST_F(ShaderReload, BothProjectsWithTheRealGenerator)
{
    InstallShaderLibraryHooks();
    const SHADER_RELOAD_PATHS paths = LoadShaderReloadPaths(At("missing.json").c_str());
    std::thread([&] {
        SHADER_LIBRARY* library = GetShaderLibrary();
        // A fatal assertion returns from the lambda only; the log checks after the join still run.
        ASSERT_NE(library, nullptr);
        library->BindDescriptors();
        const std::string copyFragment = g_shaderDescriptors[112].fragment;
        // The copied string keeps the content and this pointer the identity. Since the file's text
        // equals the built-in one, only a changed address proves that it was read again.
        const char* copyBefore = g_shaderDescriptors[112].fragment;
        const std::string guiVertex = GuiShaderDescriptor()->vertex;
        const char* guiBefore = GuiShaderDescriptor()->vertex;
        ReloadShaderProjects(nullptr, paths);
        EXPECT_NE(g_shaderDescriptors[112].fragment, copyBefore) << "CopyTexture read its file";
        EXPECT_EQ(std::string(g_shaderDescriptors[112].fragment), copyFragment);
        EXPECT_NE(GuiShaderDescriptor()->vertex, guiBefore) << "GuiShader read its file";
        EXPECT_EQ(std::string(GuiShaderDescriptor()->vertex), guiVertex);
        // Reads through the old pointer after the reload, so replaced texts have to stay
        // allocated.
        EXPECT_EQ(std::string(copyBefore), copyFragment) << "the replaced text is kept";
    }).join();
    // Read after the join, when the reload has finished logging. Each project reports success on
    // its own line, led by its path.
    const std::string output = Output();
    EXPECT_NE(output.find(paths.libraryProject + " Shader Reload Success\n"), std::string::npos) << output;
    EXPECT_NE(output.find(paths.uiProject + " Shader Reload Success\n"), std::string::npos) << output;
}

} // namespace
