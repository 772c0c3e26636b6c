#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Crossroads {

// A first-in first-out queue of text lines that recycles its buffers: a line
// is swapped in and out of a ring of strings, so once the ring has grown to
// the traffic's high-water mark, moving a line through it touches no heap.
// A ring grown far past ordinary traffic (a burst) is given back as soon as
// the queue runs empty.
// Not synchronised: the owner holds its lock around every call.
class LineQueue {
public:
    // A ring of up to this many slots (about 1.5 MiB with the unit's lines)
    // is kept when the queue runs empty, so that steady traffic, however
    // busy, reuses it; a larger one only a burst can have grown, and it is
    // released.
    static constexpr std::size_t kIdleSlots = 16384;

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
    // The characters of the queued lines.
    std::size_t bytes() const { return bytes_; }
    // The heap the queue holds, queued or kept for reuse: the ring and every
    // line buffer beyond a string's own small storage.
    std::size_t heldBytes() const;
    // Copies of the queued lines, oldest first.
    std::vector<std::string> lines() const;

private:
    // Lines above this keep no buffer once they leave the queue.
    static constexpr std::size_t kMaxKeptCapacity = 4096;

    std::string& nextFreeSlot();
    // Empties the oldest slot (keeping a buffer of ordinary size) and moves past it.
    void dropHead();
    void releaseSpareRing();
    // Calls f on every queued line, oldest first, until it returns true;
    // returns whether one did. The ring is walked as its two plain ranges.
    template <typename F>
    bool anyQueued(F&& f) const;

    std::vector<std::string> slots_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
    std::size_t bytes_ = 0;
};

} // namespace Crossroads
