/*
 * Derives broadcast addresses by bit arithmetic alone; two adapters on one subnet yield the same
 * address twice.
 */
#include "platform/SubnetBroadcast.h"

namespace Platform {

boost::asio::ip::address_v4 subnetBroadcast(const boost::asio::ip::address_v4& address,
                                            const boost::asio::ip::address_v4& mask)
{
    return boost::asio::ip::address_v4(address.to_uint() | ~mask.to_uint());
}

std::vector<boost::asio::ip::address_v4> subnetBroadcasts(const std::vector<NetworkAdapter>& adapters)
{
    std::vector<boost::asio::ip::address_v4> addresses;
    for (const NetworkAdapter& adapter : adapters) {
        if (!adapter.address.is_unspecified())
            addresses.push_back(subnetBroadcast(adapter.address, adapter.mask));
    }
    return addresses;
}

} // namespace Platform
