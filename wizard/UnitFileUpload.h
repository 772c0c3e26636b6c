#pragma once

#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CurlRequestDriver;

// The one way a file is put into a folder of the unit's FTP store (equipment
// files, presets, the firmware image), so that no cut copy ever stands under
// the file's name and the caller lets an older copy go only once the new one
// is proven whole:
//  1. the bytes are stored under a temporary name (the name + ".kx9part");
//  2. the unit's final reply to the store must be positive, and the size it
//     reports for the temporary file (SIZE, or the folder's LIST when SIZE
//     gives none) must be the size of the bytes; a unit that reports no size
//     has proven nothing, and the upload fails;
//  3. the temporary file is renamed to the name (RNFR, RNTO), which replaces
//     an older file of that name in one step;
//  4. the unit must show the rename done: the size it reports for the name
//     (SIZE, else LIST) is the size of the bytes, and the folder's name list
//     (or, where SIZE gave no size, its LIST) no longer names the temporary
//     file. A positive reply to RNTO alone proves
//     nothing: a unit may say it renamed and still hold the older file.
// A unit that refuses the rename gets the bytes stored under the name itself,
// proven the same way; the temporary file is deleted then. Every end without
// proof deletes what the upload itself left: the temporary file always, and
// what a store under the name itself may have left there (the unit gives no
// older copy back once such a store has begun). After a rename the unit did
// not show, the name is never deleted: it still holds the older copy. A
// delete counts once the folder's name list no longer shows the file; one
// that does not is said on standard error.
//
// A store under the name itself is written into the clean-up record
// (UnitCleanUpRecord, Target::recordPath) before it begins, and forgotten only
// once its copy is proven whole or proven deleted. An upload begins by
// deleting what the record holds for its folder, so that a cut copy that an
// ended program (or an unreachable unit) left under a name the unit reads
// goes at the next upload into that folder of that unit. It may then delete
// the temporary files that earlier uploads of its kind left in the folder.
//
// The upload is a sequence of requests on one easy handle that the caller
// performs (directly or through a request driver): start() sets the handle
// up for the first request, and each requestEnded() either sets it up for the
// next one or tells how the upload ended. The bytes stay the caller's and must
// outlive the upload; the handle must not be used for anything else meanwhile.
// An upload ended from outside (interrupt) gets one clean-up within a bound.
// Threads: one thread at a time.
class UnitFileUpload {
public:
    struct Target {
        std::string folderUrl;           // "ftp://" + address [+ ":" + port] + "/" + folder + "/"
        std::string name;                // the file's name in that folder
        long port = 21;
        std::string credentials;         // "user:password"
        long requestTimeoutSeconds = 0;  // 0: only the transfer limits bound each request
        // How long the unit may take for its verdict on a store, after its
        // last byte (a unit that checks a large file before it answers). 0:
        // the reply bound of the transfer limits. It bounds every reply of
        // the store's request; the data itself stays under the stall limit.
        long verdictSeconds = 0;
        // Set on every request after its own options (a progress function
        // that ends the request when its owner stops).
        std::function<void(CURL*)> requestOptions;
        // Set on each store request after requestOptions (a progress function).
        std::function<void(CURL*)> storeOptions;
        // When set, the upload first deletes every temporary file in the
        // folder whose final name this accepts.
        std::function<bool(const std::string& name)> leftoverOf;
        // The clean-up record of the settings folder (UnitCleanUpRecord);
        // empty: none is kept.
        std::string recordPath;
    };
    enum class Outcome { Running, Succeeded, Failed };
    // Reads up to n bytes from offset into target: the count read (0 at the
    // end), or nothing when the bytes cannot be read.
    using ReadAt = std::function<std::optional<std::size_t>(std::uint64_t offset, char* target, std::size_t n)>;

    // The name under which the bytes travel.
    static std::string temporaryName(const std::string& name);
    // The name a temporary name stands for; empty when it is no temporary name.
    static std::string nameBehindTemporary(const std::string& temporary);
    // The size that a LIST answer gives for the file name: Unix listings
    // (mode, links, owner, [group,] size, date, name; a mode with a trailing
    // "." or "+", numeric owners, dates as "Dec 13 16:08", "Dec 13 2026" or
    // "2026-12-13 16:08") and MS-DOS ones ("12-13-26  04:08PM  123456 name").
    // None when the file or its size is not there (a folder is no file).
    static std::optional<std::uint64_t> sizeInListing(const std::string& listing, const std::string& name);

    UnitFileUpload(Target target, const unsigned char* data, std::size_t size);
    UnitFileUpload(Target target, ReadAt read, std::uint64_t size);
    ~UnitFileUpload();
    UnitFileUpload(const UnitFileUpload&) = delete;
    UnitFileUpload& operator=(const UnitFileUpload&) = delete;

    void start(CURL* handle);
    // The request set up last has ended with result: Running when the handle
    // is set up for the next one.
    Outcome requestEnded(CURL* handle, CURLcode result);
    // The program ends, or the screen that runs the upload goes: the caller
    // has ended (or ends) the request under way. From the next requestEnded()
    // on, the upload stores, renames and proves nothing more: it deletes what
    // it may have left (the temporary name, and the name itself once a store
    // under it has begun) and checks the deletes, in two requests that end by
    // `by` and carry none of the caller's requestOptions, then ends. What is
    // not proven deleted stays in the clean-up record.
    void interrupt(std::chrono::steady_clock::time_point by);
    // The same for an upload whose requests run on a driver (the caller's
    // thread drives it): interrupts it, ends the request under way at once,
    // and runs the clean-up's requests on the driver, waiting for them up to
    // `by`. True once no request runs any more; false when one still runs
    // (a wait that is not on a connection, such as a name lookup), which a
    // later stop of the driver waits for.
    bool endThrough(CurlRequestDriver& requests, CURL* handle, std::chrono::steady_clock::time_point by);

private:
    enum class Stage {
        PendingDelete,
        PendingCheck,
        ListLeftovers,
        DeleteLeftovers,
        StoreTemporary,
        SizeOfTemporary,
        ListOfTemporary,
        Rename,
        SizeOfRenamed,
        ListOfRenamed,
        StoreDirect,
        SizeOfDirect,
        ListOfDirect,
        CleanUp,
        CleanUpCheck,
    };
    struct CommandListFree {
        void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    };
    friend std::size_t unitUploadRead(char* target, std::size_t size, std::size_t count, void* upload);
    friend std::size_t unitUploadListing(char* data, std::size_t size, std::size_t count, void* upload);
    friend int unitUploadTrace(CURL* handle, curl_infotype type, char* data, std::size_t size, void* upload);

    Outcome pendingEnded(CURL* handle, CURLcode result);
    Outcome beginStore(CURL* handle);
    Outcome storeEnded(CURL* handle, CURLcode result, bool direct);
    Outcome listingEnded(CURL* handle, CURLcode result);
    Outcome renamedListed(CURL* handle, CURLcode result);
    // After a size check: the copy named by the stage is whole or not.
    Outcome checked(CURL* handle, bool whole, bool direct);
    // Records the name and goes on to store the bytes under it.
    Outcome storeDirect(CURL* handle);
    // Deletes the names (what the upload left), checks that they are gone,
    // then ends with outcome.
    Outcome cleanUp(CURL* handle, std::vector<std::string> names, Outcome outcome);
    Outcome cleanUpChecked(CURLcode result);
    // The clean-up of an upload ended from outside, from the stage it was in.
    Outcome interrupted(CURL* handle);
    // What the upload may have left on the unit, by the stage it is in.
    std::vector<std::string> namesLeft() const;
    Outcome next(CURL* handle, Stage stage);
    void setUp(CURL* handle, Stage stage);
    // The FTP commands of the request, sent in the folder after libcurl has
    // changed into it.
    void commands(CURL* handle, const std::vector<std::string>& list);
    // Says on standard error that a file the upload left could not be deleted.
    void notDeleted(const std::string& name, CURLcode result) const;
    // The clean-up record forgets the names (none kept: nothing to do).
    void forget(const std::vector<std::string>& names) const;

    Target target_;
    std::string temporary_;
    ReadAt read_;
    std::uint64_t size_;
    std::uint64_t cursor_ = 0;
    std::string listing_;
    std::vector<std::string> leftovers_;
    std::vector<std::string> pending_;  // what the clean-up record held for the folder
    std::vector<std::string> cleaning_; // the names of the running clean-up
    std::optional<std::uint64_t> renamedSize_; // the size SIZE reported for the renamed file
    std::unique_ptr<curl_slist, CommandListFree> commands_;
    bool commandsMissing_ = false; // the list could not be made: the request proves nothing
    bool unitGone_ = false;        // the unit cannot be reached: nothing more is asked of it
    bool storeSent_ = false;       // the store request of the stage has sent its STOR
    bool nameRecordedBefore_ = false; // the record held the name before this upload's direct store
    bool interrupted_ = false;     // ended from outside: only the clean-up is left
    bool cleaningUpInterrupted_ = false; // that clean-up has begun
    std::chrono::steady_clock::time_point cleanUpBy_{};
    Stage stage_ = Stage::StoreTemporary;
    Outcome after_ = Outcome::Failed; // how the upload ends once the clean-up is over
};
