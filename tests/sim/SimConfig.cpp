/*
 * Fills a SimConfig from the command line and supplies the number and mode-name parsing that the
 * control socket's commands use as well, so both take the same words. parse goes through the
 * arguments once and writes straight into the fields; bad input surfaces as a SimError from
 * whichever helper met it. Options before the bad one have been applied by then, so after a throw
 * the object is partly filled. When an option is repeated, the last one wins.
 */
#include "tests/sim/SimConfig.h"

#include "tests/sim/SimError.h"

#include <cstdlib>
#include <utility>

namespace kx9sim {

// Written by hand apart from parse, and the defaults it quotes repeat the initialisers of
// SimConfig and FaultSwitches. A new option or a changed default has to be updated here too.
std::string SimConfig::usage()
{
    return "usage: kx9-sim [options]\n"
           "  --address A             loopback address to serve (default 127.0.0.2)\n"
           "  --port P                control-protocol TCP port (default 19272, 0 = any free)\n"
           "  --control-port P        control socket TCP port (default 19273, 0 = any free)\n"
           "  --discovery-port P      discovery UDP port (default 19272, 0 = any free)\n"
           "  --no-discovery          answer no discovery datagrams\n"
           "  --data FILE             state-variable table\n"
           "  --user U --password W   login credentials (administrator / lanternquiver)\n"
           "  --greeting TEXT         greeting line\n"
           "  --instance NAME         instance name answered to discovery\n"
           "  --version TEXT          software version answered to discovery\n"
           "  --log FILE              append every received line to FILE\n"
           "  --verbose               report connections on standard error\n"
           "fault switches:\n"
           "  --close-after-greeting  close each connection right after the greeting\n"
           "  --refuse-logins N       refuse the next N correct logins\n"
           "  --setr MODE             normal | hold | novalue | none\n"
           "  --crlf MODE             off | on | all (all: the login answer too)\n"
           "  --lc-push               push values in the middle of every lc list\n"
           "  --delay MS              delay every answer\n"
           "  --discovery MODE        full | class-only | silent\n"
           "  --discovery-delay MS    delay discovery answers\n"
           "  --flood N               push N lines a second to every logged-in connection\n"
           "  --lc-no-end             never end an lc list with endlc\n"
           "  --close-in-greeting N   cut the next N greetings off halfway with a close\n"
           "  --close-in-login N      cut the next N login answers off halfway with a close\n"
           "  --silent                accept connections and never greet\n"
           "  --unsub-unanswered N    leave the next N unsub commands unanswered\n"
           "  --hang                  hang: read and send nothing on any connection (kept up)\n"
           "  --endless-line MODE     off | dots | chunks: after each login, a line that never\n"
           "                          ends (a dot every 100 ms, or 64 KiB chunks as fast as\n"
           "                          the client reads) instead of any answer\n"
           "  --babble MODE           off | garbage | nuls: after each login, a line of garbage\n"
           "                          or of NUL bytes every --babble-every MS instead of any answer\n"
           "  --babble-every MS       the pace of --babble (default 1000)\n";
}

// Takes a decimal number that fills the whole text and lies within both limits, which are
// themselves allowed. `what` names the option or command in the message.
int SimConfig::number(const std::string& text, int minimum, int maximum, const std::string& what)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // strtol turns an empty text into 0 and reports no leftover, so emptiness needs its own test.
    // For "12x" the end pointer stops at the x and the text is refused; "70000" converts but fails
    // a maximum of 65535. Leading blanks and a plus sign are accepted by strtol, so "+12" gives
    // 12.
    if (text.empty() || *end != '\0' || value < minimum || value > maximum) {
        throw SimError(what + " must be a number from " + std::to_string(minimum) + " to " +
                       std::to_string(maximum) + ", not '" + text + "'");
    }
    // The value lies between two int limits here, so the cast loses nothing.
    return static_cast<int>(value);
}

namespace {

// Looks a name up in a table and returns its mode; the match is exact and case-sensitive. Taking
// the array by reference lets the compiler deduce its length, so a table can grow without a count
// to maintain.
template <typename Mode, std::size_t N>
Mode modeNamed(const std::pair<const char*, Mode> (&names)[N], const std::string& name, const std::string& what)
{
    std::string choices;
    for (const auto& entry : names) {
        if (name == entry.first) {
            return entry.second;
        }
        // The choices are gathered during the search and are complete only when nothing matched,
        // which is when they are needed: "crlf mode must be one of off, on, all, not 'x'".
        choices += (choices.empty() ? "" : ", ") + std::string(entry.first);
    }
    throw SimError(what + " must be one of " + choices + ", not '" + name + "'");
}

} // namespace

// Serves both "--setr" and the "setr" command. A new mode needs a row here, and its word in
// usage() and in ControlSession::help().
FaultSwitches::Setr SimConfig::setrMode(const std::string& name)
{
    static const std::pair<const char*, FaultSwitches::Setr> kNames[] = {
        {"normal", FaultSwitches::Setr::Normal},
        {"hold", FaultSwitches::Setr::Hold},
        {"novalue", FaultSwitches::Setr::NoValue},
        {"none", FaultSwitches::Setr::None},
    };
    return modeNamed(kNames, name, "setr mode");
}

// Not a plain on/off switch, so onOff can't be used for it: the third word, "all", extends CR LF
// to the login answer.
FaultSwitches::LineEnd SimConfig::lineEndMode(const std::string& name)
{
    static const std::pair<const char*, FaultSwitches::LineEnd> kNames[] = {
        {"off", FaultSwitches::LineEnd::Lf},
        {"on", FaultSwitches::LineEnd::CrLf},
        {"all", FaultSwitches::LineEnd::CrLfWithLogin},
    };
    return modeNamed(kNames, name, "crlf mode");
}

// These modes decide what DiscoveryResponder::answer builds: three lines for "full", the class
// name alone for "class-only", and an empty text, hence no datagram, for "silent".
FaultSwitches::Discovery SimConfig::discoveryMode(const std::string& name)
{
    static const std::pair<const char*, FaultSwitches::Discovery> kNames[] = {
        {"full", FaultSwitches::Discovery::Full},
        {"class-only", FaultSwitches::Discovery::ClassOnly},
        {"silent", FaultSwitches::Discovery::Silent},
    };
    return modeNamed(kNames, name, "discovery mode");
}

// "off" is a mode like the others, so the control socket can end what "--endless-line" began.
FaultSwitches::EndlessLine SimConfig::endlessLineMode(const std::string& name)
{
    static const std::pair<const char*, FaultSwitches::EndlessLine> kNames[] = {
        {"off", FaultSwitches::EndlessLine::Off},
        {"dots", FaultSwitches::EndlessLine::Dots},
        {"chunks", FaultSwitches::EndlessLine::Chunks},
    };
    return modeNamed(kNames, name, "endless-line mode");
}

// Covers the mode alone. The pace comes from "--babble-every" or from the optional last argument
// of the "babble" command.
FaultSwitches::Babble SimConfig::babbleMode(const std::string& name)
{
    static const std::pair<const char*, FaultSwitches::Babble> kNames[] = {
        {"off", FaultSwitches::Babble::Off},
        {"garbage", FaultSwitches::Babble::Garbage},
        {"nuls", FaultSwitches::Babble::Nuls},
    };
    return modeNamed(kNames, name, "babble mode");
}

// Starts at 1 because argv[0] is the program name. "--help" returns at once, so options after it
// are neither applied nor checked, while those before it have already taken effect.
bool SimConfig::parse(int argc, const char* const argv[])
{
    constexpr int kMaxDelayMs = 600000;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Takes the next argument and moves the loop's own index past it, so it must be called
        // once for an option with a value and not at all for a flag. In "--port 0 --verbose" it
        // consumes the 0 and the loop goes on at "--verbose". The next word is taken whatever it
        // looks like: "--user --verbose" sets the user to "--verbose".
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                throw SimError(option + " needs a value");
            }
            return argv[++i];
        };
        if (option == "--help" || option == "-h") {
            return false;
        } else if (option == "--address") {
            address = value();
        } else if (option == "--port") {
            // The option text goes in as the name, so the message starts with "--port must be a
            // number from 0 to 65535".
            port = number(value(), 0, 65535, option);
        } else if (option == "--control-port") {
            controlPort = number(value(), 0, 65535, option);
        } else if (option == "--discovery-port") {
            discoveryPort = number(value(), 0, 65535, option);
        } else if (option == "--no-discovery") {
            // "--discovery-port" can't produce -1, as its minimum is 0, so the value is free to
            // mean no discovery. A later "--discovery-port" turns it on again.
            discoveryPort = -1;
        } else if (option == "--data") {
            dataFile = value();
        } else if (option == "--user") {
            user = value();
        } else if (option == "--password") {
            password = value();
        } else if (option == "--greeting") {
            greeting = value();
        } else if (option == "--instance") {
            instanceName = value();
        } else if (option == "--version") {
            softwareVersion = value();
        } else if (option == "--log") {
            logFile = value();
        } else if (option == "--verbose") {
            verbose = true;
        } else if (option == "--close-after-greeting") {
            // A flag can only be switched on here; turning it off again takes the control socket.
            faults.closeAfterGreeting = true;
        } else if (option == "--refuse-logins") {
            faults.refuseLogins = number(value(), 0, 1000000, option);
        } else if (option == "--setr") {
            faults.setr = setrMode(value());
        } else if (option == "--crlf") {
            faults.lineEnd = lineEndMode(value());
        } else if (option == "--lc-push") {
            faults.pushInList = true;
        } else if (option == "--delay") {
            faults.answerDelayMs = number(value(), 0, kMaxDelayMs, option);
        } else if (option == "--discovery") {
            faults.discovery = discoveryMode(value());
        } else if (option == "--discovery-delay") {
            faults.discoveryDelayMs = number(value(), 0, kMaxDelayMs, option);
        } else if (option == "--flood") {
            // Sets the rate alone. The command line has no option for floodPath, which stays empty
            // until the control socket is used.
            faults.floodLinesPerSecond = number(value(), 0, kMaxFloodRate, option);
        } else if (option == "--lc-no-end") {
            faults.listWithoutEnd = true;
        } else if (option == "--close-in-greeting") {
            faults.closeInGreeting = number(value(), 0, 1000000, option);
        } else if (option == "--close-in-login") {
            faults.closeInLogin = number(value(), 0, 1000000, option);
        } else if (option == "--silent") {
            faults.silent = true;
        } else if (option == "--unsub-unanswered") {
            faults.unansweredUnsubs = number(value(), 0, 1000000, option);
        } else if (option == "--hang") {
            faults.hang = true;
        } else if (option == "--endless-line") {
            faults.endlessLine = endlessLineMode(value());
        } else if (option == "--babble") {
            faults.babble = babbleMode(value());
        } else if (option == "--babble-every") {
            // Accepted without "--babble" as well; the pace is then merely stored. Zero is
            // refused, unlike for the two delays.
            faults.babbleEveryMs = number(value(), 1, kMaxDelayMs, option);
        } else {
            // A stray word without dashes ends up here too, since there are no positional
            // arguments.
            throw SimError("unknown option '" + option + "'");
        }
    }
    return true;
}

} // namespace kx9sim
