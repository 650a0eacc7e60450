// Shader hot reload: the shader projects of the library and of the UI are run
// through the generator's project mode (tools/shadergen), whose stage files
// replace the descriptors' texts; the programs are released and compile from
// the new texts at their next use.
#pragma once

#include "shell/viewer/shader_program.h"

#include <string>

// The generator and the two project files. The defaults are those of the
// build that made the program (its checkout and its build tree);
// "ShaderReload.json" beside the executable may name others with the text
// keys "tool", "libraryProject" and "uiProject".
struct SHADER_RELOAD_PATHS {
    std::string tool;
    std::string libraryProject;
    std::string uiProject;
};

constexpr const char* kShaderReloadSettingsFile = "ShaderReload.json";

// The defaults, overridden by the settings file at path (null: the one beside
// the executable). A file that is not an object of texts is reported and
// ignored.
SHADER_RELOAD_PATHS LoadShaderReloadPaths(const char* path = nullptr);

// Runs the tool on the project with a private output folder, made for this
// run and removed after it; when the tool exits with 0, every listed
// descriptor reads its stage files from that folder (ReloadShaderStages).
// Returns 1 when the texts were re-read, 0 otherwise: a tool or project that
// is missing, a tool that cannot start, fails or does not end in 60 s. The
// tool's output on failure and the success line go to the debugger output.
int CompileShaderProject(const std::string& tool, const std::string& project, SHADER_DESC_t* const* descriptors,
                         int count);

// The whole reload on the calling thread: the library's project, then the
// UI's; each project whose texts were re-read has its programs released with
// the device (the library's through the render hooks, the thread's UI
// program directly). The viewer's checkerboard keeps its program.
void ReloadShaderProjects(GX_DEVICE* device, const SHADER_RELOAD_PATHS& paths);
