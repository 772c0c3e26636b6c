#pragma once

// The benchmarks that start the program or the simulated unit run only where
// loopback is the one network interface (a namespace of their own), so that
// no discovery or unit traffic can leave the machine.

#include <net/if.h>

#include <cstring>

inline bool onlyLoopback()
{
    struct if_nameindex* names = if_nameindex();
    bool only = names != nullptr;
    for (struct if_nameindex* n = names; n != nullptr && n->if_name != nullptr; ++n)
        only = only && std::strcmp(n->if_name, "lo") == 0;
    if (names != nullptr)
        if_freenameindex(names);
    return only;
}
