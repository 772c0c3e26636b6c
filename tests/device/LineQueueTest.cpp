// What a line queue keeps between bursts, on a clock of the test's own: a
// burst's ring outlasts the drain (the next burst reuses it) and goes once
// the queue has stayed small for a whole settling period; a ring only a
// flood grows goes as soon as the queue has drained; a cleared queue keeps
// no more than a settled one. Lines queued meanwhile come out whole and in
// order.

#include "device/LineQueue.h"

#include <gtest/gtest.h>

#include <string>

using namespace Crossroads;
using std::chrono::milliseconds;

namespace {

std::string lineNumbered(std::size_t n)
{
    return "set \"\\\\Preset\\Compressor\\SV\\Threshold\\f\" \"" + std::to_string(n) + "\"\n";
}

class Queue : public ::testing::Test {
protected:
    void burst(std::size_t lines)
    {
        for (std::size_t n = 0; n < lines; ++n)
            queue.pushCopy(lineNumbered(n));
        drain();
    }
    void drain()
    {
        while (queue.pop(taken)) {
        }
        queue.settle(now);
    }
    // Steady traffic, a few lines in and out every 100 ms, for `duration`;
    // returns how long it ran before the queue had settled, or -1 ms if it
    // never did.
    milliseconds steadyUntilSettled(milliseconds duration)
    {
        const auto start = now;
        for (std::size_t n = 0; now - start < duration; ++n) {
            now += milliseconds(100);
            for (std::size_t i = 0; i <= n % 8; ++i)
                queue.pushCopy(lineNumbered(i));
            std::string first;
            EXPECT_TRUE(queue.pop(first));
            EXPECT_EQ(lineNumbered(0), first);
            drain();
            if (queue.heldBytes() <= LineQueue::kMaxIdleBytes)
                return std::chrono::duration_cast<milliseconds>(now - start);
        }
        return milliseconds(-1);
    }

    LineQueue queue;
    LineQueue::Clock::time_point now = LineQueue::Clock::time_point{} + std::chrono::hours(1);
    std::string taken;
};

TEST_F(Queue, ABurstsRingOutlastsTheDrainAndGoesOnceTheQueueHasStayedSmall)
{
    burst(10000);
    EXPECT_GT(queue.heldBytes(), LineQueue::kMaxIdleBytes); // kept for the next burst
    // Another burst within the period: the ring is used again, and the
    // period counts from it.
    now += milliseconds(1500);
    burst(10000);
    EXPECT_GT(queue.heldBytes(), LineQueue::kMaxIdleBytes);
    const milliseconds settledAfter = steadyUntilSettled(LineQueue::kSettlePeriod * 4);
    EXPECT_GE(settledAfter, LineQueue::kSettlePeriod);
    EXPECT_LE(settledAfter, LineQueue::kSettlePeriod * 2 + milliseconds(100));
}

TEST_F(Queue, AFloodsRingGoesAsSoonAsTheQueueHasDrained)
{
    for (std::size_t n = 0; n < LineQueue::kBurstSlots + 1; ++n)
        queue.pushCopy(lineNumbered(n));
    std::size_t n = 0;
    while (queue.pop(taken)) {
        ASSERT_EQ(lineNumbered(n++), taken);
        if (!queue.empty())
            queue.settle(now); // not while lines wait
    }
    EXPECT_GT(queue.heldBytes(), LineQueue::kMaxIdleBytes);
    queue.settle(now);
    EXPECT_LE(queue.heldBytes(), LineQueue::kMaxIdleBytes);
}

// A ring cut back while lines wait keeps them, in order; a cleared queue
// (its connection has ended) keeps no more than a settled one, at once.
TEST_F(Queue, SettlingKeepsTheWaitingLinesAndClearingKeepsLittle)
{
    burst(5000);
    // A period later, with 70 lines waiting (at most 100 at once meanwhile).
    now += LineQueue::kSettlePeriod;
    for (std::size_t n = 0; n < 100; ++n)
        queue.pushCopy(lineNumbered(n));
    for (std::size_t n = 0; n < 30; ++n) {
        ASSERT_TRUE(queue.pop(taken));
        ASSERT_EQ(lineNumbered(n), taken);
    }
    EXPECT_GT(queue.heldBytes(), LineQueue::kMaxIdleBytes);
    queue.settle(now);
    EXPECT_LE(queue.heldBytes(), LineQueue::kMaxIdleBytes);
    EXPECT_EQ(70u, queue.size());
    for (std::size_t n = 100; n < 3000; ++n)
        queue.pushCopy(lineNumbered(n));
    for (std::size_t n = 30; n < 3000; ++n) {
        ASSERT_TRUE(queue.pop(taken));
        ASSERT_EQ(lineNumbered(n), taken);
    }
    EXPECT_TRUE(queue.empty());

    for (std::size_t n = 0; n < 5000; ++n)
        queue.pushCopy(lineNumbered(n));
    queue.clear();
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(0u, queue.bytes());
    EXPECT_LE(queue.heldBytes(), LineQueue::kMaxIdleBytes);
}

} // namespace
