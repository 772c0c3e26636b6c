#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace kx9test {

// A plain TCP line client on loopback for tests: speaks to the simulated
// unit's control protocol (or its control socket) byte for byte, so a test
// sees exactly what the unit sends, line ends included.
class SimLineClient {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{3000};

    // Connects at once; throws std::runtime_error when the connection fails.
    SimLineClient(const std::string& address, int port);
    ~SimLineClient();
    SimLineClient(const SimLineClient&) = delete;
    SimLineClient& operator=(const SimLineClient&) = delete;

    // Takes over a descriptor to read from (a socket or a pipe).
    static SimLineClient adopt(int descriptor);
    SimLineClient(SimLineClient&& other) noexcept;

    // The next line with its line end ("\n" or "\r\n"); nothing on time-out or
    // when the peer closed (see closed()).
    std::optional<std::string> readLine(std::chrono::milliseconds timeout = kDefaultTimeout);
    // Bytes that arrived without a line end so far, after waiting up to `timeout`.
    std::string pendingBytes(std::chrono::milliseconds timeout);

    void sendLine(const std::string& line);  // appends "\n"
    void sendRaw(const std::string& bytes);

    // Reads the greeting, sends the login and returns whether the answer was
    // exactly "connect logged in as administrator\n".
    bool login(const std::string& user = "administrator", const std::string& password = "lanternquiver");

    // Waits until the peer closes the connection; lines arriving meanwhile are dropped.
    bool waitClosed(std::chrono::milliseconds timeout = kDefaultTimeout);
    bool closed() const { return closed_; }
    void close();

private:
    explicit SimLineClient(int descriptor);
    bool fill(std::chrono::steady_clock::time_point deadline);

    int fd_ = -1;
    bool closed_ = false;
    std::string buffer_;
};

} // namespace kx9test
