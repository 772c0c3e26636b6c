/*
 * Joins the typed stream operations to a socket through two fixed buffers. Typed operations in the
 * base class work directly in the windows set here and call readRaw or writeRaw only when a window
 * runs short; those loop over refill and flush. Because the base moves the windows itself, read
 * position and write fill are computed from the window pointers, not stored. Socket failures
 * become stream exceptions at each socket call.
 */
#include "device/ZolSocketStream.h"

#include "device/AC2Exception.h"
#include "device/ZolSocket.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace AC2 {

ZolSocketStream::ZolSocketStream(ZolSocket& socket)
    : socket_(socket), readBuffer_(std::make_unique<unsigned char[]>(kReadBufferSize))
{
    // An empty read window sends the first read to refill; the write window spans the whole
    // buffer.
    setReadWindow(readBuffer_.get(), readBuffer_.get());
    setWriteWindow(writeBuffer_.data(), writeBuffer_.data() + writeBuffer_.size());
}

// Sends nothing: bytes still in the write buffer go out only if flush ran before.
ZolSocketStream::~ZolSocketStream() = default;

std::size_t ZolSocketStream::readPosition() const
{
    return static_cast<std::size_t>(readNext() - readBuffer_.get());
}

std::size_t ZolSocketStream::writeFill() const
{
    return static_cast<std::size_t>(writeNext() - writeBuffer_.data());
}

void ZolSocketStream::refill()
{
    std::int32_t got = 0;
    try {
        got = socket_.read(readBuffer_.get(), static_cast<std::int32_t>(kReadBufferSize));
    } catch (const SocketException&) {
        throw ZolStreamReadException();
    }
    if (got <= 0) // a socket that reports nothing has no more to give
        throw ZolStreamReadException();
    // readFill_ repeats the window's end, which the base does not hand out, so the two must change
    // together.
    readFill_ = static_cast<std::size_t>(got);
    setReadWindow(readBuffer_.get(), readBuffer_.get() + readFill_);
}

void ZolSocketStream::readRaw(void* buffer, std::size_t n)
{
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t delivered = 0;
    // Wanting 10 bytes with 4 left takes 4, refills, then takes 6 from the buffer's start.
    while (delivered < n) {
        std::size_t position = readPosition();
        if (position >= readFill_) {
            refill();
            position = 0;
        }
        const std::size_t take = std::min(readFill_ - position, n - delivered);
        std::memcpy(out + delivered, readBuffer_.get() + position, take);
        delivered += take;
        setReadWindow(readBuffer_.get() + position + take, readBuffer_.get() + readFill_);
    }
}

void ZolSocketStream::writeRaw(const void* data, std::size_t n)
{
    const auto* in = static_cast<const unsigned char*>(data);
    while (n > 0) {
        const std::size_t fill = writeFill();
        // With 1998 bytes held and 4 to write, 2 go in, the full buffer is sent and the other 2
        // start the next one. If typed writes already filled the buffer, take is 0 and the flush
        // below makes room.
        const std::size_t take = std::min(writeBuffer_.size() - fill, n);
        std::memcpy(writeBuffer_.data() + fill, in, take);
        setWriteWindow(writeBuffer_.data() + fill + take, writeBuffer_.data() + writeBuffer_.size());
        in += take;
        n -= take;
        if (fill + take == writeBuffer_.size())
            flush();
    }
}

void ZolSocketStream::flush()
{
    const std::size_t fill = writeFill();
    if (fill == 0)
        return;
    // The buffer counts as sent either way: after a failure the connection is abandoned.
    setWriteWindow(writeBuffer_.data(), writeBuffer_.data() + writeBuffer_.size());
    try {
        socket_.write(writeBuffer_.data(), static_cast<std::int32_t>(fill));
    } catch (const SocketException&) {
        throw ZolStreamWriteException();
    }
}

void ZolSocketStream::writeThrough(const void* data, std::size_t n)
{
    // Earlier bytes must leave first, or the block would overtake them on the wire.
    flush();
    if (n > static_cast<std::size_t>(INT32_MAX))
        throw ZolStreamWriteException();
    try {
        socket_.write(data, static_cast<std::int32_t>(n));
    } catch (const SocketException&) {
        throw ZolStreamWriteException();
    }
}

void ZolSocketStream::readLine(std::string& line, char terminator)
{
    readLineUpTo(line, terminator, false);
}

bool ZolSocketStream::readBoundedLine(std::string& line, char terminator)
{
    return readLineUpTo(line, terminator, true);
}

bool ZolSocketStream::readLineUpTo(std::string& line, char terminator, bool skipOverlong)
{
    line.clear();
    bool whole = true;
    for (;;) {
        std::size_t position = readPosition();
        if (position >= readFill_) {
            refill();
            position = 0;
        }
        const unsigned char* next = readBuffer_.get() + position;
        const std::size_t inBuffer = readFill_ - position;
        const void* hit = std::memchr(next, static_cast<unsigned char>(terminator), inBuffer);
        const std::size_t take =
            hit != nullptr ? static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - next) + 1 : inBuffer;
        // The terminator counts toward the limit. With 65000 bytes kept and 1000 more in the
        // buffer, 536 are appended to reach 65536, and later pieces are only consumed.
        if (whole && line.size() + take > kMaxLineLength) {
            if (!skipOverlong)
                throw ZolStreamReadException();
            // The head stays for the caller to tell what the line was; the
            // rest is passed over.
            line.append(reinterpret_cast<const char*>(next), kMaxLineLength - line.size());
            whole = false;
        } else if (whole) {
            line.append(reinterpret_cast<const char*>(next), take);
        }
        setReadWindow(next + take, readBuffer_.get() + readFill_);
        // Without a terminator this stays true while the next refill waits for the rest of the
        // line.
        inLine_ = hit == nullptr;
        if (hit != nullptr)
            return whole;
    }
}

} // namespace AC2
