#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

namespace kx9sim {

// Every line the unit received, in arrival order, with the connection it came
// on and the time since the unit started. Connection 0 stands for discovery
// datagrams (one entry per line of a datagram). Tests read it to assert what
// the client sent and in what order.
class ReceivedLog {
public:
    struct Entry {
        std::uint64_t sequence = 0;
        int connection = 0;
        double milliseconds = 0.0;
        std::string text;
    };

    // Only the newest `capacity` entries stay in memory, so a unit left running
    // by hand does not grow without end; sequence numbers keep counting.
    explicit ReceivedLog(const std::string& fileName = std::string(), std::size_t capacity = 200000);

    void add(int connection, const std::string& text);
    std::vector<Entry> since(std::uint64_t sequence) const;
    std::uint64_t nextSequence() const { return next_; }

    // "<sequence> <connection> <milliseconds> <text>"
    static std::string format(const Entry& entry);

private:
    std::chrono::steady_clock::time_point start_;
    std::size_t capacity_;
    std::uint64_t next_ = 0;
    std::deque<Entry> entries_;
    std::ofstream file_;
};

} // namespace kx9sim
