#include "wizard/FTPDelete.h"

#include "wizard/HdfFileName.h"
#include "wizard/UnitFileUpload.h"

#include <filesystem>
#include <system_error>

namespace {

// The listing of the login folder that carries the command is not wanted.
std::size_t discard(char* data, std::size_t size, std::size_t count, void* target)
{
    (void)data;
    (void)target;
    std::size_t bytes = 0;
    return curlChunkBytes(size, count, bytes) ? bytes : 0;
}

bool isDeletableOnUnit(const std::string& name)
{
    return isEquipmentFileName(name) || isEquipmentFileName(UnitFileUpload::nameBehindTemporary(name));
}

} // namespace

FTPDelete::FTPDelete(std::string unitAddress) : FTPAction(kTypeDelete, std::move(unitAddress)) {}

FTPDelete::~FTPDelete() = default;

void FTPDelete::begin(TransferSession& session)
{
    if (local != 0) {
        if (isEquipmentFileName(fileName) && removeLocalFile(session.writableRoot))
            reportDone();
        else
            reportError();
        return;
    }
    if (!isDeletableOnUnit(fileName)) {
        reportError();
        return;
    }
    if (session.handle.get() == nullptr) {
        reportDone();
        return;
    }
    if (!requestDelete(session))
        reportError();
}

bool FTPDelete::removeLocalFile(const std::string& writableRoot) const
{
    // A file that is not there is no failure; one the system refuses to remove is.
    std::error_code error;
    std::filesystem::remove(writableRoot + folder + "/" + fileName, error);
    return !error;
}

bool FTPDelete::requestDelete(TransferSession& session)
{
    const std::string command = "DELE " + folder + "/" + fileName;
    if (command.size() > kMaxCommandLength)
        return false;
    command_.reset(curl_slist_append(nullptr, command.c_str()));
    if (!command_)
        return false;
    CURL* const handle = session.handle.get();
    session.handle.reset();
    setUnitOptions(handle, unitUrl(""));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(handle, CURLOPT_POSTQUOTE, command_.get());
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, 0L);
    perform(session);
    return true;
}

void FTPDelete::requestEnded(TransferSession& session, CURLcode result)
{
    // The handle keeps no pointer to the list once it is released.
    curl_easy_setopt(session.handle.get(), CURLOPT_POSTQUOTE, nullptr);
    command_.reset();
    if (result == CURLE_OK)
        reportDone();
    else
        reportError();
}
