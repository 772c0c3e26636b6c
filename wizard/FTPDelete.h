#pragma once

#include "wizard/FTPAction.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

// Deletes one equipment file in a unit folder (FTP "DELE", sent after a request
// to the unit's login folder) or in a folder under the writable root. On the
// unit it also deletes what an interrupted upload left under a temporary name
// (UnitFileUpload::temporaryName of an equipment file name). A delete on the
// unit counts only once the unit, asked for the name directly
// (UnitFileUpload::presenceOf), says there is no such file: a positive
// reply to DELE alone proves nothing.
class FTPDelete : public FTPAction {
public:
    // The longest command the unit takes. A longer one is refused rather than
    // cut, since a cut name could name another file.
    static constexpr std::size_t kMaxCommandLength = 255;

    explicit FTPDelete(std::string unitAddress);
    ~FTPDelete() override;

    int local = 0; // 0: on the unit
    std::string fileName;
    std::string folder;
    // When set, a run deletes only while it holds (asked at the run's start);
    // otherwise the run ends done and touches nothing. The library deletes a
    // copy that way only once the copy that replaces it has been proven whole.
    std::function<bool()> onlyIf;
    // A clean-up (an older copy, what an interrupted upload left): a delete
    // that the unit answers with a refusal (a file in use or read-only), or
    // that the computer refuses, is said on standard error, naming the file,
    // and the run ends done; the file stays. A transfer that fails is a
    // failed run all the same, and so is every failure of a delete that is
    // no clean-up (the user's "Remove").
    bool cleanUp = false;

protected:
    void begin(TransferSession& session) override;
    void requestEnded(TransferSession& session, CURLcode result) override;

private:
    struct CommandListFree {
        void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    };

    // False with the system's reason when the file is there and stays.
    bool removeLocalFile(const std::string& writableRoot, std::error_code& error) const;
    // Ends a clean-up the unit or the computer refused.
    void passOverRefusal(const std::string& where, const std::string& reason);
    enum class Asking { Nothing, Size, Retrieve };

    // Starts the request; false when the command cannot be sent.
    bool requestDelete(TransferSession& session);
    // Starts a request to the login folder that carries the commands; false
    // when they cannot be sent.
    bool request(TransferSession& session, const std::vector<std::string>& commands);
    // Asks the unit whether the name is still there (UnitFileUpload::presenceOf).
    bool ask(TransferSession& session, Asking how);
    void presenceAnswered(TransferSession& session, CURLcode result);

    Asking asking_ = Asking::Nothing; // the request under way asks for the name

    std::unique_ptr<curl_slist, CommandListFree> command_; // while the request runs
};
