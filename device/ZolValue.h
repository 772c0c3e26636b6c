#pragma once

#include "device/ZolType.h"
#include "device/ZolValueEntryBase.h"

#include <cstddef>
#include <string>

namespace AC2 {

class ZolStream;

// A tagged protocol value. It always holds one entry: numbers, Units, Percent
// and Error live inside the value itself (copying or assigning them never
// touches the heap); String, Block and BigBlock entries live on the heap.
class ZolValue {
public:
    ZolValue(); // ULong64 0
    ZolValue(const ZolValue& other);
    ZolValue(ZolValue&& other) noexcept;
    ZolValue(unsigned char v); // UByte
    ZolValue(int v);           // Long
    ZolValue(float v);         // Float32
    ZolValue(double v);        // Float64
    ZolValue(const std::string& v); // String
    // The empty value of a type; throws ZolValueTypeException for a code
    // that is no type.
    explicit ZolValue(ZolType::Code code);
    virtual ~ZolValue();

    ZolValue& operator=(const ZolValue& other);
    ZolValue& operator=(ZolValue&& other) noexcept;
    // Takes the source's type and payload, whatever this value held.
    void assign(const ZolValue& other);

    ZolType::Code typeCode() const { return entry_->typeCode(); }
    ZolValueEntryBase& entry() { return *entry_; }
    const ZolValueEntryBase& entry() const { return *entry_; }

    double asDouble() const { return entry_->asDouble(); }
    std::string toText() const { return entry_->toText(); }

    // Overwrite the payload when the value already has the type (String,
    // Float64, UByte), else replace the entry by one of that type.
    void setString(const std::string& text);
    void setDouble(double value);
    void setUByte(unsigned char value);
    // Throws ZolValueTypeException unless the value is a UByte.
    unsigned char& getUByte();

    // Type code as one UByte, then the payload.
    virtual void write(ZolStream& stream) const;
    // Any failure is a ZolStreamReadException ("Stream read error"); the
    // value keeps what it held unless the whole value was read.
    virtual void read(ZolStream& stream);

    friend bool operator==(const ZolValue& a, const ZolValue& b) { return a.entry_->equals(*b.entry_); }
    friend bool operator!=(const ZolValue& a, const ZolValue& b) { return !(a == b); }
    friend bool operator<(const ZolValue& a, const ZolValue& b) { return a.entry_->less(*b.entry_); }
    friend bool operator>(const ZolValue& a, const ZolValue& b) { return a.entry_->greater(*b.entry_); }

protected:
    // Destroys the held entry; the caller installs another before returning.
    virtual void releaseEntry();

private:
    static constexpr std::size_t kInlineSize = 16;

    bool isInline() const { return static_cast<const void*>(entry_) == static_cast<const void*>(storage_); }
    void copyFrom(const ZolValue& other);
    void install(ZolType::Code code);
    template <class T>
    void emplace(const T& payload);

    alignas(8) unsigned char storage_[kInlineSize];
    ZolValueEntryBase* entry_ = nullptr;
};

ZolStream& operator<<(ZolStream& stream, const ZolValue& value);
ZolStream& operator>>(ZolStream& stream, ZolValue& value);

} // namespace AC2
