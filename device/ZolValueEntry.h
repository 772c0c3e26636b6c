/*
 * Binds each payload type to its protocol type code and defines the entry class that stores one
 * such payload. A ZolTypeOf specialization supplies the code at compile time, and typeCode reports
 * it to callers that hold only a base reference. Adding a payload type takes a specialization, a
 * line in both instantiation lists, and helper overloads for any operation the generic ones do not
 * cover.
 */
#pragma once

#include "device/ZolBigBlock.h"
#include "device/ZolBlock.h"
#include "device/ZolError.h"
#include "device/ZolPercent.h"
#include "device/ZolString.h"
#include "device/ZolUnits.h"
#include "device/ZolValueEntryBase.h"

namespace AC2 {

// The type code of each payload type.
template <class T>
struct ZolTypeOf;
// The primary template has no definition, so an unlisted type such as plain char or long fails to
// compile. Two payload types must not share a code, because equals, less and assign cast down as
// soon as the codes match.
template <> struct ZolTypeOf<signed char> { static constexpr ZolType::Code code = ZolType::Byte; };
template <> struct ZolTypeOf<unsigned char> { static constexpr ZolType::Code code = ZolType::UByte; };
template <> struct ZolTypeOf<short> { static constexpr ZolType::Code code = ZolType::Word; };
template <> struct ZolTypeOf<unsigned short> { static constexpr ZolType::Code code = ZolType::UWord; };
template <> struct ZolTypeOf<int> { static constexpr ZolType::Code code = ZolType::Long; };
template <> struct ZolTypeOf<unsigned int> { static constexpr ZolType::Code code = ZolType::ULong; };
template <> struct ZolTypeOf<float> { static constexpr ZolType::Code code = ZolType::Float32; };
template <> struct ZolTypeOf<double> { static constexpr ZolType::Code code = ZolType::Float64; };
template <> struct ZolTypeOf<ZolBlock> { static constexpr ZolType::Code code = ZolType::Block; };
template <> struct ZolTypeOf<ZolString> { static constexpr ZolType::Code code = ZolType::String; };
template <> struct ZolTypeOf<long long> { static constexpr ZolType::Code code = ZolType::Long64; };
template <> struct ZolTypeOf<unsigned long long> { static constexpr ZolType::Code code = ZolType::ULong64; };
template <> struct ZolTypeOf<ZolBigBlock> { static constexpr ZolType::Code code = ZolType::BigBlock; };
template <> struct ZolTypeOf<ZolUnits> { static constexpr ZolType::Code code = ZolType::Units; };
template <> struct ZolTypeOf<ZolPercent> { static constexpr ZolType::Code code = ZolType::Percent; };
template <> struct ZolTypeOf<ZolError> { static constexpr ZolType::Code code = ZolType::Error; };

// One entry class for all sixteen payload types; the operations are
// instantiated in ZolValueEntry.cpp.
template <class T>
class ZolValueEntry final : public ZolValueEntryBase {
public:
    // Derived from T rather than stored, so the code cannot get out of step with the payload.
    static constexpr ZolType::Code kCode = ZolTypeOf<T>::code;

    ZolValueEntry() = default;
    // Explicit, so that a bare payload does not silently turn into an entry.
    explicit ZolValueEntry(const T& payload) : payload_(payload) {}
    ZolValueEntry(const ZolValueEntry&) = default;
    // Works between entries of the same T only; assign is the route through base references.
    ZolValueEntry& operator=(const ZolValueEntry&) = default;

    std::unique_ptr<ZolValueEntryBase> clone() const override;
    bool equals(const ZolValueEntryBase& other) const override;
    bool less(const ZolValueEntryBase& other) const override;
    bool greater(const ZolValueEntryBase& other) const override;
    void assign(const ZolValueEntryBase& other) override;
    double asDouble() const override;
    void fromDouble(double value) override;
    std::string toText() const override;
    void fromText(const std::string& text) override;
    ZolType::Code typeCode() const override { return kCode; }
    void write(ZolStream& stream) const override;
    void read(ZolStream& stream) override;

    // No type check happens here: the caller must already have the entry as its concrete type. The
    // reference is valid only while the entry lives, and assign, read and the from conversions
    // change the object behind it.
    T& payload() { return payload_; }
    const T& payload() const { return payload_; }

private:
    // The braces value-initialize, so a default-built number starts at 0 instead of being
    // indeterminate.
    T payload_{};
};

// Stops including units from instantiating these classes themselves. A type listed here without
// its counterpart in the .cpp fails at link time.
extern template class ZolValueEntry<signed char>;
extern template class ZolValueEntry<unsigned char>;
extern template class ZolValueEntry<short>;
extern template class ZolValueEntry<unsigned short>;
extern template class ZolValueEntry<int>;
extern template class ZolValueEntry<unsigned int>;
extern template class ZolValueEntry<float>;
extern template class ZolValueEntry<double>;
extern template class ZolValueEntry<ZolBlock>;
extern template class ZolValueEntry<ZolString>;
extern template class ZolValueEntry<long long>;
extern template class ZolValueEntry<unsigned long long>;
extern template class ZolValueEntry<ZolBigBlock>;
extern template class ZolValueEntry<ZolUnits>;
extern template class ZolValueEntry<ZolPercent>;
extern template class ZolValueEntry<ZolError>;

} // namespace AC2
