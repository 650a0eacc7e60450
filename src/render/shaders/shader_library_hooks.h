// Installs the shader library into the viewer's render hooks
// (shell/viewer/render_hooks.h): the program's entry and the tests call it
// once, before any viewer runs.
#pragma once

void InstallShaderLibraryHooks();
