#pragma once

#include "platform/NetworkAdapter.h"

#include <vector>

struct ifaddrs;

namespace Platform {

// The computer's network adapters that can reach a subnet by broadcast.
class NetworkAdapters {
public:
    // The adapters that are up and broadcast-capable and have an IPv4
    // address, each with its first address and mask, in the system's order.
    // Empty when the system cannot list them.
    static std::vector<NetworkAdapter> list();
    // The same selection from an interface list as getifaddrs returns it.
    // An adapter's aliases ("eth0:1") count as the adapter ("eth0").
    static std::vector<NetworkAdapter> fromInterfaces(const ifaddrs* first);
};

} // namespace Platform
