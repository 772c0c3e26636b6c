#pragma once

#include "wizard/TransferSession.h"

#include <curl/curl.h>

#include <cstddef>
#include <functional>
#include <string>

// One step of the equipment library's queue: a listing, upload, download or
// delete on the unit's FTP store, a listing or download from the cloud store over
// HTTP, or a listing of a folder on the computer. An action runs synchronously on
// the calling thread and reports only through its callbacks; it can be run again
// after a failure, and each run starts from scratch.
//
// Names of equipment files are checked again here, where they become paths and
// URLs: an action refuses (reports an error for) a name that is not an equipment
// file name, so that no name from a listing can reach outside its folder.
class FTPAction {
public:
    using Callback = std::function<void()>;
    using ProgressCallback = std::function<void(float)>;

    // Type codes, read by the queue after a successful step.
    static constexpr int kTypeCloudDownload = 0;
    static constexpr int kTypeListing = 1;
    static constexpr int kTypeUpload = 2;
    static constexpr int kTypeDownload = 3;
    static constexpr int kTypeDelete = 4;

    static constexpr int kUnitPort = 21;
    // The unit's file store login, handed to libcurl as one "user:password" text.
    static const char kUnitCredentials[];

    // unitAddress: the connected unit's address (the node of its paths).
    FTPAction(int type, std::string unitAddress);
    virtual ~FTPAction();
    FTPAction(const FTPAction&) = delete;
    FTPAction& operator=(const FTPAction&) = delete;

    // Replaces the callbacks of an earlier run and runs the action. On success the
    // done callback is called, on a failed transfer the error callback; an empty
    // callback is skipped.
    void execute(TransferSession& session, Callback done, ProgressCallback progress, Callback error);

    int type() const { return type_; }

    std::string unitAddress;
    int port = kUnitPort;
    std::string credentials;

protected:
    virtual void run(TransferSession& session) = 0;

    void reportDone() const;
    void reportError() const;

    // "ftp://" + unit address + "/" + path.
    std::string unitUrl(const std::string& path) const;
    // The options every request to the unit carries: port, FTP only, the login,
    // no proxy, the transfer limits and the progress function.
    void setUnitOptions(CURL* handle, const std::string& url) const;

private:
    friend int curlProgressCallback(void* action, curl_off_t downloadTotal, curl_off_t downloadNow,
                                    curl_off_t uploadTotal, curl_off_t uploadNow);

    int type_;
    Callback done_;
    ProgressCallback progress_;
    Callback error_;
};

// The share of a transfer done so far: the download's when its total is known,
// else the upload's, else 0.
float transferFraction(double downloadTotal, double downloadNow, double uploadTotal, double uploadNow);

// libcurl's progress function for every action (the action is its user pointer):
// hands the fraction to the action's progress callback and never aborts.
int curlProgressCallback(void* action, curl_off_t downloadTotal, curl_off_t downloadNow, curl_off_t uploadTotal,
                         curl_off_t uploadNow);

// size × count, or nothing when the product does not fit (libcurl's write and
// read callbacks then report a failure).
bool curlChunkBytes(std::size_t size, std::size_t count, std::size_t& bytes);
