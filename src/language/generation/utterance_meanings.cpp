// The switch of the utterance-side meaning search (see utterance_meanings.h).
#include "language/generation/utterance_meanings.h"

#include <atomic>

namespace {

std::atomic<bool> g_shortWay{true};

} // namespace

bool UtteranceMeaningsShortWay()
{
    return g_shortWay.load(std::memory_order_relaxed);
}

void SetUtteranceMeaningsShortWay(bool on)
{
    g_shortWay.store(on, std::memory_order_relaxed);
}
