// Installs the scene renderer into the viewer's render hooks
// (shell/viewer/render_hooks.h), together with the shader library's: the
// program's entry calls it once, before any viewer is made. Viewers made
// before it paint the shell's minimal frame.
#pragma once

void InstallSceneHooks();
