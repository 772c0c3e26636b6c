#pragma once

#include "device/ZolValue.h"
#include "maintenance/LocalSVAddress.h"

#include <cstdint>
#include <map>
#include <string>

namespace AC2 {
class ZolStream;
}

namespace AC2Temp {

using SvMap = std::map<LocalSVAddress, AC2::ZolValue>;

// One preset: its stored values by key, its name and its number.
class Scene : public SvMap {
public:
    Scene(std::string name, std::uint16_t number);
    virtual ~Scene();

    // Name (String), number (UWord), then the values (writeSvMap).
    virtual void write(AC2::ZolStream& stream) const;
    // The same layout. Stream errors are thrown as they come; a scene whose
    // read failed holds whatever was read before the failure.
    virtual void read(AC2::ZolStream& stream);

    std::string name;
    std::uint16_t number;
};

// A ULong count, then every entry in key order: the key, then the value.
void writeSvMap(AC2::ZolStream& stream, const SvMap& map);
// Empties the map, then reads the count and that many entries; a key that
// occurs twice keeps its later value.
void readSvMap(AC2::ZolStream& stream, SvMap& map);

} // namespace AC2Temp
