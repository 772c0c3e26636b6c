#pragma once

// What a stretch of the main thread's work costs besides time: heap
// allocations (every operator new) and file-system calls (open, fopen,
// opendir, stat and its kin, access, readlink), counted only on the thread
// that started counting and only while counting is on. The test program that
// links FrameCostCounters.cpp replaces operator new and those C functions for
// the whole program; the other threads (the device link, the simulated unit)
// go through untouched.
//
// For a failure message, the first few counted calls keep their call stacks.

#include <string>

namespace kx9test {

class FrameCostCounters {
public:
    // Starts counting on the calling thread from zero.
    static void start();
    // Stops counting; the counts stay readable.
    static void stop();
    static long allocations();
    static long fileSystemCalls();
    // The kept call stacks, symbolised, for a failure message.
    static std::string firstCalls();
};

} // namespace kx9test
