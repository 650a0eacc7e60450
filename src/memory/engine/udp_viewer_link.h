// The viewer link: the thread "MEM - Listening Viewer Thread" through which a
// memory viewer running in another process of this machine finds the
// memories of this process (request 1) and opens the main tool window on one
// of them (request 2), over UDP on the loopback address.
//
// Index of this file:
// [SECTION] Wire formats
// [SECTION] UDP_SOCKET
// [SECTION] Requests
// [SECTION] The link and its thread
//
// The link listens on 127.0.0.1 only, so no other machine reaches it, and it
// never takes a library path from a datagram: the memory-UI plug-in comes
// only from the program's own folder, under its fixed name. The thread waits
// for each datagram at most kViewerReceiveTimeoutMs, so that a stop request is
// seen within that bound.
#pragma once

#include "core/thread_record.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

struct MEMORY;

//-------------------------------------------------------------------------
// [SECTION] Wire formats
//-------------------------------------------------------------------------

// The first port tried; a port another process holds moves the link to the
// next one.
inline constexpr uint16_t kViewerLinkPort = 10256;
// At most this many bytes of a request are read.
inline constexpr int32_t kViewerRequestMax = 1024;
inline constexpr uint8_t kViewerListMemories = 1;
inline constexpr uint8_t kViewerOpenMainTool = 2;
// Request 2: the signed list index at this offset (a shorter datagram names none).
inline constexpr int32_t kViewerIndexOffset = 4;

// One record of the answer to request 1. Every field has a fixed size and
// the record has no padding: its layout is the same in a 32-bit and a 64-bit
// process, and it holds no pointer.
struct VIEWER_MEMORY_RECORD_t {
    uint32_t processId; // host byte order
    uint8_t index;      // the memory's position in the process-wide list "Memories"
    char name[40];      // NUL-terminated, cut to 39 characters
    char modulePath[275]; // the program's module file, NUL-terminated; at most 256 bytes used
};
static_assert(sizeof(VIEWER_MEMORY_RECORD_t) == 320, "the record is 320 bytes on the wire");
static_assert(offsetof(VIEWER_MEMORY_RECORD_t, index) == 4, "index at byte 4");
static_assert(offsetof(VIEWER_MEMORY_RECORD_t, name) == 5, "name at byte 5");
static_assert(offsetof(VIEWER_MEMORY_RECORD_t, modulePath) == 45, "module path at byte 45");
inline constexpr int32_t kViewerModulePathUsed = 256;
// The records that fit in one UDP datagram (65507 bytes of payload).
inline constexpr int32_t kViewerMaxRecords = 65507 / static_cast<int32_t>(sizeof(VIEWER_MEMORY_RECORD_t));

//-------------------------------------------------------------------------
// [SECTION] UDP_SOCKET
//-------------------------------------------------------------------------

struct UDP_SOCKET {
    int32_t handle = -1; // -1 when the socket could not be opened
    uint16_t port = 0;   // the bound port, 0 until Bind succeeded

    // Opens an IPv4 datagram socket; a failure is reported as "Socket creation".
    UDP_SOCKET();
    // Shuts the socket down in both directions and closes it.
    ~UDP_SOCKET();
    UDP_SOCKET(const UDP_SOCKET&) = delete;
    UDP_SOCKET& operator=(const UDP_SOCKET&) = delete;

    // Binds to 127.0.0.1 on port; while the port is in use, the next one
    // (never past 65535). 0 once bound (port set); else the error code of the
    // last attempt, reported as "Socket bind".
    int32_t Bind(uint16_t firstPort);
    // Closes the socket now (the destructor then has nothing to do).
    void Close();
};

// Hands a failed socket call to the silent diagnostic (the debugger output):
// "<what> with error <code>".
void ReportSocketError(const char* what, int32_t code);

//-------------------------------------------------------------------------
// [SECTION] Requests
//-------------------------------------------------------------------------

// Writes one record per MEMORY of "Memories" (in list order, at most
// capacity) into records; the number written. Entries past index 255 cannot
// be named in the record's index byte and are left out.
int32_t ListViewerMemories(VIEWER_MEMORY_RECORD_t* records, int32_t capacity);

// Answers one request (length bytes; the byte at request[length] must be
// readable and is the terminating NUL). Request 1: the records written into
// reply (capacity bytes), and their length in bytes (0 when there is no
// memory). Request 2 and anything else: -1, no answer; request 2 with an
// index (byte 4) inside "Memories" naming a MEMORY opens its main tool on a
// new thread through the memory-UI object of the plug-in beside the program.
// The plug-in path prefix a request 2 carries from byte 5 is never used.
int32_t AnswerViewerRequest(const uint8_t* request, int32_t length, uint8_t* reply, int32_t capacity);

//-------------------------------------------------------------------------
// [SECTION] The link and its thread
//-------------------------------------------------------------------------

// Each wait for a datagram lasts at most this long: the stop flag is read
// between waits.
inline constexpr uint32_t kViewerReceiveTimeoutMs = 100;
// How long a stop waits for the thread by default.
inline constexpr uint32_t kViewerStopTimeoutMs = 2000;

struct UDP_VIEWER_LINK {
    UDP_SOCKET socket;
    THREAD_RECORD_t thread{kThreadIdNotFilled, nullptr, nullptr, 0, nullptr, nullptr};
    std::atomic<int32_t> stop{0};
    MEMORY* memory = nullptr; // the memory that started the link
};

// Creates the socket, binds it from firstPort on and starts
// "MEM - Listening Viewer Thread" on it. The link, or null when the socket
// could not be opened or bound or the thread could not start.
UDP_VIEWER_LINK* StartViewerLink(MEMORY* memory, uint16_t firstPort = kViewerLinkPort);
// The port the link listens on.
inline uint16_t ViewerLinkPort(const UDP_VIEWER_LINK* link)
{
    return link ? link->socket.port : 0;
}
// Asks the thread to stop and waits for it at most timeoutMs; then closes
// the socket and frees the link: 1. When the thread did not end in time the
// link is left alive (it is still in use): 0. Nothing for null (1).
int32_t StopViewerLink(UDP_VIEWER_LINK* link, uint32_t timeoutMs = kViewerStopTimeoutMs);

// The thread body; the argument is the link. Receives datagrams until the
// stop flag is set and answers each (AnswerViewerRequest). Returns 0.
uint32_t ListeningViewerThread(uintptr_t argument);

// The process's one link, as MEMORY::InitSemantic starts it for a memory
// whose options have the UDP bit: started once per process; 1 when it runs
// (started now or before), 0 when it could not start.
int32_t StartProcessViewerLink(MEMORY* memory);
// Stops the process's link when the memory is the one that started it (the
// memory is being deleted); 1 when the link is (now) stopped or belongs to
// another memory, 0 when its thread did not end in time.
int32_t StopProcessViewerLink(MEMORY* memory);
// The process's link, or null.
UDP_VIEWER_LINK* GetProcessViewerLink();
