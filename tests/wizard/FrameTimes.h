#pragma once

// How long a frame's thread waited inside one frame, told apart from the
// time it ran or stood ready to run.
//
// A frame that waits on the network (a socket, a lock a worker holds, a
// sleep) shows as time the thread was blocked. A frame that only ran long
// because the machine was busy (other processes, or a sanitizer's own
// bookkeeping stretched by them) shows as time on the processor and time
// waiting for one: the kernel's run-queue delay of the thread
// (/proc/thread-self/schedstat, second field). So a check of "no frame
// waits" judges the blocked time, which load does not stretch, and the
// processor time the frame used, which it does not either.
//
// Where the kernel keeps no run-queue delay, the blocked time is the wall
// time less the processor time (stricter: a busy machine counts against it).
//
// Threads: measure the calling thread only; no allocation between the
// readings, so that an allocator's own work lands inside the frame it
// belongs to.

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace kx9test {

struct FrameTimes {
    std::chrono::nanoseconds wall{};
    std::chrono::nanoseconds processor{};
    std::chrono::nanoseconds runQueue{};
    std::chrono::nanoseconds blocked() const
    {
        const auto rest = wall - processor - runQueue;
        return rest > std::chrono::nanoseconds::zero() ? rest : std::chrono::nanoseconds::zero();
    }
};

class FrameClock {
public:
    // Times fn() on the calling thread.
    template <class Fn>
    static FrameTimes time(Fn&& fn)
    {
        const Reading before = read();
        fn();
        const Reading after = read();
        FrameTimes times;
        times.wall = after.wall - before.wall;
        times.processor = after.processor - before.processor;
        if (before.runQueue >= 0 && after.runQueue >= 0)
            times.runQueue = std::chrono::nanoseconds(after.runQueue - before.runQueue);
        return times;
    }

private:
    struct Reading {
        std::chrono::nanoseconds wall;
        std::chrono::nanoseconds processor;
        long long runQueue; // -1: not kept by the kernel
    };

    static Reading read()
    {
        Reading reading{};
        reading.runQueue = runQueueDelay();
        timespec cpu{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        reading.processor = std::chrono::seconds(cpu.tv_sec) + std::chrono::nanoseconds(cpu.tv_nsec);
        reading.wall = std::chrono::steady_clock::now().time_since_epoch();
        return reading;
    }

    // "<on cpu ns> <run-queue delay ns> <slices>", read into a buffer on the stack.
    static long long runQueueDelay()
    {
        const int fd = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return -1;
        char text[128];
        const ssize_t n = ::read(fd, text, sizeof text - 1);
        ::close(fd);
        if (n <= 0)
            return -1;
        text[n] = '\0';
        char* end = nullptr;
        std::strtoll(text, &end, 10);
        if (end == text)
            return -1;
        char* delayEnd = nullptr;
        const long long delay = std::strtoll(end, &delayEnd, 10);
        return delayEnd == end ? -1 : delay;
    }
};

} // namespace kx9test
