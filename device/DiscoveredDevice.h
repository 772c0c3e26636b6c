#pragma once

#include <cstdint>
#include <string>

namespace Crossroads {

// One unit that answered discovery.
struct DiscoveredDevice {
    std::string instanceName;    // "\\Node\AT\Instance_Name" (empty when it gave none)
    std::string className;       // "\\Node\AT\Class_Name"
    std::string softwareVersion; // "\\Node\AT\Software_Version"
    std::int32_t timeToLive = 0; // query cycles left before discovery forgets the unit

    // The time to live does not take part.
    friend bool operator==(const DiscoveredDevice& a, const DiscoveredDevice& b)
    {
        return a.instanceName == b.instanceName && a.className == b.className && a.softwareVersion == b.softwareVersion;
    }
    friend bool operator!=(const DiscoveredDevice& a, const DiscoveredDevice& b) { return !(a == b); }
};

} // namespace Crossroads
