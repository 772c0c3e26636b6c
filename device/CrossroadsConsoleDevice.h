#pragma once

#include "device/DeviceInfo.h"
#include "device/LineQueue.h"
#include "device/LinkLiveness.h"
#include "device/LinkTimeouts.h"
#include "device/NetPath.h"
#include "device/SubscriptionRequests.h"
#include "device/TokenRange.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace AC2 {
class BoostSocket;
class BoostSocketBase;
class ZolSocketStream;
} // namespace AC2

namespace Crossroads {

class CrossroadsConsoleGuiSV;

// The link to one unit over its line-oriented text protocol on TCP.
//
// Threads: an input thread for the link's life connects, logs in, reads reply
// lines into the input queue, gives up a unit that owes an answer and
// answers nothing (LinkLiveness) and reconnects after a drop; an output thread per
// logged-in connection writes the output queue. The GUI thread runs every
// handle operation and dispatches the received lines (processReplies, from
// ControllerManager::poll). Locks: the manager's recursive lock first, then
// one of the link's own (input queue, output queue, wake-up, liveness), never
// two of those at once; the link's threads take the manager's lock only to copy the
// credentials, holding nothing else (and in the manager's default change
// handler, which polls). So stop() must not run while the calling thread holds
// the manager's lock, or it may wait for a thread that waits for that lock.
class CrossroadsConsoleDevice : public DeviceInfo {
public:
    // The host of the placeholder local link, which never opens.
    static constexpr std::string_view kIpcHost = "CrossroadsIPC";
    // The one answer that means logged in, line feed included.
    static constexpr std::string_view kLoginAccepted = "connect logged in as administrator\n";
    static constexpr const char* kDefaultUser = "administrator";
    static constexpr const char* kDefaultPassword = "lanternquiver";
    // Between two connection attempts.
    static constexpr std::chrono::milliseconds kRetryPause{1000};
    // A unit on the LAN answers a connect at once; past this the attempt has failed.
    static constexpr std::chrono::milliseconds kConnectTimeout{5000};
    // For the greeting, and then for the login answer: each line whole, so a
    // unit that trickles a byte now and then cannot hold an attempt.
    static constexpr std::chrono::milliseconds kLoginTimeout = LinkTimeouts::kLogin;
    // The time after which a logged-in unit that has owed an answer, or the
    // end of a line it began, and has answered nothing all that time is
    // lost (see LinkLiveness).
    // The socket's keep-alive and its time-out for unacknowledged data
    // notice a peer that is gone within the same time.
    static constexpr std::chrono::milliseconds kAnswerTimeout = LinkTimeouts::kAnswer;
    // Lines, and their characters, dispatched by one poll; the rest wait for
    // the next frame, in order. Far above a unit's ordinary traffic, low
    // enough to keep a frame short. A poll dispatches its first line whatever
    // its length, and a further one only while it fits the characters' share.
    static constexpr std::size_t kMaxLinesPerPoll = 1000;
    static constexpr std::size_t kMaxBytesPerPoll = 128u << 10;
    // What the input queue may hold. A unit that sends more than the frames
    // can dispatch is treated as a broken connection: the link drops it and
    // reconnects, instead of holding an ever longer backlog.
    static constexpr std::size_t kMaxQueuedLines = 50000;
    static constexpr std::size_t kMaxQueuedBytes = 8u << 20;
    // What one enumeration list may hold; a longer one is dropped and the
    // handle keeps its last complete list.
    static constexpr std::size_t kMaxEnumEntries = 4096;
    static constexpr std::size_t kMaxEnumBytes = 1u << 20;
    // The most the output thread hands the socket in one write.
    static constexpr std::size_t kMaxWriteBatch = 64u << 10;

    CrossroadsConsoleDevice(ControllerManager* manager, boost::asio::io_context& io, const NetPath& nodePath,
                            const std::string& port);
    // Stops the link when it still runs.
    ~CrossroadsConsoleDevice() override;

    std::shared_ptr<GuiSV> createSV(const NetPath& path, int flags, int rawType) override;
    void resubscribeAll() override;
    // Starts the input thread, which keeps the link alive until it ends: a
    // started link must be stopped.
    void start() override;
    // Forgets the handles and ends the threads; a stopped link never runs again.
    void stop() override;
    void processReplies() override;
    bool isLoggedIn() const override;
    int state() const override;
    // Also clears a refused login and cuts the pause before the next attempt short.
    void setCredentials(const std::string& userName, const std::string& password) override;
    std::uint64_t loginNumber() const override;
    bool holdBusy(std::uint64_t login) override;
    void releaseBusy(std::uint64_t login) override;

    void enqueueCommand(const std::string& line);
    // Drops a line that already waits in the output queue (and reports it);
    // returns whether the line was queued.
    bool enqueueUniqueCommand(const std::string& line);
    // Builds "<word> "<path><suffix>"[ "<value>"]" and queues it; a value
    // that holds a double quote goes in single quotes. A field that would end
    // or split the line (a line feed or carriage return anywhere, a double
    // quote in the path, both kinds of quote in the value) throws
    // AC2Exception and queues nothing.
    void queueCommand(std::string_view word, std::string_view pathText, std::string_view suffix,
                      const std::string* value, bool unique);
    // A handle queued "sub" (true) or "unsub" (false) for `aspect` of the
    // state variable at `key` (node unset). Kept by path, not by handle: the
    // answer to a destroyed handle's unsub then cannot be taken for the
    // unit's own by the handle made next for the path. GUI thread, under the
    // manager's lock.
    void noteSubscriptionRequest(const NetPath& key, int aspect, bool subscribe);
    // Throws AC2Exception for a path or suffix that queueCommand refuses.
    static void checkCommandField(std::string_view field);
    // Throws AC2Exception for a value that queueCommand refuses.
    static void checkValueField(std::string_view value);
    // The quote character a value travels in.
    static char valueQuote(std::string_view value);

    // What the input thread does with each line it reads (line feed kept):
    // queue it for the GUI thread and report the change. False, and nothing
    // queued, when the input queue is full. Tests and benchmarks feed lines
    // through it without a socket.
    bool receiveLine(const std::string& line);
    // Empties the output queue and returns what waited, oldest first (tests).
    std::vector<std::string> takeQueuedCommands();
    // The received lines waiting for dispatch, and the heap the input and the
    // output queue hold (tests, and a figure to watch under a flood).
    std::size_t queuedReplies();
    std::size_t inputQueueHeldBytes();
    std::size_t outputQueueHeldBytes();
    // Sets the bound on the greeting and on the login answer, and the one on
    // a silent unit that owes answers (tests). Before start.
    void setLoginTimeout(std::chrono::milliseconds timeout) { loginTimeout_ = timeout; }
    void setAnswerTimeout(std::chrono::milliseconds timeout) { liveness_.setBound(timeout); }
    void setTimeouts(const LinkTimeouts& timeouts);

    const std::string& host() const { return host_; }

private:
    void deviceInputThread();
    void deviceOutputThread();
    // Resolves, connects and logs in; throws when the connection fails on the way.
    void connectAndLogin();
    // Whether a line of `size` characters still fits the input queue (under inputMutex_).
    bool inputHasRoom(std::size_t size) const;
    // Writes up to kMaxWriteBatch of queued lines in one go; false when the queue was empty.
    bool writeBatch(std::unique_lock<std::mutex>& lock, std::string& batch, std::string& line);
    // Runs one logged-in connection until it ends.
    void runConnection();
    // A logged-in connection begins and ends: the login's number, and no
    // hold of an earlier login.
    void beginLogin();
    void endLogin();
    // The input thread's watch, on its schedule while it reads: notes a line
    // left open, asks for a sign of life, or throws once the unit is lost.
    void watchLiveness();
    // Hands the reset to the GUI thread and waits until the next attempt may start.
    void awaitRetry();
    void dispatchLine();
    void dispatchAnswer();
    // Retires the request that a "subr" (true) or "unsub" (false) answer for
    // `aspect` of the reply path answers, whether or not its handle still
    // exists; true for the answer to an unsub of ours.
    bool retireRequest(bool subscribeAnswer, int aspect);
    void openEnumList();
    // Adds the current line to the open list, or drops a list past its bound.
    void collectEnumEntry();
    // The "\*" answer: stores and notifies aspects 0 to 3 (the text also when
    // it answers a "sub"); returns whether aspect 4 changed.
    bool storeCombined(CrossroadsConsoleGuiSV& handle, bool subscriptionAnswer, bool notifyAlways);
    std::shared_ptr<CrossroadsConsoleGuiSV> liveHandle(const NetPath& key);
public:
    // A poll chain of one of this link's handles starts: the manager makes
    // room for as many chains as its handles could keep waiting at once.
    // Under the manager's lock.
    void reservePollRoom();
private:
    std::vector<std::shared_ptr<CrossroadsConsoleGuiSV>> liveHandles();
    void log(const std::string& line) const;
    void notifyChange() const;

    struct NetPathHash {
        std::size_t operator()(const NetPath& path) const { return path.hash(); }
    };

    boost::asio::io_context& io_;
    std::thread inputThread_;
    std::thread outputThread_;
    const std::string host_;
    const std::string port_;
    std::unique_ptr<boost::asio::ip::tcp::resolver> resolver_;
    std::unique_ptr<AC2::BoostSocketBase> socket_;
    AC2::BoostSocket* tcp_ = nullptr; // socket_ when it is a TCP socket
    std::unique_ptr<AC2::ZolSocketStream> stream_;

    std::unordered_map<NetPath, std::weak_ptr<CrossroadsConsoleGuiSV>, NetPathHash> handles_;
    // Per path, the sub and unsub lines waiting for their answers, one record
    // per representation an answer can name (aspects 0 to 4, then plain).
    // Only paths with requests waiting have an entry; a lost connection
    // forgets them all.
    std::unordered_map<NetPath, std::array<SubscriptionRequests, 6>, NetPathHash> waitingRequests_;
    LineQueue inputQueue_;
    LineQueue outputQueue_;
    // What takeQueuedCommands takes each line out through (under outputMutex_).
    std::string takenLine_;
    std::mutex inputMutex_;
    std::mutex outputMutex_;
    std::condition_variable queueSignal_;
    // Wakes the input thread between attempts: stop, the reset, new credentials.
    std::mutex wakeMutex_;
    std::condition_variable wakeSignal_;

    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> loggedIn_{false};
    std::atomic<bool> loginRefused_{false};
    std::atomic<bool> resetAcknowledged_{false};
    std::atomic<bool> resetPending_{false};
    std::atomic<bool> credentialsChanged_{false};
    // The login in force (ControllerManager::newLoginNumber), 0 between logins.
    std::atomic<std::uint64_t> loginNumber_{0};
    std::chrono::milliseconds loginTimeout_{kLoginTimeout};
    // Whether the unit still answers; the writer and the reader feed it.
    LinkLiveness liveness_{kAnswerTimeout};

    // Dispatch state, GUI thread only (under the manager's lock).
    std::string currentLine_;
    std::vector<TokenRange> tokens_;
    std::string replyPathText_;
    std::string replyValueText_;
    NetPath replyPath_;
    std::string commandText_;
    std::shared_ptr<CrossroadsConsoleGuiSV> enumCollector_;
    // The list being read; it replaces the handle's only once complete.
    std::vector<std::string> enumEntries_;
    std::size_t enumBytes_ = 0;
};

} // namespace Crossroads
