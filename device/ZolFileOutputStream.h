#pragma once

#include "device/ZolStream.h"
#include "device/ZolStreamProperties.h"

#include <cstdio>
#include <string>

namespace AC2 {

// Writes a stream file: the constructor creates or truncates the file and
// writes the properties header with property 0 set to 9.
class ZolFileOutputStream : public ZolStream {
public:
    // Throws ZolStreamWriteException when the file cannot be opened.
    ZolFileOutputStream(const std::string& path, const ZolStreamProperties& properties);
    ~ZolFileOutputStream() override;

    // Always throws ZolStreamReadException.
    void readRaw(void* buffer, std::size_t n) override;
    void writeRaw(const void* data, std::size_t n) override;
    void flush() override;
    std::int32_t property(std::int32_t key) const override;
    // Closing only reports a failure on standard output.
    virtual void close();

private:
    std::FILE* file_ = nullptr;
    ZolStreamProperties properties_;
};

} // namespace AC2
