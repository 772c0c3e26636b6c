#pragma once

#include "device/ZolStream.h"
#include "device/ZolStreamProperties.h"

#include <cstdio>
#include <string>

namespace AC2 {

// Reads a stream file: the properties header is read and checked by the
// constructor, the typed reads continue after it.
class ZolFileInputStream : public ZolStream {
public:
    // Throws ZolStreamReadException when the file cannot be opened or the
    // header is cut short, ZolStreamVersionException when the version is
    // missing or above 9.
    explicit ZolFileInputStream(const std::string& path);
    ~ZolFileInputStream() override;

    void readRaw(void* buffer, std::size_t n) override;
    // Always throws ZolStreamWriteException.
    void writeRaw(const void* data, std::size_t n) override;
    std::int32_t property(std::int32_t key) const override;

    const ZolStreamProperties& properties() const { return properties_; }

protected:
    std::size_t available() const override;

private:
    void readHeader();

    std::FILE* file_ = nullptr;
    ZolStreamProperties properties_;
    std::size_t size_ = kUnknown; // known for regular files only
    std::size_t position_ = 0;
};

} // namespace AC2
