// Bound controls against the simulated unit on loopback: subscriptions,
// values that arrive only through the frame's poll, sends that wait for the
// unit's answer, the unit's enabled flag, the refresh, unsubscribing on
// destruction, polling by control type and every bound-value factory.

#include "tests/device/FramePoll.h"
#include "tests/framework/HeadlessStage.h"
#include "tests/sim/SimUnit.h"
#include "tests/widgets/OfflineUnit.h"
#include "tests/widgets/TestControls.h"

#include "widgets/AC2Layer.h"
#include "widgets/MakeControl.h"

#include "device/ControllerManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace kx9test;
using Crossroads::GuiSV;
using Crossroads::NetPath;
using std::chrono::milliseconds;

namespace {

const std::string kLogin = "connect administrator lanternquiver";
const std::string kRelease = R"(\\Preset\Compressor\SV\Release)";
const std::string kLowLeftMeter = R"(\\Preset\OutputMeters\SV\LowLeftOutput)";
const std::string kSecondName = R"(\\Storage\Presets\SV\Name_2)";
const std::string kAttack = R"(\\Preset\Compressor\SV\Attack)"; // bound by no test: the marker's path

SimOptions unitOptions()
{
    SimOptions options;
    options.discoveryPort = -1;
    return options;
}

// Each test gets its own simulated unit, manager and stage. The unit receives lines without help
// from the test, but a control hears an answer only while pollUntil or pollFor runs, so a test can
// look at the state between a send and its answer.
class WidgetsOnSim : public ::testing::Test {
protected:
    WidgetsOnSim() : sim(unitOptions())
    {
        // As the program does: values reach controls only in the frame's poll.
        manager.setChangeCallback([] {});
    }
    ~WidgetsOnSim() override
    {
        // Widgets placed on the scene outlive the test body, so they are taken off here and freed
        // by the tick. Only then can the registry be checked. It is shared by the whole process,
        // and a control still in it would carry over into the next test.
        stage.scene()->removeAllChildren();
        HeadlessStage::tick();
        EXPECT_TRUE(AC2GuiControl::controlRegistry().empty());
        manager.stopAll();
    }

    NetPath path(const std::string& protocolPath) const { return onNode(sim.address(), protocolPath); }

    template <class Widget>
    Widget* place()
    {
        Widget* widget = Widget::create();
        stage.scene()->addChild(widget);
        return widget;
    }
    // Taken off the screen and freed at the end of the frame.
    void destroy(cocos2d::CCNode* widget)
    {
        widget->removeFromParent();
        HeadlessStage::tick();
    }

    bool pollUntil(const std::function<bool()>& done, milliseconds timeout = milliseconds(3000))
    {
        // Qualified because the member of the same name hides the free function, which also takes
        // the manager.
        return kx9test::pollUntil(manager, done, timeout);
    }
    void pollFor(milliseconds duration) { kx9test::pollFor(manager, duration); }

    // The argument is a count taken earlier with sim.receivedCount(): a test notes it before an
    // action and then compares only the lines that came after. Left at 0, the list starts with the
    // login.
    Lines received(std::uint64_t from = 0)
    {
        Lines out;
        for (const auto& line : sim.received(from))
            out.push_back(line.text);
        return out;
    }
    // Waits up to three seconds without polling the manager, so no control is given a value
    // meanwhile.
    bool unitGets(const std::string& line, std::uint64_t from = 0)
    {
        return sim.waitForLine(line, milliseconds(3000), from).has_value();
    }
    // Everything sent before it has reached the unit once this marker has:
    // the link keeps the order of its lines.
    std::string marker()
    {
        // Connecting must send no line of its own, because tests expect the get below to be the
        // only line after their mark. The member keeps the handle past the return, while the test
        // waits for the line.
        markerHandle = manager.connectSV(path(kAttack), 0, 129);
        markerHandle->get(Crossroads::SV_ASPECT_STEP);
        return protocolLine("get", kAttack + "\\step");
    }
    double unitsAtUnit(const std::string& svPath) { return std::stod(sim.control({"value", svPath})[1]); }
    double percentAtUnit(const std::string& svPath) { return std::stod(sim.control({"value", svPath})[2]); }

    // Members are destroyed in reverse order: the stage first, then the marker's handle, then the
    // manager that made the handle, and last the unit the manager talks to.
    SimUnit sim;
    Crossroads::ControllerManager manager;
    std::shared_ptr<GuiSV> markerHandle;
    HeadlessStage stage;
};

TEST_F(WidgetsOnSim, KnobWaitsForTheFirstReportAndMovesOnlyWhenTheUnitSaysSo)
{
    TestKnob* knob = place<TestKnob>();
    knob->bindUnits(&manager, path(kThreshold), 0);
    EXPECT_FALSE(knob->isEnabled());
    expectFailure("AC2GuiControl unable to retrieve value", [&] { knob->value(); });
    knob->sendValue(-50.f); // not enabled yet: dropped
    ASSERT_TRUE(pollUntil([&] { return knob->hasValue(); }));
    EXPECT_TRUE(knob->isEnabled());
    EXPECT_EQ(255, knob->getOpacity());
    EXPECT_EQ(std::vector<float>{-20.f}, knob->shown);
    // The list is complete: one login, one subscription and no set line for the -50 that was sent
    // too early.
    EXPECT_EQ((Lines{kLogin, protocolLine("sub", kThreshold + "\\*")}), received());

    const std::uint64_t mark = sim.receivedCount();
    knob->sendValue(-31.5f);
    EXPECT_EQ(1u, knob->shown.size()); // no move of its own
    ASSERT_TRUE(unitGets(protocolLine("set", kThreshold + "\\f", {"-31.5"}), mark));
    ASSERT_TRUE(pollUntil([&] { return knob->shown.back() == -31.5f; }));
    EXPECT_EQ("-31.5 dB", sim.value(kThreshold));

    // Another client changes the value: the unit's push moves the knob.
    const auto desk = sim.loggedInClient();
    desk->sendLine(protocolLine("set", kThreshold + "\\f", {"-45"}));
    ASSERT_TRUE(pollUntil([&] { return knob->shown.back() == -45.f; }));
    EXPECT_EQ(-45.f, knob->value());
}

TEST_F(WidgetsOnSim, KnobThatTheUnitDisablesIsDimmedAndNeitherShowsNorSends)
{
    TestKnob* knob = place<TestKnob>();
    knob->bindUnits(&manager, path(kThreshold), 0);
    ASSERT_TRUE(pollUntil([&] { return knob->hasValue(); }));

    sim.control({"enable", kThreshold, "false"});
    ASSERT_TRUE(pollUntil([&] { return !knob->isEnabled(); }));
    EXPECT_EQ(100, knob->getOpacity());
    sim.setValue(kThreshold, "-40");
    // The knob does not show the new value, so the handle behind it is read instead. Waiting until
    // the handle holds -40 proves that the report has come in; without that, the unchanged list
    // below could just mean it was late.
    const GuiSV* sv = knob->getControlSV()->getSV();
    ASSERT_TRUE(pollUntil([&] { return sv->getValue(Crossroads::SV_ASPECT_UNITS).asDouble() == -40.0; }));
    EXPECT_EQ(std::vector<float>{-20.f}, knob->shown); // keeps its last value
    const std::uint64_t mark = sim.receivedCount();
    knob->sendValue(-10.f);
    // A dropped send leaves nothing to wait for. The marker goes out after it, so once the unit
    // has the marker, a set line would have to be there as well.
    const std::string after = marker();
    ASSERT_TRUE(unitGets(after, mark));
    EXPECT_EQ(Lines{after}, received(mark)); // the send was dropped

    sim.control({"enable", kThreshold, "true"});
    ASSERT_TRUE(pollUntil([&] { return knob->isEnabled(); }));
    EXPECT_EQ(255, knob->getOpacity());
    // Becoming enabled does not by itself hand over the stored -40, so it takes a new value to see
    // the knob move again.
    sim.setValue(kThreshold, "-41");
    ASSERT_TRUE(pollUntil([&] { return knob->shown.back() == -41.f; }));
}

// Four of the six controls bound here take part in the refresh: one knob is taken out of the
// registry, and an attribute is not entered in it.
TEST_F(WidgetsOnSim, RefreshReenablesAndResubscribesEveryRegisteredControl)
{
    TestKnob* units = place<TestKnob>();
    TestKnob* percent = place<TestKnob>();
    TestLabel* text = place<TestLabel>();
    TestKnob* left = place<TestKnob>();
    float ratio = 0.f;
    std::string version;
    units->bindUnits(&manager, path(kThreshold), 0);
    percent->bindPercent(&manager, path(kGain), 0);
    text->bindString(&manager, path(kPresetName), 0);
    left->bindUnits(&manager, path(kRelease), 0);
    // The knob stays bound and goes on hearing the unit, as the disabling below shows; it only
    // leaves the set that a refresh walks.
    left->unregisterControl();
    const auto bound = makeControl<AC2GuiSVUnits<float>>(&manager, path(kRatio), &ratio, 0);
    const auto attribute = makeControl<AC2GuiAttribute>(&manager, path(kVersion),
                                                        [&](std::string v, AC2GuiControl*) { version = v; });
    ASSERT_TRUE(pollUntil([&] {
        return units->hasValue() && percent->hasValue() && text->hasValue() && left->hasValue() && ratio == 4.f &&
               !version.empty();
    }));
    for (const std::string& svPath : {kThreshold, kGain, kPresetName, kRelease, kRatio})
        sim.control({"enable", svPath, "false"});
    ASSERT_TRUE(pollUntil([&] {
        return !units->isEnabled() && !percent->isEnabled() && !text->isEnabled() && !left->isEnabled() &&
               !bound->isEnabled();
    }));
    // Counted after the disabling has been applied, so the one extra entry expected below can come
    // only from the refresh.
    const std::size_t shownBefore = units->shown.size();

    // From here no poll runs until the enabled states and the sent lines have been checked, so
    // what the controls show comes from refreshControls itself and not from the unit's answers.
    const std::uint64_t mark = sim.receivedCount();
    AC2Layer* screen = place<AC2Layer>();
    screen->refreshControls();
    // Enabled at once (the unit's "available" is applied last) with the stored value.
    EXPECT_TRUE(units->isEnabled());
    EXPECT_TRUE(percent->isEnabled());
    EXPECT_TRUE(text->isEnabled());
    EXPECT_TRUE(bound->isEnabled());
    EXPECT_EQ(255, units->getOpacity());
    EXPECT_EQ(shownBefore + 1, units->shown.size());
    EXPECT_FALSE(left->isEnabled()); // unregistered: left alone
    EXPECT_EQ(100, left->getOpacity());

    Lines expected;
    // One pair of unsub and sub for each refreshed control, in the order the controls were bound.
    // With the marker that makes nine lines, and the comparison is strict about their order.
    for (const std::string& svPath : {kThreshold, kGain, kPresetName, kRatio}) {
        expected.push_back(protocolLine("unsub", svPath + "\\*"));
        expected.push_back(protocolLine("sub", svPath + "\\*"));
    }
    const std::string after = marker();
    expected.push_back(after);
    ASSERT_TRUE(unitGets(after, mark));
    EXPECT_EQ(expected, received(mark)); // nothing for the attribute or the unregistered knob
    pollFor(milliseconds(200)); // the unit's "unsub" and "subr" answers
    // The unit still holds these values disabled, as nothing has enabled them there again. The
    // controls must come through both answers enabled all the same.
    EXPECT_TRUE(units->isEnabled() && percent->isEnabled() && text->isEnabled() && bound->isEnabled());
}

TEST_F(WidgetsOnSim, DestructionUnsubscribesOnceTheLastListenerIsGone)
{
    TestKnob* knob = place<TestKnob>();
    knob->bindUnits(&manager, path(kThreshold), 0);
    float threshold = 0.f;
    // Shares the knob's path and so its subscription; the unit may be told to stop only when both
    // are gone.
    auto bound = makeControl<AC2GuiSVUnits<float>>(&manager, path(kThreshold), &threshold, 0);
    ASSERT_TRUE(pollUntil([&] { return knob->hasValue() && bound->hasValue(); }));
    EXPECT_EQ(2u, AC2GuiControl::controlRegistry().size());

    const std::uint64_t mark = sim.receivedCount();
    destroy(knob);
    EXPECT_EQ(1u, AC2GuiControl::controlRegistry().size());
    const std::string after = marker();
    ASSERT_TRUE(unitGets(after, mark));
    EXPECT_EQ(Lines{after}, received(mark)); // the bound value still listens

    bound.reset();
    EXPECT_TRUE(AC2GuiControl::controlRegistry().empty());
    // Still searched from the mark set before the knob went: the check above has shown that no
    // unsub came in between.
    ASSERT_TRUE(unitGets(protocolLine("unsub", kThreshold + "\\*"), mark));
    EXPECT_TRUE(pollUntil([&] {
        const auto subscriptions = sim.subscriptions();
        return std::none_of(subscriptions.begin(), subscriptions.end(),
                            [](const std::string& s) { return s.find("Threshold") != std::string::npos; });
    }));
}

TEST_F(WidgetsOnSim, ControlTypesSubscribeOrPollAsTheirFlagsSay)
{
    int heardTwice = 0;
    int heardOnce = 0;
    float left = 0.f;
    float right = 0.f;
    float low = 0.f;
    const auto changes = makeControl<AC2GuiSVUnits<int>>(&manager, path(kSoftlane), [&](int) { ++heardOnce; }, 0);
    const auto everyReply =
        makeControl<AC2GuiSVUnits<int>>(&manager, path(kRatio), [&](int) { ++heardTwice; }, 1);
    const auto polled = makeControl<AC2GuiSVUnits<float>>(&manager, path(kLeftMeter), &left, 2);
    const auto onRequest = makeControl<AC2GuiSVUnits<float>>(&manager, path(kRightMeter), &right, 3);
    const auto onRequestAlways = makeControl<AC2GuiSVUnits<float>>(&manager, path(kLowLeftMeter), &low, 4);
    // Types 2, 3 and 4 have flags 3, 1 and 5, which share bit 1, and they are not subscribed at
    // the unit. Bit 2 goes with type 2 alone, which asks again by itself. Bit 4 is set for type 1,
    // which further down hears a reply that changes nothing, and for type 4.
    EXPECT_EQ(0, changes->getControlSV()->getSV()->flags());
    EXPECT_EQ(4, everyReply->getControlSV()->getSV()->flags());
    EXPECT_EQ(3, polled->getControlSV()->getSV()->flags());
    EXPECT_EQ(1, onRequest->getControlSV()->getSV()->flags());
    EXPECT_EQ(5, onRequestAlways->getControlSV()->getSV()->flags());

    const auto count = [this](const std::string& line) {
        const Lines lines = received();
        return std::count(lines.begin(), lines.end(), line);
    };
    const std::string leftPoll = protocolLine("asyncget", kLeftMeter + "\\f");
    // Type 2 asks again after every answer.
    ASSERT_TRUE(pollUntil([&] { return count(leftPoll) >= 3; }));
    EXPECT_EQ(-18.f, left);
    ASSERT_TRUE(pollUntil([&] { return heardOnce == 1 && heardTwice == 1; }));

    // Types 3 and 4 ask only when asked to; neither is subscribed at the unit.
    const std::string rightPoll = protocolLine("asyncget", kRightMeter + "\\f");
    const std::string lowPoll = protocolLine("asyncget", kLowLeftMeter + "\\f");
    EXPECT_EQ(0, count(rightPoll));
    EXPECT_EQ(0, count(lowPoll));
    onRequest->requestMeter(false);
    onRequestAlways->requestMeter(false);
    ASSERT_TRUE(pollUntil([&] { return right == -18.f && low == -24.f; }));
    // No push follows, as this meter is not subscribed. The new -6 comes in only with the second
    // request, which makes two asyncget lines in all.
    sim.setValue(kRightMeter, "-6");
    onRequest->requestMeter(false);
    ASSERT_TRUE(pollUntil([&] { return right == -6.f; }));
    EXPECT_EQ(2, count(rightPoll));
    EXPECT_EQ(1, count(lowPoll));
    const Lines subscriptions = sim.subscriptions();
    EXPECT_EQ(2u, subscriptions.size()); // the two subscribed types

    // An answer that changes nothing reaches only the type that hears every reply.
    sim.control({"send", "all", protocolLine("set", kRatio + "\\f", {"4"})});
    sim.control({"send", "all", protocolLine("set", kSoftlane + "\\f", {"3"})});
    ASSERT_TRUE(pollUntil([&] { return heardTwice == 2; }));
    // Ratio is sent first and Softlane second, so the wait for Ratio's handler does not cover
    // Softlane's line. These 50 ms give that line time to arrive before heardOnce is checked.
    pollFor(milliseconds(50));
    EXPECT_EQ(1, heardOnce);
    expectFailure("ControlSV unknown control type while requesting meter", [&] { changes->requestMeter(false); });
    expectFailure("ControlSV unknown control type while requesting value", [&] { polled->requestValue(false); });
}

TEST_F(WidgetsOnSim, EveryFactoryFormReceivesTheUnitsValue)
{
    double thresholdUnits = 0.0;
    int softlane = -1;
    int softlaneHeard = -1;
    float ratio = 0.f;
    bool compressorOn = false;
    float thresholdPercent = 0.f;
    // Both gain targets start at -1 because 0 can be a real percent, and a 0 found later would not
    // tell an arrived value from none.
    float gainHeard = -1.f;
    int gainPercent = -1;
    std::string name;
    std::string secondName;
    std::string nameWithControl;
    const AC2GuiControl* nameControl = nullptr;
    std::string version;
    const AC2GuiControl* versionControl = nullptr;

    const auto a = makeControl<AC2GuiSVUnits<double>>(&manager, path(kThreshold), &thresholdUnits, 0);
    const auto b = makeControl<AC2GuiSVUnits<int>>(&manager, path(kSoftlane), &softlane, 0);
    const auto c = makeControl<AC2GuiSVUnits<int>>(&manager, path(kSoftlane), [&](int v) { softlaneHeard = v; }, 0);
    const auto d = makeControl<AC2GuiSVUnits<float>>(&manager, path(kRatio), &ratio, 0);
    const auto e = makeControl<AC2GuiSVUnits<bool>>(&manager, path(kOnOff), &compressorOn, 0);
    const auto f = makeControl<AC2GuiSVPercent<float>>(&manager, path(kThreshold), &thresholdPercent, 0);
    const auto g = makeControl<AC2GuiSVPercent<float>>(&manager, path(kGain), [&](float v) { gainHeard = v; }, 0);
    const auto h = makeControl<AC2GuiSVPercent<int>>(&manager, path(kGain), &gainPercent, 0);
    const auto i = makeControl<AC2GuiSVString>(&manager, path(kPresetName), &name, 0);
    const auto j = makeControl<AC2GuiSVString>(
        &manager, path(kSecondName), [&](std::string v) { secondName = v; }, 0);
    const auto k = makeControl<AC2GuiSVString>(
        &manager, path(kPresetName),
        [&](std::string v, AC2GuiControl* control) {
            nameWithControl = v;
            nameControl = control;
        },
        0);
    const auto l = makeControl<AC2GuiAttribute>(&manager, path(kVersion), [&](std::string v, AC2GuiControl* control) {
        version = v;
        versionControl = control;
    });
    EXPECT_EQ(11u, AC2GuiControl::controlRegistry().size()); // all but the attribute

    // secondName and version belong to the last two paths bound. The values on earlier paths have
    // no wait of their own, so a control added on a later path has to join this condition.
    ASSERT_TRUE(pollUntil([&] { return !secondName.empty() && !version.empty() && gainPercent >= 0; }));
    EXPECT_EQ(unitsAtUnit(kThreshold), thresholdUnits);
    EXPECT_EQ(3, softlane);
    EXPECT_EQ(3, softlaneHeard);
    EXPECT_EQ(4.f, ratio);
    EXPECT_TRUE(compressorOn);
    EXPECT_FLOAT_EQ(static_cast<float>(percentAtUnit(kThreshold)), thresholdPercent);
    EXPECT_FLOAT_EQ(static_cast<float>(percentAtUnit(kGain)), gainHeard);
    // The int form cuts the fraction off and does not round: 15.789474 would become 15.
    EXPECT_EQ(static_cast<int>(percentAtUnit(kGain)), gainPercent);
    EXPECT_EQ("Main Hall", name);
    EXPECT_EQ("Rehearsal", secondName);
    EXPECT_EQ("Main Hall", nameWithControl);
    EXPECT_EQ(k.get(), nameControl);
    EXPECT_EQ("2.1.4", version);
    EXPECT_EQ(l.get(), versionControl);
    EXPECT_EQ("Software_Version", l->getControlSV()->lastPathComponent());

    // Asking an attribute for its plain value; sending through bound values.
    const std::uint64_t mark = sim.receivedCount();
    version.clear();
    l->getControlSV()->requestPlainValue();
    // A plain request names the bare path, without the \f or \$ that picks an aspect.
    ASSERT_TRUE(unitGets(protocolLine("get", kVersion), mark));
    d->setGuiValue(5.5f);
    i->setGuiValue("Club night");
    ASSERT_TRUE(unitGets(protocolLine("set", kRatio + "\\f", {"5.5"}), mark));
    ASSERT_TRUE(unitGets(protocolLine("set", kPresetName + "\\$", {"Club night"}), mark));
    EXPECT_EQ(4.f, ratio); // until the unit answers
    // Two controls listen on the preset name, so one answer updates both name and nameWithControl,
    // though only one of them sent the text.
    ASSERT_TRUE(pollUntil([&] { return ratio == 5.5f && name == "Club night" && nameWithControl == "Club night"; }));
    EXPECT_EQ("Club night", i->value());
}

TEST_F(WidgetsOnSim, TextControlSendsItsTextAndReadsTheEnumeration)
{
    TestLabel* label = place<TestLabel>();
    // Bound as a bool, this state variable reads true in the test above; bound as text, it yields
    // the name of the entry.
    label->bindString(&manager, path(kOnOff), 0);
    ASSERT_TRUE(pollUntil([&] { return label->hasValue(); }));
    EXPECT_EQ(std::vector<std::string>{"On"}, label->shown);
    std::vector<std::string> names;
    // The list of names does not come with the subscription; it stays empty until it is requested.
    label->getEnumNames(names);
    EXPECT_TRUE(names.empty());
    label->requestEnumList();
    ASSERT_TRUE(pollUntil([&] {
        label->getEnumNames(names);
        return !names.empty();
    }));
    EXPECT_EQ((std::vector<std::string>{"Off", "On"}), names);

    const std::uint64_t mark = sim.receivedCount();
    label->sendValue("Off");
    ASSERT_TRUE(unitGets(protocolLine("set", kOnOff + "\\$", {"Off"}), mark));
    ASSERT_TRUE(pollUntil([&] { return label->shown.back() == "Off"; }));
    EXPECT_EQ("Off", sim.value(kOnOff));
}

} // namespace
