/*
 * Moves one preset between a slot and a local file as a series of libcurl requests driven by
 * repeated advance() calls. Starting a transfer does the local work and hands handle_ to
 * requests_; when a request ends, requestEnded either starts another on the same handle or leads
 * to finish. An upload asks UnitFileUpload what comes next, while a download needs one request,
 * plus a folder listing if no size was announced. finish runs the callback or cleans up and sets
 * the message, and over_ keeps later advance() calls from moving the transfer again.
 */
#include "maintenance/PresetTransfer.h"

#include "device/AtomicFileWriter.h"
#include "maintenance/LocalFileStore.h"
#include "maintenance/PresetFile.h"
#include "maintenance/PresetTransferBuffer.h"
#include "wizard/UnitCleanUpRecord.h"
#include "wizard/UnitFileUpload.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>
#include <utility>

const char PresetTransfer::kUnitCredentials[] = "bg5rrd:rigtower!735";

namespace {

const char kPresetsFolderUrl[] = "/presets/";
// How long a synchronous transfer waits for news at a time.
constexpr int kWaitMilliseconds = 100;
constexpr int kSlotCount = 100;

// A removal that fails is not reported: the transfer's own failure is.
void removeQuietly(const std::string& name, const std::string& folder)
{
    try {
        removeFile(name, folder);
    } catch (...) {
    }
}

std::string slotFileName(int slot) { return "Preset_" + std::to_string(slot) + ".preset"; }

bool isSlotFileName(const std::string& name)
{
    // Slots count from 1, so Preset_0.preset does not match; nor does another spelling of a slot,
    // such as Preset_07.preset.
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        if (name == slotFileName(slot))
            return true;
    }
    return false;
}

std::string presetsFolderUrl(const std::string& node)
{
    // The slash that ends kPresetsFolderUrl matters: libcurl then lists the directory instead of
    // fetching a file.
    return "ftp://" + node + ":" + std::to_string(PresetTransfer::kUnitPort) + kPresetsFolderUrl;
}

} // namespace

std::string PresetTransfer::remoteFile(int slot) { return kPresetsFolderUrl + slotFileName(slot); }

std::string PresetTransfer::slotUrl(const std::string& node, int slot)
{
    return "ftp://" + node + ":" + std::to_string(kUnitPort) + remoteFile(slot);
}

PresetTransfer::PresetTransfer(Kind kind, std::string node, int slot, std::string name, std::string folder,
                               long timeoutSeconds)
    : kind_(kind), node_(std::move(node)), slot_(slot), name_(std::move(name)), folder_(std::move(folder)),
      timeoutSeconds_(timeoutSeconds)
{
}

PresetTransfer::~PresetTransfer()
{
    // Nothing waits on a silent unit: the request ends, the connections close
    // without a farewell.
    requests_.stop();
    requests_.cutConnections();
}

bool PresetTransfer::endBy(std::chrono::steady_clock::time_point by)
{
    if (over_)
        return true;
    // Set before the request is stopped, so a later advance() returns true without reaching
    // finish: no callback runs and no message is set.
    over_ = true;
    succeeded_ = false;
    if (upload_)
        return upload_->endThrough(requests_, handle_.get(), by);
    // A deadline 250 ms ahead allows about 250 ms; one already past gives a negative rest, which
    // becomes 0.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(by - std::chrono::steady_clock::now());
    return requests_.stopWithin(std::max(std::chrono::milliseconds(0), left));
}

std::unique_ptr<PresetTransfer> PresetTransfer::startUpload(const std::string& node, int slot, const std::string& name,
                                                            const std::string& folder, ReloadPreset reloadPreset,
                                                            long timeoutSeconds)
{
    std::unique_ptr<PresetTransfer> transfer(
        new PresetTransfer(Kind::Upload, node, slot, name, folder, timeoutSeconds));
    transfer->reloadPreset_ = std::move(reloadPreset);
    // May end the transfer at once, for example on an unreadable file. The caller still gets the
    // object and learns of it through advance() and message().
    transfer->beginUpload();
    return transfer;
}

std::unique_ptr<PresetTransfer> PresetTransfer::startDownload(const std::string& node, int slot,
                                                              const std::string& name, SelectFile reloadFileListAndSelect,
                                                              long timeoutSeconds)
{
    std::unique_ptr<PresetTransfer> transfer(
        new PresetTransfer(Kind::Download, node, slot, name, presetsFolder, timeoutSeconds));
    transfer->selectFile_ = std::move(reloadFileListAndSelect);
    transfer->beginDownload();
    return transfer;
}

bool PresetTransfer::prepare(const std::function<void()>& localWork)
{
    // What interrupted writes left in the presets folder (a program ended
    // mid-download, mid-copy or mid-rename) goes; a write under way holds
    // its file's lock and keeps it.
    AC2::AtomicFileWriter::removeLeftovers(writablePath() + presetsFolder, [](const std::string&) { return true; });
    try {
        buffer_ = std::make_unique<PresetTransferBuffer>();
        localWork();
    } catch (const std::exception&) {
        finish(false);
        return false;
    }
    if (handle_.get() == nullptr) {
        finish(false);
        return false;
    }
    return true;
}

void PresetTransfer::beginUpload()
{
    if (!prepare([this] { readFile(name_, *buffer_, folder_); }))
        return;
    CURL* const handle = handle_.get();
    UnitFileUpload::Target target;
    target.folderUrl = presetsFolderUrl(node_);
    target.name = slotFileName(slot_);
    target.port = kUnitPort;
    target.credentials = kUnitCredentials;
    target.requestTimeoutSeconds = timeoutSeconds_;
    // What an earlier upload into any slot left under a temporary name goes
    // first.
    target.leftoverOf = isSlotFileName;
    target.recordPath = UnitCleanUpRecord::in(writablePath()).path();
    target.unit = UnitCleanUpRecord::unitAt(node_);
    upload_ = std::make_unique<UnitFileUpload>(std::move(target), buffer_->data.data(),
                                               static_cast<std::size_t>(buffer_->count));
    // upload_ gets the handle before requests_ runs it, and requestEnded keeps that order for
    // later steps. buffer_ must stay unchanged until finish drops upload_.
    upload_->start(handle);
    if (!requests_.start(handle))
        finish(false);
}

void PresetTransfer::beginDownload()
{
    // existed_ starts as true, so if this check throws, finish deletes no file that may have been
    // there before. The name is sanitised as in finish, so both mean the same file.
    if (!prepare([this] { existed_ = fileExists(sanitiseName(name_), presetsFolder); }))
        return;
    CURL* const handle = handle_.get();
    CurlEasyHandle::prepareUnitRequest(handle, slotUrl(node_, slot_), kUnitPort, kUnitCredentials);
    // Limits the whole request, not just a silent spell: with 5, a download still receiving data
    // is ended after 5 seconds.
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, timeoutSeconds_);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, presetWriteCallback);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, buffer_.get());
    if (!requests_.start(handle))
        finish(false);
}

bool PresetTransfer::advance()
{
    if (over_)
        return true;
    CURLcode result = CURLE_FAILED_INIT;
    if (!requests_.advance(result))
        return false;
    requestEnded(result);
    // Still false when requestEnded has started a further request, such as an upload's next step
    // or the folder listing.
    return over_;
}

void PresetTransfer::wait(int milliseconds) { requests_.wait(milliseconds); }

void PresetTransfer::requestEnded(CURLcode result)
{
    if (kind_ == Kind::Download) {
        // listing_ doubles as the stage marker: null while the preset itself is travelling, set
        // once the listing has been asked for.
        if (listing_)
            listed(result);
        else
            downloaded(result);
        return;
    }
    switch (upload_->requestEnded(handle_.get(), result)) {
    case UnitFileUpload::Outcome::Running:
        if (!requests_.start(handle_.get()))
            finish(false);
        return;
    case UnitFileUpload::Outcome::Succeeded:
        finish(true);
        return;
    case UnitFileUpload::Outcome::Failed:
        finish(false);
        return;
    }
}

void PresetTransfer::downloaded(CURLcode result)
{
    if (result != CURLE_OK) {
        finish(false);
        return;
    }
    // The size the unit announced (SIZE) must be the size received.
    curl_off_t announced = -1;
    // libcurl gives -1 for an unknown size, while 0 is a real one, hence the test for >= 0. With
    // 5120 announced, 5120 received bytes are saved and 4096 fail the transfer.
    curl_easy_getinfo(handle_.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (announced >= 0) {
        save(announced == buffer_->count, {});
        return;
    }
    // None announced: the folder's listing may give it.
    listing_ = std::make_unique<PresetTransferBuffer>();
    CURL* const handle = handle_.get();
    // Must clear the options but keep the handle itself, because the pointer taken before is used
    // again below. buffer_ is left alone, as it holds the preset still waiting for its proof.
    handle_.reset();
    CurlEasyHandle::prepareUnitRequest(handle, presetsFolderUrl(node_), kUnitPort, kUnitCredentials);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, timeoutSeconds_);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, presetWriteCallback);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, listing_.get());
    if (!requests_.start(handle))
        finish(false);
}

void PresetTransfer::listed(CURLcode result)
{
    const std::string listing(reinterpret_cast<const char*>(listing_->data.data()),
                              static_cast<std::size_t>(listing_->count));
    // A failed listing request counts like a listing without the file: both give no size and lead
    // to the whole-file check below. A size that is found but differs fails without that check.
    const std::optional<std::uint64_t> size =
        result == CURLE_OK ? UnitFileUpload::sizeInListing(listing, slotFileName(slot_)) : std::nullopt;
    if (size) {
        save(*size == static_cast<std::uint64_t>(buffer_->count), {});
        return;
    }
    // No size from the unit at all: only a preset that reads whole, to its
    // last entry, is taken.
    save(true, isWholePresetFile);
}

void PresetTransfer::save(bool whole, const std::function<bool(const std::string& path)>& accept)
{
    if (!whole) {
        finish(false);
        return;
    }
    try {
        // Only an exception from writeFile counts as a failure here. An empty accept means the
        // length has already been proven.
        writeFile(name_, *buffer_, presetsFolder, accept);
    } catch (const std::exception&) {
        finish(false);
        return;
    }
    finish(true);
}

void PresetTransfer::finish(bool succeeded)
{
    // Set before the callbacks run, so an advance() made from inside one returns at once.
    over_ = true;
    succeeded_ = succeeded;
    upload_.reset();
    try {
        if (succeeded && kind_ == Kind::Upload && reloadPreset_)
            reloadPreset_(slot_);
        if (succeeded && kind_ == Kind::Download && selectFile_)
            selectFile_(name_);
    } catch (const std::exception&) {
        // A callback that throws turns the success into a failure, and the clean-up below follows.
        // If selectFile_ throws after a new file was saved, existed_ is false and that file is
        // removed again.
        succeeded_ = false;
    }
    if (succeeded_)
        return;
    if (kind_ == Kind::Upload) {
        // Only the copy made for the transfer goes; the user's own file stays.
        if (folder_ == presetsTempFolder)
            removeQuietly(name_, folder_);
        message_ = "Error uploading " + name_;
    } else {
        if (!existed_)
            removeQuietly(sanitiseName(name_), presetsFolder);
        message_ = "Error downloading " + name_;
    }
}

bool PresetTransfer::runToTheEnd(PresetTransfer& transfer, std::string& message)
{
    // advance() comes first, so a transfer that already ended while starting returns without a
    // wait.
    while (!transfer.advance())
        transfer.wait(kWaitMilliseconds);
    message = transfer.message();
    return transfer.succeeded();
}

bool PresetTransfer::uploadPreset(const std::string& node, int slot, const std::string& name,
                                  const std::string& folder, const ReloadPreset& reloadPreset, std::string& message,
                                  long timeoutSeconds)
{
    return runToTheEnd(*startUpload(node, slot, name, folder, reloadPreset, timeoutSeconds), message);
}

bool PresetTransfer::downloadPreset(const std::string& node, int slot, const std::string& name,
                                    const SelectFile& reloadFileListAndSelect, std::string& message,
                                    long timeoutSeconds)
{
    return runToTheEnd(*startDownload(node, slot, name, reloadFileListAndSelect, timeoutSeconds), message);
}

std::size_t presetWriteCallback(char* source, std::size_t size, std::size_t count, void* buffer)
{
    PresetTransferBuffer& transfer = *static_cast<PresetTransferBuffer*>(buffer);
    const std::size_t n = size * count;
    // cursor never passes the array's size, so the subtraction cannot wrap. With 99000 of 100000
    // bytes filled, a chunk of 1000 still fits and one of 1001 is refused.
    if (n > transfer.data.size() - transfer.cursor)
        return 0; // anything but n fails the transfer
    std::memcpy(transfer.data.data() + transfer.cursor, source, n);
    transfer.cursor += n;
    // Grows in step with cursor, so after a download it is the number of bytes received, which the
    // size checks compare. It stays within 100000, so the cast loses nothing.
    transfer.count += static_cast<std::int32_t>(n);
    return n;
}
