// The simulated unit's fault switches, set on the command line or over the
// control socket.

#include "tests/sim/SimLineClient.h"
#include "tests/sim/SimTestSupport.h"
#include "tests/sim/SimUnit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using kx9test::SimLineClient;
using kx9test::SimOptions;
using kx9test::SimUnit;
using kx9test::kLoginAccepted;
using kx9test::quoted;

namespace {

const std::string& kThreshold = kx9test::kThresholdPath;
const std::string kMute = "\\\\Preset\\OutputGains\\SV\\LowLeftOutputMute";

using SimFaults = kx9test::SimUnitTest;

} // namespace

// Both clients must see the close themselves, and the unit must have forgotten them: the count
// goes to 0, and after the third login logged_in is 1, not 3. That login also shows that the unit
// still accepts connections.
TEST_F(SimFaults, DropClosesEveryConnectionAndTheUnitServesOn)
{
    auto first = loggedIn();
    auto second = loggedIn();
    sim.control({"drop"});
    EXPECT_TRUE(first->waitClosed());
    EXPECT_TRUE(second->waitClosed());
    EXPECT_EQ(0, sim.status()["connections"]);
    auto third = loggedIn();
    EXPECT_EQ(1, sim.status()["logged_in"]);
}

// The greeting has to arrive whole, line feed included, before the close. The login at the end
// shows that switching the fault off restores normal service for new connections.
TEST_F(SimFaults, CloseRightAfterTheGreeting)
{
    sim.control({"close-after-greeting", "on"});
    auto client = sim.connect();
    EXPECT_EQ("KX9 control console ready\n", client->readLine());
    EXPECT_TRUE(client->waitClosed());
    sim.control({"close-after-greeting", "off"});
    loggedIn();
}

TEST(SimFaultOptions, RefusedLoginsThenAccepted)
{
    SimUnit sim(kx9test::protocolOnlyOptions({"--refuse-logins", "2"}));
    // Each attempt uses a connection of its own, so the count of refusals belongs to the unit and
    // not to a connection. Attempts 1 and 2 use up the two refusals, and attempt 3 gets in.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        auto client = sim.connect();
        EXPECT_EQ(attempt == 3, client->login()) << "attempt " << attempt;
    }
    auto status = sim.status();
    EXPECT_EQ(2, status["logins_refused"]);
    EXPECT_EQ(1, status["logins_accepted"]);
}

TEST_F(SimFaults, SetrHeldBackUntilReleasedInOrder)
{
    auto client = loggedIn();
    // Both sets go to the same value in different forms, first as 50 percent and then as -31. The
    // get that follows overtakes the two held answers and already reports -31.
    sim.control({"setr", "hold"});
    client->sendLine("set " + quoted(kThreshold + "\\%") + " \"50\"");
    client->sendLine("set " + quoted(kThreshold + "\\f") + " \"-31\"");
    // The values are taken at once; only the answers wait.
    client->sendLine("get " + quoted(kThreshold + "\\f"));
    EXPECT_EQ("get " + quoted(kThreshold + "\\f") + " \"-31\"\n", client->readLine());
    EXPECT_EQ(2, sim.status()["held_setr"]);
    // The answer to release is the number of lines let go, here the two counted as held just
    // before. They then arrive in the order of the sets, each with the value its own set carried,
    // so the first still says 50.
    EXPECT_EQ(std::vector<std::string>{"2"}, sim.control({"release"}));
    EXPECT_EQ("setr " + quoted(kThreshold + "\\%") + " \"50\"\n", client->readLine());
    EXPECT_EQ("setr " + quoted(kThreshold + "\\f") + " \"-31\"\n", client->readLine());
    EXPECT_EQ(0, sim.status()["held_setr"]);
}

TEST_F(SimFaults, SetrWithoutValueOrNotAtAll)
{
    auto client = loggedIn();
    sim.control({"setr", "novalue"});
    client->sendLine("set " + quoted(kThreshold + "\\f") + " \"-12\"");
    EXPECT_EQ("setr " + quoted(kThreshold + "\\f") + "\n", client->readLine());

    // Nothing is sent for the set, but the value is taken. The get makes this visible without
    // waiting for a timeout: its answer is the first line to arrive, and it carries -13.
    sim.control({"setr", "none"});
    client->sendLine("set " + quoted(kThreshold + "\\f") + " \"-13\"");
    client->sendLine("get " + quoted(kThreshold + "\\f"));
    EXPECT_EQ("get " + quoted(kThreshold + "\\f") + " \"-13\"\n", client->readLine());
}

TEST_F(SimFaults, CrlfLineEndsWithAndWithoutTheLoginAnswer)
{
    // The login is done by hand here because login() reads the greeting and throws it away, and
    // the test wants to check its line end.
    sim.control({"crlf", "on"});
    auto client = sim.connect();
    EXPECT_EQ("KX9 control console ready\r\n", client->readLine());
    client->sendLine("connect administrator lanternquiver");
    EXPECT_EQ(kLoginAccepted, client->readLine());  // still a valid login
    client->sendLine("lc " + quoted(kMute + "\\EN"));
    EXPECT_EQ("lc " + quoted(kMute + "\\EN") + "\r\n", client->readLine());
    EXPECT_EQ("Unmuted\r\n", client->readLine());
    EXPECT_EQ("Muted\r\n", client->readLine());
    EXPECT_EQ("endlc\r\n", client->readLine());

    // With "all" the login answer ends in CR LF as well. login() compares with an answer ending in
    // a bare line feed and would report a failure, so the test again sends the line itself.
    sim.control({"crlf", "all"});
    auto strict = sim.connect();
    ASSERT_TRUE(strict->readLine());
    strict->sendLine("connect administrator lanternquiver");
    EXPECT_EQ("connect logged in as administrator\r\n", strict->readLine());
}

// One client subscribes to all forms of the value and the other to a single form. An unsub for the
// bare path ends both, and each client is told with the suffix it had subscribed with, not with
// the path as given to the command.
TEST_F(SimFaults, UnsolicitedUnsubGoesToTheSubscribers)
{
    auto all = loggedIn();
    auto units = loggedIn();
    all->sendLine("sub " + quoted(kThreshold + "\\*"));
    ASSERT_TRUE(all->readLine());
    units->sendLine("sub " + quoted(kThreshold + "\\f"));
    ASSERT_TRUE(units->readLine());

    EXPECT_EQ(std::vector<std::string>{"2"}, sim.control({"unsub", kThreshold}));
    EXPECT_EQ("unsub " + quoted(kThreshold + "\\*") + "\n", all->readLine());
    EXPECT_EQ("unsub " + quoted(kThreshold + "\\f") + "\n", units->readLine());
    EXPECT_TRUE(sim.subscriptions().empty());

    // With nobody subscribed every logged-in connection hears it.
    sim.control({"unsub", kThreshold + "\\$"});
    EXPECT_EQ("unsub " + quoted(kThreshold + "\\$") + "\n", all->readLine());
    EXPECT_EQ("unsub " + quoted(kThreshold + "\\$") + "\n", units->readLine());
}

TEST_F(SimFaults, PushInTheMiddleOfAList)
{
    // The pushed line lands between the first and the second entry of the list. A reader that
    // takes all lines up to endlc as entries would count three here instead of two. The
    // subscription comes first, since the push carries its path and suffix.
    sim.control({"lc-push", "on"});
    auto client = loggedIn();
    client->sendLine("sub " + quoted(kMute + "\\*"));
    ASSERT_TRUE(client->readLine());
    client->sendLine("lc " + quoted(kMute + "\\EN"));
    EXPECT_EQ("lc " + quoted(kMute + "\\EN") + "\n", client->readLine());
    EXPECT_EQ("Unmuted\n", client->readLine());
    EXPECT_EQ("set " + quoted(kMute + "\\*") + " \"Unmuted\" \"0\" \"0\" \"0\"\n", client->readLine());
    EXPECT_EQ("Muted\n", client->readLine());
    EXPECT_EQ("endlc\n", client->readLine());
}

TEST_F(SimFaults, DelayedAnswersKeepTheirOrder)
{
    auto client = loggedIn();
    // The delay is set after the login, so the login itself is not slowed down.
    sim.control({"delay", "300"});
    const auto sent = std::chrono::steady_clock::now();
    client->sendLine("get " + quoted(kThreshold + "\\f"));
    client->sendLine("get " + quoted(kThreshold + "\\%"));
    EXPECT_EQ("get " + quoted(kThreshold + "\\f") + " \"-20\"\n", client->readLine());
    // The clock was read before the first get went out, so the measured time covers the whole
    // delay; 290 instead of 300 allows for rounding. The second answer must follow the first,
    // although both were waiting at the same time.
    EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(290));
    EXPECT_EQ("get " + quoted(kThreshold + "\\%") + " \"66.666667\"\n", client->readLine());
}

TEST_F(SimFaults, GreetingOrLoginAnswerCutOffByAClose)
{
    sim.control({"close-in-greeting", "1"});
    auto cut = sim.connect();
    // These are the first 12 of the greeting's 26 bytes. No line feed comes, so readLine() would
    // return nothing and leave the fragment unseen; pendingBytes() shows it and returns as soon as
    // the close is noticed.
    EXPECT_EQ("KX9 control ", cut->pendingBytes(std::chrono::milliseconds(500)));
    EXPECT_TRUE(cut->waitClosed());
    EXPECT_TRUE(sim.connect()->login()); // only the next one

    sim.control({"close-in-login", "1"});
    auto client = sim.connect();
    // The greeting must be taken out first, or pendingBytes() below would return it in front of
    // the login answer. That answer is cut after 17 of its 35 bytes.
    ASSERT_TRUE(client->readLine());
    client->sendLine("connect administrator lanternquiver");
    EXPECT_EQ("connect logged in", client->pendingBytes(std::chrono::milliseconds(500)));
    EXPECT_TRUE(client->waitClosed());
    EXPECT_TRUE(sim.connect()->login());
}

// The empty result covers the greeting and the login answer together. The connection must stay up
// and be counted, which sets this fault apart from a refused or dropped connection.
TEST_F(SimFaults, SilentUnitAcceptsAndNeverSpeaks)
{
    sim.control({"silent", "on"});
    auto client = sim.connect();
    client->sendLine("connect administrator lanternquiver");
    EXPECT_EQ("", client->pendingBytes(std::chrono::milliseconds(300)));
    EXPECT_FALSE(client->closed());
    EXPECT_EQ(1, sim.status()["connections"]);
    sim.control({"silent", "off"});
    EXPECT_TRUE(sim.connect()->login());
}

// A hung unit keeps every connection up and takes nothing in: what a client
// sends waits unanswered, a new connection is not greeted, and all of it is
// served once the unit goes on.
TEST_F(SimFaults, HungUnitServesNothingUntilItGoesOn)
{
    // The login has to come before the hang, as a hung unit would not answer it.
    auto client = loggedIn();
    sim.control({"hang", "on"});
    client->sendLine("get " + quoted(kThreshold + "\\f"));
    EXPECT_FALSE(client->readLine(std::chrono::milliseconds(300)));
    EXPECT_FALSE(client->closed());
    // Connecting works even now, because the system completes the TCP handshake without help from
    // the program. The greeting is what needs the unit, so it is missing until the hang ends.
    auto fresh = sim.connect();
    EXPECT_FALSE(fresh->readLine(std::chrono::milliseconds(300)));
    // The control socket keeps answering while the unit hangs; otherwise the test could not end
    // the fault.
    EXPECT_EQ(1, sim.status()["hung"]);
    sim.control({"hang", "off"});
    const std::optional<std::string> answer = client->readLine();
    ASSERT_TRUE(answer);
    // rfind() with position 0 can match at the very start only, so this tests a prefix. The value
    // after it is left open.
    EXPECT_EQ(0u, answer->rfind("get " + quoted(kThreshold + "\\f") + " ", 0)) << *answer;
    EXPECT_EQ("KX9 control console ready\n", fresh->readLine());
}

// A vanished unit says nothing more and never closes: no FIN and no reset
// reach the client, whatever it sends. New connections are served as ever.
TEST_F(SimFaults, VanishedConnectionGoesSilentWithoutClosing)
{
    auto client = loggedIn();
    // The answer is the number of connections that vanished. Such a connection leaves the count of
    // connections and is counted as vanished instead, as the two status checks below show.
    EXPECT_EQ(std::vector<std::string>{"1"}, sim.control({"vanish"}));
    client->sendLine("get " + quoted(kThreshold + "\\f"));
    // The wait matters beyond the missing answer: a FIN or a reset would be noticed while
    // readLine() polls the socket, and closed() is asked right after it.
    EXPECT_FALSE(client->readLine(std::chrono::milliseconds(500)));
    EXPECT_FALSE(client->closed());
    EXPECT_EQ(0, sim.status()["connections"]);
    EXPECT_EQ(1, sim.status()["vanished"]);
    auto next = loggedIn();
    next->sendLine("get " + quoted(kThreshold + "\\f"));
    EXPECT_TRUE(next->readLine());
    // The old connection is looked at again after another client was served, to show that the
    // unit's further work does not wake or close it.
    EXPECT_FALSE(client->readLine(std::chrono::milliseconds(100)));
    EXPECT_FALSE(client->closed());
}

// A unit that keeps a line open after the login: a dot every 100 ms and no
// line end, and no answer to anything asked meanwhile (it would end the
// line); switched off, the line ends and the unit answers again. Chunks of
// 64 KiB go as fast as the client takes them, the unit's own backlog bounded.
TEST_F(SimFaults, EndlessLineSendsBytesWithoutALineEndUntilSwitchedOff)
{
    auto client = loggedIn();
    sim.control({"endless-line", "dots"});
    client->sendLine("get " + quoted(kThreshold + "\\f"));
    std::string open;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // pendingBytes() leaves the bytes in the client's buffer, so each pass returns the whole line
    // so far and not just the new dots. At one dot in 100 ms three take about 300 ms; the limit of
    // 3 s leaves room for a slow machine.
    while (open.size() < 3 && std::chrono::steady_clock::now() < deadline)
        open = client->pendingBytes(std::chrono::milliseconds(50));
    EXPECT_LE(3u, open.size());
    // The comparison with nothing but dots also proves that the get sent above was not answered in
    // the middle of the line.
    EXPECT_EQ(std::string(open.size(), '.'), open);
    sim.control({"endless-line", "off"});
    const std::optional<std::string> ended = client->readLine();
    ASSERT_TRUE(ended);
    // The dots were never taken out of the buffer, so the ended line holds all of them plus the
    // line feed. A line from readLine() has at least its line feed, so size() - 1 cannot wrap
    // around.
    EXPECT_EQ(std::string(ended->size() - 1, '.') + "\n", *ended);
    client->sendLine("get " + quoted(kThreshold + "\\f"));
    const std::optional<std::string> answer = client->readLine();
    ASSERT_TRUE(answer);
    EXPECT_EQ(0u, answer->rfind("get " + quoted(kThreshold + "\\f") + " ", 0)) << *answer;

    sim.control({"endless-line", "chunks"});
    auto later = loggedIn(); // a login meanwhile gets its line too
    const auto streamed = [&] { return sim.status()["endless_bytes"]; };
    const auto chunksDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // The goal of 8 MiB equals 128 chunks of 64 KiB. The loop body is empty because asking for the
    // status is itself the wait.
    while (streamed() < (8l << 20) && std::chrono::steady_clock::now() < chunksDeadline) {
    }
    EXPECT_GE(streamed(), 8l << 20); // the clients read nothing: each one's backlog and socket buffers
    sim.control({"endless-line", "off"});
    // Reading nothing for so long must not cost either client its login.
    EXPECT_EQ(2, sim.status()["logged_in"]);
}

// A unit that babbles after the login: a line that answers nothing at its
// pace, garbage or NUL bytes, and no answer to anything asked meanwhile;
// switched off, it answers again. A login meanwhile babbles too.
TEST_F(SimFaults, BabbleSendsLinesThatAnswerNothingUntilSwitchedOff)
{
    const struct {
        const char* mode;
        std::string line;
    } cases[] = {{"garbage", "#%&* ~~ 0x1f line noise ~~ *&%#\n"}, {"nuls", std::string("\0\0\0\n", 4)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        auto client = loggedIn();
        // The last argument is the pace in milliseconds. The get is sent only after the babble is
        // on, so it falls into the time in which nothing is answered.
        sim.control({"babble", c.mode, "50"});
        const auto started = std::chrono::steady_clock::now();
        client->sendLine("get " + quoted(kThreshold + "\\f"));
        auto later = loggedIn();
        for (int n = 0; n < 3; ++n) {
            EXPECT_EQ(c.line, client->readLine());
            EXPECT_EQ(c.line, later->readLine());
        }
        // Three lines at 50 ms each make 150 ms, and 10 ms less is accepted.
        EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(140));
        // Two clients have read three lines each, which makes 6. More may have been sent before
        // the status is asked, so this is a lower bound.
        EXPECT_GE(sim.status()["babble_lines"], 6);
        sim.control({"babble", "off"});
        std::optional<std::string> line;
        // The loop ends on 300 ms of silence or on a line that differs from the babble. A late
        // answer to the get would be such a line, so it would still be in the variable and fail
        // the check after the loop.
        do { // what was on its way still comes; no answer to the get ever does
            line = client->readLine(std::chrono::milliseconds(300));
        } while (line && *line == c.line);
        EXPECT_FALSE(line);
        client->sendLine("get " + quoted(kThreshold + "\\f"));
        EXPECT_EQ("get " + quoted(kThreshold + "\\f") + " \"-20\"\n", client->readLine());
    }
}

TEST_F(SimFaults, UnsubLeftUnansweredStillEndsTheSubscription)
{
    auto client = loggedIn();
    client->sendLine("sub " + quoted(kThreshold + "\\*"));
    ASSERT_TRUE(client->readLine());
    // The argument counts the unsubs to leave unanswered. The first uses it up, and the second,
    // after subscribing again, gets its answer.
    sim.control({"unsub-unanswered", "1"});
    client->sendLine("unsub " + quoted(kThreshold + "\\*"));
    client->sendLine("get " + quoted(kThreshold + "\\f"));
    EXPECT_EQ("get " + quoted(kThreshold + "\\f") + " \"-20\"\n", client->readLine()); // no unsub before it
    EXPECT_TRUE(sim.subscriptions().empty());
    client->sendLine("sub " + quoted(kThreshold + "\\*"));
    ASSERT_TRUE(client->readLine());
    client->sendLine("unsub " + quoted(kThreshold + "\\*"));
    EXPECT_EQ("unsub " + quoted(kThreshold + "\\*") + "\n", client->readLine()); // only the first went unanswered
}

TEST_F(SimFaults, ListWithoutItsEnd)
{
    sim.control({"lc-no-end", "on"});
    auto client = loggedIn();
    client->sendLine("lc " + quoted(kMute + "\\EN"));
    // The get gives the unit something to say after the list. Its answer coming straight after the
    // last entry proves that no endlc was sent, which silence alone would not tell from a slow
    // line.
    client->sendLine("get " + quoted(kThreshold + "\\f"));
    EXPECT_EQ("lc " + quoted(kMute + "\\EN") + "\n", client->readLine());
    EXPECT_EQ("Unmuted\n", client->readLine());
    EXPECT_EQ("Muted\n", client->readLine());
    EXPECT_EQ("get " + quoted(kThreshold + "\\f") + " \"-20\"\n", client->readLine());
}

TEST_F(SimFaults, FloodPushesAboutTheRateAskedToEveryLoggedInConnection)
{
    auto client = loggedIn();
    // This client does not read during the flood, so a line sent to it by mistake would still be
    // there for the check at the end.
    auto stranger = sim.connect(); // not logged in: left alone
    sim.control({"flood", "20000"});
    const auto start = std::chrono::steady_clock::now();
    std::size_t lines = 0;
    std::string last;
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(500)) {
        const auto line = client->readLine(std::chrono::milliseconds(100));
        ASSERT_TRUE(line);
        EXPECT_EQ(0u, line->rfind("set " + quoted(kThreshold + "\\f") + " \"", 0)) << *line;
        // The variable starts out empty, so the first line passes; after that, two equal lines in
        // a row fail.
        EXPECT_NE(last, *line); // a new value every time
        last = *line;
        ++lines;
    }
    sim.control({"flood", "0"});
    // 10,000 due in half a second; a loaded machine may lag, never run ahead.
    EXPECT_GT(lines, 2000u);
    EXPECT_LT(lines, 12000u);
    // Lines sent before the flood ended are still in the socket, so they are read away until 200
    // ms pass without one. If the flood did not stop, this loop would not end.
    while (client->readLine(std::chrono::milliseconds(200))) {
    }
    EXPECT_FALSE(client->readLine(std::chrono::milliseconds(100))); // stopped
    ASSERT_TRUE(stranger->readLine()); // the greeting, and nothing else
    EXPECT_EQ("", stranger->pendingBytes(std::chrono::milliseconds(50)));
}

TEST_F(SimFaults, RawLinesToOneOrAllConnections)
{
    auto first = loggedIn();
    auto second = loggedIn();
    // Connections are addressed by number, and the second login is number 2. The answer says how
    // many connections got the line. The unit adds the line feed and leaves the text as it is,
    // quotes included.
    EXPECT_EQ(std::vector<std::string>{"1"}, sim.control({"send", "2", "hello there"}));
    EXPECT_EQ("hello there\n", second->readLine());
    EXPECT_EQ(std::vector<std::string>{"2"}, sim.control({"send", "all", "get \"x\" 1"}));
    EXPECT_EQ("get \"x\" 1\n", first->readLine());
    EXPECT_EQ("get \"x\" 1\n", second->readLine());
}

TEST_F(SimFaults, AnOddNumberIsReportedInItsFormsUntilTheValueChanges)
{
    auto client = loggedIn();
    client->sendLine("sub " + quoted(kThreshold + "\\*"));
    ASSERT_TRUE(client->readLine());
    struct Case {
        const char* odd;
        std::vector<std::string> forms; // the request's optional word
        const char* text;               // the text form reported
        const char* percent;            // the percent form reported
    };
    // Each case begins from -20, the state the previous case restored. A form that the request
    // does not name keeps its normal report: "text,raw" changes the text but leaves the percent at
    // 66.666667, while "percent" does the opposite.
    const Case cases[] = {
        {"nan", {}, "-20.0 dB", "nan"},         // a number's numbers by default
        {"-inf", {"all"}, "-inf", "-inf"},
        {"1e308", {"text,raw"}, "1e308", "66.666667"},
        {"-0", {"percent"}, "-20.0 dB", "-0"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> request{"odd", kThreshold, c.odd};
        request.insert(request.end(), c.forms.begin(), c.forms.end());
        sim.control(request);
        const std::optional<std::string> pushed = client->readLine();
        ASSERT_TRUE(pushed) << c.odd;
        // The push has the text as its first value, so the prefix checks that form alone. The
        // percent form is checked with a get of its own.
        EXPECT_EQ(0u, pushed->rfind("set " + quoted(kThreshold + "\\*") + " " + quoted(c.text) + " ", 0))
            << *pushed;
        client->sendLine("get " + quoted(kThreshold + "\\%"));
        EXPECT_EQ("get " + quoted(kThreshold + "\\%") + " " + quoted(c.percent) + "\n", client->readLine())
            << c.odd;
        // A value set again ends it, also when it equals the value from before.
        sim.setValue(kThreshold, "-20");
        EXPECT_EQ("set " + quoted(kThreshold + "\\*") + " \"-20.0 dB\" \"-20\" \"66.666667\" \"-20\"\n",
                  client->readLine());
    }
    // The text of a text value.
    const std::string name = "\\\\Storage\\Presets\\SV\\Name_1";
    client->sendLine("get " + quoted(name + "\\$"));
    ASSERT_TRUE(client->readLine());
    // Without a list of forms the odd value goes to a number's numeric forms, but for a text value
    // to its text. The client is not subscribed to this path, so the next line is the answer to
    // its get.
    sim.control({"odd", name, "nan"});
    client->sendLine("get " + quoted(name + "\\$"));
    EXPECT_EQ("get " + quoted(name + "\\$") + " \"nan\"\n", client->readLine());
}

TEST_F(SimFaults, AMutedPathIsNeverAnswered)
{
    auto client = loggedIn();
    // The command mutes the answers for one path. kMute is merely another path here, used to show
    // that requests for other values are still answered, ahead of the earlier one.
    sim.control({"mute", kThreshold, "on"});
    client->sendLine("get " + quoted(kThreshold + "\\f"));
    client->sendLine("get " + quoted(kMute + "\\f"));
    EXPECT_EQ("get " + quoted(kMute + "\\f") + " \"0\"\n", client->readLine());
    sim.control({"mute", kThreshold, "off"});
    client->sendLine("get " + quoted(kThreshold + "\\f"));
    EXPECT_EQ("get " + quoted(kThreshold + "\\f") + " \"-20\"\n", client->readLine());
}

// A held path waits behind later requests; let go, its requests are answered
// in the order they came, a subscription included, which then gets pushes.
TEST_F(SimFaults, AHeldPathIsAnsweredOnceLetGo)
{
    auto client = loggedIn();
    sim.setHeld(kThreshold, true);
    client->sendLine("sub " + quoted(kThreshold + "\\f"));
    client->sendLine("get " + quoted(kThreshold + "\\$"));
    client->sendLine("get " + quoted(kMute + "\\f"));
    EXPECT_EQ("get " + quoted(kMute + "\\f") + " \"0\"\n", client->readLine());
    // The value changes while the subscription waits. The answer to the sub reports -15, the value
    // at the time of release, and not the -20 that held when the request was sent.
    sim.setValue(kThreshold, "-15"); // not pushed: the subscription waits too
    sim.setHeld(kThreshold, false);
    EXPECT_EQ("subr " + quoted(kThreshold + "\\f") + " \"-15\"\n", client->readLine());
    EXPECT_EQ("get " + quoted(kThreshold + "\\$") + " \"-15.0 dB\"\n", client->readLine());
    // The sub was answered, so a change is now pushed like for a subscription that never waited.
    sim.setValue(kThreshold, "-10");
    EXPECT_EQ("set " + quoted(kThreshold + "\\f") + " \"-10\"\n", client->readLine());
}

TEST_F(SimFaults, BadControlRequestsAreErrorsAndChangeNothing)
{
    // The list mixes an unknown command, missing arguments, wrong words, numbers out of range,
    // malformed and unknown paths, and an unknown form. It runs before a client is connected, so
    // sending to connection 0 has no target either.
    const std::vector<std::vector<std::string>> requests = {
        {"frobnicate"}, {"setr", "later"}, {"crlf"}, {"delay", "-5"}, {"refuse-login", "x"},
        {"set", "\\\\Preset\\Nothing\\SV\\Here", "1"}, {"value", "nonsense"}, {"send", "0", "x"},
        {"enable", kThreshold, "maybe"}, {"unsub", "nonsense"}, {"lc-push", "yes"}, {"flood", "-1"},
        {"close-in-login", "x"}, {"silent", "maybe"}, {"unsub-unanswered"},
        {"odd", kThreshold, ""}, {"odd", "\\\\Preset\\Nothing\\SV\\Here", "nan"}, {"mute", kThreshold, "yes"},
        {"odd", kThreshold, "nan", "units,size"},
        {"mute", "\\\\Preset\\Nothing\\SV\\Here", "on"}, {"hold", kThreshold, "yes"},
        {"hold", "\\\\Preset\\Nothing\\SV\\Here", "on"}, {"babble", "loud"}, {"babble", "garbage", "0"},
    };
    for (const auto& request : requests) {
        EXPECT_THROW(sim.control(request), std::runtime_error) << request[0];
    }
    // An ordinary login and set show that nothing was half applied: a setr fault, other line ends
    // or babble left on would change this answer or keep it away.
    auto client = loggedIn();
    client->sendLine("set " + quoted(kThreshold + "\\f") + " \"-12\"");
    EXPECT_EQ("setr " + quoted(kThreshold + "\\f") + " \"-12\"\n", client->readLine());
}

TEST_F(SimFaults, RestartComesBackOnTheSameAddressAndPortWithAFreshTable)
{
    // Address and port are noted before the restart, since the unit object could only report the
    // new ones afterwards.
    const std::string address = sim.address();
    const int port = sim.port();
    sim.setValue(kThreshold, "-5");
    auto before = loggedIn();
    sim.restart();
    EXPECT_TRUE(before->waitClosed());
    EXPECT_EQ(address, sim.address());
    EXPECT_EQ(port, sim.port());
    // The -5 set before the restart must be gone and the initial value back.
    EXPECT_EQ("-20.0 dB", sim.value(kThreshold));
    // Connecting with the noted address and port, not through sim.connect(), proves that a client
    // that knows only the old ones finds the unit again.
    SimLineClient after(address, port);
    EXPECT_TRUE(after.login());
}
