/*
 * Collects a cloud file in memory and writes it to disk only once the answer, then the content,
 * has passed its check. begin() clears the previous attempt's state before perform();
 * requestEnded() judges the outcome and makes one report.
 */
#include "wizard/CloudDownload.h"

#include "device/AtomicFileWriter.h"
#include "wizard/HdfFileName.h"

CloudDownload::CloudDownload(std::string unitAddress) : FTPAction(kTypeCloudDownload, std::move(unitAddress)) {}

void CloudDownload::begin(TransferSession& session)
{
    session.renew();
    received_.clear();
    unreadable_ = false;
    stalled_ = false;
    if (!fileName.empty()) {
        if (!isEquipmentFileName(fileName)) {
            reportError();
            return;
        }
        AC2::AtomicFileWriter::removeLeftovers(session.writableRoot + localFolder, isEquipmentFileName);
    }
    CURL* const handle = session.handle.get();
    if (handle == nullptr) {
        reportError(); // nothing can be transferred
        return;
    }
    // The progress target travels as a void pointer, so it is converted to the base class first:
    // it may only be cast back to that same type.
    CurlEasyHandle::prepareCloudRequest(handle, url, curlDownloadWriteCallback, &received_, curlProgressCallback,
                                        static_cast<FTPAction*>(this));
    // Zero sets no bound on the total time; a slow but steady download is ended only by the stall
    // limit.
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, 0L);
    perform(session);
}

void CloudDownload::requestEnded(TransferSession& session, CURLcode result)
{
    CURL* const handle = session.handle.get();
    const std::string fault = CurlEasyHandle::cloudAnswerFault(handle, result);
    if (!fault.empty()) {
        stalled_ = CurlEasyHandle::stalled(handle, result);
        reportError(fault);
        return;
    }
    // Only a copy proven whole is put where an older one may lie.
    if (!fileName.empty() && !received_.isWholeEquipmentFile(fileName, ReceivedFile::announcedSize(handle))) {
        unreadable_ = true;
        reportError("the cloud's copy fails the file's check");
        return;
    }
    // With no file name, check and save are both skipped and a faultless answer alone counts as
    // done.
    if (!fileName.empty() && !received_.saveAs(session.writableRoot + localFolder, fileName)) {
        reportError();
        return;
    }
    reportDone();
}
