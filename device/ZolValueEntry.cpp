/*
 * Implements the operations of ZolValueEntry by handing the payload to overloaded free functions,
 * with one group each for conversion from a double, conversion to a double, text, comparison and
 * wire form. Overload resolution on the payload type picks the rule, so the class bodies need no
 * branches per type. Numbers are rounded and saturated before they are narrowed, and numeric text
 * is extracted into a temporary before it is stored. Comparison and assignment check the type code
 * first and cast down only when it matches.
 */
#include "device/ZolValueEntry.h"

#include "device/AC2Exception.h"
#include "device/BlockText.h"
#include "device/StringFormat.h"
#include "device/ZolStream.h"
#include "device/ZolStringIStream.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace AC2 {

namespace {

// ---- conversion from a double -------------------------------------------

double roundHalfAway(double x) { return x > 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5); }

// A double outside the integer's range saturates and NaN gives 0, where a
// plain cast would be undefined.
template <class I>
I saturate(double x)
{
    // NaN has to be caught first: it fails both range comparisons below and would reach the cast.
    if (std::isnan(x))
        return 0;
    // Built from min() because that is a power of two and exact as a double; the 64-bit max()
    // would round up to 2^63.
    constexpr double limit = -static_cast<double>(std::numeric_limits<I>::min()); // 2^(bits-1)
    // The limit itself is already one too large: for 32 bits, 2147483648.0 gives 2147483647. The
    // lower test is strict because min() itself fits.
    if (x >= limit)
        return std::numeric_limits<I>::max();
    if (x < -limit)
        return std::numeric_limits<I>::min();
    return static_cast<I>(x);
}

// Narrow integers keep the low bits of a rounded 32-bit value, wider ones
// those of a rounded 64-bit value.
template <class T>
T roundedLowBits32(double x)
{
    // Saturation comes before the narrowing, and the narrowing wraps. Into an unsigned char, 300.0
    // gives 44 (300 - 256), -2.5 rounds to -3 and gives 253, and 1e10 becomes 2147483647, whose
    // low byte is 255.
    return static_cast<T>(static_cast<std::uint32_t>(saturate<std::int32_t>(roundHalfAway(x))));
}

template <class T>
T roundedLowBits64(double x)
{
    // For an unsigned int, -1.0 gives 4294967295 and 4294967297.0 gives 1, as only the low 32 of
    // the 64 bits stay.
    return static_cast<T>(static_cast<std::uint64_t>(saturate<std::int64_t>(roundHalfAway(x))));
}

// Narrows a double without casting a finite value beyond the float range, which would be
// undefined.
float nearestFloat(double x)
{
    constexpr double kMax = std::numeric_limits<float>::max();
    // Without this test NaN would fail both magnitude comparisons below and come out as infinity.
    if (std::isnan(x))
        return std::numeric_limits<float>::quiet_NaN();
    if (std::fabs(x) <= kMax)
        return static_cast<float>(x);
    // Past the largest float IEEE rounding gives it back up to half a step
    // (2^103) beyond, infinity from there on.
    const double boundary = kMax + std::ldexp(1.0, 103);
    // The comparison is strict because a value exactly on the boundary, 2^128 - 2^103, is a tie,
    // and round-to-even sends it to infinity.
    const float magnitude = std::fabs(x) < boundary ? std::numeric_limits<float>::max() : std::numeric_limits<float>::infinity();
    // The magnitude was chosen from the absolute value, so the sign is put back here; an infinite
    // input keeps its sign too.
    return x < 0 ? -magnitude : magnitude;
}

void setFromDouble(signed char& v, double x) { v = roundedLowBits32<signed char>(x); }
void setFromDouble(unsigned char& v, double x) { v = roundedLowBits32<unsigned char>(x); }
void setFromDouble(short& v, double x) { v = roundedLowBits32<short>(x); }
void setFromDouble(unsigned short& v, double x) { v = roundedLowBits32<unsigned short>(x); }
void setFromDouble(int& v, double x) { v = roundedLowBits32<int>(x); }
// Goes through 64 bits because the 32-bit path would stop at 2147483647; 3000000000.0 keeps its
// value this way.
void setFromDouble(unsigned int& v, double x) { v = roundedLowBits64<unsigned int>(x); }
void setFromDouble(long long& v, double x) { v = roundedLowBits64<long long>(x); }
void setFromDouble(unsigned long long& v, double x) { v = roundedLowBits64<unsigned long long>(x); }
void setFromDouble(float& v, double x) { v = nearestFloat(x); }
void setFromDouble(double& v, double x) { v = x; }
void setFromDouble(ZolUnits& v, double x) { v.value = x; }
void setFromDouble(ZolPercent& v, double x) { v.value = x; }
void setFromDouble(ZolError& v, double x)
{
    // Drops the fraction instead of rounding, so 2.9 gives 2. The low 32 bits are kept, so -1.0
    // gives 4294967295.
    v.value = static_cast<std::uint32_t>(static_cast<std::uint64_t>(saturate<std::int64_t>(std::trunc(x))));
}
void setFromDouble(ZolBlock&, double) {}
void setFromDouble(ZolString&, double) {}

// ---- conversion to a double ---------------------------------------------

template <class T>
double toDouble(const T& v) { return static_cast<double>(v); }
double toDouble(const ZolUnits& v) { return v.value; }
double toDouble(const ZolPercent& v) { return v.value; }
double toDouble(const ZolError& v) { return v.value; }
double toDouble(const ZolBlock&) { return 0.0; }
// Needs its own overload, since the generic template would match a big block exactly and win over
// the ZolBlock one.
double toDouble(const ZolBigBlock&) { return 0.0; }
double toDouble(const ZolString&) { return 0.0; }

// ---- text ---------------------------------------------------------------

template <class I>
std::string decimal(I v)
{
    // The longest 64-bit value, -9223372036854775808, takes 20 characters, so to_chars always has
    // room and its error code need not be checked. It writes no terminator, hence the string is
    // built from the end pointer.
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    return std::string(buf, end);
}

std::string floating(double v) { return StringFormat().format(v); }

std::string text(signed char v) { return decimal<int>(v); }
std::string text(unsigned char v) { return decimal<unsigned>(v); }
std::string text(short v) { return decimal<int>(v); }
std::string text(unsigned short v) { return decimal<unsigned>(v); }
std::string text(int v) { return decimal(v); }
std::string text(unsigned int v) { return decimal(v); }
std::string text(long long v) { return decimal(v); }
std::string text(unsigned long long v) { return decimal(v); }
// Widening a float to double is exact, so both types share one formatting path.
std::string text(float v) { return floating(v); }
std::string text(double v) { return floating(v); }
std::string text(const ZolUnits& v) { return floating(v.value); }
std::string text(const ZolPercent& v) { return floating(v.value); }
std::string text(const ZolError& v) { return decimal(v.value); }
std::string text(const ZolBlock& v) { return blockToText(v); }
std::string text(const ZolString& v) { return v; }

// Extracts an X with the standard stream rules; the payload changes only on
// success.
template <class X, class T, class Store>
void extract(const std::string& s, T& payload, Store store)
{
    ZolStringIStream in(s);
    // A failed extraction may still write to its target, so it goes into this local and the
    // payload is touched only after the stream reports success.
    X x;
    if (in >> x)
        store(payload, x);
}

// The store step for plain numbers. The cast keeps the low bits when the type read is wider than
// the payload.
template <class T, class X>
void lowBits(T& v, X x) { v = static_cast<T>(x); }

// Reads through int because extracting into a signed char would take one character, '6' from "65",
// not the number. The result then wraps: "300" gives 44.
void setFromText(signed char& v, const std::string& s) { extract<int>(s, v, lowBits<signed char, int>); }
void setFromText(unsigned char& v, const std::string& s) { extract<unsigned>(s, v, lowBits<unsigned char, unsigned>); }
void setFromText(short& v, const std::string& s) { extract<int>(s, v, lowBits<short, int>); }
void setFromText(unsigned short& v, const std::string& s) { extract<unsigned>(s, v, lowBits<unsigned short, unsigned>); }
void setFromText(int& v, const std::string& s) { extract<int>(s, v, lowBits<int, int>); }
void setFromText(unsigned int& v, const std::string& s) { extract<unsigned>(s, v, lowBits<unsigned, unsigned>); }
void setFromText(long long& v, const std::string& s) { extract<long long>(s, v, lowBits<long long, long long>); }
void setFromText(unsigned long long& v, const std::string& s)
{
    extract<unsigned long long>(s, v, lowBits<unsigned long long, unsigned long long>);
}
void setFromText(float& v, const std::string& s) { extract<float>(s, v, lowBits<float, float>); }
void setFromText(double& v, const std::string& s) { extract<double>(s, v, lowBits<double, double>); }
void setFromText(ZolUnits& v, const std::string& s)
{
    extract<double>(s, v, [](ZolUnits& u, double x) { u.value = x; });
}
void setFromText(ZolPercent& v, const std::string& s)
{
    extract<double>(s, v, [](ZolPercent& p, double x) { p.value = x; });
}
void setFromText(ZolError& v, const std::string& s)
{
    extract<unsigned>(s, v, [](ZolError& e, unsigned x) { e.value = x; });
}
void setFromText(ZolBlock& v, const std::string& s) { parseBlockText(s, v); }
void setFromText(ZolBigBlock& v, const std::string& s) { parseBigBlockText(s, v); }
void setFromText(ZolString& v, const std::string& s) { v = s; }

// ---- comparison ---------------------------------------------------------

template <class T>
const T& key(const T& v) { return v; }
// Units, percent and error compare by the number they wrap. As with plain doubles, a NaN value is
// equal to nothing, itself included, and is neither less nor greater.
double key(const ZolUnits& v) { return v.value; }
double key(const ZolPercent& v) { return v.value; }
std::uint32_t key(const ZolError& v) { return v.value; }

// ---- wire form ----------------------------------------------------------

void put(ZolStream& s, signed char v) { s.writeByte(v); }
void put(ZolStream& s, unsigned char v) { s.writeUByte(v); }
void put(ZolStream& s, short v) { s.writeWord(v); }
void put(ZolStream& s, unsigned short v) { s.writeUWord(v); }
void put(ZolStream& s, int v) { s.writeLong(v); }
void put(ZolStream& s, unsigned int v) { s.writeULong(v); }
void put(ZolStream& s, long long v) { s.writeLong64(v); }
void put(ZolStream& s, unsigned long long v) { s.writeULong64(v); }
void put(ZolStream& s, float v) { s.writeFloat32(v); }
void put(ZolStream& s, double v) { s.writeFloat64(v); }
// Units and percent have the same wire form as a plain double; only the type code, which is not
// written here, tells them apart.
void put(ZolStream& s, const ZolUnits& v) { s.writeFloat64(v.value); }
void put(ZolStream& s, const ZolPercent& v) { s.writeFloat64(v.value); }
void put(ZolStream& s, const ZolError& v) { s.writeULong(v.value); }
void put(ZolStream& s, const ZolBlock& v) { s.writeBlock(v); }
void put(ZolStream& s, const ZolBigBlock& v) { s.writeBigBlock(v); }
void put(ZolStream& s, const ZolString& v) { s.writeString(v); }

// The get overloads must mirror the put overloads in width and signedness. A change to one side
// alone makes the reader misinterpret the payload and lose its place in the stream.
void get(ZolStream& s, signed char& v) { v = s.readByte(); }
void get(ZolStream& s, unsigned char& v) { v = s.readUByte(); }
void get(ZolStream& s, short& v) { v = s.readWord(); }
void get(ZolStream& s, unsigned short& v) { v = s.readUWord(); }
void get(ZolStream& s, int& v) { v = s.readLong(); }
void get(ZolStream& s, unsigned int& v) { v = s.readULong(); }
void get(ZolStream& s, long long& v) { v = s.readLong64(); }
void get(ZolStream& s, unsigned long long& v) { v = s.readULong64(); }
void get(ZolStream& s, float& v) { v = s.readFloat32(); }
void get(ZolStream& s, double& v) { v = s.readFloat64(); }
void get(ZolStream& s, ZolUnits& v) { v.value = s.readFloat64(); }
void get(ZolStream& s, ZolPercent& v) { v.value = s.readFloat64(); }
void get(ZolStream& s, ZolError& v) { v.value = s.readULong(); }
void get(ZolStream& s, ZolBlock& v) { s.readBlock(v); }
void get(ZolStream& s, ZolBigBlock& v) { s.readBigBlock(v); }
void get(ZolStream& s, ZolString& v) { s.readString(v); }

} // namespace

// The copy has the same payload type and so the same type code; the caller owns it.
template <class T>
std::unique_ptr<ZolValueEntryBase> ZolValueEntry<T>::clone() const
{
    return std::make_unique<ZolValueEntry>(*this);
}

template <class T>
bool ZolValueEntry<T>::equals(const ZolValueEntryBase& other) const
{
    // Each payload type has its own code, so equal codes mean the same class and the downcast is
    // valid. The && keeps the cast from running for a different type.
    return other.typeCode() == kCode && key(payload_) == key(static_cast<const ZolValueEntry&>(other).payload_);
}

template <class T>
bool ZolValueEntry<T>::less(const ZolValueEntryBase& other) const
{
    // Entries of another type leave here, before the cast below could treat them as this one.
    if (other.typeCode() != kCode)
        return kCode < other.typeCode();
    return key(payload_) < key(static_cast<const ZolValueEntry&>(other).payload_);
}

template <class T>
bool ZolValueEntry<T>::greater(const ZolValueEntryBase& other) const
{
    // Swapping the operands reuses the one ordering rule, for mixed types as well, so less and
    // greater cannot drift apart.
    return other.less(*this);
}

template <class T>
void ZolValueEntry<T>::assign(const ZolValueEntryBase& other)
{
    // An entry's type is fixed for its lifetime. To hold another type the owner has to replace the
    // entry, for instance with a clone of the other.
    if (other.typeCode() != kCode)
        throw ZolValueTypeException();
    payload_ = static_cast<const ZolValueEntry&>(other).payload_;
}

template <class T>
double ZolValueEntry<T>::asDouble() const
{
    return toDouble(payload_);
}

template <class T>
void ZolValueEntry<T>::fromDouble(double value)
{
    setFromDouble(payload_, value);
}

template <class T>
std::string ZolValueEntry<T>::toText() const
{
    return text(payload_);
}

template <class T>
void ZolValueEntry<T>::fromText(const std::string& s)
{
    setFromText(payload_, s);
}

template <class T>
void ZolValueEntry<T>::write(ZolStream& stream) const
{
    put(stream, payload_);
}

// Decodes with the format of T, so the right entry type has to be chosen before the call.
template <class T>
void ZolValueEntry<T>::read(ZolStream& stream)
{
    get(stream, payload_);
}

// The member bodies are visible in this unit alone, so these lines emit the code that all users
// link against.
template class ZolValueEntry<signed char>;
template class ZolValueEntry<unsigned char>;
template class ZolValueEntry<short>;
template class ZolValueEntry<unsigned short>;
template class ZolValueEntry<int>;
template class ZolValueEntry<unsigned int>;
template class ZolValueEntry<float>;
template class ZolValueEntry<double>;
template class ZolValueEntry<ZolBlock>;
template class ZolValueEntry<ZolString>;
template class ZolValueEntry<long long>;
template class ZolValueEntry<unsigned long long>;
template class ZolValueEntry<ZolBigBlock>;
template class ZolValueEntry<ZolUnits>;
template class ZolValueEntry<ZolPercent>;
template class ZolValueEntry<ZolError>;

} // namespace AC2
