/*
 * Fills a listing text from one of four places, chosen by mode. begin() empties accumulator_ and
 * then takes one of two paths. The factory and local modes gather names at once and report done
 * before begin() returns, while the cloud and unit modes start a request whose chunks
 * curlListingWriteCallback() appends until requestEnded() judges the result. accumulator_ is
 * copied to text only on success, so after a failed run text still holds the listing of an earlier
 * one.
 */
#include "wizard/FTPListing.h"

#include "device/AtomicFileWriter.h"
#include "framework/CCFileUtils.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

FTPListing::FTPListing(std::string unitAddress) : FTPAction(kTypeListing, std::move(unitAddress)) {}

void FTPListing::begin(TransferSession& session)
{
    accumulator_.clear();
    switch (mode) {
    case kModeFactoryManifest:
        readFactoryManifest(session.resourceRoot);
        break;
    case kModeLocalFolder:
        listLocalFolder(session.writableRoot);
        break;
    case kModeCloudManifest:
    // Mode 0 and unknown modes share this path with the cloud. requestEnded() reads mode again to
    // choose its check, so mode must stay unchanged while a request runs.
    default:
        // Without a handle nothing can be asked: an empty listing would read
        // as a place that holds nothing.
        if (!(mode == kModeCloudManifest ? requestCloudManifest(session) : requestUnitFolder(session)))
            reportError();
        return;
    }
    // Nothing to ask over the network.
    text = accumulator_;
    reportDone();
}

void FTPListing::requestEnded(TransferSession& session, CURLcode result)
{
    // A cloud "Manifest" cut short would list fewer files than the store
    // holds, and an error page or an encoded answer would list none of them.
    if (mode == kModeCloudManifest) {
        const std::string fault = CurlEasyHandle::cloudAnswerFault(session.handle.get(), result);
        if (!fault.empty()) {
            reportError(fault);
            return;
        }
    } else if (result != CURLE_OK) {
        reportError();
        return;
    }
    text = accumulator_;
    reportDone();
}

// A "Manifest" that cannot be read leaves accumulator_ empty, and begin() then reports an empty
// listing as done, not as an error.
void FTPListing::readFactoryManifest(const std::string& resourceRoot)
{
    const std::string path = resourceRoot + folder + "/Manifest";
    unsigned long size = 0;
    const std::unique_ptr<unsigned char[]> data(
        cocos2d::CCFileUtils::sharedFileUtils()->getFileData(path.c_str(), "r", &size));
    if (!data)
        return;
    const char* const begin = reinterpret_cast<const char*>(data.get());
    // The text ends at the first zero byte, or at size when there is none.
    accumulator_.assign(begin, std::find(begin, begin + size, '\0'));
}

void FTPListing::listLocalFolder(const std::string& writableRoot)
{
    std::error_code error;
    const fs::path directory = writableRoot + folder + "/";
    if (!fs::is_directory(directory, error))
        return;
    // The error_code overloads report a failing step through error instead of throwing, so error
    // has to be tested before entry is used again.
    for (fs::directory_iterator entry(directory, error), end; !error && entry != end; entry.increment(error)) {
        std::error_code typeError;
        if (!entry->is_regular_file(typeError))
            continue;
        std::string name = entry->path().filename().string();
        // What an interrupted download left behind is no file of the library.
        if (AC2::AtomicFileWriter::isTemporaryName(name))
            continue;
        name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
        accumulator_ += name + "\n";
    }
}

bool FTPListing::requestCloudManifest(TransferSession& session)
{
    session.renew();
    CURL* const handle = session.handle.get();
    if (handle == nullptr)
        return false;
    // The write callback casts its pointer straight back to FTPListing, so it is given this
    // itself; the progress callback gets an FTPAction pointer.
    CurlEasyHandle::prepareCloudRequest(handle, folder, curlListingWriteCallback, this, curlProgressCallback,
                                        static_cast<FTPAction*>(this));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, kTimeoutSeconds);
    perform(session);
    return true;
}

bool FTPListing::requestUnitFolder(TransferSession& session)
{
    CURL* const handle = session.handle.get();
    if (handle == nullptr)
        return false;
    session.handle.reset();
    setUnitOptions(handle, unitUrl(folder + "/"));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, curlListingWriteCallback);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_DIRLISTONLY, 1L);
    // libcurl applies this limit to the whole transfer, so a list still arriving after 5 seconds
    // fails too.
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, kTimeoutSeconds);
    perform(session);
    return true;
}

std::size_t curlListingWriteCallback(char* data, std::size_t size, std::size_t count, void* listing)
{
    FTPListing* const self = static_cast<FTPListing*>(listing);
    std::size_t bytes = 0;
    // accumulator_ never grows past the limit here, so the subtraction cannot wrap. With 16777000
    // of 16777216 bytes held, a chunk of 216 still fits and one of 217 is refused.
    if (!curlChunkBytes(size, count, bytes) || bytes > FTPListing::kMaxTextBytes - self->accumulator_.size())
        return 0; // anything but the chunk's size fails the transfer
    self->accumulator_.append(data, bytes);
    return bytes;
}
