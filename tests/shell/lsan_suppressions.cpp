// Leak-checker suppressions of the shell tests: system libraries keep a few
// blocks for the life of the process (SDL's per-thread error buffers of
// threads it did not start, D-Bus and the Mesa driver's caches, the C
// library's record of the last dynamic-loading error). Only those libraries
// are ignored; leaks of our own code are still reported.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libSDL2-2.0.so\nleak:libdbus-1.so\nleak:libGLX_mesa.so\nleak:swrast_dri.so\nleak:libLLVM\n"
           "leak:libX11.so\nleak:_dlerror_run\n";
}
