#include "wizard/FTPDelete.h"

#include "wizard/HdfFileName.h"
#include "wizard/UnitFileUpload.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

bool isDeletableOnUnit(const std::string& name)
{
    return isEquipmentFileName(name) || isEquipmentFileName(UnitFileUpload::nameBehindTemporary(name));
}

} // namespace

FTPDelete::FTPDelete(std::string unitAddress) : FTPAction(kTypeDelete, std::move(unitAddress)) {}

FTPDelete::~FTPDelete() = default;

void FTPDelete::begin(TransferSession& session)
{
    asking_ = Asking::Nothing;
    if (onlyIf && !onlyIf()) {
        reportDone();
        return;
    }
    if (local != 0) {
        std::error_code error;
        if (!isEquipmentFileName(fileName))
            reportError();
        else if (removeLocalFile(session.writableRoot, error))
            reportDone();
        else if (cleanUp)
            passOverRefusal("on the computer", error.message());
        else
            reportError();
        return;
    }
    if (!isDeletableOnUnit(fileName)) {
        reportError();
        return;
    }
    // Without a handle nothing can be deleted: a failed step, never a done one.
    if (session.handle.get() == nullptr || !requestDelete(session))
        reportError();
}

bool FTPDelete::removeLocalFile(const std::string& writableRoot, std::error_code& error) const
{
    // A file that is not there is no failure; one the system refuses to remove is.
    std::filesystem::remove(writableRoot + folder + "/" + fileName, error);
    return !error;
}

void FTPDelete::passOverRefusal(const std::string& where, const std::string& reason)
{
    std::fprintf(stderr, "Equipment library: %s/%s stays %s, not deleted (%s); the next scan tries again\n",
                 folder.c_str(), fileName.c_str(), where.c_str(), reason.c_str());
    reportDone();
}

bool FTPDelete::requestDelete(TransferSession& session)
{
    return request(session, {"DELE " + folder + "/" + fileName});
}

bool FTPDelete::request(TransferSession& session, const std::vector<std::string>& commands)
{
    command_.reset();
    for (const std::string& command : commands) {
        if (command.size() > kMaxCommandLength)
            return false;
        // The list keeps its head; the first append makes it.
        curl_slist* const head = curl_slist_append(command_.get(), command.c_str());
        if (head == nullptr)
            return false;
        if (!command_)
            command_.reset(head);
    }
    CURL* const handle = session.handle.get();
    session.handle.reset();
    // The listing of the login folder that carries the command goes to the
    // handle's sink.
    setUnitOptions(handle, unitUrl(""));
    curl_easy_setopt(handle, CURLOPT_POSTQUOTE, command_.get());
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, 0L);
    perform(session);
    return true;
}

bool FTPDelete::ask(TransferSession& session, Asking how)
{
    asking_ = how;
    if (how == Asking::Size)
        return request(session, UnitFileUpload::sizeCommands(folder + "/" + fileName));
    CURL* const handle = session.handle.get();
    session.handle.reset();
    setUnitOptions(handle, unitUrl(folder + "/" + fileName));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, 0L);
    UnitFileUpload::askByRetrieve(handle);
    perform(session);
    return true;
}

void FTPDelete::requestEnded(TransferSession& session, CURLcode result)
{
    CURL* const handle = session.handle.get();
    // The handle keeps no pointer to the list once it is released.
    curl_easy_setopt(handle, CURLOPT_POSTQUOTE, nullptr);
    command_.reset();
    if (asking_ != Asking::Nothing) {
        presenceAnswered(session, result);
        return;
    }
    if (result == CURLE_OK) {
        // A positive reply alone proves nothing: the unit is asked for the name.
        if (!ask(session, Asking::Size))
            reportError();
    } else if (result == CURLE_QUOTE_ERROR && cleanUp) {
        // The unit answered the command and refused it; it is still there.
        long reply = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &reply);
        passOverRefusal("on the unit", "refused, " + std::to_string(reply));
    } else {
        reportError();
    }
}

void FTPDelete::presenceAnswered(TransferSession& session, CURLcode result)
{
    const bool retrieved = asking_ == Asking::Retrieve;
    asking_ = Asking::Nothing;
    const UnitFileUpload::Presence presence = UnitFileUpload::presenceOf(session.handle.get(), result, retrieved);
    if (presence == UnitFileUpload::Presence::Gone) {
        reportDone();
    } else if (presence == UnitFileUpload::Presence::Unknown && !retrieved && result == CURLE_OK) {
        if (!ask(session, Asking::Retrieve))
            reportError();
    } else if (presence == UnitFileUpload::Presence::There && cleanUp) {
        passOverRefusal("on the unit", "still there after the delete");
    } else {
        reportError();
    }
}
