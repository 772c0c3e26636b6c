#pragma once

#include "wizard/FTPAction.h"

#include <cstddef>
#include <string>

// Deletes one equipment file in a unit folder (FTP "DELE", sent after a request
// to the unit's login folder) or in a folder under the writable root.
class FTPDelete : public FTPAction {
public:
    // The longest command the unit takes. A longer one is refused rather than
    // cut, since a cut name could name another file.
    static constexpr std::size_t kMaxCommandLength = 255;

    explicit FTPDelete(std::string unitAddress);

    int local = 0; // 0: on the unit
    std::string fileName;
    std::string folder;

protected:
    void run(TransferSession& session) override;

private:
    bool removeLocalFile(const std::string& writableRoot) const;
    bool deleteOnUnit(TransferSession& session) const;
};
