// The shader library: one object per thread holding the 140 programs of the
// descriptor table as members (generated classes, render/shaders/generated/),
// built on the thread's first call and freed when the thread ends. A program
// compiles from its descriptor entry the first time it is made current.
#pragma once

#include "render/shaders/generated/program_classes.h"

// The calling thread's library, built on its first call (nothing is
// compiled). Null when the library could not be allocated; the next call
// tries again. Freed at the thread's exit without any GL call: the viewer
// releases the programs before its context goes.
SHADER_LIBRARY* GetShaderLibrary();
