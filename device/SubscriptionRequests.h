#pragma once

#include <cstdint>

namespace Crossroads {

// The "sub" and "unsub" lines sent for one representation of one state
// variable whose answers have not arrived, oldest first. The unit answers in
// order and names no request, so only this order tells the answer to an
// unsub of ours from an "unsub" the unit sends of its own accord.
//
// GUI thread only, under the manager's lock (the link keeps one per path and
// representation while requests wait).
class SubscriptionRequests {
public:
    // Requests waiting beyond this are taken as lost, oldest first: a unit
    // that answers none of them must not make the record grow.
    static constexpr unsigned kCapacity = 32;

    void sent(bool subscribe);
    // An "unsub" arrived. True when it answers the oldest request waiting,
    // an unsub of ours (which is then retired); false when the unit sent it
    // of its own accord.
    bool takeUnsubAnswer();
    // A "subr" arrived: it answers the oldest sub waiting, and every unsub
    // sent before that sub was answered or never will be. Without a sub
    // waiting nothing is retired.
    void takeSubAnswer();
    bool empty() const { return count_ == 0; }

private:
    std::uint64_t subs_ = 0; // bit i set: the i-th oldest request is a sub
    unsigned count_ = 0;
};

} // namespace Crossroads
