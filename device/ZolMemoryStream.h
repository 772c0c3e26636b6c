#pragma once

#include "device/ZolStream.h"

#include <memory>
#include <vector>

namespace AC2 {

// A growable byte buffer: writes append at the end, reads start at the
// beginning and follow the read position. The buffer is exposed to the
// typed operations as read and write windows, so typed values move without
// a virtual call.
class ZolMemoryStream : public ZolStream {
public:
    explicit ZolMemoryStream(std::size_t initialCapacity = 100);
    ~ZolMemoryStream() override;

    // A short read copies what is left, then throws
    // "Stream read error at offset <read position>".
    void readRaw(void* buffer, std::size_t n) override;
    // Grows the buffer by half its capacity (or more) when it is full.
    void writeRaw(const void* data, std::size_t n) override;
    // Moves the read position without a check; a later read fails.
    void skip(std::size_t n) override;

    // Everything written so far.
    const unsigned char* data() const { return buffer_.get(); }
    std::size_t size() const { return static_cast<std::size_t>(writeNext() - buffer_.get()); }
    std::vector<unsigned char> bytes() const { return std::vector<unsigned char>(data(), data() + size()); }
    std::size_t readPosition() const;

protected:
    std::size_t available() const override;

private:
    // Points the read window at [position, size) (no window past the end)
    // and the write window at the free capacity.
    void syncWindows(std::size_t readPosition);

    std::unique_ptr<unsigned char[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t readPastEnd_ = 0; // the read position while it lies past the end
};

} // namespace AC2
