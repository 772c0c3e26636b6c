#pragma once

#include "wizard/FTPAction.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

// Deletes one equipment file in a unit folder (FTP "DELE", sent after a request
// to the unit's login folder) or in a folder under the writable root. On the
// unit it also deletes what an interrupted upload left under a temporary name
// (UnitFileUpload::temporaryName of an equipment file name).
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

protected:
    void begin(TransferSession& session) override;
    void requestEnded(TransferSession& session, CURLcode result) override;

private:
    struct CommandListFree {
        void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    };

    bool removeLocalFile(const std::string& writableRoot) const;
    // Starts the request; false when the command cannot be sent.
    bool requestDelete(TransferSession& session);

    std::unique_ptr<curl_slist, CommandListFree> command_; // while the request runs
};
