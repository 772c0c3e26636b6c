/*
 * Puts definitions of operator new and of the C library's path functions in front of the real
 * ones. A call passes through count(), which raises a counter while the calling thread has
 * counting switched on, and then goes on to malloc or to the real function that next() finds.
 * start() clears the totals and arms the calling thread, stop() disarms it, and the totals and
 * stacks are read after that. The counters and stacks are plain globals without a lock, so two
 * threads must not count at the same time.
 */
#include "FrameCostCounters.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <new>

namespace {

constexpr int kKeptStacks = 6;
constexpr int kStackDepth = 24;

struct Stack {
    // Points at the string literal passed by the wrapper, so it needs no copy and no freeing.
    const char* what = nullptr;
    int depth = 0;
    std::array<void*, kStackDepth> frames{};
};

// Only the counting thread touches these while it counts.
thread_local bool counting = false;
thread_local bool inside = false; // a counted call that calls another counted one counts once
long allocationCount = 0;
long fileSystemCount = 0;
std::array<Stack, kKeptStacks> stacks;
int keptStacks = 0;

// Counts one call when this thread counts; false when it does not or when
// the call comes from inside another counted call.
bool count(long& counter, const char* what)
{
    if (!counting || inside)
        return false;
    // Guards the stack capture below: a counted function reached from backtrace returns early
    // above instead of recursing.
    inside = true;
    ++counter;
    // Once all slots are taken the capture is skipped, but the counter above still goes up.
    if (keptStacks < kKeptStacks) {
        // Distinct places only: one call made every frame would fill them all.
        Stack& stack = stacks[static_cast<std::size_t>(keptStacks)];
        // The first free slot serves as scratch space. With two stacks kept, the capture goes into
        // stacks[2] and is compared with 0 and 1; on a match keptStacks stays 2 and the next call
        // overwrites it.
        stack.what = what;
        stack.depth = backtrace(stack.frames.data(), kStackDepth);
        bool seen = false;
        for (int i = 0; i < keptStacks && !seen; ++i)
            seen = stacks[static_cast<std::size_t>(i)].frames == stack.frames;
        if (!seen)
            ++keptStacks;
    }
    inside = false;
    return true;
}

template <class Function>
Function next(const char* name)
{
    // RTLD_NEXT searches the objects after this one, which skips the definitions below; calling
    // open by name in its own wrapper would recurse without end.
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void countFileSystemCall(const char* what)
{
    count(fileSystemCount, what);
}

// open's third argument, present only when the flags create a file.
bool takesMode(int flags)
{
    // O_TMPFILE includes the O_DIRECTORY bit, so the whole mask is compared: plain O_DIRECTORY
    // gives a nonzero AND yet takes no mode.
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

} // namespace

namespace kx9test {

void FrameCostCounters::start()
{
    allocationCount = 0;
    fileSystemCount = 0;
    keptStacks = 0;
    counting = true;
}

// Must run on the thread that called start(), because the flag is thread-local.
void FrameCostCounters::stop()
{
    counting = false;
}

long FrameCostCounters::allocations()
{
    return allocationCount;
}

long FrameCostCounters::fileSystemCalls()
{
    return fileSystemCount;
}

// Call it after stop(): the strings built here use operator new and would be counted themselves.
std::string FrameCostCounters::firstCalls()
{
    std::string out;
    for (int i = 0; i < keptStacks; ++i) {
        const Stack& stack = stacks[static_cast<std::size_t>(i)];
        out += std::string(stack.what) + ":\n";
        // Returns one malloc'd block holding the pointers and their texts, so a single free
        // releases it; on null each frame prints as "?".
        char** symbols = backtrace_symbols(stack.frames.data(), stack.depth);
        for (int f = 0; f < stack.depth; ++f)
            out += std::string("  ") + (symbols != nullptr ? symbols[f] : "?") + "\n";
        std::free(symbols);
    }
    return out;
}

} // namespace kx9test

// --- Heap ----------------------------------------------------------------------

void* operator new(std::size_t size)
{
    count(allocationCount, "operator new");
    // malloc(0) may return null, which would look like a failure here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// The nothrow form too (std::stable_sort's buffer), since the plain delete
// below frees what it returns.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    count(allocationCount, "operator new");
    return std::malloc(size == 0 ? 1 : size);
}

// GCC cannot see that the replaced operator new above allocates with malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

// --- File system ---------------------------------------------------------------

extern "C" {

int open(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    // Reading an argument that was not passed is undefined, hence the check; otherwise 0 is
    // forwarded, which open ignores.
    const mode_t mode = takesMode(flags) ? static_cast<mode_t>(va_arg(args, int)) : 0;
    va_end(args);
    countFileSystemCall("open");
    // Looked up on the first call and then kept; the initialisation of a local static is
    // thread-safe, so uncounted threads may arrive together.
    static const auto real = next<int (*)(const char*, int, ...)>("open");
    return real(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = takesMode(flags) ? static_cast<mode_t>(va_arg(args, int)) : 0;
    va_end(args);
    countFileSystemCall("openat");
    static const auto real = next<int (*)(int, const char*, int, ...)>("openat");
    return real(dir, path, flags, mode);
}

FILE* fopen(const char* path, const char* mode)
{
    countFileSystemCall("fopen");
    static const auto real = next<FILE* (*)(const char*, const char*)>("fopen");
    return real(path, mode);
}

FILE* fopen64(const char* path, const char* mode)
{
    // A symbol of its own, which code built for large files calls in place of fopen.
    countFileSystemCall("fopen64");
    static const auto real = next<FILE* (*)(const char*, const char*)>("fopen64");
    return real(path, mode);
}

DIR* opendir(const char* path)
{
    countFileSystemCall("opendir");
    static const auto real = next<DIR* (*)(const char*)>("opendir");
    return real(path);
}

int stat(const char* path, struct stat* out)
{
    countFileSystemCall("stat");
    static const auto real = next<int (*)(const char*, struct stat*)>("stat");
    return real(path, out);
}

int lstat(const char* path, struct stat* out)
{
    countFileSystemCall("lstat");
    static const auto real = next<int (*)(const char*, struct stat*)>("lstat");
    return real(path, out);
}

int fstatat(int dir, const char* path, struct stat* out, int flags)
{
    countFileSystemCall("fstatat");
    static const auto real = next<int (*)(int, const char*, struct stat*, int)>("fstatat");
    return real(dir, path, out, flags);
}

int statx(int dir, const char* path, int flags, unsigned int mask, struct statx* out)
{
    countFileSystemCall("statx");
    static const auto real = next<int (*)(int, const char*, int, unsigned int, struct statx*)>("statx");
    return real(dir, path, flags, mask, out);
}

int access(const char* path, int mode)
{
    countFileSystemCall("access");
    static const auto real = next<int (*)(const char*, int)>("access");
    return real(path, mode);
}

ssize_t readlink(const char* path, char* buffer, size_t size)
{
    countFileSystemCall("readlink");
    static const auto real = next<ssize_t (*)(const char*, char*, size_t)>("readlink");
    // The real call comes last, so nothing done for counting can disturb the errno it leaves for
    // the caller.
    return real(path, buffer, size);
}

} // extern "C"
