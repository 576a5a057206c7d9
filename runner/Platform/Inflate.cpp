#include "Platform/Inflate.h"

#include <atomic>

namespace {
// Streams inflate on loader threads as well as the game's.
std::atomic<int64_t> g_inflateOutputLimit{kInflateOutputLimit};
}  // namespace

int64_t Inflate_OutputLimit() { return g_inflateOutputLimit.load(std::memory_order_relaxed); }

void Inflate_SetOutputLimit(int64_t limit) { g_inflateOutputLimit.store(limit, std::memory_order_relaxed); }
