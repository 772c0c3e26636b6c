#pragma once

#include "wizard/FTPAction.h"
#include "wizard/UnitFileUpload.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Uploads one equipment file from the computer (a factory file under the
// resource root, or one under the writable root) into a folder of the unit.
// The step succeeds only once the copy on the unit is proven whole under its
// name (UnitFileUpload), so the queue deletes an older copy only after that.
// A file that cannot be read, or that fails the file format's check, is a
// failed step and nothing is sent: the unit's copy would give way to nothing,
// or to a broken file.
class FTPUpload : public FTPAction {
public:
    explicit FTPUpload(std::string unitAddress);
    ~FTPUpload() override;

    std::string fileName;
    std::string localFolder;
    std::string remoteFolder;
    bool fromResourceRoot = true;

protected:
    void begin(TransferSession& session) override;
    void requestEnded(TransferSession& session, CURLcode result) override;
    // Deletes what the upload left on the unit, by the deadline.
    bool endRequests(TransferSession& session, std::chrono::steady_clock::time_point deadline) override;
    void cancelling(std::chrono::steady_clock::time_point by) override;

private:
    bool readLocalFile(const std::string& path);
    bool passesCheck() const;
    void releaseBuffer();

    std::unique_ptr<unsigned char[]> buffer_;
    std::uint32_t length_ = 0;
    std::unique_ptr<UnitFileUpload> upload_; // reads from buffer_
};
