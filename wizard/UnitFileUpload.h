#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// Puts one file into a folder of the unit's FTP store so that no cut copy ever
// stands under the file's name, and proves the new copy whole before the
// caller lets any older copy go:
//  1. the bytes are stored under a temporary name (the name + ".kx9part");
//  2. the unit's final reply to the store must be positive, and the size it
//     reports for the temporary file (SIZE, or the folder's LIST when it gives
//     no size) must be the size of the bytes;
//  3. the temporary file is renamed to the name (RNFR, RNTO), which replaces
//     an older file of that name in one step.
// A unit that refuses the rename gets the bytes stored under the name itself,
// checked the same way, and the temporary file deleted. A copy that fails its
// check is deleted again: the temporary one always, one stored under the name
// when the caller says so. A transfer that breaks off leaves at most a file
// under the temporary name, which the library's scan ignores and deletes.
//
// The upload is a sequence of requests on one easy handle that the caller
// performs (through a request driver): start() sets the handle up for the
// first request, and each requestEnded() either sets it up for the next one
// or tells how the upload ended. The bytes stay the caller's and must outlive
// the upload; the handle must not be used for anything else meanwhile.
// Threads: one thread at a time.
class UnitFileUpload {
public:
    struct Target {
        std::string folderUrl;           // "ftp://" + address [+ ":" + port] + "/" + folder + "/"
        std::string name;                // the file's name in that folder
        long port = 21;
        std::string credentials;         // "user:password"
        long requestTimeoutSeconds = 0;  // 0: only the transfer limits bound each request
        bool deleteFailedDirectCopy = true;
        std::function<void(CURL*)> extraOptions; // set on every request (a progress function)
    };
    enum class Outcome { Running, Succeeded, Failed };

    // The name under which the bytes travel.
    static std::string temporaryName(const std::string& name);
    // The name a temporary name stands for; empty when it is no temporary name.
    static std::string nameBehindTemporary(const std::string& temporary);
    // The size that a LIST answer gives for the entry name, in the Unix form
    // ("-rw-r--r-- 1 owner group <size> <date> <name>") or the MS-DOS form
    // ("<date> <time> <size> <name>"); none when the entry or its size is not there.
    static std::optional<std::uint64_t> sizeInListing(const std::string& listing, const std::string& name);

    UnitFileUpload(Target target, const unsigned char* data, std::size_t size);
    ~UnitFileUpload();
    UnitFileUpload(const UnitFileUpload&) = delete;
    UnitFileUpload& operator=(const UnitFileUpload&) = delete;

    void start(CURL* handle);
    // The request set up last has ended with result: Running when the handle
    // is set up for the next one.
    Outcome requestEnded(CURL* handle, CURLcode result);

private:
    enum class Stage {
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

    Outcome next(CURL* handle, Stage stage);
    // After a size check: the copy named by the stage is whole or not.
    Outcome checked(CURL* handle, bool whole, bool direct);
    // Deletes what failed, then ends with outcome.
    Outcome cleanUp(CURL* handle, bool direct, Outcome outcome);
    void setUp(CURL* handle, Stage stage);
    // The FTP commands of the request, sent in the folder after libcurl has
    // changed into it.
    void commands(CURL* handle, std::initializer_list<std::string> list);

    Target target_;
    std::string temporary_;
    const unsigned char* data_;
    std::size_t size_;
    std::size_t cursor_ = 0;
    std::string listing_;
    std::unique_ptr<curl_slist, CommandListFree> commands_;
    bool commandsMissing_ = false; // the list could not be made: the request proves nothing
    Stage stage_ = Stage::StoreTemporary;
    Outcome after_ = Outcome::Failed; // how the upload ends once the clean-up is over
};
