#pragma once

#include "device/GuiSV.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Crossroads {

class ControllerManager;

// The link to one unit, as the controller manager sees it. The credentials
// are copied under the manager's lock, since the link's own thread reads them.
class DeviceInfo : public std::enable_shared_from_this<DeviceInfo> {
public:
    explicit DeviceInfo(ControllerManager* manager);
    DeviceInfo(const DeviceInfo&) = delete;
    DeviceInfo& operator=(const DeviceInfo&) = delete;
    virtual ~DeviceInfo();

    // The live handle for the path (node ignored), created when there is none.
    // Flags count only for a new handle; a raw type other than 129 is applied
    // to a new and an existing handle alike.
    virtual std::shared_ptr<GuiSV> createSV(const NetPath& path, int flags, int rawType) = 0;
    virtual void resubscribeAll() = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    // On the GUI thread: applies what the unit sent to the handles.
    virtual void processReplies() = 0;
    virtual bool isLoggedIn() const = 0;
    // 0 logged in, 1 not (yet) logged in, 2 login refused.
    virtual int state() const = 0;
    // Throws AC2Exception (and stores nothing) when a text holds a line break,
    // which would end the login line early.
    virtual void setCredentials(const std::string& userName, const std::string& password);
    virtual void getCredentials(std::string& userName, std::string& password) const;

    // The login in force: a number no other login of the process had, or 0
    // while none is. What is asked for one login (the reboot after a firmware
    // upload) must not reach a later one, even to the same unit.
    virtual std::uint64_t loginNumber() const { return 0; }
    // Holds the give-up of a silent unit (LinkLiveness) while the unit is busy
    // with work whose own bound is kept elsewhere: its verdict on a firmware
    // image. Only for `login`: false, and nothing held, once that login is no
    // longer in force; a later login is never held. The hold ends with
    // releaseBusy or with the login. From any thread.
    virtual bool holdBusy(std::uint64_t /*login*/) { return false; }
    virtual void releaseBusy(std::uint64_t /*login*/) {}

    ControllerManager* manager() const { return manager_; }

private:
    ControllerManager* const manager_;
    std::string userName_;
    std::string password_;
};

} // namespace Crossroads
