// The render hooks of the shader library: each works on the calling thread's
// library; when it cannot be allocated the hook does nothing and says so once
// per call in the log.
#include "render/shaders/shader_library_hooks.h"

#include "core/log.h"
#include "render/shaders/shader_library.h"
#include "render/shaders/shader_sets.h"

namespace {

SHADER_LIBRARY* Library(const char* what)
{
    SHADER_LIBRARY* library = GetShaderLibrary();
    if (!library)
        LogPrintf("Shader library: no memory for the thread's library; %s skipped\n", what);
    return library;
}

bool BindShaderDescriptors()
{
    SHADER_LIBRARY* library = Library("binding the descriptors");
    if (library)
        library->BindDescriptors();
    return library != nullptr;
}

void ReleaseShaderLibrary(GX_DEVICE* device)
{
    if (SHADER_LIBRARY* library = Library("releasing the programs"))
        library->ReleaseAll(device);
}

int32_t ListShaderPrograms(SHADER_PROGRAM** out, int32_t capacity)
{
    SHADER_LIBRARY* library = Library("listing the programs");
    if (!library || !out || capacity < kShaderProgramCount)
        return 0;
    library->ListPrograms(out);
    return kShaderProgramCount;
}

bool ShaderSetPrograms(int32_t renderKind, bool clipped, bool instanced, SHADER_PROGRAM* out[kShaderSetSize])
{
    const int16_t* numbers = ShaderSetProgramNumbers(renderKind, (clipped ? 1 : 0) + (instanced ? 2 : 0));
    if (!numbers)
        return false;
    SHADER_LIBRARY* library = Library("the program set");
    if (!library)
        return false;
    SHADER_PROGRAM* all[kShaderProgramCount];
    library->ListPrograms(all);
    for (int i = 0; i < kShaderSetSize; ++i)
        out[i] = all[numbers[i]];
    return true;
}

const SHADER_DESC_t* CheckerDescriptor()
{
    return &g_shaderDescriptors[8];
}

SHADER_DESC_t* ShaderDescriptors(int32_t* count)
{
    *count = kShaderProgramCount;
    return g_shaderDescriptors;
}

// The frame's and the navigation's entries belong to the scene renderer
// (render/scene), which copies this table and adds them.
const RENDER_HOOKS kShaderLibraryHooks = {BindShaderDescriptors, ReleaseShaderLibrary, ListShaderPrograms,
                                          ShaderSetPrograms, CheckerDescriptor, ShaderDescriptors,
                                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                          nullptr, nullptr};

} // namespace

void InstallShaderLibraryHooks()
{
    SetRenderHooks(&kShaderLibraryHooks);
}
