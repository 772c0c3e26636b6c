// The value waiter against the simulated unit: it writes the wanted value
// until the unit reports it, runs the continuation once, and is released at
// the next frame; requests are keyed by their path text as written.

#include "tests/shell/UnitSimFixture.h"

#include "shell/ValueWaiter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace kx9test;
using ::testing::ElementsAre;

namespace {

const std::string kWizardState = R"(\\Node\Wizard\SV\WizardState)";
// The start of the line the unit receives for a write; a test appends a blank and the value in
// double quotes.
const std::string kSetState = R"(set "\\Node\Wizard\SV\WizardState\$")";

class Waiter : public UnitOnSim {
protected:
    // Runs before the base destructor, whose finishAll would hide a leftover: a test that leaves a
    // request active fails here.
    ~Waiter() override
    {
        // Nothing may stay behind for the next test.
        ValueWaiter::purgeFinished();
        EXPECT_EQ(0u, ValueWaiter::activeCount());
    }
    // The continuation notes its request's name, path text and value as one entry, so a test can
    // tell which request ran, how often and in what order.
    ValueWaiter::Continuation record(const std::string& name)
    {
        return [this, name](const std::string& path, const std::string& value) {
            calls.push_back(name + " " + path + " " + value);
        };
    }

    std::vector<std::string> calls;
};

TEST_F(Waiter, WritesTheWantedValueAndContinuesOnceTheUnitHoldsIt)
{
    // Taken before the request, so that lines from the login don't count as its writes.
    const std::uint64_t from = sim.receivedCount();
    ValueWaiter::setAndWait("Node;Wizard;WizardState", "StartAutoEQ", record("first"));
    EXPECT_EQ(1u, ValueWaiter::activeCount());
    ASSERT_TRUE(framesUntil([&] { return !calls.empty(); }));
    EXPECT_THAT(calls, ElementsAre("first Node;Wizard;WizardState StartAutoEQ"));
    EXPECT_EQ("StartAutoEQ", sim.value(kWizardState));
    // Exactly one write: a repeat sent before the unit's report came back would fail here.
    EXPECT_THAT(sets(from), ElementsAre(kSetState + " \"StartAutoEQ\""));
    // Finished, and released by the next frame: the subscription ends.
    EXPECT_EQ(0u, ValueWaiter::activeCount());
    SceneStage::tick();
    EXPECT_EQ(0u, ValueWaiter::finishedCount());
    // Gives a second call, or an unsubscribe still on its way, time to show before the checks
    // below.
    settle();
    EXPECT_THAT(sim.subscriptions(), ::testing::Not(::testing::Contains(::testing::HasSubstr("WizardState"))));
    EXPECT_EQ(1u, calls.size());
}

TEST_F(Waiter, AValueTheUnitAlreadyHoldsIsNotWritten)
{
    const std::uint64_t from = sim.receivedCount();
    // "Inactive" is the value the simulated unit starts with, so its first report already
    // completes the request.
    ValueWaiter::setAndWait("Node;Wizard;WizardState", "Inactive", record("held"));
    ASSERT_TRUE(framesUntil([&] { return !calls.empty(); }));
    // Without this a write still on its way to the unit would be missed, and the empty list would
    // prove nothing.
    settle();
    EXPECT_TRUE(sets(from).empty());
}

TEST_F(Waiter, ALaterRequestForTheSamePathReplacesTheEarlierOne)
{
    ValueWaiter::setAndWait("Node;Wizard;WizardState", "StartAutoEQ", record("first"));
    // No frame runs between the two requests, so the first cannot have completed: it moves to the
    // finished ones and its continuation never runs.
    ValueWaiter::setAndWait("Node;Wizard;WizardState", "StartHWL", record("second"));
    EXPECT_EQ(1u, ValueWaiter::activeCount());
    EXPECT_EQ(1u, ValueWaiter::finishedCount());
    ASSERT_TRUE(framesUntil([&] { return !calls.empty(); }));
    settle();
    EXPECT_THAT(calls, ElementsAre("second Node;Wizard;WizardState StartHWL"));
    EXPECT_EQ("StartHWL", sim.value(kWizardState));
}

TEST_F(Waiter, PathTextsAreKeysAsWrittenAndNeedThreeFields)
{
    // Two fields are too few: the request is dropped at once, neither active nor finished.
    ValueWaiter::setAndWait("Node;Wizard", "StartAutoEQ", record("short"));
    EXPECT_EQ(0u, ValueWaiter::activeCount());
    EXPECT_EQ(0u, ValueWaiter::finishedCount());

    // The same state variable under two keys: both stay active side by side.
    ValueWaiter::setAndWait(";Node;;Wizard;WizardState;Extra", "StartAutoEQ", record("odd"));
    ValueWaiter::setAndWait("Node;Wizard;WizardState", "StartAutoEQ", record("plain"));
    EXPECT_EQ(2u, ValueWaiter::activeCount());
    ASSERT_TRUE(framesUntil([&] { return calls.size() == 2; }));
    // Each continuation gets the path text as its own request wrote it; which of the two completes
    // first is left open.
    EXPECT_THAT(calls, ::testing::UnorderedElementsAre("odd ;Node;;Wizard;WizardState;Extra StartAutoEQ",
                                                       "plain Node;Wizard;WizardState StartAutoEQ"));
}

TEST_F(Waiter, OnlyTheExactTextCompletesARequest)
{
    // The unit's enumeration refuses both: its reports stay "On".
    const std::string graphicEq = R"(\\Preset\StereoGEQ\SV\GraphicEQ)";
    const std::uint64_t from = sim.receivedCount();
    ValueWaiter::setAndWait("Preset;StereoGEQ;GraphicEQ", "on", record("case"));
    // The trailing semicolon makes a second key for the same variable, so this request doesn't
    // replace the one above.
    ValueWaiter::setAndWait("Preset;StereoGEQ;GraphicEQ;", " On", record("blank"));
    // A fixed time, as there is no event to wait for: the test is that nothing completes.
    framesFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(2u, ValueWaiter::activeCount());
    EXPECT_EQ("On", sim.value(graphicEq));
    const std::vector<std::string> written = sets(from);
    EXPECT_FALSE(written.empty());
    // Once the unit takes the exact text, the waiting request completes.
    ValueWaiter::setAndWait("Preset;StereoGEQ;GraphicEQ", "Off", record("exact"));
    // "Off" took over the key of the "on" request, so only "exact" is recorded.
    ASSERT_TRUE(framesUntil([&] { return !calls.empty(); }));
    EXPECT_THAT(calls, ElementsAre("exact Preset;StereoGEQ;GraphicEQ Off"));
    // The " On" request still waits under its own key and would fail the fixture's destructor.
    ValueWaiter::finish("Preset;StereoGEQ;GraphicEQ;");
}

TEST_F(Waiter, AContinuationMayAskAgainForTheSamePath)
{
    ValueWaiter::setAndWait("Node;Wizard;WizardState", "StartAutoEQ",
                            [this](const std::string& path, const std::string& value) {
                                calls.push_back("first " + value);
                                // Made from inside the continuation of the request that holds the
                                // same key; finishing the first must not take the second with it.
                                ValueWaiter::setAndWait(path, "ExitAutoEQ", record("second"));
                            });
    ASSERT_TRUE(framesUntil([&] { return calls.size() == 2; }));
    EXPECT_THAT(calls, ElementsAre("first StartAutoEQ", "second Node;Wizard;WizardState ExitAutoEQ"));
    EXPECT_EQ("ExitAutoEQ", sim.value(kWizardState));
    EXPECT_EQ(0u, ValueWaiter::activeCount());
}

} // namespace
