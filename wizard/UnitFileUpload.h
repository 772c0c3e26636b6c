#pragma once

#include "wizard/UnitCleanUpRecord.h"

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
//  4. the unit must show the rename done, on both names: the size it reports
//     for the name (SIZE, else LIST) is the size of the bytes, and the
//     temporary name, asked for directly, is gone (SIZE, or where SIZE gives
//     no size a retrieve, answered "no such file"). A positive reply to RNTO
//     alone proves nothing, and neither does a listing that does not show the
//     temporary name: a unit may say it renamed and still hold the older file.
// A unit that refuses the rename gets the bytes stored under the name itself,
// proven the same way; the temporary file is deleted then. Such a store
// begins only once the clean-up record holds it (below): where the record
// cannot be written, the upload fails and the older copy stays. Every end
// without proof deletes what the upload itself left: the temporary file
// always, and what a store under the name itself may have left there (the
// unit gives no older copy back once such a store has begun). After a rename
// the unit did not show, the name is never deleted: it still holds the older
// copy. A delete counts once the unit, asked for the name directly, answers
// that there is no such file; one that does not is said on standard error.
//
// A store under the name itself is written into the clean-up record
// (UnitCleanUpRecord, Target::recordPath) before it begins, with what names
// the unit beyond its address (Target::unit) and what the cut copy can be:
// no longer than the bytes, and written, by the unit's clock, from the time
// the unit gives for the temporary copy (MDTM) until the store ended. It is
// forgotten once its copy is proven whole or proven deleted. An upload
// begins with what the record holds for its folder: an entry of another unit
// (or of none known) is dropped, a name the unit no longer holds is
// forgotten, and a name is deleted only while the unit's copy under it still
// fits the entry (its size from SIZE, else LIST, its time from MDTM); any
// other copy stays, and its entry is dropped. So a cut copy that an ended
// program (or an unreachable unit) left under a name the unit reads goes at
// the next upload into that folder of that unit, and nothing else does. It
// may then delete the temporary files that earlier uploads of its kind left
// in the folder (whether the unit's name list gives bare names or puts the
// folder before them).
//
// The record is read and changed on the caller's thread, waiting for its
// lock at most Target::recordLockWait (none on the GUI thread: a record
// another holder keeps locked reads as empty and takes no change, so no store
// goes under the name itself then).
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
        // empty: none is kept, and no store goes under the name itself.
        std::string recordPath;
        // What names the unit beyond its address (UnitCleanUpRecord::unitAt).
        std::string unit;
        // How long the record's lock may be waited for (none on the GUI thread).
        std::chrono::milliseconds recordLockWait{0};
    };
    enum class Outcome { Running, Succeeded, Failed };
    // What the unit says of a name asked for directly.
    enum class Presence { Gone, There, Unknown };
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
    // The file name a line of a folder's name list gives: some units put the
    // folder ("presets/", "/presets/") before each name. Empty for a path
    // that climbs out of the folder ("../").
    static std::string listedName(const std::string& line);
    // Asking the unit for a file directly (a listing that leaves a name out
    // proves nothing), in two steps that keep the connection: first the
    // commands sizeCommands(path) after a request to the folder without a
    // body (the path relative to that folder), whose last reply is the
    // request's;
    // where that reply is neither a size (213) nor "no such file" (550), a
    // retrieve of the file's first byte at most (askByRetrieve on a request
    // for its URL: RETR, without a SIZE before it).
    static std::vector<std::string> sizeCommands(const std::string& path);
    static void askByRetrieve(CURL* handle);
    // The answer: gone only on the unit's "no such file" (550). Unknown after
    // the size command without a transfer error means: ask by retrieve.
    static Presence presenceOf(CURL* handle, CURLcode result, bool retrieved);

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
        PendingProbe, // what the unit holds under a recorded name: SIZE, MDTM
        PendingList,  // the sizes SIZE did not give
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
        Delete,       // the names of check_, then each asked for:
        Gone,         // its size command
        GoneRetrieve, // where that told nothing, its first byte
    };
    // What a delete and the check that follows it are for.
    enum class Purpose {
        Pending, // what the record held (nothing of this upload's)
        Renamed, // the temporary name after the rename (not deleted, only asked for)
        CleanUp, // what this upload left
    };
    // What the unit showed under a recorded name.
    struct Seen {
        bool asked = false; // the unit answered
        bool gone = false;
        std::optional<std::uint64_t> size;
        std::optional<std::int64_t> writtenAt;
    };
    struct CommandListFree {
        void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    };
    friend std::size_t unitUploadRead(char* target, std::size_t size, std::size_t count, void* upload);
    friend std::size_t unitUploadListing(char* data, std::size_t size, std::size_t count, void* upload);
    friend int unitUploadTrace(CURL* handle, curl_infotype type, char* data, std::size_t size, void* upload);

    UnitCleanUpRecord record() const;
    Outcome probed(CURL* handle, CURLcode result);
    // Every recorded name asked for: deletes what still fits its entry.
    Outcome pendingDecided(CURL* handle);
    Outcome beginStore(CURL* handle);
    Outcome storeEnded(CURL* handle, CURLcode result, bool direct);
    Outcome listingEnded(CURL* handle, CURLcode result);
    // The name has the size of the bytes (or not): the temporary name is asked for.
    Outcome renamedSized(CURL* handle, bool whole);
    // After a size check: the copy named by the stage is whole or not.
    Outcome checked(CURL* handle, bool whole, bool direct);
    // Records the name and goes on to store the bytes under it.
    Outcome storeDirect(CURL* handle);
    // The store under the name has ended: its entry gets the end of its window.
    void closeWindow();
    // Deletes the names, asks for each whether it is gone, then goes on by purpose.
    Outcome remove(CURL* handle, std::vector<std::string> names, Purpose purpose);
    // Asks for the names, one by one, whether they are gone.
    Outcome askGone(CURL* handle, std::vector<std::string> names, Purpose purpose);
    Outcome goneAnswered(CURL* handle, CURLcode result);
    Outcome goneChecked(CURL* handle);
    // Deletes what the upload left, checks that it is gone, then ends with outcome.
    Outcome cleanUp(CURL* handle, std::vector<std::string> names, Outcome outcome);
    Outcome cleanUpChecked();
    // The clean-up of an upload ended from outside, from the stage it was in.
    Outcome interrupted(CURL* handle);
    // An upload ended from outside has used up the time of its clean-up.
    bool pastCleanUpBound() const;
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
    std::vector<UnitCleanUpRecord::Entry> pending_; // what the clean-up record held for the folder, of this unit
    std::vector<Seen> seen_;                         // what the unit showed under each
    std::vector<std::string> check_;                 // the names of the running delete or check
    std::vector<Presence> presence_;                 // what the unit said of each
    std::size_t index_ = 0;                          // the name asked for
    Purpose purpose_ = Purpose::CleanUp;
    std::vector<std::string> cleaning_; // the names of the running clean-up
    std::optional<std::uint64_t> renamedSize_; // the size SIZE reported for the renamed file
    // The unit's time of the temporary copy, and when its store began here.
    std::optional<std::int64_t> temporaryWrittenAt_;
    std::chrono::steady_clock::time_point temporaryStoreBegan_{};
    std::optional<UnitCleanUpRecord::Entry> direct_;   // the entry of the store under the name
    std::optional<UnitCleanUpRecord::Entry> previous_; // what the record held for the name before it
    std::unique_ptr<curl_slist, CommandListFree> commands_;
    bool commandsMissing_ = false; // the list could not be made: the request proves nothing
    bool unitGone_ = false;        // the unit cannot be reached: nothing more is asked of it
    bool storeSent_ = false;       // the store request of the stage has sent its STOR
    bool interrupted_ = false;     // ended from outside: only the clean-up is left
    bool cleaningUpInterrupted_ = false; // that clean-up has begun
    std::chrono::steady_clock::time_point cleanUpBy_{};
    Stage stage_ = Stage::StoreTemporary;
    Outcome after_ = Outcome::Failed; // how the upload ends once the clean-up is over
};
