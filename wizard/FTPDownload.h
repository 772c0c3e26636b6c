#pragma once

#include "wizard/FTPAction.h"
#include "wizard/ReceivedFile.h"

#include <string>

// Downloads one equipment file from a unit folder into a folder under the
// writable root. The copy is saved only when it is whole (as long as the unit
// announced, and its check value matches), so an older copy never gives way
// to a cut one. A run that starts removes what an interrupted save left in
// the local folder.
//
// With keepCopy clear the file is only proven: downloaded and checked, and
// not saved. Either way a run succeeds only for a whole file; one that
// arrived as announced but fails the check is a failed run that tells so
// (unitCopyUnreadable): the unit's copy itself is broken.
class FTPDownload : public FTPAction {
public:
    explicit FTPDownload(std::string unitAddress);

    std::string fileName;
    std::string localFolder;
    std::string remoteFolder;
    bool keepCopy = true;

    // The last run failed on the content, not on the transfer.
    bool unitCopyUnreadable() const { return unreadable_; }

protected:
    void begin(TransferSession& session) override;
    void requestEnded(TransferSession& session, CURLcode result) override;

private:
    ReceivedFile received_;
    bool unreadable_ = false;
};
