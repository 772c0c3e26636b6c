// Reply dispatch without sockets: lines go into a link's input queue, the
// manager's poll dispatches them, and the test reads the handles' values, the
// order of the callbacks and the lines queued in reply.

#include "tests/device/OfflineLink.h"

#include "device/AC2Exception.h"
#include "device/GuiSVCallback.h"
#include "device/LineQueue.h"
#include "device/SubscriptionRequests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace Crossroads;
using AC2::ZolType;
using AC2::ZolValue;

namespace {

const std::string kNode = "10.0.0.5";
const std::string kThreshold = R"(\\Preset\Compressor\SV\Threshold)";
const std::string kSwitch = R"(\\Preset\Compressor\SV\Compressor)";
const std::string kClassName = R"(\\Node\AT\Class_Name)";

std::string q(const std::string& text) { return "\"" + text + "\""; }

class Dispatch : public ::testing::Test {
public: // the table's checks reach in
    Dispatch()
    {
        manager.setLogCallback([this](const std::string& text) { logged.push_back(text); });
    }

    std::shared_ptr<GuiSV> handle(const std::string& path, int flags = 0, int rawType = 129)
    {
        auto sv = manager.connectSV(kx9test::onNode(kNode, path), flags, rawType);
        link = manager.device(kNode);
        return sv;
    }

    // A binding that records "<name>:<reported aspect>"; a name starting with
    // "!" throws from its callback.
    GuiSVCallback& listen(const std::shared_ptr<GuiSV>& sv, const std::string& name, int aspect)
    {
        bindings.push_back(std::make_unique<GuiSVCallback>());
        bindings.back()->bind(sv, [this, name](const GuiSV&, SV_ASPECT_TYPE reported) {
            trace.push_back(name + ":" + std::to_string(reported));
            if (name[0] == '!')
                throw std::runtime_error("callback " + name + " failed");
        });
        bindings.back()->subscribe(static_cast<SV_ASPECT_TYPE>(aspect));
        return *bindings.back();
    }

    // Each line in a poll of its own; what the handles queue in reply is
    // collected after each, as the writer would take it.
    void receive(const std::vector<std::string>& lines)
    {
        for (const std::string& text : lines) {
            link->receiveLine(text);
            manager.poll();
            for (std::string& reply : link->takeQueuedCommands())
                replies.push_back(std::move(reply));
        }
    }

    static std::vector<std::string> enumEntries(const std::shared_ptr<GuiSV>& sv)
    {
        std::vector<std::string> entries;
        sv->getEnumList(entries);
        return entries;
    }
    // The switch's list as the unit sends it, complete.
    void receiveOffOnList() { receive({"lc " + q(kSwitch + "\\EN") + "\n", "Off\n", "On\n", "endlc\n"}); }

    bool loggedLine(const std::string& text) const
    {
        return std::find(logged.begin(), logged.end(), text) != logged.end();
    }

    kx9test::OfflineManager manager;
    std::shared_ptr<kx9test::OfflineDevice> link;
    std::vector<std::unique_ptr<GuiSVCallback>> bindings;
    std::vector<std::string> trace;
    std::vector<std::string> replies;
    std::vector<std::string> logged;
};

// ---- the table: lines in, values, callback order and replies out ---------------

struct Listener {
    const char* name;
    int aspect;
};

struct DispatchCase {
    const char* name;
    std::string path;
    int flags;
    int rawType;
    std::vector<Listener> listeners;
    std::function<void(GuiSV&)> before; // after the listeners; what it queues is dropped
    std::vector<std::string> lines;
    std::vector<std::string> trace;
    std::vector<std::string> replies;
    std::function<void(GuiSV&, Dispatch&)> check;
};

std::string star(const std::string& word, const std::string& text, const std::string& units,
                 const std::string& percent, const std::string& raw)
{
    return word + " " + q(kThreshold + "\\*") + " " + q(text) + " " + q(units) + " " + q(percent) + " " + q(raw) + "\n";
}

// Every callback hears a flag change: available (7) first, then enabled (6).
std::vector<std::string> flagsRaised(std::initializer_list<const char*> names)
{
    std::vector<std::string> out;
    for (const char* flag : {":7", ":6"}) {
        for (const char* name : names)
            out.push_back(std::string(name) + flag);
    }
    return out;
}

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void expectDouble(const GuiSV& sv, int aspect, double expected)
{
    const ZolValue v = sv.getValue(static_cast<SV_ASPECT_TYPE>(aspect));
    EXPECT_EQ(ZolType::Float64, v.typeCode()) << "aspect " << aspect;
    EXPECT_DOUBLE_EQ(expected, v.asDouble()) << "aspect " << aspect;
}

const std::string kSetThreshold3 = "set " + q(kThreshold + "\\f") + " \"3\"\n";

void threeSets(GuiSV& sv)
{
    sv.set(SV_ASPECT_UNITS, ZolValue(1.0));
    sv.set(SV_ASPECT_UNITS, ZolValue(2.0));
    sv.set(SV_ASPECT_UNITS, ZolValue(3.0));
}

const DispatchCase kCases[] = {
    {"StarAnswerNotifiesAspectsZeroToFourInOrder", kThreshold, 0, 129,
     {{"t", 0}, {"u", 1}, {"p", 2}, {"r", 3}, {"a", 4}}, nullptr,
     {star("subr", "-20.0 dB", "-20", "66.666667", "-20")},
     concat(flagsRaised({"t", "u", "p", "r", "a"}), {"t:0", "u:1", "p:2", "r:3", "a:4"}),
     {},
     [](GuiSV& sv, Dispatch&) {
         EXPECT_EQ("-20.0 dB", sv.getValue(SV_ASPECT_STRING).toText());
         expectDouble(sv, SV_ASPECT_UNITS, -20);
         expectDouble(sv, SV_ASPECT_PERCENT, 66.666667);
         expectDouble(sv, SV_ASPECT_RAW, -20); // the raw value becomes a Float64
         expectDouble(sv, SV_ASPECT_ALL, -20);
         for (int aspect = 0; aspect <= 4; ++aspect)
             EXPECT_TRUE(sv.isValid(static_cast<SV_ASPECT_TYPE>(aspect)));
     }},
    {"RepeatedStarAnswerNotifiesOnlyNumbersThatAlwaysCountAsChanged", kThreshold, 0, 129,
     {{"t", 0}, {"u", 1}, {"a", 4}}, nullptr,
     {star("subr", "-20.0 dB", "-20", "66.666667", "-20"), star("set", "-20.0 dB", "-20", "66.666667", "-20")},
     concat(flagsRaised({"t", "u", "a"}), {"t:0", "u:1", "a:4", "u:1"}),
     {},
     nullptr},
    {"StarAnswerWithTextOnlyLeavesTheNumbers", kThreshold, 0, 129,
     {{"t", 0}, {"u", 1}, {"a", 4}}, nullptr,
     {"set " + q(kThreshold + "\\*") + " \"-3.0 dB\"\n"},
     {"t:0", "a:4"}, // aspect 4 takes the raw value, still the ULong64 0 it held: its first value
     {},
     [](GuiSV& sv, Dispatch&) {
         EXPECT_FALSE(sv.isValid(SV_ASPECT_UNITS));
         EXPECT_EQ(ZolType::ULong64, sv.getValue(SV_ASPECT_RAW).typeCode());
     }},
    // The first value is news even when it equals the placeholder, on the
    // combined answer as on a single aspect: an empty name still reaches the label.
    {"StarAnswerWithAnEmptyFirstTextNotifiesIt", kThreshold, 0, 129,
     {{"t", 0}}, nullptr,
     {star("subr", "", "0", "0", "0"), star("set", "", "0", "0", "0")},
     concat(flagsRaised({"t"}), {"t:0"}),
     {},
     nullptr},
    {"NotifyAlwaysCallsOnUnchangedValues", kThreshold, SV_FLAG_NOTIFY_ALWAYS, 129,
     {{"s", 8}, {"e", 6}}, nullptr,
     {"get " + q(kThreshold + "\\step") + " \"0.5\"\n", "set " + q(kThreshold + "\\Enabled") + " \"true\"\n"},
     concat(flagsRaised({"s", "e"}), {"s:8", "s:6", "e:6"}), // an enabled change reaches everyone
     {},
     [](GuiSV& sv, Dispatch&) {
         EXPECT_TRUE(sv.isValid(SV_ASPECT_STEP));
         EXPECT_EQ(ZolType::ULong64, sv.getValue(SV_ASPECT_STEP).typeCode()); // no value is read
     }},
    {"FirstValueIsNewsEvenWhenItEqualsThePlaceholder", kThreshold, 0, 129,
     {{"u", 1}, {"t", 0}}, nullptr,
     {"get " + q(kThreshold + "\\f") + " \"0\"\n", "get " + q(kThreshold + "\\f") + " \"0\"\n",
      "get " + q(kThreshold + "\\$") + " \"\"\n"},
     concat(flagsRaised({"u", "t"}), {"u:1", "t:0"}), // a repeated 0 is no news
     {},
     [](GuiSV& sv, Dispatch&) {
         expectDouble(sv, SV_ASPECT_UNITS, 0);
         EXPECT_TRUE(sv.isValid(SV_ASPECT_STRING));
     }},
    {"StepAnswerMarksTheSharedRecordWithoutNotifying", kThreshold, 0, 129,
     {{"s", 8}}, nullptr,
     {"get " + q(kThreshold + "\\step") + " \"0.5\"\n"},
     flagsRaised({"s"}),
     {},
     [](GuiSV& sv, Dispatch&) { EXPECT_TRUE(sv.isValid(SV_ASPECT_STEP)); }},
    {"EnabledTextIsCaseSensitive", kThreshold, 0, 129,
     {{"e", 6}}, nullptr,
     {"set " + q(kThreshold + "\\Enabled") + " \"True\"\n", "set " + q(kThreshold + "\\Enabled") + " \"true\"\n",
      "set " + q(kThreshold + "\\Enabled") + " \"True\"\n"},
     {"e:6", "e:6"}, // "True" stores UByte 0, which the fresh handle already holds
     {},
     [](GuiSV& sv, Dispatch&) {
         const ZolValue v = sv.getValue(SV_ASPECT_ENABLED);
         EXPECT_EQ(ZolType::UByte, v.typeCode());
         EXPECT_EQ(0.0, v.asDouble());
     }},
    {"PollHandleAsksAgainAfterEveryGet", kThreshold, SV_FLAG_POLL | SV_FLAG_POLL_ON_SUBSCRIBE, 129,
     {{"m", 2}}, nullptr,
     {"get " + q(kThreshold + "\\%") + " \"50\"\n", "get " + q(kThreshold + "\\%") + " \"50\"\n"},
     concat(flagsRaised({"m"}), {"m:2"}),
     {"asyncget " + q(kThreshold + "\\%") + "\n", "asyncget " + q(kThreshold + "\\%") + "\n"},
     nullptr},
    {"PlainHandleDoesNotAskAgain", kThreshold, 0, 129,
     {{"m", 2}}, nullptr,
     {"get " + q(kThreshold + "\\%") + " \"50\"\n"},
     concat(flagsRaised({"m"}), {"m:2"}),
     {},
     nullptr},
    {"PollHandleWithoutPollOnSubscribeStaysSilent", kThreshold, SV_FLAG_POLL, 129,
     {{"m", 2}}, nullptr,
     {"get " + q(kThreshold + "\\%") + " \"50\"\n"},
     concat(flagsRaised({"m"}), {"m:2"}),
     {}, // a get answer clears the mark, but the aspect is not subscribed
     nullptr},
    {"SetrReleasesTheNewestHeldBackValue", kThreshold, 0, 129,
     {}, threeSets,
     {"setr " + q(kThreshold + "\\f") + " \"1\"\n"},
     {},
     {kSetThreshold3},
     [](GuiSV& sv, Dispatch& d) {
         expectDouble(sv, SV_ASPECT_UNITS, 1);
         sv.set(SV_ASPECT_UNITS, ZolValue(4.0)); // in flight again: held back
         EXPECT_TRUE(d.link->takeQueuedCommands().empty());
     }},
    {"SetrWithoutValueStillReleasesTheHeldBackValue", kThreshold, 0, 129,
     {}, threeSets,
     {"setr " + q(kThreshold + "\\f") + "\n"},
     {},
     {kSetThreshold3},
     [](GuiSV& sv, Dispatch&) { EXPECT_FALSE(sv.isValid(SV_ASPECT_UNITS)); }},
    {"AttributeAnswerLandsInThePlainAspectWhateverItsSuffix", kClassName, 0, ZolType::String,
     {{"p", 9}}, nullptr,
     {"get " + q(kClassName + "\\$") + " \"ktzTessalineKX9\"\n", "get " + q(kClassName) + " \"other\"\n"},
     concat(flagsRaised({"p"}), {"p:9", "p:9"}),
     {},
     [](GuiSV& sv, Dispatch&) {
         EXPECT_EQ("other", sv.getValue(SV_ASPECT_PLAIN).toText());
         EXPECT_EQ("", sv.getValue(SV_ASPECT_STRING).toText());
     }},
    {"PlainGetOfAStateVariableLandsInTheTextAspect", kThreshold, 0, 129,
     {{"t", 0}}, [](GuiSV& sv) { sv.getPlain(); },
     {"get " + q(kThreshold) + " \"-20.0 dB\"\n"},
     concat(flagsRaised({"t"}), {"t:0"}),
     {},
     [](GuiSV& sv, Dispatch&) { EXPECT_EQ("-20.0 dB", sv.getValue(SV_ASPECT_STRING).toText()); }},
    {"RawAnswerKeepsTheRawType", kThreshold, 0, ZolType::Long,
     {{"r", 3}}, nullptr,
     {"set " + q(kThreshold + "\\r") + " \"-12\"\n", "set " + q(kThreshold + "\\r") + " \"junk\"\n"},
     {"r:3"},
     {},
     [](GuiSV& sv, Dispatch&) {
         const ZolValue v = sv.getValue(SV_ASPECT_RAW);
         EXPECT_EQ(ZolType::Long, v.typeCode());
         EXPECT_EQ(-12.0, v.asDouble());
     }},
    {"NumberTokenThatIsNoNumberGivesZero", kThreshold, 0, 129,
     {{"u", 1}}, nullptr,
     {"set " + q(kThreshold + "\\f") + " \"-7.5 dB\"\n", "set " + q(kThreshold + "\\f") + " \"dB\"\n"},
     {"u:1", "u:1"},
     {},
     [](GuiSV& sv, Dispatch&) { expectDouble(sv, SV_ASPECT_UNITS, 0); }},
    {"UnsubAnswerClearsFlagsAndSubscription", kThreshold, 0, 129,
     {{"u", 1}}, nullptr,
     {star("subr", "-20.0 dB", "-20", "66.666667", "-20"), "unsub " + q(kThreshold + "\\*") + "\n"},
     concat(flagsRaised({"u"}), {"u:1", "u:6", "u:7"}),
     {},
     [](GuiSV& sv, Dispatch& d) {
         EXPECT_EQ(0.0, sv.getValue(SV_ASPECT_AVAILABLE).asDouble());
         sv.subscribe(SV_ASPECT_ALL, false); // no longer marked: it goes out again
         EXPECT_EQ(std::vector<std::string>{"sub " + q(kThreshold + "\\*") + "\n"}, d.link->takeQueuedCommands());
     }},
    {"ListWithCrLfLinesGivesTrimmedEntriesAndOneNotification", kSwitch, 0, 129,
     {{"l", 5}}, nullptr,
     {"lc " + q(kSwitch + "\\EN") + "\r\n", "  Off\r\n", "On\r\n", "endlc\r\n"},
     {"l:5"},
     {},
     [](GuiSV& sv, Dispatch&) {
         std::vector<std::string> entries{"untouched"};
         sv.getEnumList(entries);
         EXPECT_EQ((std::vector<std::string>{"Off", "On"}), entries);
     }},
    {"PushInsideAListIsAnEntryAndAValue", kThreshold, 0, 129,
     {{"l", 5}, {"u", 1}}, nullptr,
     {"lc " + q(kThreshold + "\\EN") + "\n", "A\n", "set " + q(kThreshold + "\\f") + " \"-6\"\n", "endlc\n"},
     {"u:1", "l:5"},
     {},
     [](GuiSV& sv, Dispatch&) {
         std::vector<std::string> entries;
         sv.getEnumList(entries);
         EXPECT_EQ((std::vector<std::string>{"A", "set " + q(kThreshold + "\\f") + " \"-6\""}), entries);
         expectDouble(sv, SV_ASPECT_UNITS, -6);
     }},
    {"ThrowingCallbackIsLoggedAndTheNextLineFollows", kThreshold, 0, 129,
     {{"!t", 0}, {"u", 1}}, nullptr,
     {"set " + q(kThreshold + "\\$") + " \"-1.0 dB\"\n", "set " + q(kThreshold + "\\f") + " \"-1\"\n"},
     {"!t:0", "u:1"},
     {},
     [](GuiSV& sv, Dispatch& d) {
         EXPECT_TRUE(d.loggedLine("EXCEPTION in deviceInputThread() : callback !t failed"));
         expectDouble(sv, SV_ASPECT_UNITS, -1);
     }},
    {"LinesThatAreNoAnswerAreIgnored", kThreshold, 0, 129,
     {{"u", 1}}, nullptr,
     {"get\n", "\n", "endlc\n", "hello " + q(kThreshold + "\\f") + " \"1\"\n",
      "set " + q(kThreshold + "\\f") + " \"12\n", // the value's quote never closes: no value
      "set \"\\\\Preset\\Compressor\\SV\\Unknown\\f\" \"1\"\n"},
     {},
     {},
     [](GuiSV& sv, Dispatch&) { EXPECT_FALSE(sv.isValid(SV_ASPECT_UNITS)); }},
};

class DispatchTable : public Dispatch, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(DispatchTable, LineToEffect)
{
    const DispatchCase& c = GetParam();
    const auto sv = handle(c.path, c.flags, c.rawType);
    for (const Listener& l : c.listeners)
        listen(sv, l.name, l.aspect);
    if (c.before)
        c.before(*sv);
    link->takeQueuedCommands();
    receive(c.lines);
    EXPECT_EQ(c.trace, trace);
    EXPECT_EQ(c.replies, replies);
    if (c.check)
        c.check(*sv, *this);
}

INSTANTIATE_TEST_SUITE_P(Lines, DispatchTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DispatchCase>& info) { return info.param.name; });

// ---- dispatch beyond single lines ----------------------------------------------

TEST_F(Dispatch, LinesOfOneHandleFollowEachOtherAcrossHandles)
{
    const auto threshold = handle(kThreshold);
    const auto ratio = handle(R"(\\Preset\Compressor\SV\Ratio)");
    listen(threshold, "t", 1);
    listen(ratio, "r", 1);
    link->receiveLine("set " + q(kThreshold + "\\f") + " \"-1\"\n");
    link->receiveLine("set \"\\\\Preset\\Compressor\\SV\\Ratio\\f\" \"2\"\n");
    link->receiveLine("set " + q(kThreshold + "\\f") + " \"-2\"\n");
    manager.poll(); // one poll takes every line that waits
    EXPECT_EQ((std::vector<std::string>{"t:1", "r:1", "t:1"}), trace);
    expectDouble(*threshold, SV_ASPECT_UNITS, -2);
}

// ---- subscriptions: our own requests, the unit's answers and its own unsubs ----

// A script of steps on one handle of the threshold: "+a1" binds a binding
// named a to aspect 1, "-a" destroys it, "drop" lets go of the handle and
// every binding (the handle is destroyed; the next "+" makes a new one), and
// every other step is a line from the unit.
struct SubscriptionCase {
    const char* name;
    int rawType;
    std::vector<std::string> steps;
    std::vector<std::string> trace;
    std::vector<std::string> sent; // every line the handles queued, in order
    bool enabled;                  // the enabled and available flags at the end
};

std::string line(const std::string& word, const std::string& suffix, const std::string& value = "")
{
    return word + " " + q(kThreshold + suffix) + (value.empty() ? "" : " " + q(value));
}

std::string starLine(const std::string& word, const std::string& text)
{
    std::string answer = star(word, text, "-20", "66.666667", "-20");
    answer.pop_back(); // the script adds the line end
    return answer;
}

const SubscriptionCase kSubscriptionCases[] = {
    // The Q of an EQ band with its value label (text), its slider and the
    // graph: the slider moving away must not dim the label and the graph.
    {"OwnUnsubOfOneFormLeavesTheOthersEnabled", ZolType::String,
     {"+a0", "+b1", line("subr", "\\$", "x"), line("subr", "\\f", "-20"), "-b", line("unsub", "\\f"),
      line("set", "\\$", "y")},
     {"a:7", "b:7", "a:6", "b:6", "a:0", "b:1", "a:0"},
     {line("sub", "\\$"), line("sub", "\\f"), line("unsub", "\\f")},
     true},
    {"OwnUnsubOfTheLastFormDisablesTheHandle", ZolType::String,
     {"+w6", "+a0", line("subr", "\\$", "x"), "-a", line("unsub", "\\$")},
     {"w:7", "a:7", "w:6", "a:6", "a:0", "w:6", "w:7"},
     {line("sub", "\\$"), line("unsub", "\\$")},
     false},
    // The unit's own unsub of one form ends the value for every binding
    // until the unit answers a new sub; that answer reaches every binding
    // of its form, also one that had the value already.
    {"UnitsOwnUnsubDisablesUntilANewSubIsAnswered", ZolType::String,
     {"+a0", "+b1", line("subr", "\\$", "x"), line("subr", "\\f", "-20"), line("unsub", "\\f"), "+c1",
      line("subr", "\\f", "-20")},
     {"a:7", "b:7", "a:6", "b:6", "a:0", "b:1", "a:6", "b:6", "a:7", "b:7", "a:7", "b:7", "c:7", "a:6", "b:6",
      "c:6", "b:1", "c:1"},
     {line("sub", "\\$"), line("sub", "\\f"), line("sub", "\\f")},
     true},
    // A binding that goes and comes back twice before the unit has answered:
    // each answer is taken for the request it answers, and the last sub holds.
    {"OwnUnsubsAndSubsAnsweredInTurnKeepTheLastSubscription", 129,
     {"+a1", starLine("subr", "-20.0 dB"), "-a", "+a1", "-a", "+a1", line("unsub", "\\*"),
      starLine("subr", "-20.0 dB"), line("unsub", "\\*"), starLine("subr", "-20.0 dB"), "-a"},
     {"a:7", "a:6", "a:1", "a:1", "a:1"},
     {line("sub", "\\*"), line("unsub", "\\*"), line("sub", "\\*"), line("unsub", "\\*"), line("sub", "\\*"),
      line("unsub", "\\*")},
     true},
    // Unbinding and binding again at once (a refresh, the mini meters coming
    // back) sends "unsub" then "sub", answered in turn: the "unsub" answer
    // belongs to the old subscription and must not cancel the new one, or the
    // next unbind would never send "unsub" and the unit would push for ever.
    // An "unsub" the unit sends on its own still ends the subscription: a new
    // binding asks the unit again.
    {"UnsubAnswerOvertakenByANewSubKeepsTheNewSubscription", 129,
     {"+a1", starLine("subr", "-20.0 dB"), "-a", "+a1", line("unsub", "\\*"), starLine("subr", "-20.0 dB"), "-a",
      "+a1", line("unsub", "\\*"), starLine("subr", "-20.0 dB"), line("unsub", "\\*"), "+b1"},
     {"a:7", "a:6", "a:1", "a:1", "a:1", "a:6", "a:7"},
     {line("sub", "\\*"), line("unsub", "\\*"), line("sub", "\\*"), line("unsub", "\\*"), line("sub", "\\*"),
      line("sub", "\\*")},
     false},
    // The unit leaves an unsub of ours unanswered: its own later "unsub" is
    // not taken for that missing answer.
    {"UnansweredUnsubDoesNotSwallowTheUnitsOwnLaterUnsub", 129,
     {"+a1", starLine("subr", "-20.0 dB"), "-a", "+a1", starLine("subr", "-20.0 dB"), line("unsub", "\\*"), "+b1"},
     {"a:7", "a:6", "a:1", "a:1", "a:6", "a:7"},
     {line("sub", "\\*"), line("unsub", "\\*"), line("sub", "\\*"), line("sub", "\\*")},
     false},
    // A screen's handle goes and the next screen binds the same value anew
    // before the unit has answered the old handle's unsub.
    {"AnswerToAGoneHandlesUnsubIsNotTakenByTheNextHandle", 129,
     {"+a1", starLine("subr", "-20.0 dB"), "drop", "+b1", line("unsub", "\\*"), starLine("subr", "-20.0 dB"), "-b"},
     {"a:7", "a:6", "a:1", "b:7", "b:6", "b:1"},
     {line("sub", "\\*"), line("unsub", "\\*"), line("sub", "\\*"), line("unsub", "\\*")},
     true},
    // A label moved to a value the unit had ended: the combined answer to its
    // sub carries the text the handle still holds, and the label must hear it.
    {"SubAnswerWithTheTextHeldReachesALabelMovedThere", 129,
     {"+a0", starLine("subr", "-20.0 dB"), line("unsub", "\\*"), "+b0", starLine("subr", "-20.0 dB")},
     {"a:7", "a:6", "a:0", "a:6", "a:7", "a:7", "b:7", "a:6", "b:6", "a:0", "b:0"},
     {line("sub", "\\*"), line("sub", "\\*")},
     true},
};

void PrintTo(const SubscriptionCase& c, std::ostream* os)
{
    *os << c.name;
}

class SubscriptionScript : public Dispatch, public ::testing::WithParamInterface<SubscriptionCase> {};

TEST_P(SubscriptionScript, StepsToFlagsCallbacksAndLines)
{
    const SubscriptionCase& c = GetParam();
    std::shared_ptr<GuiSV> sv;
    std::vector<std::pair<std::string, std::unique_ptr<GuiSVCallback>>> named;
    std::vector<std::string> sent;
    for (const std::string& step : c.steps) {
        if (step[0] == '+') {
            if (sv == nullptr)
                sv = handle(kThreshold, 0, c.rawType);
            auto binding = std::make_unique<GuiSVCallback>();
            const std::string name = step.substr(1, 1);
            binding->bind(sv, [this, name](const GuiSV&, SV_ASPECT_TYPE reported) {
                trace.push_back(name + ":" + std::to_string(reported));
            });
            binding->subscribe(static_cast<SV_ASPECT_TYPE>(std::stoi(step.substr(2))));
            named.emplace_back(name, std::move(binding));
        } else if (step[0] == '-') {
            const auto gone = [&](const auto& b) { return b.first == step.substr(1); };
            named.erase(std::find_if(named.begin(), named.end(), gone));
        } else if (step == "drop") {
            named.clear();
            sv.reset();
        } else {
            receive({step + "\n"});
        }
        for (std::string& text : concat(std::exchange(replies, {}), link->takeQueuedCommands()))
            sent.push_back(text.substr(0, text.size() - 1));
    }
    EXPECT_EQ(c.trace, trace);
    EXPECT_EQ(c.sent, sent);
    ASSERT_NE(nullptr, sv);
    EXPECT_EQ(c.enabled ? 1.0 : 0.0, sv->getValue(SV_ASPECT_ENABLED).asDouble());
    EXPECT_EQ(c.enabled ? 1.0 : 0.0, sv->getValue(SV_ASPECT_AVAILABLE).asDouble());
}

INSTANTIATE_TEST_SUITE_P(Scripts, SubscriptionScript, ::testing::ValuesIn(kSubscriptionCases),
                         [](const ::testing::TestParamInfo<SubscriptionCase>& info) { return info.param.name; });

// A unit that answers none of our requests: what waits stays bounded, the
// oldest request given up first. An unsub of ours pushed out that way no
// longer takes the unit's own "unsub" for its answer.
TEST(SubscriptionRequests, AtMostTheCapacityWaitsAndTheOldestIsGivenUpFirst)
{
    SubscriptionRequests requests;
    requests.sent(false);
    for (unsigned i = 0; i < 3 * SubscriptionRequests::kCapacity; ++i)
        requests.sent(true);
    EXPECT_FALSE(requests.takeUnsubAnswer());
    unsigned waiting = 0;
    for (; !requests.empty() && waiting <= SubscriptionRequests::kCapacity; ++waiting)
        requests.takeSubAnswer();
    EXPECT_EQ(SubscriptionRequests::kCapacity, waiting);
}

TEST_F(Dispatch, AnswerForADestroyedHandleChangesNothing)
{
    handle(kThreshold, SV_FLAG_POLL); // made and dropped at once
    receive({"set " + q(kThreshold + "\\f") + " \"-1\"\n"});
    // A new request gets a new handle, with its own flags.
    const auto fresh = handle(kThreshold, 0);
    EXPECT_EQ(0, fresh->flags());
    EXPECT_FALSE(fresh->isValid(SV_ASPECT_UNITS));
}

TEST_F(Dispatch, CallbackRemovedDuringTheWalkIsNotCalled)
{
    const auto sv = handle(kThreshold);
    auto second = std::make_unique<GuiSVCallback>();
    // The first callback destroys the second binding, as a screen closing in
    // a callback would; the walk must not call into it afterwards.
    GuiSVCallback first;
    first.bind(sv, [&](const GuiSV&, SV_ASPECT_TYPE) {
        trace.push_back("first");
        second.reset();
    });
    first.subscribe(SV_ASPECT_UNITS);
    second->bind(sv, [this](const GuiSV&, SV_ASPECT_TYPE) { trace.push_back("second"); });
    second->subscribe(SV_ASPECT_UNITS);
    receive({"set " + q(kThreshold + "\\f") + " \"-1\"\n"});
    EXPECT_EQ(std::vector<std::string>{"first"}, trace);
    EXPECT_EQ(nullptr, second);
}

TEST_F(Dispatch, CallbackAddedDuringTheWalkWaitsForTheNextValue)
{
    const auto sv = handle(kThreshold);
    GuiSVCallback late;
    GuiSVCallback first;
    first.bind(sv, [&](const GuiSV&, SV_ASPECT_TYPE) {
        trace.push_back("first");
        if (late.source() == nullptr) {
            late.bind(sv, [this](const GuiSV&, SV_ASPECT_TYPE) { trace.push_back("late"); });
            late.subscribe(SV_ASPECT_UNITS);
        }
    });
    first.subscribe(SV_ASPECT_UNITS);
    receive({"set " + q(kThreshold + "\\f") + " \"-1\"\n", "set " + q(kThreshold + "\\f") + " \"-2\"\n"});
    EXPECT_EQ((std::vector<std::string>{"first", "first", "late"}), trace);
}

TEST_F(Dispatch, ListOpenedWhileAnotherIsOpenAbandonsTheOlderOne)
{
    const auto first = handle(kSwitch);
    const auto second = handle(kThreshold);
    listen(first, "first", 5);
    listen(second, "second", 5);
    receiveOffOnList();
    trace.clear();
    receive({"lc " + q(kSwitch + "\\EN") + "\n", "Auto\n", "lc " + q(kThreshold + "\\EN") + "\n", "x\n", "endlc\n"});
    // The older list never ends: its handle keeps its last complete list.
    EXPECT_EQ((std::vector<std::string>{"Off", "On"}), enumEntries(first));
    EXPECT_EQ(std::vector<std::string>{"x"}, enumEntries(second));
    EXPECT_EQ(std::vector<std::string>{"second:5"}, trace);
}

// A list whose "endlc" never comes would take every later line as an entry.
TEST_F(Dispatch, ListPastItsBoundIsDroppedAndTheLastCompleteOneStays)
{
    const auto onOff = handle(kSwitch);
    const auto threshold = handle(kThreshold);
    listen(onOff, "l", 5);
    listen(threshold, "u", 1);
    receiveOffOnList();
    trace.clear();
    const std::string push = "set " + q(kThreshold + "\\f") + " \"-";
    struct Bound {
        const char* name;
        std::string entry;
        std::size_t count; // entries that still fit
    };
    const Bound bounds[] = {
        {"entries", "x", CrossroadsConsoleDevice::kMaxEnumEntries},
        {"bytes", std::string(1000, 'y'), CrossroadsConsoleDevice::kMaxEnumBytes / 1000},
    };
    for (const Bound& bound : bounds) {
        SCOPED_TRACE(bound.name);
        logged.clear();
        link->receiveLine("lc " + q(kSwitch + "\\EN") + "\n");
        for (std::size_t i = 0; i < bound.count; ++i)
            link->receiveLine(bound.entry + "\n");
        while (link->queuedReplies() > 0)
            manager.poll();
        EXPECT_FALSE(loggedLine("Enumeration list too long; dropped, the last complete list stays\n"));
        // One more line ends it; what follows is dispatched as ever, and a
        // late "endlc" closes nothing.
        receive({bound.entry + "\n", push + "1\"\n", "endlc\n"});
        EXPECT_TRUE(loggedLine("Enumeration list too long; dropped, the last complete list stays\n"));
        EXPECT_EQ((std::vector<std::string>{"Off", "On"}), enumEntries(onOff));
        expectDouble(*threshold, SV_ASPECT_UNITS, -1);
        EXPECT_EQ(std::vector<std::string>{"u:1"}, trace);
        receive({push + "2\"\n"}); // changes back and forth, to be heard each round
        trace.clear();
    }
    // A list within its bound still replaces the old one.
    receive({"lc " + q(kSwitch + "\\EN") + "\n", "Auto\n", "endlc\n"});
    EXPECT_EQ(std::vector<std::string>{"Auto"}, enumEntries(onOff));
    EXPECT_EQ(std::vector<std::string>{"l:5"}, trace);
}

// A unit that sends faster than the frames dispatch: each poll takes a
// frame's share, in order, and the rest waits.
TEST_F(Dispatch, OnePollDispatchesAtMostItsShareInOrder)
{
    const auto threshold = handle(kThreshold);
    std::vector<int> heard;
    GuiSVCallback binding;
    binding.bind(threshold, [&](const GuiSV& sv, SV_ASPECT_TYPE) {
        heard.push_back(static_cast<int>(sv.getValue(SV_ASPECT_UNITS).asDouble()));
    });
    binding.subscribe(SV_ASPECT_UNITS);
    const std::size_t share = CrossroadsConsoleDevice::kMaxLinesPerPoll;
    const std::size_t total = 2 * share + share / 2;
    for (std::size_t i = 0; i < total; ++i)
        ASSERT_TRUE(link->receiveLine("set " + q(kThreshold + "\\f") + " \"" + std::to_string(i) + "\"\n"));
    std::vector<std::size_t> perPoll;
    while (heard.size() < total && perPoll.size() < 10) {
        const std::size_t before = heard.size();
        manager.poll();
        perPoll.push_back(heard.size() - before);
    }
    EXPECT_EQ((std::vector<std::size_t>{share, share, share / 2}), perPoll);
    for (std::size_t i = 0; i < heard.size(); ++i)
        ASSERT_EQ(static_cast<int>(i), heard[i]);
    EXPECT_EQ(0u, link->queuedReplies());
}

// Lines long enough to take a frame: a poll stops at its share of
// characters, whatever the count of lines, and always takes at least one.
TEST_F(Dispatch, OnePollDispatchesAtMostItsShareOfCharacters)
{
    handle(kThreshold);
    const std::size_t share = CrossroadsConsoleDevice::kMaxBytesPerPoll;
    struct Case {
        std::size_t length; // line feed included
        std::size_t perPoll;
    };
    for (const Case c : {Case{16u << 10, 8}, Case{40u << 10, 3}, Case{64u << 10, 2}}) {
        SCOPED_TRACE(c.length);
        const std::string head = "set " + q(kThreshold + "\\$") + " \"";
        const std::string line = head + std::string(c.length - head.size() - 2, 'x') + "\"\n";
        ASSERT_EQ(c.length, line.size());
        const std::size_t total = 3 * c.perPoll + 1;
        for (std::size_t i = 0; i < total; ++i)
            ASSERT_TRUE(link->receiveLine(line));
        std::vector<std::size_t> perPoll;
        while (link->queuedReplies() > 0 && perPoll.size() < 10) {
            const std::size_t before = link->queuedReplies();
            manager.poll();
            perPoll.push_back(before - link->queuedReplies());
            EXPECT_LE(perPoll.back() * c.length, std::max(share, c.length));
        }
        EXPECT_EQ((std::vector<std::size_t>{c.perPoll, c.perPoll, c.perPoll, 1}), perPoll);
    }
}

// What the link's queues keep once they have drained, after bursts and
// steady traffic of short and long lines: a slot keeps a buffer only of an
// ordinary line's size, a few lines waiting at a time use a few slots, and a
// ring a burst grew goes. Both queues, each drained as it is in use: the
// input queue by the frames' polls, the output queue line by line.
TEST_F(Dispatch, DrainedQueuesKeepLittleAfterBurstsAndSteadyTraffic)
{
    struct Traffic {
        const char* name;
        std::size_t burst;  // lines queued at once, then drained
        std::size_t steady; // then lines passing one to eight at a time
    };
    const Traffic traffics[] = {
        {"burst within the kept ring", 1000, 0},
        {"burst beyond the kept ring", 1500, 0},
        {"steady after a burst", 1000, 4000},
        {"steady", 0, 4000},
    };
    const std::string other = R"(\\Preset\Compressor\SV\Attack)"; // no handle: dispatch only takes it out
    int unit = 0;
    for (const std::size_t length : {std::size_t{50}, std::size_t{3000}, std::size_t{4096}}) {
        for (const Traffic& traffic : traffics) {
            SCOPED_TRACE(std::to_string(length) + " bytes, " + traffic.name);
            // A link of its own, with queues that have seen nothing else.
            const std::string node = "10.0.1." + std::to_string(++unit);
            const auto sv = manager.connectSV(kx9test::onNode(node, kThreshold), 0, 129);
            const std::shared_ptr<kx9test::OfflineDevice> link = manager.device(node);
            const std::string head = "set " + q(other + "\\$") + " \"";
            const std::string line = head + std::string(length - head.size() - 2, 'x') + "\"\n";
            ASSERT_EQ(length, line.size());

            const auto input = [&](std::size_t count) {
                for (std::size_t i = 0; i < count; ++i)
                    ASSERT_TRUE(link->receiveLine(line));
                while (link->queuedReplies() > 0)
                    manager.poll();
            };
            input(traffic.burst);
            for (std::size_t passed = 0; passed < traffic.steady; passed += passed % 8 + 1)
                input(passed % 8 + 1);
            const std::size_t inputHeld = link->inputQueueHeldBytes();
            EXPECT_LE(inputHeld, LineQueue::kMaxIdleBytes);

            const auto output = [&](std::size_t count) {
                for (std::size_t i = 0; i < count; ++i)
                    link->enqueueCommand(line);
                ASSERT_EQ(count, link->takeQueuedCommands().size());
            };
            output(traffic.burst);
            for (std::size_t passed = 0; passed < traffic.steady; passed += passed % 8 + 1)
                output(passed % 8 + 1);
            const std::size_t outputHeld = link->outputQueueHeldBytes();
            EXPECT_LE(outputHeld, LineQueue::kMaxIdleBytes);

            const std::string key = std::to_string(length) + "_" + std::to_string(traffic.burst) + "_" +
                                    std::to_string(traffic.steady);
            RecordProperty("input_held_" + key, std::to_string(inputHeld));
            RecordProperty("output_held_" + key, std::to_string(outputHeld));
        }
    }
}

// Past its bound the input queue takes no more: the input thread then drops
// the connection (see the tests against the simulated unit).
TEST_F(Dispatch, InputQueueRefusesLinesPastItsBound)
{
    handle(kThreshold);
    const std::string line = "set " + q(kThreshold + "\\f") + " \"1\"\n";
    std::size_t taken = 0;
    while (taken <= CrossroadsConsoleDevice::kMaxQueuedLines && link->receiveLine(line))
        ++taken;
    EXPECT_EQ(std::min(CrossroadsConsoleDevice::kMaxQueuedLines, CrossroadsConsoleDevice::kMaxQueuedBytes / line.size()),
              taken);
    EXPECT_EQ(taken, link->queuedReplies());
    const std::size_t held = link->inputQueueHeldBytes();
    EXPECT_GE(held, taken * line.size());
    // Once dispatched, the queue gives its memory back.
    while (link->queuedReplies() > 0)
        manager.poll();
    EXPECT_LT(link->inputQueueHeldBytes(), 64u << 10) << "held " << held << " during the burst";
}

TEST_F(Dispatch, DuplicateAsyncGetIsQueuedOnceAndReported)
{
    const auto a = handle(kThreshold);
    const auto b = handle(kThreshold); // the same handle
    ASSERT_EQ(a, b);
    a->asyncGet(SV_ASPECT_PERCENT);
    a->asyncGet(SV_ASPECT_PERCENT); // marked in flight: not even tried
    link->enqueueUniqueCommand("asyncget " + q(kThreshold + "\\%") + "\n");
    EXPECT_EQ(std::vector<std::string>{"asyncget " + q(kThreshold + "\\%") + "\n"}, link->takeQueuedCommands());
    EXPECT_TRUE(loggedLine("ASYNCGET duplication!"));
    // Without the poll flag the mark stays after the answer.
    receive({"get " + q(kThreshold + "\\%") + " \"1\"\n"});
    a->asyncGet(SV_ASPECT_PERCENT);
    EXPECT_TRUE(link->takeQueuedCommands().empty());
}

} // namespace
