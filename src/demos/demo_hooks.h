// The test benches' entries in the memory viewer: the memory lapse test's
// data set. The program's entry installs them; without them the lapse test
// cannot fill its memory.
#pragma once

// Fills the entries; calling it again changes nothing.
void InstallDemoHooks();
