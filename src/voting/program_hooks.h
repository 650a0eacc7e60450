// The hooks the program installs into its libraries at start-up, where the
// memory engine or the HTTP client asks for something that only the shell
// can show: the proxy's credential window and the table importers' message
// box; and what the workbench needs of a memory file (the well-known concepts
// without which the local dump is refused).
#pragma once

// Installs the hooks; called once by the program's entry before the memory
// is built.
void InstallProgramHooks();
