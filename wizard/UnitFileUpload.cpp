#include "wizard/UnitFileUpload.h"

#include "wizard/CurlEasyHandle.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <sstream>
#include <utility>
#include <vector>

namespace {

const char kTemporarySuffix[] = ".kx9part";
// A folder listing beyond this is no answer the upload can use.
constexpr std::size_t kMaxListingBytes = 1u << 20;

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::optional<std::uint64_t> decimal(const std::string& text)
{
    if (text.empty() || text.size() > 19 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return std::nullopt;
    return std::stoull(text);
}

std::vector<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> found;
    for (std::string word; in >> word;)
        found.push_back(word);
    return found;
}

} // namespace

std::size_t unitUploadRead(char* target, std::size_t size, std::size_t count, void* upload)
{
    UnitFileUpload& self = *static_cast<UnitFileUpload*>(upload);
    const std::size_t wanted = count != 0 && size > std::numeric_limits<std::size_t>::max() / count
                                   ? std::numeric_limits<std::size_t>::max()
                                   : size * count;
    const std::size_t n = std::min(wanted, self.size_ - self.cursor_);
    if (n > 0)
        std::memcpy(target, self.data_ + self.cursor_, n);
    self.cursor_ += n;
    return n;
}

std::size_t unitUploadListing(char* data, std::size_t size, std::size_t count, void* upload)
{
    UnitFileUpload& self = *static_cast<UnitFileUpload*>(upload);
    if (count != 0 && size > kMaxListingBytes / count)
        return 0;
    const std::size_t bytes = size * count;
    if (bytes > kMaxListingBytes - self.listing_.size())
        return 0; // anything but the chunk's size fails the request
    self.listing_.append(data, bytes);
    return bytes;
}

std::string UnitFileUpload::temporaryName(const std::string& name) { return name + kTemporarySuffix; }

std::string UnitFileUpload::nameBehindTemporary(const std::string& temporary)
{
    const std::string suffix = kTemporarySuffix;
    if (temporary.size() <= suffix.size() || !endsWith(temporary, suffix))
        return std::string();
    return temporary.substr(0, temporary.size() - suffix.size());
}

std::optional<std::uint64_t> UnitFileUpload::sizeInListing(const std::string& listing, const std::string& name)
{
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
        if (line.size() <= name.size() || !endsWith(line, name) || line[line.size() - name.size() - 1] != ' ')
            continue;
        const std::vector<std::string> before = words(line.substr(0, line.size() - name.size()));
        // Unix: mode, links, owner, [group,] size, month, day, time or year.
        if ((before.size() == 8 || before.size() == 7) && before[0].size() == 10)
            return decimal(before[before.size() - 4]);
        // MS-DOS: date, time, size (or "<DIR>").
        if (before.size() == 3)
            return decimal(before[2]);
    }
    return std::nullopt;
}

UnitFileUpload::UnitFileUpload(Target target, const unsigned char* data, std::size_t size)
    : target_(std::move(target)), temporary_(temporaryName(target_.name)), data_(data), size_(size)
{
}

UnitFileUpload::~UnitFileUpload() = default;

void UnitFileUpload::start(CURL* handle)
{
    after_ = Outcome::Failed;
    next(handle, Stage::StoreTemporary);
}

UnitFileUpload::Outcome UnitFileUpload::requestEnded(CURL* handle, CURLcode result)
{
    if (commandsMissing_)
        result = CURLE_OUT_OF_MEMORY;
    curl_off_t reported = -1;
    switch (stage_) {
    case Stage::StoreTemporary:
    case Stage::StoreDirect: {
        const bool direct = stage_ == Stage::StoreDirect;
        if (result == CURLE_OK)
            return next(handle, direct ? Stage::SizeOfDirect : Stage::SizeOfTemporary);
        // The unit answered, but not with its positive final reply: what it
        // may hold of the file is no copy (a store refused at its start left
        // nothing under the name). Without an answer the connection is gone,
        // and nothing more is asked of it.
        // (libcurl: a refusal at the start is CURLE_UPLOAD_FAILED, any final
        // reply but 226 or 250 CURLE_PARTIAL_FILE.)
        if (result == CURLE_UPLOAD_FAILED)
            return cleanUp(handle, false, Outcome::Failed);
        if (result == CURLE_PARTIAL_FILE)
            return cleanUp(handle, direct, Outcome::Failed);
        return Outcome::Failed;
    }
    case Stage::SizeOfTemporary:
    case Stage::SizeOfDirect: {
        const bool direct = stage_ == Stage::SizeOfDirect;
        if (result == CURLE_OK && curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &reported) == CURLE_OK &&
            reported >= 0)
            return checked(handle, static_cast<std::uint64_t>(reported) == size_, direct);
        // No size from SIZE: the folder's listing tells.
        return next(handle, direct ? Stage::ListOfDirect : Stage::ListOfTemporary);
    }
    case Stage::ListOfTemporary:
    case Stage::ListOfDirect: {
        if (result != CURLE_OK)
            return Outcome::Failed;
        const bool direct = stage_ == Stage::ListOfDirect;
        const std::optional<std::uint64_t> listed = sizeInListing(listing_, direct ? target_.name : temporary_);
        // A size nobody reports proves nothing.
        return checked(handle, listed && *listed == size_, direct);
    }
    case Stage::Rename:
        if (result == CURLE_OK)
            return Outcome::Succeeded;
        // A unit that cannot rename takes the file under its name directly.
        return result == CURLE_QUOTE_ERROR ? next(handle, Stage::StoreDirect) : Outcome::Failed;
    case Stage::DeleteDirect:
        return next(handle, Stage::DeleteTemporary);
    case Stage::DeleteTemporary:
        return after_;
    }
    return Outcome::Failed;
}

UnitFileUpload::Outcome UnitFileUpload::checked(CURL* handle, bool whole, bool direct)
{
    if (!whole)
        return cleanUp(handle, direct, Outcome::Failed);
    if (!direct)
        return next(handle, Stage::Rename);
    // The file stands whole under its name; the temporary copy is not needed.
    after_ = Outcome::Succeeded;
    return next(handle, Stage::DeleteTemporary);
}

UnitFileUpload::Outcome UnitFileUpload::cleanUp(CURL* handle, bool direct, Outcome outcome)
{
    after_ = outcome;
    return next(handle, direct && target_.deleteFailedDirectCopy ? Stage::DeleteDirect : Stage::DeleteTemporary);
}

UnitFileUpload::Outcome UnitFileUpload::next(CURL* handle, Stage stage)
{
    stage_ = stage;
    setUp(handle, stage);
    return Outcome::Running;
}

void UnitFileUpload::setUp(CURL* handle, Stage stage)
{
    curl_easy_reset(handle);
    commands_.reset();
    commandsMissing_ = false;
    const auto request = [&](const std::string& url) {
        CurlEasyHandle::prepareUnitRequest(handle, url, target_.port, target_.credentials.c_str());
        curl_easy_setopt(handle, CURLOPT_TIMEOUT, target_.requestTimeoutSeconds);
        if (target_.extraOptions)
            target_.extraOptions(handle);
    };
    switch (stage) {
    case Stage::StoreTemporary:
    case Stage::StoreDirect:
        request(target_.folderUrl + (stage == Stage::StoreDirect ? target_.name : temporary_));
        cursor_ = 0;
        curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(handle, CURLOPT_READFUNCTION, unitUploadRead);
        curl_easy_setopt(handle, CURLOPT_READDATA, this);
        break;
    case Stage::SizeOfTemporary:
    case Stage::SizeOfDirect:
        // No body: libcurl asks the unit for the size (SIZE) and fetches nothing.
        request(target_.folderUrl + (stage == Stage::SizeOfDirect ? target_.name : temporary_));
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
        break;
    case Stage::ListOfTemporary:
    case Stage::ListOfDirect:
        request(target_.folderUrl);
        listing_.clear();
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, unitUploadListing);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
        break;
    case Stage::Rename:
        request(target_.folderUrl);
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
        commands(handle, {"RNFR " + temporary_, "RNTO " + target_.name});
        break;
    case Stage::DeleteDirect:
    case Stage::DeleteTemporary:
        request(target_.folderUrl);
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
        commands(handle, {"DELE " + (stage == Stage::DeleteDirect ? target_.name : temporary_)});
        break;
    }
}

void UnitFileUpload::commands(CURL* handle, std::initializer_list<std::string> list)
{
    curl_slist* built = nullptr;
    for (const std::string& command : list) {
        curl_slist* const longer = curl_slist_append(built, command.c_str());
        if (longer == nullptr) {
            curl_slist_free_all(built);
            built = nullptr;
            commandsMissing_ = true;
            break;
        }
        built = longer;
    }
    commands_.reset(built);
    curl_easy_setopt(handle, CURLOPT_POSTQUOTE, commands_.get());
}
