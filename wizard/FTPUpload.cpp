#include "wizard/FTPUpload.h"

#include "framework/CCFileUtils.h"
#include "wizard/HdfFileName.h"

#include <algorithm>
#include <cstring>
#include <limits>

FTPUpload::FTPUpload(std::string unitAddress) : FTPAction(kTypeUpload, std::move(unitAddress)) {}

void FTPUpload::run(TransferSession& session)
{
    releaseBuffer();
    const std::string& root = fromResourceRoot ? session.resourceRoot : session.writableRoot;
    if (!isEquipmentFileName(fileName) || !readLocalFile(root + localFolder + "/" + fileName)) {
        reportError();
        return;
    }
    if (CURL* const handle = session.handle.get()) {
        session.handle.reset();
        setUnitOptions(handle, unitUrl(remoteFolder + "/" + fileName));
        curl_easy_setopt(handle, CURLOPT_READFUNCTION, curlUploadReadCallback);
        curl_easy_setopt(handle, CURLOPT_READDATA, this);
        curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(handle, CURLOPT_TIMEOUT, 0L);
        if (curl_easy_perform(handle) != CURLE_OK) {
            reportError();
            return;
        }
    }
    releaseBuffer();
    reportDone();
}

bool FTPUpload::readLocalFile(const std::string& path)
{
    unsigned long size = 0;
    buffer_.reset(cocos2d::CCFileUtils::sharedFileUtils()->getFileData(path.c_str(), "rb", &size));
    if (!buffer_ || size > std::numeric_limits<std::uint32_t>::max()) {
        releaseBuffer();
        return false;
    }
    length_ = static_cast<std::uint32_t>(size);
    return true;
}

void FTPUpload::releaseBuffer()
{
    buffer_.reset();
    cursor_ = 0;
    length_ = 0;
}

std::size_t curlUploadReadCallback(char* target, std::size_t size, std::size_t count, void* upload)
{
    FTPUpload* const self = static_cast<FTPUpload*>(upload);
    std::size_t wanted = 0;
    if (!curlChunkBytes(size, count, wanted))
        wanted = std::numeric_limits<std::size_t>::max();
    const std::size_t n = std::min(wanted, self->length_ - self->cursor_);
    if (n > 0)
        std::memcpy(target, self->buffer_.get() + self->cursor_, n);
    self->cursor_ += n;
    return n;
}
