#pragma once

#include "wizard/FTPAction.h"
#include "wizard/ReceivedFile.h"

#include <string>

// Downloads one file of the cloud store over HTTP (through the configured proxy)
// into a folder under the writable root. Only a final "200 OK" whose framing
// proves its end, with no encoding that was not asked for, is the file
// (CurlEasyHandle::cloudAnswerFault); any other answer is a failed transfer,
// whose errorText() names its cause ("HTTP 503"), even when its content would
// pass the check. A file is saved only when it is whole: its answer counts,
// and its check value matches.
class CloudDownload : public FTPAction {
public:
    explicit CloudDownload(std::string unitAddress);

    std::string url;      // complete
    std::string fileName; // empty: the answer is not kept
    std::string localFolder;

    // The last attempt's answer arrived whole but fails the file's check: the
    // cloud holds a broken copy, which no retry mends.
    bool cloudCopyUnreadable() const { return unreadable_; }
    // The last attempt's answer came slower than the stall limit allows
    // (TransferLimits): a store that trickles, which a retry would only wait
    // on as long again.
    bool cloudAnswerStalled() const { return stalled_; }

protected:
    void begin(TransferSession& session) override;
    void requestEnded(TransferSession& session, CURLcode result) override;

private:
    ReceivedFile received_;
    bool unreadable_ = false;
    bool stalled_ = false;
};
