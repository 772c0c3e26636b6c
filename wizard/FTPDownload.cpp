/*
 * Collects a unit's file in memory and judges it only after the transfer ends. begin() checks the
 * name and sets up the request; requestEnded() then tests length, content and saving in that
 * order, and the first failure ends the run.
 */
#include "wizard/FTPDownload.h"

#include "device/AtomicFileWriter.h"
#include "wizard/HdfFileName.h"

FTPDownload::FTPDownload(std::string unitAddress) : FTPAction(kTypeDownload, std::move(unitAddress)) {}

void FTPDownload::begin(TransferSession& session)
{
    // The object can be run again, so the previous run's bytes and verdict are dropped before
    // anything can fail.
    received_.clear();
    unreadable_ = false;
    if (!isEquipmentFileName(fileName)) {
        reportError();
        return;
    }
    AC2::AtomicFileWriter::removeLeftovers(session.writableRoot + localFolder, isEquipmentFileName);
    CURL* const handle = session.handle.get();
    if (handle == nullptr) {
        // Nothing can be transferred: a failed step, so that nothing is
        // deleted for a copy that was never written.
        reportError();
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
    if (result != CURLE_OK || !received_.hasAnnouncedSize(ReceivedFile::announcedSize(session.handle.get()))) {
        reportError();
        return;
    }
    if (!received_.passesCheck(fileName)) {
        // Reached only when the length matched, so a cut transfer is not mistaken for a broken
        // copy.
        unreadable_ = true;
        reportError();
        return;
    }
    // With keepCopy false, saveAs() is not called and the proven file counts as success.
    if (keepCopy && !received_.saveAs(session.writableRoot + localFolder, fileName)) {
        reportError();
        return;
    }
    reportDone();
}
