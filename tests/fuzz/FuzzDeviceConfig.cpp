/*
 * Throws arbitrary text at the configuration parser and aborts if a rejected text changes the
 * model or an accepted one leaves an object that cannot be looked up.
 */
#include "Objects/KX9/DeviceConfig.h"

#include "device/AC2Exception.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static DeviceConfig config; // carries the last good model across inputs
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string before = config.configString();
    try {
        config.setConfigString(text);
    } catch (const AC2::AC2Exception& e) {
        // A rejection must carry the known prefix and leave the configuration string as it was, so
        // a half-applied model counts as a failure.
        if (std::string(e.what()).rfind("Error parsing config : ", 0) != 0 || config.configString() != before)
            std::abort();
        return 0;
    }
    std::string className, instanceName;
    ProcessingObject::AttributeMap attributes;
    for (std::size_t p = 0; p < config.paths.size(); ++p) {
        for (std::size_t s = 0; s < config.paths[p].size(); ++s) {
            if (!config.objectAttributesAt(static_cast<int>(p), static_cast<int>(s), className, instanceName, attributes))
                std::abort();
        }
    }
    return 0;
}
