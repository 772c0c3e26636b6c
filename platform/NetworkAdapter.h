#pragma once

#include <boost/asio/ip/address_v4.hpp>

#include <functional>
#include <string>
#include <vector>

namespace Platform {

// One network adapter of the computer: its first IPv4 address and that
// address's mask.
struct NetworkAdapter {
    std::string name;
    boost::asio::ip::address_v4 address;
    boost::asio::ip::address_v4 mask;

    friend bool operator==(const NetworkAdapter& a, const NetworkAdapter& b)
    {
        return a.name == b.name && a.address == b.address && a.mask == b.mask;
    }
};

// Where a screen gets the adapters from: NetworkAdapters::list in the
// program, a fixed list in tests (which must never reach a real network).
using AdapterSource = std::function<std::vector<NetworkAdapter>()>;

} // namespace Platform
