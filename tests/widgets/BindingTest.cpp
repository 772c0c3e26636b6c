// Bindings against an offline unit: what a control receives and when, what
// its binding queues for the unit, and how refused operations fail.

#include "tests/widgets/OfflineUnit.h"
#include "tests/widgets/TestControls.h"

#include "widgets/AC2GuiAttribute.h"
#include "widgets/AC2GuiSVString.h"
#include "widgets/ControlSVString.h"
#include "widgets/ControlSVT.h"
#include "widgets/ControlSVUnits.h"
#include "widgets/MakeControl.h"

#include "device/GuiSV.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

using namespace kx9test;
using Crossroads::NetPath;

namespace {

// The test plays the unit itself: answer() hands in a line as if the unit had sent it, sent()
// returns the lines queued for the unit and empties the queue, and a control's calls list what it
// was told, in order.
class OfflineBinding : public OfflineUnit {
protected:
    // Bound to the threshold, which the unit has reported (-20 dB, enabled).
    void bindReported(RecordingControl& control)
    {
        control.bindUnits(&manager, path(kThreshold), 0);
        answerThreshold();
        // The result is dropped on purpose: the call clears the subscription line from the queue,
        // as clear() does for the recorded calls, so a test starts from nothing.
        sent();
        control.calls.clear();
    }
};

TEST_F(OfflineBinding, StaysDisabledUntilTheFirstReportAndMovesOnlyWithTheUnit)
{
    RecordingControl control;
    control.bindUnits(&manager, path(kThreshold), 0);
    EXPECT_EQ(Lines{protocolLine("sub", kThreshold + "\\*")}, sent());
    EXPECT_FALSE(control.isEnabled());
    expectFailure("AC2GuiControl unable to retrieve value", [&] { control.value(); });
    control.sendValue(-3.f);
    EXPECT_TRUE(sent().empty());

    answerThreshold();
    // When the first report comes in after the bind, available precedes enabled; for a value that
    // is already there at the bind, the two come the other way round.
    EXPECT_EQ((Lines{"available 1", "enabled 1", "value -20"}), control.calls);
    EXPECT_TRUE(control.hasValue());
    EXPECT_EQ(-20.f, control.value());

    control.calls.clear();
    control.sendValue(-31.5f);
    EXPECT_EQ(Lines{protocolLine("set", kThreshold + "\\f", {"-31.5"})}, sent());
    EXPECT_TRUE(control.calls.empty()); // the knob waits for the unit
    answer(protocolLine("setr", kThreshold + "\\f", {"-31.5"}));
    EXPECT_EQ(Lines{"value -31.5"}, control.calls);
}

TEST_F(OfflineBinding, WhicheverOfEnabledAndAvailableArrivesLastDecides)
{
    RecordingControl control;
    bindReported(control);

    // The unit's answer to an unsub takes the value away from the control: enabled is cleared
    // first, then available.
    answer(protocolLine("unsub", kThreshold + "\\*"));
    EXPECT_EQ((Lines{"enabled 0", "available 0"}), control.calls);
    EXPECT_FALSE(control.isEnabled());
    answer(protocolLine("set", kThreshold + "\\f", {"-12"})); // not shown while disabled
    control.sendValue(-1.f);                                    // dropped
    EXPECT_TRUE(sent().empty());

    answer(protocolLine("set", kThreshold + "\\Enabled", {"true"}));
    // No value call follows the enabling. The -12 was stored while the control was disabled and is
    // not handed over afterwards, so whoever needs it has to ask value().
    EXPECT_EQ((Lines{"enabled 0", "available 0", "enabled 1"}), control.calls);
    EXPECT_TRUE(control.isEnabled()); // although "available" still reads 0
    EXPECT_EQ(-12.f, control.value()); // the stored value, read on demand
}

TEST_F(OfflineBinding, AValueAlreadyValidArrivesInsideTheBindAfterEnabledAndAvailable)
{
    RecordingControl first;
    bindReported(first);

    RecordingControl second;
    second.bindUnits(&manager, path(kThreshold), 0);
    EXPECT_EQ((Lines{"enabled 1", "available 1", "value -20"}), second.calls);
    EXPECT_TRUE(sent().empty()); // the handle is subscribed already

    // The unit reports no 7 here, so the number shows whether a target was written: at once for
    // the threshold, and only after the answer for the ratio.
    float target = 7.f;
    const auto bound = makeControl<AC2GuiSVUnits<float>>(&manager, path(kThreshold), &target, 0);
    EXPECT_EQ(-20.f, target);
    float waiting = 7.f;
    const auto later = makeControl<AC2GuiSVUnits<float>>(&manager, path(kRatio), &waiting, 0);
    EXPECT_EQ(7.f, waiting);
    // The three fields are the text, the units and the percent; the bound float takes the second.
    answerSubscribed(kRatio, "4.0:1", "4", "15.789474");
    EXPECT_EQ(4.f, waiting);
}

// The menu bar's meters poll a meter's units (asking for each reading) and
// make its handle; a screen's bar then binds the percent, polled after each
// answer. The bar is polled all the same, and since the unit has answered
// for the meter already (and will report no change of its enabled state),
// it is enabled at once and shows its own value when that arrives. When it
// goes, the meter's percent is asked for no more.
TEST_F(OfflineBinding, AControlServedByAHandleAnotherControlTypeMadeGetsItsValuesAndItsEnabledState)
{
    RecordingControl units;
    units.bindUnits(&manager, path(kLeftMeter), 3);
    units.requestMeter(false);
    sent();
    answer(protocolLine("get", kLeftMeter + "\\f", {"-18"}));
    ASSERT_TRUE(units.isEnabled());

    {
        RecordingControl percent;
        percent.bindPercent(&manager, path(kLeftMeter), 2);
        // No value call yet: the -18 in the shared handle is in units, and this control is given
        // percents only.
        EXPECT_EQ((Lines{"enabled 1", "available 1"}), percent.calls);
        EXPECT_EQ(Lines{protocolLine("asyncget", kLeftMeter + "\\%")}, sent());
        answer(protocolLine("get", kLeftMeter + "\\%", {"70"}));
        EXPECT_EQ((Lines{"enabled 1", "available 1", "value 70"}), percent.calls);
        EXPECT_EQ(Lines{protocolLine("asyncget", kLeftMeter + "\\%")}, sent()); // and the next reading
    }
    // The last asyncget was still unanswered when the block ended and the percent control went.
    // Its answer, 71, must not start another request.
    answer(protocolLine("get", kLeftMeter + "\\%", {"71"}));
    EXPECT_TRUE(sent().empty());
    // Accepted because the first request has been answered; while one is outstanding, a second
    // queues nothing.
    units.requestMeter(false); // the units are asked for as before
    EXPECT_EQ(Lines{protocolLine("asyncget", kLeftMeter + "\\f")}, sent());
}

TEST_F(OfflineBinding, RepointingMovesTheSubscriptionAndTheSamePathDeliversAtOnce)
{
    RecordingControl control;
    bindReported(control);

    // Moves an existing binding to another path. The old path is let go before the new one is
    // asked for.
    control.subscribe(path(kRatio));
    EXPECT_EQ((Lines{protocolLine("unsub", kThreshold + "\\*"), protocolLine("sub", kRatio + "\\*")}), sent());
    EXPECT_TRUE(control.calls.empty()); // the new value comes with the unit's answer
    EXPECT_EQ("Ratio", control.getControlSV()->lastPathComponent());
    // substr(1) drops the path's first character, so that the node name goes between the leading
    // backslashes: \\Preset\... turns into \\node\Preset\... in the full form.
    EXPECT_EQ("\\\\" + kOfflineNode + kRatio.substr(1), control.getControlSV()->pathString());
    answerSubscribed(kRatio, "4.0:1", "4", "15.789474");
    EXPECT_EQ((Lines{"available 1", "enabled 1", "value 4"}), control.calls);

    // The only listener on its own path: unsubscribed and subscribed again,
    // and the stored value is delivered without waiting.
    control.calls.clear();
    control.subscribe(path(kRatio));
    EXPECT_EQ((Lines{protocolLine("unsub", kRatio + "\\*"), protocolLine("sub", kRatio + "\\*")}), sent());
    EXPECT_EQ((Lines{"enabled 1", "available 1", "value 4"}), control.calls);
}

TEST_F(OfflineBinding, EmptyPathNeitherSubscribesNorDeliversNorSends)
{
    {
        RecordingControl control;
        control.bindUnits(&manager, NetPath(), 0);
        EXPECT_EQ("\\", control.getControlSV()->pathString());
        EXPECT_EQ(nullptr, control.getControlSV()->getSV());
        // A refresh enables the control even without a handle. The send after it is therefore
        // stopped by the missing handle and not by the rule that a disabled control sends nothing.
        control.refresh(true);
        EXPECT_TRUE(control.isEnabled());
        control.sendValue(1.f);
        control.requestValue(false);
        control.requestEnumList();
        float target = 5.f;
        const auto bound = makeControl<AC2GuiSVUnits<float>>(&manager, NetPath(), &target, 0);
        EXPECT_EQ(5.f, target);
    }
    // Checked after the block, so it covers the destruction of controls without a handle as well
    // as their use.
    EXPECT_TRUE(manager.made.empty()); // no link was ever asked for

    // Moved away to no state variable: requests no longer reach the old one.
    RecordingControl moved;
    bindReported(moved);
    moved.subscribe(NetPath());
    EXPECT_EQ(Lines{protocolLine("unsub", kThreshold + "\\*")}, sent());
    EXPECT_EQ(nullptr, moved.getControlSV()->getSV());
    moved.requestValue(false);
    moved.sendValue(-2.f);
    EXPECT_TRUE(sent().empty());
}

TEST_F(OfflineBinding, SendsAndBumpsCarryTheNativeSuffix)
{
    RecordingControl units;
    RecordingControl percent;
    AC2GuiSVString text;
    units.bindUnits(&manager, path(kThreshold), 0);
    percent.bindPercent(&manager, path(kGain), 0);
    text.bindString(&manager, path(kPresetName), 0);
    // A control drops what it is told to send until the unit has reported its value, so all three
    // are answered before the sends below.
    answerThreshold();
    answerSubscribed(kGain, "0.0 dB", "0", "0");
    answer(protocolLine("subr", kPresetName + "\\*", {"Main Hall"}));
    sent();

    units.sendValue(-31.5f);
    // bumpValue uses the suffix of the binding's own aspect, here \f, while bumpStep goes to
    // \step.
    units.typedParent()->bumpValue(2.f, &units);
    units.typedParent()->bumpStep(-1.f, &units);
    percent.sendValue(12.25f);
    text.setGuiValue("Club night");
    // Numbers go out without padding zeros: 2.f is written as 2 and 12.25f as 12.25.
    EXPECT_EQ((Lines{
                  protocolLine("set", kThreshold + "\\f", {"-31.5"}),
                  protocolLine("bump", kThreshold + "\\f", {"2"}),
                  protocolLine("bump", kThreshold + "\\step", {"-1"}),
                  protocolLine("set", kGain + "\\%", {"12.25"}),
                  protocolLine("set", kPresetName + "\\$", {"Club night"}),
              }),
              sent());
}

TEST_F(OfflineBinding, TextBindingsOfSubscribedTypesMarkTheHandleAsText)
{
    const int kText = AC2::ZolType::String;
    // Types 0 and 1 subscribe and mark the handle as text; types 2 and 3 are polled and do not.
    const struct {
        int controlType;
        bool text;
    } cases[] = {{0, true}, {1, true}, {2, false}, {3, false}};
    int slot = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.controlType);
        AC2GuiSVString value; // a state variable of its own: the first requester fixes the flags
        value.bindString(&manager, path(R"(\\Storage\Presets\SV\Name_)" + std::to_string(slot++)), c.controlType);
        EXPECT_EQ(c.text, value.getControlSV()->getSV()->rawType() == kText);
    }
}

TEST_F(OfflineBinding, ControlTypesChooseTheFlagsAndTheAllowedRequests)
{
    // The two bools say whether requestValue and requestMeter are allowed. Types 1 and 2 allow
    // neither, type 0 only the first, and types 3 and 4 both.
    const struct {
        int controlType;
        int flags;
        bool value;
        bool meter;
    } cases[] = {{0, 0, true, false}, {1, 4, false, false}, {2, 3, false, false}, {3, 1, true, true},
                 {4, 5, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.controlType);
        const std::string svPath = R"(\\Preset\Compressor\SV\Type)" + std::to_string(c.controlType);
        RecordingControl control;
        control.bindUnits(&manager, path(svPath), c.controlType);
        EXPECT_EQ(c.flags, control.getControlSV()->getSV()->flags());
        sent();
        if (c.value) {
            // The argument picks the form: false asks for the control's own units under \f, true
            // for the text under \$.
            control.requestValue(false);
            control.requestValue(true);
            EXPECT_EQ((Lines{protocolLine("get", svPath + "\\f"), protocolLine("get", svPath + "\\$")}), sent());
        } else {
            expectFailure("ControlSV unknown control type while requesting value",
                          [&] { control.requestValue(false); });
        }
        if (c.meter) {
            control.requestMeter(false);
            control.requestMeter(false); // one outstanding request
            EXPECT_EQ(Lines{protocolLine("asyncget", svPath + "\\f")}, sent());
        } else {
            expectFailure("ControlSV unknown control type while requesting meter",
                          [&] { control.requestMeter(true); });
        }
        // For the refused requests this shows that they throw before a line is queued.
        EXPECT_TRUE(sent().empty());
    }
}

TEST_F(OfflineBinding, UnboundControlRefusesToBeRepointedAndIgnoresRequests)
{
    RecordingControl control;
    expectFailure("Expected parent while subscribing AC2GuiControl", [&] { control.subscribe(path(kThreshold)); });
    expectFailure("AC2GuiControl unable to retrieve value", [&] { control.value(); });
    // The control is enabled from here on, so the calls below are ignored for want of a binding
    // and not because it is disabled.
    control.refresh(true);
    EXPECT_TRUE(control.isEnabled());
    control.sendValue(1.f);
    control.requestValue(true);
    control.requestMeter(true);
    control.requestEnumList();
    // The vector starts filled so that clearing it would be noticed: without a binding,
    // getEnumNames leaves it untouched.
    std::vector<std::string> names{"kept"};
    control.getEnumNames(names);
    EXPECT_EQ(std::vector<std::string>{"kept"}, names);
    EXPECT_TRUE(manager.made.empty());
}

TEST_F(OfflineBinding, BindingOfAnotherValueTypeOrNoneIsRefused)
{
    RecordingControl control;
    expectFailure("Expected parent while initilialising AC2GuiControl", [&] { control.setParent(nullptr); });
    EXPECT_EQ(nullptr, control.getParent());

    // A text binding offered to a number control: the control owns it, but it
    // does not serve the number operations.
    auto text = std::make_unique<ControlSVString>(&manager, path(kPresetName), 0);
    ControlSV* offered = text.get();
    // release() gives up ownership before the call fails, since the control keeps the binding
    // despite the exception. A unique_ptr still holding it would delete it a second time.
    expectFailure("Expected parent while initilialising AC2GuiControl", [&] { control.setParent(text.release()); });
    EXPECT_EQ(offered, control.getParent());
    EXPECT_EQ(nullptr, control.typedParent());
    control.refresh(false);
    control.sendValue(3.f);
    expectFailure("AC2GuiControl unable to retrieve value", [&] { control.value(); });

    // A binding attaches only controls of its value type.
    AC2GuiSVString label;
    // The mismatch shows up as a failed cast, and it comes before anything is attached, so the
    // label is left without a parent.
    EXPECT_THROW(ControlSVUnits::create(&label, &manager, path(kThreshold), 0), std::bad_cast);
    EXPECT_EQ(nullptr, label.getParent());
    EXPECT_TRUE(sent().empty());
}

TEST_F(OfflineBinding, UnknownAspectOrControlTypeKeepsTheControlOutOfTheRegistry)
{
    RecordingControl aspect;
    // An unknown aspect fails before a binding is attached, so the control keeps no parent.
    expectFailure("Unknown aspect type while creating ControlSV",
                  [&] { aspect.createControlSV(3, &manager, path(kThreshold), 0); });
    EXPECT_EQ(nullptr, aspect.getParent());

    RecordingControl type;
    // An unknown control type fails later, while subscribing. The binding is attached by then, but
    // the control has not entered the registry, so a refresh of the registered controls passes it
    // by.
    expectFailure("ControlSV unknown control type while subscribing",
                  [&] { type.bindUnits(&manager, path(kThreshold), 5); });
    ASSERT_NE(nullptr, type.getParent()); // attached, but without a handle
    EXPECT_EQ(nullptr, type.getControlSV()->getSV());
    EXPECT_EQ(0u, AC2GuiControl::controlRegistry().count(&type));
    type.refresh(false);
    type.sendValue(1.f);
    // The type is checked before the handle: a binding of type 0 without a handle ignores this
    // request, as the empty path test shows, while an unknown type throws.
    expectFailure("ControlSV unknown control type while requesting value", [&] { type.requestValue(false); });
    EXPECT_TRUE(manager.made.empty());
}

TEST_F(OfflineBinding, HandlerAndReadsRefuseWhatIsNotThere)
{
    RecordingControl units;
    RecordingControl percent;
    AC2GuiSVString text;
    AC2GuiAttribute attribute;
    units.bindUnits(&manager, path(kThreshold), 0);
    percent.bindPercent(&manager, path(kGain), 0);
    text.bindString(&manager, path(kPresetName), 0);
    attribute.bindAttribute(&manager, path(kVersion));
    // All four are bound but not yet answered, and each kind of binding names itself in its
    // message.
    expectFailure("ControlSVUnits cannot retrieve value as not valid", [&] { units.typedParent()->getValue(); });
    expectFailure("ControlSVPercent cannot retrieve value as not valid", [&] { percent.typedParent()->getValue(); });
    expectFailure("ControlSVString cannot retrieve value as not valid", [&] { text.typedParent()->getValue(); });
    expectFailure("ControlAttribute cannot retrieve value as not valid",
                  [&] { attribute.typedParent()->getValue(); });

    ControlSV& binding = *units.getControlSV();
    const Crossroads::GuiSV& sv = *binding.getSV();
    // UNITS is this binding's own aspect, so only the missing value is left to complain about.
    expectFailure("ControlSV SV handler underlying value not valid",
                  [&] { binding.onSvChanged(sv, Crossroads::SV_ASPECT_UNITS); });
    // The value is still missing here, yet the complaint is about the aspect, so the aspect is
    // tested first.
    expectFailure("ControlSV SV handler expected native aspect type",
                  [&] { binding.onSvChanged(sv, Crossroads::SV_ASPECT_PERCENT); });
    binding.onSvChanged(sv, Crossroads::SV_ASPECT_RAW); // raw, combined, list and step are not shown
    binding.onSvChanged(sv, Crossroads::SV_ASPECT_ENUM);
    EXPECT_TRUE(units.calls.empty());
}

TEST_F(OfflineBinding, EnumerationNamesArriveOnRequest)
{
    AC2GuiSVString onOff;
    onOff.bindString(&manager, path(kOnOff), 0);
    sent();
    std::vector<std::string> names;
    onOff.getEnumNames(names);
    EXPECT_TRUE(names.empty());
    onOff.requestEnumList();
    EXPECT_EQ(Lines{protocolLine("lc", kOnOff + "\\EN")}, sent());
    // The answer is a block of lines from lc to endlc, fed in one at a time. One name has leading
    // spaces and both end in a carriage return; the names must come out trimmed.
    for (const char* line : {"lc \"\\\\Preset\\Compressor\\SV\\Compressor\\EN\"", "  Off\r", "On\r", "endlc"})
        manager.device(kOfflineNode)->receiveLine(std::string(line) + "\n");
    manager.poll();
    onOff.getEnumNames(names);
    EXPECT_EQ((std::vector<std::string>{"Off", "On"}), names);
}

} // namespace
