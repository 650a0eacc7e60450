// Platform remote processes: another running instance of this program, opened
// for reading only, as the process debugger watches it.
//
// Nothing here writes to the other process or stops it. Its memory is read
// with process_vm_readv, which the kernel allows only with ptrace read access
// (same user, and under Yama ptrace_scope 1 an ancestor or CAP_SYS_PTRACE).
// A process is opened only when its program file carries this program's ELF
// build identifier, so the records read from it have this program's layouts.
// The open process is held by a pidfd: its end is seen even when its id is
// given to another process afterwards. The reads go by the id (the system
// reads another process's memory by id only), so every read is checked
// against the pidfd once done: a read that ends after the process has ended
// may have reached another process that took its id, and gives nothing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

enum class REMOTE_OPEN {
    Opened,
    NoProcess,    // no process has that id (or it is gone)
    OtherProgram, // its program file is not this build of this program
    NotPermitted, // the system forbids reading it
};

// The refusal's text for the user ("no process with that id").
const char* RemoteOpenText(REMOTE_OPEN result);

struct REMOTE_PROCESS_HANDLE {
    int pidfd = -1;
    uint32_t processId = 0;
};

// Opens the process for reading. Anything but Opened leaves *process closed.
REMOTE_OPEN OpenRemoteProcess(uint32_t processId, REMOTE_PROCESS_HANDLE* process);

// Closes the pidfd; a closed handle stays closed.
void CloseRemoteProcess(REMOTE_PROCESS_HANDLE* process);

// Reads size bytes at address in the process into buffer; answers how many
// arrived (0 for a closed handle, an unmapped address, a refused read or a
// process that has ended). A read that crosses into an unmapped page stops
// there.
size_t ReadRemoteMemory(const REMOTE_PROCESS_HANDLE& process, uintptr_t address, void* buffer, size_t size);

// One read of a batch: size bytes at address into buffer; got says how
// many arrived.
struct REMOTE_READ {
    uintptr_t address;
    void* buffer;
    size_t size;
    size_t got;
};

// Reads every request of the batch, as many at once as the system allows,
// each as ReadRemoteMemory would (a request that crosses into an unmapped
// page stops there; the requests after it are still read). Nothing arrives
// of a batch that ends after the process has ended.
void ReadRemoteMemoryBatch(const REMOTE_PROCESS_HANDLE& process, REMOTE_READ* reads, size_t count);

// True while the opened process runs (and is not a zombie waiting for its
// parent); false for a closed handle.
bool RemoteProcessRunning(const REMOTE_PROCESS_HANDLE& process);

// Waits at most timeoutMs for the opened process to end (0: a look); true
// once it has ended, at once for a closed handle.
bool WaitRemoteProcessEnd(const REMOTE_PROCESS_HANDLE& process, uint32_t timeoutMs);

// The GNU build identifier of the ELF file at path, read from its notes: up
// to capacity bytes into id; its length, or 0 when the file has none or is
// not a readable ELF64 file.
size_t ReadFileBuildId(const char* path, uint8_t* id, size_t capacity);

// The parent's id of a process, from its stat line; 0 when it cannot be read.
uint32_t ParentProcessId(uint32_t processId);

// The path of a process's program file into path (capacity bytes, NUL
// included); false when it cannot be read or does not fit.
bool ProcessProgramPath(uint32_t processId, char* path, size_t capacity);

// Whether a debugger traces this process, as the system tells it.
enum class TRACER_STATE : int32_t {
    None,      // no process traces this one
    Named,     // traced, and name holds the tracer's command name
    Unnamed,   // traced, by a process whose name cannot be read
    Unknown,   // the system's status of this process cannot be read
};

// The process that traces this one: its command name into name (capacity
// bytes, NUL included; cut to fit) when it is Named, else an empty text.
TRACER_STATE TracingProcess(char* name, size_t capacity);

} // namespace platform
