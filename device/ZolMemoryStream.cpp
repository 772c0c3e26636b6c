#include "device/ZolMemoryStream.h"

#include "device/AC2Exception.h"

#include <cstring>

namespace AC2 {

ZolMemoryStream::ZolMemoryStream(std::size_t initialCapacity) { bytes_.reserve(initialCapacity); }

ZolMemoryStream::~ZolMemoryStream() = default;

void ZolMemoryStream::failRead() const
{
    throw ZolStreamReadException("Stream read error at offset " + std::to_string(readPos_));
}

void ZolMemoryStream::readRaw(void* buffer, std::size_t n)
{
    const std::size_t left = available();
    if (n <= left) {
        if (n > 0)
            std::memcpy(buffer, bytes_.data() + readPos_, n);
        readPos_ += n;
        return;
    }
    if (left > 0)
        std::memcpy(buffer, bytes_.data() + readPos_, left);
    readPos_ += left;
    failRead();
}

void ZolMemoryStream::writeRaw(const void* data, std::size_t n)
{
    if (n == 0)
        return;
    const std::size_t old = bytes_.size();
    bytes_.resize(old + n);
    std::memcpy(bytes_.data() + old, data, n);
}

void ZolMemoryStream::skip(std::size_t n) { readPos_ += n; }

std::size_t ZolMemoryStream::available() const
{
    return readPos_ < bytes_.size() ? bytes_.size() - readPos_ : 0;
}

} // namespace AC2
