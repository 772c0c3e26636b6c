#include "wizard/CurlPerformer.h"

namespace {

// The longest the poll sleeps before libcurl is asked again whether it has
// work that no socket announced. Short beside any reply time, long beside
// the cost of asking.
constexpr int kPollMilliseconds = 10;

} // namespace

void CurlPerformer::MultiCleanup::operator()(CURLM* multi) const { curl_multi_cleanup(multi); }

CurlPerformer::CurlPerformer() : multi_(curl_multi_init()) {}

CurlPerformer::~CurlPerformer() = default;

CURLcode CurlPerformer::perform(CURL* handle)
{
    CURLM* const multi = multi_.get();
    if (multi == nullptr || handle == nullptr || curl_multi_add_handle(multi, handle) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode result = CURLE_OK;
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
        if (curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr) != CURLM_OK) {
            result = CURLE_OUT_OF_MEMORY;
            break;
        }
    }
    curl_multi_remove_handle(multi, handle);
    return result;
}
