#pragma once

#include <memory>
#include <string>
#include <vector>

namespace kx9test {

// A real peer for the transfer tests, run as a child process from one of the
// scripts in tests/servers with /usr/bin/python3: the FTP server standing in for
// the unit's file store, the HTTP server standing in for the cloud store,
// tinyproxy, or a peer that accepts and never answers.
//
// The constructor returns once the server listens (it prints "ready <port>");
// the destructor stops it. The test programs of the suite run in parallel inside
// one network namespace, and the unit's FTP port is fixed at 21, so every server
// gets a loopback address of its own (127.X.Y.Z, from the process id), and a
// start on a taken address is retried on the next one.
class ServerProcess {
public:
    struct Options {
        std::string script;                 // a file name in tests/servers
        std::vector<std::string> arguments; // after --address
        std::string address;                // empty: a free loopback address
    };

    explicit ServerProcess(Options options);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    const std::string& address() const { return address_; }
    int port() const { return port_; }
    std::string hostPort() const { return address_ + ":" + std::to_string(port_); }
    void stop();

    // The FTP server: user "bg5rrd", password "rigtower!735", serving root;
    // every command received goes to log, one per line, and each upload that
    // ended "received <name> <bytes>" before it is answered. faults names the file
    // of fault switches the server reads at every command (see ftp_server.py;
    // writeFtpFaults below).
    static std::unique_ptr<ServerProcess> ftp(const std::string& root, const std::string& log, int port = 21,
                                              const std::string& address = "", const std::string& faults = "");
    // The HTTP server serving root on a free port; one line per request in log:
    // "GET <target> via=<Via header or ->". Files beside a served file switch
    // faults for it: <name>.cut, <name>.stall, <name>.status, <name>.unsized,
    // <name>.chunked, <name>.gzip, <name>.redirect, <name>.trickle
    // (http_server.py).
    static std::unique_ptr<ServerProcess> http(const std::string& root, const std::string& log);
    // tinyproxy on a free port, configured and logging into folder
    // (folder/tinyproxy.log); with a user, only that user and password pass.
    static std::unique_ptr<ServerProcess> proxy(const std::string& folder, const std::string& user = "",
                                                const std::string& password = "");
    // Accepts connections and never answers; with a log, one line "connection"
    // per connection accepted (a stand-in proxy that must see nothing).
    static std::unique_ptr<ServerProcess> silent(int port = 0, const std::string& address = "",
                                                 const std::string& log = "");

    static std::string candidateAddress();

private:
    int launch();

    Options options_;
    std::string address_;
    int port_ = 0;
    int pid_ = -1;
    int output_ = -1;
};

// The lines of a text file (a server's log); none when it does not exist.
std::vector<std::string> readLines(const std::string& path);

// Replaces the FTP server's fault switches, one per line ("stall STOR 4096",
// "cut RETR 100", "cut STOR 100 <name>", "store_reply 451 Refused.",
// "store_delay 1.5", "store_keep 1000", "refuse RNFR", "pretend RNTO"); none:
// no fault.
// Written whole before it is renamed into place, so the server never reads
// half a file.
void writeFtpFaults(const std::string& path, const std::vector<std::string>& faults);

} // namespace kx9test
