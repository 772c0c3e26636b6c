#pragma once

#include <string>

namespace Crossroads {

// A way of finding units that the controller manager owns and drives. The
// manager calls start and stop on the GUI thread without holding its lock,
// and publish inside ControllerManager::poll, under its lock; publish reports
// units through ControllerManager::addDiscoveredDevice and
// removeDiscoveredDevice, and stop removes every unit it had published.
//
// The manager's lock comes first: a discovery's own thread must not take it,
// nor call ControllerManager::notifyChange (whose default handler polls the
// manager), while it holds a lock that publish takes.
class ControllerManagerDiscovery {
public:
    ControllerManagerDiscovery() = default;
    ControllerManagerDiscovery(const ControllerManagerDiscovery&) = delete;
    ControllerManagerDiscovery& operator=(const ControllerManagerDiscovery&) = delete;
    virtual ~ControllerManagerDiscovery();

    // An empty address binds to no particular local interface.
    virtual void start(const std::string& localAddress) = 0;
    virtual void stop() = 0;
    virtual void publish() = 0;
};

} // namespace Crossroads
