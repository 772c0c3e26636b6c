// Bursts of lines through the link's queues: once a burst of a size has gone
// through, the next ones of that size touch no heap, in the queue or in the
// dispatch. A unit answers every subscription at once after a login and a
// busy screen's values come in bursts; the frames must not pay for each one
// again.

#include "CountingAllocator.h"
#include "OfflineLink.h"

#include "device/GuiSVCallback.h"
#include "device/LineQueue.h"
#include "device/LinkLiveness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Crossroads;

namespace {

constexpr int kBurst = 5000; // far more lines than the ring kept for steady traffic

std::string valuePath(int i)
{
    return "\\\\Preset\\Burst Object\\SV\\Value_" + std::to_string(100 + i);
}

// Received lines dispatched to their handles by the frames' polls, as the
// input thread queues them and the GUI thread takes them.
TEST(BurstAllocation, ReceivedBurstsAfterTheFirstAreQueuedAndDispatchedWithoutTheHeap)
{
    kx9test::OfflineManager manager;
    constexpr const char* kNode = "10.9.8.7";
    std::vector<std::unique_ptr<GuiSVCallback>> bindings;
    long heard = 0;
    for (int i = 0; i < 50; ++i) {
        bindings.push_back(std::make_unique<GuiSVCallback>());
        bindings.back()->bind(manager.connectSV(kx9test::onNode(kNode, valuePath(i)), 0, 129),
                              [&heard](const GuiSV&, SV_ASPECT_TYPE) { ++heard; });
        bindings.back()->subscribe(SV_ASPECT_UNITS);
    }
    const std::shared_ptr<kx9test::OfflineDevice> link = manager.device(kNode);
    std::vector<std::string> lines;
    for (int n = 0; n < kBurst; ++n)
        lines.push_back("set \"" + valuePath(n % 50) + "\\f\" \"-" + std::to_string(10 + n % 80) + ".5\"\n");
    const auto burst = [&] {
        for (const std::string& line : lines)
            ASSERT_TRUE(link->receiveLine(line));
        while (link->queuedReplies() > 0)
            manager.poll();
    };
    burst();
    link->takeQueuedCommands(); // the subscriptions
    burst();
    const long heardBefore = heard;
    const long before = kx9test::allocationCount();
    for (int round = 0; round < 4; ++round)
        burst();
    EXPECT_EQ(0, kx9test::allocationCount() - before);
    EXPECT_LT(heardBefore, heard); // the values did change
}

// Poll chains (the meters) that the unit answers while the frame that asked
// still dispatches wait for the next frame: room for as many as can wait at
// once is made when they start, so no frame pays for it later, whichever
// frame first finds them all waiting. A unit that answers one chain twice in
// a frame keeps it waiting once.
TEST(BurstAllocation, PollChainsWaitingForTheNextFrameTakeNoHeap)
{
    kx9test::OfflineManager manager;
    constexpr const char* kNode = "10.9.8.6";
    constexpr int kChains = 64;
    std::vector<std::unique_ptr<GuiSVCallback>> bindings;
    const auto bind = [&](const std::string& path, int flags, SV_ASPECT_TYPE aspect) {
        bindings.push_back(std::make_unique<GuiSVCallback>());
        bindings.back()->bind(manager.connectSV(kx9test::onNode(kNode, path), flags, 129),
                              [](const GuiSV&, SV_ASPECT_TYPE) {});
        bindings.back()->subscribe(aspect);
    };
    // Meters, and as many plain values, so that a frame of plain lines fills
    // the link's queues as far as the meters' frames will.
    for (int i = 0; i < kChains; ++i) {
        bind(valuePath(i), SV_FLAG_POLL | SV_FLAG_POLL_ON_SUBSCRIBE, SV_ASPECT_PERCENT);
        bind(valuePath(kChains + i), 0, SV_ASPECT_PERCENT);
    }
    const std::shared_ptr<kx9test::OfflineDevice> link = manager.device(kNode);
    link->takeQueuedCommands(); // the first readings asked for
    const auto answer = [](int i, int value) {
        return "get \"" + valuePath(i) + "\\%\" \"" + std::to_string(value) + "\"\n";
    };
    const auto plain = [](int i, int value) {
        return "set \"" + valuePath(i) + "\\%\" \"" + std::to_string(value) + "\"\n";
    };
    std::vector<std::string> warm;
    std::vector<std::string> waiting;
    for (int i = 0; i < kChains; ++i) {
        warm.push_back(answer(i, 10));
        warm.push_back(plain(kChains + i, 10));
        warm.push_back(plain(kChains + i, 11));
        // Answered and asking again, then answered again in the same frame,
        // twice over: each chain waits, once.
        for (int value : {20, 21, 22})
            waiting.push_back(answer(i, value));
    }
    // The allocations of a frame's lines and poll; what the frame asked the
    // unit for is taken away afterwards, uncounted.
    std::size_t asked = 0;
    const auto frame = [&](const std::vector<std::string>& lines) {
        const long before = kx9test::allocationCount();
        for (const std::string& line : lines)
            EXPECT_TRUE(link->receiveLine(line));
        manager.poll();
        const long allocations = kx9test::allocationCount() - before;
        asked = link->takeQueuedCommands().size();
        return allocations;
    };
    frame(warm);
    frame(warm);
    frame(warm);
    EXPECT_EQ(0, frame(waiting));
    EXPECT_EQ(0, frame({}));
    EXPECT_EQ(std::size_t(kChains), asked); // every chain waited, and asks again
}

// The queue as the reader fills it (its line copied in) and as the writer
// empties it (through one buffer of its own), with a glance at the clock
// each time it has run empty.
TEST(BurstAllocation, QueueBurstsAfterTheFirstTouchNoHeap)
{
    LineQueue queue;
    LineQueue::Clock::time_point now{};
    std::vector<std::string> lines;
    for (int n = 0; n < 50; ++n)
        lines.push_back("asyncget \"" + valuePath(n) + "\\%\"\n");
    std::string line;
    std::string taken;
    const auto burst = [&] {
        for (int n = 0; n < kBurst; ++n) {
            line = lines[static_cast<std::size_t>(n % 50)];
            queue.push(line);
        }
        while (queue.pop(taken)) {
        }
        queue.settle(now += std::chrono::milliseconds(100));
    };
    burst();
    burst();
    const long before = kx9test::allocationCount();
    for (int round = 0; round < 40; ++round) // several settling periods
        burst();
    EXPECT_EQ(0, kx9test::allocationCount() - before);
}

// The link's watch on the unit's answers notes every request the writer
// sends and every line the reader gets: bursts of requests and their
// answers, and lines that answer nothing, touch no heap.
TEST(BurstAllocation, TheWatchOnAnswersTakesNoHeap)
{
    LinkLiveness liveness(std::chrono::milliseconds(6000));
    LinkLiveness::Clock::time_point now{};
    liveness.restart(now);
    std::string requests;
    std::vector<std::string> answers;
    for (int n = 0; n < kBurst; ++n) {
        requests += "asyncget \"" + valuePath(n) + "\\%\"\n";
        answers.push_back("get \"" + valuePath(n) + "\\%\" \"" + std::to_string(n % 90) + "\"\n");
    }
    const std::string push = "set \"" + valuePath(1) + "\\f\" \"-3\"\n";
    const auto burst = [&] {
        now += std::chrono::milliseconds(100);
        liveness.sending(requests, now);
        for (const std::string& answer : answers) {
            liveness.received(push, now);
            liveness.received(answer, now);
        }
        EXPECT_EQ(LinkLiveness::Verdict::Wait, liveness.check(now));
    };
    burst();
    const long before = kx9test::allocationCount();
    for (int round = 0; round < 4; ++round)
        burst();
    EXPECT_EQ(0, kx9test::allocationCount() - before);
    EXPECT_EQ(0u, liveness.owed());
}

} // namespace
