// The behaviour editor's GL test opens a window: the shell tests' leak-checker
// suppressions of the system libraries serve here too.
#include "../shell/lsan_suppressions.cpp"
