#pragma once

#include "device/ZolBigBlock.h"
#include "device/ZolBlock.h"
#include "device/ZolStreamProperties.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

namespace AC2 {

// Big-endian typed byte stream. A carrier (memory, file, socket) implements
// the raw operations; every typed operation is built on them here, so a new
// carrier only overrides readRaw/writeRaw (and flush, property, skip,
// available where it knows better).
//
// A carrier that holds its bytes in a buffer may also expose a read window
// and a write window (setReadWindow, setWriteWindow): the typed operations
// and readLine then copy straight from and to the buffer and call readRaw or
// writeRaw only when a window runs short, which is where the carrier refills
// or flushes it. The read side and the write side share no state, so one
// thread may read while another writes (the socket carrier does).
class ZolStream {
public:
    // property(): stream version and string encoding keys.
    static constexpr std::int32_t kVersionKey = 0;
    static constexpr std::int32_t kEncodingKey = 1;
    static constexpr std::int32_t kStreamVersion = 9;
    static constexpr std::size_t kUnknown = std::numeric_limits<std::size_t>::max();
    // Encoding 1 stores 2 * units + 2 in a UWord.
    static constexpr std::size_t kMaxUtf16Units = 32766;

    ZolStream() = default;
    ZolStream(const ZolStream&) = delete;
    ZolStream& operator=(const ZolStream&) = delete;
    virtual ~ZolStream();

    // Fills the buffer with exactly n bytes or throws ZolStreamReadException.
    virtual void readRaw(void* buffer, std::size_t n) = 0;
    // Writes n bytes or throws ZolStreamWriteException.
    virtual void writeRaw(const void* data, std::size_t n) = 0;
    virtual void flush();
    // Key 0 gives 9, key 1 gives 0, any other key -1 (not set).
    virtual std::int32_t property(std::int32_t key) const;
    virtual void skip(std::size_t n);

    virtual signed char readByte();
    virtual unsigned char readUByte();
    virtual std::int16_t readWord();
    virtual std::uint16_t readUWord();
    virtual std::int32_t readLong();
    virtual std::uint32_t readULong();
    virtual std::int64_t readLong64();
    virtual std::uint64_t readULong64();
    virtual float readFloat32();
    virtual double readFloat64();
    virtual void readString(std::string& text);
    virtual void readBlock(ZolBlock& block);
    virtual void readBigBlock(ZolBigBlock& block);

    virtual void writeByte(signed char v);
    virtual void writeUByte(unsigned char v);
    virtual void writeWord(std::int16_t v);
    virtual void writeUWord(std::uint16_t v);
    virtual void writeLong(std::int32_t v);
    virtual void writeULong(std::uint32_t v);
    virtual void writeLong64(std::int64_t v);
    virtual void writeULong64(std::uint64_t v);
    virtual void writeFloat32(float v);
    virtual void writeFloat64(double v);
    virtual void writeString(const std::string& text);
    virtual void writeBlock(const ZolBlock& block);
    virtual void writeBigBlock(const ZolBigBlock& block);

    // Reads up to and including the terminator; throws when the stream ends first.
    virtual void readLine(std::string& line, char terminator);

protected:
    // The bytes [next, end) may be read (written) directly; the carrier moves
    // the windows whenever its raw operations run. Null pointers: no window.
    void setReadWindow(const unsigned char* next, const unsigned char* end)
    {
        readNext_ = next;
        readEnd_ = end;
    }
    void setWriteWindow(unsigned char* next, unsigned char* end)
    {
        writeNext_ = next;
        writeEnd_ = end;
    }
    const unsigned char* readNext() const { return readNext_; }
    unsigned char* writeNext() const { return writeNext_; }

    // How many bytes can still be read, or kUnknown (a socket). Lengths read
    // from the stream are checked against it before anything is allocated.
    virtual std::size_t available() const;
    // The file streams' property(): a stored value unless absent or -1.
    std::int32_t storedProperty(const ZolStreamProperties& stored, std::int32_t key) const;

private:
    template <class T>
    T readBigEndian();
    template <class T>
    void writeBigEndian(T value);
    template <class Bytes>
    void readCounted(Bytes& out, std::size_t n);
    void readUtf16String(std::string& text);
    void writeUtf16String(const std::string& text);

    const unsigned char* readNext_ = nullptr;
    const unsigned char* readEnd_ = nullptr;
    unsigned char* writeNext_ = nullptr;
    unsigned char* writeEnd_ = nullptr;
};

ZolStream& operator<<(ZolStream& s, unsigned char v);
ZolStream& operator<<(ZolStream& s, unsigned short v);
ZolStream& operator<<(ZolStream& s, unsigned int v);
ZolStream& operator<<(ZolStream& s, const std::string& v);
ZolStream& operator>>(ZolStream& s, unsigned char& v);
ZolStream& operator>>(ZolStream& s, unsigned short& v);
ZolStream& operator>>(ZolStream& s, unsigned int& v);
ZolStream& operator>>(ZolStream& s, std::string& v);

} // namespace AC2
