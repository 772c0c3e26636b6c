/*
 * Implements a link that never opens: the name is ignored, reads and writes throw, and close only
 * prints, since there is nothing to release.
 */
#include "device/BoostIPC.h"

#include "device/AC2Exception.h"

#include <cstdio>

namespace AC2 {

BoostIPC::BoostIPC(const std::string&) {}

BoostIPC::~BoostIPC() = default;

std::int32_t BoostIPC::read(void*, std::int32_t)
{
    std::puts("IPC Read fail");
    throw SocketException();
}

std::int32_t BoostIPC::write(const void*, std::int32_t)
{
    throw SocketException();
}

void BoostIPC::close()
{
    std::puts("close IPC ");
    std::puts("closed IPC ");
}

bool BoostIPC::isOpen() const
{
    return open_;
}

} // namespace AC2
