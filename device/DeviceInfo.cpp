/*
 * Stores the user name and password of a link and copies both under the manager's lock, so a
 * reader gets a pair that was set together.
 */
#include "device/DeviceInfo.h"

#include "device/AC2Exception.h"
#include "device/ControllerManager.h"

#include <mutex>

namespace Crossroads {

// The manager must outlive this object, whose methods reach the mutex through the bare pointer.
DeviceInfo::DeviceInfo(ControllerManager* manager) : manager_(manager) {}

DeviceInfo::~DeviceInfo() = default;

void DeviceInfo::setCredentials(const std::string& userName, const std::string& password)
{
    if (userName.find_first_of("\r\n") != std::string::npos || password.find_first_of("\r\n") != std::string::npos)
        throw AC2::AC2Exception("Credentials must not contain a line break");
    const std::lock_guard<std::recursive_mutex> guard(manager_->mutex());
    userName_ = userName;
    password_ = password;
}

void DeviceInfo::getCredentials(std::string& userName, std::string& password) const
{
    const std::lock_guard<std::recursive_mutex> guard(manager_->mutex());
    userName = userName_;
    password = password_;
}

} // namespace Crossroads
