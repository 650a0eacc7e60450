// Reads of the target made ahead of the copier's need: a process-memory read
// costs mostly its call, so the blocks that a stretch of an array's elements
// lead to are read with one vectored call, and the copier's own reads find
// them here. A block answers a read only when it holds all the read wants,
// or when the target's memory ended inside it (a read of the target would
// stop at the same place). Blocks are forgotten with the snapshot.
#include "debugger/memory_watch_window.h"

#include <cstring>

void MEMORY_WATCH_WINDOW::ReadAhead(const uintptr_t* addresses, int32_t count)
{
    READ_AHEAD& ahead = readAhead;
    if (!process || count <= 0)
        return;
    if (ahead.bytes.empty()) {
        ahead.bytes.assign(static_cast<size_t>(READ_AHEAD::kSlots) * READ_AHEAD::kBlockBytes, 0);
        ahead.addresses.assign(READ_AHEAD::kSlots, 0);
        ahead.got.assign(READ_AHEAD::kSlots, 0);
        ahead.slotOf.Reserve(READ_AHEAD::kSlots);
    }
    // A stretch never asks for more than the ring holds: the oldest blocks
    // of this call would be taken by its newest.
    if (count > READ_AHEAD::kSlots / 2)
        count = READ_AHEAD::kSlots / 2;
    ahead.reads.clear();
    for (int32_t i = 0; i < count; ++i) {
        const uintptr_t a = addresses[i];
        if (IsRefusedAddress(a) || ahead.slotOf.Find(a))
            continue;
        const int32_t slot = ahead.next;
        ahead.next = (ahead.next + 1) % READ_AHEAD::kSlots;
        if (ahead.addresses[static_cast<size_t>(slot)] != 0)
            ahead.slotOf.Erase(ahead.addresses[static_cast<size_t>(slot)]);
        ahead.addresses[static_cast<size_t>(slot)] = a;
        ahead.got[static_cast<size_t>(slot)] = 0;
        ahead.slotOf[a] = slot;
        ahead.reads.push_back(platform::REMOTE_READ{
            a, &ahead.bytes[static_cast<size_t>(slot) * READ_AHEAD::kBlockBytes], READ_AHEAD::kBlockBytes, 0});
    }
    if (ahead.reads.empty())
        return;
    process->ReadBatch(ahead.reads.data(), ahead.reads.size());
    // A read's buffer is its slot's block.
    for (const platform::REMOTE_READ& read : ahead.reads)
        ahead.got[static_cast<size_t>(static_cast<uint8_t*>(read.buffer) - ahead.bytes.data()) /
                  READ_AHEAD::kBlockBytes] = read.got;
}

size_t MEMORY_WATCH_WINDOW::ReadRemote(uintptr_t address, void* buffer, size_t size)
{
    if (!process)
        return 0;
    if (const int32_t* slot = readAhead.slotOf.Find(address)) {
        const size_t got = readAhead.got[static_cast<size_t>(*slot)];
        if (got >= size || got < READ_AHEAD::kBlockBytes) {
            const size_t n = got < size ? got : size;
            std::memcpy(buffer, &readAhead.bytes[static_cast<size_t>(*slot) * READ_AHEAD::kBlockBytes], n);
            return n;
        }
    }
    return process->Read(address, buffer, size);
}

void MEMORY_WATCH_WINDOW::ForgetReadAhead()
{
    readAhead.slotOf.Clear();
    for (uintptr_t& a : readAhead.addresses)
        a = 0;
    readAhead.next = 0;
}
