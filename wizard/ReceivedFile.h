#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <string>
#include <vector>

// The bytes of one downloaded file, collected whole in memory and put on the
// disk only once the transfer has succeeded, as a complete replacement of any
// older copy: an interrupted download never leaves a truncated file behind and
// never costs the copy that was there.
class ReceivedFile {
public:
    // No equipment file comes near this; a larger answer fails the transfer.
    static constexpr std::size_t kMaxBytes = 64u << 20;

    void clear() { bytes_.clear(); }
    const std::vector<unsigned char>& bytes() const { return bytes_; }
    // False (nothing appended) when the file would grow beyond kMaxBytes.
    bool append(const char* data, std::size_t size);

    // Whether the bytes are the whole equipment file name: as many bytes as the
    // peer announced (announcedSize; -1 when it announced none), and the check
    // value of the file format matches. A copy that fails is not saved, so an
    // older copy is never replaced or deleted for a cut one.
    bool isWholeEquipmentFile(const std::string& name, long long announcedSize) const;
    // The two halves: the transfer delivered what the peer announced, and the
    // bytes pass the file format's check for the name.
    bool hasAnnouncedSize(long long announcedSize) const;
    bool passesCheck(const std::string& name) const;
    // The size the last request on handle announced for its body; -1 for none.
    static long long announcedSize(CURL* handle);

    // Creates the folder with any missing parents and replaces folder + "/" +
    // name with the bytes as a whole. False when the file system refuses.
    bool saveAs(const std::string& folder, const std::string& name) const;

private:
    std::vector<unsigned char> bytes_;
};

// libcurl's write function of downloads (the ReceivedFile is its user pointer).
std::size_t curlDownloadWriteCallback(char* data, std::size_t size, std::size_t count, void* receivedFile);
