#pragma once

#include "device/ZolType.h"

#include <memory>
#include <string>

namespace AC2 {

class ZolStream;

// The holder of one protocol payload. ZolValue owns exactly one.
class ZolValueEntryBase {
public:
    virtual ~ZolValueEntryBase() = default;

    virtual std::unique_ptr<ZolValueEntryBase> clone() const = 0;
    // Equal type codes and equal payloads.
    virtual bool equals(const ZolValueEntryBase& other) const = 0;
    // Different type codes order by code, whatever the payloads.
    virtual bool less(const ZolValueEntryBase& other) const = 0;
    virtual bool greater(const ZolValueEntryBase& other) const = 0;
    // Copies the other's payload; throws ZolValueTypeException (and changes
    // nothing) when the type codes differ.
    virtual void assign(const ZolValueEntryBase& other) = 0;
    virtual double asDouble() const = 0;
    // Integers round half away from zero (Error truncates); a double outside
    // the intermediate integer's range saturates and NaN gives 0.
    virtual void fromDouble(double value) = 0;
    virtual std::string toText() const = 0;
    // Never throws: text that does not parse leaves the payload unchanged.
    virtual void fromText(const std::string& text) = 0;
    virtual ZolType::Code typeCode() const = 0;
    // The payload alone, without the type code.
    virtual void write(ZolStream& stream) const = 0;
    virtual void read(ZolStream& stream) = 0;

protected:
    ZolValueEntryBase() = default;
    ZolValueEntryBase(const ZolValueEntryBase&) = default;
    ZolValueEntryBase& operator=(const ZolValueEntryBase&) = default;
};

} // namespace AC2
