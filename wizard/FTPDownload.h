#pragma once

#include "wizard/FTPAction.h"
#include "wizard/ReceivedFile.h"

#include <string>

// Downloads one equipment file from a unit folder into a folder under the
// writable root.
class FTPDownload : public FTPAction {
public:
    explicit FTPDownload(std::string unitAddress);

    std::string fileName;
    std::string localFolder;
    std::string remoteFolder;

protected:
    void run(TransferSession& session) override;

private:
    ReceivedFile received_;
};
