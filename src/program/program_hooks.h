// The hooks the program installs into its libraries at start-up: each
// library below calls up through a hook table, filled here, where it needs
// something that only a library built after it provides (the proxy's
// credential window and the importers' message box of the shell, the scene
// renderer of every viewer, the lexicon of the memory, the persona, the test
// benches, graph editing and the behaviour editor of the memory viewer), and
// what the workbench needs of a memory file.
#pragma once

// Installs the hooks; called once by the program's entry before the memory
// is built.
void InstallProgramHooks();
