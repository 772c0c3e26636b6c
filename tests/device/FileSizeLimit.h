#pragma once

// Makes the disk "full" for the test process: while an instance lives, every
// write that would grow a regular file past the limit fails with EFBIG (the
// first one short), the way a full disk fails a write half-way. Unlike a
// read-only folder this also holds for root, which the tests run as inside
// their namespace.

#include <csignal>
#include <sys/resource.h>

namespace kx9test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // Without this the kernel ends the process with SIGXFSZ instead of failing the write.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = SIG_DFL;
};

} // namespace kx9test
