#pragma once

#include "platform/NetworkAdapter.h"

#include <boost/asio/ip/address_v4.hpp>

#include <vector>

namespace Platform {

// The subnet's broadcast address: the address with every host bit set.
boost::asio::ip::address_v4 subnetBroadcast(const boost::asio::ip::address_v4& address,
                                            const boost::asio::ip::address_v4& mask);

// The broadcast address of every adapter's subnet, in adapter order; an
// adapter whose address is 0.0.0.0 has none.
std::vector<boost::asio::ip::address_v4> subnetBroadcasts(const std::vector<NetworkAdapter>& adapters);

} // namespace Platform
