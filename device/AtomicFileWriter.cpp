#include "device/AtomicFileWriter.h"

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AC2 {

namespace {

const char kTemporaryMark[] = ".kx9tmp-";
// Leaves room for the mark and the numbers within a 255-byte file name.
constexpr std::size_t kMaxKeptNameLength = 200;

[[noreturn]] void fail(const char* what, const std::string& path, int error)
{
    throw std::filesystem::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

std::string folderOf(const std::string& path)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

std::string temporaryCandidate(const std::string& target, unsigned attempt)
{
    static std::atomic<unsigned> sequence{0};
    std::string name = std::filesystem::path(target).filename().string();
    if (name.size() > kMaxKeptNameLength)
        name.resize(kMaxKeptNameLength);
    const std::string unique = std::to_string(::getpid()) + "-" + std::to_string(sequence++) + "-" +
                               std::to_string(attempt);
    return (std::filesystem::path(folderOf(target)) / ("." + name + kTemporaryMark + unique)).string();
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Takes the lock on a temporary file just created at path. False when the
// file is not ours to write after all: a clean-up that took it for a leftover
// (between its creation and the lock) holds it or has removed it already.
// Where the file system has no such locks the file is written unlocked; a
// clean-up then cannot lock it either and leaves it alone.
bool holdNewFile(int fd, const std::string& path)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return errno != EWOULDBLOCK && errno != EINTR;
    struct stat opened {}, named {};
    return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 && sameFile(opened, named);
}

// The target's name kept in a temporary name, or nothing when the name is no
// temporary name of this writer: "." + name + the mark + three numbers.
bool targetOfTemporary(const std::string& fileName, std::string& target)
{
    if (fileName.size() < 2 || fileName[0] != '.')
        return false;
    const std::size_t mark = fileName.rfind(kTemporaryMark);
    if (mark == std::string::npos || mark < 2)
        return false;
    int numbers = 0;
    bool digit = false;
    for (std::size_t i = mark + sizeof kTemporaryMark - 1; i < fileName.size(); ++i) {
        const char c = fileName[i];
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '-' && digit) {
            ++numbers;
            digit = false;
        } else {
            return false;
        }
    }
    if (!digit || numbers != 2)
        return false;
    target = fileName.substr(1, mark - 1);
    return true;
}

// Removes the temporary file at path when no writer holds it.
bool removeIfLeftover(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat opened {}, named {};
    // The lock is free only once the writer has ended: it holds it until the
    // file is renamed or removed, and its death lets it go.
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(path.c_str(), &named) == 0 && sameFile(opened, named))
        removed = ::unlink(path.c_str()) == 0;
    ::close(fd);
    return removed;
}

// Syncs the folder so that the rename itself survives a power cut; a folder
// that cannot be opened or synced leaves the (already complete) file in place.
void syncFolder(const std::string& folder) noexcept
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

AtomicFileWriter::AtomicFileWriter(std::string target) : target_(std::move(target))
{
    for (unsigned attempt = 0; fd_ < 0; ++attempt) {
        temporary_ = temporaryCandidate(target_, attempt);
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            if (errno != EEXIST || attempt >= 100)
                fail("Cannot create a temporary file", temporary_, errno);
        } else if (!holdNewFile(fd_, temporary_)) {
            ::close(fd_);
            fd_ = -1;
            if (attempt >= 100)
                fail("Cannot create a temporary file", temporary_, EAGAIN);
        }
    }
}

AtomicFileWriter::~AtomicFileWriter()
{
    if (!committed_)
        discard();
}

void AtomicFileWriter::write(const void* data, std::size_t size)
{
    if (fd_ < 0)
        fail("File already closed", temporary_, EBADF);
    const char* next = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd_, next, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail("Cannot write file", temporary_, errno);
        }
        next += written;
        size -= static_cast<std::size_t>(written);
    }
}

void AtomicFileWriter::commit()
{
    if (fd_ < 0)
        fail("File already closed", temporary_, EBADF);
    try {
        if (::fsync(fd_) != 0)
            fail("Cannot write file", temporary_, errno);
        // Renamed while still open, so the lock keeps a clean-up off the
        // temporary file until it has become the target.
        if (::rename(temporary_.c_str(), target_.c_str()) != 0)
            fail("Cannot replace file", target_, errno);
    } catch (...) {
        discard();
        throw;
    }
    // The content reached the disk before the rename (fsync): a close that
    // reports an error now changes nothing of the file.
    ::close(fd_);
    fd_ = -1;
    committed_ = true;
    syncFolder(folderOf(target_));
}

void AtomicFileWriter::discard() noexcept
{
    ::unlink(temporary_.c_str()); // before the lock goes with the close
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void AtomicFileWriter::replace(const std::string& target, const void* data, std::size_t size)
{
    AtomicFileWriter file(target);
    file.write(data, size);
    file.commit();
}

bool AtomicFileWriter::isTemporaryName(const std::string& fileName)
{
    return !fileName.empty() && fileName[0] == '.' && fileName.find(kTemporaryMark) != std::string::npos;
}

std::size_t AtomicFileWriter::removeLeftovers(const std::string& folder,
                                              const std::function<bool(const std::string& targetName)>& isTarget)
{
    std::size_t removed = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder.empty() ? "." : folder, error), end;
         !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        std::string target;
        if (targetOfTemporary(name, target) && isTarget(target) && removeIfLeftover(entry->path().string()))
            ++removed;
    }
    return removed;
}

std::size_t AtomicFileWriter::removeLeftoversOf(const std::string& target)
{
    std::string name = std::filesystem::path(target).filename().string();
    if (name.size() > kMaxKeptNameLength)
        name.resize(kMaxKeptNameLength);
    return removeLeftovers(folderOf(target), [&name](const std::string& kept) { return kept == name; });
}

} // namespace AC2
