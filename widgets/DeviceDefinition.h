#pragma once

// One unit as the discovery screen lists it, and the process-wide record of
// the unit the user is logged in to. The current unit's address is the node
// of every state-variable path the program builds.
//
// Threads: the discovery screen writes the current unit on the main thread;
// the firmware service's workers read it too, so the accessors copy under a
// lock and every reader gets a text of its own.

#include "widgets/DefinitionBase.h"

#include <string>

class DeviceDefinition : public DefinitionBase {
public:
    // kind: -1 none, 0 found by discovery, 1 entered by hand.
    static constexpr int kNone = -1;
    static constexpr int kDiscovered = 0;
    static constexpr int kEnteredByHand = 1;
    // Every record made by this program carries this MAC text.
    static constexpr const char* kNoMac = "00:00:00:00:00:00";

    DeviceDefinition() = default;
    DeviceDefinition(int kind, std::string instanceName, std::string address, std::string macAddress,
                     std::string softwareVersion);
    // Copies the three row flags too.
    DeviceDefinition(const DeviceDefinition&) = default;
    // Queues the row for redrawing, copies kind and texts, keeps the target's
    // selected and marked flags.
    DeviceDefinition& operator=(const DeviceDefinition& other);

    // Flags false, kind -1, texts empty.
    void clear() override;

    // Kind and the four texts; the row flags take no part.
    bool operator==(const DeviceDefinition& other) const;
    bool operator!=(const DeviceDefinition& other) const { return !(*this == other); }
    bool sameAddress(const DeviceDefinition& other) const { return address == other.address; }

    int kind = kNone;
    std::string instanceName;
    // Dotted IPv4 address without leading backslashes.
    std::string address;
    std::string macAddress;
    std::string softwareVersion;
};

// Makes `definition` the current unit (assignment as above).
void setCurrentDevice(const DeviceDefinition& definition);
// A copy of the current unit record.
DeviceDefinition currentDevice();
// Copies of the current unit's address (empty before the first login),
// instance name and software version.
std::string currentNodePath();
std::string currentDeviceName();
std::string currentFirmwareVersionText();
