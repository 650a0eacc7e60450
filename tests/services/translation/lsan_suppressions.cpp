#include "../audio/lsan_suppressions.cpp"
