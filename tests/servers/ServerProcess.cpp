/*
 * Starts Python server scripts as child processes and keeps them running for the life of an
 * object. The constructor picks an address and calls launch, which spawns the script and reads its
 * output until the "ready" line gives the port. An exit code that reports a taken address leads to
 * another attempt on the next candidate; other failures are thrown. The factory functions differ
 * in the script and arguments they pass, and stop ends the child and closes its pipe.
 */
#include "tests/servers/ServerProcess.h"

#include "tests/servers/ChildProcess.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace kx9test {

namespace {

const char kPython[] = "/usr/bin/python3";
constexpr int kExitAddressInUse = 3;
constexpr int kMaxAttempts = 50;
constexpr auto kStartTimeout = std::chrono::seconds(20);
constexpr std::chrono::milliseconds kStopTimeout(5000);

// One line from fd, or false at its end or at the deadline.
bool readLine(int fd, std::string& line, std::chrono::steady_clock::time_point deadline)
{
    line.clear();
    while (true) {
        // Worked out again for each byte, so output that trickles in cannot stretch the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd ready{fd, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the deadline check, which ends the loop.
        if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char c = 0;
        // One byte at a time, so nothing after the newline is taken from the pipe. At the end of
        // the output an unfinished line counts as no line.
        if (::read(fd, &c, 1) != 1)
            return false;
        if (c == '\n')
            return true;
        line += c;
    }
}

} // namespace

std::string ServerProcess::candidateAddress()
{
    // Counted per process, so that the servers of one test program differ; the
    // second number stays clear of the simulated units' addresses (100 to 199).
    static std::atomic<unsigned> candidates{0};
    // Base 200 and span 50 keep the second number within 200 to 249.
    return ChildProcess::loopbackAddress(200, 50, candidates++);
}

ServerProcess::ServerProcess(Options options) : options_(std::move(options))
{
    for (int attempt = 1;; ++attempt) {
        address_ = options_.address.empty() ? candidateAddress() : options_.address;
        const int code = launch();
        if (code == 0)
            return;
        // A retry makes sense only when the address was chosen here: a caller's fixed address
        // would be just as taken the next time.
        if (code != kExitAddressInUse || !options_.address.empty() || attempt >= kMaxAttempts)
            throw std::runtime_error(options_.script + " on " + address_ + " did not start (exit code " +
                                     std::to_string(code) + ")");
    }
}

ServerProcess::~ServerProcess() { stop(); }

int ServerProcess::launch()
{
    std::vector<std::string> args = {kPython, std::string(KX9_SERVERS_DIR) + "/" + options_.script, "--address",
                                     address_};
    args.insert(args.end(), options_.arguments.begin(), options_.arguments.end());
    int output = -1;
    const int pid = ChildProcess::spawn(args, output);
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    std::string line;
    // Lines before the "ready" line are skipped, so a script may print other output first.
    while (readLine(output, line, deadline)) {
        int port = 0;
        if (std::sscanf(line.c_str(), "ready %d", &port) == 1) {
            // The members are set on success alone; after a failed attempt pid_ is still -1 and
            // the next attempt starts afresh.
            pid_ = pid;
            port_ = port;
            output_ = output;
            return 0;
        }
    }
    ::close(output);
    // The output has ended or the time is up. A script that is exiting gets half a second to
    // deliver its own code, which the constructor needs to recognise a taken address.
    int code = ChildProcess::reap(pid, std::chrono::milliseconds(500));
    if (code < 0) {
        ::kill(pid, SIGKILL);
        // After SIGKILL this is 128 + 9 = 137, which is not retried.
        code = ChildProcess::reap(pid, kStopTimeout);
    }
    // An exit with 0 before "ready" is still a failure, and 0 would tell the constructor that the
    // server runs.
    return code == 0 ? 1 : code;
}

void ServerProcess::stop()
{
    // Makes a second call harmless, such as the destructor's after an explicit stop.
    if (pid_ <= 0)
        return;
    ChildProcess::end(pid_, kStopTimeout);
    pid_ = -1;
    ::close(output_);
    output_ = -1;
}

std::unique_ptr<ServerProcess> ServerProcess::ftp(const std::string& root, const std::string& log, int port,
                                                  const std::string& address, const std::string& faults)
{
    std::vector<std::string> arguments = {"--port", std::to_string(port), "--root", root, "--log", log};
    if (!faults.empty())
        arguments.insert(arguments.end(), {"--faults", faults});
    return std::make_unique<ServerProcess>(Options{"ftp_server.py", arguments, address});
}

std::unique_ptr<ServerProcess> ServerProcess::http(const std::string& root, const std::string& log)
{
    return std::make_unique<ServerProcess>(Options{"http_server.py", {"--root", root, "--log", log}, ""});
}

std::unique_ptr<ServerProcess> ServerProcess::proxy(const std::string& folder, const std::string& user,
                                                    const std::string& password)
{
    std::vector<std::string> arguments = {"--dir", folder};
    if (!user.empty())
        arguments.insert(arguments.end(), {"--user", user, "--password", password});
    return std::make_unique<ServerProcess>(Options{"proxy_server.py", arguments, ""});
}

std::unique_ptr<ServerProcess> ServerProcess::silent(int port, const std::string& address, const std::string& log)
{
    std::vector<std::string> arguments = {"--port", std::to_string(port)};
    if (!log.empty())
        arguments.insert(arguments.end(), {"--log", log});
    return std::make_unique<ServerProcess>(Options{"silent_server.py", arguments, address});
}

void writeFtpFaults(const std::string& path, const std::vector<std::string>& faults)
{
    const std::string next = path + ".next";
    {
        // The inner block closes the stream, and so flushes it, before the rename puts the file in
        // place.
        std::ofstream out(next, std::ios::trunc);
        for (const std::string& fault : faults)
            out << fault << "\n";
    }
    if (std::rename(next.c_str(), path.c_str()) != 0)
        throw std::runtime_error("cannot write the FTP fault switches " + path);
}

std::vector<std::string> readLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace kx9test
