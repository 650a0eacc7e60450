// A vertex stage takes only the vertex functions (the others discard).
#define SMAA_INCLUDE_PS 0
