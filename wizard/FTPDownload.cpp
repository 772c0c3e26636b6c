#include "wizard/FTPDownload.h"

#include "wizard/HdfFileName.h"

FTPDownload::FTPDownload(std::string unitAddress) : FTPAction(kTypeDownload, std::move(unitAddress)) {}

void FTPDownload::begin(TransferSession& session)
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
    perform(session);
}

void FTPDownload::requestEnded(TransferSession& session, CURLcode result)
{
    // Only a copy proven whole replaces anything on the computer.
    if (result != CURLE_OK ||
        !received_.isWholeEquipmentFile(fileName, ReceivedFile::announcedSize(session.handle.get())) ||
        !received_.saveAs(session.writableRoot + localFolder, fileName)) {
        reportError();
        return;
    }
    reportDone();
}
