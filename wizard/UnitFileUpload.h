#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
//     an older file of that name in one step.
// A unit that refuses the rename gets the bytes stored under the name itself,
// proven the same way; the temporary file is deleted then. Every end without
// proof deletes what the upload left: the temporary file always, and what a
// store under the name itself may have left there (the unit gives no older
// copy back once such a store has begun). A delete that fails is said on
// standard error; nothing more can be done about it from here.
// An upload may begin by deleting the temporary files that earlier uploads of
// its kind left in the folder (a program that ended mid-upload, a unit that
// went away before the clean-up).
//
// The upload is a sequence of requests on one easy handle that the caller
// performs (directly or through a request driver): start() sets the handle
// up for the first request, and each requestEnded() either sets it up for the
// next one or tells how the upload ended. The bytes stay the caller's and must
// outlive the upload; the handle must not be used for anything else meanwhile.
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

private:
    enum class Stage {
        ListLeftovers,
        DeleteLeftovers,
        StoreTemporary,
        SizeOfTemporary,
        ListOfTemporary,
        Rename,
        StoreDirect,
        SizeOfDirect,
        ListOfDirect,
        DeleteDirect,
        DeleteTemporary,
    };
    struct CommandListFree {
        void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    };
    friend std::size_t unitUploadRead(char* target, std::size_t size, std::size_t count, void* upload);
    friend std::size_t unitUploadListing(char* data, std::size_t size, std::size_t count, void* upload);

    Outcome storeEnded(CURL* handle, CURLcode result, bool direct);
    Outcome listingEnded(CURL* handle, CURLcode result);
    // After a size check: the copy named by the stage is whole or not.
    Outcome checked(CURL* handle, bool whole, bool direct);
    // Deletes what the upload left (under the name too when direct), then
    // ends with outcome.
    Outcome cleanUp(CURL* handle, bool direct, Outcome outcome);
    Outcome next(CURL* handle, Stage stage);
    void setUp(CURL* handle, Stage stage);
    // The FTP commands of the request, sent in the folder after libcurl has
    // changed into it.
    void commands(CURL* handle, const std::vector<std::string>& list);
    // Says on standard error that a file the upload left could not be deleted.
    void notDeleted(const std::string& name, CURLcode result) const;

    Target target_;
    std::string temporary_;
    ReadAt read_;
    std::uint64_t size_;
    std::uint64_t cursor_ = 0;
    std::string listing_;
    std::vector<std::string> leftovers_;
    std::unique_ptr<curl_slist, CommandListFree> commands_;
    bool commandsMissing_ = false; // the list could not be made: the request proves nothing
    bool unitGone_ = false;        // the unit cannot be reached: nothing more is asked of it
    Stage stage_ = Stage::StoreTemporary;
    Outcome after_ = Outcome::Failed; // how the upload ends once the clean-up is over
};
