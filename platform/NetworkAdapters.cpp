/*
 * Walks the system's interface list once and keeps, for each adapter name, the first entry that
 * passes the checks. list() owns the list and fromInterfaces() only reads it, copying out what it
 * keeps, so the result outlives the freed list.
 */
#include "platform/NetworkAdapters.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <memory>
#include <string>

namespace Platform {

namespace {

boost::asio::ip::address_v4 ipv4(const sockaddr* address)
{
    // The cast holds only for AF_INET entries, which fromInterfaces() checks beforehand.
    const auto* in = reinterpret_cast<const sockaddr_in*>(address);
    return boost::asio::ip::address_v4(ntohl(in->sin_addr.s_addr));
}

} // namespace

std::vector<NetworkAdapter> NetworkAdapters::list()
{
    ifaddrs* first = nullptr;
    if (::getifaddrs(&first) != 0)
        return {};
    const std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> owner(first, ::freeifaddrs);
    return fromInterfaces(first);
}

std::vector<NetworkAdapter> NetworkAdapters::fromInterfaces(const ifaddrs* first)
{
    std::vector<NetworkAdapter> adapters;
    for (const ifaddrs* entry = first; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_name == nullptr || entry->ifa_addr == nullptr || entry->ifa_netmask == nullptr ||
            entry->ifa_addr->sa_family != AF_INET)
            continue;
        constexpr unsigned kWanted = IFF_UP | IFF_BROADCAST;
        // Comparing with the whole mask demands both flags; a non-zero test would accept either
        // one.
        if ((entry->ifa_flags & kWanted) != kWanted)
            continue;
        std::string name(entry->ifa_name);
        // "eth0:1" becomes "eth0"; without a colon, find gives npos and substr keeps the whole
        // name.
        name = name.substr(0, name.find(':'));
        const bool known = std::any_of(adapters.begin(), adapters.end(),
                                       [&name](const NetworkAdapter& a) { return a.name == name; });
        if (!known)
            adapters.push_back(NetworkAdapter{std::move(name), ipv4(entry->ifa_addr), ipv4(entry->ifa_netmask)});
    }
    return adapters;
}

} // namespace Platform
