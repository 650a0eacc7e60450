// Shader hot reload. The generator runs from an argument list (no shell reads
// the paths), with its output drained while it runs and at most 60 seconds;
// it writes into a folder made for this run that only this user can enter, and
// the stage files are read from there by full path after it exited with 0.
// Nothing is re-read or released when the tool cannot start, fails or hangs:
// the running programs are kept rather than stripped of their stages.
//
// Index of this file:
// [SECTION] Paths
// [SECTION] One project
// [SECTION] The reload
#include "shell/viewer/shader_reload.h"

#include "core/exe_path.h"
#include "core/json_reader.h"
#include "platform/child_process.h"
#include "platform/debug_output.h"
#include "platform/file_system.h"
#include "platform/private_folder.h"
#include "shell/viewer/generic_viewer.h"
#include "shell/viewer/render_hooks.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

//-------------------------------------------------------------------------
// [SECTION] Paths
//-------------------------------------------------------------------------

SHADER_RELOAD_PATHS LoadShaderReloadPaths(const char* path)
{
    // The three build-time paths are set first, so each return below hands back a complete set and
    // the settings file only has to name what differs.
    SHADER_RELOAD_PATHS paths{BREVANTA_SHADER_TOOL, BREVANTA_LIBRARY_SHADER_PROJECT, BREVANTA_UI_SHADER_PROJECT};
    char own[kExeDirectoryCapacity + 64];
    if (!path) {
        MakeExePath(own, "%s", kShaderReloadSettingsFile);
        path = own;
    }
    // No settings file is the normal case and returns the defaults silently; a path that exists
    // but cannot be used is reported at line output before the defaults are kept.
    const platform::PATH_KIND kind = platform::GetPathKind(path, true);
    if (kind == platform::PATH_KIND::kMissing)
        return paths;
    JSON_DOC doc(kind == platform::PATH_KIND::kFile ? path : "");
    if (kind != platform::PATH_KIND::kFile || doc.result != 1 || !(doc.root.flags & kJsonObject)) {
        platform::DebugOutput("Shader reload settings ignored: not a readable object of relaxed JSON\n");
        return paths;
    }
    const JSON_CHILDREN keys = JSON_NODE::GetChildren(&doc.root);
    for (int32_t i = 0; i < keys.count; ++i) {
        const JSON_NODE& node = keys.first[i];
        // The null test comes first because strcmp needs a real string. An unknown key yields no
        // target and is passed over; when a key appears twice, the later text replaces the earlier
        // one.
        std::string* target = !node.key                                ? nullptr
                              : !std::strcmp(node.key, "tool")           ? &paths.tool
                              : !std::strcmp(node.key, "libraryProject") ? &paths.libraryProject
                              : !std::strcmp(node.key, "uiProject")      ? &paths.uiProject
                                                                         : nullptr;
        // A value that is not text leaves its default standing. The characters are copied by
        // length into the string, so the returned paths do not depend on doc, which ends with this
        // function.
        if (target && (node.flags & kJsonText))
            target->assign(node.value.text.chars, static_cast<size_t>(node.value.text.length));
    }
    return paths;
}

//-------------------------------------------------------------------------
// [SECTION] One project
//-------------------------------------------------------------------------

namespace {

// The timeout message in CompileShaderProject says 60 s in words, so the two must change together.
constexpr int32_t kToolTimeoutMs = 60000;
// Enough for every message of a broken library; the rest is dropped.
constexpr size_t kToolOutputLimit = 4u << 20;
constexpr size_t kOutputPiece = 4096;

// Walks the text in steps of kOutputPiece: 10000 bytes go out as 4096, 4096 and 1808. An empty
// text sends nothing.
void DebugOutputInPieces(const std::string& text)
{
    // The extra byte holds the terminator of a full piece, since DebugOutput is handed a plain C
    // string.
    char piece[kOutputPiece + 1];
    for (size_t at = 0; at < text.size(); at += kOutputPiece) {
        const size_t n = std::min(kOutputPiece, text.size() - at);
        std::memcpy(piece, text.data() + at, n);
        piece[n] = 0;
        platform::DebugOutput(piece);
    }
}

// The format may hold up to two %s, filled from a and then b; with a single %s, b is ignored. Text
// beyond 1023 characters is cut by snprintf.
void Report(const char* format, const std::string& a, const std::string& b = std::string())
{
    char line[1024];
    std::snprintf(line, sizeof(line), format, a.c_str(), b.c_str());
    platform::DebugOutput(line);
}

} // namespace

int CompileShaderProject(const std::string& tool, const std::string& project, SHADER_DESC_t* const* descriptors,
                         int count)
{
    // Both files are checked before the folder is made, so these early returns leave nothing to
    // remove.
    if (platform::GetPathKind(tool.c_str(), true) != platform::PATH_KIND::kFile ||
        platform::GetPathKind(project.c_str(), true) != platform::PATH_KIND::kFile) {
        Report("%s Shader Reload unavailable: tool \"%s\" or the project missing\n", project, tool);
        return 0;
    }
    char folder[1024];
    if (!platform::MakePrivateTempFolder("brevanta-shaders-", folder, int32_t(sizeof(folder)))) {
        Report("%s Shader Reload failed: no private folder for the stage files\n", project);
        return 0;
    }
    // The list ends with a null pointer and borrows its strings from tool, project and folder,
    // which must stay unchanged until the child process has ended.
    const char* argv[] = {tool.c_str(), project.c_str(), folder, nullptr};
    const platform::CHILD_RESULT run = platform::RunChildProcess(argv, kToolTimeoutMs, kToolOutputLimit);
    int result = 0;
    // The exit code counts only for a tool that ended by itself, so the way it ended is tested
    // first. The stage files must be read here, before the folder is removed below.
    if (run.end == platform::CHILD_END::Exited && run.exitCode == 0) {
        for (int i = 0; i < count; ++i)
            ReloadShaderStages(descriptors[i], folder);
        Report("%s Shader Reload Success\n", project);
        result = 1;
    } else {
        // The last text covers a tool that ran to its end but returned a nonzero code, such as 2.
        const char* why = run.end == platform::CHILD_END::CouldNotStart ? "the tool cannot start"
                          : run.end == platform::CHILD_END::TimedOut    ? "the tool did not end in 60 s"
                          : run.end == platform::CHILD_END::Crashed     ? "the tool crashed"
                                                                         : "the tool failed";
        Report("%s Shader Reload failed: %s\n", project, why);
        DebugOutputInPieces(run.output);
    }
    // The error_code form keeps a folder that cannot be deleted from throwing; the result of the
    // reload stays as it was decided above.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return result;
}

//-------------------------------------------------------------------------
// [SECTION] The reload
//-------------------------------------------------------------------------

void ReloadShaderProjects(GX_DEVICE* device, const SHADER_RELOAD_PATHS& paths)
{
    const RENDER_HOOKS& hooks = GetRenderHooks();
    int32_t count = 0;
    SHADER_DESC_t* table = hooks.shaderDescriptors ? hooks.shaderDescriptors(&count) : nullptr;
    // Without the hook or its table the library's project is skipped, and the UI's project below
    // still runs.
    if (table) {
        // CompileShaderProject takes a list of pointers, so the contiguous table is turned into
        // one; the pointers refer to the shared entries themselves, which are updated in place.
        std::vector<SHADER_DESC_t*> library;
        for (int32_t i = 0; i < count; ++i)
            library.push_back(&table[i]);
        // The compile stands first in the condition, so the texts are replaced even when no
        // release hook is set. After a failure the release is not reached and the running programs
        // stay.
        if (CompileShaderProject(paths.tool, paths.libraryProject, library.data(), count) && hooks.releaseShaderLibrary)
            hooks.releaseShaderLibrary(device);
    }
    // The UI has one descriptor, passed as a list of one. Its project runs whatever the outcome of
    // the library's.
    SHADER_DESC_t* ui[] = {GuiShaderDescriptor()};
    if (CompileShaderProject(paths.tool, paths.uiProject, ui, 1))
        if (GuiShader* program = GetThreadGuiShader())
            program->Release(device);
}

void GENERICVIEWER::ReloadShaders()
{
    // The settings are loaded on each call, so an edited settings file takes effect at the next
    // reload without a restart.
    ReloadShaderProjects(&device, LoadShaderReloadPaths());
}
