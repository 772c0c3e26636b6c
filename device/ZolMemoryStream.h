#pragma once

#include "device/ZolStream.h"

#include <vector>

namespace AC2 {

// A growable byte buffer: writes append at the end, reads start at the
// beginning and follow the read position.
class ZolMemoryStream : public ZolStream {
public:
    explicit ZolMemoryStream(std::size_t initialCapacity = 100);
    ~ZolMemoryStream() override;

    // A short read copies what is left, then throws
    // "Stream read error at offset <read position>".
    void readRaw(void* buffer, std::size_t n) override;
    void writeRaw(const void* data, std::size_t n) override;
    // Moves the read position without a check; a later read fails.
    void skip(std::size_t n) override;

    const std::vector<unsigned char>& buffer() const { return bytes_; }
    std::size_t readPosition() const { return readPos_; }

protected:
    std::size_t available() const override;

private:
    [[noreturn]] void failRead() const;

    std::vector<unsigned char> bytes_;
    std::size_t readPos_ = 0;
};

} // namespace AC2
