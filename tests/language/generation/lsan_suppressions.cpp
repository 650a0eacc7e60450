// The leak checker of the generation tests ignores what the system
// libraries keep for the process's life (the persona's pictures are read
// back from a GL context); leaks of our own code are still reported.
#include "../../shell/lsan_suppressions.cpp"
