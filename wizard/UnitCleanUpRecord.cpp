#include "wizard/UnitCleanUpRecord.h"

#include "device/AtomicFileWriter.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

const char UnitCleanUpRecord::kFileName[] = "UnitCleanUp";

namespace {

// A record beyond this is no record this program wrote: it is read as empty.
constexpr std::size_t kMaxRecordBytes = 1 << 20;
constexpr std::size_t kMaxNameLength = 255;

bool hasControlCharacter(const std::string& text)
{
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// Holds the record's lock file exclusively for its life. Without a lock file
// (a folder that cannot take one) the record goes unlocked: writing it fails
// there too.
class RecordLock {
public:
    explicit RecordLock(const std::string& recordPath)
        : fd_(::open((recordPath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666))
    {
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~RecordLock()
    {
        if (fd_ >= 0)
            ::close(fd_); // lets the lock go
    }
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;

private:
    int fd_;
};

} // namespace

UnitCleanUpRecord UnitCleanUpRecord::in(const std::string& settingsFolder)
{
    return UnitCleanUpRecord(settingsFolder + kFileName);
}

UnitCleanUpRecord::UnitCleanUpRecord(std::string path) : path_(std::move(path)) {}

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

std::vector<std::string> UnitCleanUpRecord::names(const std::string& folderUrl) const
{
    const RecordLock lock(path_);
    std::vector<std::string> found;
    for (const Entry& entry : read())
        if (entry.folderUrl == folderUrl)
            found.push_back(entry.name);
    return found;
}

bool UnitCleanUpRecord::add(const std::string& folderUrl, const std::vector<std::string>& names) const
{
    if (!isFolderUrl(folderUrl) || !std::all_of(names.begin(), names.end(), isPlainName))
        return false;
    const RecordLock lock(path_);
    std::vector<Entry> entries = read();
    for (const std::string& name : names) {
        const bool known = std::any_of(entries.begin(), entries.end(), [&](const Entry& entry) {
            return entry.folderUrl == folderUrl && entry.name == name;
        });
        if (!known)
            entries.push_back(Entry{folderUrl, name});
    }
    return write(entries);
}

bool UnitCleanUpRecord::remove(const std::string& folderUrl, const std::vector<std::string>& names) const
{
    const RecordLock lock(path_);
    std::vector<Entry> entries = read();
    const auto gone = std::remove_if(entries.begin(), entries.end(), [&](const Entry& entry) {
        return entry.folderUrl == folderUrl && std::find(names.begin(), names.end(), entry.name) != names.end();
    });
    if (gone == entries.end())
        return true;
    entries.erase(gone, entries.end());
    return write(entries);
}

std::vector<UnitCleanUpRecord::Entry> UnitCleanUpRecord::read() const
{
    std::vector<Entry> entries;
    std::ifstream in(path_, std::ios::binary);
    if (!in)
        return entries;
    std::string text;
    char buffer[4096];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > kMaxRecordBytes)
            return entries;
    }
    // Only whole lines count: a last line without its end may be a name cut short.
    text.erase(text.find_last_of('\n') == std::string::npos ? 0 : text.find_last_of('\n') + 1);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        Entry entry{line.substr(0, tab), line.substr(tab + 1)};
        const bool known = std::any_of(entries.begin(), entries.end(), [&](const Entry& other) {
            return other.folderUrl == entry.folderUrl && other.name == entry.name;
        });
        if (!known && isFolderUrl(entry.folderUrl) && isPlainName(entry.name))
            entries.push_back(std::move(entry));
    }
    return entries;
}

bool UnitCleanUpRecord::write(const std::vector<Entry>& entries) const
{
    std::error_code error;
    if (entries.empty()) {
        std::filesystem::remove(path_, error);
        return !error;
    }
    std::string text;
    for (const Entry& entry : entries)
        text += entry.folderUrl + "\t" + entry.name + "\n";
    try {
        AC2::AtomicFileWriter::replace(path_, text.data(), text.size());
    } catch (const std::filesystem::filesystem_error&) {
        return false;
    }
    return true;
}
