#include "wizard/CurlEasyHandle.h"

#include <curl/header.h>

#include <atomic>
#include <cctype>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

std::mutex limitsMutex;
TransferLimits limitsInUse;
std::atomic<int> handlesLeft{-1}; // negative: no limit

std::size_t sink(char* data, std::size_t size, std::size_t count, void* target)
{
    (void)data;
    (void)target;
    return size * count; // libcurl passes size 1 and a chunk it holds: no overflow
}

// Whether the test limit lets one more handle be made; takes it when so.
bool takeHandle()
{
    int left = handlesLeft.load();
    while (left >= 0) {
        if (left == 0)
            return false;
        if (handlesLeft.compare_exchange_weak(left, left - 1))
            return true;
    }
    return true;
}

// The codings a header of the last answer names, lower case, in order; an
// answer may carry the header on several lines.
std::vector<std::string> codingsOf(CURL* handle, const char* name)
{
    std::vector<std::string> codings;
    curl_header* header = nullptr;
    for (std::size_t index = 0; curl_easy_header(handle, name, index, CURLH_HEADER, -1, &header) == CURLHE_OK;
         ++index) {
        std::string coding;
        for (const char* c = header->value;; ++c) {
            if (*c == ',' || *c == '\0') {
                if (!coding.empty())
                    codings.push_back(coding);
                coding.clear();
                if (*c == '\0')
                    break;
            } else if (std::isspace(static_cast<unsigned char>(*c)) == 0) {
                coding += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
            }
        }
        if (index + 1 >= header->amount)
            break;
    }
    return codings;
}

// Whether the last answer's transfer codings end in "chunked": the last
// coding is the framing.
bool answerIsChunked(CURL* handle)
{
    const std::vector<std::string> codings = codingsOf(handle, "Transfer-Encoding");
    return !codings.empty() && codings.back() == "chunked";
}

// The first content or transfer coding of the last answer that changes its
// bytes (anything but "identity", and "chunked" as the framing); empty when
// the bytes arrived as the file's own.
std::string unaskedCoding(CURL* handle)
{
    for (const std::string& coding : codingsOf(handle, "Content-Encoding"))
        if (coding != "identity")
            return coding;
    for (const std::string& coding : codingsOf(handle, "Transfer-Encoding"))
        if (coding != "identity" && coding != "chunked")
            return coding;
    return {};
}

} // namespace

void CurlEasyHandle::initialiseLibcurl()
{
    // Never undone: the firmware worker and the GUI thread may transfer at the
    // same time, and a global clean-up under a running transfer is not safe.
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_ALL);
    (void)initialised;
}

CURL* CurlEasyHandle::make()
{
    initialiseLibcurl();
    if (!takeHandle())
        return nullptr;
    CURL* const handle = curl_easy_init();
    if (handle != nullptr)
        quietDefaults(handle);
    return handle;
}

CurlEasyHandle::CurlEasyHandle() : handle_(make()) {}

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
    handle_ = make();
}

void CurlEasyHandle::reset()
{
    if (handle_ != nullptr) {
        curl_easy_reset(handle_);
        quietDefaults(handle_);
    }
}

void CurlEasyHandle::quietDefaults(CURL* handle)
{
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, sink);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, sink);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, nullptr);
}

void CurlEasyHandle::limitHandlesForTests(int count) { handlesLeft.store(count < 0 ? -1 : count); }

void CurlEasyHandle::release() noexcept
{
    if (handle_ != nullptr) {
        curl_easy_cleanup(handle_);
        handle_ = nullptr;
    }
}

void CurlEasyHandle::setTransferLimits(const TransferLimits& limits)
{
    const std::lock_guard<std::mutex> lock(limitsMutex);
    limitsInUse = limits;
}

TransferLimits CurlEasyHandle::transferLimits()
{
    const std::lock_guard<std::mutex> lock(limitsMutex);
    return limitsInUse;
}

void CurlEasyHandle::applyLimits(CURL* handle)
{
    const TransferLimits limits = transferLimits();
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, limits.connectSeconds);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, limits.stallBytesPerSecond);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, limits.stallSeconds);
    // FTP replies (the login's, and the unit's verdict on an upload after its
    // last byte) are not covered by the stall limit, which watches data.
    curl_easy_setopt(handle, CURLOPT_SERVER_RESPONSE_TIMEOUT, limits.stallSeconds);
}

void CurlEasyHandle::prepareUnitRequest(CURL* handle, const std::string& url, long port, const char* credentials)
{
    // Callers may have reset the handle with libcurl's own call.
    quietDefaults(handle);
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PORT, port);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(handle, CURLOPT_USERPWD, credentials);
    // An empty proxy text is libcurl's way to ignore the proxy variables of
    // the environment.
    curl_easy_setopt(handle, CURLOPT_PROXY, "");
    applyLimits(handle);
}

void CurlEasyHandle::applyProxy(CURL* handle, const NetworkSettings::ProxyOptions& options)
{
    if (!options.proxy) {
        curl_easy_setopt(handle, CURLOPT_PROXY, "");
        return;
    }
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
    quietDefaults(handle);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, write);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, writeTarget);
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    // An address from a descriptor or a redirect must not reach a local file
    // or another protocol.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, progressTarget);
    applyLimits(handle);
    applyProxy(handle, NetworkSettings::instance().proxyOptions());
}

std::string CurlEasyHandle::cloudAnswerFault(CURL* handle, CURLcode result)
{
    long status = 0;
    if (curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
        status = 0;
    const bool redirect = status >= 300 && status < 400;
    // A final status that is no redirect tells more than the transfer's own
    // end: an error page cut short is still the store's "HTTP 503". A
    // redirect followed to a peer that failed is that peer's failure.
    if (status != 0 && status != 200 && !redirect)
        return "HTTP " + std::to_string(status);
    if (result != CURLE_OK)
        return failureText(handle, result);
    if (status != 200)
        return "HTTP " + std::to_string(status);
    const std::string coding = unaskedCoding(handle);
    if (!coding.empty())
        return "an answer encoded as \"" + coding + "\", which was not asked for";
    if (!answerProvenWhole(handle))
        return "an answer whose end is not proven (no length, no chunks)";
    return {};
}

std::string CurlEasyHandle::failureText(CURL* handle, CURLcode result)
{
    if (result == CURLE_OK)
        return {};
    if (stalled(handle, result)) {
        const TransferLimits limits = transferLimits();
        return "the transfer stalled (less than " + std::to_string(limits.stallBytesPerSecond) + " bytes/s for " +
               std::to_string(limits.stallSeconds) + " s)";
    }
    if (result == CURLE_OPERATION_TIMEDOUT)
        return "no connection in time";
    return curl_easy_strerror(result);
}

bool CurlEasyHandle::stalled(CURL* handle, CURLcode result)
{
    // libcurl tells both by this one code: a peer never reached, and a
    // transfer that moved too little for too long.
    if (result != CURLE_OPERATION_TIMEDOUT)
        return false;
    curl_off_t connected = 0;
    return curl_easy_getinfo(handle, CURLINFO_CONNECT_TIME_T, &connected) == CURLE_OK && connected != 0;
}

bool CurlEasyHandle::answerProvenWhole(CURL* handle)
{
    if (answerIsChunked(handle))
        return true;
    long version = 0;
    if (curl_easy_getinfo(handle, CURLINFO_HTTP_VERSION, &version) == CURLE_OK && version >= CURL_HTTP_VERSION_2_0)
        return true;
    curl_off_t announced = -1;
    curl_off_t received = -1;
    if (curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) != CURLE_OK ||
        curl_easy_getinfo(handle, CURLINFO_SIZE_DOWNLOAD_T, &received) != CURLE_OK)
        return false;
    return announced >= 0 && received == announced;
}
