#include "wizard/FTPDownload.h"

#include "wizard/HdfFileName.h"

FTPDownload::FTPDownload(std::string unitAddress) : FTPAction(kTypeDownload, std::move(unitAddress)) {}

void FTPDownload::run(TransferSession& session)
{
    received_.clear();
    if (!isEquipmentFileName(fileName)) {
        reportError();
        return;
    }
    CURL* const handle = session.handle.get();
    if (handle == nullptr) {
        // Nothing can be transferred, so nothing is written either.
        reportDone();
        return;
    }
    session.handle.reset();
    setUnitOptions(handle, unitUrl(remoteFolder + "/" + fileName));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, curlDownloadWriteCallback);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &received_);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, 0L);
    if (curl_easy_perform(handle) != CURLE_OK || !received_.saveAs(session.writableRoot + localFolder, fileName)) {
        reportError();
        return;
    }
    reportDone();
}
