/*
 * Holds a byte buffer whose read and write positions live in the window pointers of the base
 * class. size() and readPosition() are worked out from those pointers, so each change of position
 * or buffer ends in syncWindows(), which rebuilds both windows.
 */
#include "device/ZolMemoryStream.h"

#include "device/AC2Exception.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace AC2 {

ZolMemoryStream::ZolMemoryStream(std::size_t initialCapacity)
    : buffer_(std::make_unique<unsigned char[]>(std::max<std::size_t>(initialCapacity, 1))),
      capacity_(std::max<std::size_t>(initialCapacity, 1))
{
    // Must precede syncWindows(), which asks size() and so needs a write window.
    setWriteWindow(buffer_.get(), buffer_.get() + capacity_);
    syncWindows(0);
}

ZolMemoryStream::~ZolMemoryStream() = default;

std::size_t ZolMemoryStream::readPosition() const
{
    const unsigned char* next = readNext();
    return next != nullptr ? static_cast<std::size_t>(next - buffer_.get()) : readPastEnd_;
}

void ZolMemoryStream::syncWindows(std::size_t position)
{
    const std::size_t end = size();
    setWriteWindow(buffer_.get() + end, buffer_.get() + capacity_);
    if (position <= end) {
        setReadWindow(buffer_.get() + position, buffer_.get() + end);
    } else {
        // A null window marks a position past the end, and readPosition() then answers from
        // readPastEnd_.
        setReadWindow(nullptr, nullptr);
        readPastEnd_ = position;
    }
}

void ZolMemoryStream::readRaw(void* buffer, std::size_t n)
{
    const std::size_t position = readPosition();
    const std::size_t left = available();
    const std::size_t copied = std::min(n, left);
    if (copied > 0)
        std::memcpy(buffer, buffer_.get() + position, copied);
    syncWindows(position + copied);
    if (copied < n)
        throw ZolStreamReadException("Stream read error at offset " + std::to_string(position + copied));
}

void ZolMemoryStream::writeRaw(const void* data, std::size_t n)
{
    if (n == 0)
        return;
    // Taken before the buffer is replaced, because the read pointer is measured from the old one.
    const std::size_t position = readPosition();
    const std::size_t used = size();
    if (capacity_ - used < n) {
        // A full buffer of 100 grows to 150 for 10 more bytes, but to 300 for 200.
        const std::size_t grown = std::max(used + n, capacity_ + capacity_ / 2);
        auto larger = std::make_unique<unsigned char[]>(grown);
        std::memcpy(larger.get(), buffer_.get(), used);
        buffer_ = std::move(larger);
        capacity_ = grown;
    }
    std::memcpy(buffer_.get() + used, data, n);
    setWriteWindow(buffer_.get() + used + n, buffer_.get() + capacity_);
    syncWindows(position);
}

void ZolMemoryStream::skip(std::size_t n)
{
    const std::size_t position = readPosition();
    const std::size_t limit = std::numeric_limits<std::size_t>::max();
    // Stops at the largest value, as a wrapped sum would move the position backwards.
    syncWindows(n > limit - position ? limit : position + n);
}

std::size_t ZolMemoryStream::available() const
{
    const std::size_t position = readPosition();
    // Uses size() rather than the read window's end, so bytes written since that window was set
    // count too.
    const std::size_t end = size();
    return position < end ? end - position : 0;
}

} // namespace AC2
