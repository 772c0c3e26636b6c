// Sockets and the socket stream over real loopback connections.

#include "device/AC2Exception.h"
#include "device/BoostIPC.h"
#include "device/BoostSocket.h"
#include "device/ZolSocketStream.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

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

TEST_F(Connected, StreamTurnsSocketFailuresIntoStreamErrors)
{
    ZolSocketStream stream(*socket);
    socket->close();
    EXPECT_THROW(stream.readUByte(), ZolStreamReadException);
    stream.writeUByte(1);
    EXPECT_THROW(stream.flush(), ZolStreamWriteException);
}

} // namespace
