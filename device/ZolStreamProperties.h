#pragma once

#include <cstdint>
#include <map>

namespace AC2 {

// Numbered properties of a stream file: key 0 is the stream version, key 1
// the string encoding; higher keys belong to the file's user.
class ZolStreamProperties : public std::map<std::int32_t, std::int32_t> {
public:
    using std::map<std::int32_t, std::int32_t>::map;
    ZolStreamProperties() = default;
    ZolStreamProperties(const ZolStreamProperties&) = default;
    ZolStreamProperties(ZolStreamProperties&&) = default;
    ZolStreamProperties& operator=(const ZolStreamProperties&) = default;
    ZolStreamProperties& operator=(ZolStreamProperties&&) = default;
    virtual ~ZolStreamProperties() = default;
};

} // namespace AC2
