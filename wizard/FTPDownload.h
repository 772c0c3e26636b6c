#pragma once

#include "wizard/FTPAction.h"
#include "wizard/ReceivedFile.h"

#include <string>

// Downloads one equipment file from a unit folder into a folder under the
// writable root. The copy is saved only when it is whole (as long as the unit
// announced, and its check value matches), so an older copy never gives way
// to a cut one.
class FTPDownload : public FTPAction {
public:
    explicit FTPDownload(std::string unitAddress);

    std::string fileName;
    std::string localFolder;
    std::string remoteFolder;

protected:
    void begin(TransferSession& session) override;
    void requestEnded(TransferSession& session, CURLcode result) override;

private:
    ReceivedFile received_;
};
