/*
 * Keeps a queue in the bits of one integer: new requests enter above the highest used bit, and
 * answers shift the oldest out at bit 0.
 */
#include "device/SubscriptionRequests.h"

namespace Crossroads {

void SubscriptionRequests::sent(bool subscribe)
{
    if (count_ == kCapacity) {
        subs_ >>= 1;
        --count_;
    }
    if (subscribe)
        subs_ |= std::uint64_t{1} << count_;
    ++count_;
}

bool SubscriptionRequests::takeUnsubAnswer()
{
    if (count_ == 0 || (subs_ & 1u) != 0)
        return false;
    subs_ >>= 1;
    --count_;
    return true;
}

void SubscriptionRequests::takeSubAnswer()
{
    if (subs_ == 0)
        return;
    // For unsub, sub, sub (binary 110) through stops at 1, and the shift by 2 leaves one sub.
    unsigned through = 0;
    while ((subs_ >> through & 1u) == 0)
        ++through;
    subs_ >>= through + 1;
    count_ -= through + 1;
}

} // namespace Crossroads
