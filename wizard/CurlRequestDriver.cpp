#include "wizard/CurlRequestDriver.h"

#include "wizard/CurlEasyHandle.h"

#include <chrono>
#include <system_error>

CurlRequestDriver::CurlRequestDriver() { CurlEasyHandle::initialiseLibcurl(); }

CurlRequestDriver::~CurlRequestDriver()
{
    stop();
    // The kept connections close with the performer: cut first, so that no
    // farewell waits on a silent unit.
    cutConnections();
}

bool CurlRequestDriver::start(CURL* handle)
{
    stop();
    if (handle == nullptr)
        return false;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        done_ = false;
        result_ = CURLE_FAILED_INIT;
    }
    performer_.allowConnections();
    // No signals from libcurl on a thread other than the main one.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    try {
        worker_ = std::thread([this, handle] { run(handle); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void CurlRequestDriver::run(CURL* handle)
{
    const CURLcode result = performer_.perform(handle);
    const std::lock_guard<std::mutex> lock(mutex_);
    result_ = result;
    done_ = true;
    ended_.notify_all();
}

bool CurlRequestDriver::advance(CURLcode& result)
{
    result = CURLE_FAILED_INIT;
    if (!worker_.joinable())
        return true;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!done_)
            return false;
        result = result_;
    }
    join(); // the worker has nothing left to do but return
    return true;
}

void CurlRequestDriver::stop()
{
    if (!worker_.joinable())
        return;
    cutConnections();
    join();
}

bool CurlRequestDriver::stopWithin(std::chrono::milliseconds bound)
{
    if (!worker_.joinable())
        return true;
    cutConnections();
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!ended_.wait_for(lock, bound, [this] { return done_; }))
            return false;
    }
    join(); // the worker has nothing left to do but return
    return true;
}

void CurlRequestDriver::wait(int milliseconds)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (worker_.joinable())
        ended_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return done_; });
}

void CurlRequestDriver::cutConnections() { performer_.cutConnections(); }

void CurlRequestDriver::join()
{
    if (worker_.joinable())
        worker_.join();
}
