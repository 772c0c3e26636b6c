#pragma once

#include "wizard/FTPAction.h"
#include "wizard/ReceivedFile.h"

#include <string>

// Downloads one file of the cloud store over HTTP (through the configured proxy)
// into a folder under the writable root. An answer with an HTTP error status is
// a failed transfer: its body is an error page, not the file.
class CloudDownload : public FTPAction {
public:
    explicit CloudDownload(std::string unitAddress);

    std::string url;      // complete
    std::string fileName; // empty: the answer is not kept
    std::string localFolder;

protected:
    void run(TransferSession& session) override;

private:
    ReceivedFile received_;
};
