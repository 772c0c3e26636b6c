#pragma once

#include "wizard/CurlEasyHandle.h"
#include "wizard/CurlRequestDriver.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class PresetTransferBuffer;
class UnitFileUpload;

// Moves one preset between a slot of the unit (1 to 100, over its FTP store)
// and a file on the computer, as the raw bytes of the preset file. Each
// request of a transfer gives up after the transfer's time-out without
// success (kTimeoutSeconds, 5 seconds, unless one is given).
//
// A transfer runs off the calling thread (CurlRequestDriver): the preset
// screen starts one and looks in every frame whether it has ended, so the
// screen stays live meanwhile. The work at its end (telling the unit to
// reload the slot, writing the file, listing the files again) runs inside
// advance(), on the calling thread. uploadPreset and downloadPreset run a
// whole transfer for callers that may wait.
//
// An upload never leaves the slot's file cut: the preset travels under a
// temporary name and replaces the slot's file only once the unit reports it
// whole (UnitFileUpload). A unit that cannot rename gets the preset stored
// over the slot's file (only while the clean-up record can note it); one that
// then cannot be proven whole is deleted, as a cut preset is worse than none.
// An upload begins by deleting what earlier uploads left under temporary
// names in the presets folder, and before that what an upload ended from
// outside could not delete, on this unit, while it is still that cut copy
// (UnitCleanUpRecord). Every transfer first removes what interrupted writes
// left in the presets folder on the computer
// (AC2::AtomicFileWriter::removeLeftovers).
//
// A download counts only once its length is proven: the size the unit
// announced (SIZE, else the size the folder's listing gives) is the size
// received, or, where the unit gives no size at all, the bytes read as one
// whole preset file (isWholePresetFile). Without that proof it fails, and an
// existing file is never replaced.
// Threads: one thread at a time (the GUI thread in the program).
class PresetTransfer {
public:
    static constexpr int kUnitPort = 21;
    static constexpr long kTimeoutSeconds = 5;
    static const char kUnitCredentials[]; // "user:password" of the unit's file store

    using ReloadPreset = std::function<void(int slot)>;
    using SelectFile = std::function<void(const std::string& name)>;

    // "/presets/Preset_<slot>.preset".
    static std::string remoteFile(int slot);
    // "ftp://" + node + ":21" + the remote file.
    static std::string slotUrl(const std::string& node, int slot);

    // Starts sending the file name in folder to the slot of the unit at node.
    // On success reloadPreset(slot) runs (the screen writes the slot to
    // "ReloadPreset"). On failure the message is "Error uploading <name>"; a
    // temporary copy (folder "PresetsTemp") is removed then, a file of any
    // other folder is left as it is. A file that cannot be read ends the
    // transfer at once.
    static std::unique_ptr<PresetTransfer> startUpload(const std::string& node, int slot, const std::string& name,
                                                       const std::string& folder, ReloadPreset reloadPreset,
                                                       long timeoutSeconds = kTimeoutSeconds);
    // Starts fetching the slot into the file name in "Presets", which is
    // replaced only once the whole preset has arrived. On success
    // reloadFileListAndSelect(name) runs (the screen lists its files again
    // and selects that row). On failure the message is "Error downloading
    // <name>"; a file this download created is removed, one that was there
    // before is kept.
    static std::unique_ptr<PresetTransfer> startDownload(const std::string& node, int slot, const std::string& name,
                                                         SelectFile reloadFileListAndSelect,
                                                         long timeoutSeconds = kTimeoutSeconds);

    // A transfer still running is ended at once, reporting nothing.
    ~PresetTransfer();

    // Ends the transfer from outside (the screen goes, the program ends),
    // reporting nothing: the request under way ends at once, and an upload
    // deletes what it may have left on the unit (a cut copy under the slot's
    // name when the unit refused the rename, the temporary file), waiting for
    // that up to `by` (UnitFileUpload::endThrough); what it cannot delete
    // stays in the clean-up record for the next preset upload to that unit.
    // True once no request runs any more.
    bool endBy(std::chrono::steady_clock::time_point by);
    PresetTransfer(const PresetTransfer&) = delete;
    PresetTransfer& operator=(const PresetTransfer&) = delete;

    // Moves the transfer on without waiting; true once it has ended and the
    // work at its end is done.
    bool advance();
    // Waits up to the given time for the running request (never in a frame).
    void wait(int milliseconds);
    bool succeeded() const { return succeeded_; }
    // The failure's text for the message box; empty after a success.
    const std::string& message() const { return message_; }

    // A whole transfer on the calling thread: true on success, else false with
    // the failure's text in message.
    static bool uploadPreset(const std::string& node, int slot, const std::string& name, const std::string& folder,
                             const ReloadPreset& reloadPreset, std::string& message,
                             long timeoutSeconds = kTimeoutSeconds);
    static bool downloadPreset(const std::string& node, int slot, const std::string& name,
                               const SelectFile& reloadFileListAndSelect, std::string& message,
                               long timeoutSeconds = kTimeoutSeconds);

private:
    enum class Kind { Upload, Download };

    PresetTransfer(Kind kind, std::string node, int slot, std::string name, std::string folder, long timeoutSeconds);
    // A fresh buffer and the local work before the first request; false (the
    // transfer has failed) when that work throws or there is no handle.
    bool prepare(const std::function<void()>& localWork);
    void beginUpload();
    void beginDownload();
    void requestEnded(CURLcode result);
    void downloaded(CURLcode result);
    // The folder's listing, asked for the size the download did not announce.
    void listed(CURLcode result);
    // Writes the preset when it is proven whole (and accept, where set, takes it).
    void save(bool whole, const std::function<bool(const std::string& path)>& accept);
    void finish(bool succeeded);
    static bool runToTheEnd(PresetTransfer& transfer, std::string& message);

    const Kind kind_;
    const std::string node_;
    const int slot_;
    const std::string name_;
    const std::string folder_;
    const long timeoutSeconds_; // of each request
    ReloadPreset reloadPreset_;
    SelectFile selectFile_;
    std::unique_ptr<PresetTransferBuffer> buffer_;
    std::unique_ptr<PresetTransferBuffer> listing_; // of the presets folder, once asked for
    std::unique_ptr<UnitFileUpload> upload_; // reads from buffer_
    CurlRequestDriver requests_;
    CurlEasyHandle handle_; // after requests_: its connections report their end there
    bool existed_ = true;   // a download's file was there before
    bool over_ = false;
    bool succeeded_ = false;
    std::string message_;
};

// libcurl's write function of preset downloads: appends at the cursor. A preset
// larger than the buffer fails the transfer instead of writing past its end.
std::size_t presetWriteCallback(char* source, std::size_t size, std::size_t count, void* buffer);
