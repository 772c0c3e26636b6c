/*
 * Turns typed values into big-endian bytes and back on top of a carrier's readRaw and writeRaw.
 * Numbers pass through readBigEndian and writeBigEndian, which work in the carrier's window when
 * the whole value fits and otherwise make the raw call. Strings and blocks are a length followed
 * by a body, which readCounted reads with the length checked or the buffer grown in steps. The
 * string format follows property(kEncodingKey), asked again for each string, so reader and writer
 * must agree on it.
 */
#include "device/ZolStream.h"

#include "device/AC2Exception.h"
#include "device/Utf16.h"

#include <algorithm>
#include <cstring>

namespace AC2 {

namespace {

// Shifts in the unsigned type, then converts: FF FE becomes 0xFFFE, which as int16 is -2.
template <class T>
T loadBigEndian(const unsigned char* b)
{
    using U = std::make_unsigned_t<T>;
    U v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        v = static_cast<U>((v << 8) | b[i]);
    return static_cast<T>(v);
}

template <class T>
void storeBigEndian(unsigned char* b, T value)
{
    auto v = static_cast<std::make_unsigned_t<T>>(value);
    // Fills from the last byte backwards, low bits first: 258 as a Word is stored as 01 02.
    for (std::size_t i = sizeof(T); i-- > 0;) {
        b[i] = static_cast<unsigned char>(v & 0xFF);
        v = static_cast<decltype(v)>(v >> 8);
    }
}

} // namespace

template <class T>
T ZolStream::readBigEndian()
{
    // When the window holds only part of the value, it stays where it is and readRaw fetches the
    // whole value, leftover bytes included.
    if (static_cast<std::size_t>(readEnd_ - readNext_) >= sizeof(T) && readNext_ != nullptr) {
        const T v = loadBigEndian<T>(readNext_);
        readNext_ += sizeof(T);
        return v;
    }
    unsigned char b[sizeof(T)];
    readRaw(b, sizeof b);
    return loadBigEndian<T>(b);
}

template <class T>
void ZolStream::writeBigEndian(T value)
{
    // Without room for the whole value nothing is stored directly, and writeRaw may split the
    // bytes across a flush.
    if (static_cast<std::size_t>(writeEnd_ - writeNext_) >= sizeof(T) && writeNext_ != nullptr) {
        storeBigEndian(writeNext_, value);
        writeNext_ += sizeof(T);
        return;
    }
    unsigned char b[sizeof(T)];
    storeBigEndian(b, value);
    writeRaw(b, sizeof b);
}

ZolStream::~ZolStream() = default;

void ZolStream::flush() {}

std::int32_t ZolStream::property(std::int32_t key) const
{
    switch (key) {
    case kVersionKey:
        return kStreamVersion;
    case kEncodingKey:
        return 0;
    default:
        return -1;
    }
}

void ZolStream::skip(std::size_t n)
{
    unsigned char scratch[512];
    while (n > 0) {
        // 1000 bytes go as 512 and then 488; skipping past the end throws from readRaw.
        const std::size_t chunk = std::min(n, sizeof scratch);
        readRaw(scratch, chunk);
        n -= chunk;
    }
}

std::size_t ZolStream::available() const { return kUnknown; }

std::int32_t ZolStream::storedProperty(const ZolStreamProperties& stored, std::int32_t key) const
{
    const auto it = stored.find(key);
    // A stored -1 counts as absent. The qualified call below bypasses virtual dispatch, so an
    // override of property can call this without recursing.
    if (it != stored.end() && it->second != -1)
        return it->second;
    return ZolStream::property(key);
}

// Signed and unsigned forms take the same bytes and differ only in type: FF is -1 from readByte
// and 255 from readUByte.
signed char ZolStream::readByte() { return readBigEndian<signed char>(); }
unsigned char ZolStream::readUByte() { return readBigEndian<unsigned char>(); }
std::int16_t ZolStream::readWord() { return readBigEndian<std::int16_t>(); }
std::uint16_t ZolStream::readUWord() { return readBigEndian<std::uint16_t>(); }
std::int32_t ZolStream::readLong() { return readBigEndian<std::int32_t>(); }
std::uint32_t ZolStream::readULong() { return readBigEndian<std::uint32_t>(); }
std::int64_t ZolStream::readLong64() { return readBigEndian<std::int64_t>(); }
std::uint64_t ZolStream::readULong64() { return readBigEndian<std::uint64_t>(); }

float ZolStream::readFloat32()
{
    const std::uint32_t bits = readULong();
    float v;
    // Copies the bit pattern; a cast would convert the integer's numeric value instead.
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

double ZolStream::readFloat64()
{
    const std::uint64_t bits = readULong64();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void ZolStream::writeByte(signed char v) { writeBigEndian(v); }
void ZolStream::writeUByte(unsigned char v) { writeBigEndian(v); }
void ZolStream::writeWord(std::int16_t v) { writeBigEndian(v); }
void ZolStream::writeUWord(std::uint16_t v) { writeBigEndian(v); }
void ZolStream::writeLong(std::int32_t v) { writeBigEndian(v); }
void ZolStream::writeULong(std::uint32_t v) { writeBigEndian(v); }
void ZolStream::writeLong64(std::int64_t v) { writeBigEndian(v); }
void ZolStream::writeULong64(std::uint64_t v) { writeBigEndian(v); }

void ZolStream::writeFloat32(float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    writeULong(bits);
}

void ZolStream::writeFloat64(double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    writeULong64(bits);
}

// A length field comes from outside: never allocate more than can follow.
// Where that is known, a length beyond it fails exactly like the short raw
// read it would lead to; where it is not (a socket), the buffer grows only
// with the bytes that actually arrive.
template <class Bytes>
void ZolStream::readCounted(Bytes& out, std::size_t n)
{
    const std::size_t avail = available();
    if (avail != kUnknown) {
        if (n > avail) {
            // Uses up what is left and asks for one byte more, so the carrier raises its own
            // end-of-data error; the throw below covers a carrier that returns normally.
            skip(avail);
            unsigned char probe;
            readRaw(&probe, 1);
            throw ZolStreamReadException();
        }
        out.resize(n);
        if (n > 0)
            readRaw(&out[0], n);
        return;
    }
    constexpr std::size_t kChunk = 64 * 1024;
    out.clear();
    while (out.size() < n) {
        const std::size_t old = out.size();
        // For 150000 bytes the size goes 65536, 131072, 150000, and each piece must arrive before
        // the next is added.
        out.resize(old + std::min(kChunk, n - old));
        readRaw(&out[old], out.size() - old);
    }
}

void ZolStream::readString(std::string& text)
{
    // Encoding 0 reads into text itself, so a failure can leave it cleared or partly filled;
    // encoding 2 has the same layout but swaps the result in only when complete. An unknown
    // encoding reads nothing and leaves text alone.
    switch (property(kEncodingKey)) {
    case 0: {
        const std::uint32_t n = readULong();
        text.clear();
        readCounted(text, n);
        break;
    }
    case 1:
        readUtf16String(text);
        break;
    case 2: {
        const std::uint32_t n = readULong();
        std::string fresh;
        readCounted(fresh, n);
        text.swap(fresh);
        break;
    }
    default:
        break;
    }
}

void ZolStream::readUtf16String(std::string& text)
{
    const std::uint16_t prefix = readUWord();
    if (prefix < 2) // no writer makes it; the unit count would wrap
        throw ZolStreamReadException();
    // The prefix counts the units' bytes plus the two-byte terminator, not itself: "ab" has prefix
    // 6, giving 2 units. Prefix 2 is the empty text.
    const std::size_t units = prefix / 2u - 1u;
    std::string raw;
    readCounted(raw, units * 2);
    if (readUWord() != 0)
        throw ZolStreamReadException();
    std::u16string utf16(units, u'\0');
    for (std::size_t i = 0; i < units; ++i)
        utf16[i] = loadBigEndian<char16_t>(reinterpret_cast<const unsigned char*>(raw.data()) + 2 * i);
    text = utf16ToUtf8(utf16);
}

void ZolStream::readBlock(ZolBlock& block)
{
    // Swapped in only at the end, so a failed read leaves the caller's block unchanged.
    ZolBlock fresh;
    readCounted(fresh, readUWord());
    block.swap(fresh);
}

void ZolStream::readBigBlock(ZolBigBlock& block)
{
    ZolBigBlock fresh;
    readCounted(fresh, readULong());
    block.swap(fresh);
}

void ZolStream::writeString(const std::string& text)
{
    // Encodings 0 and 2 write the same form: the length in bytes, not characters, then the text
    // without a terminator. Other values write nothing.
    switch (property(kEncodingKey)) {
    case 0:
    case 2:
        if (text.size() > std::numeric_limits<std::uint32_t>::max())
            throw ZolStreamWriteException();
        writeULong(static_cast<std::uint32_t>(text.size()));
        writeRaw(text.data(), text.size());
        break;
    case 1:
        writeUtf16String(text);
        break;
    default:
        break;
    }
}

void ZolStream::writeUtf16String(const std::string& text)
{
    const std::u16string utf16 = utf8ToUtf16(text);
    // A longer text would wrap its UWord length and corrupt what follows.
    if (utf16.size() > kMaxUtf16Units)
        throw ZolStreamWriteException();
    // Two bytes of prefix, two per unit and two for the terminator, already zero from the fill:
    // "ab" becomes 00 06 00 61 00 62 00 00.
    std::basic_string<unsigned char> bytes(2 * utf16.size() + 4, 0);
    storeBigEndian(&bytes[0], static_cast<std::uint16_t>(2 * utf16.size() + 2));
    for (std::size_t i = 0; i < utf16.size(); ++i)
        storeBigEndian(&bytes[2 + 2 * i], static_cast<std::uint16_t>(utf16[i]));
    writeRaw(bytes.data(), bytes.size());
}

void ZolStream::writeBlock(const ZolBlock& block)
{
    // Checked before the length goes out, so an oversized block leaves nothing half written.
    if (block.size() > ZolBlock::kMaxSize)
        throw ZolStreamWriteException();
    writeUWord(static_cast<std::uint16_t>(block.size()));
    writeRaw(block.data(), block.size());
}

void ZolStream::writeBigBlock(const ZolBigBlock& block)
{
    if (block.size() > std::numeric_limits<std::uint32_t>::max())
        throw ZolStreamWriteException();
    writeULong(static_cast<std::uint32_t>(block.size()));
    writeRaw(block.data(), block.size());
}

void ZolStream::readLine(std::string& line, char terminator)
{
    line.clear();
    for (;;) {
        // Without a window both pointers are null and equal, so the line is read byte by byte.
        // With one, a single byte triggers the refill and the rest is taken in runs.
        if (readNext_ != readEnd_) {
            const std::size_t inWindow = static_cast<std::size_t>(readEnd_ - readNext_);
            const void* hit = std::memchr(readNext_, static_cast<unsigned char>(terminator), inWindow);
            const std::size_t take =
                hit != nullptr ? static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - readNext_) + 1 : inWindow;
            line.append(reinterpret_cast<const char*>(readNext_), take);
            readNext_ += take;
            if (hit != nullptr)
                return;
        } else {
            // The raw read refills the window where the carrier has one.
            const auto c = static_cast<char>(readUByte());
            line.push_back(c);
            if (c == terminator)
                return;
        }
    }
}

// The operand's type fixes the width on the wire, 1, 2 or 4 bytes for the numbers, so values must
// be extracted with the types they were inserted with.
ZolStream& operator<<(ZolStream& s, unsigned char v)
{
    s.writeUByte(v);
    return s;
}

ZolStream& operator<<(ZolStream& s, unsigned short v)
{
    s.writeUWord(v);
    return s;
}

ZolStream& operator<<(ZolStream& s, unsigned int v)
{
    s.writeULong(v);
    return s;
}

ZolStream& operator<<(ZolStream& s, const std::string& v)
{
    s.writeString(v);
    return s;
}

ZolStream& operator>>(ZolStream& s, unsigned char& v)
{
    v = s.readUByte();
    return s;
}

ZolStream& operator>>(ZolStream& s, unsigned short& v)
{
    v = s.readUWord();
    return s;
}

ZolStream& operator>>(ZolStream& s, unsigned int& v)
{
    v = s.readULong();
    return s;
}

ZolStream& operator>>(ZolStream& s, std::string& v)
{
    s.readString(v);
    return s;
}

} // namespace AC2
