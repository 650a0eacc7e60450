// The test benches' entries in the memory viewer: the memory lapse test's
// data set, the NLG window and the junk filler of the memory window's
// chords, the pipeline queue line and the persona's text demo (the learning
// demo's body). The program's entry installs them;
// without them the lapse test cannot fill its memory and the two chords
// switch nothing on.
#pragma once

// Fills the entries; calling it again changes nothing.
void InstallDemoHooks();
