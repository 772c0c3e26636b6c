#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Crossroads {

// A first-in first-out queue of text lines, held in a ring of bytes that the
// queue maps from the system and unmaps itself, never on the heap: each line
// is copied in behind a length, and copied out into the caller's buffer.
// Once the ring has grown to the traffic's high-water mark, moving a line
// through it touches neither the heap nor the system. What the ring keeps is
// bounded: a ring grown past ordinary traffic by a burst outlasts the drain,
// so that the next burst of the same size maps nothing, and is cut back once
// the queue has stayed small for a while (settle); a ring only a flood can
// grow goes as soon as the queue has drained, and all of it when the queue is
// cleared. Giving the ring back is one unmap of its own pages: it never asks
// the allocator to look through the heap, so it costs a frame nothing even
// in a heap full of holes.
// Not synchronised: the owner holds its lock around every call.
class LineQueue {
public:
    using Clock = std::chrono::steady_clock;

    // The smallest ring mapped: a few lines waiting at a time fit.
    static constexpr std::size_t kMinRingBytes = 16u << 10;
    // A ring of up to this size is kept for good, so that steady traffic,
    // however busy, reuses it.
    static constexpr std::size_t kIdleRingBytes = 256u << 10;
    // A ring of up to this size outlasts a drain: bursts of up to ten
    // thousand ordinary lines (every subscription's answer after a login, a
    // busy screen's values) reuse it from one to the next. A larger ring only
    // a flood, or a burst of long lines, grows; it goes when the queue drains.
    static constexpr std::size_t kBurstRingBytes = 2u << 20;
    // A ring beyond kIdleRingBytes is cut back to it once the queue has held
    // no more than that for a whole period of this length: the memory of a
    // burst goes back two to four seconds after it.
    static constexpr std::chrono::milliseconds kSettlePeriod{2000};
    // The most the queue holds once it has settled.
    static constexpr std::size_t kMaxIdleBytes = kIdleRingBytes;
    static_assert(kMaxIdleBytes <= (1u << 20), "a settled queue keeps at most 1 MiB");

    LineQueue() = default;
    ~LineQueue();
    LineQueue(const LineQueue&) = delete;
    LineQueue& operator=(const LineQueue&) = delete;

    // Copies the line in. Throws std::bad_alloc when the system maps no more.
    void push(std::string_view line);
    // Copies the oldest line into `line` (reusing its buffer) and drops it;
    // false when the queue is empty.
    bool pop(std::string& line);
    // The characters of the oldest line; 0 when the queue is empty.
    std::size_t frontSize() const;
    bool contains(std::string_view line) const;
    // Drops every line: the connection they belong to has ended. A ring a
    // burst grew goes at once.
    void clear();
    // Gives back what bursts left once they are over (see kBurstRingBytes
    // and kSettlePeriod). The owner calls it whenever the queue is found
    // empty, and now and then besides; it costs a clock comparison until
    // there is something to give back.
    void settle(Clock::time_point now);
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    // The characters of the queued lines.
    std::size_t bytes() const { return bytes_; }
    // The memory the queue holds, queued or kept for reuse: its ring.
    std::size_t heldBytes() const { return capacity_; }
    // Copies of the queued lines, oldest first.
    std::vector<std::string> lines() const;

private:
    using Length = std::uint32_t;
    // Each line is its length, then its characters, padded so that the next
    // length is aligned: a length never wraps around the ring's end, the
    // characters may.
    static constexpr std::size_t kAlign = sizeof(Length);
    static std::size_t entryBytes(std::size_t lineSize) { return (sizeof(Length) + lineSize + kAlign - 1) & ~(kAlign - 1); }

    std::size_t wrap(std::size_t offset) const { return offset & (capacity_ - 1); }
    Length lengthAt(std::size_t offset) const;
    // Copies `size` characters from the ring at `offset` (wrapping) to `out`.
    void copyOut(std::size_t offset, char* out, std::size_t size) const;
    bool equalAt(std::size_t offset, std::string_view line) const;
    // Calls f(offset of the characters, length) on every queued line, oldest
    // first, until it returns true; returns whether one did.
    template <typename F>
    bool anyQueued(F&& f) const;
    // Moves the queued lines to a new ring of `capacity` bytes (0: none),
    // oldest first at its start, and unmaps the old one.
    void remap(std::size_t capacity);
    void startPeriod(Clock::time_point now);

    char* ring_ = nullptr;
    std::size_t capacity_ = 0; // a power of two, or 0
    std::size_t head_ = 0;     // the oldest line's length
    std::size_t used_ = 0;     // bytes of the ring in use, lengths and padding included
    std::size_t count_ = 0;
    std::size_t bytes_ = 0;
    // The most of the ring in use at once since the period began.
    std::size_t peak_ = 0;
    Clock::time_point periodStart_{};
};

} // namespace Crossroads
