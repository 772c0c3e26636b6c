#pragma once

// Links that never touch a socket, for tests and benchmarks of the dispatch:
// lines go in through CrossroadsConsoleDevice::receiveLine, commands come out
// through takeQueuedCommands.

#include "device/ControllerManager.h"
#include "device/CrossroadsConsoleDevice.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kx9test {

inline Crossroads::NetPath nodePath(const std::string& node)
{
    Crossroads::NetPath path(0);
    path.setNode(node);
    return path;
}

// Parses a path text with its node, e.g. "\\\\10.0.0.5\\Preset\\Compressor\\SV\\Threshold".
inline Crossroads::NetPath fullPath(const std::string& text)
{
    Crossroads::NetPath path(0);
    path.parse(text, true);
    return path;
}

// A path as the protocol writes it (no node, two leading backslashes) put on a node.
inline Crossroads::NetPath onNode(const std::string& node, const std::string& protocolPath)
{
    return fullPath("\\\\" + node + protocolPath.substr(1));
}

// A console link whose start and stop leave the network alone.
class OfflineDevice : public Crossroads::CrossroadsConsoleDevice {
public:
    using Crossroads::CrossroadsConsoleDevice::CrossroadsConsoleDevice;

    void start() override { ++starts; }
    void stop() override
    {
        ++stops;
        CrossroadsConsoleDevice::stop();
    }
    void processReplies() override
    {
        if (onProcess)
            onProcess(host());
        CrossroadsConsoleDevice::processReplies();
    }

    int starts = 0;
    int stops = 0;
    std::function<void(const std::string&)> onProcess;
};

// A manager whose links are OfflineDevices; it polls only when asked to.
class OfflineManager : public Crossroads::ControllerManager {
public:
    OfflineManager()
    {
        setChangeCallback([] {});
    }

    std::shared_ptr<OfflineDevice> device(const std::string& node) const
    {
        for (const auto& d : made) {
            if (d->host() == node)
                return d;
        }
        return nullptr;
    }

    std::vector<std::shared_ptr<OfflineDevice>> made;
    std::function<void(const std::string&)> onProcess;

protected:
    std::shared_ptr<Crossroads::DeviceInfo> makeDevice(const Crossroads::NetPath& node) override
    {
        auto d = std::make_shared<OfflineDevice>(this, ioContext(), node, kDevicePort);
        d->onProcess = [this](const std::string& host) {
            if (onProcess)
                onProcess(host);
        };
        made.push_back(d);
        return d;
    }
};

} // namespace kx9test
