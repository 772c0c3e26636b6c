#pragma once

#include "device/ZolStream.h"

#include <array>
#include <cstddef>
#include <memory>

namespace AC2 {

class ZolSocket;

// A typed stream over a connected socket, buffered both ways. One thread may
// read while another writes: the two halves share no state.
class ZolSocketStream : public ZolStream {
public:
    // What one socket read may take: a peer that streams costs one system
    // call per 64 KiB, not one per line or per few hundred bytes.
    static constexpr std::size_t kReadBufferSize = 64u << 10;
    static constexpr std::size_t kWriteBufferSize = 2000;
    // Far above any line the unit sends; a longer line means the peer is broken.
    static constexpr std::size_t kMaxLineLength = 64 * 1024;

    // The socket stays the caller's.
    explicit ZolSocketStream(ZolSocket& socket);
    ~ZolSocketStream() override;

    // A failed socket read becomes ZolStreamReadException.
    void readRaw(void* buffer, std::size_t n) override;
    // Buffers; each full buffer is sent at once.
    void writeRaw(const void* data, std::size_t n) override;
    // Sends what is buffered; a failed socket write becomes ZolStreamWriteException.
    void flush() override;
    // Sends what is buffered, then the n bytes as one socket write, past the
    // buffer: a large block leaves in as few system calls as the socket takes.
    void writeThrough(const void* data, std::size_t n);
    // As the base, but a line longer than kMaxLineLength throws
    // ZolStreamReadException instead of growing without bound.
    void readLine(std::string& line, char terminator) override;
    // As readLine, but a line longer than kMaxLineLength is read on to its
    // terminator and dropped: line keeps its first kMaxLineLength bytes and
    // the result is false; the bytes past them are passed over, never kept.
    // A peer that sends one overlong line stays usable; one that never ends
    // its line is bounded in memory, and in time by the caller's watch
    // (inLine).
    bool readBoundedLine(std::string& line, char terminator);
    // Whether a line read has taken bytes and its terminator has not come
    // yet: the peer has a line open. For a watch that runs inside the read,
    // on the reading thread.
    bool inLine() const { return inLine_; }

private:
    std::size_t readPosition() const;
    std::size_t writeFill() const;
    // Refills the read buffer from the socket (at least one byte).
    void refill();
    // Reads a line; one longer than kMaxLineLength throws or, with skip,
    // is read to its end and reported by false.
    bool readLineUpTo(std::string& line, char terminator, bool skipOverlong);

    ZolSocket& socket_;
    const std::unique_ptr<unsigned char[]> readBuffer_;
    std::size_t readFill_ = 0;
    bool inLine_ = false;
    std::array<unsigned char, kWriteBufferSize> writeBuffer_{};
};

} // namespace AC2
