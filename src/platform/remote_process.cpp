// Platform remote processes on Linux: pidfd, process_vm_readv and /proc.
//
// Index of this file:
// [SECTION] Build identifiers
// [SECTION] Opening and reading
// [SECTION] /proc records
#include "platform/remote_process.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

namespace platform {

//-------------------------------------------------------------------------
// [SECTION] Build identifiers
//-------------------------------------------------------------------------

namespace {

// The longest note segment read: build identifiers sit in a small segment.
constexpr size_t kMaxNoteBytes = 64 * 1024;

bool ReadAt(int fd, void* buffer, size_t size, uint64_t offset)
{
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::pread(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

size_t FindBuildIdNote(const uint8_t* note, size_t size, uint8_t* id, size_t capacity)
{
    size_t at = 0;
    while (size - at >= sizeof(Elf64_Nhdr)) {
        Elf64_Nhdr head;
        std::memcpy(&head, note + at, sizeof head);
        const size_t nameBytes = (static_cast<size_t>(head.n_namesz) + 3u) & ~size_t{3};
        const size_t descBytes = (static_cast<size_t>(head.n_descsz) + 3u) & ~size_t{3};
        const size_t left = size - at - sizeof head;
        if (nameBytes > left || descBytes > left - nameBytes)
            return 0;
        const uint8_t* name = note + at + sizeof head;
        const uint8_t* desc = name + nameBytes;
        if (head.n_type == NT_GNU_BUILD_ID && head.n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
            const size_t length = head.n_descsz < capacity ? head.n_descsz : capacity;
            std::memcpy(id, desc, length);
            return length;
        }
        at += sizeof head + nameBytes + descBytes;
    }
    return 0;
}

} // namespace

size_t ReadFileBuildId(const char* path, uint8_t* id, size_t capacity)
{
    if (!path || !id || capacity == 0)
        return 0;
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    size_t length = 0;
    Elf64_Ehdr header;
    if (ReadAt(fd, &header, sizeof header, 0) && std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
        header.e_ident[EI_CLASS] == ELFCLASS64 && header.e_phentsize == sizeof(Elf64_Phdr)) {
        for (uint32_t i = 0; i < header.e_phnum && length == 0; ++i) {
            Elf64_Phdr segment;
            if (!ReadAt(fd, &segment, sizeof segment, header.e_phoff + uint64_t{i} * sizeof segment))
                break;
            if (segment.p_type != PT_NOTE || segment.p_filesz == 0 || segment.p_filesz > kMaxNoteBytes)
                continue;
            uint8_t note[kMaxNoteBytes];
            if (ReadAt(fd, note, segment.p_filesz, segment.p_offset))
                length = FindBuildIdNote(note, segment.p_filesz, id, capacity);
        }
    }
    ::close(fd);
    return length;
}

//-------------------------------------------------------------------------
// [SECTION] Opening and reading
//-------------------------------------------------------------------------

const char* RemoteOpenText(REMOTE_OPEN result)
{
    switch (result) {
    case REMOTE_OPEN::Opened:
        return "opened";
    case REMOTE_OPEN::NoProcess:
        return "no process with that id";
    case REMOTE_OPEN::OtherProgram:
        return "the process runs another program or another build of this one";
    case REMOTE_OPEN::NotPermitted:
        return "the system does not allow this process to read that one";
    }
    return "unknown";
}

namespace {

REMOTE_OPEN RefusalOfErrno(int error)
{
    return error == EACCES || error == EPERM ? REMOTE_OPEN::NotPermitted : REMOTE_OPEN::NoProcess;
}

// The start of the process's first mapping, or 0.
uintptr_t FirstMappedAddress(uint32_t processId, int* error)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%" PRIu32 "/maps", processId);
    FILE* maps = std::fopen(path, "re");
    if (!maps) {
        *error = errno;
        return 0;
    }
    unsigned long long start = 0;
    if (std::fscanf(maps, "%llx", &start) != 1)
        start = 0;
    std::fclose(maps);
    *error = 0;
    return static_cast<uintptr_t>(start);
}

} // namespace

REMOTE_OPEN OpenRemoteProcess(uint32_t processId, REMOTE_PROCESS_HANDLE* process)
{
    *process = REMOTE_PROCESS_HANDLE{};
    // Ids above the signed range name no process.
    if (processId == 0 || processId > 0x7FFFFFFFu)
        return REMOTE_OPEN::NoProcess;
    int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(processId), 0));
    if (pidfd < 0)
        return RefusalOfErrno(errno);
    REMOTE_PROCESS_HANDLE opened{pidfd, processId};

    // The program file: only the owner (or a reader the system allows) may
    // open another process's file link.
    char exePath[64];
    std::snprintf(exePath, sizeof exePath, "/proc/%" PRIu32 "/exe", processId);
    uint8_t ownId[64], otherId[64];
    const size_t ownLength = ReadFileBuildId("/proc/self/exe", ownId, sizeof ownId);
    int exe = ::open(exePath, O_RDONLY | O_CLOEXEC);
    if (exe < 0) {
        const int error = errno;
        CloseRemoteProcess(&opened);
        // A kernel thread has no program file.
        return error == ENOENT ? REMOTE_OPEN::OtherProgram : RefusalOfErrno(error);
    }
    ::close(exe);
    const size_t otherLength = ReadFileBuildId(exePath, otherId, sizeof otherId);
    if (ownLength == 0 || otherLength != ownLength || std::memcmp(ownId, otherId, ownLength) != 0) {
        CloseRemoteProcess(&opened);
        return REMOTE_OPEN::OtherProgram;
    }

    // One byte of its first mapping: the kernel's ptrace check answers here.
    int error = 0;
    uintptr_t first = FirstMappedAddress(processId, &error);
    uint8_t probe;
    if (first == 0 || ReadRemoteMemory(opened, first, &probe, 1) != 1) {
        if (error == 0)
            error = errno;
        const bool running = RemoteProcessRunning(opened);
        CloseRemoteProcess(&opened);
        return running ? RefusalOfErrno(error) : REMOTE_OPEN::NoProcess;
    }
    *process = opened;
    return REMOTE_OPEN::Opened;
}

void CloseRemoteProcess(REMOTE_PROCESS_HANDLE* process)
{
    if (process->pidfd >= 0)
        ::close(process->pidfd);
    *process = REMOTE_PROCESS_HANDLE{};
}

size_t ReadRemoteMemory(const REMOTE_PROCESS_HANDLE& process, uintptr_t address, void* buffer, size_t size)
{
    if (process.pidfd < 0 || size == 0 || !buffer)
        return 0;
    size_t done = 0;
    while (done < size) {
        iovec local{static_cast<uint8_t*>(buffer) + done, size - done};
        iovec remote{reinterpret_cast<void*>(address + done), size - done};
        ssize_t n = ::process_vm_readv(static_cast<pid_t>(process.processId), &local, 1, &remote, 1, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    // Still running once the read is done: the id named the process all
    // along (an id is given again only after its process has ended).
    if (done > 0 && !RemoteProcessRunning(process)) {
        std::memset(buffer, 0, done);
        return 0;
    }
    return done;
}

void ReadRemoteMemoryBatch(const REMOTE_PROCESS_HANDLE& process, REMOTE_READ* reads, size_t count)
{
    // The system's bound on the vectors of one call.
    constexpr size_t kVectorsPerCall = 1024;
    for (size_t i = 0; i < count; ++i)
        reads[i].got = 0;
    if (process.pidfd < 0)
        return;
    iovec local[kVectorsPerCall];
    iovec remote[kVectorsPerCall];
    size_t next = 0;
    while (next < count) {
        const size_t n = count - next < kVectorsPerCall ? count - next : kVectorsPerCall;
        for (size_t k = 0; k < n; ++k) {
            local[k] = iovec{reads[next + k].buffer, reads[next + k].size};
            remote[k] = iovec{reinterpret_cast<void*>(reads[next + k].address), reads[next + k].size};
        }
        ssize_t done = ::process_vm_readv(static_cast<pid_t>(process.processId), local, n, remote, n, 0);
        if (done < 0 && errno == EINTR)
            continue;
        // The call stops at the first request it cannot read whole: the
        // requests before it arrived, that one arrived in part (or not at
        // all) and is finished; the rest go to the next call.
        size_t left = done > 0 ? static_cast<size_t>(done) : 0;
        size_t k = 0;
        for (; k < n && left >= reads[next + k].size; ++k) {
            reads[next + k].got = reads[next + k].size;
            left -= reads[next + k].size;
        }
        if (k < n)
            reads[next + k].got = left;
        next += k + 1;
    }
    // As for one read: what arrived counts only if the process still runs.
    if (!RemoteProcessRunning(process))
        for (size_t i = 0; i < count; ++i) {
            if (reads[i].got > 0)
                std::memset(reads[i].buffer, 0, reads[i].got);
            reads[i].got = 0;
        }
}

bool RemoteProcessRunning(const REMOTE_PROCESS_HANDLE& process)
{
    return !WaitRemoteProcessEnd(process, 0);
}

bool WaitRemoteProcessEnd(const REMOTE_PROCESS_HANDLE& process, uint32_t timeoutMs)
{
    if (process.pidfd < 0)
        return true;
    // A pidfd turns readable when its process has ended.
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    int64_t left = timeoutMs;
    for (;;) {
        pollfd entry{process.pidfd, POLLIN, 0};
        const int n = ::poll(&entry, 1, static_cast<int>(left));
        if (n > 0)
            return true;
        if (n == 0)
            return false;
        if (errno != EINTR)
            return true; // a pidfd that cannot be waited on holds no process
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const int64_t spent = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
        left = spent >= timeoutMs ? 0 : timeoutMs - spent;
    }
}

//-------------------------------------------------------------------------
// [SECTION] /proc records
//-------------------------------------------------------------------------

namespace {

// The whole (small) file into text; its length, or -1.
int32_t ReadSmallFile(const char* path, char* text, size_t capacity)
{
    if (capacity == 0)
        return -1;
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    size_t done = 0;
    while (done + 1 < capacity) {
        ssize_t n = ::read(fd, text + done, capacity - 1 - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    text[done] = 0;
    return static_cast<int32_t>(done);
}

// The fields after the command name of a stat line (the name is in
// parentheses and may hold blanks or parentheses itself): field 3 first.
const char* StatFieldsAfterName(const char* line)
{
    const char* close = std::strrchr(line, ')');
    return close && close[1] == ' ' ? close + 2 : nullptr;
}

} // namespace

uint32_t ParentProcessId(uint32_t processId)
{
    char path[64], line[1024];
    std::snprintf(path, sizeof path, "/proc/%" PRIu32 "/stat", processId);
    if (ReadSmallFile(path, line, sizeof line) <= 0)
        return 0;
    const char* fields = StatFieldsAfterName(line);
    char state;
    unsigned parent = 0;
    if (!fields || std::sscanf(fields, "%c %u", &state, &parent) != 2)
        return 0;
    return parent;
}

bool ProcessProgramPath(uint32_t processId, char* path, size_t capacity)
{
    if (!path || capacity < 2)
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/%" PRIu32 "/exe", processId);
    ssize_t n = ::readlink(link, path, capacity);
    if (n <= 0 || static_cast<size_t>(n) >= capacity)
        return false;
    path[n] = 0;
    return true;
}

TRACER_STATE TracingProcess(char* name, size_t capacity)
{
    if (name && capacity > 0)
        name[0] = 0;
    char status[4096];
    if (ReadSmallFile("/proc/self/status", status, sizeof status) <= 0)
        return TRACER_STATE::Unknown;
    const char* line = std::strstr(status, "\nTracerPid:");
    unsigned tracer = 0;
    if (!line || std::sscanf(line + 11, "%u", &tracer) != 1)
        return TRACER_STATE::Unknown;
    if (tracer == 0)
        return TRACER_STATE::None;
    char path[64], comm[64];
    std::snprintf(path, sizeof path, "/proc/%u/comm", tracer);
    int32_t length = ReadSmallFile(path, comm, sizeof comm);
    while (length > 0 && (comm[length - 1] == '\n' || comm[length - 1] == ' '))
        comm[--length] = 0;
    if (length <= 0)
        return TRACER_STATE::Unnamed;
    if (name && capacity > 0)
        std::snprintf(name, capacity, "%s", comm);
    return TRACER_STATE::Named;
}

} // namespace platform
