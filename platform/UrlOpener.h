#pragma once

#include <functional>
#include <mutex>
#include <string>

namespace Platform {

// Hands a web address to the desktop's default browser. The program opens
// addresses through `open`, which runs the installed handler: by default
// `openWithSystem`; tests install one that only records the address, so that
// no browser starts.
//
// Threads: any; the handler is swapped and run under a lock of its own.
class UrlOpener {
public:
    // Returns whether the address was handed over.
    using Handler = std::function<bool(const std::string& address)>;

    // Runs the installed handler with the address.
    static bool open(const std::string& address);
    // Installs a handler; an empty one puts back openWithSystem.
    static void setHandler(Handler handler);

    // Starts "xdg-open <address>" (found through PATH) directly, without a
    // shell, so that no character of the address is interpreted; the address
    // is one argument. Does not wait for it: a thread of its own collects the
    // exit. False when xdg-open cannot be started or the address is empty or
    // begins with "-" (it would read as an option).
    static bool openWithSystem(const std::string& address);

private:
    static std::mutex& mutex();
    static Handler& handler();
};

} // namespace Platform
