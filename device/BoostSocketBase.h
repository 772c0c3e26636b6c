#pragma once

#include "device/ZolSocket.h"

namespace AC2 {

// A socket that can be closed from another thread and asked whether it is open.
class BoostSocketBase : public ZolSocket {
public:
    ~BoostSocketBase() override;

    // Never throws. Ends a read blocked in another thread.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
};

} // namespace AC2
