#pragma once

// A carrier that cannot tell how much will follow, as a socket cannot; it
// records the largest single read it was asked for.

#include "Bytes.h"

#include "device/AC2Exception.h"
#include "device/ZolStream.h"

#include <algorithm>

namespace kx9test {

class UnboundedStream : public AC2::ZolStream {
public:
    explicit UnboundedStream(Bytes bytes) : bytes_(std::move(bytes)) {}
    void readRaw(void* buffer, std::size_t n) override
    {
        largestRead = std::max(largestRead, n);
        if (n > bytes_.size() - pos_)
            throw AC2::ZolStreamReadException();
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_), n, static_cast<unsigned char*>(buffer));
        pos_ += n;
    }
    void writeRaw(const void*, std::size_t) override {}
    std::size_t largestRead = 0;

private:
    Bytes bytes_;
    std::size_t pos_ = 0;
};

} // namespace kx9test
