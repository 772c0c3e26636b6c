#pragma once

#include "tests/sim/SimLineClient.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kx9test {

// Runs the simulated unit (kx9-sim) as a child process for a test, talks to
// its control socket and stops it again in the destructor.
//
// The test programs of the suite run in parallel inside one network namespace,
// and the client always connects to port 19272: so every unit needs a loopback
// address of its own. Leave `address` empty and SimUnit picks a free one
// (127.X.Y.Z, derived from the process id, retried when taken).
//
// Not thread-safe: use one SimUnit from one thread. The unit is also stopped
// when the thread that started it ends.
struct SimOptions {
    std::string address;               // empty: a free loopback address
    int port = 19272;                  // 0 picks a free port
    int controlPort = 0;               // 0 picks a free port
    int discoveryPort = 19272;         // 0 picks a free port, -1 answers no discovery
    std::string dataFile;              // empty: tests/sim/data/kx9.svtable
    std::string logFile;               // also append the received lines to this file
    bool verbose = false;              // the unit reports connections on standard error
    std::vector<std::string> arguments;  // further options, e.g. {"--setr", "hold"}
};

class SimUnit {
public:
    struct LogLine {
        std::uint64_t sequence = 0;
        int connection = 0;  // 0: a line of a discovery datagram
        double milliseconds = 0.0;
        std::string text;    // without the line feed
    };

    // Starts the unit and returns once it listens; throws std::runtime_error when it cannot start.
    explicit SimUnit(SimOptions options = SimOptions());
    ~SimUnit();
    SimUnit(const SimUnit&) = delete;
    SimUnit& operator=(const SimUnit&) = delete;

    void start();
    void stop();
    // Stops and starts again on the same address and ports; the state table is read afresh.
    void restart();
    bool running() const { return pid_ > 0; }

    const std::string& address() const { return address_; }
    int port() const { return port_; }
    int controlPort() const { return controlPort_; }
    int discoveryPort() const { return discoveryPort_; }

    // One control request: the words are quoted as needed and sent as one line.
    // Returns the data lines; throws std::runtime_error on an "error" reply.
    std::vector<std::string> control(const std::vector<std::string>& words);

    std::vector<LogLine> received(std::uint64_t from = 0);
    std::uint64_t receivedCount();
    std::optional<LogLine> waitForLine(const std::function<bool(const LogLine&)>& match,
                                       std::chrono::milliseconds timeout = SimLineClient::kDefaultTimeout,
                                       std::uint64_t from = 0);
    // A received line equal to `text` (connection ignored).
    std::optional<LogLine> waitForLine(const std::string& text,
                                       std::chrono::milliseconds timeout = SimLineClient::kDefaultTimeout,
                                       std::uint64_t from = 0);

    std::map<std::string, long> status();
    std::string value(const std::string& path);  // the text form the unit holds
    void setValue(const std::string& path, const std::string& text);
    // An odd number such as "nan", "-inf" or "1e308", pushed in the given
    // representations ("text,units,percent,raw" or "all"; empty: the numbers
    // of a numeric value, the text of a text value); setValue ends it.
    void setOddValue(const std::string& path, const std::string& text, const std::string& forms = "");
    // A muted path is never answered.
    void setMuted(const std::string& path, bool muted);
    // A held path is answered only once it is let go: then every request
    // for it that waited, in order.
    void setHeld(const std::string& path, bool held);
    std::vector<std::string> subscriptions();    // "<connection> <path with suffix>"

    // A line client connected to this unit's control protocol; loggedInClient
    // has also read the greeting and logged in (throws when refused).
    std::unique_ptr<SimLineClient> connect() const;
    std::unique_ptr<SimLineClient> loggedInClient() const;

    static std::string executable();
    static std::string defaultDataFile();

private:
    int launch();
    std::string candidateAddress();

    SimOptions options_;
    std::string address_;
    int port_ = 0;
    int controlPort_ = 0;
    int discoveryPort_ = 0;
    int pid_ = -1;
    bool started_ = false;
    std::unique_ptr<SimLineClient> control_;
};

} // namespace kx9test
