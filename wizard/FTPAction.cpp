/*
 * Drives one queue step as a small state machine over the session's request driver. start() stores
 * the callbacks and calls begin(), where a subclass either reports an outcome or calls perform()
 * to hand its request to the driver. advance() polls that request and passes its result to
 * requestEnded(), which performs another request or reports. Reporting clears running_, which is
 * how advance() knows the run is over.
 */
#include "wizard/FTPAction.h"

#include <algorithm>
#include <limits>
#include <utility>

const char FTPAction::kUnitCredentials[] = "bg5rrd:rigtower!735";

FTPAction::FTPAction(int type, std::string unitAddress)
    : unitAddress(std::move(unitAddress)), credentials(kUnitCredentials), type_(type)
{
}

FTPAction::~FTPAction() = default;

namespace {

// How long a synchronous run waits for news from the network at a time.
constexpr int kWaitMilliseconds = 100;

} // namespace

void FTPAction::execute(TransferSession& session, Callback done, ProgressCallback progress, Callback error)
{
    start(session, std::move(done), std::move(progress), std::move(error));
    while (!advance(session))
        session.requests.wait(kWaitMilliseconds);
}

void FTPAction::start(TransferSession& session, Callback done, ProgressCallback progress, Callback error)
{
    // A request left from an earlier run is stopped first, so its result cannot be taken for the
    // new run's.
    if (requesting_)
        session.requests.stop();
    done_ = std::move(done);
    progress_ = std::move(progress);
    error_ = std::move(error);
    errorText_.clear();
    // Set before begin(), which may report at once; setting it afterwards would reopen a run that
    // has ended.
    running_ = true;
    requesting_ = false;
    begin(session);
}

bool FTPAction::advance(TransferSession& session)
{
    if (!running_)
        return true;
    if (!requesting_) {
        reportError(); // a run that neither ended nor asked for anything
        return true;
    }
    // If the request could not start, the driver is not polled and this value reaches
    // requestEnded() like a failed transfer.
    CURLcode result = CURLE_FAILED_INIT;
    if (!startFailed_ && !session.requests.advance(result))
        return false;
    // Cleared before requestEnded(), which may call perform() and set it again for a follow-up
    // request.
    requesting_ = false;
    requestEnded(session, result);
    return !running_;
}

bool FTPAction::endWithin(TransferSession& session, std::chrono::steady_clock::time_point deadline)
{
    // The override runs only while a request is under way; otherwise the qualified call picks the
    // base version, which just stops the driver.
    const bool ended = running_ && requesting_ && !startFailed_ ? endRequests(session, deadline)
                                                                : FTPAction::endRequests(session, deadline);
    requesting_ = false;
    if (running_)
        reportError();
    return ended;
}

bool FTPAction::endRequests(TransferSession& session, std::chrono::steady_clock::time_point deadline)
{
    using std::chrono::milliseconds;
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
    // A deadline 30 ms in the past gives -30, raised here to 0.
    return session.requests.stopWithin(std::max(milliseconds(0), left));
}

void FTPAction::requestEnded(TransferSession& session, CURLcode result)
{
    (void)session;
    if (result == CURLE_OK)
        reportDone();
    else
        reportError();
}

void FTPAction::perform(TransferSession& session)
{
    requesting_ = true;
    startFailed_ = !session.requests.start(session.handle.get());
}

void FTPAction::reportDone()
{
    // Cleared before the callback, so a run started from inside it stays marked as running.
    running_ = false;
    if (done_)
        done_();
}

void FTPAction::reportError(std::string cause)
{
    // Stored before the callback, which can then read errorText().
    errorText_ = std::move(cause);
    reportError();
}

void FTPAction::reportError()
{
    running_ = false;
    if (error_)
        error_();
}

std::string FTPAction::unitUrl(const std::string& path) const { return "ftp://" + unitAddress + "/" + path; }

void FTPAction::setUnitOptions(CURL* handle, const std::string& url) const
{
    CurlEasyHandle::prepareUnitRequest(handle, url, port, credentials.c_str());
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, curlProgressCallback);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, const_cast<FTPAction*>(this));
}

float transferFraction(double downloadTotal, double downloadNow, double uploadTotal, double uploadNow)
{
    // 50 of 200 bytes down gives 0.25; with no download total, 30 of 120 up also gives 0.25. Both
    // totals zero would divide by zero, hence the test below.
    if (downloadTotal != 0.0)
        return static_cast<float>(downloadNow / downloadTotal);
    if (uploadTotal == 0.0)
        return 0.0f;
    return static_cast<float>(uploadNow / uploadTotal);
}

int curlProgressCallback(void* action, curl_off_t downloadTotal, curl_off_t downloadNow, curl_off_t uploadTotal,
                         curl_off_t uploadNow)
{
    const FTPAction* const self = static_cast<const FTPAction*>(action);
    if (self->progress_)
        self->progress_(transferFraction(static_cast<double>(downloadTotal), static_cast<double>(downloadNow),
                                         static_cast<double>(uploadTotal), static_cast<double>(uploadNow)));
    return 0;
}

bool curlChunkBytes(std::size_t size, std::size_t count, std::size_t& bytes)
{
    // Dividing tests the product without overflowing: size 4 with count max / 4 + 1 would wrap to
    // 0. On failure bytes is left untouched.
    if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size)
        return false;
    bytes = size * count;
    return true;
}
