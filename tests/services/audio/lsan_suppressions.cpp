// Leak-checker suppressions of the audio tests, whose GL test opens a window
// and whose capture tests start SDL's audio: system libraries keep a few
// blocks for the life of the process (SDL's per-thread error buffers of
// threads it did not start, D-Bus and the Mesa driver's caches). Only those
// libraries are ignored; leaks of our own code are still reported.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libSDL2-2.0.so\nleak:libdbus-1.so\nleak:libGLX_mesa.so\nleak:swrast_dri.so\nleak:libLLVM\n"
           "leak:libX11.so\n";
}
