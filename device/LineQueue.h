#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Crossroads {

// A first-in first-out queue of text lines that recycles its buffers: a line
// is swapped in and out of a ring of strings, so once the ring has grown to
// the traffic's high-water mark, moving an ordinary line through it touches
// no heap. What it keeps for reuse is bounded: a slot keeps a buffer only of
// the size an ordinary line needs, and a ring grown past ordinary traffic (a
// burst) is given back as soon as the queue runs empty.
// Not synchronised: the owner holds its lock around every call.
class LineQueue {
public:
    // The buffer a slot keeps for the next line once its own has left: the
    // unit's ordinary lines (a value answer, a command) fit. A longer line's
    // buffer goes with it.
    static constexpr std::size_t kKeptLineCapacity = 256;
    // A ring of up to this many slots is kept when the queue runs empty, so
    // that steady traffic, however busy, reuses it; a larger one only a burst
    // can have grown, and it is released.
    static constexpr std::size_t kIdleSlots = 1024;
    // The most the queue holds once it has run empty: the kept ring and a
    // kept buffer in each slot.
    static constexpr std::size_t kMaxIdleBytes = kIdleSlots * (sizeof(std::string) + kKeptLineCapacity + 1);
    static_assert(kMaxIdleBytes <= (1u << 20), "an idle queue keeps at most 1 MiB");

    // Takes the line's content; `line` comes back empty with a recycled buffer.
    void push(std::string& line);
    // Copies the line into a recycled buffer.
    void pushCopy(const std::string& line);
    // Moves the oldest line into `line`; false when the queue is empty. The
    // buffer `line` held goes into the ring (and is dropped when large).
    bool pop(std::string& line);
    // The characters of the oldest line; 0 when the queue is empty.
    std::size_t frontSize() const { return count_ == 0 ? 0 : slots_[head_].size(); }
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
    // Once this much has been freed, a queue that runs empty asks the
    // allocator to give it back to the system (the program keeps freed
    // memory otherwise).
    static constexpr std::size_t kTrimAfter = 1u << 20;

    std::string& nextFreeSlot();
    // Empties the oldest slot (keeping a buffer of ordinary size) and moves past it.
    void dropHead();
    // What a queue that has just run empty gives back.
    void settleEmpty();
    // Calls f on every queued line, oldest first, until it returns true;
    // returns whether one did. The ring is walked as its two plain ranges.
    template <typename F>
    bool anyQueued(F&& f) const;

    std::vector<std::string> slots_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
    std::size_t bytes_ = 0;
    // Heap freed since the allocator was last asked to give memory back.
    std::size_t released_ = 0;
};

} // namespace Crossroads
