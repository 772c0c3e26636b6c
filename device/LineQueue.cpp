#include "device/LineQueue.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace Crossroads {

template <typename F>
bool LineQueue::anyQueued(F&& f) const
{
    const std::size_t firstEnd = std::min(slots_.size(), head_ + count_);
    for (std::size_t i = head_; i < firstEnd; ++i) {
        if (f(slots_[i]))
            return true;
    }
    const std::size_t wrapped = count_ - (firstEnd - head_);
    for (std::size_t i = 0; i < wrapped; ++i) {
        if (f(slots_[i]))
            return true;
    }
    return false;
}

std::string& LineQueue::nextFreeSlot()
{
    if (count_ == slots_.size()) {
        std::rotate(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(head_), slots_.end());
        head_ = 0;
        slots_.resize(std::max<std::size_t>(16, slots_.size() * 2));
    }
    const std::size_t at = head_ + count_;
    return slots_[at < slots_.size() ? at : at - slots_.size()];
}

void LineQueue::push(std::string& line)
{
    std::string& slot = nextFreeSlot();
    slot.swap(line);
    line.clear();
    bytes_ += slot.size();
    peak_ = std::max(peak_, ++count_);
}

void LineQueue::pushCopy(const std::string& line)
{
    nextFreeSlot().assign(line);
    bytes_ += line.size();
    peak_ = std::max(peak_, ++count_);
}

void LineQueue::dropHead()
{
    std::string& slot = slots_[head_];
    if (slot.capacity() > kKeptLineCapacity) {
        released_ += slot.capacity() + 1;
        std::string().swap(slot);
    } else {
        slot.clear();
    }
    head_ = head_ + 1 < slots_.size() ? head_ + 1 : 0;
    --count_;
}

bool LineQueue::pop(std::string& line)
{
    if (count_ == 0)
        return false;
    bytes_ -= slots_[head_].size();
    slots_[head_].swap(line);
    dropHead();
    // The next lines start again at the first slot: steady traffic with a few
    // lines waiting keeps using the same few buffers instead of walking (and
    // filling) every slot of a ring a burst once grew.
    if (count_ == 0)
        head_ = 0;
    return true;
}

void LineQueue::releaseRing()
{
    released_ += heldBytes();
    std::vector<std::string>().swap(slots_);
    head_ = 0;
}

void LineQueue::shrinkRing()
{
    std::rotate(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(head_), slots_.end());
    head_ = 0;
    const std::size_t before = heldBytes();
    std::vector<std::string> kept(std::make_move_iterator(slots_.begin()),
                                  std::make_move_iterator(slots_.begin() + static_cast<std::ptrdiff_t>(kIdleSlots)));
    slots_.swap(kept);
    released_ += before - heldBytes();
}

void LineQueue::startPeriod(Clock::time_point now)
{
    periodStart_ = now;
    peak_ = count_;
}

void LineQueue::trim()
{
    released_ = 0;
#ifdef __GLIBC__
    // Freed is not yet given back: the allocator keeps a burst's pages for
    // itself until told to return them.
    ::malloc_trim(0);
#endif
}

void LineQueue::settle(Clock::time_point now)
{
    if (slots_.size() <= kIdleSlots) {
        startPeriod(now);
    } else if (count_ == 0 && slots_.size() > kBurstSlots) {
        releaseRing();
        startPeriod(now);
    } else if (now - periodStart_ >= kSettlePeriod) {
        // A whole period without a burst: the next one is not expected soon.
        if (peak_ <= kIdleSlots)
            shrinkRing();
        startPeriod(now);
    }
    if (released_ >= kTrimAfter && now - trimmedAt_ >= kSettlePeriod) {
        trimmedAt_ = now;
        trim();
    }
}

bool LineQueue::contains(const std::string& line) const
{
    return anyQueued([&line](const std::string& queued) {
        return queued.size() == line.size() && std::memcmp(queued.data(), line.data(), line.size()) == 0;
    });
}

void LineQueue::clear()
{
    while (count_ > 0)
        dropHead();
    bytes_ = 0;
    head_ = 0;
    if (slots_.size() > kIdleSlots)
        releaseRing();
    // Once per connection at most (a new one follows a pause): no need to
    // wait for a period.
    if (released_ >= kTrimAfter)
        trim();
}

std::size_t LineQueue::heldBytes() const
{
    const std::size_t smallCapacity = std::string().capacity();
    std::size_t held = slots_.capacity() * sizeof(std::string);
    for (const std::string& slot : slots_) {
        if (slot.capacity() > smallCapacity)
            held += slot.capacity() + 1;
    }
    return held;
}

std::vector<std::string> LineQueue::lines() const
{
    std::vector<std::string> out;
    out.reserve(count_);
    anyQueued([&out](const std::string& queued) {
        out.push_back(queued);
        return false;
    });
    return out;
}

} // namespace Crossroads
