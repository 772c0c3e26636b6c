/*
 * Takes commands as text lines on a TCP socket and runs them against a live SimServer. The read
 * handler splits a line into words, hands them to execute and writes the collected reply; the next
 * read starts after that write has finished, so requests on one connection are answered in order.
 * A failed command is thrown as an exception and becomes an "error" line, which leaves the session
 * usable. Handlers hold a shared pointer to the session, and when no handler is pending it goes
 * away. The switches changed here belong to the server, so they outlast the session that set them.
 */
#include "tests/sim/ControlSession.h"

#include "tests/sim/CommandLine.h"
#include "tests/sim/SimError.h"
#include "tests/sim/SimServer.h"
#include "tests/sim/StateVariable.h"

#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>

#include <istream>

namespace kx9sim {

namespace asio = boost::asio;

namespace {

// Upper limit for arguments in milliseconds, ten minutes: "delay 600000" is taken and "delay
// 600001" gets an error. SimConfig::parse has its own constant of this name for the command line,
// so the two need to change together.
constexpr int kMaxDelayMs = 600000;

// The match is exact and case-sensitive, so "ON" or an empty word throws instead of counting as
// off.
bool onOff(const std::string& text)
{
    if (text == "on") {
        return true;
    }
    if (text == "off") {
        return false;
    }
    throw SimError("expected on or off, not '" + text + "'");
}

// args[0] is the command word, so `count` arguments mean count + 1 entries: "set" with a count of
// 2 needs three. Extra words pass, which lets commands with an optional last argument use this
// check too. The list must not be empty, because the message reads args[0].
void needArgs(const std::vector<std::string>& args, std::size_t count)
{
    if (args.size() < count + 1) {
        throw SimError(args[0] + " needs " + std::to_string(count) + " argument(s); see help");
    }
}

// "WORD PATH on|off": a switch of one state variable, through `apply`, which
// is false for an unknown path.
template <class Apply>
void switchPath(const std::vector<std::string>& args, Apply apply)
{
    // This has to come first, since the next check reads args[2].
    needArgs(args, 2);
    if (args[2] != "on" && args[2] != "off") {
        throw SimError(args[0] + " takes on or off");
    }
    // The word was checked before this call, so a misspelt "on" changes nothing on the server.
    if (!apply(args[1], args[2] == "on")) {
        throw SimError("no such state variable: " + args[1]);
    }
}

} // namespace

// The 64 KiB given to input_ bounds a request. When the buffer is full and holds no newline, the
// read completes with an error and the session ends.
ControlSession::ControlSession(SimServer& server, asio::ip::tcp::socket socket)
    : server_(server), socket_(std::move(socket)), input_(64 * 1024)
{
}

// The session must already be owned by a shared_ptr here, because readNext calls shared_from_this.
// That is why reading can't begin in the constructor.
void ControlSession::start()
{
    readNext();
}

void ControlSession::readNext()
{
    auto self = shared_from_this();
    asio::async_read_until(socket_, input_, '\n', [this, self](const boost::system::error_code& error, std::size_t) {
        if (error) {
            return;  // the session ends with its last handler
        }
        std::string line;
        // async_read_until may have read beyond the newline. getline takes one line and leaves the
        // rest in input_, so commands sent in one burst are handled one after the other.
        std::istream in(&input_);
        std::getline(in, line);
        // Accepts clients that end lines with CR LF; otherwise the CR would stick to the last
        // argument and "on" would not match.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        bool quit = false;
        // async_write does not copy the bytes, so the write handler shares ownership of the string
        // until the write is done.
        auto reply = std::make_shared<std::string>();
        try {
            const std::vector<std::string> args = CommandLine::split(line);
            if (args.empty()) {
                *reply = "ok\n";
            } else {
                // execute returns its whole list before anything is added to the reply, so a
                // command that throws yields the error line alone, with no partial data before it.
                for (const std::string& data : execute(server_, args, quit)) {
                    *reply += "- " + data + "\n";
                }
                *reply += "ok\n";
            }
        } catch (const std::exception& e) {
            *reply += std::string("error ") + e.what() + "\n";
        }
        asio::async_write(socket_, asio::buffer(*reply),
                          [this, self, reply, quit](const boost::system::error_code& writeError, std::size_t) {
                              // Shutdown waits for the write to end, so the client can get its
                              // "ok" first; it happens even if that write failed. Without quit, a
                              // write error starts no new read, which releases the last reference
                              // to the session.
                              if (quit) {
                                  server_.shutdown();
                              } else if (!writeError) {
                                  readNext();
                              }
                          });
    });
}

// This list is kept by hand next to the chain in execute, so a new command needs an entry in both.
std::string ControlSession::help()
{
    return "status | log [FROM] | subs | locks | value PATH | set PATH TEXT | odd PATH TEXT [FORMS] | mute PATH on|off\n"
           "enable PATH true|false\n"
           "drop | close-after-greeting on|off | refuse-login N | credentials USER PASSWORD\n"
           "setr normal|hold|novalue|none | release | crlf off|on|all | unsub PATH | lc-push on|off\n"
           "delay MS | send CONNECTION|all LINE | discovery full|class-only|silent | discovery-delay MS\n"
           "instance NAME | datagram | flood N [PATH] | lc-no-end on|off | close-in-greeting N\n"
           "close-in-login N | silent on|off | unsub-unanswered N | hang on|off | vanish\n"
           "endless-line off|dots|chunks | hold PATH on|off | babble off|garbage|nuls [MS] | quit";
}

// Works without a session or socket, as everything it needs is passed in. `args` must hold at
// least the command word. `quit` is set to true by one command and is otherwise left alone, so the
// caller has to start it at false.
std::vector<std::string> ControlSession::execute(SimServer& server, const std::vector<std::string>& args, bool& quit)
{
    const std::string& word = args[0];
    // A reference, not a copy: assigning to a field changes the server's own switches at once.
    FaultSwitches& faults = server.faults();
    std::vector<std::string> out;
    if (word == "help") {
        out.push_back(help());
    } else if (word == "status") {
        out = server.statusLines();
    } else if (word == "log") {
        // FROM is a sequence number and is inclusive: "log 5" gives entries 5 and up, so a reader
        // that passes the last number it saw plus one gets just the new lines. Without it the
        // listing starts at the oldest entry still in memory.
        const std::uint64_t from =
            args.size() > 1 ? static_cast<std::uint64_t>(SimConfig::number(args[1], 0, 2147483647, "log start")) : 0;
        for (const auto& entry : server.log().since(from)) {
            out.push_back(ReceivedLog::format(entry));
        }
    } else if (word == "subs") {
        out = server.subscriptionLines();
    } else if (word == "locks") {
        out = server.lockLines();
    } else if (word == "value") {
        needArgs(args, 1);
        const StateVariable* sv = server.table().find(args[1]);
        if (sv == nullptr) {
            throw SimError("no such state variable: " + args[1]);
        }
        // The five data lines carry no labels, so their order (text, units, percent, raw, enabled)
        // is part of the reply format.
        out = {sv->textForm(), sv->unitsForm(), sv->percentForm(), sv->rawForm(), sv->enabled ? "true" : "false"};
    } else if (word == "set") {
        needArgs(args, 2);
        if (!server.setValue(args[1], args[2])) {
            throw SimError("no such state variable: " + args[1]);
        }
    } else if (word == "odd") {
        needArgs(args, 2);
        // "set" passes an empty text on; this command refuses it before the server is asked.
        if (args[2].empty()) {
            throw SimError("odd takes a text that is not empty");
        }
        if (!server.setOddValue(args[1], args[2], args.size() > 3 ? args[3] : std::string())) {
            throw SimError("no such state variable: " + args[1]);
        }
    } else if (word == "mute") {
        switchPath(args, [&](const std::string& path, bool on) { return server.setMuted(path, on); });
    } else if (word == "enable") {
        needArgs(args, 2);
        if (args[2] != "true" && args[2] != "false") {
            throw SimError("enable takes true or false");
        }
        if (!server.setEnabled(args[1], args[2] == "true")) {
            throw SimError("no such state variable: " + args[1]);
        }
    } else if (word == "drop") {
        server.dropConnections();
    } else if (word == "close-after-greeting") {
        needArgs(args, 1);
        faults.closeAfterGreeting = onOff(args[1]);
    } else if (word == "refuse-login") {
        needArgs(args, 1);
        // Passing the command word as the name makes the error read "refuse-login must be a number
        // from 0 to 1000000, not 'x'".
        faults.refuseLogins = SimConfig::number(args[1], 0, 1000000, word);
    } else if (word == "credentials") {
        needArgs(args, 2);
        server.setCredentials(args[1], args[2]);
    } else if (word == "setr") {
        needArgs(args, 1);
        faults.setr = SimConfig::setrMode(args[1]);
    } else if (word == "release") {
        out.push_back(std::to_string(server.releaseHeldSetr()));
    } else if (word == "crlf") {
        needArgs(args, 1);
        faults.lineEnd = SimConfig::lineEndMode(args[1]);
    } else if (word == "unsub") {
        needArgs(args, 1);
        out.push_back(std::to_string(server.sendUnsolicitedUnsub(args[1])));
    } else if (word == "lc-push") {
        needArgs(args, 1);
        faults.pushInList = onOff(args[1]);
    } else if (word == "delay") {
        needArgs(args, 1);
        faults.answerDelayMs = SimConfig::number(args[1], 0, kMaxDelayMs, word);
    } else if (word == "send") {
        needArgs(args, 2);
        // Zero stands for all connections in the call, so the number must start at 1; "send 0
        // LINE" is an error and not a broadcast.
        const int connection = args[1] == "all" ? 0 : SimConfig::number(args[1], 1, 2147483647, "connection");
        out.push_back(std::to_string(server.sendRaw(connection, args[2])));
    } else if (word == "discovery") {
        needArgs(args, 1);
        faults.discovery = SimConfig::discoveryMode(args[1]);
    } else if (word == "discovery-delay") {
        needArgs(args, 1);
        faults.discoveryDelayMs = SimConfig::number(args[1], 0, kMaxDelayMs, word);
    } else if (word == "instance") {
        needArgs(args, 1);
        // Uses the path that DiscoveryResponder::answer looks up for the instance name.
        server.setValue(SimServer::kInstanceNamePath, args[1]);
    } else if (word == "datagram") {
        // Two lines, sender first. Both are empty until a datagram has arrived.
        out = {server.discovery().lastSender(), server.discovery().lastDatagramHex()};
    } else if (word == "flood") {
        needArgs(args, 1);
        // A missing PATH is passed as an empty string, not as the path of an earlier flood
        // command.
        server.setFlood(SimConfig::number(args[1], 0, SimConfig::kMaxFloodRate, word),
                        args.size() > 2 ? args[2] : std::string());
    } else if (word == "lc-no-end") {
        needArgs(args, 1);
        faults.listWithoutEnd = onOff(args[1]);
    } else if (word == "close-in-greeting") {
        needArgs(args, 1);
        faults.closeInGreeting = SimConfig::number(args[1], 0, 1000000, word);
    } else if (word == "close-in-login") {
        needArgs(args, 1);
        faults.closeInLogin = SimConfig::number(args[1], 0, 1000000, word);
    } else if (word == "silent") {
        needArgs(args, 1);
        faults.silent = onOff(args[1]);
    } else if (word == "unsub-unanswered") {
        needArgs(args, 1);
        faults.unansweredUnsubs = SimConfig::number(args[1], 0, 1000000, word);
    } else if (word == "hang") {
        needArgs(args, 1);
        server.setHung(onOff(args[1]));
    } else if (word == "endless-line") {
        needArgs(args, 1);
        server.setEndlessLine(SimConfig::endlessLineMode(args[1]));
    } else if (word == "babble") {
        needArgs(args, 1);
        const FaultSwitches::Babble mode = SimConfig::babbleMode(args[1]);
        // Without MS the pace now in the switches is passed back, so the mode can be changed by
        // itself. The least pace is 1, unlike the delays, which may be 0.
        server.setBabble(mode, args.size() > 2 ? SimConfig::number(args[2], 1, kMaxDelayMs, word) : faults.babbleEveryMs);
    } else if (word == "vanish") {
        out.push_back(std::to_string(server.vanish()));
    } else if (word == "hold") {
        switchPath(args, [&](const std::string& path, bool on) { return server.setHeld(path, on); });
    } else if (word == "quit") {
        // Just a mark for the caller: the read handler shuts the server down after the reply is
        // written.
        quit = true;
    } else {
        throw SimError("unknown command '" + word + "'; try help");
    }
    return out;
}

} // namespace kx9sim
