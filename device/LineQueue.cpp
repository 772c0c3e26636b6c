/*
 * Stores each pushed line as a length word and its characters in one mapped ring, and hands them
 * back in the same order. push writes at head_ + used_, pop reads at head_, and the other readers
 * walk from head_ one padded entry at a time. The capacity stays a power of two, so wrap can mask
 * offsets instead of dividing. remap is the one place where the ring changes: push grows through
 * it, clear and settle shrink through it. settle judges by peak_, which push raises and
 * startPeriod resets.
 */
#include "device/LineQueue.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include <sys/mman.h>

namespace Crossroads {

namespace {

char* mapRing(std::size_t capacity)
{
    void* const memory = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
    return static_cast<char*>(memory);
}

void unmapRing(char* ring, std::size_t capacity)
{
    if (ring != nullptr)
        ::munmap(ring, capacity);
}

} // namespace

LineQueue::~LineQueue()
{
    unmapRing(ring_, capacity_);
}

LineQueue::Length LineQueue::lengthAt(std::size_t offset) const
{
    Length length = 0;
    std::memcpy(&length, ring_ + offset, sizeof length);
    return length;
}

void LineQueue::copyOut(std::size_t offset, char* out, std::size_t size) const
{
    // A range that crosses the end is read in two pieces: in a 16384-byte ring, 10 characters at
    // offset 16380 are 4 from the end and 6 from the start.
    const std::size_t first = std::min(size, capacity_ - offset);
    std::memcpy(out, ring_ + offset, first);
    std::memcpy(out + first, ring_, size - first);
}

bool LineQueue::equalAt(std::size_t offset, std::string_view line) const
{
    const std::size_t first = std::min(line.size(), capacity_ - offset);
    return std::memcmp(ring_ + offset, line.data(), first) == 0
           && std::memcmp(ring_, line.data() + first, line.size() - first) == 0;
}

template <typename F>
bool LineQueue::anyQueued(F&& f) const
{
    std::size_t at = head_;
    // Counts lines rather than comparing offsets, because in a completely full ring the tail
    // offset equals head_, as in an empty one.
    for (std::size_t n = 0; n < count_; ++n) {
        const Length length = lengthAt(at);
        if (f(wrap(at + sizeof(Length)), length))
            return true;
        at = wrap(at + entryBytes(length));
    }
    return false;
}

void LineQueue::remap(std::size_t capacity)
{
    // Maps first: if that throws, the old ring and its lines are untouched. The new capacity must
    // hold used_ bytes.
    char* const ring = capacity > 0 ? mapRing(capacity) : nullptr;
    if (used_ > 0) {
        const std::size_t first = std::min(used_, capacity_ - head_);
        std::memcpy(ring, ring_ + head_, first);
        std::memcpy(ring + first, ring_, used_ - first);
    }
    unmapRing(ring_, capacity_);
    ring_ = ring;
    capacity_ = capacity;
    head_ = 0;
}

void LineQueue::push(std::string_view line)
{
    if (line.size() > std::numeric_limits<Length>::max() - kAlign)
        throw std::bad_alloc();
    // 10 characters take 16 bytes: 4 for the length, 10 of text, 2 of padding.
    const std::size_t entry = entryBytes(line.size());
    if (capacity_ - used_ < entry) {
        std::size_t capacity = std::max(capacity_, kMinRingBytes);
        // Doubling keeps the power of two that wrap needs. With 16000 of 16384 bytes used, an
        // entry of 1000 doubles the ring once, to 32768.
        while (capacity - used_ < entry)
            capacity *= 2;
        remap(capacity);
    }
    const std::size_t at = wrap(head_ + used_);
    const auto length = static_cast<Length>(line.size());
    std::memcpy(ring_ + at, &length, sizeof length);
    const std::size_t text = wrap(at + sizeof(Length));
    const std::size_t first = std::min(line.size(), capacity_ - text);
    std::memcpy(ring_ + text, line.data(), first);
    std::memcpy(ring_, line.data() + first, line.size() - first);
    used_ += entry;
    bytes_ += line.size();
    ++count_;
    peak_ = std::max(peak_, used_);
}

bool LineQueue::pop(std::string& line)
{
    if (count_ == 0)
        return false;
    const Length length = lengthAt(head_);
    // Can throw, so it comes before head_ and the counters move: the line then stays queued.
    line.resize(length);
    copyOut(wrap(head_ + sizeof(Length)), line.data(), length);
    const std::size_t entry = entryBytes(length);
    head_ = wrap(head_ + entry);
    used_ -= entry;
    bytes_ -= length;
    // The next lines start again at the ring's start: steady traffic with a
    // few lines waiting keeps using the same few pages instead of walking
    // (and touching) every page of a ring a burst once grew.
    if (--count_ == 0)
        head_ = 0;
    return true;
}

std::size_t LineQueue::frontSize() const
{
    return count_ == 0 ? 0 : lengthAt(head_);
}

bool LineQueue::contains(std::string_view line) const
{
    return anyQueued([this, line](std::size_t text, Length length) {
        // The length test must come first, as equalAt compares line.size() bytes whatever the
        // entry's own length.
        return length == line.size() && equalAt(text, line);
    });
}

void LineQueue::clear()
{
    head_ = 0;
    used_ = 0;
    count_ = 0;
    bytes_ = 0;
    // used_ is already 0 here, so remap(0) copies nothing into its null ring.
    if (capacity_ > kIdleRingBytes)
        remap(0);
}

void LineQueue::startPeriod(Clock::time_point now)
{
    periodStart_ = now;
    // Lines still waiting count towards the new period, so peak_ never falls below used_.
    peak_ = used_;
}

void LineQueue::settle(Clock::time_point now)
{
    if (capacity_ <= kIdleRingBytes) {
        startPeriod(now);
    } else if (count_ == 0 && capacity_ > kBurstRingBytes) {
        remap(0);
        // Since used_ never exceeds peak_, a peak within kIdleRingBytes proves that the waiting
        // lines fit the smaller ring. A higher peak keeps the ring for another period.
        startPeriod(now);
    } else if (now - periodStart_ >= kSettlePeriod) {
        // A whole period without a burst: the next one is not expected soon.
        if (peak_ <= kIdleRingBytes)
            remap(count_ == 0 ? 0 : kIdleRingBytes);
        startPeriod(now);
    }
}

std::vector<std::string> LineQueue::lines() const
{
    std::vector<std::string> out;
    out.reserve(count_);
    anyQueued([this, &out](std::size_t text, Length length) {
        out.emplace_back(length, '\0');
        copyOut(text, out.back().data(), length);
        return false;
    });
    return out;
}

} // namespace Crossroads
