// The GL tests of this program open windows: the shell tests' leak-checker
// suppressions of the system libraries serve here too.
#include "../shell/lsan_suppressions.cpp"
