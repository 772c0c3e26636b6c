#include "wizard/CurlPerformer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace {

// The longest a quiet poll sleeps, as curl_easy_perform's: libcurl's own
// timers shorten it whenever they are due sooner.
constexpr int kLongestWaitMilliseconds = 1000;

} // namespace

void CurlPerformer::MultiCleanup::operator()(CURLM* multi) const { curl_multi_cleanup(multi); }

CurlPerformer::CurlPerformer() : multi_(curl_multi_init()) {}

CurlPerformer::~CurlPerformer() = default;

CURLcode CurlPerformer::perform(CURL* handle)
{
    CURLM* const multi = multi_.get();
    if (multi == nullptr || handle == nullptr)
        return CURLE_FAILED_INIT;
    // Every connection the request opens is known, so that it can be cut.
    curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, openSocket);
    curl_easy_setopt(handle, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(handle, CURLOPT_CLOSESOCKETFUNCTION, closeSocket);
    curl_easy_setopt(handle, CURLOPT_CLOSESOCKETDATA, this);
    if (curl_multi_add_handle(multi, handle) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode result = CURLE_OK;
    int wait = 0; // milliseconds: none right after a socket was ready
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_OUT_OF_MEMORY;
            break;
        }
        bool ended = false;
        int queued = 0;
        while (const CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == handle) {
                result = message->data.result;
                ended = true;
            }
        }
        // A request that stopped running has reported its end; should it
        // not have, it still counts as ended rather than being polled forever.
        if (ended || running == 0)
            break;
        int ready = 0;
        if (curl_multi_poll(multi, nullptr, 0, wait, &ready) != CURLM_OK) {
            result = CURLE_OUT_OF_MEMORY;
            break;
        }
        wait = ready > 0 ? 0 : std::min(std::max(1, wait * 2), kLongestWaitMilliseconds);
    }
    curl_multi_remove_handle(multi, handle);
    return result;
}

void CurlPerformer::cutConnections()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        cut_ = true;
        // Shut down, not closed: libcurl closes them itself, and a descriptor
        // closed here could be reused under it.
        for (const curl_socket_t socket : sockets_)
            ::shutdown(socket, SHUT_RDWR);
    }
    // A poll under way looks again at once.
    if (multi_)
        curl_multi_wakeup(multi_.get());
}

void CurlPerformer::allowConnections()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    cut_ = false;
}

curl_socket_t CurlPerformer::openSocket(void* performer, curlsocktype purpose, curl_sockaddr* address)
{
    (void)purpose;
    CurlPerformer& self = *static_cast<CurlPerformer*>(performer);
    const std::lock_guard<std::mutex> lock(self.mutex_);
    if (self.cut_)
        return CURL_SOCKET_BAD;
    const curl_socket_t socket = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (socket != CURL_SOCKET_BAD)
        self.sockets_.insert(socket);
    return socket;
}

int CurlPerformer::closeSocket(void* performer, curl_socket_t socket)
{
    CurlPerformer& self = *static_cast<CurlPerformer*>(performer);
    {
        const std::lock_guard<std::mutex> lock(self.mutex_);
        self.sockets_.erase(socket);
    }
    return ::close(socket);
}
