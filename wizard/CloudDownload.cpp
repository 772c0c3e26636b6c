#include "wizard/CloudDownload.h"

#include "wizard/HdfFileName.h"
#include "wizard/NetworkSettings.h"

CloudDownload::CloudDownload(std::string unitAddress) : FTPAction(kTypeCloudDownload, std::move(unitAddress)) {}

void CloudDownload::run(TransferSession& session)
{
    session.handle.renew();
    received_.clear();
    CURL* const handle = session.handle.get();
    if (handle == nullptr) {
        reportDone();
        return;
    }
    if (!fileName.empty() && !isEquipmentFileName(fileName)) {
        reportError();
        return;
    }
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, curlDownloadWriteCallback);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &received_);
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L);
    setProgressOptions(handle);
    CurlEasyHandle::applyProxy(handle, NetworkSettings::instance().proxyOptions());
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, 0L);
    if (curl_easy_perform(handle) != CURLE_OK || CurlEasyHandle::answeredWithHttpError(handle)) {
        reportError();
        return;
    }
    if (!fileName.empty() && !received_.saveAs(session.writableRoot + localFolder, fileName)) {
        reportError();
        return;
    }
    reportDone();
}
