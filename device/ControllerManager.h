#pragma once

#include "device/DeviceInfo.h"
#include "device/DiscoveredDevice.h"
#include "device/GuiSV.h"
#include "device/LinkTimeouts.h"
#include "device/NetPath.h"

#include <boost/asio/io_context.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Crossroads {

class ControllerManagerDiscovery;
class CrossroadsConsoleGuiSV;

// The one facade of the device link: it owns the link to every unit (one per
// node), hands out the shared state-variable handles, owns the discoveries
// and the units they found, and carries the recursive lock under which every
// manager and handle operation runs. Everything but notifyChange, log and
// the login operations said to be safe from any thread is called on the GUI
// thread (the firmware upload's worker asks about the login it serves).
//
// Paths that name a unit are node-only paths: protocol 0 and only the node set.
class ControllerManager {
public:
    using LogCallback = std::function<void(const std::string&)>;
    using ChangeCallback = std::function<void()>;
    using DiscoveredMap = std::map<NetPath, DiscoveredDevice>;

    // The unit's control port.
    static constexpr const char* kDevicePort = "19272";

    // The process-wide manager, created on first use and never destroyed.
    static ControllerManager* instance();

    // With a null lock the manager uses its own.
    explicit ControllerManager(std::recursive_mutex* lock = nullptr);
    ControllerManager(const ControllerManager&) = delete;
    ControllerManager& operator=(const ControllerManager&) = delete;
    // Stops every link and discovery.
    virtual ~ControllerManager();

    // The handle for the path on the unit of its node; opens the link to that
    // unit when there is none. Throws AC2Exception "Unknown protocol" for a
    // path of a protocol other than 0. Flags become the flag word only when
    // the handle is new (a binding that asked for others is still served as
    // they say: GuiSVCallback::bind); a raw type other than 129 is applied in
    // any case.
    std::shared_ptr<GuiSV> connectSV(const NetPath& path, int flags, int rawType);
    // Creates and starts the link for a node-only path of protocol 0 unless it exists.
    void addDevice(const NetPath& nodePath);
    // 0 logged in, 1 not (yet) logged in or no link, 2 login refused.
    int deviceState(const NetPath& nodePath);
    bool isLoggedIn(const NetPath& nodePath);
    // Stored only when a link exists for the node; clears a refused login.
    void setCredentials(const NetPath& nodePath, const std::string& userName, const std::string& password);
    // The login in force on the node's link (DeviceInfo::loginNumber); 0
    // when none is or there is no link. From any thread.
    std::uint64_t loginNumber(const NetPath& nodePath);
    // While the returned token lives, the link's login `login` is not given
    // up for its unit's silence (DeviceInfo::holdBusy); null, and nothing
    // held, when that login is not in force. The token may be released on any
    // thread, also after the link has been stopped and forgotten. From any
    // thread.
    std::shared_ptr<void> holdBusyUnit(const NetPath& nodePath, std::uint64_t login);
    // A number for a new login, never given before (from 1). From any thread.
    std::uint64_t newLoginNumber() { return ++logins_; }
    // Stops every link and discovery (joining their threads without holding
    // the lock), then forgets the links. Discoveries stay registered. Not from
    // inside poll while links run: their threads may be waiting for the lock.
    void stopAll();

    // Takes ownership; the discovery is not started.
    void addDiscovery(std::unique_ptr<ControllerManagerDiscovery> discovery);
    // Forgets it; it is destroyed, and thereby stopped, outside the lock.
    void removeDiscovery(ControllerManagerDiscovery* discovery);
    // Starts every registered discovery, in registration order.
    void startDiscovery(const std::string& localAddress);
    // Keeps the first record of a node.
    void addDiscoveredDevice(const DiscoveredDevice& device, const NetPath& nodePath);
    void removeDiscoveredDevice(const NetPath& nodePath);
    // Replaces the content of `out` by the discovered units.
    void copyDiscoveredDevices(DiscoveredMap& out);

    // Dispatches what every link received (in node-path order) and lets every
    // discovery publish. All state-variable callbacks run inside it. Each
    // poll (not one nested in a callback) begins a frame: first the poll
    // chains that waited for it ask again.
    virtual void poll();
    // The current frame, counted from 1 by poll; under the lock.
    std::uint64_t frame() const { return frame_; }
    // A poll chain that already asked in this frame: the handle's resumePoll
    // runs at the start of the next frame. Under the lock.
    void deferPoll(std::weak_ptr<CrossroadsConsoleGuiSV> handle, SV_ASPECT_TYPE aspect);
    // Room for `chains` poll chains waiting at once, made when a chain
    // starts (a binding, a login), so that deferring and resuming them in
    // the frames that follow never allocates, however the unit's answers
    // fall into frames. Under the lock.
    void reservePollRoom(std::size_t chains);

    // The time-outs of the links made from now on (tests shorten them).
    void setLinkTimeouts(const LinkTimeouts& timeouts);

    // Receives the log lines of the link threads. By default they are dropped.
    void setLogCallback(LogCallback callback);
    // Called by link and discovery threads when something arrived. By default
    // it polls on the calling thread; the program installs an empty handler
    // and polls once per frame.
    void setChangeCallback(ChangeCallback callback);
    // Safe from any thread, also while the callbacks are being replaced.
    void log(const std::string& line) const;
    void notifyChange() const;

    std::recursive_mutex& mutex() const { return *lock_; }
    boost::asio::io_context& ioContext() { return io_; }

protected:
    // Makes the (not yet started) link for a node. Tests override it.
    virtual std::shared_ptr<DeviceInfo> makeDevice(const NetPath& nodePath);

private:
    std::shared_ptr<DeviceInfo> findDevice(const NetPath& nodePath);
    // The start of a frame's poll: every deferred poll chain asks again.
    void resumeDeferredPolls();

    // Read and replaced atomically, since other threads call them.
    std::shared_ptr<const LogCallback> logCallback_;
    std::shared_ptr<const ChangeCallback> changeCallback_;
    boost::asio::io_context io_;
    std::map<NetPath, std::shared_ptr<DeviceInfo>> devices_;
    mutable std::recursive_mutex ownLock_;
    std::recursive_mutex* const lock_;
    std::vector<std::shared_ptr<ControllerManagerDiscovery>> discoveries_;
    DiscoveredMap discovered_;
    LinkTimeouts linkTimeouts_;
    std::atomic<std::uint64_t> logins_{0};
    // The links walked by the outermost poll, kept so that polling does not allocate.
    std::vector<std::shared_ptr<DeviceInfo>> pollDevices_;
    int pollDepth_ = 0;
    std::uint64_t frame_ = 1;
    // The poll chains waiting for the next frame; the second list is the one
    // being resumed, kept so that resuming does not allocate.
    using DeferredPolls = std::vector<std::pair<std::weak_ptr<CrossroadsConsoleGuiSV>, SV_ASPECT_TYPE>>;
    DeferredPolls deferredPolls_;
    DeferredPolls resumedPolls_;
};

} // namespace Crossroads
