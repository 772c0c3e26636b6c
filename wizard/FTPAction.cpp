#include "wizard/FTPAction.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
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

// The usual words of the statuses a store or a proxy answers with.
std::string statusWords(long status)
{
    struct Words {
        long status;
        const char* text;
    };
    static const Words kWords[] = {
        {206, "Partial Content"},  {301, "Moved Permanently"}, {302, "Found"},
        {303, "See Other"},        {307, "Temporary Redirect"}, {308, "Permanent Redirect"},
        {400, "Bad Request"},      {401, "Unauthorized"},      {403, "Forbidden"},
        {404, "Not Found"},        {407, "Proxy Authentication Required"},
        {408, "Request Timeout"},  {410, "Gone"},              {429, "Too Many Requests"},
        {500, "Internal Server Error"}, {502, "Bad Gateway"},  {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
    };
    for (const Words& words : kWords)
        if (words.status == status)
            return std::to_string(status) + " (" + words.text + ")";
    return std::to_string(status);
}

std::string connectionBrokeOff(bool cloud)
{
    return std::string("The connection to ") + (cloud ? "the cloud store" : "the unit") + " broke off.";
}

// An FTP reply line that refuses: three digits, the first 4 or 5.
bool isRefusal(const std::string& line)
{
    return line.size() >= 3 && (line[0] == '4' || line[0] == '5') &&
           std::isdigit(static_cast<unsigned char>(line[1])) != 0 &&
           std::isdigit(static_cast<unsigned char>(line[2])) != 0;
}

} // namespace

void FTPAction::execute(TransferSession& session, Callback done, ProgressCallback progress, Callback error)
{
    start(session, std::move(done), std::move(progress), std::move(error));
    while (!advance(session))
        session.requests.wait(kWaitMilliseconds);
}

void FTPAction::start(TransferSession& session, Callback done, ProgressCallback progress, Callback error)
{
    if (requesting_)
        session.requests.stop();
    done_ = std::move(done);
    progress_ = std::move(progress);
    error_ = std::move(error);
    errorText_.clear();
    running_ = true;
    requesting_ = false;
    firstFailure_ = CURLE_OK;
    requested_ = false;
    unitRefusal_.clear();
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
    CURLcode result = CURLE_FAILED_INIT;
    if (!startFailed_ && !session.requests.advance(result))
        return false;
    requesting_ = false;
    requested_ = true;
    if (firstFailure_ == CURLE_OK)
        firstFailure_ = result;
    requestEnded(session, result);
    return !running_;
}

void FTPAction::cancel(TransferSession& session, std::chrono::steady_clock::time_point by)
{
    if (!running_ || cancelled_.load())
        return;
    cancelled_.store(true);
    cancelling(by);
    // A request waiting on a silent peer ends at once; one that waits for
    // no connection (a name lookup) ends at its next progress report.
    if (requesting_)
        session.requests.cutConnections();
}

std::string FTPAction::failureCause() const
{
    if (cancelled_.load())
        return "Cancelled.";
    const bool cloud = asksCloud();
    const std::string peer = cloud ? "The cloud store" : "The unit";
    // The cloud's own answer where it gave one that does not count.
    const std::string& said = errorText();
    if (cloud && said.rfind("HTTP ", 0) == 0)
        return "The cloud store answered " + statusWords(std::strtol(said.c_str() + 5, nullptr, 10)) + ".";
    switch (firstFailure_) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return peer + " cannot be reached.";
    case CURLE_OPERATION_TIMEDOUT:
        return peer + " stopped answering.";
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
        return connectionBrokeOff(cloud);
    default:
        break;
    }
    // A refusal the unit gave on the way counts only where no connection
    // failed: the unit's own word on the request.
    if (!cloud && !unitRefusal_.empty()) {
        const long code = std::strtol(unitRefusal_.c_str(), nullptr, 10);
        if (code == 452 || code == 552)
            return "The unit's store is full.";
        return "The unit answered \"" + unitRefusal_ + "\".";
    }
    if (cloud && !said.empty() && firstFailure_ != CURLE_FAILED_INIT)
        return "From the cloud store: " + said + ".";
    if (!cloud && !said.empty() && firstFailure_ == CURLE_OK) {
        std::string sentence = said + ".";
        sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
        return sentence; // the action's own cause: nothing the unit said
    }
    switch (firstFailure_) {
    case CURLE_OK:
        if (!requested_)
            return "The transfer could not be started.";
        if (cloud)
            return "The cloud store's answer was not the whole file.";
        return type_ == kTypeUpload ? "The unit did not show the whole file under its name."
                                    : "The unit's copy arrived incomplete.";
    case CURLE_LOGIN_DENIED:
        return "The unit refused the login.";
    case CURLE_PARTIAL_FILE:
        return connectionBrokeOff(cloud);
    case CURLE_FAILED_INIT:
        return "The transfer could not be started.";
    default:
        return peer + ": " + curl_easy_strerror(firstFailure_) + ".";
    }
}

void FTPAction::keepUnitReplies(CURL* handle)
{
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, curlUnitReplyCallback);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, this);
}

bool FTPAction::endWithin(TransferSession& session, std::chrono::steady_clock::time_point deadline)
{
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
    running_ = false;
    if (done_)
        done_();
}

void FTPAction::reportError(std::string cause)
{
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
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    const_cast<FTPAction*>(this)->keepUnitReplies(handle);
}

float transferFraction(double downloadTotal, double downloadNow, double uploadTotal, double uploadNow)
{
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
    if (self->cancelled_.load())
        return 1; // the user cancelled: the transfer ends here
    if (self->progress_)
        self->progress_(transferFraction(static_cast<double>(downloadTotal), static_cast<double>(downloadNow),
                                         static_cast<double>(uploadTotal), static_cast<double>(uploadNow)));
    return 0;
}

std::size_t curlUnitReplyCallback(char* data, std::size_t size, std::size_t count, void* action)
{
    std::size_t bytes = 0;
    if (!curlChunkBytes(size, count, bytes))
        return 0;
    std::string line(data, bytes);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (isRefusal(line))
        static_cast<FTPAction*>(action)->unitRefusal_ = line.substr(0, 200);
    return bytes;
}

bool curlChunkBytes(std::size_t size, std::size_t count, std::size_t& bytes)
{
    if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size)
        return false;
    bytes = size * count;
    return true;
}
