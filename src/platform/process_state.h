// Platform processes: whether a process of this machine still runs, for the
// memory service's lock client, which recovers a lock left by a process of
// its own user that has ended.
#pragma once

#include <cstdint>

namespace platform {

// True while the process with that id exists (also when this process may not
// signal it); false for id 0 and for an id no process holds.
bool ProcessExists(uint32_t processId);

} // namespace platform
