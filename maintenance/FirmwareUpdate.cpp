#include "maintenance/FirmwareUpdate.h"

#include "device/AtomicFileWriter.h"
#include "framework/CCFileUtils.h"
#include "wizard/CurlEasyHandle.h"
#include "wizard/CurlPerformer.h"
#include "wizard/LibraryFolders.h"
#include "wizard/NetworkSettings.h"
#include "wizard/UnitCleanUpRecord.h"
#include "wizard/UnitFileUpload.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char kDescriptorContainer[] = "tl-kx9-update";
const char kVendorName[] = "ktz";
const char kProductName[] = "KX9 Firmware";

// Runs an action when the worker's function ends, however it ends.
class AtExit {
public:
    explicit AtExit(std::function<void()> action) : action_(std::move(action)) {}
    ~AtExit()
    {
        try {
            action_();
        } catch (...) {
            // Nothing may leave a worker's exit action.
        }
    }
    AtExit(const AtExit&) = delete;
    AtExit& operator=(const AtExit&) = delete;

private:
    std::function<void()> action_;
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// An address as it may be printed: a user name and password in it are left out.
std::string printable(const std::string& url)
{
    const std::size_t scheme = url.find("://");
    const std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    const std::size_t end = std::min(url.find_first_of("/?#", start), url.size());
    const std::size_t at = url.rfind('@', end - 1);
    if (at == std::string::npos || at < start || end == start)
        return url;
    return url.substr(0, start) + "***" + url.substr(at);
}

// Per-chunk progress never claims the end: only the phase's success reports 100.
int percentOnTheWay(curl_off_t done, curl_off_t total)
{
    const double percent = static_cast<double>(done) * 100.0 / static_cast<double>(total);
    return static_cast<int>(std::min(percent, 99.0));
}

} // namespace

const char FirmwareUpdate::kUnitCredentials[] = "bg5rrd:rigtower!735";
const char FirmwareUpdate::kUnitImageName[] = "updKX9Tar";
const char FirmwareUpdate::kImageFileName[] = "updKx9Tar";
const char FirmwareUpdate::kDescriptorFileName[] = "update.xml";

// One phase's transfer: what the libcurl callbacks of a worker work on. The file
// being received replaces the stored one only once the transfer has succeeded.
struct FirmwareUpdate::Transfer {
    FirmwareUpdate* service = nullptr;
    int phase = 0;
    std::int64_t uploadSize = 0;
    std::string path;
    std::uint64_t maxBytes = 0;                  // what may be received at most
    std::uint64_t received = 0;
    std::unique_ptr<AC2::AtomicFileWriter> file; // opened with the first chunk
    // An upload's: the unit and the login it serves, whether the last byte
    // of the store under way has left, and the hold on the unit's link while
    // its verdict is awaited.
    std::string node;
    std::uint64_t login = 0;
    bool lastByteLeft = false;
    std::shared_ptr<void> busyHold;
    // The service's count of cancels when the phase started.
    unsigned cancelsAtStart = 0;

    // A cancel came since the phase started; never for an upload.
    bool cancelled() const { return phase != kPhaseUpload && service->cancels_.load() != cancelsAtStart; }
};

FirmwareUpdate& FirmwareUpdate::instance()
{
    // Deliberately leaked: detached workers may still use the service while the
    // process exits, so it must outlive static destruction.
    static FirmwareUpdate* const service = new FirmwareUpdate();
    return *service;
}

FirmwareUpdate::FirmwareUpdate() : cloudHost_(LibraryFolders::kDefaultCloudHost) {}

FirmwareUpdate::~FirmwareUpdate()
{
    // Never reached in the program (the service is never destroyed); a worker
    // that would not end is let go rather than end the process.
    stopWorkers(std::chrono::seconds(5));
    for (Worker& worker : workers_)
        worker.thread.detach();
}

void FirmwareUpdate::addListener(FirmwareUpdateListener* listener)
{
    const std::lock_guard<std::recursive_mutex> lock(listenersMutex_);
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void FirmwareUpdate::removeListener(FirmwareUpdateListener* listener)
{
    // Taking the lock waits for a call in flight on a worker.
    const std::lock_guard<std::recursive_mutex> lock(listenersMutex_);
    const auto found = std::find(listeners_.begin(), listeners_.end(), listener);
    if (found != listeners_.end())
        listeners_.erase(found);
}

void FirmwareUpdate::startPhase(int phase)
{
    phase_.store(phase);
    imageBeingChecked_.store(false);
    if (phase < kPhaseCheck || phase > kPhaseUpload)
        return;
    if (phase == kPhaseCheck || phase == kPhaseCheckAfterLogin)
        setImageUrl(std::string());
    // An earlier worker that still runs is not waited for here, but it stays
    // in the list, so that it is joined before the program ends.
    joinEndedWorkers();
    auto done = std::make_shared<std::atomic<bool>>(false);
    const unsigned cancelsAtStart = cancels_.load();
    std::thread thread([this, phase, done, cancelsAtStart] {
        try {
            runPhase(phase, cancelsAtStart);
        } catch (const std::exception& error) {
            // A phase that breaks off still ends with its final report.
            std::fprintf(stderr, "Firmware update: %s\n", error.what());
            try {
                notifyNetworkError(error.what());
            } catch (...) {
            }
        }
        const std::lock_guard<std::mutex> lock(endedMutex_);
        done->store(true);
        ended_.notify_all();
    });
    workers_.push_back(Worker{std::move(thread), std::move(done), phase});
}

void FirmwareUpdate::joinWorker()
{
    if (!workers_.empty()) {
        workers_.back().thread.join();
        workers_.pop_back();
    }
}

bool FirmwareUpdate::joinWorkerIfFinished()
{
    if (workers_.empty())
        return true;
    if (!workers_.back().done->load())
        return false;
    workers_.back().thread.join(); // it has left its function: only the thread's exit remains
    workers_.pop_back();
    return true;
}

bool FirmwareUpdate::idle()
{
    joinEndedWorkers();
    return workers_.empty();
}

std::size_t FirmwareUpdate::runningWorkers() const
{
    return static_cast<std::size_t>(
        std::count_if(workers_.begin(), workers_.end(), [](const Worker& worker) { return !worker.done->load(); }));
}

bool FirmwareUpdate::onlyChecksRunning() const
{
    return std::all_of(workers_.begin(), workers_.end(), [](const Worker& worker) {
        return worker.done->load() || worker.phase == kPhaseCheck || worker.phase == kPhaseCheckAfterLogin;
    });
}

void FirmwareUpdate::joinEndedWorkers()
{
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}

bool FirmwareUpdate::stopWorkers(std::chrono::milliseconds bound)
{
    if (workers_.empty())
        return true;
    // An upload's clean-up ends early enough for its worker to end within the bound.
    const auto margin = std::min<std::chrono::milliseconds>(bound / 4, std::chrono::milliseconds(250));
    cleanUpBy_.store((std::chrono::steady_clock::now() + bound - margin).time_since_epoch().count());
    stopping_.store(true);
    {
        std::unique_lock<std::mutex> lock(endedMutex_);
        ended_.wait_for(lock, bound, [this] {
            return std::all_of(workers_.begin(), workers_.end(),
                               [](const Worker& worker) { return worker.done->load(); });
        });
    }
    joinEndedWorkers();
    if (!workers_.empty()) {
        std::fprintf(stderr, "Firmware update: %zu worker(s) still running after %lld ms\n", workers_.size(),
                     static_cast<long long>(bound.count()));
        return false;
    }
    stopping_.store(false);
    return true;
}

std::chrono::steady_clock::time_point FirmwareUpdate::cleanUpBy() const
{
    return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(cleanUpBy_.load()));
}

std::string FirmwareUpdate::failure() const
{
    const std::lock_guard<std::mutex> lock(stateMutex_);
    return failure_;
}

std::string FirmwareUpdate::imageUrl() const
{
    const std::lock_guard<std::mutex> lock(stateMutex_);
    return imageUrl_;
}

void FirmwareUpdate::setImageUrl(std::string url)
{
    const std::lock_guard<std::mutex> lock(stateMutex_);
    imageUrl_ = std::move(url);
}

void FirmwareUpdate::setShellHooks(ShellHooks hooks)
{
    const std::lock_guard<std::mutex> lock(stateMutex_);
    hooks_ = std::move(hooks);
}

FirmwareUpdate::ShellHooks FirmwareUpdate::shellHooks() const
{
    const std::lock_guard<std::mutex> lock(stateMutex_);
    return hooks_;
}

void FirmwareUpdate::setSizeCaps(const SizeCaps& caps)
{
    const std::lock_guard<std::mutex> lock(stateMutex_);
    sizeCaps_ = caps;
}

FirmwareUpdate::SizeCaps FirmwareUpdate::sizeCaps() const
{
    const std::lock_guard<std::mutex> lock(stateMutex_);
    return sizeCaps_;
}

void FirmwareUpdate::setVerdictSeconds(long seconds)
{
    const std::lock_guard<std::mutex> lock(stateMutex_);
    verdictSeconds_ = seconds;
}

long FirmwareUpdate::verdictSeconds() const
{
    const std::lock_guard<std::mutex> lock(stateMutex_);
    return verdictSeconds_;
}

void FirmwareUpdate::setCommittedImage(std::optional<CommittedImage> image)
{
    const std::lock_guard<std::mutex> lock(stateMutex_);
    committedImage_ = std::move(image);
}

std::optional<FirmwareUpdate::CommittedImage> FirmwareUpdate::committedImage() const
{
    const std::lock_guard<std::mutex> lock(stateMutex_);
    return committedImage_;
}

void FirmwareUpdate::setCloudHost(std::string hostAndPort)
{
    const std::lock_guard<std::mutex> lock(stateMutex_);
    cloudHost_ = std::move(hostAndPort);
}

std::string FirmwareUpdate::cloudHost() const
{
    const std::lock_guard<std::mutex> lock(stateMutex_);
    return cloudHost_;
}

std::string FirmwareUpdate::updateXmlPath()
{
    return cocos2d::CCFileUtils::sharedFileUtils()->getWritablePath() + kDescriptorFileName;
}

std::string FirmwareUpdate::imagePath()
{
    return cocos2d::CCFileUtils::sharedFileUtils()->getWritablePath() + kImageFileName;
}

// ---- the descriptor ----

FirmwareVersion FirmwareUpdate::parseUpdateXml(const std::string& path)
{
    namespace pt = boost::property_tree;
    pt::ptree tree;
    pt::read_xml(path, tree);

    FirmwareVersion latest;
    const pt::ptree& config = tree.get_child("xml.config");
    // The entry named "ktz", else the last one; each entry up to it must be named.
    const pt::ptree* vendor = nullptr;
    for (const auto& child : config) {
        vendor = &child.second;
        if (child.second.get<std::string>("<xmlattr>.Name") == kVendorName)
            break;
    }
    if (vendor == nullptr)
        return latest;

    const pt::ptree* product = nullptr;
    for (const auto& child : *vendor) {
        if (child.first != "Product")
            continue;
        const auto name = child.second.get_optional<std::string>("<xmlattr>.Name");
        if (name && *name == kProductName) {
            product = &child.second;
            break;
        }
    }
    if (product == nullptr)
        return latest;

    for (const auto& child : *product) {
        if (child.first != "Revision")
            continue;
        const auto version = child.second.get_optional<std::string>("<xmlattr>.Version");
        if (!version)
            continue;
        const FirmwareVersion release(*version);
        const auto imageUrl = child.second.get_optional<std::string>("<xmlattr>.ImageUrl");
        if (imageUrl)
            std::printf("%s\n", printable(*imageUrl).c_str());
        // A release without an image cannot be installed, so it is never
        // offered; the address goes with the numbers, so the image offered is
        // that of the newest release that has one, whatever their order.
        if (!imageUrl || imageUrl->empty())
            continue;
        if (latest.isOlderThan(release)) {
            latest.numbers = release.numbers;
            latest.imageUrl = *imageUrl;
        } else if (release.sameNumbers(latest)) {
            latest.imageUrl = *imageUrl;
        }
    }
    return latest;
}

// ---- workers ----

void FirmwareUpdate::cancelTransfers() { cancels_.fetch_add(1); }

void FirmwareUpdate::runPhase(int phase, unsigned cancelsAtStart)
{
    if (phase == kPhaseUpload)
        runUpload();
    else
        runCheckOrDownload(phase, cancelsAtStart);
}

void FirmwareUpdate::runCheckOrDownload(int phase, unsigned cancelsAtStart)
{
    const AtExit exit([] { std::printf("============ Thread Exit in Firmware Update ============\n"); });
    if (phase == kPhaseDownload)
        setCommittedImage(std::nullopt); // whatever happens, the older image is not sent
    CurlEasyHandle handle;
    if (!handle) {
        std::fprintf(stderr, "Firmware update: no transfer can be made\n");
        notifyNetworkError("no transfer can be made");
        return;
    }
    Transfer transfer;
    transfer.service = this;
    transfer.phase = phase;
    transfer.cancelsAtStart = cancelsAtStart;
    const SizeCaps caps = sizeCaps();
    transfer.maxBytes = phase == kPhaseDownload ? caps.imageBytes : caps.descriptorBytes;
    if (phase == kPhaseDownload)
        runDownload(std::move(handle), transfer);
    else
        runCheck(std::move(handle), transfer);
}

void FirmwareUpdate::runCheck(CurlEasyHandle handle, Transfer& transfer)
{
    std::printf("\nVERSION CHECK PHASE STARTS \n");
    const std::string url = "http://" + cloudHost() + "/" +
                            NetworkSettings::cloudContainer(kDescriptorContainer,
                                                            NetworkSettings::instance().values().TestMode) +
                            "/" + kDescriptorFileName;
    transfer.path = updateXmlPath();
    // A descriptor that cannot be read does not replace the stored one.
    FirmwareVersion latest;
    const auto readDescriptor = [&latest](const std::string& received) {
        try {
            latest = parseUpdateXml(received);
            return true;
        } catch (const std::exception& error) {
            std::printf("XML Error: %s\n", error.what());
            return false;
        }
    };
    const std::string fault = fetch(std::move(handle), transfer, url, curlWriterVersionCheck, readDescriptor);
    if (!fault.empty()) {
        notifyNetworkError(fault);
        std::printf("\nPHASE END \n");
        return;
    }
    try {
        const ShellHooks hooks = shellHooks();
        const FirmwareVersion unit(hooks.currentFirmwareVersionText ? hooks.currentFirmwareVersionText()
                                                                    : std::string());
        const bool available = unit.isOlderThan(latest);
        if (available)
            setImageUrl(latest.imageUrl);
        notifyUpdateNeeded(available, imageUrl());
    } catch (const std::exception& error) {
        std::printf("XML Error: %s\n", error.what());
        notifyNetworkError("the firmware list cannot be read");
    }
    std::printf("\nPHASE END \n");
}

void FirmwareUpdate::runDownload(CurlEasyHandle handle, Transfer& transfer)
{
    std::printf("\nDOWNLOAD PHASE STARTS \n");
    const std::string url = imageUrl();
    if (url.empty()) {
        // Waiting for a report that never comes would hold the screen for good.
        std::fprintf(stderr, "Firmware update: no image address to download from\n");
        notifyNetworkError("no firmware image is known to download");
        std::printf("\nPHASE END \n");
        return;
    }
    transfer.path = imagePath();
    const std::string fault = fetch(std::move(handle), transfer, url, curlWriterDownload);
    if (!fault.empty()) {
        notifyNetworkError(fault);
        std::printf("\nPHASE END \n");
        return;
    }
    // Every byte received went into the file that is now the image.
    std::printf("Size of %s = %ju\n", transfer.path.c_str(), static_cast<std::uintmax_t>(transfer.received));
    setCommittedImage(CommittedImage{transfer.path, transfer.received});
    // The end of a download shows as the report 100, also when the store
    // announced no length (chunks) and so no progress was reported on the way.
    notifyProgress(100);
    std::printf("\nPHASE END \n");
}

std::string FirmwareUpdate::fetch(CurlEasyHandle handle, Transfer& transfer, const std::string& url,
                                  WriteFunction writer, const ContentCheck& check)
{
    // What a download cut off by the end of the program left behind (up to
    // the size cap) goes before the next one starts.
    AC2::AtomicFileWriter::removeLeftoversOf(transfer.path);
    CURL* const curl = handle.get();
    CurlEasyHandle::prepareCloudRequest(curl, url, writer, &transfer, curlProgress, &transfer);
    // An answer that announces more than the cap fails before its first byte.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.maxBytes));
    const CURLcode result = curl_easy_perform(curl);
    // Only a final "200 OK" proven whole is the file asked for, and an empty
    // answer is no descriptor or image: nothing else may replace the stored
    // file.
    std::string fault = transfer.cancelled() ? "cancelled" : CurlEasyHandle::cloudAnswerFault(curl, result);
    if (fault.empty() && !transfer.file)
        fault = "an empty answer";
    handle.release();

    if (!fault.empty()) {
        std::fprintf(stderr, "curl_easy_perform() failed: %s\n", fault.c_str());
        return "the cloud store's answer failed: " + fault;
    }
    if (check && !check(transfer.file->temporaryPath()))
        return "the cloud store's answer is not what was asked for";
    try {
        transfer.file->commit();
    } catch (const fs::filesystem_error& error) {
        std::fprintf(stderr, "curl_easy_perform() failed: %s\n", error.what());
        return "the file cannot be saved on this computer";
    }
    return {};
}

void FirmwareUpdate::runUpload()
{
    const AtExit exit([] { std::printf("\n============ Thread Exit in UtilitiesLayer ============\n"); });
    std::printf("\nUPLOAD PHASE STARTS \n");
    const ShellHooks hooks = shellHooks();
    const std::string node = hooks.currentNodePath ? hooks.currentNodePath() : std::string();
    const std::uint64_t login = hooks.currentLogin ? hooks.currentLogin(node) : 0;
    const std::string fault = uploadImage(node, login);
    if (!fault.empty()) {
        // The unit has not confirmed a whole image: asking it to reboot now
        // could leave it without working firmware.
        notifyNetworkError(fault);
        return;
    }
    std::printf("0 response (success)\n");
    setImageUrl(std::string());
    setCommittedImage(std::nullopt);
    if (stopping_.load()) {
        // The program ends: nobody is left to report the reboot to, so none is asked for.
        notifyNetworkError("the program ends");
        return;
    }
    notifyProgress(100);
    if (hooks.rebootDeviceAndReturnToDiscovery)
        hooks.rebootDeviceAndReturnToDiscovery(node, login);
}

std::string FirmwareUpdate::uploadImage(const std::string& node, std::uint64_t login)
{
    const std::string folder = "ftp://" + node + "/";
    const std::string destination = folder + kUnitImageName;
    const std::string source = imagePath();
    std::printf("\nUPLOAD PHASE STARTS \n");
    std::printf("\nSource %s\n", source.c_str());
    std::printf("\nDestination %s\n", destination.c_str());

    const std::optional<CommittedImage> committed = committedImage();
    if (!committed || committed->path != source) {
        std::fprintf(stderr, "Firmware update: no downloaded image to send\n");
        return "no downloaded image to send";
    }
    // Opened once; its size is that of the file opened, so that what is sent
    // is the file that was measured, whatever happens to the name meanwhile.
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(source.c_str(), "rb"));
    struct stat opened {};
    if (!file || ::fstat(::fileno(file.get()), &opened) != 0) {
        std::printf("Couldnt open '%s': %s\n", source.c_str(), std::strerror(errno));
        return "the downloaded image cannot be read";
    }
    const auto size = static_cast<std::uintmax_t>(opened.st_size);
    if (size != committed->size) {
        std::fprintf(stderr, "Firmware update: '%s' has %ju bytes, not the %ju downloaded\n", source.c_str(), size,
                     committed->size);
        return "the downloaded image has changed on this computer";
    }
    Transfer transfer;
    transfer.service = this;
    transfer.phase = kPhaseUpload;
    transfer.uploadSize = static_cast<std::int64_t>(size);
    transfer.node = node;
    transfer.login = login;
    std::printf("Local file size: %jd bytes.\n", static_cast<std::intmax_t>(size));
    std::printf("Path = '%s': \n", source.c_str());
    CurlEasyHandle handle;
    if (!handle) {
        std::fprintf(stderr, "Firmware update: no transfer can be made\n");
        return "no transfer can be made";
    }

    UnitFileUpload::Target target;
    target.folderUrl = folder;
    target.name = kUnitImageName;
    target.port = kUnitPort;
    target.credentials = kUnitCredentials;
    target.verdictSeconds = verdictSeconds();
    // A part of an image that an earlier upload could not clean up takes
    // room on the unit that this one needs.
    target.leftoverOf = [](const std::string& name) { return name == kUnitImageName; };
    target.recordPath = UnitCleanUpRecord::in(cocos2d::CCFileUtils::sharedFileUtils()->getWritablePath()).path();
    target.unit = UnitCleanUpRecord::unitAt(node);
    target.recordLockWait = UnitCleanUpRecord::kLockWait; // a worker of its own: it may wait
    // Every request ends once the service is asked to stop (the program's
    // end); the store's progress function does that too, also for an empty
    // image.
    target.requestOptions = [this](CURL* curl) {
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, curlStopCheck);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    };
    target.storeOptions = [this, &transfer](CURL* curl) {
        transfer.lastByteLeft = false;
        imageBeingChecked_.store(false);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, curlProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    };
    const int descriptor = ::fileno(file.get());
    const auto readImage = [descriptor](std::uint64_t offset, char* into, std::size_t n) -> std::optional<std::size_t> {
        const ssize_t read = ::pread(descriptor, into, n, static_cast<off_t>(offset));
        if (read < 0)
            return std::nullopt;
        return static_cast<std::size_t>(read);
    };
    UnitFileUpload upload(std::move(target), readImage, size);
    CURL* const curl = handle.get();
    // Keeps the upload's login to the unit from one request to the next.
    CurlPerformer performer;
    // Cut, not closed with a QUIT whose reply a silent unit would make the
    // worker wait for: the reboot request and the program's end keep their
    // bounds.
    const AtExit cutFirst([&performer] { performer.cutConnections(); });
    upload.start(curl);
    UnitFileUpload::Outcome outcome = UnitFileUpload::Outcome::Running;
    CURLcode failure = CURLE_OK;
    while (outcome == UnitFileUpload::Outcome::Running) {
        const CURLcode result = performer.perform(curl);
        // A store's verdict has come, or its connection has ended: the unit
        // is no longer busy on the upload's account.
        transfer.busyHold.reset();
        if (result != CURLE_OK)
            failure = result;
        // The program ends: the upload deletes what it left, by the bound
        // stopWorkers gave, and ends.
        if (stopping_.load())
            upload.interrupt(cleanUpBy());
        outcome = upload.requestEnded(curl, result);
    }
    if (outcome != UnitFileUpload::Outcome::Succeeded) {
        if (failure != CURLE_OK)
            std::printf(" ERROR :%d\n", static_cast<int>(failure));
        std::fprintf(stderr, "Firmware update: the unit has not confirmed the whole image\n");
        return "the unit has not confirmed the whole image";
    }
    return {};
}

void FirmwareUpdate::lastByteLeft(Transfer& transfer)
{
    transfer.lastByteLeft = true;
    imageBeingChecked_.store(true);
    const ShellHooks hooks = shellHooks();
    if (hooks.holdBusyUnit)
        transfer.busyHold = hooks.holdBusyUnit(transfer.node, transfer.login);
}

// ---- libcurl callbacks ----

// Appends a chunk to the transfer's file, opening it with the first one. A
// chunk beyond the transfer's cap fails it; the stored file stays untouched.
bool FirmwareUpdate::writeChunk(Transfer& transfer, const char* data, std::size_t bytes, const char* openErrorPrefix)
{
    if (bytes > transfer.maxBytes - transfer.received) {
        std::fprintf(stderr, "Firmware update: the answer exceeds %ju bytes\n",
                     static_cast<std::uintmax_t>(transfer.maxBytes));
        return false;
    }
    transfer.received += bytes;
    if (!transfer.file) {
        try {
            transfer.file = std::make_unique<AC2::AtomicFileWriter>(transfer.path);
        } catch (const fs::filesystem_error& error) {
            std::printf("%s%s error code: %d. Explanation = %s\n", openErrorPrefix, transfer.path.c_str(),
                        error.code().value(), error.code().message().c_str());
            return false;
        }
    }
    try {
        transfer.file->write(data, bytes);
    } catch (const fs::filesystem_error&) {
        return false;
    }
    return true;
}

// Anything but the chunk's size fails the transfer. libcurl passes size 1 and
// a chunk it holds, so the product cannot overflow.
std::size_t FirmwareUpdate::curlWriterVersionCheck(char* data, std::size_t size, std::size_t count, void* transfer)
{
    std::printf("FirmwareUpdate::curlWriterVersionCheck Size = %zu nmemb = %zu", size, count);
    const std::size_t bytes = size * count;
    return writeChunk(*static_cast<Transfer*>(transfer), data, bytes, "\n Error opening file: ") ? bytes : bytes + 1;
}

std::size_t FirmwareUpdate::curlWriterDownload(char* data, std::size_t size, std::size_t count, void* transfer)
{
    const std::size_t bytes = size * count;
    return writeChunk(*static_cast<Transfer*>(transfer), data, bytes, "Error opening file: ") ? bytes : bytes + 1;
}

// libcurl calls a progress function at least once a second, whatever the
// transfer waits for, so a non-zero answer ends it within about a second.
int FirmwareUpdate::curlProgress(void* transfer, curl_off_t downloadTotal, curl_off_t downloadNow,
                                 curl_off_t /*uploadTotal*/, curl_off_t uploadNow)
{
    Transfer& self = *static_cast<Transfer*>(transfer);
    if (self.service->stopping_.load() || self.cancelled())
        return 1;
    // Only a store reports upload progress; libcurl calls this right after
    // the last bytes went, and then at least once a second while it waits.
    if (self.phase == kPhaseUpload && !self.lastByteLeft && uploadNow >= self.uploadSize)
        self.service->lastByteLeft(self);
    if (self.phase == kPhaseUpload && self.uploadSize != 0)
        self.service->notifyProgress(percentOnTheWay(uploadNow, self.uploadSize));
    else if (self.phase == kPhaseDownload && downloadTotal != 0)
        self.service->notifyProgress(percentOnTheWay(downloadNow, downloadTotal));
    return 0;
}

int FirmwareUpdate::curlStopCheck(void* service, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const FirmwareUpdate*>(service)->stopping_.load() ? 1 : 0;
}

// ---- listeners ----

template <class Call>
void FirmwareUpdate::forEachListener(const Call& call)
{
    std::vector<FirmwareUpdateListener*> snapshot;
    {
        const std::lock_guard<std::recursive_mutex> lock(listenersMutex_);
        snapshot = listeners_;
    }
    // The lock is held through each call, so removal waits for a call in flight,
    // and a listener removed since the snapshot is skipped.
    for (FirmwareUpdateListener* listener : snapshot) {
        const std::lock_guard<std::recursive_mutex> lock(listenersMutex_);
        if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end())
            call(*listener);
    }
}

void FirmwareUpdate::notifyProgress(int percent)
{
    forEachListener([percent](FirmwareUpdateListener& listener) { listener.updateProgress(percent); });
}

void FirmwareUpdate::notifyUpdateNeeded(bool available, const std::string& imageUrl)
{
    forEachListener([available, &imageUrl](FirmwareUpdateListener& listener) {
        listener.updateNeeded(available, imageUrl);
    });
}

void FirmwareUpdate::notifyNetworkError(const std::string& cause)
{
    {
        const std::lock_guard<std::mutex> lock(stateMutex_);
        failure_ = cause;
    }
    forEachListener([](FirmwareUpdateListener& listener) { listener.networkError(); });
}
