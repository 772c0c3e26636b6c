#pragma once

#include <cstddef>
#include <functional>
#include <string>

// Moves one preset between a slot of the unit (1 to 100, over its FTP store) and
// a file on the computer, as the raw bytes of the preset file. Synchronous, on
// the main thread; each transfer gives up after 5 seconds without success.
//
// The preset screen calls these. Its message box and its binding to the unit's
// "ReloadPreset" value come later with the screen, so a failure comes back as
// the return value with the message text, and the step after a success is
// handed in.
class PresetTransfer {
public:
    static constexpr int kUnitPort = 21;
    static constexpr long kTimeoutSeconds = 5;
    static const char kUnitCredentials[]; // "user:password" of the unit's file store

    // "/presets/Preset_<slot>.preset".
    static std::string remoteFile(int slot);
    // "ftp://" + node + ":21" + the remote file.
    static std::string slotUrl(const std::string& node, int slot);

    // Sends the file name in folder to the slot of the unit at node. On success
    // runs reloadPreset(slot) (the screen writes the slot to "ReloadPreset") and
    // returns true. On failure returns false with "Error uploading <name>" in
    // message; a temporary copy (folder "PresetsTemp") is removed then, a file of
    // any other folder is left as it is.
    static bool uploadPreset(const std::string& node, int slot, const std::string& name, const std::string& folder,
                             const std::function<void(int)>& reloadPreset, std::string& message);

    // Fetches the slot into the file name in "Presets", replacing it only when
    // the whole preset has arrived. On success runs reloadFileListAndSelect(name)
    // (the screen lists its files again and selects that row) and returns true.
    // On failure returns false with "Error downloading <name>" in message; a file
    // this download created is removed, one that was there before is kept.
    static bool downloadPreset(const std::string& node, int slot, const std::string& name,
                               const std::function<void(const std::string&)>& reloadFileListAndSelect,
                               std::string& message);
};

// libcurl's read function of preset uploads (the PresetTransferBuffer is its
// user pointer): hands out the bytes still to send; 0 at the end.
std::size_t presetReadCallback(char* destination, std::size_t size, std::size_t count, void* buffer);
// libcurl's write function of preset downloads: appends at the cursor. A preset
// larger than the buffer fails the transfer instead of writing past its end.
std::size_t presetWriteCallback(char* source, std::size_t size, std::size_t count, void* buffer);
