// What each handle operation queues for the unit, and the marks that keep the
// traffic low: one subscription per aspect, one set in flight with the newest
// later value held back, one outstanding asyncget.

#include "tests/device/OfflineLink.h"

#include "device/AC2Exception.h"
#include "device/CrossroadsConsoleGuiSV.h"
#include "device/GuiSVCallback.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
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

    GuiSVCallback& listen(const std::shared_ptr<GuiSV>& sv, int aspect)
    {
        bindings.push_back(std::make_unique<GuiSVCallback>());
        bindings.back()->bind(sv, [this](const GuiSV&, SV_ASPECT_TYPE a) { heard.push_back(a); });
        bindings.back()->subscribe(static_cast<SV_ASPECT_TYPE>(aspect));
        return *bindings.back();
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
