/*
 * Implements a device row compared by its content, and one process-wide record of the current
 * device. setCurrentDevice assigns the record and the readers return copies, all under one mutex,
 * so no reference to it leaves this file. Before the first setCurrentDevice the readers see a
 * default-made record.
 */
#include "widgets/DeviceDefinition.h"

#include <mutex>
#include <utility>

DeviceDefinition::DeviceDefinition(int kind, std::string instanceName, std::string address,
                                   std::string macAddress, std::string softwareVersion)
    : kind(kind),
      instanceName(std::move(instanceName)),
      address(std::move(address)),
      macAddress(std::move(macAddress)),
      softwareVersion(std::move(softwareVersion))
{
}

DeviceDefinition& DeviceDefinition::operator=(const DeviceDefinition& other)
{
    // A hand-written assignment does not run the base's by itself. This call queues the redraw and
    // leaves `selected` and `marked` alone, so a selected row given new content stays selected.
    DefinitionBase::operator=(other);
    kind = other.kind;
    instanceName = other.instanceName;
    address = other.address;
    macAddress = other.macAddress;
    softwareVersion = other.softwareVersion;
    return *this;
}

void DeviceDefinition::clear()
{
    DefinitionBase::clear();
    kind = kNone;
    instanceName.clear();
    address.clear();
    macAddress.clear();
    softwareVersion.clear();
}

bool DeviceDefinition::operator==(const DeviceDefinition& other) const
{
    // The flags are left out: a selected row equals an unselected one with the same content.
    return kind == other.kind && instanceName == other.instanceName && address == other.address
        && macAddress == other.macAddress && softwareVersion == other.softwareVersion;
}

namespace {

// A login may overwrite the record while a firmware worker reads it.
std::mutex& currentDeviceMutex()
{
    static std::mutex mutex;
    return mutex;
}

DeviceDefinition& currentDeviceRecord()
{
    // Built on the first call; callers hold currentDeviceMutex for as long as they use the
    // reference.
    static DeviceDefinition record;
    return record;
}

} // namespace

void setCurrentDevice(const DeviceDefinition& definition)
{
    const std::lock_guard<std::mutex> lock(currentDeviceMutex());
    currentDeviceRecord() = definition;
}

DeviceDefinition currentDevice()
{
    const std::lock_guard<std::mutex> lock(currentDeviceMutex());
    return currentDeviceRecord();
}

std::string currentNodePath()
{
    // Each reader locks on its own, so a login between two calls can pair one device's address
    // with another's name; currentDevice returns fields that belong together.
    const std::lock_guard<std::mutex> lock(currentDeviceMutex());
    return currentDeviceRecord().address;
}

std::string currentDeviceName()
{
    const std::lock_guard<std::mutex> lock(currentDeviceMutex());
    return currentDeviceRecord().instanceName;
}

std::string currentFirmwareVersionText()
{
    const std::lock_guard<std::mutex> lock(currentDeviceMutex());
    return currentDeviceRecord().softwareVersion;
}
