#include "wizard/FTPDelete.h"

#include "wizard/HdfFileName.h"

#include <filesystem>
#include <memory>
#include <system_error>

namespace {

struct SlistFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

} // namespace

FTPDelete::FTPDelete(std::string unitAddress) : FTPAction(kTypeDelete, std::move(unitAddress)) {}

void FTPDelete::run(TransferSession& session)
{
    const bool removed = isEquipmentFileName(fileName) &&
                         (local != 0 ? removeLocalFile(session.writableRoot) : deleteOnUnit(session));
    if (removed)
        reportDone();
    else
        reportError();
}

bool FTPDelete::removeLocalFile(const std::string& writableRoot) const
{
    // A file that is not there is no failure; one the system refuses to remove is.
    std::error_code error;
    std::filesystem::remove(writableRoot + folder + "/" + fileName, error);
    return !error;
}

bool FTPDelete::deleteOnUnit(TransferSession& session) const
{
    CURL* const handle = session.handle.get();
    if (handle == nullptr)
        return true;
    const std::string command = "DELE " + folder + "/" + fileName;
    if (command.size() > kMaxCommandLength)
        return false;
    const std::unique_ptr<curl_slist, SlistFree> commands(curl_slist_append(nullptr, command.c_str()));
    if (!commands)
        return false;
    session.handle.reset();
    setUnitOptions(handle, unitUrl(""));
    curl_easy_setopt(handle, CURLOPT_POSTQUOTE, commands.get());
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, 0L);
    const bool deleted = curl_easy_perform(handle) == CURLE_OK;
    // The handle keeps no pointer to the list once it is released.
    curl_easy_setopt(handle, CURLOPT_POSTQUOTE, nullptr);
    return deleted;
}
