// What the vote workbench needs of a memory file: the well-known concepts
// without which a local dump is refused for the base memory.
#pragma once

// Tells the dump loader which concepts a memory file must hold for the
// workbench: the relation kinds (every relation, the inheritance of each
// voter among them, is one of them), the roles (voters and options are
// actors) and "person" (the local user). A memory file without them would
// give an empty workbench.
void RequireWorkbenchConcepts();
