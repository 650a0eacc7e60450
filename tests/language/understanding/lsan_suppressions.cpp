// The GL test of this program opens a window: the shell tests' leak-checker
// suppressions of the system libraries serve here too.
#include "../../shell/lsan_suppressions.cpp"
