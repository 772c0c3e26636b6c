#include "maintenance/PresetTransfer.h"

#include "maintenance/LocalFileStore.h"
#include "maintenance/PresetTransferBuffer.h"
#include "wizard/CurlEasyHandle.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>

const char PresetTransfer::kUnitCredentials[] = "bg5rrd:rigtower!735";

namespace {

void setSlotOptions(CURL* handle, const std::string& url)
{
    CurlEasyHandle::prepareUnitRequest(handle, url, PresetTransfer::kUnitPort, PresetTransfer::kUnitCredentials);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, PresetTransfer::kTimeoutSeconds);
}

// A removal that fails is not reported: the transfer's own failure is.
void removeQuietly(const std::string& name, const std::string& folder)
{
    try {
        removeFile(name, folder);
    } catch (...) {
    }
}

} // namespace

std::string PresetTransfer::remoteFile(int slot) { return "/presets/Preset_" + std::to_string(slot) + ".preset"; }

std::string PresetTransfer::slotUrl(const std::string& node, int slot)
{
    return "ftp://" + node + ":" + std::to_string(kUnitPort) + remoteFile(slot);
}

bool PresetTransfer::uploadPreset(const std::string& node, int slot, const std::string& name,
                                  const std::string& folder, const std::function<void(int)>& reloadPreset,
                                  std::string& message)
{
    bool uploaded = false;
    try {
        const auto buffer = std::make_unique<PresetTransferBuffer>();
        readFile(name, *buffer, folder);
        CurlEasyHandle handle;
        if (handle) {
            CURL* const curl = handle.get();
            setSlotOptions(curl, slotUrl(node, slot));
            curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(curl, CURLOPT_READFUNCTION, presetReadCallback);
            curl_easy_setopt(curl, CURLOPT_READDATA, buffer.get());
            if (curl_easy_perform(curl) == CURLE_OK) {
                if (reloadPreset)
                    reloadPreset(slot);
                uploaded = true;
            }
        }
    } catch (const std::exception&) {
        uploaded = false;
    }
    if (!uploaded) {
        // Only the copy made for the transfer goes; the user's own file stays.
        if (folder == presetsTempFolder)
            removeQuietly(name, folder);
        message = "Error uploading " + name;
    }
    return uploaded;
}

bool PresetTransfer::downloadPreset(const std::string& node, int slot, const std::string& name,
                                    const std::function<void(const std::string&)>& reloadFileListAndSelect,
                                    std::string& message)
{
    bool existed = true;
    bool downloaded = false;
    try {
        existed = fileExists(sanitiseName(name), presetsFolder);
        const auto buffer = std::make_unique<PresetTransferBuffer>();
        CurlEasyHandle handle;
        if (handle) {
            CURL* const curl = handle.get();
            setSlotOptions(curl, slotUrl(node, slot));
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, presetWriteCallback);
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, buffer.get());
            if (curl_easy_perform(curl) == CURLE_OK) {
                writeFile(name, *buffer, presetsFolder);
                if (reloadFileListAndSelect)
                    reloadFileListAndSelect(name);
                downloaded = true;
            }
        }
    } catch (const std::exception&) {
        downloaded = false;
    }
    if (!downloaded) {
        if (!existed)
            removeQuietly(sanitiseName(name), presetsFolder);
        message = "Error downloading " + name;
    }
    return downloaded;
}

std::size_t presetReadCallback(char* destination, std::size_t size, std::size_t count, void* buffer)
{
    PresetTransferBuffer& transfer = *static_cast<PresetTransferBuffer*>(buffer);
    const std::size_t remaining = transfer.remaining > 0 ? static_cast<std::size_t>(transfer.remaining) : 0;
    const std::size_t n = std::min(remaining, size * count);
    std::memcpy(destination, transfer.data.data() + transfer.cursor, n);
    transfer.cursor += n;
    transfer.remaining -= static_cast<std::int32_t>(n);
    return n;
}

std::size_t presetWriteCallback(char* source, std::size_t size, std::size_t count, void* buffer)
{
    PresetTransferBuffer& transfer = *static_cast<PresetTransferBuffer*>(buffer);
    const std::size_t n = size * count;
    if (n > transfer.data.size() - transfer.cursor)
        return 0; // anything but n fails the transfer
    std::memcpy(transfer.data.data() + transfer.cursor, source, n);
    transfer.cursor += n;
    transfer.count += static_cast<std::int32_t>(n);
    return n;
}
