#pragma once

#include "wizard/FTPAction.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Uploads one equipment file from the computer (a factory file under the
// resource root, or one under the writable root) into a folder of the unit.
// A file that cannot be read is a failed step: sending an empty file in its
// place would replace the unit's copy with nothing.
class FTPUpload : public FTPAction {
public:
    explicit FTPUpload(std::string unitAddress);

    std::string fileName;
    std::string localFolder;
    std::string remoteFolder;
    bool fromResourceRoot = true;

protected:
    void run(TransferSession& session) override;

private:
    friend std::size_t curlUploadReadCallback(char* target, std::size_t size, std::size_t count, void* upload);

    bool readLocalFile(const std::string& path);
    void releaseBuffer();

    std::unique_ptr<unsigned char[]> buffer_;
    std::size_t cursor_ = 0;
    std::uint32_t length_ = 0;
};

// libcurl's read function of uploads: hands out the next bytes of the file;
// 0 at its end.
std::size_t curlUploadReadCallback(char* target, std::size_t size, std::size_t count, void* upload);
