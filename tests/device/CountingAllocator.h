#pragma once

// The allocation test program replaces the global operator new with one that
// counts every allocation and remembers the largest since the last reset, so
// that tests can prove an operation stays off the heap or stays small.

#include <cstddef>

namespace kx9test {

long allocationCount();
std::size_t largestAllocation();
// Starts a new measurement of the largest allocation.
void resetLargestAllocation();

} // namespace kx9test
