#include "wizard/UnitFileUpload.h"

#include "wizard/CurlEasyHandle.h"
#include "wizard/CurlRequestDriver.h"
#include "wizard/UnitCleanUpRecord.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sstream>
#include <utility>

namespace {

const char kTemporarySuffix[] = ".kx9part";
// A folder listing beyond this is no answer the upload can use.
constexpr std::size_t kMaxListingBytes = 1u << 20;

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool allDigits(const std::string& text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

std::optional<std::uint64_t> decimal(const std::string& text)
{
    if (text.size() > 19 || !allDigits(text))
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

// Whether text is digits and the given separators in the given shape, "#"
// standing for a digit: "##:##" matches "16:08".
bool shaped(const std::string& text, const std::string& shape)
{
    if (text.size() != shape.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        if (shape[i] == '#' ? !digit : text[i] != shape[i])
            return false;
    }
    return true;
}

// A Unix mode column: the kind of entry, nine permission letters, and the
// mark some servers add for an ACL ("+") or a security context (".").
bool isUnixMode(const std::string& word)
{
    if (word.size() != 10 && !(word.size() == 11 && (word[10] == '.' || word[10] == '+' || word[10] == '@')))
        return false;
    if (std::strchr("-dlbcps", word[0]) == nullptr)
        return false;
    return std::all_of(word.begin() + 1, word.begin() + 10,
                       [](char c) { return std::strchr("-rwxsStTlL", c) != nullptr; });
}

bool isMonth(const std::string& word)
{
    static const std::array<const char*, 12> months = {"jan", "feb", "mar", "apr", "may", "jun",
                                                       "jul", "aug", "sep", "oct", "nov", "dec"};
    if (word.size() != 3)
        return false;
    std::string lower = word;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return std::find(months.begin(), months.end(), lower) != months.end();
}

bool isClockOrYear(const std::string& word)
{
    return shaped(word, "##:##") || shaped(word, "#:##") || shaped(word, "##:##:##") || shaped(word, "####");
}

// The size column of a Unix listing line (the words before the name), found
// from the date that follows it, so that listings with or without a group
// and with numeric owners all read.
std::optional<std::uint64_t> unixSize(const std::vector<std::string>& before)
{
    if (before.empty() || !isUnixMode(before[0]) || before[0][0] != '-')
        return std::nullopt;
    const std::size_t n = before.size();
    // "... <size> Dec 13 16:08" or "... <size> Dec 13 2026": mode, links, owner at least before.
    if (n >= 7 && isMonth(before[n - 3]) && allDigits(before[n - 2]) && before[n - 2].size() <= 2 &&
        isClockOrYear(before[n - 1]))
        return decimal(before[n - 4]);
    // "... <size> 2026-12-13 16:08" (ISO dates).
    if (n >= 6 && shaped(before[n - 2], "####-##-##") && isClockOrYear(before[n - 1]) && before[n - 1].size() != 4)
        return decimal(before[n - 3]);
    return std::nullopt;
}

// The size column of an MS-DOS listing line: date, time, size (or "<DIR>").
std::optional<std::uint64_t> dosSize(const std::vector<std::string>& before)
{
    if (before.size() != 3)
        return std::nullopt;
    const std::string& date = before[0];
    if (!shaped(date, "##-##-##") && !shaped(date, "##-##-####"))
        return std::nullopt;
    std::string time = before[1];
    if (time.size() > 2 && (endsWith(time, "AM") || endsWith(time, "PM")))
        time.resize(time.size() - 2);
    if (!shaped(time, "##:##") && !shaped(time, "#:##"))
        return std::nullopt;
    return decimal(before[2]);
}

// The unit could not be reached at all: not a byte of the request got to it.
bool unreached(CURL* handle, CURLcode result)
{
    long reply = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &reply);
    return result != CURLE_OK && reply == 0;
}

// Failures that end a store request before its STOR command was sent (or with
// STOR refused): the store left nothing under its name.
bool endedBeforeTheStore(CURL* handle, CURLcode result)
{
    switch (result) {
    case CURLE_UPLOAD_FAILED: // STOR itself refused
    case CURLE_LOGIN_DENIED:
    case CURLE_REMOTE_ACCESS_DENIED: // no such folder
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_COULDNT_SET_TYPE:
    case CURLE_FTP_PRET_FAILED:
    case CURLE_FTP_PORT_FAILED:
        return true;
    default:
        // FTP goes step by step: without a single reply, STOR was never sent.
        return unreached(handle, result);
    }
}

bool cannotConnect(CURL* handle, CURLcode result)
{
    return (result == CURLE_COULDNT_CONNECT || result == CURLE_COULDNT_RESOLVE_HOST) && unreached(handle, result);
}

} // namespace

std::size_t unitUploadRead(char* target, std::size_t size, std::size_t count, void* upload)
{
    UnitFileUpload& self = *static_cast<UnitFileUpload*>(upload);
    const std::size_t wanted = count != 0 && size > std::numeric_limits<std::size_t>::max() / count
                                   ? std::numeric_limits<std::size_t>::max()
                                   : size * count;
    const std::uint64_t left = self.size_ - self.cursor_;
    const std::size_t n = left < wanted ? static_cast<std::size_t>(left) : wanted;
    if (n == 0)
        return 0;
    const std::optional<std::size_t> read = self.read_(self.cursor_, target, n);
    if (!read || *read > n)
        return CURL_READFUNC_ABORT;
    // Fewer bytes than the size (a file that shrank) end the store early; the
    // size the unit then reports tells.
    self.cursor_ += *read;
    return *read;
}

int unitUploadTrace(CURL* handle, curl_infotype type, char* data, std::size_t size, void* upload)
{
    (void)handle;
    if (type == CURLINFO_HEADER_OUT && size >= 5 && std::memcmp(data, "STOR ", 5) == 0)
        static_cast<UnitFileUpload*>(upload)->storeSent_ = true;
    return 0;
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

std::string UnitFileUpload::listedName(const std::string& line)
{
    std::string name = line;
    name.erase(std::remove(name.begin(), name.end(), '\r'), name.end());
    const std::size_t slash = name.find_last_of('/');
    if (slash == std::string::npos)
        return name;
    // A folder before the name is the listed folder's own; one that climbs
    // out of it names no file of it.
    const std::string folder = "/" + name.substr(0, slash) + "/";
    if (folder.find("/../") != std::string::npos)
        return std::string();
    return name.substr(slash + 1);
}

std::optional<std::uint64_t> UnitFileUpload::sizeInListing(const std::string& listing, const std::string& name)
{
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
        if (line.size() <= name.size() || !endsWith(line, name) || line[line.size() - name.size() - 1] != ' ')
            continue;
        const std::vector<std::string> before = words(line.substr(0, line.size() - name.size()));
        if (const std::optional<std::uint64_t> size = unixSize(before))
            return size;
        if (const std::optional<std::uint64_t> size = dosSize(before))
            return size;
    }
    return std::nullopt;
}

UnitFileUpload::UnitFileUpload(Target target, const unsigned char* data, std::size_t size)
    : UnitFileUpload(
          std::move(target),
          [data](std::uint64_t offset, char* to, std::size_t n) -> std::optional<std::size_t> {
              std::memcpy(to, data + offset, n);
              return n;
          },
          size)
{
}

UnitFileUpload::UnitFileUpload(Target target, ReadAt read, std::uint64_t size)
    : target_(std::move(target)), temporary_(temporaryName(target_.name)), read_(std::move(read)), size_(size)
{
}

UnitFileUpload::~UnitFileUpload() = default;

UnitCleanUpRecord UnitFileUpload::record() const { return UnitCleanUpRecord(target_.recordPath, target_.recordLockWait); }

void UnitFileUpload::start(CURL* handle)
{
    after_ = Outcome::Failed;
    unitGone_ = false;
    interrupted_ = false;
    cleaningUpInterrupted_ = false;
    direct_.reset();
    previous_.reset();
    temporaryWrittenAt_.reset();
    pending_.clear();
    std::vector<std::string> foreign;
    if (!target_.recordPath.empty()) {
        for (UnitCleanUpRecord::Entry& entry : record().entries(target_.folderUrl)) {
            // Another unit at this address (or one the program cannot tell):
            // what it holds under the name is none of this program's cuts.
            if (entry.unit.empty() || entry.unit != target_.unit)
                foreign.push_back(entry.name);
            else
                pending_.push_back(std::move(entry));
        }
    }
    forget(foreign);
    seen_.assign(pending_.size(), Seen());
    index_ = 0;
    if (!pending_.empty()) {
        next(handle, Stage::PendingProbe);
        return;
    }
    beginStore(handle);
}

void UnitFileUpload::interrupt(std::chrono::steady_clock::time_point by)
{
    interrupted_ = true;
    cleanUpBy_ = by;
}

bool UnitFileUpload::endThrough(CurlRequestDriver& requests, CURL* handle, std::chrono::steady_clock::time_point by)
{
    using std::chrono::milliseconds;
    // Each clean-up request ends by `by` on its own; this much more is given
    // to the driver to report it.
    const milliseconds slack(100);
    const auto left = [by] {
        return std::max(milliseconds(0), std::chrono::duration_cast<milliseconds>(by - std::chrono::steady_clock::now()));
    };
    interrupt(by);
    if (!requests.stopWithin(left() + slack))
        return false;
    Outcome outcome = requestEnded(handle, CURLE_ABORTED_BY_CALLBACK);
    while (outcome == Outcome::Running && requests.start(handle)) {
        CURLcode result = CURLE_FAILED_INIT;
        while (!requests.advance(result)) {
            if (std::chrono::steady_clock::now() >= by + slack)
                return requests.stopWithin(slack);
            requests.wait(static_cast<int>((left() + slack).count()));
        }
        outcome = requestEnded(handle, result);
    }
    return true;
}

UnitFileUpload::Outcome UnitFileUpload::beginStore(CURL* handle)
{
    return next(handle, target_.leftoverOf ? Stage::ListLeftovers : Stage::StoreTemporary);
}

namespace {

std::optional<std::uint64_t> reportedSize(CURL* handle, CURLcode result)
{
    curl_off_t reported = -1;
    if (result != CURLE_OK || curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &reported) != CURLE_OK ||
        reported < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(reported);
}

// The time the unit gave for the file (MDTM), in seconds since the epoch;
// also where the size asked for after it was refused.
std::optional<std::int64_t> reportedTime(CURL* handle)
{
    curl_off_t time = -1;
    if (curl_easy_getinfo(handle, CURLINFO_FILETIME_T, &time) != CURLE_OK || time < 0)
        return std::nullopt;
    return static_cast<std::int64_t>(time);
}

// The unit's "no such file" (550) to SIZE or to a retrieve.
bool noSuchFile(CURLcode result) { return result == CURLE_REMOTE_FILE_NOT_FOUND; }

// A unit out of reach, or without the folder, takes no store either.
bool folderOutOfReach(CURL* handle, CURLcode result)
{
    return result != CURLE_OK &&
           (unreached(handle, result) || result == CURLE_REMOTE_ACCESS_DENIED || result == CURLE_LOGIN_DENIED);
}

} // namespace

UnitFileUpload::Outcome UnitFileUpload::requestEnded(CURL* handle, CURLcode result)
{
    // The request an end from outside cut tells nothing about the unit.
    if (interrupted_ && !cleaningUpInterrupted_)
        return interrupted(handle);
    if (commandsMissing_)
        result = CURLE_OUT_OF_MEMORY;
    if (cannotConnect(handle, result))
        unitGone_ = true;
    switch (stage_) {
    case Stage::PendingProbe:
        return probed(handle, result);
    case Stage::PendingList:
        if (folderOutOfReach(handle, result))
            return Outcome::Failed;
        if (result == CURLE_OK)
            for (std::size_t i = 0; i < pending_.size(); ++i)
                if (seen_[i].asked && !seen_[i].gone && !seen_[i].size)
                    seen_[i].size = sizeInListing(listing_, pending_[i].name);
        return pendingDecided(handle);
    case Stage::ListLeftovers:
        return listingEnded(handle, result);
    case Stage::DeleteLeftovers:
        // Each delete may fail on its own (the commands say so); a failed
        // request is a unit that went away, which the store finds out.
        if (result != CURLE_OK)
            for (const std::string& leftover : leftovers_)
                notDeleted(leftover, result);
        return next(handle, Stage::StoreTemporary);
    case Stage::StoreTemporary:
        return storeEnded(handle, result, false);
    case Stage::StoreDirect:
        closeWindow();
        return storeEnded(handle, result, true);
    case Stage::SizeOfTemporary:
    case Stage::SizeOfDirect: {
        const bool direct = stage_ == Stage::SizeOfDirect;
        if (!direct)
            temporaryWrittenAt_ = reportedTime(handle);
        if (const std::optional<std::uint64_t> reported = reportedSize(handle, result))
            return checked(handle, *reported == size_, direct);
        if (unitGone_)
            return checked(handle, false, direct);
        // No size from SIZE: the folder's listing tells.
        return next(handle, direct ? Stage::ListOfDirect : Stage::ListOfTemporary);
    }
    case Stage::ListOfTemporary:
    case Stage::ListOfDirect: {
        const bool direct = stage_ == Stage::ListOfDirect;
        if (result != CURLE_OK)
            return checked(handle, false, direct);
        const std::optional<std::uint64_t> listed = sizeInListing(listing_, direct ? target_.name : temporary_);
        // A size nobody reports proves nothing.
        return checked(handle, listed && *listed == size_, direct);
    }
    case Stage::Rename:
        if (result == CURLE_OK)
            return next(handle, Stage::SizeOfRenamed);
        // A unit that cannot rename takes the file under its name directly.
        if (result == CURLE_QUOTE_ERROR)
            return storeDirect(handle);
        return cleanUp(handle, {temporary_}, Outcome::Failed);
    case Stage::SizeOfRenamed:
        renamedSize_ = reportedSize(handle, result);
        if (renamedSize_)
            return renamedSized(handle, *renamedSize_ == size_);
        if (unitGone_)
            return renamedSized(handle, false);
        return next(handle, Stage::ListOfRenamed);
    case Stage::ListOfRenamed: {
        const std::optional<std::uint64_t> listed =
            result == CURLE_OK ? sizeInListing(listing_, target_.name) : std::nullopt;
        return renamedSized(handle, listed && *listed == size_);
    }
    case Stage::Delete:
        return askGone(handle, std::move(check_), purpose_);
    case Stage::Gone:
    case Stage::GoneRetrieve:
        return goneAnswered(handle, result);
    }
    return Outcome::Failed;
}

UnitFileUpload::Outcome UnitFileUpload::probed(CURL* handle, CURLcode result)
{
    if (folderOutOfReach(handle, result))
        return Outcome::Failed;
    Seen& seen = seen_[index_];
    seen.asked = result == CURLE_OK || noSuchFile(result);
    seen.gone = noSuchFile(result);
    seen.size = reportedSize(handle, result);
    seen.writtenAt = reportedTime(handle);
    if (++index_ < pending_.size())
        return next(handle, Stage::PendingProbe);
    const bool unsized = std::any_of(seen_.begin(), seen_.end(),
                                     [](const Seen& s) { return s.asked && !s.gone && !s.size; });
    return unsized ? next(handle, Stage::PendingList) : pendingDecided(handle);
}

UnitFileUpload::Outcome UnitFileUpload::pendingDecided(CURL* handle)
{
    std::vector<std::string> settled; // gone, or no cut of this program's any more
    std::vector<std::string> cut;
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        const Seen& seen = seen_[i];
        if (!seen.asked)
            continue; // no answer: the entry waits for the next upload
        if (!seen.gone && UnitCleanUpRecord::holdsCutCopy(pending_[i], target_.unit, seen.size, seen.writtenAt))
            cut.push_back(pending_[i].name);
        else
            settled.push_back(pending_[i].name);
    }
    forget(settled);
    if (cut.empty())
        return beginStore(handle);
    return remove(handle, std::move(cut), Purpose::Pending);
}

UnitFileUpload::Outcome UnitFileUpload::listingEnded(CURL* handle, CURLcode result)
{
    if (result != CURLE_OK) {
        if (folderOutOfReach(handle, result))
            return Outcome::Failed;
        return next(handle, Stage::StoreTemporary);
    }
    leftovers_.clear();
    std::istringstream lines(listing_);
    for (std::string line; std::getline(lines, line);) {
        const std::string name = listedName(line);
        const std::string behind = nameBehindTemporary(name);
        if (!behind.empty() && target_.leftoverOf(behind) &&
            std::find(leftovers_.begin(), leftovers_.end(), name) == leftovers_.end())
            leftovers_.push_back(name);
    }
    return next(handle, leftovers_.empty() ? Stage::StoreTemporary : Stage::DeleteLeftovers);
}

UnitFileUpload::Outcome UnitFileUpload::storeEnded(CURL* handle, CURLcode result, bool direct)
{
    if (result == CURLE_OK)
        return next(handle, direct ? Stage::SizeOfDirect : Stage::SizeOfTemporary);
    // The unit did not give its positive final reply: what it may hold of the
    // file is no copy. (libcurl: a refusal at the start is
    // CURLE_UPLOAD_FAILED, any final reply but 226 or 250 CURLE_PARTIAL_FILE;
    // a cut, a stall or a time-out ends with a transfer error.)
    if (!endedBeforeTheStore(handle, result))
        return checked(handle, false, direct);
    // Nothing was stored this time; only a whole temporary copy may stand
    // (when the store under the name itself was the one refused).
    if (!direct)
        return Outcome::Failed;
    // What the name holds is not this upload's: the record holds for it what it held before.
    if (previous_ && !record().add({*previous_}))
        std::fprintf(stderr, "Unit file store: %s cannot be brought up to date\n", record().path().c_str());
    if (!previous_)
        forget({target_.name});
    direct_.reset();
    return cleanUp(handle, {temporary_}, Outcome::Failed);
}

UnitFileUpload::Outcome UnitFileUpload::renamedSized(CURL* handle, bool whole)
{
    // Not shown renamed: the name may still hold the older copy, which
    // stays; only the temporary file is this upload's to delete.
    if (!whole)
        return cleanUp(handle, {temporary_}, Outcome::Failed);
    return askGone(handle, {temporary_}, Purpose::Renamed);
}

UnitFileUpload::Outcome UnitFileUpload::checked(CURL* handle, bool whole, bool direct)
{
    if (!whole)
        return cleanUp(handle, direct ? std::vector<std::string>{target_.name, temporary_}
                                      : std::vector<std::string>{temporary_},
                       Outcome::Failed);
    if (!direct)
        return next(handle, Stage::Rename);
    // The file stands whole under its name; the temporary copy is not needed.
    forget({target_.name});
    direct_.reset();
    return cleanUp(handle, {temporary_}, Outcome::Succeeded);
}

UnitFileUpload::Outcome UnitFileUpload::storeDirect(CURL* handle)
{
    // Recorded before the first byte overwrites the name, so that whatever
    // ends the program meanwhile, the next upload deletes a cut copy; and
    // only then. A store that no record would let the next upload clean up
    // is not begun: the older copy stays, and the upload fails.
    if (target_.recordPath.empty()) {
        std::fprintf(stderr, "Unit file store: %s%s cannot take the file under its name without a clean-up record\n",
                     target_.folderUrl.c_str(), target_.name.c_str());
        return cleanUp(handle, {temporary_}, Outcome::Failed);
    }
    const UnitCleanUpRecord kept = record();
    for (UnitCleanUpRecord::Entry& entry : kept.entries(target_.folderUrl))
        if (entry.name == target_.name)
            previous_ = std::move(entry);
    UnitCleanUpRecord::Entry direct{target_.folderUrl, target_.name, target_.unit, size_, -1, -1};
    UnitCleanUpRecord::Entry temporary{target_.folderUrl, temporary_, target_.unit, size_, -1, -1};
    if (temporaryWrittenAt_) {
        // Every byte under the name is written after the temporary copy's last.
        direct.writtenFrom = *temporaryWrittenAt_;
        temporary.writtenFrom = *temporaryWrittenAt_;
        temporary.writtenUntil = *temporaryWrittenAt_;
    }
    if (!kept.add({direct, temporary})) {
        std::fprintf(stderr, "Unit file store: %s cannot note %s%s for its clean-up; the file does not go under its name\n",
                     kept.path().c_str(), target_.folderUrl.c_str(), target_.name.c_str());
        return cleanUp(handle, {temporary_}, Outcome::Failed);
    }
    direct_ = direct;
    return next(handle, Stage::StoreDirect);
}

void UnitFileUpload::closeWindow()
{
    if (!direct_ || direct_->writtenFrom < 0)
        return;
    // The unit's clock runs with this one: from the temporary copy's time, no
    // byte under the name is written later than the time since its store
    // began, and a little for the unit's own rounding and what was in flight.
    constexpr std::int64_t kSlackSeconds = 2;
    const auto since = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() -
                                                                        temporaryStoreBegan_);
    direct_->writtenUntil = direct_->writtenFrom + static_cast<std::int64_t>(since.count()) + 1 + kSlackSeconds;
    if (!record().add({*direct_}))
        std::fprintf(stderr, "Unit file store: %s cannot be brought up to date\n", record().path().c_str());
}

UnitFileUpload::Outcome UnitFileUpload::remove(CURL* handle, std::vector<std::string> names, Purpose purpose)
{
    purpose_ = purpose;
    check_ = std::move(names);
    if (unitGone_)
        return askGone(handle, std::move(check_), purpose);
    return next(handle, Stage::Delete);
}

UnitFileUpload::Outcome UnitFileUpload::askGone(CURL* handle, std::vector<std::string> names, Purpose purpose)
{
    purpose_ = purpose;
    check_ = std::move(names);
    presence_.assign(check_.size(), Presence::Unknown);
    index_ = 0;
    if (unitGone_ || check_.empty() || pastCleanUpBound())
        return goneChecked(handle);
    return next(handle, Stage::Gone);
}

std::vector<std::string> UnitFileUpload::sizeCommands(const std::string& path)
{
    // A unit may refuse SIZE in ASCII mode (with 550, as for a missing file),
    // and a request without a body leaves the mode as it was. "*": a refusal
    // of SIZE fails no request, and the connection stays.
    return {"TYPE I", "*SIZE " + path};
}

void UnitFileUpload::askByRetrieve(CURL* handle)
{
    curl_easy_setopt(handle, CURLOPT_IGNORE_CONTENT_LENGTH, 1L); // no SIZE first
    curl_easy_setopt(handle, CURLOPT_RANGE, "0-0");              // into the handle's sink
}

UnitFileUpload::Presence UnitFileUpload::presenceOf(CURL* handle, CURLcode result, bool retrieved)
{
    if (retrieved) {
        if (noSuchFile(result))
            return Presence::Gone;
        return result == CURLE_OK ? Presence::There : Presence::Unknown;
    }
    long reply = 0;
    if (result != CURLE_OK || curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &reply) != CURLE_OK)
        return Presence::Unknown;
    if (reply == 550)
        return Presence::Gone;
    return reply == 213 ? Presence::There : Presence::Unknown;
}

UnitFileUpload::Outcome UnitFileUpload::goneAnswered(CURL* handle, CURLcode result)
{
    const bool retrieved = stage_ == Stage::GoneRetrieve;
    presence_[index_] = presenceOf(handle, result, retrieved);
    // A unit that gives no size for the name: its retrieve tells.
    if (!retrieved && result == CURLE_OK && presence_[index_] == Presence::Unknown && !pastCleanUpBound())
        return next(handle, Stage::GoneRetrieve);
    if (unitGone_ || ++index_ >= check_.size() || pastCleanUpBound())
        return goneChecked(handle);
    return next(handle, Stage::Gone);
}

UnitFileUpload::Outcome UnitFileUpload::goneChecked(CURL* handle)
{
    switch (purpose_) {
    case Purpose::Pending: {
        std::vector<std::string> gone;
        for (std::size_t i = 0; i < check_.size(); ++i) {
            if (presence_[i] == Presence::Gone)
                gone.push_back(check_[i]);
            else
                notDeleted(check_[i], CURLE_QUOTE_ERROR);
        }
        // What stays stays recorded for the next upload; this one goes on
        // (its own copy may replace it).
        forget(gone);
        return beginStore(handle);
    }
    case Purpose::Renamed:
        if (presence_.front() != Presence::Gone)
            return cleanUp(handle, {temporary_}, Outcome::Failed);
        // A cut copy an earlier upload left under the name is gone with the rename.
        forget({target_.name});
        return Outcome::Succeeded;
    case Purpose::CleanUp:
        return cleanUpChecked();
    }
    return Outcome::Failed;
}

UnitFileUpload::Outcome UnitFileUpload::cleanUp(CURL* handle, std::vector<std::string> names, Outcome outcome)
{
    after_ = outcome;
    cleaning_ = names;
    return remove(handle, std::move(names), Purpose::CleanUp);
}

UnitFileUpload::Outcome UnitFileUpload::cleanUpChecked()
{
    std::vector<std::string> gone;
    for (std::size_t i = 0; i < check_.size(); ++i) {
        if (presence_[i] == Presence::Gone)
            gone.push_back(check_[i]);
        else
            notDeleted(check_[i], unitGone_            ? CURLE_COULDNT_CONNECT
                                  : pastCleanUpBound() ? CURLE_OPERATION_TIMEDOUT
                                                       : CURLE_QUOTE_ERROR);
    }
    forget(gone);
    return after_;
}

UnitFileUpload::Outcome UnitFileUpload::interrupted(CURL* handle)
{
    cleaningUpInterrupted_ = true;
    const bool directNotBegun = stage_ == Stage::StoreDirect && !storeSent_;
    if (stage_ == Stage::StoreDirect)
        closeWindow();
    if (directNotBegun) {
        if (previous_ && !record().add({*previous_}))
            std::fprintf(stderr, "Unit file store: %s cannot be brought up to date\n", record().path().c_str());
        if (!previous_)
            forget({target_.name});
    }
    std::vector<std::string> names = namesLeft();
    if (names.empty())
        return after_;
    if (pastCleanUpBound()) {
        check_ = std::move(names);
        presence_.assign(check_.size(), Presence::Unknown);
        return cleanUpChecked();
    }
    return cleanUp(handle, std::move(names), after_);
}

std::vector<std::string> UnitFileUpload::namesLeft() const
{
    switch (stage_) {
    case Stage::PendingProbe:
    case Stage::PendingList:
    case Stage::ListLeftovers:
    case Stage::DeleteLeftovers:
        return {}; // nothing of this upload's is on the unit yet
    case Stage::StoreTemporary:
    case Stage::SizeOfTemporary:
    case Stage::ListOfTemporary:
    case Stage::Rename:
    case Stage::SizeOfRenamed:
    case Stage::ListOfRenamed:
        return {temporary_};
    case Stage::StoreDirect:
        if (!storeSent_)
            return {temporary_};
        return {target_.name, temporary_};
    case Stage::SizeOfDirect:
    case Stage::ListOfDirect:
        return {target_.name, temporary_};
    case Stage::Delete:
    case Stage::Gone:
    case Stage::GoneRetrieve:
        switch (purpose_) {
        case Purpose::Pending:
            return {};
        case Purpose::Renamed:
            return {temporary_};
        case Purpose::CleanUp:
            return cleaning_;
        }
    }
    return {};
}

bool UnitFileUpload::pastCleanUpBound() const
{
    return cleaningUpInterrupted_ && std::chrono::steady_clock::now() >= cleanUpBy_;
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
    storeSent_ = false;
    const auto request = [&](const std::string& url) {
        CurlEasyHandle::prepareUnitRequest(handle, url, target_.port, target_.credentials.c_str());
        curl_easy_setopt(handle, CURLOPT_TIMEOUT, target_.requestTimeoutSeconds);
        if (!cleaningUpInterrupted_) {
            if (target_.requestOptions)
                target_.requestOptions(handle);
            return;
        }
        // The owner's own options would end these requests at once; they
        // have the bound of the clean-up instead, on a connection of their
        // own (the one of the ended request was cut).
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(cleanUpBy_ -
                                                                                 std::chrono::steady_clock::now());
        const long bound = std::max(1L, static_cast<long>(left.count()));
        curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, bound);
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, bound);
        curl_easy_setopt(handle, CURLOPT_FRESH_CONNECT, stage == Stage::Delete ? 1L : 0L);
    };
    const auto listing = [&] {
        request(target_.folderUrl);
        listing_.clear();
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, unitUploadListing);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
    };
    // The folder, no body: only the commands, sent once libcurl is in it.
    const auto inFolder = [&](const std::vector<std::string>& list) {
        request(target_.folderUrl);
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
        commands(handle, list);
    };
    // "*": the next delete is sent even when one fails.
    const auto deletes = [&](const std::vector<std::string>& names) {
        std::vector<std::string> list;
        for (const std::string& name : names)
            list.push_back("*DELE " + name);
        inFolder(list);
    };
    // No body: libcurl asks the unit for the size (SIZE) and fetches nothing.
    const auto sizeOf = [&](const std::string& name) {
        request(target_.folderUrl + name);
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    };
    switch (stage) {
    case Stage::PendingProbe:
        sizeOf(pending_[index_].name);
        curl_easy_setopt(handle, CURLOPT_FILETIME, 1L); // and its time (MDTM)
        break;
    case Stage::ListLeftovers:
        listing();
        curl_easy_setopt(handle, CURLOPT_DIRLISTONLY, 1L);
        break;
    case Stage::DeleteLeftovers:
        deletes(leftovers_);
        break;
    case Stage::StoreTemporary:
    case Stage::StoreDirect:
        if (stage == Stage::StoreTemporary)
            temporaryStoreBegan_ = std::chrono::steady_clock::now();
        request(target_.folderUrl + (stage == Stage::StoreDirect ? target_.name : temporary_));
        cursor_ = 0;
        curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(handle, CURLOPT_READFUNCTION, unitUploadRead);
        curl_easy_setopt(handle, CURLOPT_READDATA, this);
        // The trace tells whether the store command went out: from then on
        // the unit may hold part of the file under the stored name.
        curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, unitUploadTrace);
        curl_easy_setopt(handle, CURLOPT_DEBUGDATA, this);
        curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L);
        if (target_.verdictSeconds > 0)
            curl_easy_setopt(handle, CURLOPT_SERVER_RESPONSE_TIMEOUT, target_.verdictSeconds);
        if (target_.storeOptions)
            target_.storeOptions(handle);
        break;
    case Stage::SizeOfTemporary:
        sizeOf(temporary_);
        // The unit's time of the copy dates what a store under the name may leave.
        curl_easy_setopt(handle, CURLOPT_FILETIME, 1L);
        break;
    case Stage::SizeOfDirect:
    case Stage::SizeOfRenamed:
        sizeOf(target_.name);
        break;
    case Stage::PendingList:
    case Stage::ListOfTemporary:
    case Stage::ListOfDirect:
    case Stage::ListOfRenamed:
        listing();
        break;
    case Stage::Rename:
        inFolder({"RNFR " + temporary_, "RNTO " + target_.name});
        break;
    case Stage::Delete:
        deletes(check_);
        break;
    case Stage::Gone:
        inFolder(sizeCommands(check_[index_]));
        break;
    case Stage::GoneRetrieve:
        request(target_.folderUrl + check_[index_]);
        askByRetrieve(handle);
        break;
    }
}

void UnitFileUpload::commands(CURL* handle, const std::vector<std::string>& list)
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

void UnitFileUpload::notDeleted(const std::string& name, CURLcode result) const
{
    std::fprintf(stderr, "Unit file store: %s%s left behind, not deleted (%s)\n", target_.folderUrl.c_str(),
                 name.c_str(), curl_easy_strerror(result));
}

void UnitFileUpload::forget(const std::vector<std::string>& names) const
{
    if (target_.recordPath.empty() || names.empty())
        return;
    const UnitCleanUpRecord kept = record();
    if (!kept.remove(target_.folderUrl, names))
        std::fprintf(stderr, "Unit file store: %s cannot be brought up to date\n", kept.path().c_str());
}
