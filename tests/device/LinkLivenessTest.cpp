// When a logged-in unit counts as lost: scripts of lines sent and received
// on a clock of the test's own, with what the reader's watch is told at each
// check; units that answer late, or not at all, over a minute of that clock;
// and more requests at once than are told apart.

#include "device/LinkLiveness.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

using namespace Crossroads;
using Verdict = LinkLiveness::Verdict;

namespace {

const std::string kMeter = R"("\\Preset\InputMeters\SV\LeftInput\%")";
const std::string kThreshold = R"("\\Preset\Compressor\SV\Threshold\f")";
const std::string kMissing = R"("\\Preset\Nowhere\SV\Nothing\*")";
const std::string kSwitchList = R"("\\Preset\Compressor\SV\Compressor\EN")";
const std::string kProbeAnswer = R"(get "\\Node\AT\Class_Name" "ktzTessalineKX9")";

struct Step {
    int ms;
    // 's' the link sends, 'r' it receives, 'o' it holds bytes of an open
    // line, 'c' its watch checks, 'n' a new connection, 'h' a hold is set,
    // 'e' it ends
    char what;
    std::string line;
    Verdict expected = Verdict::Wait;
};

Step send(int ms, const std::string& line) { return {ms, 's', line + "\n"}; }
Step receive(int ms, const std::string& line) { return {ms, 'r', line + "\n"}; }
Step open(int ms) { return {ms, 'o', std::string()}; }
Step check(int ms, Verdict expected) { return {ms, 'c', std::string(), expected}; }
Step reconnect(int ms) { return {ms, 'n', std::string()}; }
Step hold(int ms) { return {ms, 'h', std::string()}; }
Step endHold(int ms) { return {ms, 'e', std::string()}; }

struct Script {
    const char* name;
    std::vector<Step> steps;
};

std::ostream& operator<<(std::ostream& out, const Script& script) { return out << script.name; }

const char* verdictName(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Wait:
        return "wait";
    case Verdict::Probe:
        return "probe";
    case Verdict::Lost:
        return "lost";
    }
    return "?";
}

// The bound is 6 s: a probe after 3 s of silence, lost after 6 s.
const Script kScripts[] = {
    {"a unit that owes nothing may be quiet for ever",
     {send(0, "lock " + kThreshold), check(3000, Verdict::Wait), check(600000, Verdict::Wait)}},
    {"an answer in time pays the request off",
     {send(0, "asyncget " + kMeter), receive(40, "get " + kMeter + " \"12\""), check(600000, Verdict::Wait)}},
    {"a unit that stops answering is asked once at half the bound and lost at the bound",
     {send(0, "asyncget " + kMeter), check(2999, Verdict::Wait), check(3000, Verdict::Probe),
      check(3100, Verdict::Wait), check(5999, Verdict::Wait), check(6000, Verdict::Lost)}},
    {"the silence before a request counts for nothing",
     {check(60000, Verdict::Wait), send(60000, "set " + kThreshold + " \"-3\""), check(62999, Verdict::Wait),
      check(66000, Verdict::Lost)}},
    {"a line of its own accord pays nothing off and is no sign of life",
     {send(0, "asyncget " + kMeter), receive(2000, "set " + kThreshold + " \"-3\""), check(2999, Verdict::Wait),
      check(3000, Verdict::Probe), receive(4000, "set " + kThreshold + " \"-4\""), check(5999, Verdict::Wait),
      check(6000, Verdict::Lost)}},
    // A unit that ends lines but answers nothing: garbage just inside the
    // bound, or NUL bytes every second, the probe included.
    {"lines of garbage that answer nothing are no sign of life",
     {send(0, "asyncget " + kMeter), receive(5900, "#%&* line noise"), check(5999, Verdict::Probe),
      Step{5999, 's', std::string(LinkLiveness::kProbe)}, receive(5999, "#%&* line noise"), check(6000, Verdict::Lost)}},
    {"lines of NUL bytes that answer nothing are no sign of life",
     {send(0, "asyncget " + kMeter), receive(1000, std::string(3, '\0')), receive(2000, std::string(3, '\0')),
      check(3000, Verdict::Probe), Step{3000, 's', std::string(LinkLiveness::kProbe)}, receive(3000, std::string(3, '\0')),
      receive(4000, std::string(3, '\0')), receive(5000, std::string(3, '\0')), check(5999, Verdict::Wait),
      check(6000, Verdict::Lost)}},
    {"the unit's own unsub is no answer to a sub",
     {send(0, "sub " + kMeter), receive(10, "unsub " + kMeter), check(5999, Verdict::Probe), check(6000, Verdict::Lost)}},
    {"an answer pays off only its own request",
     {send(0, "set " + kThreshold + " \"-3\"\nasyncget " + kMeter), receive(20, "setr " + kThreshold + " \"-3\""),
      check(6020, Verdict::Lost)}},
    {"two requests alike are paid off by two answers",
     {send(0, "get " + kMeter), send(10, "get " + kMeter), receive(20, "get " + kMeter + " \"1\""),
      check(6020, Verdict::Lost)}},
    {"a request the unit never answers costs a probe, whose answer shows the unit has seen it",
     {send(0, "get " + kMissing), check(3000, Verdict::Probe), Step{3000, 's', std::string(LinkLiveness::kProbe)},
      receive(3005, kProbeAnswer), check(6004, Verdict::Wait), check(600000, Verdict::Wait)}},
    {"an answer shows the unit has seen what was sent before, not what was sent after, and keeps it a bound",
     {send(0, "get " + kMissing), send(1000, "set " + kThreshold + " \"-3\""), send(2000, "asyncget " + kMeter),
      receive(2500, "setr " + kThreshold + " \"-3\""), check(5499, Verdict::Wait), check(5500, Verdict::Probe),
      check(8499, Verdict::Wait), check(8500, Verdict::Lost)}},
    {"an answer that comes late but within the bound keeps the unit",
     {send(0, "asyncget " + kMeter), check(3000, Verdict::Probe), Step{3000, 's', std::string(LinkLiveness::kProbe)},
      receive(5900, "get " + kMeter + " \"1\""), check(8899, Verdict::Wait), receive(8900, kProbeAnswer),
      check(600000, Verdict::Wait)}},
    {"a new connection owes nothing",
     {send(0, "asyncget " + kMeter), reconnect(100), check(600000, Verdict::Wait)}},
    {"a unit held busy is neither asked nor lost, and its silence counts afresh once the hold ends",
     {send(0, "asyncget " + kMeter), check(3000, Verdict::Probe), hold(3500), check(6000, Verdict::Wait),
      check(300000, Verdict::Wait), endHold(300000), check(302999, Verdict::Wait), check(303000, Verdict::Probe),
      check(306000, Verdict::Lost)}},
    {"ending a hold that was never set leaves the silence as it was",
     {send(0, "asyncget " + kMeter), endHold(5000), check(6000, Verdict::Lost)}},
    // A line counts when it ends.
    {"bytes of a line that never ends are no sign of life",
     {send(0, "asyncget " + kMeter), open(100), check(2999, Verdict::Wait), open(2999), check(3000, Verdict::Probe),
      open(5000), check(5999, Verdict::Wait), check(6000, Verdict::Lost)}},
    {"a line left open is owed its end by a unit that owed nothing",
     {check(60000, Verdict::Wait), open(60000), check(62999, Verdict::Wait), check(63000, Verdict::Probe),
      Step{63000, 's', std::string(LinkLiveness::kProbe)}, open(64000), check(65999, Verdict::Wait),
      check(66000, Verdict::Lost)}},
    {"a line that ends is heard, and a unit that owes nothing more may then be quiet",
     {open(0), receive(2000, "set " + kThreshold + " \"-3\""), check(600000, Verdict::Wait)}},
    {"an open line after the answer owes its own end",
     {send(0, "get " + kMeter), receive(10, "get " + kMeter + " \"1\""), open(20), check(3019, Verdict::Wait),
      check(3020, Verdict::Probe), check(6019, Verdict::Wait), check(6020, Verdict::Lost)}},
    {"a new connection has no line open",
     {open(0), reconnect(100), check(600000, Verdict::Wait)}},
};

class Liveness : public ::testing::TestWithParam<Script> {};

TEST_P(Liveness, Script)
{
    const LinkLiveness::Clock::time_point zero{};
    LinkLiveness liveness(std::chrono::milliseconds(6000));
    liveness.restart(zero);
    for (const Step& step : GetParam().steps) {
        const auto at = zero + std::chrono::milliseconds(step.ms);
        switch (step.what) {
        case 's':
            liveness.sending(step.line, at);
            break;
        case 'r':
            liveness.received(step.line, at);
            break;
        case 'o':
            liveness.lineOpen(at);
            break;
        case 'n':
            liveness.restart(at);
            break;
        case 'h':
        case 'e':
            liveness.setHeld(step.what == 'h', at);
            break;
        default:
            EXPECT_STREQ(verdictName(step.expected), verdictName(liveness.check(at))) << "at " << step.ms << " ms";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, Liveness, ::testing::ValuesIn(kScripts));

// A unit on the test's clock answers each request a while after it was
// sent, in order; a meter asks again as soon as its answer is in, as the
// menu bar's meters do, and a value it lacks is asked for every 10 s. The
// watch checks every 250 ms, as the link's does, and the probe is sent when
// it says so. A minute of it: the first check that finds the unit lost, or
// none (-1).
TEST(LivenessOverTime, AUnitIsKeptWhileItAnswersWithinTheBound)
{
    struct Unit {
        const char* name;
        int delayMs;
        bool lacksAPath;
        int lostAtMs;
    };
    const Unit units[] = {
        {"answering within 20 ms", 20, false, -1},
        {"answering 5 s late", 5000, false, -1},
        {"answering 5.9 s late", 5900, false, -1},
        {"answering 5 s late, and lacking a path", 5000, true, -1},
        {"answering 5.9 s late, and lacking a path", 5900, true, -1},
        {"answering 6.5 s late", 6500, false, 6000},
        {"answering nothing", -1, false, 6000},
    };
    for (const Unit& unit : units) {
        SCOPED_TRACE(unit.name);
        const LinkLiveness::Clock::time_point zero{};
        const auto at = [zero](int ms) { return zero + std::chrono::milliseconds(ms); };
        LinkLiveness liveness(std::chrono::milliseconds(6000));
        liveness.restart(zero);
        std::multimap<int, std::string> due; // the unit's answers, by when they come
        const std::string meterAnswer = "get " + kMeter + " \"12\"\n";
        const auto ask = [&](int ms, const std::string& request, const std::string& answer) {
            liveness.sending(request + "\n", at(ms));
            if (!answer.empty() && unit.delayMs >= 0)
                due.emplace(ms + unit.delayMs, answer + "\n");
        };
        ask(0, "asyncget " + kMeter, meterAnswer.substr(0, meterAnswer.size() - 1));
        int lostAt = -1;
        for (int ms = 0; ms <= 60000 && lostAt < 0; ms += 10) {
            while (!due.empty() && due.begin()->first <= ms) {
                const std::string line = due.begin()->second;
                due.erase(due.begin());
                liveness.received(line, at(ms));
                if (line == meterAnswer)
                    ask(ms, "asyncget " + kMeter, line.substr(0, line.size() - 1));
            }
            if (unit.lacksAPath && ms % 10000 == 0)
                ask(ms, "get " + kMissing, std::string());
            if (ms % 250 != 0)
                continue;
            switch (liveness.check(at(ms))) {
            case Verdict::Probe:
                ask(ms, std::string(LinkLiveness::kProbe.substr(0, LinkLiveness::kProbe.size() - 1)), kProbeAnswer);
                break;
            case Verdict::Lost:
                lostAt = ms;
                break;
            case Verdict::Wait:
                break;
            }
        }
        EXPECT_EQ(unit.lostAtMs, lostAt);
    }
}

// More requests at once than are told apart (every subscription after a
// login): those beyond are owed from when they went out, until the unit
// answers a request sent after them, the probe at the latest.
TEST(LivenessOverTime, RequestsBeyondThoseToldApartAreOwedUntilALaterOneIsAnswered)
{
    const LinkLiveness::Clock::time_point zero{};
    const auto at = [zero](int ms) { return zero + std::chrono::milliseconds(ms); };
    const auto path = [](std::size_t n) { return R"("\\Preset\Bank\SV\Value_)" + std::to_string(n) + "\\f\""; };
    constexpr std::size_t kRequests = LinkLiveness::kMaxTracked + 10;
    for (const bool probeAnswered : {true, false}) {
        SCOPED_TRACE(probeAnswered ? "the probe answered" : "the probe unanswered");
        LinkLiveness liveness(std::chrono::milliseconds(6000));
        liveness.restart(zero);
        std::string batch;
        for (std::size_t n = 0; n < kRequests; ++n)
            batch += "sub " + path(n) + "\n";
        liveness.sending(batch, at(0));
        EXPECT_EQ(LinkLiveness::kMaxTracked, liveness.owed());
        // Every answer in order, the last ten to requests not told apart.
        for (std::size_t n = 0; n < kRequests; ++n)
            liveness.received("subr " + path(n) + " \"1\"\n", at(100));
        EXPECT_EQ(0u, liveness.owed());
        // The last answer keeps the unit a bound.
        EXPECT_EQ(Verdict::Wait, liveness.check(at(3099)));
        ASSERT_EQ(Verdict::Probe, liveness.check(at(3100)));
        liveness.sending(LinkLiveness::kProbe, at(3100));
        if (probeAnswered) {
            liveness.received(kProbeAnswer + "\n", at(3150));
            EXPECT_EQ(Verdict::Wait, liveness.check(at(600000)));
        } else {
            EXPECT_EQ(Verdict::Wait, liveness.check(at(6099)));
            EXPECT_EQ(Verdict::Lost, liveness.check(at(6100)));
        }
    }
}

// Each request is paid off by the answer the unit gives it; a lock asks for none.
TEST(LivenessAnswers, EachRequestByItsAnswer)
{
    const std::pair<std::string, std::string> pairs[] = {
        {"get " + kThreshold, "get " + kThreshold + " \"-3\""},
        {"asyncget " + kMeter, "get " + kMeter + " \"5\""},
        {"set " + kThreshold + " \"-3\"", "setr " + kThreshold + " \"-3\""},
        {"bump " + kThreshold + " \"1\"", "bumpr " + kThreshold + " \"-2.5\""},
        {"sub " + kThreshold, "subr " + kThreshold + " \"-3\""},
        {"unsub " + kThreshold, "unsub " + kThreshold},
        {"lc " + kSwitchList, "lc " + kSwitchList},
        {"get " + kSwitchList, "lc " + kSwitchList},
        {"asyncget " + kSwitchList, "lc " + kSwitchList},
        {"sub " + kSwitchList, "lc " + kSwitchList},
        {"get " + std::string(R"("\\Node\AT\Software_Version")"), R"(get "\\Node\AT\Software_Version" "2.1.4")"},
    };
    for (const auto& [asked, answer] : pairs) {
        SCOPED_TRACE(asked);
        LinkLiveness liveness(std::chrono::milliseconds(6000));
        liveness.restart({});
        liveness.sending(asked + "\n", {});
        EXPECT_EQ(1u, liveness.owed());
        liveness.received(answer + "\n", {});
        EXPECT_EQ(0u, liveness.owed());
    }
    LinkLiveness liveness(std::chrono::milliseconds(6000));
    liveness.restart({});
    liveness.sending("lock " + kThreshold + "\nunlock " + kThreshold + "\n", {});
    EXPECT_EQ(0u, liveness.owed());
}

} // namespace
