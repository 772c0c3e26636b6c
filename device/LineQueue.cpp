#include "device/LineQueue.h"

#include <algorithm>
#include <cstring>

namespace Crossroads {

std::string& LineQueue::nextFreeSlot()
{
    if (count_ == slots_.size()) {
        std::rotate(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(head_), slots_.end());
        head_ = 0;
        slots_.resize(std::max<std::size_t>(16, slots_.size() * 2));
    }
    return slots_[index(count_)];
}

void LineQueue::push(std::string& line)
{
    std::string& slot = nextFreeSlot();
    slot.swap(line);
    line.clear();
    ++count_;
}

void LineQueue::pushCopy(const std::string& line)
{
    nextFreeSlot().assign(line);
    ++count_;
}

void LineQueue::dropHead()
{
    std::string& slot = slots_[head_];
    if (slot.capacity() > kMaxKeptCapacity)
        std::string().swap(slot);
    else
        slot.clear();
    head_ = index(1);
    --count_;
}

bool LineQueue::pop(std::string& line)
{
    if (count_ == 0)
        return false;
    slots_[head_].swap(line);
    dropHead();
    return true;
}

bool LineQueue::contains(const std::string& line) const
{
    for (std::size_t i = 0; i < count_; ++i) {
        const std::string& queued = slots_[index(i)];
        if (queued.size() == line.size() && std::memcmp(queued.data(), line.data(), line.size()) == 0)
            return true;
    }
    return false;
}

void LineQueue::clear()
{
    while (count_ > 0)
        dropHead();
}

std::vector<std::string> LineQueue::lines() const
{
    std::vector<std::string> out;
    out.reserve(count_);
    for (std::size_t i = 0; i < count_; ++i)
        out.push_back(slots_[index(i)]);
    return out;
}

} // namespace Crossroads
