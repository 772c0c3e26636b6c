/*
 * Reads a stream from a file, starting with a header of key and value pairs that must name a
 * supported version. The constructor opens the file, notes its size and consumes the header, so an
 * object that exists is ready for typed reads. readRaw() counts the bytes taken, and available()
 * sets that count against the size.
 */
#include "device/ZolFileInputStream.h"

#include "device/AC2Exception.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace AC2 {

ZolFileInputStream::ZolFileInputStream(const std::string& path)
{
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr) {
        std::printf("Can't open file for input %s %s\n", path.c_str(), std::strerror(errno));
        throw ZolStreamReadException();
    }
    struct stat info {};
    // Pipes and devices have no meaningful size, so for them size_ stays unknown.
    if (fstat(fileno(file_), &info) == 0 && S_ISREG(info.st_mode))
        size_ = static_cast<std::size_t>(info.st_size);
    try {
        readHeader();
    } catch (...) {
        // The destructor does not run when a constructor throws, so the file must be closed here.
        std::fclose(file_);
        throw;
    }
}

ZolFileInputStream::~ZolFileInputStream()
{
    if (std::fclose(file_) != 0)
        std::printf("Can't close file %s\n", std::strerror(errno));
}

void ZolFileInputStream::readHeader()
{
    if (readULong() != 0) {
        properties_.clear();
        // Bounded by the file: every pair needs eight more bytes.
        for (std::uint32_t count = readULong(); count > 0; --count) {
            const auto key = static_cast<std::int32_t>(readULong());
            const auto value = static_cast<std::int32_t>(readULong());
            properties_[key] = value;
        }
    }
    const auto version = properties_.find(kVersionKey);
    // The cast turns a negative version into a huge number, which is refused too.
    if (version == properties_.end() || static_cast<std::uint32_t>(version->second) > kStreamVersion)
        throw ZolStreamVersionException();
}

void ZolFileInputStream::readRaw(void* buffer, std::size_t n)
{
    const std::size_t got = std::fread(buffer, 1, n, file_);
    position_ += got;
    if (got != n)
        throw ZolStreamReadException();
}

void ZolFileInputStream::writeRaw(const void*, std::size_t) { throw ZolStreamWriteException(); }

std::int32_t ZolFileInputStream::property(std::int32_t key) const { return storedProperty(properties_, key); }

std::size_t ZolFileInputStream::available() const
{
    if (size_ == kUnknown)
        return kUnknown;
    // A file that grew after opening can be read past size_; the test keeps the subtraction from
    // wrapping.
    return position_ < size_ ? size_ - position_ : 0;
}

} // namespace AC2
