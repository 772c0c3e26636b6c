/*
 * Sends one checked equipment file to a unit folder as a chain of requests. begin() loads the
 * whole file into buffer_, checks it and hands a pointer to it to a UnitFileUpload, which starts
 * the first request. Each finished request comes back through requestEnded(), which either
 * performs the next one or reports the end. buffer_ must outlive upload_ throughout.
 */
#include "wizard/FTPUpload.h"

#include "framework/CCFileUtils.h"
#include "wizard/HdfFileName.h"
#include "wizard/UnitCleanUpRecord.h"
#include "wizard/WizardInfo.h"

#include <limits>
#include <vector>

FTPUpload::FTPUpload(std::string unitAddress) : FTPAction(kTypeUpload, std::move(unitAddress)) {}

// upload_ is declared after buffer_, so it is destroyed first and never outlives the bytes it
// points to.
FTPUpload::~FTPUpload() = default;

void FTPUpload::begin(TransferSession& session)
{
    releaseBuffer();
    const std::string& root = fromResourceRoot ? session.resourceRoot : session.writableRoot;
    // The order matters: the name is checked before it becomes part of a path, and passesCheck()
    // needs the buffer that readLocalFile() fills.
    if (!isEquipmentFileName(fileName) || !readLocalFile(root + localFolder + "/" + fileName) ||
        !passesCheck()) {
        releaseBuffer();
        reportError("the copy on the computer cannot be read or fails the file's check");
        return;
    }
    CURL* const handle = session.handle.get();
    if (handle == nullptr) {
        releaseBuffer();
        reportError(); // nothing can be transferred
        return;
    }
    UnitFileUpload::Target target;
    target.folderUrl = unitUrl(remoteFolder + "/");
    target.name = fileName;
    target.port = port;
    target.credentials = credentials;
    target.recordPath = UnitCleanUpRecord::in(session.writableRoot).path();
    target.unit = UnitCleanUpRecord::unitAt(unitAddress);
    // The function keeps this, which holds because upload_ belongs to this object.
    target.storeOptions = [this](CURL* request) {
        curl_easy_setopt(request, CURLOPT_XFERINFOFUNCTION, curlProgressCallback);
        curl_easy_setopt(request, CURLOPT_XFERINFODATA, static_cast<FTPAction*>(this));
        curl_easy_setopt(request, CURLOPT_NOPROGRESS, 0L);
        // The unit's verdict on the store names a refusal (a full store);
        // the replies of the checks and clean-ups around it do not.
        keepUnitReplies(request);
    };
    upload_ = std::make_unique<UnitFileUpload>(std::move(target), buffer_.get(), length_);
    upload_->start(handle);
    perform(session);
}

// Relies on upload_ having been created by begin(), as it is used without a test.
void FTPUpload::requestEnded(TransferSession& session, CURLcode result)
{
    switch (upload_->requestEnded(session.handle.get(), result)) {
    case UnitFileUpload::Outcome::Running:
        perform(session);
        return;
    case UnitFileUpload::Outcome::Succeeded:
        releaseBuffer();
        reportDone();
        return;
    // Unlike success, failure keeps upload_ and its buffer, so endRequests() can still go through
    // upload_.
    case UnitFileUpload::Outcome::Failed:
        reportError();
        return;
    }
}

bool FTPUpload::endRequests(TransferSession& session, std::chrono::steady_clock::time_point deadline)
{
    if (!upload_)
        return FTPAction::endRequests(session, deadline);
    return upload_->endThrough(session.requests, session.handle.get(), deadline);
}

void FTPUpload::cancelling(std::chrono::steady_clock::time_point by)
{
    // From the request under way on, only what the upload left is deleted.
    if (upload_)
        upload_->interrupt(by);
}

bool FTPUpload::readLocalFile(const std::string& path)
{
    unsigned long size = 0;
    buffer_.reset(cocos2d::CCFileUtils::sharedFileUtils()->getFileData(path.c_str(), "rb", &size));
    // length_ has 32 bits: 4294967295 bytes still fit, while one more would be stored as 0.
    if (!buffer_ || size > std::numeric_limits<std::uint32_t>::max()) {
        releaseBuffer();
        return false;
    }
    length_ = static_cast<std::uint32_t>(size);
    return true;
}

bool FTPUpload::passesCheck() const
{
    // The check descrambles in place: it works on a copy.
    std::vector<unsigned char> copy(buffer_.get(), buffer_.get() + length_);
    int headerLength = 0;
    return WizardInfo::checkHdfData(copy.data(), length_, headerLength, fileName);
}

// Also serves when nothing is loaded. upload_ goes first because it reads from buffer_.
void FTPUpload::releaseBuffer()
{
    upload_.reset();
    buffer_.reset();
    length_ = 0;
}
