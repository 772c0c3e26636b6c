// The adapter list and the subnet broadcast addresses made from it. The
// interface lists here are built in memory: nothing is sent anywhere.

#include "platform/NetworkAdapters.h"
#include "platform/SubnetBroadcast.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

using boost::asio::ip::address_v4;
using boost::asio::ip::make_address_v4;
using Platform::NetworkAdapter;
using Platform::NetworkAdapters;

namespace {

// An interface list laid out as getifaddrs hands it over.
class InterfaceList {
public:
    // A null mask leaves ifa_netmask null, which stands for an interface that reports no mask.
    void addIpv4(const char* name, unsigned flags, const char* address, const char* mask)
    {
        ifaddrs& entry = append(name, flags);
        entry.ifa_addr = ipv4(address);
        entry.ifa_netmask = mask != nullptr ? ipv4(mask) : nullptr;
    }
    void addIpv6(const char* name, unsigned flags)
    {
        ifaddrs& entry = append(name, flags);
        sockaddr_in6& in6 = ipv6s_.emplace_back();
        in6.sin6_family = AF_INET6;
        in6.sin6_addr = in6addr_loopback;
        // One sockaddr serves as both address and mask. Its family, AF_INET6, is what sets it
        // apart from an IPv4 entry.
        entry.ifa_addr = reinterpret_cast<sockaddr*>(&in6);
        entry.ifa_netmask = reinterpret_cast<sockaddr*>(&in6);
    }
    // A link-level entry without an address, as for an interface without IP.
    void addBare(const char* name, unsigned flags) { append(name, flags); }

    // An empty list is a null pointer, as with getifaddrs. The list object must outlive the use of
    // the pointer, since it owns all that the entries point to.
    const ifaddrs* first() const { return entries_.empty() ? nullptr : &entries_.front(); }

private:
    ifaddrs& append(const char* name, unsigned flags)
    {
        // The new entry starts zeroed: its null ifa_next ends the list, and its address stays null
        // unless the caller sets one.
        ifaddrs& entry = entries_.emplace_back();
        names_.emplace_back(name);
        // Points into the stored copy of the name, so the caller's string need not live on.
        entry.ifa_name = names_.back().data();
        entry.ifa_flags = flags;
        // Links the entry before this one, at size - 2, to the new one. The first entry has none
        // before it.
        if (entries_.size() > 1)
            entries_[entries_.size() - 2].ifa_next = &entry;
        return entry;
    }
    sockaddr* ipv4(const char* text)
    {
        sockaddr_in& in = ipv4s_.emplace_back();
        in.sin_family = AF_INET;
        ::inet_pton(AF_INET, text, &in.sin_addr);
        return reinterpret_cast<sockaddr*>(&in);
    }

    // Deques: the entries point into one another and must not move.
    std::deque<ifaddrs> entries_;
    // Short strings keep their characters inside the string object, so moving one would leave
    // ifa_name dangling.
    std::deque<std::string> names_;
    std::deque<sockaddr_in> ipv4s_;
    std::deque<sockaddr_in6> ipv6s_;
};

NetworkAdapter adapter(const char* name, const char* address, const char* mask)
{
    return NetworkAdapter{name, make_address_v4(address), make_address_v4(mask)};
}

// The flags of a usable adapter. The entries below that lack IFF_UP or IFF_BROADCAST are expected
// to be left out.
constexpr unsigned kUp = IFF_UP | IFF_BROADCAST | IFF_RUNNING | IFF_MULTICAST;

TEST(NetworkAdapters, FirstIpv4AddressOfEveryAdapterThatIsUpAndCanBroadcast)
{
    InterfaceList list;
    // Having no address, this entry must not use up the name: eth0 is still listed with the IPv4
    // address that follows.
    list.addBare("eth0", kUp);
    list.addIpv4("lo", IFF_UP | IFF_LOOPBACK | IFF_RUNNING, "127.0.0.1", "255.0.0.0");
    list.addIpv6("eth1", kUp);                                                  // IPv6 before IPv4
    list.addIpv4("eth0", kUp, "192.168.1.20", "255.255.255.0");
    list.addIpv4("eth1", kUp, "10.1.2.3", "255.255.0.0");
    list.addIpv4("eth0", kUp, "10.0.0.5", "255.0.0.0");                         // second address
    list.addIpv4("eth0:1", kUp, "172.16.0.1", "255.255.0.0");                   // alias of eth0
    list.addIpv4("wlan0", IFF_BROADCAST | IFF_MULTICAST, "10.9.0.2", "255.255.255.0"); // down
    list.addIpv4("tun0", IFF_UP | IFF_POINTOPOINT, "10.8.0.6", "255.255.255.255");    // no broadcast
    list.addIpv4("eth2", kUp, "10.2.0.1", nullptr);                             // no mask
    list.addIpv4("eth3", kUp, "0.0.0.0", "0.0.0.0");
    list.addIpv4("eth4:lab", kUp, "192.0.2.9", "255.255.255.128");              // only an alias

    // The part of a name from the colon on is dropped. So eth0:1 counts as eth0, which already has
    // its address, while eth4:lab appears as eth4 because no other entry has that name.
    EXPECT_EQ((std::vector<NetworkAdapter>{adapter("eth0", "192.168.1.20", "255.255.255.0"),
                                           adapter("eth1", "10.1.2.3", "255.255.0.0"),
                                           adapter("eth3", "0.0.0.0", "0.0.0.0"),
                                           adapter("eth4", "192.0.2.9", "255.255.255.128")}),
              NetworkAdapters::fromInterfaces(list.first()));
    EXPECT_TRUE(NetworkAdapters::fromInterfaces(nullptr).empty());
}

TEST(NetworkAdapters, SystemListLeavesLoopbackOut)
{
    // Reads the adapters of the machine running the test, so the loop can check only rules that
    // hold for any of them. With no adapters it checks nothing.
    const std::vector<NetworkAdapter> adapters = NetworkAdapters::list();
    for (const NetworkAdapter& a : adapters) {
        EXPECT_FALSE(a.address.is_loopback()) << a.name;
        EXPECT_NE("lo", a.name);
    }
    // The suite's own network namespace holds loopback only.
    if (std::getenv("KX9_IN_NETNS") != nullptr) {
        // The exact result is known only when the variable says that the test runs in its own
        // namespace.
        EXPECT_TRUE(adapters.empty());
    }
}

TEST(SubnetBroadcast, AddressWithEveryHostBitSet)
{
    struct Case {
        const char* address;
        const char* mask;
        const char* broadcast;
    };
    const Case cases[] = {
        {"192.168.1.20", "255.255.255.0", "192.168.1.255"},
        {"10.1.2.3", "255.255.0.0", "10.1.255.255"},
        {"172.16.5.4", "255.255.255.252", "172.16.5.7"},
        {"172.16.5.7", "255.255.255.252", "172.16.5.7"},
        {"10.20.30.40", "255.255.240.0", "10.20.31.255"},
        {"127.0.0.2", "255.255.255.255", "127.0.0.2"},
        {"10.0.0.1", "0.0.0.0", "255.255.255.255"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(make_address_v4(c.broadcast),
                  Platform::subnetBroadcast(make_address_v4(c.address), make_address_v4(c.mask)))
            << c.address << " / " << c.mask;
    }
}

TEST(SubnetBroadcast, OnePerAdapterInOrderSkippingTheUnsetAddress)
{
    const std::vector<NetworkAdapter> adapters = {
        adapter("eth3", "0.0.0.0", "255.255.255.0"),
        adapter("eth1", "10.1.2.3", "255.255.0.0"),
        adapter("eth0", "192.168.1.20", "255.255.255.0"),
        adapter("eth5", "0.0.0.0", "0.0.0.0"),
    };
    EXPECT_EQ((std::vector<address_v4>{make_address_v4("10.1.255.255"), make_address_v4("192.168.1.255")}),
              Platform::subnetBroadcasts(adapters));
    EXPECT_TRUE(Platform::subnetBroadcasts({}).empty());
}

} // namespace
