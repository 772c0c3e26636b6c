// Lines pass whole and in order through a ring whose lines wrap around its
// end, and a queued line is found wherever it lies; and what a line queue
// keeps between bursts, on a clock of the test's own: a
// burst's ring outlasts the drain (the next burst reuses it) and goes once
// the queue has stayed small for a whole settling period; a ring only a
// flood grows goes as soon as the queue has drained; a cleared queue keeps
// no more than a settled one. Lines queued meanwhile come out whole and in
// order.

#include "device/LineQueue.h"

#include <gtest/gtest.h>

#include <deque>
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
            queue.push(lineNumbered(n));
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
                queue.push(lineNumbered(i));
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
    std::size_t pushed = 0;
    while (queue.heldBytes() <= LineQueue::kBurstRingBytes)
        queue.push(lineNumbered(pushed++));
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
    burst(10000);
    // A period later, with 70 lines waiting (at most 100 at once meanwhile).
    now += LineQueue::kSettlePeriod;
    for (std::size_t n = 0; n < 100; ++n)
        queue.push(lineNumbered(n));
    for (std::size_t n = 0; n < 30; ++n) {
        ASSERT_TRUE(queue.pop(taken));
        ASSERT_EQ(lineNumbered(n), taken);
    }
    EXPECT_GT(queue.heldBytes(), LineQueue::kMaxIdleBytes);
    queue.settle(now);
    EXPECT_LE(queue.heldBytes(), LineQueue::kMaxIdleBytes);
    EXPECT_EQ(70u, queue.size());
    for (std::size_t n = 100; n < 3000; ++n)
        queue.push(lineNumbered(n));
    for (std::size_t n = 30; n < 3000; ++n) {
        ASSERT_TRUE(queue.pop(taken));
        ASSERT_EQ(lineNumbered(n), taken);
    }
    EXPECT_TRUE(queue.empty());

    for (std::size_t n = 0; n < 5000; ++n)
        queue.push(lineNumbered(n));
    queue.clear();
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(0u, queue.bytes());
    EXPECT_LE(queue.heldBytes(), LineQueue::kMaxIdleBytes);
}

// Lines of every length modulo the ring's alignment, empty ones and ones
// longer than the smallest ring, pushed and popped in uneven steps so that
// they wrap around the ring's end at every offset, and the ring grows while
// lines wrap: each comes out as it went in, and the queue finds exactly the
// lines that wait.
TEST_F(Queue, LinesWrappingAroundTheRingComeOutWholeAndAreFound)
{
    std::deque<std::string> expected;
    std::size_t next = 0;
    const auto line = [](std::size_t n) {
        const std::size_t length = n % 7 == 3 ? (n * 977) % (3 * LineQueue::kMinRingBytes) : (n * 37) % 301;
        std::string text(length, static_cast<char>('a' + n % 26));
        if (!text.empty())
            text.front() = static_cast<char>('0' + n % 10);
        return text;
    };
    for (std::size_t round = 0; round < 400; ++round) {
        for (std::size_t i = 0; i < round % 9 + 1 + (round / 100) * 3; ++i) {
            expected.push_back(line(next++));
            queue.push(expected.back());
        }
        for (std::size_t i = 0; i < round % 7 + 1 && !expected.empty(); ++i) {
            ASSERT_EQ(expected.front().size(), queue.frontSize());
            ASSERT_TRUE(queue.pop(taken));
            ASSERT_EQ(expected.front(), taken) << "round " << round;
            expected.pop_front();
        }
        ASSERT_EQ(expected.size(), queue.size());
        if (!expected.empty()) {
            EXPECT_TRUE(queue.contains(expected.back()));
            EXPECT_TRUE(queue.contains(expected[expected.size() / 2]));
        }
        EXPECT_FALSE(queue.contains(line(next) + "!"));
    }
    EXPECT_EQ(std::vector<std::string>(expected.begin(), expected.end()), queue.lines());
    std::size_t characters = 0;
    for (const std::string& waiting : expected)
        characters += waiting.size();
    EXPECT_EQ(characters, queue.bytes());
}

} // namespace
