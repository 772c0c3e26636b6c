/*
 * Holds one value of a protocol type and moves it between values and streams. emplace builds the
 * typed entry in the value's own storage when it fits and on the heap otherwise; isInline tells
 * which by comparing pointers. withType maps a runtime type code to a payload type for copying and
 * default construction. Replacing an entry means releaseEntry and then a new entry, and where the
 * new one needs the heap it is allocated before the release.
 */
#include "device/ZolValue.h"

#include "device/AC2Exception.h"
#include "device/ZolStream.h"
#include "device/ZolValueEntry.h"

#include <new>
#include <utility>

namespace AC2 {

namespace {

template <class T>
struct Tag {
    using type = T;
};

// The 16 and 8 must match the size and alignment of storage_ in ZolValue.
template <class T>
constexpr bool kHeldInline = sizeof(ZolValueEntry<T>) <= 16 && alignof(ZolValueEntry<T>) <= 8;

static_assert(kHeldInline<long long> && kHeldInline<unsigned long long> && kHeldInline<double>,
              "scalar entries must fit inside the value");

// Calls f with the payload type of a type code.
template <class F>
decltype(auto) withType(ZolType::Code code, F&& f)
{
    switch (code) {
    case ZolType::Byte: return f(Tag<signed char>{});
    case ZolType::UByte: return f(Tag<unsigned char>{});
    case ZolType::Word: return f(Tag<short>{});
    case ZolType::UWord: return f(Tag<unsigned short>{});
    case ZolType::Long: return f(Tag<int>{});
    case ZolType::ULong: return f(Tag<unsigned int>{});
    case ZolType::Float32: return f(Tag<float>{});
    case ZolType::Float64: return f(Tag<double>{});
    case ZolType::Block: return f(Tag<ZolBlock>{});
    case ZolType::String: return f(Tag<ZolString>{});
    case ZolType::Long64: return f(Tag<long long>{});
    case ZolType::ULong64: return f(Tag<unsigned long long>{});
    case ZolType::BigBlock: return f(Tag<ZolBigBlock>{});
    case ZolType::Units: return f(Tag<ZolUnits>{});
    case ZolType::Percent: return f(Tag<ZolPercent>{});
    case ZolType::Error: return f(Tag<ZolError>{});
    }
    // Reached when a code matches no case, such as 13.
    throw ZolValueTypeException();
}

// The cast is unchecked: the caller must have matched the type code to T first.
template <class T>
T& payloadOf(ZolValueEntryBase& entry)
{
    return static_cast<ZolValueEntry<T>&>(entry).payload();
}

template <class T>
const T& payloadOf(const ZolValueEntryBase& entry)
{
    return static_cast<const ZolValueEntry<T>&>(entry).payload();
}

} // namespace

// Overwrites entry_ without releasing it, so an old entry must be gone already.
template <class T>
void ZolValue::emplace(const T& payload)
{
    if constexpr (kHeldInline<T>) {
        entry_ = new (storage_) ZolValueEntry<T>(payload);
    } else {
        entry_ = std::make_unique<ZolValueEntry<T>>(payload).release();
    }
}

ZolValue::ZolValue() { emplace<unsigned long long>(0); }

ZolValue::ZolValue(const ZolValue& other) { copyFrom(other); }

ZolValue::ZolValue(ZolValue&& other) noexcept
{
    // An inline entry lives inside other, so its pointer cannot be taken over; the payload is
    // copied and other keeps it. A heap entry changes owner, and other gets ULong64 0 so that it
    // still holds an entry.
    if (other.isInline()) {
        copyFrom(other);
    } else {
        entry_ = other.entry_;
        other.emplace<unsigned long long>(0);
    }
}

ZolValue::ZolValue(unsigned char v) { emplace(v); }
ZolValue::ZolValue(int v) { emplace(v); }
ZolValue::ZolValue(float v) { emplace(v); }
ZolValue::ZolValue(double v) { emplace(v); }
ZolValue::ZolValue(const std::string& v) { emplace<ZolString>(v); }

ZolValue::ZolValue(ZolType::Code code) { install(code); }

ZolValue::~ZolValue() { releaseEntry(); }

ZolValue& ZolValue::operator=(const ZolValue& other)
{
    assign(other);
    return *this;
}

ZolValue& ZolValue::operator=(ZolValue&& other) noexcept
{
    // Without this test a self-move of a heap value would destroy the entry it then takes.
    if (this == &other)
        return *this;
    if (other.isInline()) {
        // Inline payloads copy without allocating, so this cannot throw.
        if (typeCode() == other.typeCode()) {
            entry_->assign(*other.entry_);
        } else {
            releaseEntry();
            copyFrom(other);
        }
    } else {
        releaseEntry();
        entry_ = other.entry_;
        other.emplace<unsigned long long>(0);
    }
    return *this;
}

void ZolValue::assign(const ZolValue& other)
{
    if (typeCode() == other.typeCode()) {
        entry_->assign(*other.entry_);
    } else if (other.isInline()) {
        // Different codes mean other is not this value, so the release cannot destroy the source.
        releaseEntry();
        copyFrom(other);
    } else {
        // Copy first: a failed allocation leaves this value as it was.
        std::unique_ptr<ZolValueEntryBase> fresh = other.entry_->clone();
        releaseEntry();
        entry_ = fresh.release();
    }
}

void ZolValue::copyFrom(const ZolValue& other)
{
    withType(other.typeCode(), [&](auto tag) {
        using T = typename decltype(tag)::type;
        emplace<T>(payloadOf<T>(*other.entry_));
    });
}

void ZolValue::install(ZolType::Code code)
{
    withType(code, [&](auto tag) {
        using T = typename decltype(tag)::type;
        emplace<T>(T{});
    });
}

void ZolValue::releaseEntry()
{
    if (entry_ == nullptr)
        return;
    // Must be asked while entry_ is still set. Inline entries are only destroyed, as their storage
    // belongs to the value; heap entries are also freed.
    if (isInline())
        entry_->~ZolValueEntryBase();
    else
        std::unique_ptr<ZolValueEntryBase>{entry_}.reset();
    entry_ = nullptr;
}

void ZolValue::setString(const std::string& text)
{
    if (typeCode() == ZolType::String) {
        payloadOf<ZolString>(*entry_) = text;
        return;
    }
    // Built first, so a failed allocation keeps the old entry.
    auto fresh = std::make_unique<ZolValueEntry<ZolString>>(text);
    releaseEntry();
    entry_ = fresh.release();
}

void ZolValue::setDouble(double value)
{
    if (typeCode() == ZolType::Float64) {
        payloadOf<double>(*entry_) = value;
        return;
    }
    releaseEntry();
    emplace(value);
}

void ZolValue::setUByte(unsigned char value)
{
    if (typeCode() == ZolType::UByte) {
        payloadOf<unsigned char>(*entry_) = value;
        return;
    }
    releaseEntry();
    emplace(value);
}

// The reference points into the held entry and dangles once another entry replaces it, for example
// through setDouble.
unsigned char& ZolValue::getUByte()
{
    if (typeCode() != ZolType::UByte)
        throw ZolValueTypeException();
    return payloadOf<unsigned char>(*entry_);
}

void ZolValue::write(ZolStream& stream) const
{
    stream.writeUByte(typeCode());
    entry_->write(stream);
}

void ZolValue::read(ZolStream& stream)
{
    const unsigned char code = stream.readUByte();
    try {
        if (!ZolType::isType(code))
            throw AC2Exception("Unknown Zolnet type");
        // The payload goes into a fresh value, so a failed read leaves this one untouched. Code 13
        // does not get here: isType rejects it and the catch turns that into a read error.
        ZolValue fresh{static_cast<ZolType::Code>(code)};
        fresh.entry_->read(stream);
        *this = std::move(fresh);
    } catch (const AC2Exception&) {
        throw ZolStreamReadException();
    }
}

ZolStream& operator<<(ZolStream& stream, const ZolValue& value)
{
    // The call is virtual, so a derived value's own write is used.
    value.write(stream);
    return stream;
}

ZolStream& operator>>(ZolStream& stream, ZolValue& value)
{
    value.read(stream);
    return stream;
}

} // namespace AC2
