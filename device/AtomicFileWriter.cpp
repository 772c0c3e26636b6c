#include "device/AtomicFileWriter.h"

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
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
        if (fd_ < 0 && (errno != EEXIST || attempt >= 100))
            fail("Cannot create a temporary file", temporary_, errno);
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
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0)
            fail("Cannot write file", temporary_, errno);
        if (::rename(temporary_.c_str(), target_.c_str()) != 0)
            fail("Cannot replace file", target_, errno);
    } catch (...) {
        discard();
        throw;
    }
    committed_ = true;
    syncFolder(folderOf(target_));
}

void AtomicFileWriter::discard() noexcept
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    ::unlink(temporary_.c_str());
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

} // namespace AC2
