#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace Crossroads {

// A first-in first-out queue of text lines that recycles its buffers: a line
// is swapped in and out of a ring of strings, so once the ring has grown to
// the traffic's high-water mark, moving an ordinary line through it touches
// no heap. What it keeps for reuse is bounded: a slot keeps a buffer only of
// the size an ordinary line needs, and a ring grown past ordinary traffic by
// a burst is given back with hysteresis: it outlasts the drain, so that the
// next burst of the same size costs no allocation, and goes once the queue
// has stayed small for a while (settle). A ring only a flood can grow goes as
// soon as the queue has drained, and all of it when the queue is cleared.
// Not synchronised: the owner holds its lock around every call.
class LineQueue {
public:
    using Clock = std::chrono::steady_clock;

    // The buffer a slot keeps for the next line once its own has left: the
    // unit's ordinary lines (a value answer, a command) fit. A longer line's
    // buffer goes with it.
    static constexpr std::size_t kKeptLineCapacity = 256;
    // A ring of up to this many slots is kept for good, so that steady
    // traffic, however busy, reuses it.
    static constexpr std::size_t kIdleSlots = 1024;
    // A ring of up to this many slots outlasts a drain: bursts of up to ten
    // thousand lines (every subscription's answer after a login, a busy
    // screen's values) reuse it from one to the next. A larger ring only a
    // flood near the link's bound grows; it goes when the queue drains.
    static constexpr std::size_t kBurstSlots = 16384;
    // A ring beyond kIdleSlots is cut back to kIdleSlots once the queue has
    // held no more than kIdleSlots lines for a whole period of this length:
    // the memory of a burst goes back two to four seconds after it, and the
    // system is asked to take freed memory back at most once a period.
    static constexpr std::chrono::milliseconds kSettlePeriod{2000};
    // The most the queue holds once it has settled: the kept ring and a kept
    // buffer in each slot.
    static constexpr std::size_t kMaxIdleBytes = kIdleSlots * (sizeof(std::string) + kKeptLineCapacity + 1);
    static_assert(kMaxIdleBytes <= (1u << 20), "a settled queue keeps at most 1 MiB");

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
    // Drops every line: the connection they belong to has ended. A ring a
    // burst grew goes at once.
    void clear();
    // Gives back what bursts left once they are over (see kBurstSlots and
    // kSettlePeriod), and asks the system to take back memory freed since it
    // last did, at most once a period. The owner calls it whenever the queue
    // is found empty, and now and then besides; it costs a clock comparison
    // until there is something to give back.
    void settle(Clock::time_point now);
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
    // Once this much has been freed, the system is asked to take it back
    // (the allocator keeps freed memory otherwise).
    static constexpr std::size_t kTrimAfter = 1u << 20;

    std::string& nextFreeSlot();
    // Empties the oldest slot (keeping a buffer of ordinary size) and moves past it.
    void dropHead();
    // Frees the whole ring (the queue is empty).
    void releaseRing();
    // Cuts the ring back to kIdleSlots, keeping the queued lines.
    void shrinkRing();
    void startPeriod(Clock::time_point now);
    // Asks the allocator to give what it holds free back to the system.
    void trim();
    // Calls f on every queued line, oldest first, until it returns true;
    // returns whether one did. The ring is walked as its two plain ranges.
    template <typename F>
    bool anyQueued(F&& f) const;

    std::vector<std::string> slots_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
    std::size_t bytes_ = 0;
    // The most lines queued at once since the period began.
    std::size_t peak_ = 0;
    Clock::time_point periodStart_{};
    Clock::time_point trimmedAt_{};
    // Heap freed since the allocator was last asked to give memory back.
    std::size_t released_ = 0;
};

} // namespace Crossroads
