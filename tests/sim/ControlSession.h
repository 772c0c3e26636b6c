#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/streambuf.hpp>

#include <memory>
#include <string>
#include <vector>

namespace kx9sim {

class SimServer;

// One connection to the control socket. Each request is one line (a command
// word and its arguments, quoted like protocol fields where they hold blanks);
// each reply is zero or more data lines, each starting with "- ", and then
// "ok" or "error <message>".
class ControlSession : public std::enable_shared_from_this<ControlSession> {
public:
    ControlSession(SimServer& server, boost::asio::ip::tcp::socket socket);

    void start();

    // Carries out one request; throws SimError when it cannot.
    static std::vector<std::string> execute(SimServer& server, const std::vector<std::string>& args, bool& quit);
    static std::string help();

private:
    void readNext();

    SimServer& server_;
    boost::asio::ip::tcp::socket socket_;
    boost::asio::streambuf input_;
};

} // namespace kx9sim
