#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace kx9test {

// Peers that tests run as child processes (the simulated unit, the servers):
// started with their standard output on a pipe, so that a test can wait for
// their "ready" line, and ended with the test's process at the latest.
class ChildProcess {
public:
    // Starts args[0] with args. Returns the child's process id and, in output,
    // the read end of its standard output (close-on-exec; the caller closes it).
    // Throws std::runtime_error when the process cannot be made.
    static int spawn(const std::vector<std::string>& args, int& output);

    // Waits for the child to end: its exit code (128 + the signal when a signal
    // ended it), or -1 when it still runs after the timeout.
    static int reap(int pid, std::chrono::milliseconds timeout);

    // The n-th loopback address of this process for peers of one kind:
    // 127.(base + pid % span).Y.Z. Test programs run in parallel in one network
    // namespace and their peers use fixed ports, so each kind keeps to its own
    // range of second numbers and each process to its own addresses in it.
    static std::string loopbackAddress(unsigned base, unsigned span, unsigned n);

    // Asks the child to end (SIGTERM), kills it when it has not ended within the
    // timeout, and reaps it.
    static void end(int pid, std::chrono::milliseconds timeout);
};

} // namespace kx9test
