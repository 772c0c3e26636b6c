/*
 * Keeps one started link per node in a map and routes calls that name a unit to it, under one
 * recursive lock. Link and discovery threads announce arrivals through notifyChange; poll then
 * resumes the poll chains held back from the last frame, lets the links process their replies and
 * lets the discoveries publish. Joining a thread that itself wants the lock would deadlock, so
 * methods that stop or restart threads copy or swap the shared lists under the lock and do the
 * work after releasing it. The two callbacks stay outside that lock and are replaced atomically
 * instead.
 */
#include "device/ControllerManager.h"

#include "device/AC2Exception.h"
#include "device/ControllerManagerDiscovery.h"
#include "device/CrossroadsConsoleDevice.h"
#include "device/CrossroadsConsoleGuiSV.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace Crossroads {

namespace {

// Reduces a path to protocol 0 plus its node, so that different paths on one unit find the same
// entry in devices_.
NetPath nodeOnly(const NetPath& path)
{
    std::string node;
    path.getNode(node);
    NetPath nodePath(0);
    nodePath.setNode(node);
    return nodePath;
}

} // namespace

ControllerManager* ControllerManager::instance()
{
    // Never destroyed: at exit the process must not wait for link threads
    // that may sit in a connection attempt.
    static ControllerManager* const manager = std::make_unique<ControllerManager>().release();
    return manager;
}

// Neither default callback runs during construction, so the one capturing this may be set before
// lock_ is initialised.
ControllerManager::ControllerManager(std::recursive_mutex* lock)
    : logCallback_(std::make_shared<const LogCallback>([](const std::string&) {})),
      changeCallback_(std::make_shared<const ChangeCallback>([this] { poll(); })),
      lock_(lock != nullptr ? lock : &ownLock_)
{
}

ControllerManager::~ControllerManager()
{
    // Threads are stopped while all members still exist, since they call back into log,
    // notifyChange and the lock.
    stopAll();
    std::vector<std::shared_ptr<ControllerManagerDiscovery>> discoveries;
    {
        const std::lock_guard<std::recursive_mutex> guard(*lock_);
        discovered_.clear();
        discoveries.swap(discoveries_);
    }
    // Destroyed here, outside the lock their threads might wait for.
    discoveries.clear();
}

// Reads linkTimeouts_, so the lock must be held, as it is in both callers. The time-outs are
// passed on before the link is started.
std::shared_ptr<DeviceInfo> ControllerManager::makeDevice(const NetPath& nodePath)
{
    auto link = std::make_shared<CrossroadsConsoleDevice>(this, io_, nodePath, kDevicePort);
    link->setTimeouts(linkTimeouts_);
    return link;
}

void ControllerManager::setLinkTimeouts(const LinkTimeouts& timeouts)
{
    const std::lock_guard<std::recursive_mutex> guard(*lock_);
    linkTimeouts_ = timeouts;
}

// Expects the lock to be held. The returned pointer keeps the link alive even if stopAll clears
// the map afterwards.
std::shared_ptr<DeviceInfo> ControllerManager::findDevice(const NetPath& nodePath)
{
    const auto it = devices_.find(nodePath);
    return it != devices_.end() ? it->second : nullptr;
}

std::shared_ptr<GuiSV> ControllerManager::connectSV(const NetPath& path, int flags, int rawType)
{
    const std::lock_guard<std::recursive_mutex> guard(*lock_);
    // Checked before anything is created, so a rejected path leaves no link behind. addDevice
    // returns silently in the same case.
    if (path.protocol() != 0)
        throw AC2::AC2Exception("Unknown protocol");
    const NetPath nodePath = nodeOnly(path);
    std::shared_ptr<DeviceInfo> device = findDevice(nodePath);
    if (device == nullptr) {
        device = makeDevice(nodePath);
        // Started before it is stored: a link that failed to start is not kept.
        device->start();
        devices_[nodePath] = device;
    }
    // The link gets the whole path, not the node key, because the handle is for one state variable
    // within the unit.
    return device->createSV(path, flags, rawType);
}

void ControllerManager::addDevice(const NetPath& nodePath)
{
    const std::lock_guard<std::recursive_mutex> guard(*lock_);
    if (nodePath.protocol() != 0 || findDevice(nodePath) != nullptr)
        return;
    std::shared_ptr<DeviceInfo> device = makeDevice(nodePath);
    device->start();
    devices_[nodePath] = std::move(device);
}

int ControllerManager::deviceState(const NetPath& nodePath)
{
    const std::lock_guard<std::recursive_mutex> guard(*lock_);
    const std::shared_ptr<DeviceInfo> device = findDevice(nodePath);
    return device != nullptr ? device->state() : 1;
}

bool ControllerManager::isLoggedIn(const NetPath& nodePath)
{
    const std::lock_guard<std::recursive_mutex> guard(*lock_);
    const std::shared_ptr<DeviceInfo> device = findDevice(nodePath);
    return device != nullptr && device->isLoggedIn();
}

// 0 cannot be mistaken for a login: newLoginNumber increments before it returns, so the first
// number given is 1.
std::uint64_t ControllerManager::loginNumber(const NetPath& nodePath)
{
    const std::lock_guard<std::recursive_mutex> guard(*lock_);
    const std::shared_ptr<DeviceInfo> device = findDevice(nodePath);
    return device != nullptr ? device->loginNumber() : 0;
}

namespace {

// Ends a link's busy hold when the last holder lets go. It keeps the link
// only weakly: a stopped link is not kept for its hold.
class BusyHold {
public:
    BusyHold(std::weak_ptr<DeviceInfo> link, std::uint64_t login) : link_(std::move(link)), login_(login) {}
    ~BusyHold()
    {
        // The locked pointer keeps the link alive through releaseBusy; if the link is already
        // gone, there is nothing to release.
        if (const std::shared_ptr<DeviceInfo> link = link_.lock())
            link->releaseBusy(login_);
    }
    // A copy would release the same hold twice, so holders share one instance through its
    // shared_ptr.
    BusyHold(const BusyHold&) = delete;
    BusyHold& operator=(const BusyHold&) = delete;

private:
    const std::weak_ptr<DeviceInfo> link_;
    const std::uint64_t login_;
};

} // namespace

std::shared_ptr<void> ControllerManager::holdBusyUnit(const NetPath& nodePath, std::uint64_t login)
{
    const std::lock_guard<std::recursive_mutex> guard(*lock_);
    const std::shared_ptr<DeviceInfo> device = findDevice(nodePath);
    // The hold is taken before the token exists, so a refused login leaves no destructor that
    // would release a hold never granted.
    if (device == nullptr || !device->holdBusy(login))
        return nullptr;
    // Converting to shared_ptr<void> hides the type but keeps the deleter, so ~BusyHold still runs
    // with the last copy.
    return std::make_shared<BusyHold>(device, login);
}

void ControllerManager::setCredentials(const NetPath& nodePath, const std::string& userName,
                                       const std::string& password)
{
    const std::lock_guard<std::recursive_mutex> guard(*lock_);
    // Without a link the credentials are dropped, so addDevice or connectSV has to come first.
    if (const std::shared_ptr<DeviceInfo> device = findDevice(nodePath))
        device->setCredentials(userName, password);
}

void ControllerManager::stopAll()
{
    std::vector<std::shared_ptr<DeviceInfo>> devices;
    std::vector<std::shared_ptr<ControllerManagerDiscovery>> discoveries;
    {
        const std::lock_guard<std::recursive_mutex> guard(*lock_);
        for (const auto& entry : devices_)
            devices.push_back(entry.second);
        discoveries = discoveries_;
    }
    // Their threads may wait for the lock (a link fetching its credentials):
    // they are joined while it is free.
    for (const auto& device : devices)
        device->stop();
    for (const auto& discovery : discoveries)
        discovery->stop();
    const std::lock_guard<std::recursive_mutex> guard(*lock_);
    // Cleared only after the joins, so until then lookups still find the links being stopped.
    devices_.clear();
}

void ControllerManager::addDiscovery(std::unique_ptr<ControllerManagerDiscovery> discovery)
{
    if (discovery == nullptr)
        return;
    const std::lock_guard<std::recursive_mutex> guard(*lock_);
    // Shared ownership lets poll and startDiscovery walk copies of the list while an entry is
    // being removed.
    discoveries_.push_back(std::shared_ptr<ControllerManagerDiscovery>(std::move(discovery)));
}

void ControllerManager::removeDiscovery(ControllerManagerDiscovery* discovery)
{
    // Declared outside the guarded block so that the reference outlives the guard. If a walk in
    // poll still holds a copy, destruction waits for that one.
    std::shared_ptr<ControllerManagerDiscovery> removed;
    {
        const std::lock_guard<std::recursive_mutex> guard(*lock_);
        const auto it = std::find_if(discoveries_.begin(), discoveries_.end(),
                                     [discovery](const auto& d) { return d.get() == discovery; });
        if (it == discoveries_.end())
            return;
        removed = std::move(*it);
        discoveries_.erase(it);
    }
    // The destructor stops the discovery and joins its thread: not under the lock.
    removed.reset();
}

void ControllerManager::startDiscovery(const std::string& localAddress)
{
    std::vector<std::shared_ptr<ControllerManagerDiscovery>> discoveries;
    {
        const std::lock_guard<std::recursive_mutex> guard(*lock_);
        discoveries = discoveries_;
    }
    // Starting restarts, which joins a running thread: not under the lock.
    for (const auto& discovery : discoveries)
        discovery->start(localAddress);
}

void ControllerManager::addDiscoveredDevice(const DiscoveredDevice& device, const NetPath& nodePath)
{
    const std::lock_guard<std::recursive_mutex> guard(*lock_);
    // emplace leaves an existing entry alone, so a changed record is taken only after
    // removeDiscoveredDevice.
    discovered_.emplace(nodePath, device);
}

void ControllerManager::removeDiscoveredDevice(const NetPath& nodePath)
{
    const std::lock_guard<std::recursive_mutex> guard(*lock_);
    discovered_.erase(nodePath);
}

void ControllerManager::copyDiscoveredDevices(DiscoveredMap& out)
{
    const std::lock_guard<std::recursive_mutex> guard(*lock_);
    if (&out != &discovered_)
        out = discovered_;
}

void ControllerManager::poll()
{
    const std::lock_guard<std::recursive_mutex> guard(*lock_);
    // A callback may add or forget links while they are walked: walk a copy.
    std::vector<std::shared_ptr<DeviceInfo>> nested;
    // The lock is recursive, so a depth above 0 means a callback on this same thread called poll
    // again. That inner call fills its own local list; reusing pollDevices_ would clear the vector
    // the outer loop is iterating.
    std::vector<std::shared_ptr<DeviceInfo>>& devices = pollDepth_ == 0 ? pollDevices_ : nested;
    const bool newFrame = pollDepth_ == 0;
    ++pollDepth_;
    try {
        if (newFrame) {
            // Raised before the resume, so a resumed chain already counts in the new frame. From
            // the initial 1, the first poll makes it 2.
            ++frame_;
            resumeDeferredPolls();
        }
        // Filled after the resume, so links made by a resumed chain are served in the same poll.
        devices.clear();
        for (const auto& entry : devices_)
            devices.push_back(entry.second);
        for (const auto& device : devices)
            device->processReplies();
        // Drops the references but keeps the capacity, so the idle list holds no stopped link
        // alive.
        devices.clear();
        const std::vector<std::shared_ptr<ControllerManagerDiscovery>> discoveries =
            discoveries_.empty() ? std::vector<std::shared_ptr<ControllerManagerDiscovery>>() : discoveries_;
        for (const auto& discovery : discoveries)
            discovery->publish();
    } catch (...) {
        devices.clear();
        // Without this, one exception would leave the depth above 0, and every later poll would
        // pass for nested and begin no frame.
        --pollDepth_;
        throw;
    }
    --pollDepth_;
}

void ControllerManager::deferPoll(std::weak_ptr<CrossroadsConsoleGuiSV> handle, SV_ASPECT_TYPE aspect)
{
    const std::lock_guard<std::recursive_mutex> guard(*lock_);
    deferredPolls_.emplace_back(std::move(handle), aspect);
}

void ControllerManager::reservePollRoom(std::size_t chains)
{
    const std::lock_guard<std::recursive_mutex> guard(*lock_);
    // Both lists need the room because each resume swaps their buffers: with only one reserved for
    // 8 chains, the next frame would defer into the smaller one and allocate.
    if (deferredPolls_.capacity() < chains)
        deferredPolls_.reserve(chains);
    if (resumedPolls_.capacity() < chains)
        resumedPolls_.reserve(chains);
}

void ControllerManager::resumeDeferredPolls()
{
    // A chain that asks now may be deferred again (not in this frame, which
    // is new): it goes to the emptied list.
    resumedPolls_.swap(deferredPolls_);
    // A poll called from resumePoll is nested and skips this method, so the list is not swapped
    // during the walk.
    for (const auto& [weak, aspect] : resumedPolls_) {
        const std::shared_ptr<CrossroadsConsoleGuiSV> handle = weak.lock();
        if (handle == nullptr)
            continue; // its bindings are gone
        try {
            handle->resumePoll(aspect);
        } catch (const std::exception& e) {
            // One failing chain is logged and the others still get their turn.
            log(std::string("EXCEPTION in ControllerManager::poll() : ") + e.what());
        }
    }
    resumedPolls_.clear();
}

void ControllerManager::setLogCallback(LogCallback callback)
{
    // A thread already inside log holds its own reference, so the replaced callable lives until
    // that call returns.
    std::atomic_store(&logCallback_, std::make_shared<const LogCallback>(std::move(callback)));
}

void ControllerManager::setChangeCallback(ChangeCallback callback)
{
    std::atomic_store(&changeCallback_, std::make_shared<const ChangeCallback>(std::move(callback)));
}

void ControllerManager::log(const std::string& line) const
{
    const std::shared_ptr<const LogCallback> callback = std::atomic_load(&logCallback_);
    if (*callback)
        (*callback)(line);
}

// Takes no lock itself, but the default callback runs poll, which waits for the lock on the
// calling thread.
void ControllerManager::notifyChange() const
{
    const std::shared_ptr<const ChangeCallback> callback = std::atomic_load(&changeCallback_);
    if (*callback)
        (*callback)();
}

} // namespace Crossroads
