// Memory-service replies under libFuzzer: any body the service sends is read
// as a reply head ("word/number\n" and the payload) and as a lock reply
// without a read or write outside the reply, and what they give stays inside
// the reply.
#include "../../fuzz_support.h"
#include "memory/engine/service_exchange.h"
#include "memory/engine/service_lock_client.h"

#include <cstdint>
#include <cstring>

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    // As ServiceRequest hands it over: the body and one zero byte.
    SERVICE_REPLY reply;
    reply.storage.EnsureCapacity(static_cast<int32_t>(size) + 1);
    if (size)
        std::memcpy(reply.storage.data, data, size);
    reply.storage.data[size] = 0;
    reply.storage.count = static_cast<int32_t>(size) + 1;
    reply.bytes = reply.storage.data;
    reply.length = reply.storage.count;
    ParseServiceReply(&reply);
    Check(reply.bytes >= reply.storage.data);
    Check(reply.length >= 1 && reply.bytes + reply.length == reply.storage.data + reply.storage.count);

    LOCK_HOLDER holder{12, 34};
    const int32_t understood = ParseLockReply(&holder, reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
    Check(understood == 0 || understood == 1);
    if (!understood)
        Check(holder.userKey == -1 && holder.processId == kLockReplyRefused);
    return 0;
}
