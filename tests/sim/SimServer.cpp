/*
 * Runs the simulated unit on one io_context. start() binds the sockets and arms two accept loops;
 * protocol connections hand their lines to onLine(), which records them and passes them to the
 * login check or to onCommand(). Commands act on the state-variable table, answer through
 * sendLine() and spread changes through pushValue(). The fault switches in config_ are consulted
 * along that path, so a switch changed at run time acts on the next line. Nothing is locked:
 * handlers, timers and setters must run on the one thread that runs the io_context.
 */
#include "tests/sim/SimServer.h"

#include "tests/sim/CommandLine.h"
#include "tests/sim/ControlSession.h"
#include "tests/sim/SimError.h"
#include "tests/sim/StateVariable.h"

#include <algorithm>
#include <iostream>
#include <iterator>
#include <utility>

namespace kx9sim {

namespace asio = boost::asio;
using asio::ip::tcp;

const char* const SimServer::kClassNamePath = "\\\\Node\\AT\\Class_Name";
const char* const SimServer::kInstanceNamePath = "\\\\Node\\AT\\Instance_Name";
const char* const SimServer::kSoftwareVersionPath = "\\\\Node\\AT\\Software_Version";

namespace {

// Names the administrator whatever user logged in: changing the credentials does not change this
// text. The line end is added on sending.
constexpr const char* kLoginAccepted = "connect logged in as administrator";
constexpr const char* kLoginRefused = "connect login refused";

// Guarantees that the path exists afterwards. A value from the loaded table beats the fallback,
// and a non-empty override beats both; an empty override means none was configured.
void ensureAttribute(SvTable& table, const std::string& path, const std::string& fallback,
                     const std::string& override)
{
    if (table.find(path) == nullptr) {
        StateVariable attribute;
        attribute.kind = StateVariable::Kind::String;
        attribute.setText(fallback);
        table.add(path, attribute);
    }
    if (!override.empty()) {
        table.find(path)->setText(override);
    }
}

} // namespace

// log_ reads config_.logFile because the parameter has been moved from by then, so config_ has to
// be declared ahead of log_. The attributes are filled in here so that get finds them in the table
// like any other path. The class name has no override.
SimServer::SimServer(asio::io_context& io, SimConfig config, SvTable table)
    : io_(io),
      config_(std::move(config)),
      table_(std::move(table)),
      log_(config_.logFile),
      acceptor_(io),
      controlAcceptor_(io),
      discovery_(io, *this),
      floodTimer_(io),
      endlessTimer_(io),
      babbleTimer_(io)
{
    ensureAttribute(table_, kClassNamePath, "ktzTessalineKX9", std::string());
    ensureAttribute(table_, kInstanceNamePath, "KX9 Sim " + config_.address, config_.instanceName);
    ensureAttribute(table_, kSoftwareVersionPath, "1.0.0", config_.softwareVersion);
}

SimServer::~SimServer() = default;

// Throws SimError for an unusable address and boost's system_error when a socket cannot be opened
// or bound, which main() turns into its exit codes. The faults come last because the flood and
// endless-line ticks stop at once if acceptor_ is not open yet. No client is served before the
// io_context runs.
void SimServer::start()
{
    boost::system::error_code error;
    // Parses literal addresses only, without a name lookup, so a host name such as "localhost"
    // ends in the SimError below.
    const asio::ip::address address = asio::ip::make_address(config_.address, error);
    if (error) {
        throw SimError("not an IP address: " + config_.address);
    }
    // The unit is a test peer: it never listens outside the loopback network.
    if (!address.is_loopback()) {
        throw SimError("refusing to serve a non-loopback address: " + config_.address);
    }
    auto listen = [&address](tcp::acceptor& acceptor, int port) {
        const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
        acceptor.open(endpoint.protocol());
        // Has to precede bind() to take effect. It lets a restarted unit take the same port while
        // connections of the previous run are still winding down.
        acceptor.set_option(tcp::acceptor::reuse_address(true));
        acceptor.bind(endpoint);
        acceptor.listen();
    };
    listen(acceptor_, config_.port);
    listen(controlAcceptor_, config_.controlPort);
    // A negative port switches discovery off; 0 still starts it.
    if (config_.discoveryPort >= 0) {
        discovery_.start(address, config_.discoveryPort);
    }
    acceptNext();
    acceptControl();
    setFlood(config_.faults.floodLinesPerSecond, config_.faults.floodPath);
    setEndlessLine(config_.faults.endlessLine);
    setBabble(config_.faults.babble, config_.faults.babbleEveryMs);
}

// The acceptors close first, so that an accept or tick handler which still gets to run finds them
// closed and does not arm itself again. io_.stop() comes last and makes run() return without
// waiting for pending operations.
void SimServer::shutdown()
{
    boost::system::error_code ignored;
    acceptor_.close(ignored);
    controlAcceptor_.close(ignored);
    floodTimer_.cancel();
    endlessTimer_.cancel();
    babbleTimer_.cancel();
    discovery_.close();
    dropConnections();
    io_.stop();
}

// Asks the socket and not the configuration: with a configured port of 0 the system picks one, and
// this returns the real number. Throws when the acceptor is not open, so call it between start()
// and shutdown().
int SimServer::port() const
{
    return acceptor_.local_endpoint().port();
}

int SimServer::controlPort() const
{
    return controlAcceptor_.local_endpoint().port();
}

int SimServer::discoveryPort() const
{
    return discovery_.port();
}

// Handles one connection and arms itself again. An accept error is skipped and the loop goes on;
// only a closed acceptor ends it. is_open() is tested as well because a handler that was already
// queued at shutdown carries no abort error.
void SimServer::acceptNext()
{
    acceptor_.async_accept([this](const boost::system::error_code& error, tcp::socket socket) {
        if (error == asio::error::operation_aborted || !acceptor_.is_open()) {
            return;
        }
        if (!error) {
            // Shared ownership is required: held answers and requests keep weak references to the
            // connection. Ids count up and are not reused, so log lines stay attributable after a
            // connection has gone.
            auto connection = std::make_shared<SimConnection>(*this, std::move(socket), nextConnectionId_++);
            connections_.push_back(connection);
            ++accepted_;
            note("connection " + std::to_string(connection->id()) + " opened");
            FaultSwitches& faults = config_.faults;
            // Comes before start(), so that a connection accepted while the unit hangs begins in
            // the state setHung() gave the existing ones.
            if (faults.hang) {
                connection->pause();
            }
            // The order matters for the counters: a silent connection does not use up
            // closeInGreeting, which drops by one per greeting cut short.
            if (faults.silent) {
                connection->start(std::string(), false);
            } else if (faults.closeInGreeting > 0) {
                --faults.closeInGreeting;
                // Half the greeting and no line end. The 25 characters of "KX9 control console
                // ready" give 25 / 2 = 12, so "KX9 control " is sent.
                connection->start(config_.greeting.substr(0, config_.greeting.size() / 2), true);
            } else {
                connection->start(config_.greeting + lineEnd(false), faults.closeAfterGreeting);
            }
        }
        acceptNext();
    });
}

void SimServer::acceptControl()
{
    controlAcceptor_.async_accept([this](const boost::system::error_code& error, tcp::socket socket) {
        if (error == asio::error::operation_aborted || !controlAcceptor_.is_open()) {
            return;
        }
        if (!error) {
            // The server keeps no reference to the session. Once start() returns, only references
            // the session has taken to itself keep it alive.
            std::make_shared<ControlSession>(*this, std::move(socket))->start();
        }
        acceptControl();
    });
}

// Removes the server's reference, which may be the last one, so the id is read for the note
// beforehand. A connection that vanish() has already taken out of the list is simply not found.
void SimServer::onClosed(SimConnection& connection)
{
    note("connection " + std::to_string(connection.id()) + " closed");
    connections_.remove_if([&connection](const std::shared_ptr<SimConnection>& c) { return c.get() == &connection; });
}

// Returns a copy for callers that send or close while walking: onClosed() removes entries from
// connections_, and the copied pointers keep both the walk and the connections valid.
std::vector<std::shared_ptr<SimConnection>> SimServer::openConnections() const
{
    return std::vector<std::shared_ptr<SimConnection>>(connections_.begin(), connections_.end());
}

void SimServer::note(const std::string& text) const
{
    if (config_.verbose) {
        std::cerr << "kx9-sim " << config_.address << ": " << text << std::endl;
    }
}

// The login answer has its own case: CrLf leaves it with a bare "\n" while other lines get "\r\n",
// and CrLfWithLogin changes it too. The last return serves values outside the enumeration.
std::string SimServer::lineEnd(bool loginAnswer) const
{
    switch (config_.faults.lineEnd) {
    case FaultSwitches::LineEnd::Lf:
        return "\n";
    case FaultSwitches::LineEnd::CrLf:
        return loginAnswer ? "\n" : "\r\n";
    case FaultSwitches::LineEnd::CrLfWithLogin:
        return "\r\n";
    }
    return "\n";
}

// Common way out for answers and pushes, adding line end and delay. The flag is needed because
// onLogin() marks the connection as logged in before it answers; without it the endless-line and
// babble faults would swallow the login answer. Flood, endless line and babble call
// connection.send() directly and so bypass both the checks and the delay.
void SimServer::sendLine(SimConnection& connection, const std::string& line, bool loginAnswer)
{
    if (config_.faults.endlessLine != FaultSwitches::EndlessLine::Off && connection.loggedIn() && !loginAnswer) {
        return; // it would end the line
    }
    if (config_.faults.babble != FaultSwitches::Babble::Off && connection.loggedIn() && !loginAnswer) {
        return; // it answers nothing
    }
    connection.send(line + lineEnd(loginAnswer), std::chrono::milliseconds(config_.faults.answerDelayMs));
}

void SimServer::onLine(SimConnection& connection, const std::string& line)
{
    // Recorded before any test, so blank lines, early commands and lines sent to a silent unit
    // appear in the log as well.
    log_.add(connection.id(), line);
    const std::vector<std::string> tokens = CommandLine::split(line);
    if (tokens.empty() || config_.faults.silent) {
        return;
    }
    // Checked ahead of the login state, so a logged-in connection may log in again, and a refusal
    // then logs it out.
    if (tokens[0] == "connect") {
        onLogin(connection, line);
        return;
    }
    if (!connection.loggedIn()) {
        ++earlyCommands_;
        note("command before login on connection " + std::to_string(connection.id()) + ": " + line);
        return;
    }
    onCommand(connection, tokens);
}

// Works on the raw line instead of the tokens, because splitting would break up a password with
// blanks: "connect operator two words" gives the user "operator" and the password "two words".
// Without a second blank the password is empty.
void SimServer::onLogin(SimConnection& connection, const std::string& line)
{
    // "connect <user> <password>": the password is the rest of the line, taken exactly.
    const std::string prefix = "connect ";
    bool accepted = false;
    // The first token being "connect" does not promise this prefix: a bare "connect" has no blank
    // after it and is refused.
    if (line.compare(0, prefix.size(), prefix) == 0) {
        const std::string rest = line.substr(prefix.size());
        const std::size_t blank = rest.find(' ');
        const std::string user = rest.substr(0, blank);
        const std::string password = blank == std::string::npos ? std::string() : rest.substr(blank + 1);
        accepted = user == config_.user && password == config_.password;
    }
    // Counts down on correct credentials alone; a wrong password is refused anyway and uses
    // nothing up.
    if (accepted && config_.faults.refuseLogins > 0) {
        --config_.faults.refuseLogins;
        accepted = false;
    }
    // Cuts the answer in half and closes once it is sent. The accepted text has 34 characters, so
    // "connect logged in" goes out without a line end. The early return leaves the login state and
    // both login counters untouched.
    if (config_.faults.closeInLogin > 0) {
        --config_.faults.closeInLogin;
        const std::string answer = accepted ? kLoginAccepted : kLoginRefused;
        note("login answer cut off on connection " + std::to_string(connection.id()));
        connection.send(answer.substr(0, answer.size() / 2), std::chrono::milliseconds(config_.faults.answerDelayMs));
        connection.closeWhenSent();
        return;
    }
    connection.setLoggedIn(accepted);
    ++(accepted ? loginsAccepted_ : loginsRefused_);
    note(std::string("login ") + (accepted ? "accepted" : "refused") + " on connection " +
         std::to_string(connection.id()));
    sendLine(connection, accepted ? kLoginAccepted : kLoginRefused, true);
}

// Matches the whole suffix, case included, so "EnabledX" is Unknown. Callers treat Unknown as a
// path the unit does not have.
SimServer::Aspect SimServer::aspectOf(const std::string& suffix)
{
    static const std::pair<const char*, Aspect> kSuffixes[] = {
        {"", Aspect::Plain},      {"$", Aspect::Text},   {"f", Aspect::Units},
        {"%", Aspect::Percent},   {"r", Aspect::Raw},    {"*", Aspect::All},
        {"Enabled", Aspect::Enabled}, {"step", Aspect::Step}, {"EN", Aspect::List},
    };
    for (const auto& entry : kSuffixes) {
        if (suffix == entry.first) {
            return entry.second;
        }
    }
    return Aspect::Unknown;
}

// Puts a split path back together. An empty suffix adds no trailing backslash, so a token sent
// without one is echoed in the same form.
std::string SimServer::pathToken(const std::string& path, const std::string& suffix)
{
    return suffix.empty() ? path : path + "\\" + suffix;
}

// Each field brings its own leading blank, so the result can be appended straight to the echoed
// token. All lists text, units, percent and raw in that order: "-20.0 dB" "-20" "66.666667" "-20".
// List and Unknown give an empty string.
std::string SimServer::values(const StateVariable& sv, Aspect aspect)
{
    auto field = [](const std::string& text) { return " " + CommandLine::quote(text); };
    switch (aspect) {
    case Aspect::Plain:
    case Aspect::Text:
        return field(sv.textForm());
    case Aspect::Units:
        return field(sv.unitsForm());
    case Aspect::Percent:
        return field(sv.percentForm());
    case Aspect::Raw:
        return field(sv.rawForm());
    case Aspect::All:
        return field(sv.textForm()) + field(sv.unitsForm()) + field(sv.percentForm()) + field(sv.rawForm());
    case Aspect::Enabled:
        return field(sv.enabled ? "true" : "false");
    case Aspect::Step:
        return field(sv.stepForm());
    case Aspect::List:
    case Aspect::Unknown:
        break;
    }
    return std::string();
}

// The result tells whether to push, not whether the input was valid: an unreadable number and a
// value equal to the current one both give false. The \* form is written as text. Raw means text
// for a string variable and units for the others.
bool SimServer::apply(StateVariable& sv, Aspect aspect, const std::string& value)
{
    double number = 0.0;
    switch (aspect) {
    case Aspect::Plain:
    case Aspect::Text:
    case Aspect::All:
        return sv.setText(value);
    case Aspect::Units:
        return StateVariable::readNumber(value, number) && sv.setUnits(number);
    case Aspect::Percent:
        return StateVariable::readNumber(value, number) && sv.setPercent(number);
    case Aspect::Raw:
        if (sv.kind == StateVariable::Kind::String) {
            return sv.setText(value);
        }
        return StateVariable::readNumber(value, number) && sv.setUnits(number);
    case Aspect::Enabled:
    case Aspect::Step:
    case Aspect::List:
    case Aspect::Unknown:
        break;
    }
    return false;  // read-only representations
}

// Expects a logged-in connection and at least one token. Requests that fail a check end without an
// answer, as do unknown words, which match no branch below. setHeld() calls this again for
// requests it releases, so the current table and switches decide their answer.
void SimServer::onCommand(SimConnection& connection, const std::vector<std::string>& tokens)
{
    const std::string& word = tokens[0];
    if (tokens.size() < 2) {
        return;
    }
    const std::string& token = tokens[1];
    std::string path;
    std::string suffix;
    if (!SvTable::splitPath(token, path, suffix)) {
        return;
    }
    StateVariable* sv = table_.find(path);
    const Aspect aspect = aspectOf(suffix);
    if (sv == nullptr || aspect == Aspect::Unknown || muted_.count(path) != 0) {
        return;  // the unit does not answer for paths it does not have
    }
    // Sits before anything takes effect, so a held set changes nothing until its release. Muted
    // paths were dropped above and never reach the queue.
    if (holdRequest(connection, path, tokens)) {
        return;
    }
    const bool reads = word == "get" || word == "asyncget" || word == "sub";
    // "lc" gives the list whatever valid suffix it carries. A sub on \EN gives the list too and
    // records no subscription.
    if (word == "lc" || (aspect == Aspect::List && reads)) {
        sendList(connection, token, path, *sv);
    } else if (word == "lock") {
        // Locks are only recorded: no branch consults them, so a set from another connection still
        // works. They belong to the path and outlast the connection that placed them.
        locks_.insert(path);
    } else if (word == "unlock") {
        // Standing ahead of the List check lets lock and unlock accept \EN; what is left for that
        // suffix, such as set, bump and unsub, gets no answer.
        locks_.erase(path);
    } else if (aspect == Aspect::List) {
        return;
    } else if (word == "get" || word == "asyncget") {
        sendLine(connection, "get " + CommandLine::quote(token) + values(*sv, aspect));
    } else if (word == "sub") {
        // The suffix is stored with the path because later pushes use the form named here.
        connection.subscriptions().insert({path, suffix});
        sendLine(connection, "subr " + CommandLine::quote(token) + values(*sv, aspect));
    } else if (word == "unsub") {
        connection.subscriptions().erase({path, suffix});
        // The subscription is already gone at this point, so pushes stop even when the fault
        // swallows the answer.
        if (config_.faults.unansweredUnsubs > 0) {
            --config_.faults.unansweredUnsubs;
            return;
        }
        sendLine(connection, "unsub " + CommandLine::quote(token));
    } else if (word == "set") {
        onSet(connection, token, path, aspect, tokens);
    } else if (word == "bump") {
        double steps = 0.0;
        // A missing or unreadable count skips the bump, yet the answer still goes out with the
        // current value. The bump has to come before the answer, which reports the new value: "-4"
        // with a step of 0.5 turns -20 into -22.
        const bool changed = tokens.size() >= 3 && StateVariable::readNumber(tokens[2], steps) && sv->bump(steps);
        sendLine(connection, "bumpr " + CommandLine::quote(token) + values(*sv, aspect));
        if (changed) {
            pushValue(path);
        }
    }
}

// Relies on onCommand() having found the path, so the lookup is not checked. A missing value is
// answered with the unchanged one. The setr goes out before the push, so a client that sets and
// subscribes hears its answer first. The push does not depend on the setr fault: with Hold or
// None, subscribers still see the change.
void SimServer::onSet(SimConnection& connection, const std::string& token, const std::string& path, Aspect aspect,
                      const std::vector<std::string>& tokens)
{
    StateVariable& sv = *table_.find(path);
    const bool changed = tokens.size() >= 3 && apply(sv, aspect, tokens[2]);
    const std::string answer = "setr " + CommandLine::quote(token);
    switch (config_.faults.setr) {
    case FaultSwitches::Setr::Normal:
        sendLine(connection, answer + values(sv, aspect));
        break;
    case FaultSwitches::Setr::NoValue:
        sendLine(connection, answer);
        break;
    case FaultSwitches::Setr::Hold:
        // The text is fixed now, so a later set does not alter it. The weak reference keeps a
        // waiting answer from holding a closed connection alive.
        heldSetr_.push_back(HeldAnswer{connection.weak_from_this(), answer + values(sv, aspect)});
        break;
    case FaultSwitches::Setr::None:
        break;
    }
    if (changed) {
        pushValue(path);
    }
}

// Sends the entries unquoted between "lc" and "endlc"; a variable without entries gives just those
// two lines. The faults can slip a push into the middle or leave out the end.
void SimServer::sendList(SimConnection& connection, const std::string& token, const std::string& path,
                         const StateVariable& sv)
{
    // The push goes after the first entry (or straight after the "lc" line of an
    // empty list): once per suffix this connection holds for the path, else as "*".
    auto pushInside = [&]() {
        std::vector<std::string> suffixes;
        for (const auto& subscription : connection.subscriptions()) {
            if (subscription.first == path) {
                suffixes.push_back(subscription.second);
            }
        }
        if (suffixes.empty()) {
            suffixes.emplace_back("*");
        }
        for (const std::string& suffix : suffixes) {
            sendLine(connection, "set " + CommandLine::quote(pathToken(path, suffix)) + values(sv, aspectOf(suffix)));
        }
    };
    sendLine(connection, "lc " + CommandLine::quote(token));
    for (std::size_t i = 0; i < sv.entries.size(); ++i) {
        sendLine(connection, sv.entries[i]);
        if (i == 0 && config_.faults.pushInList) {
            pushInside();
        }
    }
    if (sv.entries.empty() && config_.faults.pushInList) {
        pushInside();
    }
    if (!config_.faults.listWithoutEnd) {
        sendLine(connection, "endlc");
    }
}

// The path must exist. A connection gets one line per suffix it holds for the path, so \* and \f
// together give two. The connection that caused the change is not left out.
void SimServer::pushValue(const std::string& path)
{
    const StateVariable& sv = *table_.find(path);
    for (const auto& connection : openConnections()) {
        if (!connection->loggedIn()) {
            continue;
        }
        // Copy: sending never changes subscriptions, but keep the walk independent of them.
        const auto subscriptions = connection->subscriptions();
        for (const auto& subscription : subscriptions) {
            if (subscription.first == path) {
                sendLine(*connection, "set " + CommandLine::quote(pathToken(path, subscription.second)) +
                                          values(sv, aspectOf(subscription.second)));
            }
        }
    }
}

// Only onLogin() compares credentials, so connections already logged in stay so.
void SimServer::setCredentials(const std::string& user, const std::string& password)
{
    config_.user = user;
    config_.password = password;
}

void SimServer::dropConnections()
{
    for (const auto& connection : openConnections()) {
        connection->close();
    }
}

// The flag is stored for acceptNext(), which pauses new connections; the loop treats those already
// open.
void SimServer::setHung(bool hung)
{
    config_.faults.hang = hung;
    note(hung ? "hung" : "no longer hung");
    for (const auto& connection : openConnections()) {
        if (hung) {
            connection->pause();
        } else {
            connection->resume();
        }
    }
}

// Moves the connections to vanished_, whose references keep the objects from being destroyed and
// their destructors from running. Outside connections_, they no longer receive pushes or count as
// open.
std::size_t SimServer::vanish()
{
    const auto gone = openConnections();
    for (const auto& connection : gone) {
        note("connection " + std::to_string(connection->id()) + " vanished");
        connection->abandon();
        vanished_.push_back(connection);
    }
    connections_.clear();
    return gone.size();
}

// Sends in the order in which the answers were held and drops those whose connection has closed.
// The setr switch itself is left alone, so with Hold still set, later sets are held again.
std::size_t SimServer::releaseHeldSetr()
{
    std::vector<HeldAnswer> held;
    held.swap(heldSetr_);
    std::size_t sent = 0;
    for (const HeldAnswer& answer : held) {
        if (const auto connection = answer.connection.lock()) {
            if (connection->open()) {
                sendLine(*connection, answer.line);
                ++sent;
            }
        }
    }
    return sent;
}

// Ends subscriptions from the unit's side and returns the number of lines. Without a suffix every
// subscription to the path goes: a client holding \* and \f gets two lines. The path is checked
// for its form, not for being in the table.
std::size_t SimServer::sendUnsolicitedUnsub(const std::string& pathText)
{
    std::string path;
    std::string suffix;
    if (!SvTable::splitPath(pathText, path, suffix)) {
        throw SimError("not a state-variable path: " + pathText);
    }
    const bool anySuffix = suffix.empty();
    std::size_t sent = 0;
    for (const auto& connection : openConnections()) {
        auto& subscriptions = connection->subscriptions();
        for (auto it = subscriptions.begin(); it != subscriptions.end();) {
            if (it->first == path && (anySuffix || it->second == suffix)) {
                // Sent before the erase, because the token is built from the entry that the next
                // line removes.
                sendLine(*connection, "unsub " + CommandLine::quote(pathToken(path, it->second)));
                it = subscriptions.erase(it);
                ++sent;
            } else {
                ++it;
            }
        }
    }
    if (sent == 0) {
        // Nobody subscribed: every logged-in connection hears it anyway.
        const std::string token = pathToken(path, anySuffix ? "*" : suffix);
        for (const auto& connection : openConnections()) {
            if (connection->loggedIn()) {
                sendLine(*connection, "unsub " + CommandLine::quote(token));
                ++sent;
            }
        }
    }
    return sent;
}

// Id 0 addresses all connections, logged in or not; real ids start at 1. The line passes through
// sendLine() and so gets the usual line end and delay.
std::size_t SimServer::sendRaw(int connectionId, const std::string& line)
{
    std::size_t sent = 0;
    for (const auto& connection : openConnections()) {
        if (connectionId == 0 || connection->id() == connectionId) {
            sendLine(*connection, line);
            ++sent;
        }
    }
    return sent;
}

// False means an unknown path. An unchanged value also returns true, without a push. Muted and
// held paths are not exempt: those switches act on requests alone.
bool SimServer::setValue(const std::string& path, const std::string& text)
{
    StateVariable* sv = table_.find(path);
    if (sv == nullptr) {
        return false;
    }
    if (sv->setText(text)) {
        pushValue(path);
    }
    return true;
}

// Overrides how chosen representations read, to show a client values it does not expect. Without a
// list of forms, a string variable changes text and raw, others change units, percent and raw and
// keep their text. The push is unconditional.
bool SimServer::setOddValue(const std::string& path, const std::string& text, const std::string& forms)
{
    using Form = StateVariable::Form;
    StateVariable* sv = table_.find(path);
    if (sv == nullptr) {
        return false;
    }
    std::string names = forms;
    if (names.empty()) {
        names = sv->kind == StateVariable::Kind::String ? "text,raw" : "units,percent,raw";
    } else if (names == "all") {
        names = "text,units,percent,raw";
    }
    std::vector<Form> chosen;
    std::size_t start = 0;
    // Splits at the commas: for "units,raw" the comma is at 5, so the next name starts at 6. An
    // empty name, as in "units,,raw", matches nothing and throws. The names are collected first,
    // so a bad one leaves the variable untouched.
    for (;;) {
        const std::size_t comma = names.find(',', start);
        const std::string name = names.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        static const std::pair<const char*, Form> kForms[] = {
            {"text", Form::Text}, {"units", Form::Units}, {"percent", Form::Percent}, {"raw", Form::Raw}};
        const auto* found = std::find_if(std::begin(kForms), std::end(kForms),
                                         [&](const auto& entry) { return name == entry.first; });
        if (found == std::end(kForms)) {
            throw SimError("no representation '" + name + "'; text, units, percent, raw or all");
        }
        chosen.push_back(found->second);
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    for (const Form form : chosen) {
        sv->setOddForm(form, text);
    }
    pushValue(path);
    return true;
}

// Makes onCommand() ignore the path as if it did not exist. Pushes do not look at muted_, so
// subscribers still hear changes.
bool SimServer::setMuted(const std::string& path, bool muted)
{
    if (table_.find(path) == nullptr) {
        return false;
    }
    if (muted) {
        muted_.insert(path);
    } else {
        muted_.erase(path);
    }
    return true;
}

bool SimServer::setEnabled(const std::string& path, bool enabled)
{
    StateVariable* sv = table_.find(path);
    if (sv == nullptr) {
        return false;
    }
    if (sv->enabled == enabled) {
        return true;
    }
    sv->enabled = enabled;
    const std::string line = "set " + CommandLine::quote(pathToken(path, "Enabled")) + values(*sv, Aspect::Enabled);
    for (const auto& connection : openConnections()) {
        const auto& subscriptions = connection->subscriptions();
        // The empty string sorts before any suffix, so this lands on the first subscription to the
        // path, if there is one. That yields one line per connection with the Enabled suffix,
        // whichever forms it subscribed to.
        const auto it = subscriptions.lower_bound({path, std::string()});
        if (connection->loggedIn() && it != subscriptions.end() && it->first == path) {
            sendLine(*connection, line);
        }
    }
    return true;
}

// Restarts the time base, so a new rate is not charged for time spent at the old one. flooding_
// keeps it to one timer chain: a running chain picks up the new rate, and a rate of 0 makes it
// stop at its next tick.
void SimServer::setFlood(int linesPerSecond, const std::string& pathWithSuffix)
{
    config_.faults.floodLinesPerSecond = linesPerSecond;
    config_.faults.floodPath = pathWithSuffix;
    floodStart_ = std::chrono::steady_clock::now();
    floodDue_ = 0;
    if (linesPerSecond > 0 && !flooding_) {
        flooding_ = true;
        floodTick();
    }
}

void SimServer::floodTick()
{
    // A client that reads slower than the flood gets no more than this queued
    // here: the unit's memory stays bounded while the client's is tested.
    constexpr std::size_t kMaxBacklog = 4u << 20;
    constexpr auto kTick = std::chrono::milliseconds(5);
    const int rate = config_.faults.floodLinesPerSecond;
    if (rate <= 0 || !acceptor_.is_open()) {
        flooding_ = false;
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    // Counts from the start of the flood and sends the difference, so late ticks and fractions are
    // made up for. At 100 lines a second, 5 ms is half a line and gives 0, and 10 ms gives 1.
    const auto due = static_cast<std::uint64_t>(std::chrono::duration<double>(now - floodStart_).count() * rate);
    const std::uint64_t lines = due - floodDue_;
    floodDue_ = due;
    if (lines > 0) {
        const std::string path = config_.faults.floodPath.empty() ? "\\\\Preset\\Compressor\\SV\\Threshold\\f"
                                                                  : config_.faults.floodPath;
        const std::string head = "set " + CommandLine::quote(path) + " \"";
        const std::string tail = "\"" + lineEnd(false);
        std::string batch;
        // The 3 stands for the digits of the value, which stays below 1000.
        batch.reserve(static_cast<std::size_t>(lines) * (head.size() + 3 + tail.size()));
        for (std::uint64_t i = 0; i < lines; ++i) {
            // A new value on every line, so that every line is a change to dispatch.
            batch += head;
            batch += std::to_string((floodLines_ + i) % 1000);
            batch += tail;
        }
        floodLines_ += lines;
        // Goes to logged-in connections whether subscribed or not, and leaves the table as it is.
        // A connection over the limit misses this whole batch.
        for (const auto& connection : openConnections()) {
            if (connection->loggedIn() && connection->queuedBytes() < kMaxBacklog) {
                connection->send(batch, std::chrono::milliseconds(0));
            }
        }
    }
    // Measured from the start of this tick, so the time spent building and sending the batch does
    // not stretch the interval.
    floodTimer_.expires_at(now + kTick);
    floodTimer_.async_wait([this](const boost::system::error_code& error) {
        if (error == boost::asio::error::operation_aborted) {
            flooding_ = false;
            return;
        }
        floodTick();
    });
}

// Switching off sends the line end the clients have been waiting for, which completes the long
// line and lets ordinary answers follow. Changing between the other modes keeps the running timer
// chain.
void SimServer::setEndlessLine(FaultSwitches::EndlessLine mode)
{
    config_.faults.endlessLine = mode;
    if (mode == FaultSwitches::EndlessLine::Off) {
        for (const auto& connection : openConnections()) {
            if (connection->inEndlessLine()) {
                connection->setInEndlessLine(false);
                connection->send(lineEnd(false), std::chrono::milliseconds(0));
            }
        }
        return;
    }
    if (!endlessTicking_) {
        endlessTicking_ = true;
        endlessLineTick();
    }
}

void SimServer::endlessLineTick()
{
    // Chunks are topped up to this backlog every tick: as fast as the client
    // reads, while the unit's memory stays bounded.
    constexpr std::size_t kMaxBacklog = 4u << 20;
    const FaultSwitches::EndlessLine mode = config_.faults.endlessLine;
    if (mode == FaultSwitches::EndlessLine::Off || !acceptor_.is_open()) {
        endlessTicking_ = false;
        return;
    }
    const bool dots = mode == FaultSwitches::EndlessLine::Dots;
    static const std::string kDot(".");
    static const std::string kChunk(64u << 10, 'x');
    for (const auto& connection : openConnections()) {
        if (!connection->loggedIn()) {
            continue;
        }
        // Marks who has an unfinished line, so that switching off ends exactly those. Connections
        // that log in later are drawn in at the next tick.
        connection->setInEndlessLine(true);
        do {
            const std::string& piece = dots ? kDot : kChunk;
            connection->send(piece, std::chrono::milliseconds(0));
            endlessBytes_ += piece.size();
        } while (!dots && connection->queuedBytes() < kMaxBacklog);
    }
    // Dots trickle at about ten bytes a second; chunks are refilled every 2 ms to keep a fast
    // reader busy.
    endlessTimer_.expires_after(std::chrono::milliseconds(dots ? 100 : 2));
    endlessTimer_.async_wait([this](const boost::system::error_code& error) {
        if (error == boost::asio::error::operation_aborted) {
            endlessTicking_ = false;
            return;
        }
        endlessLineTick();
    });
}

// cancel() cannot recall a handler that is already queued without an error. The new round number
// makes such a handler quit, so two chains never babble side by side. The first line comes after
// one full interval.
void SimServer::setBabble(FaultSwitches::Babble mode, int everyMs)
{
    config_.faults.babble = mode;
    config_.faults.babbleEveryMs = everyMs;
    ++babbleRound_;
    babbleTimer_.cancel();
    if (mode != FaultSwitches::Babble::Off) {
        scheduleBabble(babbleRound_);
    }
}

void SimServer::scheduleBabble(std::uint64_t round)
{
    babbleTimer_.expires_after(std::chrono::milliseconds(config_.faults.babbleEveryMs));
    babbleTimer_.async_wait([this, round](const boost::system::error_code& error) {
        if (error == boost::asio::error::operation_aborted || round != babbleRound_ || !acceptor_.is_open()) {
            return;
        }
        static const std::string kGarbage = "#%&* ~~ 0x1f line noise ~~ *&%#";
        // The explicit length is needed: built from the literal alone, the string would end at the
        // first NUL and be empty.
        static const std::string kNuls("\0\0\0", 3);
        const std::string line =
            (config_.faults.babble == FaultSwitches::Babble::Nuls ? kNuls : kGarbage) + lineEnd(false);
        for (const auto& connection : openConnections()) {
            if (connection->loggedIn()) {
                connection->send(line, std::chrono::milliseconds(0));
                ++babbleLines_;
            }
        }
        // Passes on its own round and not the current one, so the chain remains tied to the
        // setBabble() call that began it.
        scheduleBabble(round);
    });
}

// One "name value" pair per line. logged_in is counted afresh from the open connections, while
// accepted, the login counts and early_commands are running totals. Sequence numbers start at 0,
// so the next one equals the number of lines received.
std::vector<std::string> SimServer::statusLines() const
{
    std::size_t loggedIn = 0;
    for (const auto& connection : connections_) {
        loggedIn += connection->loggedIn() ? 1 : 0;
    }
    return {
        "connections " + std::to_string(connections_.size()),
        "logged_in " + std::to_string(loggedIn),
        "accepted " + std::to_string(accepted_),
        "logins_accepted " + std::to_string(loginsAccepted_),
        "logins_refused " + std::to_string(loginsRefused_),
        "early_commands " + std::to_string(earlyCommands_),
        "held_setr " + std::to_string(heldSetr_.size()),
        "datagrams " + std::to_string(discovery_.datagrams()),
        "received " + std::to_string(log_.nextSequence()),
        "flood_lines " + std::to_string(floodLines_),
        "hung " + std::to_string(config_.faults.hang ? 1 : 0),
        "vanished " + std::to_string(vanished_.size()),
        "endless_bytes " + std::to_string(endlessBytes_),
        "babble_lines " + std::to_string(babbleLines_),
    };
}

// Lists the connection id and the path with its suffix, for example "1
// \\Preset\Compressor\SV\Threshold\*".
std::vector<std::string> SimServer::subscriptionLines() const
{
    std::vector<std::string> lines;
    for (const auto& connection : connections_) {
        for (const auto& subscription : connection->subscriptions()) {
            lines.push_back(std::to_string(connection->id()) + " " +
                            pathToken(subscription.first, subscription.second));
        }
    }
    return lines;
}

std::vector<std::string> SimServer::lockLines() const
{
    return std::vector<std::string>(locks_.begin(), locks_.end());
}

// --- Answers held back ------------------------------------------------------

bool SimServer::setHeld(const std::string& path, bool held)
{
    if (table_.find(path) == nullptr) {
        return false;
    }
    if (held) {
        held_.insert(path);
        return true;
    }
    // Has to happen before the replay: onCommand() asks holdRequest() again and would put the
    // request straight back in the queue.
    held_.erase(path);
    std::vector<HeldRequest> waiting;
    // Emptying the queue first lets requests for other paths go back in their old order while this
    // loop walks its own copy.
    waiting.swap(heldRequests_);
    for (HeldRequest& request : waiting) {
        if (request.path != path) {
            heldRequests_.push_back(std::move(request));
        } else if (const auto connection = request.connection.lock()) {
            // Requests are replayed in order of arrival. One whose connection has closed or been
            // logged out since is dropped.
            if (connection->open() && connection->loggedIn()) {
                onCommand(*connection, request.tokens);
            }
        }
    }
    return true;
}

// True means the request is queued and the caller must stop. The tokens are kept with it because
// the replay happens long after the line was handled, and the weak reference lets the connection
// go in the meantime.
bool SimServer::holdRequest(SimConnection& connection, const std::string& path, const std::vector<std::string>& tokens)
{
    if (held_.count(path) == 0) {
        return false;
    }
    heldRequests_.push_back(HeldRequest{connection.weak_from_this(), path, tokens});
    return true;
}

} // namespace kx9sim
