// The device link's hot paths: reply dispatch through the manager's poll (and
// the heap allocations it makes per line, and the heap its input queue keeps
// between bursts), the longest frame's poll while a burst drains and its
// memory goes back, a flood's frames, the time from GuiSV::set to the line
// arriving at the unit's socket, the reader's CPU per byte of a line that
// never ends, and queueing a unique line behind a long output queue, against
// a plain scan of the same lines.
//
// The latency and reader benchmarks open loopback connections: run this
// program inside a network namespace of its own, e.g.
//   unshare -rn sh -c 'ip link set lo up; build/bench/device/bench_device_link'

#include "tests/device/CountingAllocator.h"
#include "tests/device/OfflineLink.h"

#include "device/CrossroadsConsoleDevice.h"
#include "device/GuiSVCallback.h"
#include "device/LineQueue.h"

#include <benchmark/benchmark.h>

#include "device/BoostSocket.h"
#include "device/ZolSocketStream.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Crossroads;
using AC2::ZolValue;

namespace {

constexpr const char* kNode = "10.1.2.3";
constexpr int kHandles = 1000;
constexpr int kLines = 10000;

std::string q(const std::string& text) { return "\"" + text + "\""; }
std::string svPath(int i) { return "\\\\Preset\\Bench Object " + std::to_string(i / 10) + "\\SV\\Value_" + std::to_string(i); }

std::string numberText(double v)
{
    std::string text = std::to_string(v);
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

// 1,000 handles as the screens hold them: most numeric and subscribed to all
// four forms, every tenth a polled meter, every twentieth a text.
struct DispatchBench {
    DispatchBench()
    {
        for (int i = 0; i < kHandles; ++i) {
            const bool meter = i % 10 == 0;
            const bool text = i % 20 == 5;
            const int flags = meter ? SV_FLAG_POLL | SV_FLAG_POLL_ON_SUBSCRIBE : 0;
            const auto sv =
                manager.connectSV(kx9test::onNode(kNode, svPath(i)), flags, text ? AC2::ZolType::String : 129);
            for (const int aspect : {text ? 0 : 1, text ? 6 : 2}) {
                bindings.push_back(std::make_unique<GuiSVCallback>());
                bindings.back()->bind(sv, [this](const GuiSV&, SV_ASPECT_TYPE) { ++notified; });
                bindings.back()->subscribe(static_cast<SV_ASPECT_TYPE>(meter ? 2 : aspect));
            }
        }
        link = manager.device(kNode);
        // Two rounds of lines whose values differ, so that every round changes values.
        for (int round = 0; round < 2; ++round) {
            for (int n = 0; n < kLines; ++n) {
                const int i = (n * 7919) % kHandles;
                const double v = -40.0 + (n % 37) + round * 0.5;
                const std::string path = svPath(i);
                std::string line;
                if (i % 10 == 0) {
                    // A polled meter has one request out: one "get" answer per round.
                    line = std::string(n < kHandles ? "get " : "set ") + q(path + "\\%") + " " +
                           q(numberText(v + 60));
                } else if (i % 20 == 5) {
                    line = (n % 4 == 0 ? "set " + q(path + "\\Enabled") + " \"true\""
                                       : "set " + q(path + "\\$") + " " + q("Preset name " + std::to_string(n % 50 + round)));
                } else if (n % 10 < 6) {
                    line = std::string(n % 10 == 0 ? "subr " : "set ") + q(path + "\\*") + " " +
                           q(numberText(v) + " dB") + " " + q(numberText(v)) + " " + q(numberText((v + 60) / 0.6)) + " " +
                           q(numberText(v));
                } else if (n % 10 < 8) {
                    line = "set " + q(path + "\\f") + " " + q(numberText(v));
                } else if (n % 10 < 9) {
                    line = "setr " + q(path + "\\%") + " " + q(numberText(v + 60));
                } else {
                    line = "bumpr " + q(path + "\\step") + " \"0.5\"";
                }
                lines[round].push_back(line + "\n");
            }
        }
        link->takeQueuedCommands();
    }

    void feed(int round)
    {
        for (const std::string& line : lines[round])
            link->receiveLine(line);
    }
    // Frames until every line fed is dispatched; each poll takes its share.
    int drain()
    {
        int polls = 0;
        while (link->queuedReplies() > 0) {
            manager.poll();
            ++polls;
        }
        return polls;
    }

    kx9test::OfflineManager manager;
    std::shared_ptr<kx9test::OfflineDevice> link;
    std::vector<std::unique_ptr<GuiSVCallback>> bindings;
    std::vector<std::string> lines[2];
    long notified = 0;
};

// A heap like the program's, whose frames also hold textures, panels and
// value tables: `mebibytes` of blocks in use with free holes between them.
// Whatever walks the heap's free memory (giving it back to the system) pays
// for all of them.
class FragmentedHeap {
public:
    explicit FragmentedHeap(long mebibytes)
    {
        constexpr std::size_t kBlock = 8192;
        const auto blocks = static_cast<std::size_t>(mebibytes) * (1u << 20) / kBlock;
        std::vector<std::unique_ptr<char[]>> all;
        for (std::size_t i = 0; i < blocks; ++i) {
            all.push_back(std::make_unique<char[]>(kBlock));
            all.back()[0] = 1;
        }
        for (std::size_t i = 0; i < all.size(); i += 2)
            kept_.push_back(std::move(all[i])); // every other block stays; the rest are holes
    }

private:
    std::vector<std::unique_ptr<char[]>> kept_;
};

// The reply dispatch of bursts of 10,000 lines, each drained by the frames'
// polls; the argument is the mebibytes of a fragmented heap around it.
void DispatchThroughPoll(benchmark::State& state)
{
    const FragmentedHeap heap(state.range(0));
    DispatchBench bench;
    // Warm up: buffers, queues and value types reach their steady state (the
    // output ring fills every slot's buffer within a few polls).
    constexpr int kWarmUp = 16;
    for (int round = 0; round < kWarmUp; ++round) {
        bench.feed(round % 2);
        bench.drain();
        bench.link->takeQueuedCommands();
    }
    long allocated = 0;
    long lines = 0;
    int round = 0;
    std::size_t held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench.link->takeQueuedCommands();
        bench.feed(round++ % 2);
        state.ResumeTiming();
        const long before = kx9test::allocationCount();
        bench.drain();
        allocated += kx9test::allocationCount() - before;
        state.PauseTiming();
        lines += kLines;
        held = std::max(held, bench.link->inputQueueHeldBytes());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(lines);
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
    state.counters["allocs/line"] = static_cast<double>(allocated) / static_cast<double>(lines);
    state.counters["callbacks/line"] = static_cast<double>(bench.notified) / static_cast<double>(lines + kWarmUp * kLines);
    // What the drained input queue keeps for the next burst.
    state.counters["held_KiB"] = static_cast<double>(held) / 1024.0;
}
BENCHMARK(DispatchThroughPoll)->Arg(0)->Arg(256)->Unit(benchmark::kMillisecond);

// The frames after a burst of 10,000 lines in a fragmented heap: a poll every
// 1/30 s, as the main scene's frames, from the burst until the input queue
// has given back what the burst made it hold (at most 8 s). Each
// iteration's time is its longest poll: no frame may wait on the heap's
// clean-up. The argument is the mebibytes of the heap around it.
void WorstPollAfterBurst(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const FragmentedHeap heap(state.range(0));
    DispatchBench bench;
    constexpr auto kFrame = std::chrono::milliseconds(33);
    constexpr auto kLongest = std::chrono::seconds(8);
    double worst = 0;
    double settled = 0;
    int round = 0;
    for (auto _ : state) {
        bench.link->takeQueuedCommands();
        bench.feed(round++ % 2);
        const Clock::time_point burst = Clock::now();
        double longest = 0;
        for (;;) {
            const Clock::time_point frame = Clock::now();
            bench.manager.poll();
            const Clock::time_point polled = Clock::now();
            longest = std::max(longest, std::chrono::duration<double>(polled - frame).count());
            bench.link->takeQueuedCommands(); // what the writer would send
            if ((bench.link->queuedReplies() == 0 && bench.link->inputQueueHeldBytes() <= LineQueue::kMaxIdleBytes)
                || polled - burst > kLongest)
                break;
            std::this_thread::sleep_until(frame + kFrame);
        }
        settled = std::max(settled, std::chrono::duration<double>(Clock::now() - burst).count());
        worst = std::max(worst, longest);
        state.SetIterationTime(longest);
    }
    state.counters["worst_poll_ms"] = worst * 1000.0;
    // From the burst to the frame that found its memory given back.
    state.counters["settled_s"] = settled;
}
BENCHMARK(WorstPollAfterBurst)->Arg(256)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

// A unit flooding the link: far more lines wait than one frame may take.
// Each iteration is one frame's poll; the counters give the lines it
// dispatched and how long the frame spent on them.
void FloodFrame(benchmark::State& state)
{
    DispatchBench bench;
    for (int round = 0; round < 4; ++round) {
        bench.feed(round % 2);
        bench.drain();
        bench.link->takeQueuedCommands();
    }
    long lines = 0;
    int round = 0;
    for (auto _ : state) {
        if (bench.link->queuedReplies() < 2 * CrossroadsConsoleDevice::kMaxLinesPerPoll) {
            state.PauseTiming();
            bench.link->takeQueuedCommands();
            bench.feed(round++ % 2);
            state.ResumeTiming();
        }
        const std::size_t before = bench.link->queuedReplies();
        bench.manager.poll();
        state.PauseTiming();
        lines += static_cast<long>(before - bench.link->queuedReplies());
        state.ResumeTiming();
    }
    state.counters["lines/frame"] = static_cast<double>(lines) / static_cast<double>(state.iterations());
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}
BENCHMARK(FloodFrame)->Unit(benchmark::kMicrosecond);

// ---- units on loopback ----------------------------------------------------------

// A unit of one connection on 127.0.0.1: a thread of its own accepts it and
// serves it until serving ends (the connection fails, or the unit is told to
// stop), then calls `ended`. Its owner keeps what `serve` uses alive longer.
class LoopbackUnit {
public:
    LoopbackUnit(std::function<void(boost::asio::ip::tcp::socket&)> serve, std::function<void()> ended)
        : acceptor_(io_, boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0))
    {
        thread_ = std::thread([this, serve = std::move(serve), ended = std::move(ended)] {
            try {
                boost::asio::ip::tcp::socket socket(io_);
                acceptor_.accept(socket);
                serve(socket);
            } catch (const std::exception&) {
            }
            ended();
        });
    }
    ~LoopbackUnit()
    {
        boost::system::error_code ignored;
        acceptor_.close(ignored);
        thread_.join();
    }
    unsigned short port() const { return acceptor_.local_endpoint().port(); }

private:
    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    std::thread thread_;
};

// ---- GuiSV::set to the line at the unit --------------------------------------

// A unit that logs the link in, notes when each "set" line arrives and
// answers it with "setr".
class LatencyUnit {
public:
    std::string port() const { return std::to_string(unit_.port()); }

    // Waits for the next "set" line and returns when it arrived.
    std::chrono::steady_clock::time_point nextArrival()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        arrived_.wait(lock, [this] { return !arrivals_.empty() || done_; });
        if (arrivals_.empty())
            return std::chrono::steady_clock::now();
        const auto at = arrivals_.front();
        arrivals_.erase(arrivals_.begin());
        return at;
    }

private:
    void serve(boost::asio::ip::tcp::socket& socket)
    {
        namespace asio = boost::asio;
        socket.set_option(asio::ip::tcp::no_delay(true));
        asio::write(socket, asio::buffer(std::string("bench unit\n")));
        asio::streambuf input;
        std::string line;
        for (;;) {
            asio::read_until(socket, input, '\n');
            const auto at = std::chrono::steady_clock::now();
            std::istream in(&input);
            std::getline(in, line);
            if (line.rfind("connect ", 0) == 0) {
                asio::write(socket, asio::buffer(std::string(CrossroadsConsoleDevice::kLoginAccepted)));
            } else if (line.rfind("set ", 0) == 0) {
                {
                    const std::lock_guard<std::mutex> guard(mutex_);
                    arrivals_.push_back(at);
                }
                arrived_.notify_one();
                asio::write(socket, asio::buffer("setr" + line.substr(3) + "\n"));
            }
        }
    }
    void ended()
    {
        const std::lock_guard<std::mutex> guard(mutex_);
        done_ = true;
        arrived_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::chrono::steady_clock::time_point> arrivals_;
    bool done_ = false;
    LoopbackUnit unit_{[this](boost::asio::ip::tcp::socket& socket) { serve(socket); }, [this] { ended(); }};
};

void SetToSocketLatency(benchmark::State& state)
{
    LatencyUnit unit;
    ControllerManager manager;
    manager.setChangeCallback([] {});
    NetPath node(0);
    node.setNode("127.0.0.1");
    auto link = std::make_shared<CrossroadsConsoleDevice>(&manager, manager.ioContext(), node, unit.port());
    const std::shared_ptr<GuiSV> sv = link->createSV(kx9test::onNode("127.0.0.1", "\\\\Preset\\Compressor\\SV\\Threshold"), 0, 129);
    link->start();
    while (!link->isLoggedIn())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    double value = 0;
    for (auto _ : state) {
        value = value > -59 ? value - 0.5 : 0;
        const auto start = std::chrono::steady_clock::now();
        sv->set(SV_ASPECT_UNITS, ZolValue(value));
        const auto arrived = unit.nextArrival();
        state.SetIterationTime(std::chrono::duration<double>(arrived - start).count());
        // The "setr" ends the set's flight before the next one.
        while (sv->getValue(SV_ASPECT_UNITS).asDouble() != value) {
            link->processReplies();
            std::this_thread::yield();
        }
    }
    link->stop();
}
BENCHMARK(SetToSocketLatency)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ---- a line that never ends ---------------------------------------------------

// The reader's side of a unit that streams 64 KiB chunks without a line end
// (a broken console, a fault), read as the link's input thread reads: a
// stream over a socket with a read watch. A line end after every 16 MiB lets
// each read return; its bytes past the line bound are passed over. The CPU
// time is the reading thread's; the unit writes on a thread of its own.
class StreamingUnit {
public:
    static constexpr std::size_t kChunk = 64u << 10;
    static constexpr std::size_t kChunksPerLine = 256;

    ~StreamingUnit() { stop_ = true; }
    unsigned short port() const { return unit_.port(); }

private:
    void serve(boost::asio::ip::tcp::socket& socket)
    {
        const std::string chunk(kChunk, 'x');
        std::string last = chunk;
        last.back() = '\n';
        for (std::size_t n = 1; !stop_; ++n)
            boost::asio::write(socket, boost::asio::buffer(n % kChunksPerLine == 0 ? last : chunk));
    }

    std::atomic<bool> stop_{false};
    LoopbackUnit unit_{[this](boost::asio::ip::tcp::socket& socket) { serve(socket); }, [] {}};
};

void ReadEndlessLine(benchmark::State& state)
{
    StreamingUnit unit;
    boost::asio::io_context io;
    auto tcp = std::make_unique<boost::asio::ip::tcp::socket>(io);
    tcp->connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), unit.port()));
    AC2::BoostSocket socket(std::move(tcp));
    long watched = 0;
    socket.setReadWatch([&watched] { ++watched; }, std::chrono::milliseconds(250));
    AC2::ZolSocketStream stream(socket);
    std::string line;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(stream.readBoundedLine(line, '\n'));
        bytes += static_cast<std::int64_t>(StreamingUnit::kChunk * StreamingUnit::kChunksPerLine);
    }
    socket.close();
    state.SetBytesProcessed(bytes);
    // The reading thread's CPU time per byte, in seconds ("1.2n": 1.2 ns).
    state.counters["cpu/byte"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(ReadEndlessLine)->Unit(benchmark::kMillisecond);

// The anchor: the same stream drained by plain 64 KiB reads of the socket,
// what draining it costs at the least.
void ReadEndlessLineAnchor(benchmark::State& state)
{
    StreamingUnit unit;
    boost::asio::io_context io;
    boost::asio::ip::tcp::socket socket(io);
    socket.connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), unit.port()));
    std::vector<char> buffer(StreamingUnit::kChunk);
    constexpr std::size_t kPerIteration = StreamingUnit::kChunk * StreamingUnit::kChunksPerLine;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        for (std::size_t got = 0; got < kPerIteration;)
            got += socket.receive(boost::asio::buffer(buffer));
        bytes += static_cast<std::int64_t>(kPerIteration);
    }
    socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both);
    state.SetBytesProcessed(bytes);
    state.counters["cpu/byte"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(ReadEndlessLineAnchor)->Unit(benchmark::kMillisecond);

// ---- a unique line behind a queue ----------------------------------------------

void EnqueueUniqueCommand(benchmark::State& state)
{
    const auto queued = static_cast<std::size_t>(state.range(0));
    kx9test::OfflineManager manager;
    auto link = std::make_shared<CrossroadsConsoleDevice>(&manager, manager.ioContext(), kx9test::nodePath(kNode), "19272");
    std::vector<std::string> waiting;
    for (std::size_t i = 0; i < queued; ++i)
        waiting.push_back("asyncget " + q(svPath(static_cast<int>(i % kHandles)) + (i < kHandles ? "\\%" : "\\f")) + "\n");
    std::vector<std::string> fresh;
    for (int i = 0; i < 64; ++i)
        fresh.push_back("asyncget " + q("\\\\Preset\\Meters\\SV\\Meter_" + std::to_string(i) + "\\%") + "\n");
    const auto refill = [&] {
        link->takeQueuedCommands();
        for (const std::string& line : waiting)
            link->enqueueCommand(line);
    };
    refill();
    std::size_t n = 0;
    for (auto _ : state) {
        // Not yet queued: the whole queue is compared, then the line appended.
        benchmark::DoNotOptimize(link->enqueueUniqueCommand(fresh[n++]));
        if (n == fresh.size()) {
            state.PauseTiming();
            refill();
            n = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(EnqueueUniqueCommand)->Arg(10)->Arg(1000)->Arg(10000);

// The unique-command scan itself: a queue whose lines wrap around the end of
// its ring, asked for a line it does not hold, against the anchor, a plain
// scan of the same lines in a vector with the same comparison.
std::vector<std::string> scanLines(std::size_t count)
{
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < count; ++i)
        lines.push_back("asyncget " + q(svPath(static_cast<int>(i % kHandles)) + (i < kHandles ? "\\%" : "\\f")) + "\n");
    return lines;
}
const std::string kMissing = "asyncget " + q("\\\\Preset\\Meters\\SV\\Meter_0\\%") + "\n";

void UniqueScanLineQueue(benchmark::State& state)
{
    const std::vector<std::string> lines = scanLines(static_cast<std::size_t>(state.range(0)));
    LineQueue queue;
    // Three quarters taken out and put back in: the same lines, wrapping
    // around the end of the ring.
    for (const std::string& line : lines)
        queue.push(line);
    std::string moved;
    for (std::size_t i = 0; i < lines.size() * 3 / 4; ++i) {
        queue.pop(moved);
        queue.push(moved);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(queue.contains(kMissing));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(UniqueScanLineQueue)->Arg(100)->Arg(1000)->Arg(10000);

void UniqueScanPlainVector(benchmark::State& state)
{
    const std::vector<std::string> lines = scanLines(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        bool found = false;
        for (const std::string& queued : lines) {
            if (queued.size() == kMissing.size() && std::memcmp(queued.data(), kMissing.data(), kMissing.size()) == 0) {
                found = true;
                break;
            }
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(UniqueScanPlainVector)->Arg(100)->Arg(1000)->Arg(10000);

} // namespace

BENCHMARK_MAIN();
