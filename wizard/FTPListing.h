#pragma once

#include "wizard/FTPAction.h"

#include <cstddef>
#include <string>

// Produces a listing text, one file name per line: the names in a unit folder
// (the FTP name list, line ends as the unit sends them), a factory "Manifest"
// under the resource root, the regular files of a folder under the writable
// root, or a cloud "Manifest" over HTTP. A cloud "Manifest" counts only as a
// final "200 OK" whose framing proves its end (CurlEasyHandle::
// cloudAnswerFault); otherwise the run fails with the cause in errorText().
class FTPListing : public FTPAction {
public:
    static constexpr int kModeUnit = 0; // any mode outside 1 to 3 lists the unit
    static constexpr int kModeFactoryManifest = 1;
    static constexpr int kModeLocalFolder = 2;
    static constexpr int kModeCloudManifest = 3;

    // A name list or manifest beyond this is no listing the library can use;
    // the transfer is failed rather than grown without bound.
    static constexpr std::size_t kMaxTextBytes = 16u << 20;
    // A listing that gets no answer fails after this, so that an unreachable
    // unit or store ends the step in a bounded time.
    static constexpr long kTimeoutSeconds = 5;

    explicit FTPListing(std::string unitAddress);

    // The folder name for modes 0 to 2, the whole URL for mode 3.
    std::string folder;
    int mode = kModeUnit;
    // The finished listing of the last successful run.
    std::string text;

protected:
    void begin(TransferSession& session) override;
    void requestEnded(TransferSession& session, CURLcode result) override;

private:
    friend std::size_t curlListingWriteCallback(char* data, std::size_t size, std::size_t count, void* listing);

    void readFactoryManifest(const std::string& resourceRoot);
    void listLocalFolder(const std::string& writableRoot);
    // Each starts its request; false when there is no handle to ask with.
    bool requestCloudManifest(TransferSession& session);
    bool requestUnitFolder(TransferSession& session);

    std::string accumulator_;
};

// libcurl's write function of listings: appends the chunk to the listing.
std::size_t curlListingWriteCallback(char* data, std::size_t size, std::size_t count, void* listing);
