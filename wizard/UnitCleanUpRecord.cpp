/*
 * Keeps a small tab-separated text file of possibly cut uploads and decides whether a copy seen on
 * a unit may be one of them. Reading entries, adding and removing each take the lock, load the
 * whole file and, for a change, write the whole list back. The private read and write take no lock
 * themselves and rely on the caller's. The same URL, name and control-character checks run before
 * writing and after reading, so separators cannot slip into a field.
 */
#include "wizard/UnitCleanUpRecord.h"

#include "device/AtomicFileWriter.h"
#include "widgets/DeviceDefinition.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

const char UnitCleanUpRecord::kFileName[] = "UnitCleanUp";

namespace {

// A record beyond this is no record this program wrote: it is read as empty.
constexpr std::size_t kMaxRecordBytes = 1 << 20;
constexpr std::size_t kMaxNameLength = 255;

// Tab and newline fall in this range. The cast matters where char is signed: UTF-8 bytes from 0x80
// up would otherwise be negative and count as control characters.
bool hasControlCharacter(const std::string& text)
{
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// Holds the record's lock file exclusively for its life, once it has it:
// tried at once and then again until the bound has passed. Without a lock
// file (a folder that cannot take one) the record goes unlocked: writing it
// fails there too.
class RecordLock {
public:
    // The lock sits on a file of its own because the record is deleted when it empties; a lock on
    // the record would then belong to a file no longer under that name.
    RecordLock(const std::string& recordPath, std::chrono::milliseconds wait)
        : fd_(::open((recordPath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666))
    {
        if (fd_ < 0)
            return;
        const auto until = std::chrono::steady_clock::now() + wait;
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            // The deadline is looked at only after a failed try, so a wait of zero still tries
            // once. An error other than a busy lock or an interrupting signal gives up at once.
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= until) {
                ::close(fd_);
                fd_ = -1;
                held_ = false;
                return;
            }
            std::this_thread::sleep_for(kRetry);
        }
    }
    ~RecordLock()
    {
        if (fd_ >= 0)
            ::close(fd_); // lets the lock go
    }
    // A copy would close the same descriptor a second time.
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;

    // False when another holder kept the lock beyond the bound.
    bool held() const { return held_; }

private:
    // Record changes take a few milliseconds: a short retry loses no time.
    static constexpr std::chrono::milliseconds kRetry{5};
    int fd_;
    // Turns false only when flock gave up. A lock file that could not be opened leaves this true
    // with fd_ negative, so callers must ask held() and not look at the descriptor.
    bool held_ = true;
};

bool readNumber(const std::string& text, std::int64_t& value)
{
    if (text.empty() || text.size() > 19)
        return false;
    const bool negative = text[0] == '-';
    if (negative && text != "-1")
        return false; // only "not known" is negative
    // std::stoll alone would accept "+5" and read "12x" as 12; this test refuses both.
    if (!negative && !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    value = std::stoll(text);
    return true;
}

// Empty fields are kept, so an entry with an empty unit still splits into the six parts read()
// demands: "a", two tabs and "b" give three fields, the middle one empty.
std::vector<std::string> fields(const std::string& line)
{
    std::vector<std::string> found;
    std::size_t begin = 0;
    for (std::size_t tab; (tab = line.find('\t', begin)) != std::string::npos; begin = tab + 1)
        found.push_back(line.substr(begin, tab - begin));
    found.push_back(line.substr(begin));
    return found;
}

// Folder and name alone identify an entry. The unit is left out, so an upload to another unit at
// the same address replaces the older entry.
bool sameFile(const UnitCleanUpRecord::Entry& a, const UnitCleanUpRecord::Entry& b)
{
    return a.folderUrl == b.folderUrl && a.name == b.name;
}

} // namespace

std::string UnitCleanUpRecord::unitAt(const std::string& address)
{
    const DeviceDefinition unit = currentDevice();
    if (address.empty() || unit.address != address || (unit.instanceName.empty() && unit.softwareVersion.empty()))
        return std::string();
    // The unit's own texts, kept off the record's separators.
    std::string identity = unit.instanceName + " / " + unit.softwareVersion;
    // add() refuses a unit text with control characters, so they become "?" here and the identity
    // can be recorded.
    std::replace_if(identity.begin(), identity.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }, '?');
    return identity;
}

bool UnitCleanUpRecord::holdsCutCopy(const Entry& entry, const std::string& unit, std::optional<std::uint64_t> size,
                                     std::optional<std::int64_t> writtenAt)
{
    // Whatever is not known proves nothing: such a copy is not deleted.
    if (entry.unit.empty() || entry.unit != unit || !size || *size > entry.largest || !writtenAt ||
        entry.writtenFrom < 0 || *writtenAt < entry.writtenFrom)
        return false;
    // Both ends of the window count. With largest 1000 and a window of 500 to 520, a copy of 1000
    // bytes written at 520 fits, while 1001 bytes or a time of 521 does not. An unknown end leaves
    // the window open.
    return entry.writtenUntil < 0 || *writtenAt <= entry.writtenUntil;
}

UnitCleanUpRecord UnitCleanUpRecord::in(const std::string& settingsFolder, std::chrono::milliseconds lockWait)
{
    return UnitCleanUpRecord(settingsFolder + kFileName, lockWait);
}

UnitCleanUpRecord::UnitCleanUpRecord(std::string path, std::chrono::milliseconds lockWait)
    : path_(std::move(path)), lockWait_(lockWait)
{
}

bool UnitCleanUpRecord::isFolderUrl(const std::string& text)
{
    const std::string scheme = "ftp://";
    return text.size() > scheme.size() + 1 && text.compare(0, scheme.size(), scheme) == 0 && text.back() == '/' &&
           !hasControlCharacter(text);
}

bool UnitCleanUpRecord::isPlainName(const std::string& text)
{
    return !text.empty() && text.size() <= kMaxNameLength && text != "." && text != ".." &&
           text.find('/') == std::string::npos && !hasControlCharacter(text);
}

std::vector<UnitCleanUpRecord::Entry> UnitCleanUpRecord::entries(const std::string& folderUrl) const
{
    const RecordLock lock(path_, lockWait_);
    std::vector<Entry> found;
    if (!lock.held())
        return found;
    for (Entry& entry : read())
        if (entry.folderUrl == folderUrl)
            found.push_back(std::move(entry));
    return found;
}

std::vector<std::string> UnitCleanUpRecord::names(const std::string& folderUrl) const
{
    std::vector<std::string> found;
    // entries() takes the lock, so none is taken here: flock treats a second open of the lock file
    // as another holder, and a nested lock would wait out its bound and fail.
    for (Entry& entry : entries(folderUrl))
        found.push_back(std::move(entry.name));
    return found;
}

bool UnitCleanUpRecord::add(const std::vector<Entry>& added) const
{
    // Checked before anything is touched, so one bad entry refuses the whole batch and the record
    // stays as it was.
    const bool keepable = std::all_of(added.begin(), added.end(), [](const Entry& entry) {
        return isFolderUrl(entry.folderUrl) && isPlainName(entry.name) && !hasControlCharacter(entry.unit);
    });
    if (!keepable)
        return false;
    const RecordLock lock(path_, lockWait_);
    if (!lock.held())
        return false;
    std::vector<Entry> kept = read();
    for (const Entry& entry : added) {
        // A match is overwritten where it stands, which keeps the recorded order; if the batch
        // names the same file twice, the later entry wins.
        const auto same = std::find_if(kept.begin(), kept.end(), [&](const Entry& other) { return sameFile(entry, other); });
        if (same != kept.end())
            *same = entry;
        else
            kept.push_back(entry);
    }
    return write(kept);
}

bool UnitCleanUpRecord::remove(const std::string& folderUrl, const std::vector<std::string>& names) const
{
    const RecordLock lock(path_, lockWait_);
    if (!lock.held())
        return false;
    std::vector<Entry> kept = read();
    const auto gone = std::remove_if(kept.begin(), kept.end(), [&](const Entry& entry) {
        return entry.folderUrl == folderUrl && std::find(names.begin(), names.end(), entry.name) != names.end();
    });
    // Nothing matched, so the call succeeds without rewriting the file.
    if (gone == kept.end())
        return true;
    kept.erase(gone, kept.end());
    return write(kept);
}

// The caller must hold the lock. A file that cannot be opened gives the same empty list as a
// missing one.
std::vector<UnitCleanUpRecord::Entry> UnitCleanUpRecord::read() const
{
    std::vector<Entry> entries;
    std::ifstream in(path_, std::ios::binary);
    if (!in)
        return entries;
    std::string text;
    char buffer[4096];
    // The last block is usually short: read() then reports failure, but gcount() still holds the
    // bytes that arrived.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > kMaxRecordBytes)
            return entries;
    }
    // Only whole lines count: a last line without its end may be a name cut short.
    text.erase(text.find_last_of('\n') == std::string::npos ? 0 : text.find_last_of('\n') + 1);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::vector<std::string> parts = fields(line);
        // Signed because readNumber also lets -1 through; that means "not known" for the two times
        // but is refused for a size.
        std::int64_t largest = -1;
        Entry entry;
        if (parts.size() != 6 || !readNumber(parts[3], largest) || largest < 0 ||
            !readNumber(parts[4], entry.writtenFrom) || !readNumber(parts[5], entry.writtenUntil))
            continue;
        entry.folderUrl = parts[0];
        entry.name = parts[1];
        entry.unit = parts[2];
        entry.largest = static_cast<std::uint64_t>(largest);
        // If the file holds two lines for the same folder and name, the first valid one is kept.
        const bool known = std::any_of(entries.begin(), entries.end(), [&](const Entry& other) { return sameFile(entry, other); });
        if (!known && isFolderUrl(entry.folderUrl) && isPlainName(entry.name) && !hasControlCharacter(entry.unit))
            entries.push_back(std::move(entry));
    }
    return entries;
}

// Replaces the record with exactly these entries, so the caller must pass the full list it read
// under the lock it still holds.
bool UnitCleanUpRecord::write(const std::vector<Entry>& entries) const
{
    std::error_code error;
    if (entries.empty()) {
        std::filesystem::remove(path_, error);
        // Removing a file that is not there sets no error, so emptying an absent record succeeds.
        return !error;
    }
    std::string text;
    for (const Entry& entry : entries)
        text += entry.folderUrl + "\t" + entry.name + "\t" + entry.unit + "\t" + std::to_string(entry.largest) + "\t" +
                std::to_string(entry.writtenFrom) + "\t" + std::to_string(entry.writtenUntil) + "\n";
    try {
        AC2::AtomicFileWriter::replace(path_, text.data(), text.size());
    } catch (const std::filesystem::filesystem_error&) {
        return false;
    }
    return true;
}
