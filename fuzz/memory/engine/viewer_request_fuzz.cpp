// Viewer-link requests under libFuzzer: any datagram a local process sends
// is answered with whole records that fit the reply, or with nothing, and
// never makes the process load code.
#include "../../fuzz_support.h"
#include "memory/engine/udp_viewer_link.h"
#include "memory/model/memory.h"

#include <cstdint>
#include <cstring>
#include <vector>

using fuzz_support::Check;


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > static_cast<size_t>(kViewerRequestMax))
        return 0;
    // Two memories in the process list, as a program with two would have;
    // they live as long as the process.
    static MEMORY* memories[2] = {new MEMORY(), new MEMORY()};
    (void)memories;
    // As the link reads it: at most kViewerRequestMax bytes and a NUL.
    std::vector<uint8_t> request(data, data + size);
    request.push_back(0);
    static uint8_t reply[65507];
    // The capacity varies with the input: a reply never passes it.
    const int32_t capacity = size > 1 ? (data[size - 1] * 320 + data[0]) % static_cast<int32_t>(sizeof reply)
                                      : static_cast<int32_t>(sizeof reply);
    const int32_t answered = AnswerViewerRequest(request.data(), static_cast<int32_t>(size), reply, capacity);
    if (answered < 0) {
        Check(answered == -1);
        return 0;
    }
    Check(size >= 1 && data[0] == kViewerListMemories);
    Check(answered <= capacity);
    Check(answered % static_cast<int32_t>(sizeof(VIEWER_MEMORY_RECORD_t)) == 0);
    for (int32_t at = 0; at < answered; at += static_cast<int32_t>(sizeof(VIEWER_MEMORY_RECORD_t))) {
        const auto* record = reinterpret_cast<const VIEWER_MEMORY_RECORD_t*>(reply + at);
        Check(std::memchr(record->name, 0, sizeof record->name) != nullptr);
        Check(std::memchr(record->modulePath, 0, sizeof record->modulePath) != nullptr);
    }
    return 0;
}
