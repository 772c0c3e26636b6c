/*
 * Collects a download chunk by chunk through libcurl's write callback, checks it in memory and
 * writes it to disk only when asked. The caller keeps the order: clear before reusing the object,
 * let the transfer finish, test with isWholeEquipmentFile, then call saveAs, which checks nothing
 * itself.
 */
#include "wizard/ReceivedFile.h"

#include "device/AtomicFileWriter.h"
#include "wizard/FTPAction.h"
#include "wizard/WizardInfo.h"

#include <filesystem>
#include <system_error>

bool ReceivedFile::append(const char* data, std::size_t size)
{
    // The subtraction cannot wrap, because bytes_ never exceeds kMaxBytes. With 60 MiB held, a
    // chunk of 4 MiB still fits and one byte more is refused.
    if (size > kMaxBytes - bytes_.size())
        return false;
    bytes_.insert(bytes_.end(), data, data + size);
    return true;
}

bool ReceivedFile::isWholeEquipmentFile(const std::string& name, long long announcedSize) const
{
    return hasAnnouncedSize(announcedSize) && passesCheck(name);
}

bool ReceivedFile::hasAnnouncedSize(long long announcedSize) const
{
    // The sign is tested first: cast to unsigned, -1 would become a huge number and match no size.
    return announcedSize < 0 || static_cast<unsigned long long>(announcedSize) == bytes_.size();
}

bool ReceivedFile::passesCheck(const std::string& name) const
{
    // The check descrambles in place: it works on a copy.
    std::vector<unsigned char> copy = bytes_;
    int headerLength = 0;
    return WizardInfo::checkHdfData(copy.data(), static_cast<std::uint32_t>(copy.size()), headerLength, name);
}

long long ReceivedFile::announcedSize(CURL* handle)
{
    curl_off_t size = -1;
    if (curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size) != CURLE_OK)
        return -1;
    return size;
}

bool ReceivedFile::saveAs(const std::string& folder, const std::string& name) const
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return false;
    try {
        AC2::AtomicFileWriter::replace(folder + "/" + name, bytes_.data(), bytes_.size());
    } catch (const std::filesystem::filesystem_error&) {
        return false;
    }
    return true;
}

std::size_t curlDownloadWriteCallback(char* data, std::size_t size, std::size_t count, void* receivedFile)
{
    std::size_t bytes = 0;
    if (!curlChunkBytes(size, count, bytes) || !static_cast<ReceivedFile*>(receivedFile)->append(data, bytes))
        return 0; // anything but the chunk's size fails the transfer
    return bytes;
}
