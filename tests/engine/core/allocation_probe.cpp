/*
 * Replaces the global operator new and delete so that a test can reset a recorded maximum, run
 * some code and read its largest single request.
 */
#include "tests/engine/core/allocation_probe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> gLargest{0};
}  // namespace

void* operator new(std::size_t size) {
    std::size_t seen = gLargest.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so the loop ends once a value at least as large stands.
    while (size > seen && !gLargest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
    // malloc(0) may return null, which would look like exhausted memory.
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace quillon::engine::test {

void resetLargestAllocation() { gLargest = 0; }
std::size_t largestAllocation() { return gLargest; }

}  // namespace quillon::engine::test
