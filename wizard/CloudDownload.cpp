#include "wizard/CloudDownload.h"

#include "wizard/HdfFileName.h"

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
    CurlEasyHandle::prepareCloudRequest(handle, url, curlDownloadWriteCallback, &received_, curlProgressCallback,
                                        static_cast<FTPAction*>(this));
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
