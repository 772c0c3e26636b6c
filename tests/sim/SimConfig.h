#pragma once

#include <string>

namespace kx9sim {

// What the unit answers the login, line ends and "setr" with, and how it
// answers discovery. Every switch can be given on the command line and changed
// later over the control socket.
struct FaultSwitches {
    enum class Setr { Normal, Hold, NoValue, None };
    enum class LineEnd { Lf, CrLf, CrLfWithLogin };
    enum class Discovery { Full, ClassOnly, Silent };
    // A line that never ends, sent after every login instead of any answer:
    // a dot every 100 ms, or 64 KiB chunks as fast as the client takes them.
    enum class EndlessLine { Off, Dots, Chunks };

    bool closeAfterGreeting = false;
    int refuseLogins = 0;        // correct logins still refused before one is accepted
    Setr setr = Setr::Normal;
    LineEnd lineEnd = LineEnd::Lf;
    bool pushInList = false;     // push values in the middle of every "lc" list
    int answerDelayMs = 0;
    Discovery discovery = Discovery::Full;
    int discoveryDelayMs = 0;
    int floodLinesPerSecond = 0; // pushes to every logged-in connection, whatever it subscribed
    std::string floodPath;       // empty: the threshold's units
    bool listWithoutEnd = false; // "lc" lists never get their "endlc"
    int closeInGreeting = 0;     // the next N connections close halfway through the greeting
    int closeInLogin = 0;        // the next N login answers are cut off halfway by a close
    bool silent = false;         // accept connections and never say anything
    int unansweredUnsubs = 0;    // the next N "unsub" commands get no answer
    bool hang = false;           // read nothing more and send nothing on any connection
    EndlessLine endlessLine = EndlessLine::Off;

    // A unit that ends lines but answers nothing: after every login, instead
    // of any answer, a line that answers nothing every babbleEveryMs, of
    // printable garbage or of NUL bytes.
    enum class Babble { Off, Garbage, Nuls };
    Babble babble = Babble::Off;
    int babbleEveryMs = 1000;
};

struct SimConfig {
    std::string address = "127.0.0.2";
    int port = 19272;            // 0 picks a free port
    int controlPort = 19273;
    int discoveryPort = 19272;   // -1 answers no discovery
    std::string dataFile;
    std::string user = "administrator";
    std::string password = "lanternquiver";
    std::string greeting = "KX9 control console ready";
    std::string instanceName;    // empty keeps the data file's value
    std::string softwareVersion;
    std::string logFile;
    bool verbose = false;
    FaultSwitches faults;

    // Reads the command line; throws SimError for an unknown or malformed option.
    // Returns false when only the usage was asked for.
    bool parse(int argc, const char* const argv[]);
    static std::string usage();

    static FaultSwitches::Setr setrMode(const std::string& name);
    static FaultSwitches::LineEnd lineEndMode(const std::string& name);
    static FaultSwitches::Discovery discoveryMode(const std::string& name);
    static FaultSwitches::EndlessLine endlessLineMode(const std::string& name);
    static FaultSwitches::Babble babbleMode(const std::string& name);
    static int number(const std::string& text, int minimum, int maximum, const std::string& what);

    static constexpr int kMaxFloodRate = 10000000;
};

} // namespace kx9sim
