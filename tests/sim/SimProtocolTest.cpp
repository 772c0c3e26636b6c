// The simulated unit's control protocol, driven over raw loopback sockets.

#include "tests/sim/SimLineClient.h"
#include "tests/sim/SimTestSupport.h"
#include "tests/sim/SimUnit.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using kx9test::SimLineClient;
using kx9test::SimOptions;
using kx9test::SimUnit;
using kx9test::kLoginAccepted;
using kx9test::quoted;

namespace {

// Drives the simulated unit over real loopback sockets and compares its answers byte for byte,
// line ends included. A test takes clients from the fixture, sends protocol lines and reads the
// replies in order, while the control channel shows or changes what the unit holds inside, such as
// counters, subscriptions and locks. Silence is proved by expectNextIsAnswer(), which asks a fresh
// question and requires its answer to be the next line, so it needs no time-out. The last test
// starts a unit of its own because it needs a log file.
const std::string& kThreshold = kx9test::kThresholdPath;
const std::string kHpType = "\\\\Preset\\Crossover\\SV\\Band_1_HPType";

class SimProtocol : public kx9test::SimUnitTest {
protected:
    // The client's next line answers a fresh request, so nothing came in between.
    static void expectNextIsAnswer(SimLineClient& client)
    {
        // Works because the unit handles a connection's lines in order: a stray push or a late
        // answer sent earlier would be read first and fail the prefix check. The value is left
        // unchecked, since tests change it before calling this. The caller must already have read
        // every line it expects.
        client.sendLine("get " + quoted(kThreshold + "\\f"));
        const auto line = client.readLine();
        ASSERT_TRUE(line);
        EXPECT_EQ(0u, line->rfind("get " + quoted(kThreshold + "\\f"), 0)) << *line;
    }
};

} // namespace

TEST_F(SimProtocol, GreetsChecksTheLoginAndRecordsCommandsBeforeIt)
{
    auto client = sim.connect();
    EXPECT_EQ("KX9 control console ready\n", client->readLine());
    client->sendLine("get " + quoted(kThreshold + "\\*"));  // too early: recorded, not answered
    client->sendLine("connect administrator wrong");
    const auto refused = client->readLine();
    ASSERT_TRUE(refused);
    // Says only what the answer must not be; the wording of a refusal is not pinned.
    EXPECT_NE(kLoginAccepted, *refused);
    client->sendLine("connect administrator lanternquiver");
    EXPECT_EQ(kLoginAccepted, client->readLine());
    expectNextIsAnswer(*client);

    // The early get, the wrong password and the good login land in separate counters, while
    // logged_in counts the connections that are logged in at this moment.
    auto status = sim.status();
    EXPECT_EQ(1, status["early_commands"]);
    EXPECT_EQ(1, status["logins_refused"]);
    EXPECT_EQ(1, status["logins_accepted"]);
    EXPECT_EQ(1, status["logged_in"]);

    const auto lines = sim.received();
    // The early get, two logins and the get from expectNextIsAnswer(), which ends in \f. The unit
    // records a line before it judges it, so refused and unanswered ones are listed too. Sequence
    // numbers start at 0, connection ids at 1.
    ASSERT_EQ(4u, lines.size());
    const char* const expected[] = {"get \"\\\\Preset\\Compressor\\SV\\Threshold\\*\"", "connect administrator wrong",
                                    "connect administrator lanternquiver",
                                    "get \"\\\\Preset\\Compressor\\SV\\Threshold\\f\""};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(expected[i], lines[i].text);
        EXPECT_EQ(1, lines[i].connection);
        EXPECT_EQ(i, lines[i].sequence);
        // Equal times pass, since two lines can arrive within the same tick of the clock.
        EXPECT_LE(i == 0 ? 0.0 : lines[i - 1].milliseconds, lines[i].milliseconds);
    }

    // New credentials: the old ones are refused, the answer text stays the same.
    sim.control({"credentials", "operator", "two words"});
    // login() starts by reading a greeting, which a connection gets once, so both attempts need a
    // new connection. The new password holds a blank and still passes because the unit takes
    // everything after the user name as the password.
    auto second = sim.connect();
    EXPECT_FALSE(second->login());
    auto third = sim.connect();
    EXPECT_TRUE(third->login("operator", "two words"));
}

// Checks which suffix yields which representation. Threshold's numbers fit a linear range from -60
// to 0 dB: (-20 + 60) / 60 gives 66.666667 percent. An empty suffix answers like \$.
TEST_F(SimProtocol, GetAnswersEveryRepresentationWithPathAndSuffix)
{
    auto client = loggedIn();
    const std::pair<std::string, std::string> cases[] = {
        {"\\*", " \"-20.0 dB\" \"-20\" \"66.666667\" \"-20\""},
        {"\\$", " \"-20.0 dB\""},
        {"\\f", " \"-20\""},
        {"\\%", " \"66.666667\""},
        {"\\r", " \"-20\""},
        {"\\Enabled", " \"true\""},
        {"\\step", " \"0.5\""},
        {"", " \"-20.0 dB\""},
    };
    for (const auto& c : cases) {
        const std::string path = quoted(kThreshold + c.first);
        client->sendLine("get " + path);
        EXPECT_EQ("get " + path + c.second + "\n", client->readLine());
        // The reply starts with "get" here too, so a client cannot tell from it which of the two
        // words was used.
        client->sendLine("asyncget " + path);
        EXPECT_EQ("get " + path + c.second + "\n", client->readLine());
    }
    client->sendLine("get \"\\\\Node\\AT\\Class_Name\"");
    EXPECT_EQ("get \"\\\\Node\\AT\\Class_Name\" \"ktzTessalineKX9\"\n", client->readLine());
    client->sendLine("get \"\\\\Node\\AT\\Instance_Name\"");
    EXPECT_EQ("get \"\\\\Node\\AT\\Instance_Name\" \"KX9 Sim " + sim.address() + "\"\n", client->readLine());

    // Paths and suffixes the unit does not have get no answer at all.
    for (const std::string& unknown : {kThreshold + "\\EnabledX", std::string("\\\\Preset\\Compressor\\SV\\Nope\\*"),
                                       std::string("\\\\Preset\\Compressor\\Threshold"), std::string("nonsense")}) {
        // An unknown suffix, an absent variable, a path lacking its SV part and plain text.
        // Together with the unknown word sent next, which has a valid path, five lines must stay
        // unanswered for the check below to pass.
        client->sendLine("get " + quoted(unknown));
    }
    client->sendLine("frobnicate " + quoted(kThreshold + "\\*"));
    expectNextIsAnswer(*client);

    // This client has no subscription, so the change sends it nothing and the next line is the
    // answer to its own get.
    sim.control({"enable", kThreshold, "false"});
    client->sendLine("get " + quoted(kThreshold + "\\Enabled"));
    EXPECT_EQ("get " + quoted(kThreshold + "\\Enabled") + " \"false\"\n", client->readLine());
}

// Two subscribers with different suffixes and a setter without a subscription show who hears a
// change, in which form and in which order.
TEST_F(SimProtocol, SetAnswersSetrAndPushesToEverySubscriber)
{
    auto all = loggedIn();
    auto units = loggedIn();
    auto setter = loggedIn();
    all->sendLine("sub " + quoted(kThreshold + "\\*"));
    EXPECT_EQ("subr " + quoted(kThreshold + "\\*") + " \"-20.0 dB\" \"-20\" \"66.666667\" \"-20\"\n", all->readLine());
    units->sendLine("sub " + quoted(kThreshold + "\\f"));
    EXPECT_EQ("subr " + quoted(kThreshold + "\\f") + " \"-20\"\n", units->readLine());

    // Half of the -60 to 0 range is -30. The setter is answered in the form it used, the
    // subscribers in the form they named in sub.
    setter->sendLine("set " + quoted(kThreshold + "\\%") + " \"50\"");
    EXPECT_EQ("setr " + quoted(kThreshold + "\\%") + " \"50\"\n", setter->readLine());
    EXPECT_EQ("set " + quoted(kThreshold + "\\*") + " \"-30.0 dB\" \"-30\" \"50\" \"-30\"\n", all->readLine());
    EXPECT_EQ("set " + quoted(kThreshold + "\\f") + " \"-30\"\n", units->readLine());
    expectNextIsAnswer(*setter);  // not subscribed: no push

    // The same value again changes nothing and pushes nothing; a value out of range is clamped.
    setter->sendLine("set " + quoted(kThreshold + "\\f") + " \"-30\"");
    // An unchanged value still earns its setr; only the push is left out.
    EXPECT_EQ("setr " + quoted(kThreshold + "\\f") + " \"-30\"\n", setter->readLine());
    expectNextIsAnswer(*all);
    setter->sendLine("set " + quoted(kThreshold + "\\$") + " \"12 dB\"");
    // 12 lies above the top of the range. The answer carries the stored value and not the
    // requested one, which is how a client learns of the clamping.
    EXPECT_EQ("setr " + quoted(kThreshold + "\\$") + " \"0.0 dB\"\n", setter->readLine());
    EXPECT_EQ("set " + quoted(kThreshold + "\\f") + " \"0\"\n", units->readLine());

    // A subscriber that sets hears its answer first, then the push like everybody else.
    units->sendLine("set " + quoted(kThreshold + "\\r") + " \"-40\"");
    EXPECT_EQ("setr " + quoted(kThreshold + "\\r") + " \"-40\"\n", units->readLine());
    EXPECT_EQ("set " + quoted(kThreshold + "\\f") + " \"-40\"\n", units->readLine());
    EXPECT_EQ("-40.0 dB", sim.value(kThreshold));

    // A change made at the unit reaches the subscribers too.
    sim.setValue(kThreshold, "-10");
    EXPECT_EQ("set " + quoted(kThreshold + "\\f") + " \"-10\"\n", units->readLine());
}

// Bump counts in steps, not units: -4 times the step of 0.5 moves -20 to -22, and 38 / 60 is
// 63.333333 percent.
TEST_F(SimProtocol, BumpMovesByStepsAndPushes)
{
    auto watcher = loggedIn();
    auto bumper = loggedIn();
    watcher->sendLine("sub " + quoted(kThreshold + "\\*"));
    ASSERT_TRUE(watcher->readLine());
    bumper->sendLine("bump " + quoted(kThreshold + "\\f") + " \"-4\"");
    EXPECT_EQ("bumpr " + quoted(kThreshold + "\\f") + " \"-22\"\n", bumper->readLine());
    EXPECT_EQ("set " + quoted(kThreshold + "\\*") + " \"-22.0 dB\" \"-22\" \"63.333333\" \"-22\"\n",
              watcher->readLine());
    // Enumerations move by whole entries and stop at the ends.
    bumper->sendLine("bump " + quoted(kHpType + "\\$") + " \"1\"");
    // The start is the entry before this one, "Linkwitz-Riley 24", tenth in the list. Going back
    // 20 from the eleventh would pass the front, so the next bump ends on the first entry.
    EXPECT_EQ("bumpr " + quoted(kHpType + "\\$") + " \"Linkwitz-Riley 36\"\n", bumper->readLine());
    bumper->sendLine("bump " + quoted(kHpType + "\\$") + " \"-20\"");
    EXPECT_EQ("bumpr " + quoted(kHpType + "\\$") + " \"Butterworth 6\"\n", bumper->readLine());
}

TEST_F(SimProtocol, UnsubscribeAnswersAndStopsThePushes)
{
    auto watcher = loggedIn();
    auto setter = loggedIn();
    watcher->sendLine("sub " + quoted(kThreshold + "\\*"));
    ASSERT_TRUE(watcher->readLine());
    EXPECT_EQ(std::vector<std::string>{"1 " + kThreshold + "\\*"}, sim.subscriptions());
    watcher->sendLine("unsub " + quoted(kThreshold + "\\*"));
    EXPECT_EQ("unsub " + quoted(kThreshold + "\\*") + "\n", watcher->readLine());
    EXPECT_TRUE(sim.subscriptions().empty());
    setter->sendLine("set " + quoted(kThreshold + "\\f") + " \"-1\"");
    // Waiting for setr settles the order: the unit pushes in the same step in which it answers the
    // set, so a push to the watcher would sit ahead of the answer requested afterwards.
    ASSERT_TRUE(setter->readLine());
    expectNextIsAnswer(*watcher);
}

TEST_F(SimProtocol, EnumerationListsAndTextValues)
{
    auto client = loggedIn();
    const std::vector<std::string> types = {
        "Butterworth 6", "Butterworth 12", "Butterworth 18", "Butterworth 24", "Butterworth 30",
        "Butterworth 36", "Butterworth 42", "Butterworth 48", "Linkwitz-Riley 12", "Linkwitz-Riley 24",
        "Linkwitz-Riley 36", "Linkwitz-Riley 48", "Off"};
    // get and asyncget on \EN count as list requests and are answered under the word "lc". Entries
    // come as bare lines, so only the first and last line mark the list's bounds.
    for (const char* command : {"lc", "get", "asyncget"}) {
        SCOPED_TRACE(command);
        client->sendLine(std::string(command) + " " + quoted(kHpType + "\\EN"));
        EXPECT_EQ("lc " + quoted(kHpType + "\\EN") + "\n", client->readLine());
        for (const std::string& entry : types) {
            EXPECT_EQ(entry + "\n", client->readLine());
        }
        EXPECT_EQ("endlc\n", client->readLine());
    }
    client->sendLine("lc " + quoted(kThreshold + "\\EN"));  // not an enumeration: an empty list
    EXPECT_EQ("lc " + quoted(kThreshold + "\\EN") + "\n", client->readLine());
    EXPECT_EQ("endlc\n", client->readLine());

    // A text holding double quotes travels in single quotes.
    const std::string speaker = "\\\\Node\\SetupWizardCurrentChoices\\SV\\MainSpeaker";
    client->sendLine("get " + quoted(speaker + "\\$"));
    EXPECT_EQ("get " + quoted(speaker + "\\$") + " '<Cabinet Brand=\"Tessaline\" Series=\"TX\" Model=\"TX12\"/>'\n",
              client->readLine());
    const std::string name = "\\\\Storage\\Presets\\SV\\Name_3";
    client->sendLine("set " + quoted(name + "\\$") + " \"My Show\"");
    EXPECT_EQ("setr " + quoted(name + "\\$") + " \"My Show\"\n", client->readLine());
    // Read back through the control channel, which shows that the text was stored and not merely
    // echoed.
    EXPECT_EQ("My Show", sim.value(name));
}

TEST_F(SimProtocol, LockAndUnlockAreRecordedWithoutAnswer)
{
    auto client = loggedIn();
    client->sendLine("lock " + quoted(kThreshold));
    // Shows that lock has no answer, and also makes sure the unit has handled it before the
    // control channel, a separate connection, asks for the locks.
    expectNextIsAnswer(*client);
    EXPECT_EQ(std::vector<std::string>{kThreshold}, sim.control({"locks"}));
    client->sendLine("unlock " + quoted(kThreshold));
    expectNextIsAnswer(*client);
    EXPECT_TRUE(sim.control({"locks"}).empty());
    EXPECT_TRUE(sim.waitForLine("unlock " + quoted(kThreshold)));
}

TEST_F(SimProtocol, GarbageLinesAreLoggedAndNeverStopTheUnit)
{
    auto client = loggedIn();
    // A fixed seed with a plain modulo gives the same 300 lines on each run, so a failure can be
    // repeated. Lengths run from 0 to 59.
    std::mt19937 random(7);
    // Mixes quotes, blanks, control bytes and letters of real commands. It has no 'o', so no line
    // can spell "connect" and log the client out through a refused login; the final get depends on
    // that.
    const std::string alphabet = "\\\"' \t\r$*%fr getsubunsbumplc\x01\xff";
    for (int i = 0; i < 300; ++i) {
        std::string line;
        const int length = static_cast<int>(random() % 60);
        for (int k = 0; k < length; ++k) {
            line.push_back(alphabet[random() % alphabet.size()]);
        }
        client->sendLine(line);
    }
    // Whatever was answered, the unit still serves this and new connections.
    client->sendLine("get \"\\\\Node\\AT\\Class_Name\"");
    bool found = false;
    // Skips whatever the garbage drew as answers. The loop also ends, with found still false, when
    // readLine() times out or the connection closes.
    while (const auto line = client->readLine()) {
        if (*line == "get \"\\\\Node\\AT\\Class_Name\" \"ktzTessalineKX9\"\n") {
            found = true;
            break;
        }
    }
    EXPECT_TRUE(found);
    auto other = loggedIn();
    expectNextIsAnswer(*other);
}

// 71680 bytes without a line end must cost this client its connection and leave the unit able to
// take the next one.
TEST_F(SimProtocol, OverlongLineEndsTheConnection)
{
    auto client = loggedIn();
    try {
        client->sendRaw(std::string(70 * 1024, 'x'));
    } catch (const std::runtime_error&) {
        // The unit may reset the connection before the last bytes are sent.
    }
    EXPECT_TRUE(client->waitClosed());
    auto other = loggedIn();
    expectNextIsAnswer(*other);
}

TEST(SimLogFile, ReceivedLinesAreAppendedToTheLogFile)
{
    const std::string file = std::string(KX9_BINARY_DIR) + "/sim-log-test-" + std::to_string(::getpid()) + ".log";
    std::remove(file.c_str());
    {
        // The inner scope destroys client and unit before the file is opened for reading.
        SimOptions options = kx9test::protocolOnlyOptions();
        options.logFile = file;
        SimUnit sim(options);
        auto client = sim.connect();
        ASSERT_TRUE(client->login());
        client->sendLine("get " + quoted(kThreshold + "\\$"));
        ASSERT_TRUE(client->readLine());
    }
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    ASSERT_EQ(2u, lines.size());
    // A log line starts with sequence number and connection id, here 0 and 1. What stands between
    // them and the command is not pinned, so the command is searched for.
    EXPECT_EQ(0u, lines[0].rfind("0 1 ", 0));
    EXPECT_NE(std::string::npos, lines[0].find(" connect administrator lanternquiver"));
    EXPECT_NE(std::string::npos, lines[1].find(" get \"\\\\Preset\\Compressor\\SV\\Threshold\\$\""));
    std::remove(file.c_str());
}
