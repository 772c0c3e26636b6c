#include "wizard/FTPAction.h"

#include <limits>
#include <utility>

const char FTPAction::kUnitCredentials[] = "bg5rrd:rigtower!735";

FTPAction::FTPAction(int type, std::string unitAddress)
    : unitAddress(std::move(unitAddress)), credentials(kUnitCredentials), type_(type)
{
}

FTPAction::~FTPAction() = default;

void FTPAction::execute(TransferSession& session, Callback done, ProgressCallback progress, Callback error)
{
    done_ = std::move(done);
    progress_ = std::move(progress);
    error_ = std::move(error);
    run(session);
}

void FTPAction::reportDone() const
{
    if (done_)
        done_();
}

void FTPAction::reportError() const
{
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
    if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size)
        return false;
    bytes = size * count;
    return true;
}
