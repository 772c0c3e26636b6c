/*
 * Backs the global operator new and delete with malloc and free, and keeps the request count and
 * the largest size in atomics, as threads may allocate at once.
 */
#include "CountingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> allocations{0};
std::atomic<std::size_t> largest{0};
} // namespace

void* operator new(std::size_t size)
{
    ++allocations;
    std::size_t seen = largest.load();
    // A failed exchange reloads seen, so the loop ends once a size at least as large is stored.
    while (size > seen && !largest.compare_exchange_weak(seen, size)) {
    }
    // malloc(0) may return null, which would pass for exhausted memory.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// GCC cannot see that the replaced operator new above allocates with malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace kx9test {

long allocationCount() { return allocations.load(); }
std::size_t largestAllocation() { return largest.load(); }
void resetLargestAllocation() { largest.store(0); }

} // namespace kx9test
