/*
 * Runs one worker thread through a fixed list of image paths and keeps each decoded picture until
 * take hands it out or dropUnused frees it. For each entry the worker stamps the file, decodes it
 * without holding the lock, then stores the result and wakes any waiter; take waits for its entry
 * and compares the stamp with the file as it is now. mutex_ guards the results, the dropped flag
 * and the counter. The paths and the vector's size stay fixed while the worker runs, so it reads
 * them unlocked.
 */
#include "framework/CCImagePrefetch.h"

#include "framework/CCDirector.h"
#include "framework/CCImage.h"

#include <sys/stat.h>

#include <system_error>

NS_CC_BEGIN

bool CCImagePrefetch::FileStamp::operator==(const FileStamp& other) const
{
    // The inode tells a file replaced by a rename, the change time a rewrite whose modification
    // time was put back.
    return device == other.device && inode == other.inode && size == other.size &&
           modifiedNs == other.modifiedNs && changedNs == other.changedNs;
}

CCImagePrefetch::FileStamp CCImagePrefetch::stampOf(const std::string& path)
{
    FileStamp stamp;
    struct stat status {};
    // A failed stat leaves size at -1, which run treats as not decodable.
    if (::stat(path.c_str(), &status) != 0)
        return stamp;
    stamp.device = static_cast<unsigned long long>(status.st_dev);
    stamp.inode = static_cast<unsigned long long>(status.st_ino);
    stamp.size = static_cast<long long>(status.st_size);
    stamp.modifiedNs = static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec;
    stamp.changedNs = static_cast<long long>(status.st_ctim.tv_sec) * 1000000000LL + status.st_ctim.tv_nsec;
    return stamp;
}

CCImagePrefetch::CCImagePrefetch(const std::vector<std::string>& fullPaths)
{
    // Filled completely before the thread starts: growing the vector later could move entries that
    // the worker refers to.
    for (const std::string& path : fullPaths)
        entries_.push_back(Entry{path, FileStamp(), nullptr, false});
    try {
        thread_ = std::thread(&CCImagePrefetch::run, this);
    } catch (const std::system_error&) {
        // No thread: every texture decodes its own image, as without a prefetch.
        for (Entry& entry : entries_)
            entry.done = true;
    }
}

CCImagePrefetch::~CCImagePrefetch()
{
    // Dropping first makes the worker stop after its current image, so the join does not wait for
    // the rest of the list.
    dropUnused();
    if (thread_.joinable())
        thread_.join();
    if (CCDirector* director = CCDirector::currentDirector(); director && director->getImagePrefetch() == this)
        director->setImagePrefetch(nullptr);
}

void CCImagePrefetch::run()
{
    for (Entry& entry : entries_) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (dropped_)
                break;
        }
        // The stamp is taken before the file is read: a change while it is
        // read makes the file differ from the stamp when the image is taken.
        const FileStamp stamp = stampOf(entry.path);
        std::unique_ptr<CCImage> image;
        bool decoded = false;
        try {
            image = std::make_unique<CCImage>();
            // Decoded without the lock, so the main thread can drop or count images meanwhile.
            decoded = stamp.size >= 0 && image->initWithImageFile(entry.path.c_str());
        } catch (const std::exception&) {
            // Out of memory: the texture tries again and reports it.
        }
        std::lock_guard<std::mutex> lock(mutex_);
        // Set after a failure too, otherwise take would wait for this entry forever.
        entry.done = true;
        // After a drop the image stays in the local pointer and is freed at the end of this round,
        // once the lock declared after it is released.
        if (decoded && !dropped_) {
            entry.stamp = stamp;
            entry.image = std::move(image);
        }
        done_.notify_all();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Matters after an early break: the skipped entries must count as done so that no waiter is
    // left hanging.
    for (Entry& entry : entries_)
        entry.done = true;
    done_.notify_all();
}

CCImagePrefetch::Entry* CCImagePrefetch::entryFor(const std::string& fullPath)
{
    // The first match wins, so for a path listed twice only the first entry is ever found.
    for (Entry& entry : entries_) {
        if (entry.path == fullPath)
            return &entry;
    }
    return nullptr;
}

std::unique_ptr<CCImage> CCImagePrefetch::take(const std::string& fullPath)
{
    std::unique_lock<std::mutex> lock(mutex_);
    Entry* entry = entryFor(fullPath);
    if (!entry || dropped_)
        return nullptr;
    // Waiting releases the mutex, which the worker needs to store its result.
    done_.wait(lock, [entry] { return entry->done; });
    // Moved out before the stamp is checked, so a stale image is freed here and later takes of
    // this path give null.
    std::unique_ptr<CCImage> image = std::move(entry->image);
    const FileStamp stamp = entry->stamp;
    // The file is checked without the lock, so the worker is not held up by disk access.
    lock.unlock();
    if (!image || !(stampOf(fullPath) == stamp))
        return nullptr;  // not decoded, or replaced or rewritten since it was read
    lock.lock();
    ++taken_;
    return image;
}

void CCImagePrefetch::dropUnused()
{
    // Freed outside the lock: the thread may be waiting to hand in an image.
    std::vector<std::unique_ptr<CCImage>> unused;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dropped_ = true;
        for (Entry& entry : entries_) {
            if (entry.image)
                unused.push_back(std::move(entry.image));
        }
    }
}

std::size_t CCImagePrefetch::heldCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t count = 0;
    for (const Entry& entry : entries_)
        count += entry.image ? 1 : 0;
    return count;
}

std::size_t CCImagePrefetch::takenCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return taken_;
}

NS_CC_END
