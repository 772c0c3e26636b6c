#pragma once

#include "device/ZolValue.h"

#include <cstdint>
#include <map>
#include <string>

// One entry of an audio path in the unit's configuration: a processing
// object defined by a CLASS row, a reference to an object of an earlier
// path, or an EMPTY slot (no name, class id 0).
class ProcessingObject {
public:
    using AttributeMap = std::map<std::string, AC2::ZolValue>;
    using SvValueMap = std::map<std::string, std::string>;

    // A copy of the named attribute, or of the default when there is none.
    AC2::ZolValue attribute(const std::string& name, const AC2::ZolValue& defaultValue) const;

    std::string instanceName;
    std::uint16_t classId = 0;
    AttributeMap attributes; // every value is a UByte
    SvValueMap svValues;
    std::int32_t pathIndex = 0;
    std::int32_t slotIndex = 0;
    bool isReference = false;
};
