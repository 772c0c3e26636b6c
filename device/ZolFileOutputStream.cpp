/*
 * Writes a stream to a file, beginning with the header that ZolFileInputStream reads back: a 1,
 * the number of pairs, then each key and value. Data goes through stdio buffering, so flush() or
 * close() is needed before others can rely on seeing it.
 */
#include "device/ZolFileOutputStream.h"

#include "device/AC2Exception.h"

#include <cerrno>
#include <cstring>

namespace AC2 {

ZolFileOutputStream::ZolFileOutputStream(const std::string& path, const ZolStreamProperties& properties)
    : properties_(properties)
{
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        std::printf("Can't open file for output %s %s\n", path.c_str(), std::strerror(errno));
        throw ZolStreamWriteException();
    }
    // Must come before the count is written, since it may add a pair; it also overrides a version
    // given by the caller.
    properties_[kVersionKey] = kStreamVersion;
    try {
        writeULong(1);
        writeULong(static_cast<std::uint32_t>(properties_.size()));
        for (const auto& [key, value] : properties_) {
            writeULong(static_cast<std::uint32_t>(key));
            writeULong(static_cast<std::uint32_t>(value));
        }
    } catch (...) {
        close();
        throw;
    }
}

ZolFileOutputStream::~ZolFileOutputStream() { close(); }

void ZolFileOutputStream::readRaw(void*, std::size_t) { throw ZolStreamReadException(); }

void ZolFileOutputStream::writeRaw(const void* data, std::size_t n)
{
    // An empty write succeeds only while the file is open; after close() it throws like the
    // others.
    if (n == 0 && file_ != nullptr)
        return;
    if (file_ == nullptr || std::fwrite(data, 1, n, file_) != n)
        throw ZolStreamWriteException();
}

void ZolFileOutputStream::flush()
{
    if (file_ == nullptr || std::fflush(file_) != 0)
        throw ZolStreamWriteException();
}

std::int32_t ZolFileOutputStream::property(std::int32_t key) const { return storedProperty(properties_, key); }

void ZolFileOutputStream::close()
{
    if (file_ == nullptr)
        return;
    std::FILE* const file = file_;
    // Cleared before fclose, whose handle is gone even on failure, so that a second close(), such
    // as the destructor's, does nothing.
    file_ = nullptr;
    if (std::fclose(file) != 0)
        std::printf("Can't close file %s\n", std::strerror(errno));
}

} // namespace AC2
