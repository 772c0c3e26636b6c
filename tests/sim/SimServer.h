#pragma once

#include "tests/sim/DiscoveryResponder.h"
#include "tests/sim/ReceivedLog.h"
#include "tests/sim/SimConfig.h"
#include "tests/sim/SimConnection.h"
#include "tests/sim/SvTable.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <cstdint>

#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kx9sim {

class StateVariable;

// The simulated unit: the control-protocol listener with its connections, the
// control socket and the discovery responder, all on one I/O context and one
// thread, so none of the state below needs a lock.
class SimServer {
public:
    static const char* const kClassNamePath;
    static const char* const kInstanceNamePath;
    static const char* const kSoftwareVersionPath;

    SimServer(boost::asio::io_context& io, SimConfig config, SvTable table);
    ~SimServer();
    SimServer(const SimServer&) = delete;
    SimServer& operator=(const SimServer&) = delete;

    // Binds every socket; a port that is taken throws boost::system::system_error.
    void start();
    void shutdown();

    int port() const;
    int controlPort() const;
    int discoveryPort() const;

    // From the connections.
    void onLine(SimConnection& connection, const std::string& line);
    void onClosed(SimConnection& connection);

    // The control surface.
    FaultSwitches& faults() { return config_.faults; }
    const FaultSwitches& faults() const { return config_.faults; }
    const SvTable& table() const { return table_; }
    ReceivedLog& log() { return log_; }
    const DiscoveryResponder& discovery() const { return discovery_; }
    void setCredentials(const std::string& user, const std::string& password);
    void dropConnections();
    // A hung unit reads and sends nothing on any connection, new ones
    // included, until it is unhung; the connections stay up.
    void setHung(bool hung);
    // Every open connection goes silent for good without a FIN or a reset,
    // as with a unit that lost its power behind the network; the unit serves
    // new connections as ever. Returns how many went.
    std::size_t vanish();
    std::size_t releaseHeldSetr();
    std::size_t sendUnsolicitedUnsub(const std::string& pathText);
    std::size_t sendRaw(int connection, const std::string& line);
    // A change made at the unit itself; subscribers get it pushed. False for an unknown path.
    bool setValue(const std::string& path, const std::string& text);
    bool setEnabled(const std::string& path, bool enabled);
    // An odd number (nan, inf, -1e308, ...) reported in the given
    // representations of the path ("text,units,percent,raw", "all"; empty:
    // the numbers of a numeric value, the text of a text value) and pushed to
    // its subscribers, until the value changes again. Throws SimError for an
    // unknown representation; false for an unknown path.
    bool setOddValue(const std::string& path, const std::string& text, const std::string& forms);
    // A muted path gets no answer to any request, as a unit that lacks it; false for an unknown path.
    bool setMuted(const std::string& path, bool muted);
    // Pushes `linesPerSecond` lines (0 stops) to every logged-in connection;
    // an empty path floods the threshold's units.
    void setFlood(int linesPerSecond, const std::string& pathWithSuffix);
    // Every logged-in connection, and every one that logs in later, gets a
    // line that never ends instead of any answer, until the mode is Off:
    // then the line ends and the unit answers again (what it left unanswered
    // meanwhile stays so).
    void setEndlessLine(FaultSwitches::EndlessLine mode);
    // Every logged-in connection, and every one that logs in later, gets a
    // line that answers nothing every `everyMs` instead of any answer, until
    // the mode is Off (what it left unanswered meanwhile stays so).
    void setBabble(FaultSwitches::Babble mode, int everyMs);
    std::vector<std::string> statusLines() const;
    std::vector<std::string> subscriptionLines() const;
    std::vector<std::string> lockLines() const;

    // --- Answers held back -------------------------------------------------
    // A unit slow to answer for one value (a preset name it has not read
    // yet): while a path is held, every request for it waits unanswered;
    // letting it go carries them out in the order they came, as if they came
    // now. False for an unknown path.
    bool setHeld(const std::string& path, bool held);

private:
    enum class Aspect { Plain, Text, Units, Percent, Raw, All, Enabled, Step, List, Unknown };
    static Aspect aspectOf(const std::string& suffix);
    static std::string values(const StateVariable& sv, Aspect aspect);
    static bool apply(StateVariable& sv, Aspect aspect, const std::string& value);
    static std::string pathToken(const std::string& path, const std::string& suffix);

    void acceptNext();
    void acceptControl();
    void onLogin(SimConnection& connection, const std::string& line);
    void onCommand(SimConnection& connection, const std::vector<std::string>& tokens);
    void onSet(SimConnection& connection, const std::string& token, const std::string& path, Aspect aspect,
               const std::vector<std::string>& tokens);
    void sendList(SimConnection& connection, const std::string& token, const std::string& path,
                  const StateVariable& sv);
    void pushValue(const std::string& path);
    void floodTick();
    void endlessLineTick();
    void scheduleBabble(std::uint64_t round);
    void sendLine(SimConnection& connection, const std::string& line, bool loginAnswer = false);
    std::string lineEnd(bool loginAnswer) const;
    std::vector<std::shared_ptr<SimConnection>> openConnections() const;
    void note(const std::string& text) const;

    struct HeldAnswer {
        std::weak_ptr<SimConnection> connection;
        std::string line;
    };

    boost::asio::io_context& io_;
    SimConfig config_;
    SvTable table_;
    ReceivedLog log_;
    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::ip::tcp::acceptor controlAcceptor_;
    DiscoveryResponder discovery_;
    std::list<std::shared_ptr<SimConnection>> connections_;
    // Vanished connections, kept so that their sockets are never closed.
    std::vector<std::shared_ptr<SimConnection>> vanished_;
    std::vector<HeldAnswer> heldSetr_;
    std::set<std::string> locks_;
    std::set<std::string> muted_;
    boost::asio::steady_timer floodTimer_;
    bool flooding_ = false;
    std::chrono::steady_clock::time_point floodStart_;
    std::uint64_t floodDue_ = 0;   // lines due since floodStart_
    std::uint64_t floodLines_ = 0; // lines pushed per connection, all floods together
    boost::asio::steady_timer endlessTimer_;
    bool endlessTicking_ = false;
    std::uint64_t endlessBytes_ = 0; // bytes of endless lines sent, all connections together
    boost::asio::steady_timer babbleTimer_;
    std::uint64_t babbleRound_ = 0;  // a new pace or mode ends the ticks of the one before
    std::uint64_t babbleLines_ = 0;  // babbled lines sent, all connections together
    int nextConnectionId_ = 1;
    std::size_t accepted_ = 0;
    std::size_t loginsAccepted_ = 0;
    std::size_t loginsRefused_ = 0;
    std::size_t earlyCommands_ = 0;

    // Answers held back (setHeld).
    struct HeldRequest {
        std::weak_ptr<SimConnection> connection;
        std::string path;
        std::vector<std::string> tokens;
    };
    bool holdRequest(SimConnection& connection, const std::string& path, const std::vector<std::string>& tokens);
    std::set<std::string> held_;
    std::vector<HeldRequest> heldRequests_;
};

} // namespace kx9sim
