#include "wizard/CurlEasyHandle.h"

#include <utility>

namespace {

// libcurl's global set-up is made once for the process and never undone: the
// firmware worker and the GUI thread may transfer at the same time, and a
// global clean-up under a running transfer is not safe.
void initialiseLibcurlOnce()
{
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_ALL);
    (void)initialised;
}

} // namespace

CurlEasyHandle::CurlEasyHandle()
{
    initialiseLibcurlOnce();
    handle_ = curl_easy_init();
}

CurlEasyHandle::~CurlEasyHandle() { release(); }

CurlEasyHandle::CurlEasyHandle(CurlEasyHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

CurlEasyHandle& CurlEasyHandle::operator=(CurlEasyHandle&& other) noexcept
{
    if (this != &other) {
        release();
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

void CurlEasyHandle::renew()
{
    release();
    handle_ = curl_easy_init();
}

void CurlEasyHandle::reset()
{
    if (handle_ != nullptr)
        curl_easy_reset(handle_);
}

void CurlEasyHandle::release() noexcept
{
    if (handle_ != nullptr) {
        curl_easy_cleanup(handle_);
        handle_ = nullptr;
    }
}

void CurlEasyHandle::applyProxy(CURL* handle, const NetworkSettings::ProxyOptions& options)
{
    if (options.proxy)
        curl_easy_setopt(handle, CURLOPT_PROXY, options.proxy->c_str());
    if (options.proxyPort)
        curl_easy_setopt(handle, CURLOPT_PROXYPORT, *options.proxyPort);
    if (options.proxyUserName)
        curl_easy_setopt(handle, CURLOPT_PROXYUSERNAME, options.proxyUserName->c_str());
    if (options.proxyPassword)
        curl_easy_setopt(handle, CURLOPT_PROXYPASSWORD, options.proxyPassword->c_str());
}

void CurlEasyHandle::prepareCloudRequest(CURL* handle, const std::string& url, WriteFunction write,
                                         void* writeTarget, ProgressFunction progress, void* progressTarget)
{
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, write);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, writeTarget);
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, progressTarget);
    applyProxy(handle, NetworkSettings::instance().proxyOptions());
}

bool CurlEasyHandle::answeredWithHttpError(CURL* handle)
{
    long status = 0;
    if (curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
        return false;
    return status >= 400;
}
