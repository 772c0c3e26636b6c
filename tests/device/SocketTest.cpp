// Sockets and the socket stream over real loopback connections.

#include "tests/device/OfflineLink.h"

#include "device/AC2Exception.h"
#include "device/BoostIPC.h"
#include "device/BoostSocket.h"
#include "device/ControllerManager.h"
#include "device/CrossroadsConsoleDevice.h"
#include "device/ZolSocketStream.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace AC2;
namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

// A BoostSocket connected to a plain peer socket on 127.0.0.1.
class Connected : public ::testing::Test {
protected:
    Connected() : acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)), peer(io)
    {
        socket = std::make_unique<BoostSocket>(std::make_unique<tcp::socket>(io));
        EXPECT_TRUE(socket->connect(acceptor.local_endpoint()));
        acceptor.accept(peer);
    }

    // Bytes the peer has received within the time-out.
    std::string peerReceives(std::size_t atMost, std::chrono::milliseconds timeout = std::chrono::milliseconds(200))
    {
        std::string out;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        peer.non_blocking(true);
        char buffer[4096];
        while (out.size() < atMost && std::chrono::steady_clock::now() < deadline) {
            boost::system::error_code error;
            const std::size_t n = peer.read_some(asio::buffer(buffer, std::min(sizeof buffer, atMost - out.size())), error);
            if (error == asio::error::would_block) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            if (error)
                break;
            out.append(buffer, n);
        }
        peer.non_blocking(false);
        return out;
    }

    asio::io_context io;
    tcp::acceptor acceptor;
    tcp::socket peer;
    std::unique_ptr<BoostSocket> socket;
};

TEST_F(Connected, ReadReturnsWhatArrivedAndThrowsOnceThePeerClosed)
{
    EXPECT_TRUE(socket->isOpen());
    asio::write(peer, asio::buffer("abc", 3));
    char buffer[16];
    EXPECT_EQ(3, socket->read(buffer, sizeof buffer));
    peer.close();
    EXPECT_THROW(socket->read(buffer, sizeof buffer), SocketException);
    EXPECT_TRUE(socket->isOpen()); // a failure leaves it as it was; the owner closes it
}

TEST_F(Connected, CloseWakesABlockedReadAndCanBeRepeated)
{
    auto reader = std::async(std::launch::async, [this] {
        char buffer[16];
        try {
            socket->read(buffer, sizeof buffer);
        } catch (const SocketException& e) {
            return std::string(e.what());
        }
        return std::string("returned");
    });
    EXPECT_EQ(std::future_status::timeout, reader.wait_for(std::chrono::milliseconds(20)));
    testing::internal::CaptureStdout();
    socket->close();
    socket->close();
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    ASSERT_EQ(std::future_status::ready, reader.wait_for(std::chrono::seconds(5)));
    EXPECT_EQ("Socket exception", reader.get());
    EXPECT_FALSE(socket->isOpen());
    EXPECT_THROW(socket->write("x", 1), SocketException);
    // The peer sees the connection end.
    boost::system::error_code error;
    char buffer[4];
    peer.read_some(asio::buffer(buffer), error);
    EXPECT_EQ(asio::error::eof, error);
}

TEST(BoostSocket, NeverConnectedSocketClosesQuietly)
{
    asio::io_context io;
    auto raw = std::make_unique<tcp::socket>(io);
    raw->open(tcp::v4());
    BoostSocket socket(std::move(raw));
    EXPECT_TRUE(socket.isOpen());
    testing::internal::CaptureStdout();
    socket.close();
    socket.close();
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_FALSE(socket.isOpen());
}

TEST(BoostSocket, ConnectToAClosedPortFails)
{
    asio::io_context io;
    tcp::endpoint free;
    {
        tcp::acceptor probe(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
        free = probe.local_endpoint();
    }
    BoostSocket socket(std::make_unique<tcp::socket>(io));
    EXPECT_FALSE(socket.connect(free));
}

TEST(BoostSocket, ConnectWithATimeOutReachesAListeningPeer)
{
    asio::io_context io;
    tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    BoostSocket socket(std::make_unique<tcp::socket>(io));
    ASSERT_TRUE(socket.connect(acceptor.local_endpoint(), std::chrono::milliseconds(2000)));
    tcp::socket peer(io);
    acceptor.accept(peer);
    asio::write(peer, asio::buffer("ok", 2));
    char buffer[4];
    EXPECT_EQ(2, socket.read(buffer, sizeof buffer)); // blocking again once connected
    EXPECT_EQ(2, socket.write("ok", 2));
}

// A listener whose backlog is full leaves further connection requests
// unanswered: a connect to it hangs, as to a unit that vanished from the net.
class HangingConnect : public ::testing::Test {
protected:
    HangingConnect() : acceptor(io), filler(io)
    {
        const tcp::endpoint local(asio::ip::make_address("127.0.0.1"), 0);
        acceptor.open(local.protocol());
        acceptor.bind(local);
        acceptor.listen(0);
        filler.connect(acceptor.local_endpoint());
    }

    // Connects on another thread; the result, or nothing if it still hangs after `wait`.
    std::future<bool> connectAsync(BoostSocket& socket, std::chrono::milliseconds timeout)
    {
        return std::async(std::launch::async,
                          [this, &socket, timeout] { return socket.connect(acceptor.local_endpoint(), timeout); });
    }

    asio::io_context io;
    tcp::acceptor acceptor;
    tcp::socket filler;
};

TEST_F(HangingConnect, TimeOutEndsTheAttempt)
{
    BoostSocket socket(std::make_unique<tcp::socket>(io));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(socket.connect(acceptor.local_endpoint(), std::chrono::milliseconds(200)));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(150));
    EXPECT_LT(took, std::chrono::milliseconds(3000));
}

// Closing or cancelling from another thread ends a connect under way, with or
// without a time-out of its own.
TEST_F(HangingConnect, CloseOrCancelEndsAConnectUnderWay)
{
    for (const bool cancel : {false, true}) {
        for (const auto timeout : {BoostSocket::kNoTimeout, std::chrono::milliseconds(60000)}) {
            SCOPED_TRACE(std::string(cancel ? "cancel" : "close") + (timeout == BoostSocket::kNoTimeout ? "" : " timed"));
            BoostSocket socket(std::make_unique<tcp::socket>(io));
            auto attempt = connectAsync(socket, timeout);
            ASSERT_EQ(std::future_status::timeout, attempt.wait_for(std::chrono::milliseconds(100)));
            cancel ? socket.cancel() : socket.close();
            ASSERT_EQ(std::future_status::ready, attempt.wait_for(std::chrono::seconds(3)));
            EXPECT_FALSE(attempt.get());
        }
    }
}

// A cancel that lands before the connect has opened its handle (the link
// being stopped just as it begins an attempt) must keep it from connecting:
// a plain close has nothing to close yet, and the connect would go on.
TEST(BoostSocket, CancelledSocketNeverConnects)
{
    asio::io_context io;
    tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    BoostSocket socket(std::make_unique<tcp::socket>(io));
    socket.cancel();
    EXPECT_FALSE(socket.connect(acceptor.local_endpoint()));
    EXPECT_FALSE(socket.isOpen());
    acceptor.non_blocking(true);
    tcp::socket peer(io);
    boost::system::error_code error;
    acceptor.accept(peer, error);
    EXPECT_EQ(asio::error::would_block, error); // no connection was even attempted
}

TEST_F(Connected, ReadDeadlineEndsAWaitForBytesThatNeverCome)
{
    const auto start = std::chrono::steady_clock::now();
    socket->setReadDeadline(start + std::chrono::milliseconds(100));
    asio::write(peer, asio::buffer("a", 1));
    char buffer[4];
    EXPECT_EQ(1, socket->read(buffer, sizeof buffer));
    EXPECT_THROW(socket->read(buffer, sizeof buffer), SocketException);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(90));
    socket->setReadDeadline(BoostSocket::kNoDeadline);
    auto reader = std::async(std::launch::async, [&] { return socket->read(buffer, sizeof buffer); });
    EXPECT_EQ(std::future_status::timeout, reader.wait_for(std::chrono::milliseconds(200)));
    asio::write(peer, asio::buffer("b", 1));
    EXPECT_EQ(1, reader.get());
}

// A read watch runs on its schedule whether the reads wait or bytes keep
// coming: a peer that sends a byte every few milliseconds, far more often
// than the watch's interval, cannot keep the watch from running. And it
// runs while a read waits, as before.
TEST_F(Connected, ReadWatchRunsOnItsScheduleWhileBytesKeepComing)
{
    constexpr auto kInterval = std::chrono::milliseconds(40);
    std::atomic<int> watched{0};
    socket->setReadWatch([&] { ++watched; }, kInterval);
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        boost::system::error_code error;
        while (!done && !error) {
            asio::write(peer, asio::buffer(".", 1), error);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    char byte = 0;
    long reads = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (watched < 3 && std::chrono::steady_clock::now() < deadline) {
        EXPECT_EQ(1, socket->read(&byte, 1));
        ++reads;
    }
    done = true;
    trickle.join();
    EXPECT_GE(watched.load(), 3) << "after " << reads << " reads of a byte each";

    // Once the bytes left are read, a read waits: the watch runs, and what
    // it throws ends the read.
    socket->setReadWatch([] { throw SocketException(); }, kInterval);
    char buffer[4096];
    bool ended = false;
    for (int i = 0; i < 1000 && !ended; ++i) {
        try {
            socket->read(buffer, sizeof buffer);
        } catch (const SocketException&) {
            ended = true;
        }
    }
    EXPECT_TRUE(ended);
}

TEST(BoostIPC, NeverOpenEveryReadAndWriteFails)
{
    BoostIPC ipc("Model");
    EXPECT_FALSE(ipc.isOpen());
    char buffer[4];
    testing::internal::CaptureStdout();
    EXPECT_THROW(ipc.read(buffer, sizeof buffer), SocketException);
    EXPECT_THROW(ipc.read(buffer, sizeof buffer), SocketException);
    EXPECT_EQ("IPC Read fail\nIPC Read fail\n", testing::internal::GetCapturedStdout());
    testing::internal::CaptureStdout();
    EXPECT_THROW(ipc.write("x", 1), SocketException);
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    testing::internal::CaptureStdout();
    ipc.close();
    EXPECT_EQ("close IPC \nclosed IPC \n", testing::internal::GetCapturedStdout());
}

TEST_F(Connected, StreamSendsEachFullBufferAndKeepsTheRestUntilFlush)
{
    ZolSocketStream stream(*socket);
    const std::string data(2500, 'x');
    stream.writeRaw(data.data(), data.size());
    EXPECT_EQ(2000u, peerReceives(2500).size());
    stream.flush();
    EXPECT_EQ(500u, peerReceives(500).size());
}

// Counts the calls a stream makes on its socket.
class CountingSocket : public ZolSocket {
public:
    std::int32_t read(void*, std::int32_t) override { throw SocketException(); }
    std::int32_t write(const void* data, std::int32_t n) override
    {
        ++writes;
        sent.append(static_cast<const char*>(data), static_cast<std::size_t>(n));
        return n;
    }
    int writes = 0;
    std::string sent;
};

TEST(SocketStream, BlockWrittenThroughLeavesInOneCallAfterWhatWasBuffered)
{
    CountingSocket socket;
    ZolSocketStream stream(socket);
    stream.writeRaw("head ", 5);
    const std::string block(64 * 1024, 'b');
    stream.writeThrough(block.data(), block.size());
    EXPECT_EQ(2, socket.writes); // the buffered head, then the block
    EXPECT_EQ("head " + block, socket.sent);
    stream.writeThrough("x", 1);
    EXPECT_EQ(3, socket.writes);
}

// A peer that streams a line without end as fast as it is read: every read
// gets all it asks for, and the line ends after `length` bytes.
class StreamingSocket : public ZolSocket {
public:
    explicit StreamingSocket(std::size_t length) : left(length) {}
    std::int32_t read(void* buffer, std::int32_t n) override
    {
        if (left == 0)
            throw SocketException();
        asked.push_back(n);
        const std::size_t got = std::min(left, static_cast<std::size_t>(n));
        std::memset(buffer, 'x', got);
        left -= got;
        if (left == 0)
            static_cast<char*>(buffer)[got - 1] = '\n';
        return static_cast<std::int32_t>(got);
    }
    std::int32_t write(const void*, std::int32_t n) override { return n; }
    std::size_t left;
    std::vector<std::int32_t> asked;
};

// Draining a peer that streams costs the reads themselves: one system call
// per 64 KiB at least, and of the line only its bound is kept.
TEST(SocketStream, AStreamedLineIsReadInLargePiecesAndKeptOnlyToItsBound)
{
    constexpr std::size_t kStreamed = 4u << 20;
    StreamingSocket socket(kStreamed);
    ZolSocketStream stream(socket);
    std::string line;
    EXPECT_FALSE(stream.readBoundedLine(line, '\n'));
    EXPECT_EQ(ZolSocketStream::kMaxLineLength, line.size());
    EXPECT_GE(line.capacity(), line.size());
    EXPECT_LE(line.capacity(), 2 * ZolSocketStream::kMaxLineLength);
    ASSERT_FALSE(socket.asked.empty());
    for (const std::int32_t n : socket.asked)
        ASSERT_GE(n, 64 * 1024);
    EXPECT_LE(socket.asked.size(), kStreamed / (64 * 1024));
}

TEST_F(Connected, StreamCarriesTypedValuesBothWays)
{
    ZolSocketStream stream(*socket);
    stream.writeULong(0x01020304);
    stream.writeString("KX9");
    stream.flush();
    EXPECT_EQ(std::string("\x01\x02\x03\x04\0\0\0\x03KX9", 11), peerReceives(11));
    asio::write(peer, asio::buffer(std::string("\x00\x2A\x00\x00\x00\x02hi", 8)));
    EXPECT_EQ(42, stream.readUWord());
    std::string text;
    stream.readString(text);
    EXPECT_EQ("hi", text);
}

TEST_F(Connected, ReadLineKeepsItsLineEndAcrossBufferRefills)
{
    ZolSocketStream stream(*socket);
    const std::string longLine(4500, 'a');
    asio::write(peer, asio::buffer("one\r\n" + longLine + "\n" + "two"));
    std::string line;
    stream.readLine(line, '\n');
    EXPECT_EQ("one\r\n", line);
    stream.readLine(line, '\n');
    EXPECT_EQ(longLine + "\n", line);
    peer.close();
    EXPECT_THROW(stream.readLine(line, '\n'), ZolStreamReadException); // ends before its terminator
}

TEST_F(Connected, OverlongLineIsAStreamError)
{
    ZolSocketStream stream(*socket);
    std::thread writer([this] {
        const std::string chunk(8192, 'z');
        boost::system::error_code error;
        for (int i = 0; i < 12 && !error; ++i)
            asio::write(peer, asio::buffer(chunk), error);
    });
    std::string line;
    EXPECT_THROW(stream.readLine(line, '\n'), ZolStreamReadException);
    EXPECT_LE(line.size(), ZolSocketStream::kMaxLineLength);
    socket->close();
    writer.join();
}

// The link's own read: a line that ends, however long, is passed over whole
// and the next one read as usual; the caller gets the head to tell what it was.
TEST_F(Connected, BoundedReadPassesOverAnOverlongLineAndReadsTheNext)
{
    ZolSocketStream stream(*socket);
    const std::string overlong = "get \"x\" " + std::string(3 * ZolSocketStream::kMaxLineLength, 'z') + "\n";
    std::thread writer([&] {
        boost::system::error_code error;
        asio::write(peer, asio::buffer(overlong + "next\n"), error);
    });
    std::string line;
    EXPECT_FALSE(stream.readBoundedLine(line, '\n'));
    EXPECT_EQ(ZolSocketStream::kMaxLineLength, line.size());
    EXPECT_EQ(0u, line.rfind("get \"x\" zzz", 0));
    EXPECT_TRUE(stream.readBoundedLine(line, '\n'));
    EXPECT_EQ("next\n", line);
    writer.join();
    // A line that fits exactly is whole.
    const std::string fits = std::string(ZolSocketStream::kMaxLineLength - 1, 'f') + "\n";
    std::thread second([&] { asio::write(peer, asio::buffer(fits)); });
    EXPECT_TRUE(stream.readBoundedLine(line, '\n'));
    EXPECT_EQ(fits, line);
    second.join();
}

TEST_F(Connected, StreamTurnsSocketFailuresIntoStreamErrors)
{
    ZolSocketStream stream(*socket);
    socket->close();
    EXPECT_THROW(stream.readUByte(), ZolStreamReadException);
    stream.writeUByte(1);
    EXPECT_THROW(stream.flush(), ZolStreamWriteException);
}

// A unit that sends a line far beyond any limit (a value no line of the link
// can carry) and then behaves: the link passes over that line to its end,
// says so, and goes on with the next lines on the same connection; dropping
// the connection would meet the same line again at every login. Nothing of
// the overlong line is read as a line of its own: its tail past the limit is
// a whole command the link must never act on.
TEST(LinkOverSocket, OverlongLineIsPassedOverAndTheConnectionGoesOn)
{
    const std::string threshold = "\"\\\\Preset\\Compressor\\SV\\Threshold\\f\"";
    const std::string attack = "\"\\\\Preset\\Compressor\\SV\\Attack\\f\"";
    asio::io_context io;
    tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    std::atomic<int> connections{0};
    std::thread unit([&] {
        tcp::socket socket(io);
        acceptor.accept(socket);
        ++connections;
        boost::system::error_code error;
        asio::write(socket, asio::buffer(std::string("greeting\n")), error);
        asio::streambuf input;
        asio::read_until(socket, input, '\n', error);
        asio::write(socket, asio::buffer(std::string(Crossroads::CrossroadsConsoleDevice::kLoginAccepted)), error);
        const std::string overlong =
            std::string(AC2::ZolSocketStream::kMaxLineLength, 'x') + "set " + threshold + " \"-99\"\n";
        asio::write(socket,
                    asio::buffer("set " + threshold + " \"-7\"\n" + overlong + "set " + attack + " \"12\"\n"),
                    error);
        asio::read(socket, input, error); // until the link hangs up
    });

    Crossroads::ControllerManager manager;
    manager.setChangeCallback([] {});
    std::mutex logMutex;
    std::vector<std::string> logged;
    manager.setLogCallback([&](const std::string& text) {
        const std::lock_guard<std::mutex> guard(logMutex);
        logged.push_back(text);
    });
    auto link = std::make_shared<Crossroads::CrossroadsConsoleDevice>(
        &manager, manager.ioContext(), kx9test::nodePath("127.0.0.1"), std::to_string(acceptor.local_endpoint().port()));
    const auto thresholdSV = link->createSV(kx9test::onNode("127.0.0.1", "\\\\Preset\\Compressor\\SV\\Threshold"), 0, 129);
    const auto attackSV = link->createSV(kx9test::onNode("127.0.0.1", "\\\\Preset\\Compressor\\SV\\Attack"), 0, 129);
    link->start();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!attackSV->isValid(Crossroads::SV_ASPECT_UNITS) && std::chrono::steady_clock::now() < deadline) {
        link->processReplies();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(12.0, attackSV->getValue(Crossroads::SV_ASPECT_UNITS).asDouble());
    EXPECT_EQ(-7.0, thresholdSV->getValue(Crossroads::SV_ASPECT_UNITS).asDouble());
    EXPECT_EQ(1, connections.load());
    {
        const std::lock_guard<std::mutex> guard(logMutex);
        EXPECT_NE(logged.end(), std::find(logged.begin(), logged.end(),
                                          "Unit sent a line longer than 65536 bytes; the line is dropped\n"));
        for (const std::string& line : logged)
            EXPECT_EQ(std::string::npos, line.find("EXCEPTION")) << line;
    }
    link->stop();
    unit.join();
}

} // namespace
