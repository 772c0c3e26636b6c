/*
 * Runs the simulator as a child process and drives it over a line-based control connection.
 * Starting launches the executable, waits for its ready line, keeps the ports reported there and
 * then opens the control connection. The control methods turn their arguments into one request
 * line, and control() collects the reply or throws on an error. Clients for the simulated protocol
 * use separate connections to the protocol port. Address and ports outlive a stop, so a restarted
 * unit is found in the same place.
 */
#include "tests/sim/SimUnit.h"

#include "tests/servers/ChildProcess.h"
#include "tests/sim/CommandLine.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <stdexcept>
#include <thread>

namespace kx9test {

namespace {

constexpr int kExitAddressInUse = 3;  // kx9-sim's exit code for a taken address
constexpr auto kStartTimeout = std::chrono::seconds(20);
// Applies to each wait for the child, so stop() can take two of these when the child has to be
// killed.
constexpr auto kStopTimeout = std::chrono::seconds(5);
constexpr auto kPollInterval = std::chrono::milliseconds(5);

// Joins the words with single blanks. An empty word, or one with a blank, tab or quote in it, goes
// through quote(), as it would otherwise not arrive as one word; a backslash alone does not lead
// to quoting.
std::string requestLine(const std::vector<std::string>& words)
{
    std::string line;
    for (const std::string& word : words) {
        const bool plain = !word.empty() && word.find_first_of(" \t\"'") == std::string::npos;
        line += (line.empty() ? "" : " ") + (plain ? word : kx9sim::CommandLine::quote(word));
    }
    return line;
}

} // namespace

std::string SimUnit::executable()
{
    return KX9_SIM_EXECUTABLE;
}

std::string SimUnit::defaultDataFile()
{
    return KX9_SIM_DEFAULT_DATA;
}

SimUnit::SimUnit(SimOptions options) : options_(std::move(options))
{
    // The options keep what was asked for, while these members take over the ports really bound
    // once launch() has seen the ready line.
    port_ = options_.port;
    controlPort_ = options_.controlPort;
    discoveryPort_ = options_.discoveryPort;
    start();
}

SimUnit::~SimUnit()
{
    try {
        stop();
    } catch (...) {
        // A destructor must not throw; the child is killed in stop() regardless.
    }
}

std::string SimUnit::candidateAddress()
{
    // Counted per process, so that the units of one test program differ from the start.
    static std::atomic<unsigned> candidates{0};
    return ChildProcess::loopbackAddress(100, 100, candidates++);
}

void SimUnit::start()
{
    if (running()) {
        return;
    }
    constexpr int kMaxAttempts = 50;
    for (int attempt = 1;; ++attempt) {
        // The address is chosen once: a restart must come back where the client looks.
        if (!started_) {
            address_ = options_.address.empty() ? candidateAddress() : options_.address;
        }
        const int code = launch();
        if (code == 0) {
            break;
        }
        // Only a first start without a configured address may move on to another candidate. A
        // restart, or a unit with a given address, throws at once when the address is taken.
        const bool retry = code == kExitAddressInUse && options_.address.empty() && !started_ &&
                           attempt < kMaxAttempts;
        if (!retry) {
            throw std::runtime_error("kx9-sim on " + address_ + " did not start (exit code " +
                                     std::to_string(code) + ")");
        }
    }
    started_ = true;
    control_ = std::make_unique<SimLineClient>(address_, controlPort_);
}

// Returns 0 once the child has reported its ports, otherwise a code other than 0 with the child
// killed and reaped.
int SimUnit::launch()
{
    std::vector<std::string> args = {executable(),
                                     "--address", address_,
                                     "--port", std::to_string(port_),
                                     "--control-port", std::to_string(controlPort_)};
    if (discoveryPort_ < 0) {
        args.emplace_back("--no-discovery");
    } else {
        args.insert(args.end(), {"--discovery-port", std::to_string(discoveryPort_)});
    }
    args.insert(args.end(), {"--data", options_.dataFile.empty() ? defaultDataFile() : options_.dataFile});
    if (!options_.logFile.empty()) {
        args.insert(args.end(), {"--log", options_.logFile});
    }
    if (options_.verbose) {
        args.emplace_back("--verbose");
    }
    args.insert(args.end(), options_.arguments.begin(), options_.arguments.end());
    int outputFd = -1;
    const int pid = ChildProcess::spawn(args, outputFd);
    SimLineClient output = SimLineClient::adopt(outputFd);
    // One deadline covers all the output: each read gets only the time left, so a child that keeps
    // printing other lines cannot stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto line = output.readLine(std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()));
        if (!line) {
            break;
        }
        int tcp = 0;
        int controlPort = 0;
        int udp = 0;
        if (std::sscanf(line->c_str(), "ready tcp=%d control=%d udp=%d", &tcp, &controlPort, &udp) == 3) {
            pid_ = pid;
            // Keep the ports a restart must bind again.
            port_ = tcp;
            controlPort_ = controlPort;
            // Without discovery this stays at -1, whatever the ready line says, so that a restart
            // passes --no-discovery again.
            discoveryPort_ = discoveryPort_ < 0 ? -1 : udp;
            return 0;
        }
    }
    ::kill(pid, SIGKILL);
    // A child that had already exited keeps its own exit code despite the kill, which is how
    // start() learns of a taken address.
    const int code = ChildProcess::reap(pid, kStopTimeout);
    // An exit with 0 before the ready line is still a failed start, and start() takes 0 for
    // success.
    return code == 0 ? 1 : code;
}

void SimUnit::stop()
{
    if (!running()) {
        return;
    }
    const int pid = pid_;
    // Cleared before the steps that can throw, so the old pid is not kept whatever happens below.
    pid_ = -1;
    try {
        if (control_) {
            control_->sendLine("quit");
        }
    } catch (const std::exception&) {
        ::kill(pid, SIGTERM);
    }
    control_.reset();
    // A child that has not ended after the quit request or SIGTERM is killed, then reaped a second
    // time so that no zombie remains.
    if (ChildProcess::reap(pid, kStopTimeout) < 0) {
        ::kill(pid, SIGKILL);
        ChildProcess::reap(pid, kStopTimeout);
    }
}

void SimUnit::restart()
{
    stop();
    start();
}

// Sends one request and reads lines until "ok" or an "error " line, which becomes an exception.
// Replies carry no request number, so calls must not overlap. The ten seconds hold for each line,
// not for the whole reply.
std::vector<std::string> SimUnit::control(const std::vector<std::string>& words)
{
    if (!control_) {
        throw std::runtime_error("kx9-sim is not running");
    }
    control_->sendLine(requestLine(words));
    std::vector<std::string> data;
    while (true) {
        auto line = control_->readLine(std::chrono::seconds(10));
        if (!line) {
            throw std::runtime_error("kx9-sim did not answer: " + requestLine(words));
        }
        line->pop_back();
        if (*line == "ok") {
            return data;
        }
        if (line->compare(0, 6, "error ") == 0) {
            throw std::runtime_error("kx9-sim: " + line->substr(6));
        }
        // The "- " prefix keeps data apart from the closing line: "- ok" is returned as the data
        // "ok", while a bare "ok" ends the reply.
        data.push_back(line->compare(0, 2, "- ") == 0 ? line->substr(2) : *line);
    }
}

std::vector<SimUnit::LogLine> SimUnit::received(std::uint64_t from)
{
    std::vector<LogLine> lines;
    for (const std::string& data : control({"log", std::to_string(from)})) {
        // "<sequence> <connection> <milliseconds> <text>"; the text may hold anything.
        const std::size_t first = data.find(' ');
        const std::size_t second = data.find(' ', first + 1);
        const std::size_t third = data.find(' ', second + 1);
        if (third == std::string::npos) {
            continue;
        }
        // For example, "12 3 45.5 set a b" gives sequence 12, connection 3, 45.5 milliseconds and
        // the text "set a b", as only the first three blanks separate fields.
        LogLine entry;
        entry.sequence = std::stoull(data.substr(0, first));
        entry.connection = std::stoi(data.substr(first + 1, second - first - 1));
        entry.milliseconds = std::stod(data.substr(second + 1, third - second - 1));
        entry.text = data.substr(third + 1);
        lines.push_back(std::move(entry));
    }
    return lines;
}

std::uint64_t SimUnit::receivedCount()
{
    return static_cast<std::uint64_t>(status()["received"]);
}

// Polls the log until a line matches or the time is up. The log is read before the deadline is
// checked, so even a zero timeout looks at what is already there.
std::optional<SimUnit::LogLine> SimUnit::waitForLine(const std::function<bool(const LogLine&)>& match,
                                                     std::chrono::milliseconds timeout, std::uint64_t from)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        for (LogLine& line : received(from)) {
            if (match(line)) {
                return line;
            }
            from = line.sequence + 1;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

std::optional<SimUnit::LogLine> SimUnit::waitForLine(const std::string& text, std::chrono::milliseconds timeout,
                                                     std::uint64_t from)
{
    return waitForLine([&text](const LogLine& line) { return line.text == text; }, timeout, from);
}

// Turns lines such as "received 12" into map entries. A line without a blank is left out; a value
// that does not start with a number makes std::stol throw.
std::map<std::string, long> SimUnit::status()
{
    std::map<std::string, long> result;
    for (const std::string& line : control({"status"})) {
        const std::size_t blank = line.find(' ');
        if (blank != std::string::npos) {
            result[line.substr(0, blank)] = std::stol(line.substr(blank + 1));
        }
    }
    return result;
}

std::string SimUnit::value(const std::string& path)
{
    const std::vector<std::string> forms = control({"value", path});
    return forms.empty() ? std::string() : forms.front();
}

void SimUnit::setValue(const std::string& path, const std::string& text)
{
    control({"set", path, text});
}

void SimUnit::setOddValue(const std::string& path, const std::string& text, const std::string& forms)
{
    // With no forms given the word is left out altogether instead of being sent as a quoted empty
    // one, and the unit picks the representations.
    if (forms.empty())
        control({"odd", path, text});
    else
        control({"odd", path, text, forms});
}

void SimUnit::setMuted(const std::string& path, bool muted)
{
    control({"mute", path, muted ? "on" : "off"});
}

void SimUnit::setHeld(const std::string& path, bool held)
{
    control({"hold", path, held ? "on" : "off"});
}

std::vector<std::string> SimUnit::subscriptions()
{
    return control({"subs"});
}

std::unique_ptr<SimLineClient> SimUnit::connect() const
{
    return std::make_unique<SimLineClient>(address_, port_);
}

// Each call opens a new connection that belongs to the caller; a refused login throws, so a
// returned client is logged in.
std::unique_ptr<SimLineClient> SimUnit::loggedInClient() const
{
    auto client = connect();
    if (!client->login()) {
        throw std::runtime_error("kx9-sim on " + address_ + " refused the login");
    }
    return client;
}

} // namespace kx9test
