#pragma once

// Decodes a few image files ahead, on a thread of its own, while the main
// thread is busy elsewhere (launching, preparing the first frame). A texture
// whose image file is among them takes the decoded pixels on its first upload
// instead of decoding there; the decoding is CCImage's own, premultiplied as
// textures use it, so the pixels are the same either way.
//
// Images are matched by full path (as CCFileUtils::fullPathForFilename gives
// it). An image that failed to decode, or whose file changed after it was
// read, is not handed out: the texture then decodes the file itself and
// reports what went wrong as it always does.
//
// Ownership: whoever makes it owns it. The thread is started by the
// constructor and joined by the destructor, never detached; the destructor
// waits for the image being decoded at that moment, if any. Decoded images
// are held until taken, dropped or destroyed. A director it is linked to (see
// CCDirector::setImagePrefetch) only borrows it: the director lets go of it
// after its next frame, and the destructor unlinks it from the director
// before that.
//
// Threads: make, take from, drop and destroy it on one thread (the main
// thread); only the decoding runs on the prefetch's own thread.

#include "framework/CCPlatformMacros.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

NS_CC_BEGIN

class CCImage;

class CCImagePrefetch {
public:
    // Starts decoding the files at these full paths, in this order. When no
    // thread can be started, nothing is decoded ahead.
    explicit CCImagePrefetch(const std::vector<std::string>& fullPaths);
    ~CCImagePrefetch();
    CCImagePrefetch(const CCImagePrefetch&) = delete;
    CCImagePrefetch& operator=(const CCImagePrefetch&) = delete;

    // The decoded image of the file at `fullPath`, handed out once; waits
    // while it is still being decoded (or waiting its turn). Null when the
    // file was not asked for, was already taken or dropped, did not decode,
    // or changed since it was read.
    std::unique_ptr<CCImage> take(const std::string& fullPath);

    // Frees the images not taken and skips the ones not decoded yet; later
    // takes give null. The image being decoded at that moment is freed by
    // the thread when it is done.
    void dropUnused();

    // Images decoded and held, not taken or dropped yet (tests).
    std::size_t heldCount() const;
    // Images handed out by take (tests).
    std::size_t takenCount() const;

private:
    // The file as it was when its decoding began: the image is handed out
    // only if the file is still the same.
    struct FileStamp {
        unsigned long long device = 0;
        unsigned long long inode = 0;
        long long size = -1;
        long long modifiedNs = 0;
        long long changedNs = 0;
        bool operator==(const FileStamp& other) const;
    };
    struct Entry {
        std::string path;
        FileStamp stamp;
        std::unique_ptr<CCImage> image;
        bool done = false;
    };

    static FileStamp stampOf(const std::string& path);
    void run();
    Entry* entryFor(const std::string& fullPath);

    mutable std::mutex mutex_;
    std::condition_variable done_;
    std::vector<Entry> entries_;  // the paths are fixed once the thread runs
    bool dropped_ = false;
    std::size_t taken_ = 0;
    std::thread thread_;
};

NS_CC_END
