#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace AC2 {

// Replaces a file as a whole. The new content goes into a temporary file in the
// target's folder, and only a complete copy that has reached the disk is renamed
// over the target; a write that fails or is interrupted leaves the old file (or
// no file) in place and removes its temporary file.
//
// A writer holds an exclusive advisory lock (flock) on its temporary file from
// its creation until the file is renamed or removed. A process that dies
// mid-write loses the lock with it, so what it left behind can be told from a
// write still in progress, in this process or another, and removed
// (removeLeftovers).
//
// Failures throw std::filesystem::filesystem_error with the system's reason.
class AtomicFileWriter {
public:
    // Creates the temporary file beside target (the folder must exist).
    explicit AtomicFileWriter(std::string target);
    // Discards the new content unless it was committed.
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    const std::string& target() const { return target_; }
    // For writers that open the file by name (the stream files): they write
    // into this path and must have flushed and closed it before commit.
    const std::string& temporaryPath() const { return temporary_; }

    void write(const void* data, std::size_t size);
    // Puts the content in place of the target. Throws when it cannot.
    void commit();

    // Writes a whole file in one go.
    static void replace(const std::string& target, const void* data, std::size_t size);

    // True for the names of the temporary files, so that a folder listing can
    // leave out what an interrupted write left behind.
    static bool isTemporaryName(const std::string& fileName);

    // Removes what interrupted writes left in folder: the temporary files of
    // targets whose name satisfies isTarget (the target's name as far as the
    // temporary name keeps it) that no writer holds. Nothing else is touched,
    // neither another file nor a write in progress. Returns how many it
    // removed; never throws.
    static std::size_t removeLeftovers(const std::string& folder,
                                       const std::function<bool(const std::string& targetName)>& isTarget);
    // The same for the temporary files of one target.
    static std::size_t removeLeftoversOf(const std::string& target);

private:
    void discard() noexcept;

    std::string target_;
    std::string temporary_;
    int fd_ = -1;
    bool committed_ = false;
};

} // namespace AC2
