// The memory's update deadline: its counter, the passed test and the scope
// that suspends it.
#include "memory/model/update_deadline.h"

#include "memory/model/memory.h"
#include "platform/clock.h"

#include <atomic>

namespace {

std::atomic<UPDATE_COUNTER> g_updateCounter{platform::PerformanceCounter};

} // namespace

UPDATE_COUNTER SetUpdateCounter(UPDATE_COUNTER counter)
{
    // Null is replaced before the store, so UpdateCounterNow can call what it loads without a
    // test.
    return g_updateCounter.exchange(counter ? counter : platform::PerformanceCounter);
}

int64_t UpdateCounterNow()
{
    return g_updateCounter.load(std::memory_order_relaxed)();
}

bool DeadlinePassed(const MEMORY* memory)
{
    if (!memory || memory->updateDeadline == kNoUpdateDeadline)
        return false;
    // Reaching the deadline counts as passed: with deadline 1000, counter 999 leaves 1 (false),
    // 1000 leaves 0 (true).
    return memory->updateDeadline - UpdateCounterNow() <= 0;
}

NO_DEADLINE::NO_DEADLINE(MEMORY* memory) : memory_(memory)
{
    if (memory_) {
        saved_ = memory_->updateDeadline;
        memory_->updateDeadline = kNoUpdateDeadline;
    }
}

NO_DEADLINE::~NO_DEADLINE()
{
    // Scopes nest: an inner one puts back "no deadline", the outermost the real value. The memory
    // must outlive the scope.
    if (memory_)
        memory_->updateDeadline = saved_;
}
