#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Crossroads {

// A first-in first-out queue of text lines that recycles its buffers: a line
// is swapped in and out of a ring of strings, so once the ring has grown to
// the traffic's high-water mark, moving a line through it touches no heap.
// Not synchronised: the owner holds its lock around every call.
class LineQueue {
public:
    // Takes the line's content; `line` comes back empty with a recycled buffer.
    void push(std::string& line);
    // Copies the line into a recycled buffer.
    void pushCopy(const std::string& line);
    // Moves the oldest line into `line`; false when the queue is empty.
    bool pop(std::string& line);
    bool contains(const std::string& line) const;
    void clear();
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    // Copies of the queued lines, oldest first.
    std::vector<std::string> lines() const;

private:
    // Lines above this keep no buffer once they leave the queue.
    static constexpr std::size_t kMaxKeptCapacity = 4096;

    std::string& nextFreeSlot();
    // Empties the oldest slot (keeping a buffer of ordinary size) and moves past it.
    void dropHead();
    std::size_t index(std::size_t i) const { return (head_ + i) % slots_.size(); }

    std::vector<std::string> slots_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

} // namespace Crossroads
