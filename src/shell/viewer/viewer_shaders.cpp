// The viewer's shader-library slots: binding the thread's library at
// initialisation, releasing its programs at shut-down, listing the thread's
// programs, and choosing the program set of a render kind. The library
// belongs to the render code; the viewer reaches it through the render hooks
// (render_hooks.h), and every slot does nothing before they are installed.
#include "shell/viewer/generic_viewer.h"

#include "shell/viewer/render_hooks.h"

void GENERICVIEWER::InitShaderNames()
{
    const RENDER_HOOKS& hooks = GetRenderHooks();
    if (hooks.bindShaderDescriptors)
        hooks.bindShaderDescriptors();
}

void GENERICVIEWER::ReleaseShaders()
{
    const RENDER_HOOKS& hooks = GetRenderHooks();
    if (hooks.releaseShaderLibrary)
        hooks.releaseShaderLibrary(&device);
    checker.Release(&device);
}

int32_t GENERICVIEWER::GetShaderPrograms(SHADER_PROGRAM** out, int32_t capacity)
{
    if (!out || capacity <= 0)
        return 0;
    int32_t count = 0;
    if (GuiShader* ui = GetThreadGuiShader())
        out[count++] = ui;
    const RENDER_HOOKS& hooks = GetRenderHooks();
    if (hooks.listShaderPrograms)
        count += hooks.listShaderPrograms(out + count, capacity - count);
    return count;
}

void GENERICVIEWER::SelectShaderSet(int32_t renderKind, intptr_t a, intptr_t b)
{
    shaderSetKind = renderKind;
    if (renderKind == 0) {
        for (SHADER_PROGRAM*& program : shaderSet)
            program = nullptr;
    } else {
        const RENDER_HOOKS& hooks = GetRenderHooks();
        SHADER_PROGRAM* chosen[kShaderSetSize];
        if (hooks.shaderSetPrograms && hooks.shaderSetPrograms(renderKind, a != 0, b != 0, chosen))
            for (int i = 0; i < kShaderSetSize; ++i)
                shaderSet[i] = chosen[i];
    }
    for (int32_t i = 0; i < interfaces.count; ++i)
        interfaces[i]->SetShaderSet(renderKind, a, b);
}
