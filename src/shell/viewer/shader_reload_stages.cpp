// Stage texts replaced while the program runs. The descriptor tables are
// shared by every viewer thread and read without a lock, so a text that a
// reload replaces may still be in a compile on another thread: every text a
// reload makes is kept in one process-wide list and never freed, and the
// texts compiled into the program were never freed to begin with.
#include "shell/viewer/shader_program.h"

#include <mutex>
#include <vector>

namespace {

std::mutex g_textsLock;
std::vector<char*>& ReloadedTexts()
{
    static std::vector<char*>* texts = new std::vector<char*>(); // lives until exit, like its texts
    return *texts;
}

} // namespace

int ReloadShaderStages(SHADER_DESC_t* descriptor, const char* folder)
{
    if (!descriptor || !folder)
        return 0;
    const char* const names[6] = {descriptor->vertexFile,   descriptor->tessControlFile,
                                  descriptor->tessEvaluationFile, descriptor->geometryFile,
                                  descriptor->fragmentFile, descriptor->computeFile};
    char* sources[6];
    const int read = ReadShaderStageFiles(folder, names, sources);
    {
        std::lock_guard<std::mutex> hold(g_textsLock);
        for (char* text : sources)
            if (text)
                ReloadedTexts().push_back(text);
    }
    const char** stages[6] = {&descriptor->vertex,   &descriptor->tessControl, &descriptor->tessEvaluation,
                              &descriptor->geometry, &descriptor->fragment,    &descriptor->compute};
    for (int i = 0; i < 6; ++i)
        if (names[i])
            *stages[i] = sources[i];
    return read;
}

size_t ReloadedShaderTextCount()
{
    std::lock_guard<std::mutex> hold(g_textsLock);
    return ReloadedTexts().size();
}
