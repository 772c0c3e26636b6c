#pragma once

// Counts every heap allocation of the program through a replaced global
// operator new. Include it in exactly one source file of a program.

#include <atomic>
#include <cstdlib>
#include <new>

namespace kx9test {

inline std::atomic<long> allocationCounter{0};

inline long allocationCount()
{
    return allocationCounter.load(std::memory_order_relaxed);
}

} // namespace kx9test

void* operator new(std::size_t size)
{
    kx9test::allocationCounter.fetch_add(1, std::memory_order_relaxed);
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
