/*
 * Keeps one handler slot behind one mutex and starts the system's opener when the slot is empty.
 * open() holds the mutex while the handler runs, so setHandler() waits for a running call, and a
 * handler must not call either of them.
 */
#include "platform/UrlOpener.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>
#include <vector>

extern char** environ;

namespace Platform {

std::mutex& UrlOpener::mutex()
{
    static std::mutex lock;
    return lock;
}

UrlOpener::Handler& UrlOpener::handler()
{
    static Handler installed;
    return installed;
}

bool UrlOpener::open(const std::string& address)
{
    std::lock_guard<std::mutex> lock(mutex());
    const Handler& installed = handler();
    return installed ? installed(address) : openWithSystem(address);
}

void UrlOpener::setHandler(Handler handler)
{
    std::lock_guard<std::mutex> lock(mutex());
    UrlOpener::handler() = std::move(handler);
}

bool UrlOpener::openWithSystem(const std::string& address)
{
    if (address.empty() || address.front() == '-')
        return false;
    std::string program = "xdg-open";
    std::string argument = address;
    // The argument vector needs writable, null-terminated strings, hence the local copies; the
    // null pointer ends the list.
    std::vector<char*> argv{program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    // Collected off the GUI thread so that no exited child lingers.
    std::thread([pid] {
        int status = 0;
        // Only a wait interrupted by a signal is repeated; any other failure ends the thread.
        while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
        }
    }).detach();
    return true;
}

} // namespace Platform
