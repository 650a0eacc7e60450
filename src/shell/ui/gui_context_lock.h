// The process-wide UI context lock, seen from outside the backend: how many
// UI frames could not start because another thread kept the lock past the
// bounded wait (each such frame stays asked for by its viewer).
#pragma once

#include <cstdint>

uint64_t GuiContextLockMisses();
