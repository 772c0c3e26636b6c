#include "device/CrossroadsConsoleDevice.h"

#include "device/AC2Exception.h"
#include "device/BoostIPC.h"
#include "device/BoostSocket.h"
#include "device/ControllerManager.h"
#include "device/CrossroadsConsoleGuiSV.h"
#include "device/ZolSocketStream.h"
#include "device/ZolValueEntry.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace Crossroads {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

constexpr std::string_view kSetr = "setr";
constexpr std::string_view kSet = "set";
constexpr std::string_view kBumpr = "bumpr";
constexpr std::string_view kGet = "get";
constexpr std::string_view kSubr = "subr";
constexpr std::string_view kUnsub = "unsub";
constexpr std::string_view kLc = "lc";
constexpr std::string_view kEndlc = "endlc";
constexpr std::string_view kDuplicate = "ASYNCGET duplication!";
constexpr const char* kInputException = "EXCEPTION in deviceInputThread() : ";
constexpr const char* kOutputException = "EXCEPTION in deviceOutputThread() : ";
constexpr const char* kInputFlooded = "Unit sends more than can be handled; connection dropped\n";
constexpr const char* kEnumListTooLong = "Enumeration list too long; dropped, the last complete list stays\n";
constexpr const char* kUnitSilent = "Unit stopped answering";
constexpr const char* kLineTooLong = "Unit sent a line longer than 65536 bytes; the line is dropped\n";

enum class Answer { None, Setr, Set, Bumpr, Get, Subr, Unsub };

Answer answerKind(const TokenRange& token)
{
    const std::string_view word = token.view();
    if (word == kSetr)
        return Answer::Setr;
    if (word == kSet)
        return Answer::Set;
    if (word == kGet)
        return Answer::Get;
    if (word == kSubr)
        return Answer::Subr;
    if (word == kUnsub)
        return Answer::Unsub;
    if (word == kBumpr)
        return Answer::Bumpr;
    return Answer::None;
}

bool endsWith(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The aspect an answer concerns, from the path as the unit repeated it.
int replyAspect(const NetPath& path, std::string_view text)
{
    if (!path.components()[NetPath::kStateVariableSlot].isSet())
        return SV_ASPECT_PLAIN;
    static constexpr std::pair<std::string_view, int> kSuffixes[] = {
        {"\\$", SV_ASPECT_STRING}, {"\\f", SV_ASPECT_UNITS},        {"\\%", SV_ASPECT_PERCENT},
        {"\\r", SV_ASPECT_RAW},    {"\\*", SV_ASPECT_ALL},          {"\\Enabled", SV_ASPECT_ENABLED},
        {"\\step", SV_ASPECT_STEP},
    };
    for (const auto& [suffix, aspect] : kSuffixes) {
        if (endsWith(text, suffix))
            return aspect;
    }
    return SV_ASPECT_STRING;
}

// Where the sub and unsub requests of an aspect wait: one record per
// representation an answer can name (aspects 0 to 4, then plain); -1 for
// aspects that are never subscribed.
constexpr int kPlainRequests = 5;

int requestSlot(int aspect)
{
    if (aspect >= SV_ASPECT_STRING && aspect <= SV_ASPECT_ALL)
        return aspect;
    return aspect == SV_ASPECT_PLAIN ? kPlainRequests : -1;
}

// Stores a text as a String value; returns whether it changed.
bool storeText(AC2::ZolValue& value, std::string_view text)
{
    if (value.typeCode() == AC2::ZolType::String) {
        auto& payload = static_cast<AC2::ZolValueEntry<AC2::ZolString>&>(value.entry()).payload();
        if (payload == text)
            return false;
        payload.assign(text.data(), text.size());
        return true;
    }
    value.setString(std::string(text));
    return true;
}

// Stores a Float64; returns whether the value changed.
bool storeDouble(AC2::ZolValue& value, double number)
{
    const bool changed = value != AC2::ZolValue(number);
    value.setDouble(number);
    return changed;
}

// The common case of the Float64 text reader without a string stream: a
// plain decimal number filling the whole text, which both readers take alike.
bool readPlainDouble(const std::string& text, double& out)
{
    const char* first = text.data();
    const char* const last = first + text.size();
    while (first != last && (*first == ' ' || (*first >= '\t' && *first <= '\r')))
        ++first;
    const char* digits = first != last && *first == '-' ? first + 1 : first;
    if (digits == last || !((*digits >= '0' && *digits <= '9') || *digits == '.'))
        return false;
    const auto [end, error] = std::from_chars(first, last, out, std::chars_format::general);
    return error == std::errc() && end == last;
}

// Reads a text into a value by its own type's reader.
void readValueText(AC2::ZolValue& value, const std::string& text)
{
    double number = 0.0;
    if (value.typeCode() == AC2::ZolType::Float64 && readPlainDouble(text, number))
        value.setDouble(number);
    else
        value.entry().fromText(text);
}

// Lets the connection itself notice a peer that is gone (no acknowledgement
// comes back) within about `bound`: keep-alive probes after a third of it
// idle, one a second, and a time-out for data left unacknowledged. These only
// tune what the system offers; where one cannot be set the link's own
// watch on the answers still holds.
void noticeDeadPeerWithin(tcp::socket& socket, std::chrono::milliseconds bound)
{
    const int fd = socket.native_handle();
    const auto seconds = static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(bound).count());
    const int idle = std::max(1, seconds / 3);
    const int interval = 1;
    const int probes = std::max(1, (seconds - idle) / interval);
    const auto userTimeout = static_cast<unsigned int>(bound.count());
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
    ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeout, sizeof userTimeout);
}

std::string_view trimEntry(std::string_view line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || (line.front() >= '\t' && line.front() <= '\r')))
        line.remove_prefix(1);
    return line;
}

} // namespace

CrossroadsConsoleDevice::CrossroadsConsoleDevice(ControllerManager* manager, asio::io_context& io,
                                                 const NetPath& nodePath, const std::string& port)
    : DeviceInfo(manager), io_(io), host_([&nodePath] {
          std::string node;
          nodePath.getNode(node);
          return node;
      }()),
      port_(port)
{
    DeviceInfo::setCredentials(kDefaultUser, kDefaultPassword);
}

CrossroadsConsoleDevice::~CrossroadsConsoleDevice()
{
    if (inputThread_.joinable())
        stop();
}

// ---- handles -----------------------------------------------------------------

std::shared_ptr<GuiSV> CrossroadsConsoleDevice::createSV(const NetPath& path, int flags, int rawType)
{
    const std::lock_guard<std::recursive_mutex> guard(manager()->mutex());
    NetPath key(path);
    key.clearNode();
    std::shared_ptr<CrossroadsConsoleGuiSV> handle = liveHandle(key);
    if (handle == nullptr) {
        const std::weak_ptr<CrossroadsConsoleDevice> self =
            std::static_pointer_cast<CrossroadsConsoleDevice>(shared_from_this());
        handle = std::make_shared<CrossroadsConsoleGuiSV>(self, key, flags);
        handles_[key] = handle;
    }
    if (rawType != 129)
        handle->setRawType(rawType);
    return handle;
}

std::shared_ptr<CrossroadsConsoleGuiSV> CrossroadsConsoleDevice::liveHandle(const NetPath& key)
{
    const auto it = handles_.find(key);
    if (it == handles_.end())
        return nullptr;
    std::shared_ptr<CrossroadsConsoleGuiSV> handle = it->second.lock();
    if (handle == nullptr)
        handles_.erase(it);
    return handle;
}

void CrossroadsConsoleDevice::reservePollRoom()
{
    // Each handle keeps at most one chain an aspect waiting. The handles
    // counted may include some already gone: room to spare, never too little.
    // (The program is logged in to one unit at a time; with several, the
    // room of the largest is made.)
    constexpr std::size_t kPolledAspects = SV_ASPECT_ALL - SV_ASPECT_STRING + 1; // text to all, as polled
    manager()->reservePollRoom(handles_.size() * kPolledAspects);
}

// Callbacks may create handles while the caller walks them: walk a copy.
std::vector<std::shared_ptr<CrossroadsConsoleGuiSV>> CrossroadsConsoleDevice::liveHandles()
{
    std::vector<std::shared_ptr<CrossroadsConsoleGuiSV>> live;
    live.reserve(handles_.size());
    for (const auto& entry : handles_) {
        if (auto handle = entry.second.lock())
            live.push_back(std::move(handle));
    }
    return live;
}

void CrossroadsConsoleDevice::noteSubscriptionRequest(const NetPath& key, int aspect, bool subscribe)
{
    if (stopRequested_)
        return; // no answer reaches a stopped link
    // Named as the answer will name it: an attribute's answers are all plain,
    // a state variable's "\$" is its text.
    int answered = SV_ASPECT_PLAIN;
    if (key.components()[NetPath::kStateVariableSlot].isSet())
        answered = aspect >= SV_ASPECT_UNITS && aspect <= SV_ASPECT_ALL ? aspect : SV_ASPECT_STRING;
    waitingRequests_[key][static_cast<std::size_t>(requestSlot(answered))].sent(subscribe);
}

bool CrossroadsConsoleDevice::retireRequest(bool subscribeAnswer, int aspect)
{
    const int slot = requestSlot(aspect);
    const auto it = waitingRequests_.find(replyPath_);
    if (slot < 0 || it == waitingRequests_.end())
        return false;
    SubscriptionRequests& requests = it->second[static_cast<std::size_t>(slot)];
    bool ownUnsub = false;
    if (subscribeAnswer)
        requests.takeSubAnswer();
    else
        ownUnsub = requests.takeUnsubAnswer();
    if (std::all_of(it->second.begin(), it->second.end(), [](const SubscriptionRequests& r) { return r.empty(); }))
        waitingRequests_.erase(it);
    return ownUnsub;
}

void CrossroadsConsoleDevice::resubscribeAll()
{
    const std::lock_guard<std::recursive_mutex> guard(manager()->mutex());
    for (const auto& handle : liveHandles()) {
        try {
            handle->resubscribe();
        } catch (const std::exception& e) {
            log(std::string(kInputException) + e.what());
        }
    }
}

// ---- queues ------------------------------------------------------------------

void CrossroadsConsoleDevice::enqueueCommand(const std::string& line)
{
    const std::lock_guard<std::mutex> guard(outputMutex_);
    outputQueue_.push(line);
    queueSignal_.notify_one();
}

bool CrossroadsConsoleDevice::enqueueUniqueCommand(const std::string& line)
{
    bool duplicate = false;
    {
        const std::lock_guard<std::mutex> guard(outputMutex_);
        duplicate = outputQueue_.contains(line);
        if (!duplicate)
            outputQueue_.push(line);
        queueSignal_.notify_one();
    }
    if (duplicate) {
        std::printf("%s\n", kDuplicate.data());
        log(std::string(kDuplicate));
    }
    return !duplicate;
}

void CrossroadsConsoleDevice::queueCommand(std::string_view word, std::string_view pathText, std::string_view suffix,
                                           const std::string* value, bool unique)
{
    checkCommandField(pathText);
    checkCommandField(suffix);
    if (value != nullptr)
        checkValueField(*value);
    commandText_.assign(word.data(), word.size());
    commandText_ += " \"";
    commandText_.append(pathText.data(), pathText.size());
    commandText_.append(suffix.data(), suffix.size());
    commandText_ += '"';
    if (value != nullptr) {
        const char mark = valueQuote(*value);
        commandText_ += ' ';
        commandText_ += mark;
        commandText_ += *value;
        commandText_ += mark;
    }
    commandText_ += '\n';
    if (unique)
        enqueueUniqueCommand(commandText_);
    else
        enqueueCommand(commandText_);
}

void CrossroadsConsoleDevice::checkCommandField(std::string_view field)
{
    // Fields are quoted without escapes: a quote would end the field early,
    // a line break would start a command line of its own.
    if (field.find_first_of("\n\r\"") != std::string_view::npos)
        throw AC2::AC2Exception("Command field holds a line break or a double quote");
}

char CrossroadsConsoleDevice::valueQuote(std::string_view value)
{
    // The unit's tokenizer takes single-quoted fields too, so a value that
    // holds double quotes (an equipment choice is an XML text) travels in
    // single quotes.
    return value.find('"') != std::string_view::npos ? '\'' : '"';
}

void CrossroadsConsoleDevice::checkValueField(std::string_view value)
{
    if (value.find_first_of("\n\r") != std::string_view::npos
        || (value.find('"') != std::string_view::npos && value.find('\'') != std::string_view::npos))
        throw AC2::AC2Exception("Command value holds a line break or both kinds of quote");
}

bool CrossroadsConsoleDevice::inputHasRoom(std::size_t size) const
{
    return inputQueue_.size() < kMaxQueuedLines && inputQueue_.bytes() + size <= kMaxQueuedBytes;
}

bool CrossroadsConsoleDevice::receiveLine(const std::string& line)
{
    {
        const std::lock_guard<std::mutex> guard(inputMutex_);
        if (!inputHasRoom(line.size()))
            return false;
        inputQueue_.push(line);
    }
    notifyChange();
    return true;
}

std::size_t CrossroadsConsoleDevice::queuedReplies()
{
    const std::lock_guard<std::mutex> guard(inputMutex_);
    return inputQueue_.size();
}

std::size_t CrossroadsConsoleDevice::inputQueueHeldBytes()
{
    const std::lock_guard<std::mutex> guard(inputMutex_);
    return inputQueue_.heldBytes();
}

std::size_t CrossroadsConsoleDevice::outputQueueHeldBytes()
{
    const std::lock_guard<std::mutex> guard(outputMutex_);
    return outputQueue_.heldBytes();
}

std::vector<std::string> CrossroadsConsoleDevice::takeQueuedCommands()
{
    // Taken out line by line through one buffer kept from call to call, as
    // the writer takes them: the ring's buffers stay in it.
    const std::lock_guard<std::mutex> guard(outputMutex_);
    std::vector<std::string> lines;
    lines.reserve(outputQueue_.size());
    while (outputQueue_.pop(takenLine_))
        lines.push_back(takenLine_);
    outputQueue_.settle(LineQueue::Clock::now());
    return lines;
}

// ---- life cycle --------------------------------------------------------------

void CrossroadsConsoleDevice::start()
{
    if (inputThread_.joinable())
        return;
    if (host_ == kIpcHost) {
        socket_ = std::make_unique<AC2::BoostIPC>("Model");
    } else {
        resolver_ = std::make_unique<tcp::resolver>(io_);
        auto tcp = std::make_unique<AC2::BoostSocket>(std::make_unique<tcp::socket>(io_));
        tcp_ = tcp.get();
        socket_ = std::move(tcp);
    }
    stream_ = std::make_unique<AC2::ZolSocketStream>(*socket_);
    resubscribeAll();
    // The thread keeps the link alive: a link stopped from its own thread
    // (through a change callback) is forgotten before that thread ends.
    inputThread_ = std::thread([self = shared_from_this(), this] { deviceInputThread(); });
}

void CrossroadsConsoleDevice::stop()
{
    {
        const std::lock_guard<std::recursive_mutex> guard(manager()->mutex());
        handles_.clear();
        waitingRequests_.clear();
        enumCollector_.reset();
        enumEntries_.clear();
    }
    {
        const std::lock_guard<std::mutex> guard(wakeMutex_);
        stopRequested_ = true;
    }
    wakeSignal_.notify_all();
    // Cancelled rather than closed: a connect that has passed the stop check
    // but not yet opened its handle must fail too, or stop() would wait for
    // it and for a greeting that may never come.
    if (tcp_ != nullptr)
        tcp_->cancel();
    else if (socket_ != nullptr && socket_->isOpen())
        socket_->close();
    if (inputThread_.joinable() && inputThread_.get_id() == std::this_thread::get_id()) {
        // Stopped from its own change callback: the thread ends by itself and
        // still needs its socket and stream on the way out.
        inputThread_.detach();
        return;
    }
    if (inputThread_.joinable())
        inputThread_.join();
    stream_.reset();
    socket_.reset();
    tcp_ = nullptr;
    resolver_.reset();
}

bool CrossroadsConsoleDevice::isLoggedIn() const
{
    return loggedIn_;
}

int CrossroadsConsoleDevice::state() const
{
    if (loggedIn_)
        return 0;
    return loginRefused_ ? 2 : 1;
}

void CrossroadsConsoleDevice::setTimeouts(const LinkTimeouts& timeouts)
{
    setLoginTimeout(timeouts.login);
    setAnswerTimeout(timeouts.answer);
}

void CrossroadsConsoleDevice::setCredentials(const std::string& userName, const std::string& password)
{
    DeviceInfo::setCredentials(userName, password);
    loginRefused_ = false;
    {
        const std::lock_guard<std::mutex> guard(wakeMutex_);
        credentialsChanged_ = true;
    }
    wakeSignal_.notify_all();
}

void CrossroadsConsoleDevice::log(const std::string& line) const
{
    manager()->log(line);
}

void CrossroadsConsoleDevice::notifyChange() const
{
    manager()->notifyChange();
}

// ---- input thread ------------------------------------------------------------

void CrossroadsConsoleDevice::deviceInputThread()
{
    log("deviceInputThread() - Started.\n");
    try {
        while (!stopRequested_) {
            try {
                if (tcp_ == nullptr) {
                    std::printf("connect IPC \n");
                    loggedIn_ = true;
                } else {
                    connectAndLogin();
                }
                if (loggedIn_) {
                    if (stopRequested_)
                        break;
                    beginLogin();
                    runConnection();
                    endLogin();
                }
            } catch (const std::exception& e) {
                // A drop or an error on the way to a login (the greeting or
                // the login answer cut off, an address that does not resolve)
                // is one more failed attempt: the link only ends when stopped.
                log(std::string(kInputException) + e.what());
                socket_->close();
                loggedIn_ = false;
                loginRefused_ = false;
            }
            if (stopRequested_)
                break;
            awaitRetry();
            if (stopRequested_)
                break;
            log("Retrying connection\n");
        }
    } catch (...) {
        loggedIn_ = false;
    }
    log("deviceInputThread() exited.\n");
}

void CrossroadsConsoleDevice::connectAndLogin()
{
    loggedIn_ = false;
    // No address_configured: inside a network namespace with loopback only it
    // would reject every numeric address.
    const auto endpoints = resolver_->resolve(host_, port_, tcp::resolver::numeric_service);
    bool connected = false;
    for (const auto& entry : endpoints) {
        if (stopRequested_)
            break;
        if (tcp_->connect(entry.endpoint(), kConnectTimeout)) {
            connected = true;
            break;
        }
    }
    if (!connected) {
        // Nothing was refused this time; an older refusal no longer tells anything.
        loginRefused_ = false;
        return;
    }
    tcp::socket& socket = tcp_->tcpSocket();
    socket.set_option(tcp::no_delay(true));
    socket.set_option(asio::socket_base::keep_alive(true));
    noticeDeadPeerWithin(socket, liveness_.bound());
    // A fresh stream: bytes an earlier connection left in the buffers (after
    // an overlong line, say) must not pass for this unit's greeting.
    stream_ = std::make_unique<AC2::ZolSocketStream>(*socket_);
    // A unit that accepts and then says nothing, or trickles a byte now and
    // then, must not hold the link: each answer has a deadline.
    tcp_->setReadWatch(nullptr, AC2::BoostSocket::kNoTimeout);
    tcp_->setReadDeadline(AC2::BoostSocket::Clock::now() + loginTimeout_);

    std::string line;
    stream_->readLine(line, '\n'); // the greeting, whatever it says
    std::string user;
    std::string password;
    credentialsChanged_ = false;
    getCredentials(user, password);
    const std::string login = "connect " + user + " " + password + "\n";
    stream_->writeRaw(login.data(), login.size());
    stream_->flush();
    tcp_->setReadDeadline(AC2::BoostSocket::Clock::now() + loginTimeout_);
    stream_->readLine(line, '\n');
    const bool accepted = line == kLoginAccepted;
    // Once logged in a unit may be quiet for as long as it owes nothing; one
    // that owes an answer, or the end of a line it began, is watched while
    // the reader reads, whether lines come or not.
    tcp_->setReadDeadline(AC2::BoostSocket::kNoDeadline);
    if (accepted) {
        liveness_.restart(LinkLiveness::Clock::now());
        const auto interval = std::clamp(std::chrono::duration_cast<std::chrono::milliseconds>(liveness_.bound() / 24),
                                         std::chrono::milliseconds(10), std::chrono::milliseconds(250));
        tcp_->setReadWatch([this] { watchLiveness(); }, interval);
    }
    loggedIn_ = accepted;
    loginRefused_ = !accepted;
}

void CrossroadsConsoleDevice::watchLiveness()
{
    const auto now = LinkLiveness::Clock::now();
    if (stream_->inLine())
        liveness_.lineOpen(now);
    switch (liveness_.check(now)) {
    case LinkLiveness::Verdict::Wait:
        break;
    case LinkLiveness::Verdict::Probe:
        enqueueCommand(std::string(LinkLiveness::kProbe));
        break;
    case LinkLiveness::Verdict::Lost:
        // Ends the connection as a drop does: logged, the socket closed, the
        // handles reset by the next poll, and a new login.
        throw AC2::AC2Exception(kUnitSilent);
    }
}

void CrossroadsConsoleDevice::runConnection()
{
    outputThread_ = std::thread(&CrossroadsConsoleDevice::deviceOutputThread, this);
    std::string line;
    try {
        bool room = true;
        while (room && socket_->isOpen()) {
            const bool whole = stream_->readBoundedLine(line, '\n');
            liveness_.received(line, LinkLiveness::Clock::now());
            if (!whole) {
                // Its value cannot be read whole; the unit still answered,
                // and its other lines go on as before (dropping the
                // connection would bring the same line back at every login).
                log(kLineTooLong);
                continue;
            }
            {
                const std::lock_guard<std::mutex> guard(inputMutex_);
                room = inputHasRoom(line.size());
                if (room) {
                    inputQueue_.push(line);
                } else {
                    // The backlog of a unit that floods the link is dropped with
                    // it: the reset that follows asks every handle afresh.
                    inputQueue_.clear();
                }
            }
            if (!room)
                log(kInputFlooded);
            notifyChange();
        }
    } catch (const std::exception& e) {
        log(std::string(kInputException) + e.what());
    }
    socket_->close();
    {
        // Signalled under the lock: the writer either has not checked the
        // socket yet or is already waiting, so the wake-up cannot fall between.
        const std::lock_guard<std::mutex> guard(outputMutex_);
        queueSignal_.notify_all();
    }
    outputThread_.join();
    loggedIn_ = false;
}

void CrossroadsConsoleDevice::beginLogin()
{
    // The number first, then the hold cleared: holdBusy looks at the number
    // again after it has set its hold, so no hold outlives its login.
    loginNumber_ = manager()->newLoginNumber();
    liveness_.setHeld(false, LinkLiveness::Clock::now());
}

void CrossroadsConsoleDevice::endLogin()
{
    loginNumber_ = 0;
    liveness_.setHeld(false, LinkLiveness::Clock::now());
}

std::uint64_t CrossroadsConsoleDevice::loginNumber() const
{
    return loggedIn_ ? loginNumber_.load() : 0;
}

bool CrossroadsConsoleDevice::holdBusy(std::uint64_t login)
{
    if (login == 0 || loginNumber_ != login)
        return false;
    liveness_.setHeld(true, LinkLiveness::Clock::now());
    if (loginNumber_ == login)
        return true;
    // The login ended meanwhile; its end may have come before the hold.
    liveness_.setHeld(false, LinkLiveness::Clock::now());
    return false;
}

void CrossroadsConsoleDevice::releaseBusy(std::uint64_t login)
{
    if (login != 0 && loginNumber_ == login)
        liveness_.setHeld(false, LinkLiveness::Clock::now());
}

void CrossroadsConsoleDevice::awaitRetry()
{
    const bool refused = loginRefused_;
    // Acknowledge first, then raise the request: a reset the GUI thread runs
    // in between must not have its acknowledgement overwritten.
    resetAcknowledged_ = refused;
    resetPending_ = true;
    notifyChange();
    std::unique_lock<std::mutex> lock(wakeMutex_);
    // A refused login is retried after the pause, or as soon as new credentials arrive.
    wakeSignal_.wait_for(lock, kRetryPause, [&] { return stopRequested_ || (refused && credentialsChanged_); });
    wakeSignal_.wait(lock, [&] { return stopRequested_ || resetAcknowledged_; });
}

// ---- output thread -----------------------------------------------------------

void CrossroadsConsoleDevice::deviceOutputThread()
{
    log("deviceOutputThread() - Started.\n");
    std::string batch;
    std::string line;
    try {
        std::unique_lock<std::mutex> lock(outputMutex_);
        while (socket_->isOpen()) {
            while (socket_->isOpen() && writeBatch(lock, batch, line)) {
            }
            queueSignal_.wait(lock, [&] { return !outputQueue_.empty() || !socket_->isOpen(); });
        }
        lock.unlock();
        socket_->close();
    } catch (const AC2::AC2Exception& e) {
        log(std::string(kOutputException) + e.what());
        socket_->close();
    } catch (...) {
    }
    log("deviceOutputThread() exited.\n");
}

bool CrossroadsConsoleDevice::writeBatch(std::unique_lock<std::mutex>& lock, std::string& batch, std::string& line)
{
    // Everything queued goes out in one write (the subscriptions after a
    // reconnect, a burst of sets), not one system call per line.
    batch.clear();
    while (batch.size() < kMaxWriteBatch && outputQueue_.pop(line))
        batch += line;
    if (outputQueue_.empty())
        outputQueue_.settle(LineQueue::Clock::now());
    if (batch.empty())
        return false;
    lock.unlock();
    // Owed from now on, even if the write then waits for room.
    liveness_.sending(batch, LinkLiveness::Clock::now());
    stream_->writeThrough(batch.data(), batch.size());
    lock.lock();
    return true;
}

// ---- reply dispatch (GUI thread) ---------------------------------------------

void CrossroadsConsoleDevice::processReplies()
{
    std::size_t bytes = 0;
    for (std::size_t budget = kMaxLinesPerPoll; budget > 0; --budget) {
        bool more = false;
        {
            const std::lock_guard<std::mutex> guard(inputMutex_);
            // The first line of a poll always goes, however long: the queue
            // must move on.
            if (bytes > 0 && bytes + inputQueue_.frontSize() > kMaxBytesPerPoll)
                break;
            const bool popped = inputQueue_.pop(currentLine_);
            more = !inputQueue_.empty();
            if (!more)
                inputQueue_.settle(LineQueue::Clock::now());
            if (!popped)
                break;
        }
        bytes += currentLine_.size();
        const std::lock_guard<std::recursive_mutex> guard(manager()->mutex());
        try {
            dispatchLine();
        } catch (const std::exception& e) {
            log(std::string(kInputException) + e.what());
        }
        if (!more)
            break;
    }
    if (!resetPending_)
        return;
    {
        // The lines of the lost connection are dispatched first, over as many
        // polls as they take; the input thread queues no more until the reset.
        const std::lock_guard<std::mutex> inputGuard(inputMutex_);
        if (!inputQueue_.empty())
            return;
    }
    resetPending_ = false;
    const std::lock_guard<std::recursive_mutex> guard(manager()->mutex());
    for (const auto& handle : liveHandles()) {
        try {
            handle->resetHandle();
        } catch (const std::exception& e) {
            log(std::string(kInputException) + e.what());
        }
    }
    {
        const std::lock_guard<std::mutex> queueGuard(outputMutex_);
        outputQueue_.clear();
    }
    enumCollector_.reset();
    enumEntries_.clear();
    // What the lost connection was to answer never comes.
    waitingRequests_.clear();
    resubscribeAll();
    {
        const std::lock_guard<std::mutex> wakeGuard(wakeMutex_);
        resetAcknowledged_ = true;
    }
    wakeSignal_.notify_all();
}

void CrossroadsConsoleDevice::dispatchLine()
{
    tokens_.clear();
    tokenizeLine(currentLine_, tokens_);
    const bool answer = tokens_.size() >= 2 && answerKind(tokens_[0]) != Answer::None;
    if (enumCollector_ != nullptr) {
        if (tokens_.size() == 1 && tokenEquals(tokens_[0], kEndlc)) {
            const std::shared_ptr<CrossroadsConsoleGuiSV> collector = std::move(enumCollector_);
            enumCollector_.reset();
            collector->replaceEnumList(enumEntries_);
            enumEntries_.clear();
            collector->notify(SV_ASPECT_ENUM, SV_ASPECT_ENUM);
            return;
        }
        collectEnumEntry();
    }
    if (answer)
        dispatchAnswer();
    else if (tokens_.size() >= 2 && tokenEquals(tokens_[0], kLc))
        openEnumList();
}

void CrossroadsConsoleDevice::openEnumList()
{
    tokenToString(tokens_[1], replyPathText_);
    replyPath_.parse(replyPathText_, false);
    replyPath_.clearNode();
    std::shared_ptr<CrossroadsConsoleGuiSV> handle = liveHandle(replyPath_);
    if (handle == nullptr)
        return;
    // A list still open is abandoned unfinished: its handle keeps what it had.
    enumEntries_.clear();
    enumBytes_ = 0;
    enumCollector_ = std::move(handle);
}

void CrossroadsConsoleDevice::collectEnumEntry()
{
    const std::string_view entry = trimEntry(currentLine_);
    enumBytes_ += entry.size();
    if (enumEntries_.size() >= kMaxEnumEntries || enumBytes_ > kMaxEnumBytes) {
        // An "lc" whose "endlc" never comes would take every later line.
        log(kEnumListTooLong);
        enumCollector_.reset();
        std::vector<std::string>().swap(enumEntries_);
        enumBytes_ = 0;
        return;
    }
    enumEntries_.emplace_back(entry);
}

void CrossroadsConsoleDevice::dispatchAnswer()
{
    const Answer kind = answerKind(tokens_[0]);
    tokenToString(tokens_[1], replyPathText_);
    replyPath_.parse(replyPathText_, false);
    replyPath_.clearNode();
    const auto aspect = static_cast<SV_ASPECT_TYPE>(replyAspect(replyPath_, replyPathText_));
    // Retired whether or not a handle still holds the path: the requests
    // waiting are the path's, not a handle's, and the answer to a destroyed
    // handle's request still answers it.
    const bool ownUnsub =
        (kind == Answer::Subr || kind == Answer::Unsub) && retireRequest(kind == Answer::Subr, aspect);
    const std::shared_ptr<CrossroadsConsoleGuiSV> handle = liveHandle(replyPath_);
    if (handle == nullptr)
        return;

    AspectRecord& record = handle->record(aspect);
    const bool pollMode = (handle->flags() & SV_FLAG_POLL) != 0;
    const bool notifyAlways = (handle->flags() & SV_FLAG_NOTIFY_ALWAYS) != 0;

    switch (kind) {
    case Answer::Setr:
        record.setInFlight = false;
        break;
    case Answer::Subr:
    case Answer::Get:
        handle->setAvailableFlag(true);
        handle->setEnabledFlag(true);
        if (pollMode)
            record.asyncGetInFlight = false;
        break;
    case Answer::Unsub:
        // The answer to an unsub of ours only confirms what the handle did
        // when it sent it. The value is gone for the handle's bindings only
        // when the unit ends a subscription of its own accord, or when
        // nothing of the handle is subscribed any more; while another
        // representation stays subscribed its bindings keep their value.
        if (ownUnsub && handle->holdsSubscription())
            return;
        handle->setEnabledFlag(false);
        handle->setAvailableFlag(false);
        if (!ownUnsub) {
            record.subscribed = false;
            record.setInFlight = false;
            record.asyncGetInFlight = false;
        }
        return;
    default:
        break;
    }

    if (tokens_.size() < 3) {
        // The unit took the set without saying what it holds now: the newer
        // value held back must still go out, or the user's last move is lost.
        if (kind == Answer::Setr && record.hasParked)
            handle->set(aspect, record.parkedValue);
        return;
    }

    // The first value since the handle was made or reset is news even when it
    // equals the placeholder the record starts with (0 units, an empty text);
    // so is the answer to a "sub": a binding that subscribed while the
    // handle was disabled dropped the value it held then, and a control
    // moved to this state variable would keep showing another one's.
    const bool news = !record.valid || kind == Answer::Subr;
    bool changed = false;
    switch (aspect) {
    case SV_ASPECT_STRING:
    case SV_ASPECT_PLAIN:
        changed = storeText(record.value, tokens_[2].view()) || news;
        break;
    case SV_ASPECT_UNITS:
    case SV_ASPECT_PERCENT:
        tokenToString(tokens_[2], replyValueText_);
        changed = storeDouble(record.value, std::atof(replyValueText_.c_str())) || news;
        break;
    case SV_ASPECT_RAW:
        if (record.value.typeCode() == AC2::ZolType::String) {
            changed = storeText(record.value, tokens_[2].view()) || news;
        } else {
            tokenToString(tokens_[2], replyValueText_);
            AC2::ZolValue fresh(record.value);
            readValueText(fresh, replyValueText_);
            changed = fresh != record.value || news;
            record.value = std::move(fresh);
        }
        break;
    case SV_ASPECT_ALL:
        changed = storeCombined(*handle, kind == Answer::Subr, notifyAlways) || news;
        break;
    case SV_ASPECT_ENABLED: {
        const auto enabled = static_cast<unsigned char>(tokens_[2].view() == "true" ? 1 : 0);
        changed = record.value != AC2::ZolValue(enabled);
        record.value.setUByte(enabled);
        break;
    }
    default: {
        // Enumeration, available and step answers carry no value of their own.
        const AC2::ZolValue empty;
        changed = record.value != empty;
        record.value = empty;
        break;
    }
    }
    record.valid = true;

    if (kind == Answer::Setr && record.hasParked)
        handle->set(aspect, record.parkedValue);
    if (kind == Answer::Get && pollMode && record.subscribed)
        handle->pollAgain(aspect);
    if (changed || notifyAlways)
        handle->notify(aspect, aspect);
}

bool CrossroadsConsoleDevice::storeCombined(CrossroadsConsoleGuiSV& handle, bool subscriptionAnswer, bool notifyAlways)
{
    bool changed[4] = {false, true, true, true};
    AspectRecord& text = handle.record(SV_ASPECT_STRING);
    // The first text since creation or a reset is news, as on its own aspect,
    // and so is the text a "sub" is answered with.
    changed[0] = storeText(text.value, tokens_[2].view()) || !text.valid || subscriptionAnswer;
    text.valid = true;
    for (int aspect = SV_ASPECT_UNITS; aspect <= SV_ASPECT_PERCENT; ++aspect) {
        const std::size_t token = static_cast<std::size_t>(aspect) + 2;
        if (tokens_.size() <= token) {
            changed[aspect] = false;
            continue;
        }
        tokenToString(tokens_[token], replyValueText_);
        AspectRecord& record = handle.record(aspect);
        record.value.setDouble(std::atof(replyValueText_.c_str()));
        record.valid = true;
    }
    if (tokens_.size() > 5) {
        tokenToString(tokens_[5], replyValueText_);
        AC2::ZolValue raw(0.0);
        readValueText(raw, replyValueText_);
        AspectRecord& record = handle.record(SV_ASPECT_RAW);
        record.value = raw;
        record.valid = true;
    } else {
        changed[SV_ASPECT_RAW] = false;
    }
    for (int aspect = SV_ASPECT_STRING; aspect <= SV_ASPECT_RAW; ++aspect) {
        if (changed[aspect] || notifyAlways)
            handle.notify(static_cast<SV_ASPECT_TYPE>(aspect), static_cast<SV_ASPECT_TYPE>(aspect));
    }
    AspectRecord& all = handle.record(SV_ASPECT_ALL);
    const AC2::ZolValue& raw = handle.record(SV_ASPECT_RAW).value;
    const bool allChanged = all.value != raw;
    all.value = raw;
    return allChanged;
}

} // namespace Crossroads
