#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/streambuf.hpp>

#include <chrono>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace kx9sim {

class SimServer;

// One client connection of the control protocol. It reads lines and hands
// them to the server, and writes what the server sends, each piece no earlier
// than its due time, in the order it was sent.
class SimConnection : public std::enable_shared_from_this<SimConnection> {
public:
    using Subscription = std::pair<std::string, std::string>;  // path, suffix

    SimConnection(SimServer& server, boost::asio::ip::tcp::socket socket, int id);

    // An empty greeting sends nothing.
    void start(const std::string& greeting, bool closeAfterGreeting);
    void send(std::string bytes, std::chrono::milliseconds delay);
    void close();
    // A hung unit: reads no further line and writes nothing (what is sent
    // meanwhile waits) until resumed; the connection stays up and the
    // system still acknowledges what the client sends, as far as its
    // receive buffer goes.
    void pause();
    void resume();
    // A unit gone without a word: reading and writing stop for good, what
    // waited to be sent is dropped, and the socket stays open, so that no FIN
    // and no reset ever leaves; the receive buffer is shrunk so that a client
    // that keeps writing soon meets a closed window. Keep the connection alive
    // (its owner holds it) for as long as the client may look.
    void abandon();
    // Closes once everything sent so far has left.
    void closeWhenSent();
    // Bytes sent but not yet written to the socket.
    std::size_t queuedBytes() const { return queuedBytes_; }

    int id() const { return id_; }
    bool open() const { return socket_.is_open(); }
    bool loggedIn() const { return loggedIn_; }
    void setLoggedIn(bool loggedIn) { loggedIn_ = loggedIn; }
    // Bytes of a line that the unit keeps from ending have been sent.
    bool inEndlessLine() const { return inEndlessLine_; }
    void setInEndlessLine(bool open) { inEndlessLine_ = open; }
    std::set<Subscription>& subscriptions() { return subscriptions_; }
    const std::set<Subscription>& subscriptions() const { return subscriptions_; }

private:
    void readNext();
    void pump();

    struct Pending {
        std::chrono::steady_clock::time_point due;
        std::string bytes;
    };

    SimServer& server_;
    boost::asio::ip::tcp::socket socket_;
    boost::asio::steady_timer timer_;
    boost::asio::streambuf input_;
    std::deque<Pending> output_;
    std::size_t queuedBytes_ = 0;
    bool writing_ = false;
    bool waiting_ = false;
    bool closeWhenSent_ = false;
    bool closed_ = false;
    bool paused_ = false;
    bool readStalled_ = false; // a line or the end arrived while paused; not yet taken
    bool abandoned_ = false;
    const int id_;
    bool loggedIn_ = false;
    bool inEndlessLine_ = false;
    std::set<Subscription> subscriptions_;
};

} // namespace kx9sim
