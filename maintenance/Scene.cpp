#include "maintenance/Scene.h"

#include "device/ZolStream.h"

#include <utility>

namespace AC2Temp {

Scene::Scene(std::string name, std::uint16_t number) : name(std::move(name)), number(number) {}

Scene::~Scene() { clear(); }

void Scene::write(AC2::ZolStream& stream) const
{
    stream.writeString(name);
    stream.writeUWord(number);
    writeSvMap(stream, *this);
}

void Scene::read(AC2::ZolStream& stream)
{
    stream.readString(name);
    number = stream.readUWord();
    readSvMap(stream, *this);
}

void writeSvMap(AC2::ZolStream& stream, const SvMap& map)
{
    stream.writeULong(static_cast<std::uint32_t>(map.size()));
    for (const auto& [address, value] : map) {
        stream << address;
        value.write(stream);
    }
}

void readSvMap(AC2::ZolStream& stream, SvMap& map)
{
    map.clear();
    // Each entry is read before it is stored, so a count larger than the
    // stream ends with a read error rather than with empty entries.
    for (std::uint32_t count = stream.readULong(); count > 0; --count) {
        LocalSVAddress address;
        AC2::ZolValue value;
        stream >> address;
        value.read(stream);
        map[address] = std::move(value);
    }
}

} // namespace AC2Temp
