// kx9-sim: the simulated KX9 unit. Serves the unit's control protocol on TCP,
// answers discovery on UDP and takes fault switches on a control socket, all on
// one loopback address. Prints "ready tcp=<port> control=<port> udp=<port>"
// once every socket listens.

#include "tests/sim/SimConfig.h"
#include "tests/sim/SimError.h"
#include "tests/sim/SimServer.h"
#include "tests/sim/SvTable.h"

#include <boost/asio/error.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/system/system_error.hpp>

#include <csignal>
#include <iostream>

namespace {

// Exit codes the test helper tells apart.
constexpr int kExitError = 1;
constexpr int kExitUsage = 2;
constexpr int kExitAddressInUse = 3;

} // namespace

int main(int argc, char* argv[])
{
    std::signal(SIGPIPE, SIG_IGN);
    kx9sim::SimConfig config;
    try {
        if (!config.parse(argc, argv)) {
            std::cout << kx9sim::SimConfig::usage();
            return 0;
        }
    } catch (const kx9sim::SimError& e) {
        std::cerr << "kx9-sim: " << e.what() << "\n" << kx9sim::SimConfig::usage();
        return kExitUsage;
    }
    try {
        kx9sim::SvTable table;
        table.load(config.dataFile.empty() ? KX9_SIM_DEFAULT_DATA : config.dataFile);
        boost::asio::io_context io;
        kx9sim::SimServer server(io, config, std::move(table));
        server.start();
        boost::asio::signal_set signals(io, SIGINT, SIGTERM);
        signals.async_wait([&server](const boost::system::error_code& error, int) {
            if (!error) {
                server.shutdown();
            }
        });
        std::cout << "ready tcp=" << server.port() << " control=" << server.controlPort()
                  << " udp=" << server.discoveryPort() << std::endl;
        io.run();
    } catch (const boost::system::system_error& e) {
        std::cerr << "kx9-sim " << config.address << ": " << e.what() << "\n";
        return e.code() == boost::asio::error::address_in_use ? kExitAddressInUse : kExitError;
    } catch (const std::exception& e) {
        std::cerr << "kx9-sim " << config.address << ": " << e.what() << "\n";
        return kExitError;
    }
    return 0;
}
