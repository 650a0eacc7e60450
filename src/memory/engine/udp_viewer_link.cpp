// The viewer link: its socket, the answers to the two requests, the
// listening thread and the process's one link.
//
// Index of this file:
// [SECTION] UDP_SOCKET
// [SECTION] Requests
// [SECTION] The link and its thread
#include "memory/engine/udp_viewer_link.h"

#include "core/own_module.h"
#include "memory/engine/memory_ui_interface.h"
#include "memory/model/memory.h"
#include "platform/debug_output.h"
#include "platform/modules.h"
#include "platform/thread.h"
#include "platform/udp_socket.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

//-------------------------------------------------------------------------
// [SECTION] UDP_SOCKET
//-------------------------------------------------------------------------

void ReportSocketError(const char* what, int32_t code)
{
    char text[128];
    std::snprintf(text, sizeof text, "%s with error %d\n", what, code);
    platform::DebugOutput(text);
}

UDP_SOCKET::UDP_SOCKET()
{
    int32_t error = 0;
    handle = platform::OpenUdpSocket(&error);
    if (handle < 0)
        ReportSocketError("Socket creation", error);
}

UDP_SOCKET::~UDP_SOCKET()
{
    Close();
}

void UDP_SOCKET::Close()
{
    platform::CloseUdpSocket(handle);
    handle = -1;
}

int32_t UDP_SOCKET::Bind(uint16_t firstPort)
{
    if (handle < 0)
        return -1;
    // Loopback only: the link answers with process ids and module paths and
    // opens windows on request, which no other machine may ask for.
    uint32_t candidate = firstPort;
    int32_t error = 0;
    for (;;) {
        error = platform::BindUdpSocket(handle, platform::kLoopbackAddress, static_cast<uint16_t>(candidate));
        if (error == 0) {
            port = candidate != 0 ? static_cast<uint16_t>(candidate) : platform::UdpSocketPort(handle);
            return 0;
        }
        // The last port is the end: past it the port number would wrap.
        if (!platform::IsAddressInUseError(error) || candidate >= 0xFFFF)
            break;
        ++candidate;
    }
    ReportSocketError("Socket bind", error);
    return error;
}

//-------------------------------------------------------------------------
// [SECTION] Requests
//-------------------------------------------------------------------------

namespace {

// Copies text into field (size bytes) cut to size - 1 characters, NUL-terminated.
void CopyCut(char* field, int32_t size, const char* text)
{
    int32_t n = 0;
    if (text)
        while (n < size - 1 && text[n])
            ++n;
    if (n > 0)
        std::memcpy(field, text, static_cast<size_t>(n));
    field[n] = 0;
}

// The memory at a list entry, or null when the entry is empty or not a MEMORY.
MEMORY* MemoryOfEntry(vMEMORY* entry)
{
    if (!entry || entry->GetTypeId() != MEMORY::kTypeId)
        return nullptr;
    return entry->GetMemorySelf();
}

} // namespace

int32_t ListViewerMemories(VIEWER_MEMORY_RECORD_t* records, int32_t capacity)
{
    MEMORIES_LIST* list = GetMemoriesList();
    if (!list || !records || capacity <= 0)
        return 0;
    // The module path is the same for every record. A path longer than the
    // bytes the record uses is sent empty: cut, it would name another file.
    char modulePath[kViewerModulePathUsed] = {0};
    platform::PROCESS_MODULE module{};
    if (GetOwnModuleHandle(&module) && std::strlen(module.path) < sizeof modulePath)
        std::strcpy(modulePath, module.path);
    const uint32_t processId = platform::CurrentProcessId();

    int32_t written = 0;
    const int32_t entries = list->count < 256 ? list->count : 256;
    for (int32_t i = 0; i < entries && written < capacity; ++i) {
        MEMORY* memory = MemoryOfEntry((*list)[i]);
        if (!memory)
            continue;
        VIEWER_MEMORY_RECORD_t* record = &records[written++];
        std::memset(record, 0, sizeof *record);
        record->processId = processId;
        record->index = static_cast<uint8_t>(i);
        CopyCut(record->name, sizeof record->name, memory->name.c_str());
        CopyCut(record->modulePath, sizeof record->modulePath, modulePath);
    }
    return written;
}

int32_t AnswerViewerRequest(const uint8_t* request, int32_t length, uint8_t* reply, int32_t capacity)
{
    if (!request || length < 1)
        return -1;
    switch (request[0]) {
    case kViewerListMemories: {
        int32_t fit = capacity / static_cast<int32_t>(sizeof(VIEWER_MEMORY_RECORD_t));
        if (fit > kViewerMaxRecords)
            fit = kViewerMaxRecords;
        int32_t count = ListViewerMemories(reinterpret_cast<VIEWER_MEMORY_RECORD_t*>(reply), fit);
        return count * static_cast<int32_t>(sizeof(VIEWER_MEMORY_RECORD_t));
    }
    case kViewerOpenMainTool: {
        // Without byte 4 the request names no memory.
        if (length <= kViewerIndexOffset)
            return -1;
        const int32_t index = static_cast<int8_t>(request[kViewerIndexOffset]);
        MEMORIES_LIST* list = GetMemoriesList();
        if (!list || index < 0 || index >= list->count)
            return -1;
        MEMORY* memory = MemoryOfEntry((*list)[index]);
        if (!memory)
            return -1;
        // The prefix the request carries from byte 5 would choose the library
        // this process loads code from: the plug-in is looked for only
        // beside the program, under its own name.
        MEMORY_INTERFACE* memoryInterface = memory;
        auto* ui = static_cast<MEMORY_UI_INTERFACE*>(memoryInterface->GetMemoryUiObject(""));
        if (ui)
            ui->OpenMainTool(memory, 1);
        return -1;
    }
    default:
        return -1;
    }
}

//-------------------------------------------------------------------------
// [SECTION] The link and its thread
//-------------------------------------------------------------------------

uint32_t ListeningViewerThread(uintptr_t argument)
{
    auto* link = reinterpret_cast<UDP_VIEWER_LINK*>(argument);
    if (!link)
        return 0;
    // One byte past the largest request: the terminating NUL.
    static_assert(kViewerRequestMax + 1 <= 2048, "request buffer on the stack");
    uint8_t request[kViewerRequestMax + 1];
    // The answer lives on the heap: up to 204 records of 320 bytes.
    constexpr int32_t kReplyBytes = kViewerMaxRecords * static_cast<int32_t>(sizeof(VIEWER_MEMORY_RECORD_t));
    uint8_t* reply = new (std::nothrow) uint8_t[kReplyBytes];
    while (reply && !link->stop.load(std::memory_order_acquire)) {
        platform::UDP_ENDPOINT sender;
        int32_t error = 0;
        int32_t length = platform::ReceiveUdp(link->socket.handle, request, kViewerRequestMax, &sender, &error);
        if (length < 1) {
            if (length < 0 && error != 0) {
                ReportSocketError("Socket recv from", error);
                // A broken socket would fail at once every time: pace the retries.
                platform::SleepMs(kViewerReceiveTimeoutMs);
            }
            continue;
        }
        request[length] = 0;
        int32_t answer = AnswerViewerRequest(request, length, reply, kReplyBytes);
        if (answer >= 0 && platform::SendUdp(link->socket.handle, reply, answer, sender, &error) < 0)
            ReportSocketError("Socket send to", error);
    }
    delete[] reply;
    return 0;
}

UDP_VIEWER_LINK* StartViewerLink(MEMORY* memory, uint16_t firstPort)
{
    auto* link = new (std::nothrow) UDP_VIEWER_LINK;
    if (!link)
        return nullptr;
    link->memory = memory;
    if (link->socket.handle < 0 || link->socket.Bind(firstPort) != 0) {
        delete link;
        return nullptr;
    }
    // Every wait is bounded: the thread reads its stop flag between datagrams.
    int32_t error = platform::SetUdpReceiveTimeout(link->socket.handle, kViewerReceiveTimeoutMs);
    if (error != 0) {
        ReportSocketError("Socket time-out", error);
        delete link;
        return nullptr;
    }
    link->thread.name = "MEM - Listening Viewer Thread";
    link->thread.argument = reinterpret_cast<uintptr_t>(link);
    link->thread.function = ListeningViewerThread;
    link->thread.threadId = kThreadIdNotFilled;
    if (!StartNamedThread(&link->thread)) {
        delete link;
        return nullptr;
    }
    return link;
}

int32_t StopViewerLink(UDP_VIEWER_LINK* link, uint32_t timeoutMs)
{
    if (!link)
        return 1;
    link->stop.store(1, std::memory_order_release);
    if (link->thread.handle && !platform::WaitThread(link->thread.handle, timeoutMs))
        return 0;
    if (link->thread.handle)
        platform::Release(link->thread.handle);
    delete link;
    return 1;
}

namespace {

struct PROCESS_LINK {
    std::mutex lock;
    UDP_VIEWER_LINK* link = nullptr;
};

PROCESS_LINK& ProcessLink()
{
    // Never destroyed: a memory deleted during the process's exit may still stop it.
    static PROCESS_LINK* state = new PROCESS_LINK;
    return *state;
}

} // namespace

int32_t StartProcessViewerLink(MEMORY* memory)
{
    PROCESS_LINK& state = ProcessLink();
    std::lock_guard<std::mutex> guard(state.lock);
    if (!state.link)
        state.link = StartViewerLink(memory, kViewerLinkPort);
    return state.link ? 1 : 0;
}

int32_t StopProcessViewerLink(MEMORY* memory)
{
    PROCESS_LINK& state = ProcessLink();
    std::lock_guard<std::mutex> guard(state.lock);
    if (!state.link || state.link->memory != memory)
        return 1;
    if (!StopViewerLink(state.link, kViewerStopTimeoutMs))
        return 0;
    state.link = nullptr;
    return 1;
}

UDP_VIEWER_LINK* GetProcessViewerLink()
{
    PROCESS_LINK& state = ProcessLink();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.link;
}
