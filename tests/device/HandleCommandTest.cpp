// What each handle operation queues for the unit, and the marks that keep the
// traffic low: one subscription per aspect, one set in flight with the newest
// later value held back, one outstanding asyncget, at most one per frame in a
// poll chain; and how a handle serves bindings that asked for other flags
// than those it was made with.

#include "tests/device/OfflineLink.h"

#include "device/AC2Exception.h"
#include "device/CrossroadsConsoleGuiSV.h"
#include "device/GuiSVCallback.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace Crossroads;
using AC2::ZolType;
using AC2::ZolValue;

namespace {

const std::string kNode = "10.0.0.9";
const std::string kPath = R"(\\Preset\Compressor\SV\Threshold)";
const std::string kAttribute = R"(\\Node\AT\Software_Version)";

std::string cmd(const std::string& word, const std::string& suffix, const std::string& value = std::string())
{
    std::string line = word + " \"" + kPath + suffix + "\"";
    if (!value.empty())
        line += " \"" + value + "\"";
    return line + "\n";
}

using Lines = std::vector<std::string>;

class Handle : public ::testing::Test {
protected:
    std::shared_ptr<GuiSV> connect(int flags = 0, int rawType = 129, const std::string& path = kPath)
    {
        auto sv = manager.connectSV(kx9test::onNode(kNode, path), flags, rawType);
        link = manager.device(kNode);
        return sv;
    }
    Lines sent() { return link->takeQueuedCommands(); }

    // A binding that asked for the handle with the handle's own flags, or with `requestFlags`.
    GuiSVCallback& listen(const std::shared_ptr<GuiSV>& sv, int aspect, std::optional<int> requestFlags = {})
    {
        bindings.push_back(std::make_unique<GuiSVCallback>());
        const SVCallback callback = [this](const GuiSV&, SV_ASPECT_TYPE a) { heard.push_back(a); };
        if (requestFlags)
            bindings.back()->bind(sv, callback, *requestFlags);
        else
            bindings.back()->bind(sv, callback);
        bindings.back()->subscribe(static_cast<SV_ASPECT_TYPE>(aspect));
        return *bindings.back();
    }
    // The unit's lines, dispatched by one frame's poll.
    void frame(const Lines& lines = {})
    {
        for (const std::string& line : lines)
            link->receiveLine(line);
        manager.poll();
    }

    kx9test::OfflineManager manager;
    std::shared_ptr<kx9test::OfflineDevice> link;
    std::vector<std::unique_ptr<GuiSVCallback>> bindings;
    std::vector<int> heard;
};

struct OperationCase {
    const char* name;
    std::function<void(GuiSV&)> operation;
    Lines lines;
};

const OperationCase kOperations[] = {
    {"GetText", [](GuiSV& sv) { sv.get(SV_ASPECT_STRING); }, {cmd("get", "\\$")}},
    {"GetUnits", [](GuiSV& sv) { sv.get(SV_ASPECT_UNITS); }, {cmd("get", "\\f")}},
    {"GetPercent", [](GuiSV& sv) { sv.get(SV_ASPECT_PERCENT); }, {cmd("get", "\\%")}},
    {"GetRaw", [](GuiSV& sv) { sv.get(SV_ASPECT_RAW); }, {cmd("get", "\\r")}},
    {"GetAll", [](GuiSV& sv) { sv.get(SV_ASPECT_ALL); }, {cmd("get", "\\*")}},
    {"GetEnumAsksForTheList", [](GuiSV& sv) { sv.get(SV_ASPECT_ENUM); }, {cmd("lc", "\\EN")}},
    {"GetEnabled", [](GuiSV& sv) { sv.get(SV_ASPECT_ENABLED); }, {cmd("get", "\\Enabled")}},
    {"GetAvailableAsksForEnabled", [](GuiSV& sv) { sv.get(SV_ASPECT_AVAILABLE); }, {cmd("get", "\\Enabled")}},
    {"GetStep", [](GuiSV& sv) { sv.get(SV_ASPECT_STEP); }, {cmd("get", "\\step")}},
    {"GetPlainAspectUsesText", [](GuiSV& sv) { sv.get(SV_ASPECT_PLAIN); }, {cmd("get", "\\$")}},
    {"AspectAboveNineUsesText", [](GuiSV& sv) { sv.get(static_cast<SV_ASPECT_TYPE>(12)); }, {cmd("get", "\\$")}},
    {"RepeatedGetsAreAllSent", [](GuiSV& sv) { sv.get(SV_ASPECT_UNITS); sv.get(SV_ASPECT_UNITS); },
     {cmd("get", "\\f"), cmd("get", "\\f")}},
    {"AsyncGetOncePerAspect",
     [](GuiSV& sv) {
         sv.asyncGet(SV_ASPECT_PERCENT);
         sv.asyncGet(SV_ASPECT_PERCENT);
         sv.asyncGet(SV_ASPECT_ENUM);
     },
     {cmd("asyncget", "\\%"), cmd("asyncget", "\\EN")}},
    {"SetSendsTheTextForm", [](GuiSV& sv) { sv.set(SV_ASPECT_UNITS, ZolValue(-12.25)); }, {cmd("set", "\\f", "-12.25")}},
    {"SetOfTextAspect", [](GuiSV& sv) { sv.set(SV_ASPECT_STRING, ZolValue(std::string("-3.0 dB"))); },
     {cmd("set", "\\$", "-3.0 dB")}},
    {"ThreeQuickSetsSendOnlyTheFirst",
     [](GuiSV& sv) {
         sv.set(SV_ASPECT_PERCENT, ZolValue(10.0));
         sv.set(SV_ASPECT_PERCENT, ZolValue(20.0));
         sv.set(SV_ASPECT_PERCENT, ZolValue(30.0));
         sv.set(SV_ASPECT_UNITS, ZolValue(1)); // another aspect has its own flight
     },
     {cmd("set", "\\%", "10"), cmd("set", "\\f", "1")}},
    {"BumpIsNeverHeldBack", [](GuiSV& sv) { sv.bump(SV_ASPECT_STEP, ZolValue(1)); sv.bump(SV_ASPECT_STEP, ZolValue(-1)); },
     {cmd("bump", "\\step", "1"), cmd("bump", "\\step", "-1")}},
    {"GetPlainHasNoSuffixAndIsUnique", [](GuiSV& sv) { sv.getPlain(); sv.getPlain(); }, {cmd("get", "")}},
    {"LockAndUnlock", [](GuiSV& sv) { sv.lock(); sv.unlock(); }, {cmd("lock", ""), cmd("unlock", "")}},
    {"SubscribeEachAspectOnce",
     [](GuiSV& sv) {
         for (int aspect = 0; aspect <= 9; ++aspect) {
             sv.subscribe(static_cast<SV_ASPECT_TYPE>(aspect), false);
             sv.subscribe(static_cast<SV_ASPECT_TYPE>(aspect), false);
         }
     },
     {cmd("sub", "\\$"), cmd("sub", "\\f"), cmd("sub", "\\%"), cmd("sub", "\\r"), cmd("sub", "\\*"), cmd("lc", "\\EN"),
      cmd("sub", "\\$")}},
    {"ForcedSubscribeGoesOutAgain", [](GuiSV& sv) { sv.subscribe(SV_ASPECT_ALL, false); sv.subscribe(SV_ASPECT_ALL, true); },
     {cmd("sub", "\\*"), cmd("sub", "\\*")}},
    {"UnsubscribeOnlyWhatIsSubscribed",
     [](GuiSV& sv) {
         sv.unsubscribe(SV_ASPECT_UNITS, false);
         sv.subscribe(SV_ASPECT_UNITS, false);
         sv.subscribe(SV_ASPECT_ENUM, false);
         sv.unsubscribe(SV_ASPECT_UNITS, false);
         sv.unsubscribe(SV_ASPECT_ENUM, false); // lists have no unsubscription
         sv.unsubscribe(SV_ASPECT_STEP, true);
     },
     {cmd("sub", "\\f"), cmd("lc", "\\EN"), cmd("unsub", "\\f")}},
    {"ResubscribeWithoutCallbacksStillSubscribesAll", [](GuiSV& sv) { sv.resubscribe(); }, {cmd("sub", "\\*")}},
};

class Operations : public Handle, public ::testing::WithParamInterface<OperationCase> {};

TEST_P(Operations, QueueTheirLines)
{
    const auto sv = connect();
    GetParam().operation(*sv);
    EXPECT_EQ(GetParam().lines, sent());
}

INSTANTIATE_TEST_SUITE_P(Handle, Operations, ::testing::ValuesIn(kOperations),
                         [](const ::testing::TestParamInfo<OperationCase>& info) { return info.param.name; });

TEST_F(Handle, FreshHandleState)
{
    const auto sv = connect();
    EXPECT_EQ(ZolType::ULong64, sv->rawType());
    const std::pair<int, ZolType::Code> initial[] = {
        {SV_ASPECT_STRING, ZolType::String}, {SV_ASPECT_UNITS, ZolType::Float64}, {SV_ASPECT_PERCENT, ZolType::UByte},
        {SV_ASPECT_RAW, ZolType::ULong64},   {SV_ASPECT_ALL, ZolType::ULong64},   {SV_ASPECT_ENUM, ZolType::ULong64},
        {SV_ASPECT_ENABLED, ZolType::UByte}, {SV_ASPECT_AVAILABLE, ZolType::UByte}, {SV_ASPECT_PLAIN, ZolType::String},
    };
    for (const auto& [aspect, type] : initial) {
        EXPECT_EQ(type, sv->getValue(static_cast<SV_ASPECT_TYPE>(aspect)).typeCode()) << aspect;
        EXPECT_FALSE(sv->isValid(static_cast<SV_ASPECT_TYPE>(aspect))) << aspect;
    }
    EXPECT_EQ("\\\\Preset\\Compressor\\SV\\Threshold", static_cast<CrossroadsConsoleGuiSV&>(*sv).pathText());
    EXPECT_TRUE(sent().empty());
}

TEST_F(Handle, OneHandlePerPathWithTheFirstFlagsAndTheLatestRawType)
{
    const auto first = connect(SV_FLAG_POLL, ZolType::Float32);
    const auto second = connect(0, 129);
    EXPECT_EQ(first, second);
    EXPECT_EQ(SV_FLAG_POLL, second->flags());
    EXPECT_EQ(ZolType::Float32, second->rawType());
    connect(0, ZolType::String);
    EXPECT_EQ(ZolType::String, first->rawType());
    EXPECT_THROW(connect(0, 50), AC2::ZolValueTypeException);
}

TEST_F(Handle, CallbacksShareOneSubscriptionOfAllOnNumericHandles)
{
    const auto sv = connect();
    auto& units = listen(sv, SV_ASPECT_UNITS);
    units.subscribe(SV_ASPECT_UNITS); // the same registration again
    EXPECT_EQ(Lines{cmd("sub", "\\*")}, sent());
    auto& percent = listen(sv, SV_ASPECT_PERCENT);
    EXPECT_TRUE(sent().empty());
    units.unsubscribe(SV_ASPECT_UNITS);
    EXPECT_TRUE(sent().empty());
    percent.unsubscribe(SV_ASPECT_PERCENT);
    EXPECT_EQ(Lines{cmd("unsub", "\\*")}, sent());
}

TEST_F(Handle, TextHandleSubscribesEachAspectAndUnsubscribesThemOneByOne)
{
    const auto sv = connect(0, ZolType::String);
    listen(sv, SV_ASPECT_STRING);
    listen(sv, SV_ASPECT_ENABLED);
    EXPECT_EQ(Lines{cmd("sub", "\\$")}, sent());
    sv->subscribe(SV_ASPECT_UNITS, false);
    sent();
    EXPECT_TRUE(sv->unsubscribeAll());
    EXPECT_EQ((Lines{cmd("unsub", "\\$"), cmd("unsub", "\\f")}), sent());
    sv->resubscribe(); // each aspect that has a callback
    EXPECT_EQ(Lines{cmd("sub", "\\$")}, sent());
}

TEST_F(Handle, EnumCallbackOnNumericHandleAsksForTheListAndResubscribesIt)
{
    const auto sv = connect();
    listen(sv, SV_ASPECT_ENUM);
    EXPECT_EQ(Lines{cmd("lc", "\\EN")}, sent());
    sv->resubscribe();
    EXPECT_EQ((Lines{cmd("sub", "\\*"), cmd("lc", "\\EN")}), sent());
}

TEST_F(Handle, PollHandleQueuesNothingUnlessPollingOnSubscribe)
{
    const auto quiet = connect(SV_FLAG_POLL);
    listen(quiet, SV_ASPECT_PERCENT);
    EXPECT_TRUE(sent().empty());
    quiet->unsubscribeAll(); // never an unsub in poll mode
    EXPECT_TRUE(sent().empty());

    const auto polled = connect(SV_FLAG_POLL | SV_FLAG_POLL_ON_SUBSCRIBE, 129, R"(\\Preset\InputMeters\SV\LeftInput)");
    listen(polled, SV_ASPECT_PERCENT);
    listen(polled, SV_ASPECT_PERCENT);
    EXPECT_EQ(Lines{"asyncget \"\\\\Preset\\InputMeters\\SV\\LeftInput\\%\"\n"}, sent());
}

// A handle keeps the flags of the binding that made it; each later binding is
// still served as its own flags ask: polled after every answer while one
// that subscribes or polls on subscribing listens, nothing more for one that
// asks for each reading itself, nor on a handle whose subscription of all
// serves every representation.
TEST_F(Handle, EachRegistrationIsServedAsItsBindingAsked)
{
    constexpr int kManual = SV_FLAG_POLL;
    constexpr int kChained = SV_FLAG_POLL | SV_FLAG_POLL_ON_SUBSCRIBE;
    struct Case {
        const char* name;
        int first; // the flags that made the handle, with a registration for the units
        int later; // a later binding's flags and aspect
        int laterAspect;
        bool chained; // the later aspect is asked for on subscribing and after every answer
    };
    const Case cases[] = {
        {"ChainedPercentOnAManualHandle", kManual, kChained, SV_ASPECT_PERCENT, true},
        {"SubscribedTextOnAManualHandle", kManual, 0, SV_ASPECT_STRING, true},
        {"ChainedUnitsBesideManualUnits", kManual, kChained, SV_ASPECT_UNITS, true},
        {"ManualPercentOnAManualHandle", kManual, kManual, SV_ASPECT_PERCENT, false},
        {"ManualPercentOnAChainedHandle", kChained, kManual, SV_ASPECT_PERCENT, true},
        {"ChainedPercentOnASubscribedHandle", 0, kChained, SV_ASPECT_PERCENT, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = R"(\\Preset\InputMeters\SV\Meter)" + std::to_string(++n);
        const auto line = [&path](const std::string& word, int aspect, const std::string& value = std::string()) {
            const char* const suffixes[] = {"\\$", "\\f", "\\%"};
            return word + " \"" + path + suffixes[aspect] + "\"" + (value.empty() ? "" : " \"" + value + "\"") + "\n";
        };
        const auto sv = connect(c.first, 129, path);
        listen(sv, SV_ASPECT_UNITS);
        sent();
        auto& later = listen(sv, c.laterAspect, c.later);
        const Lines asked = c.chained ? Lines{line("asyncget", c.laterAspect)} : Lines{};
        EXPECT_EQ(asked, sent());
        frame({line("get", c.laterAspect, "-20")});
        EXPECT_EQ(asked, sent());

        // Gone: the answer on its way asks nothing, while the first binding stays.
        later.unsubscribe(static_cast<SV_ASPECT_TYPE>(c.laterAspect));
        frame({line("get", c.laterAspect, "-21")});
        frame();
        EXPECT_TRUE(sent().empty());
        EXPECT_EQ(c.first, sv->flags()); // the handle's own stay as they were
    }
}

// One reading of an aspect in flight, and a poll chain asks again at most
// once per frame of the manager's poll: an answer dispatched in the frame of
// the last request (the link turned round while the frame still dispatched)
// asks at the start of the next frame.
TEST_F(Handle, APollChainAsksAtMostOncePerFrame)
{
    std::shared_ptr<GuiSV> sv = connect(SV_FLAG_POLL | SV_FLAG_POLL_ON_SUBSCRIBE);
    auto& meter = listen(sv, SV_ASPECT_PERCENT);
    EXPECT_EQ(Lines{cmd("asyncget", "\\%")}, sent());
    frame({cmd("get", "\\%", "50"), cmd("get", "\\%", "51")});
    EXPECT_EQ(Lines{cmd("asyncget", "\\%")}, sent());
    frame();
    EXPECT_EQ(Lines{cmd("asyncget", "\\%")}, sent());
    frame();
    EXPECT_TRUE(sent().empty()); // one on its way
    EXPECT_EQ(51.0, sv->getValue(SV_ASPECT_PERCENT).asDouble());

    // A chain waiting for the next frame ends with its binding, or its handle.
    frame({cmd("get", "\\%", "52"), cmd("get", "\\%", "53")});
    sent();
    meter.unsubscribe(SV_ASPECT_PERCENT);
    frame();
    EXPECT_TRUE(sent().empty());
    meter.subscribe(SV_ASPECT_PERCENT);
    EXPECT_EQ(Lines{cmd("asyncget", "\\%")}, sent());
    frame({cmd("get", "\\%", "54"), cmd("get", "\\%", "55")});
    sent();
    const std::weak_ptr<GuiSV> weak = sv;
    bindings.clear();
    sv.reset();
    ASSERT_TRUE(weak.expired());
    frame();
    EXPECT_TRUE(sent().empty());
}

// A binding that goes and comes back (a refresh) while a reading is on its
// way asks for none more: its answer keeps the one chain going.
TEST_F(Handle, AReadingOnItsWayIsNotAskedForAgainWhenItsBindingComesBack)
{
    const auto sv = connect(SV_FLAG_POLL | SV_FLAG_POLL_ON_SUBSCRIBE);
    auto& meter = listen(sv, SV_ASPECT_PERCENT);
    EXPECT_EQ(Lines{cmd("asyncget", "\\%")}, sent());
    meter.unsubscribe(SV_ASPECT_PERCENT);
    meter.subscribe(SV_ASPECT_PERCENT);
    EXPECT_TRUE(sent().empty());
    frame({cmd("get", "\\%", "50")});
    EXPECT_EQ(Lines{cmd("asyncget", "\\%")}, sent());

    // Gone while a reading is on its way: its answer asks nothing, and the
    // binding that comes back later asks at once.
    meter.unsubscribe(SV_ASPECT_PERCENT);
    frame({cmd("get", "\\%", "51")});
    EXPECT_TRUE(sent().empty());
    meter.subscribe(SV_ASPECT_PERCENT);
    EXPECT_EQ(Lines{cmd("asyncget", "\\%")}, sent());
}

TEST_F(Handle, FlagChangesReachEveryCallback)
{
    const auto sv = connect();
    listen(sv, SV_ASPECT_UNITS);
    listen(sv, SV_ASPECT_STRING);
    auto& console = static_cast<CrossroadsConsoleGuiSV&>(*sv);
    const std::lock_guard<std::recursive_mutex> lock(manager.mutex());
    console.setEnabledFlag(true);
    console.setEnabledFlag(true);
    console.setAvailableFlag(true);
    EXPECT_EQ((std::vector<int>{6, 6, 7, 7}), heard);
}

TEST_F(Handle, ResetForgetsMarksButKeepsValues)
{
    const auto sv = connect();
    listen(sv, SV_ASPECT_UNITS);
    sent();
    link->receiveLine("subr \"" + kPath + "\\*\" \"-20.0 dB\" \"-20\" \"66.7\" \"-20\"\n");
    manager.poll();
    sv->set(SV_ASPECT_UNITS, ZolValue(-10.0));
    sv->set(SV_ASPECT_UNITS, ZolValue(-11.0));
    sent();
    heard.clear();
    auto& console = static_cast<CrossroadsConsoleGuiSV&>(*sv);
    {
        const std::lock_guard<std::recursive_mutex> lock(manager.mutex());
        console.resetHandle();
    }
    EXPECT_EQ((std::vector<int>{6, 7}), heard); // enabled, then available
    for (int aspect : {0, 1, 2, 3, 4}) {
        EXPECT_FALSE(sv->isValid(static_cast<SV_ASPECT_TYPE>(aspect)));
    }
    EXPECT_EQ("-20.0 dB", sv->getValue(SV_ASPECT_STRING).toText());
    EXPECT_EQ(-20.0, sv->getValue(SV_ASPECT_UNITS).asDouble());
    // Nothing in flight any more, nothing subscribed.
    sv->set(SV_ASPECT_UNITS, ZolValue(-12.0));
    sv->subscribe(SV_ASPECT_ALL, false);
    EXPECT_EQ((Lines{cmd("set", "\\f", "-12"), cmd("sub", "\\*")}), sent());
}

TEST_F(Handle, FieldsThatWouldBreakTheLineAreRefused)
{
    const auto sv = connect(0, ZolType::String);
    for (const char* bad : {"two\nlines", "cr\rhere", "both \"kinds\" of 'quote'"}) {
        EXPECT_THROW(sv->set(SV_ASPECT_STRING, ZolValue(std::string(bad))), AC2::AC2Exception) << bad;
        EXPECT_THROW(sv->bump(SV_ASPECT_STRING, ZolValue(std::string(bad))), AC2::AC2Exception) << bad;
    }
    EXPECT_TRUE(sent().empty());
    // Also a value that would only have been held back.
    sv->set(SV_ASPECT_STRING, ZolValue(std::string("fine")));
    EXPECT_THROW(sv->set(SV_ASPECT_STRING, ZolValue(std::string("bad\n"))), AC2::AC2Exception);
    link->receiveLine("setr \"" + kPath + "\\$\" \"fine\"\n");
    manager.poll();
    EXPECT_EQ(Lines{cmd("set", "\\$", "fine")}, sent());

    // A path that holds a quote is refused as well; nothing reaches the queue.
    const auto quoted = connect(0, 129, R"(\\Preset\Bad"Object\SV\Gain)");
    EXPECT_THROW(quoted->get(SV_ASPECT_UNITS), AC2::AC2Exception);
    EXPECT_TRUE(sent().empty());
}

// An equipment choice is an XML text full of double quotes: it travels in
// single quotes, which the unit's tokenizer takes as one field.
TEST_F(Handle, ValueHoldingDoubleQuotesTravelsInSingleQuotes)
{
    const auto sv = connect(0, ZolType::String);
    const std::string choice = R"(<Cabinet Brand="Halvard" Series="HX" Model="HX12"/>)";
    sv->set(SV_ASPECT_STRING, ZolValue(choice));
    EXPECT_EQ(Lines{"set \"" + kPath + "\\$\" '" + choice + "'\n"}, sent());
}

TEST_F(Handle, HandleOutlivingItsLinkKeepsItsValuesAndSendsNothing)
{
    std::shared_ptr<GuiSV> sv = connect();
    listen(sv, SV_ASPECT_UNITS);
    link->receiveLine("set \"" + kPath + "\\f\" \"-3\"\n");
    manager.poll();
    auto weakLink = std::weak_ptr<kx9test::OfflineDevice>(link);
    link.reset();
    manager.stopAll();
    manager.made.clear();
    ASSERT_TRUE(weakLink.expired());
    sv->set(SV_ASPECT_UNITS, ZolValue(1.0));
    sv->get(SV_ASPECT_UNITS);
    EXPECT_EQ(-3.0, sv->getValue(SV_ASPECT_UNITS).asDouble());
    bindings.clear(); // unsubscribing without a link
}

TEST_F(Handle, DestroyedHandleUnsubscribes)
{
    {
        GuiSVCallback binding;
        binding.bind(connect(), [](const GuiSV&, SV_ASPECT_TYPE) {});
        binding.subscribe(SV_ASPECT_PERCENT);
    }
    EXPECT_EQ((Lines{cmd("sub", "\\*"), cmd("unsub", "\\*")}), sent());
}

} // namespace
