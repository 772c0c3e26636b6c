#pragma once

#include "device/BoostSocketBase.h"

#include <string>

namespace AC2 {

// Stands in for a local inter-process link the program does not implement:
// never open, every read and write fails.
class BoostIPC : public BoostSocketBase {
public:
    explicit BoostIPC(const std::string& name);
    ~BoostIPC() override;

    // Prints "IPC Read fail" and throws SocketException.
    std::int32_t read(void* buffer, std::int32_t n) override;
    // Throws SocketException.
    std::int32_t write(const void* data, std::int32_t n) override;
    // Prints "close IPC " and "closed IPC ".
    void close() override;
    bool isOpen() const override;

private:
    bool open_ = false;
};

} // namespace AC2
