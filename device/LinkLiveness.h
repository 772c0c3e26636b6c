#pragma once

#include "device/TokenRange.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Crossroads {

// Whether the unit on a logged-in connection still answers.
//
// A command line that asks for an answer (get, asyncget, set, bump, sub,
// unsub, lc) is owed from the moment it goes out. A line that comes in
// answers a request when its word and its path are those the request asks
// for, as the unit repeats the path of the command, suffix included: "get"
// answers "get" and "asyncget", "setr" answers "set", "bumpr" "bump",
// "subr" "sub", "unsub" "unsub", and an "lc" line a list asked for in any
// way (a path ending in "\EN"). Of several requests alike the oldest is
// answered first. The unit works through what it is sent in order, so an
// answer also shows that it has seen every request sent before the one it
// answers: those left unanswered (a path the unit lacks, an answer it holds
// back) are owed no longer. Lines that answer nothing (pushed values, the
// unit's own "unsub", garbage, NUL bytes) pay nothing off and are no sign of
// life. A line that has begun and not ended owes its end from the first time
// it is seen open, as a request owes its answer.
//
// The bound measures how long the unit has owed something and answered
// nothing, not the gap between lines: the time since the later of the
// oldest debt and the last answer. After half the bound the unit is asked
// for a sign of life that every unit gives (the probe, once a spell), and
// after the whole bound it is given up. So a unit that ends lines but
// answers nothing is given up within the bound like a silent one; a unit
// that answers late, but within the bound, is never given up, also while a
// request it never answers waits for the answer to a later one; a request
// it never answers costs a probe, whose answer shows it has seen the
// request, never the connection; and a unit that owes nothing and has no
// line open may be quiet for as long as it likes.
//
// A hold suspends the rule: while the unit is busy with work whose own bound
// is kept elsewhere (its verdict on a firmware image), its silence neither
// gives it up nor asks it for a sign of life. Once the hold ends, what is
// owed counts from then. A peer that is gone is still found by the socket's
// checks.
//
// Threads: the link's writer notes what it sends, its reader what arrives and
// asks check() on a schedule while it reads, whether or not bytes come. One
// mutex of its own, taken while no other lock of the link is held. Noting a
// line touches no heap: the requests owed are kept in a ring made once.
class LinkLiveness {
public:
    using Clock = std::chrono::steady_clock;
    enum class Verdict { Wait, Probe, Lost };

    // Asks for the unit's class, which every unit answers (discovery asks for
    // it too); no value of the program's changes by its answer.
    static constexpr std::string_view kProbe = "get \"\\\\Node\\AT\\Class_Name\"\n";
    // Requests owed that are told apart; those sent while this many wait are
    // owed together, from the first of them, until an answer to a request
    // sent after the last of them (the probe always finds room) shows the
    // unit has seen them.
    static constexpr std::size_t kMaxTracked = 4096;

    explicit LinkLiveness(std::chrono::milliseconds bound);

    // How long the oldest debt may go unanswered before the unit is given
    // up. Not while a connection runs.
    void setBound(std::chrono::milliseconds bound) { bound_ = bound; }
    std::chrono::milliseconds bound() const { return bound_; }

    // A connection has logged in: nothing owed.
    void restart(Clock::time_point now);
    // The writer is sending `lines` (whole lines, each with its line feed).
    void sending(std::string_view lines, Clock::time_point now);
    // The reader got `line`, whole.
    void received(const std::string& line, Clock::time_point now);
    // The reader holds bytes of a line that has not ended: its end is owed
    // from the first time this is said, until a line ends.
    void lineOpen(Clock::time_point now);
    // What the reader's watch does, on its schedule: wait on, send kProbe,
    // or give the unit up.
    Verdict check(Clock::time_point now);
    // Requests owed and told apart.
    std::size_t owed() const;
    // Sets or ends the hold (one at a time); what is owed when it ends counts
    // from `now`. Ending a hold that is not set changes nothing.
    void setHeld(bool held, Clock::time_point now);

private:
    struct Request {
        std::uint64_t key;
        std::uint64_t number; // in sending order, from 1
        Clock::time_point sentAt;
    };
    // Requests alike share a bucket; an empty bucket spares the search.
    static constexpr std::size_t kBuckets = 4096;

    // The answer a command line asks for, as a key; 0 for one that asks none.
    static std::uint64_t askedAnswer(std::string_view line);
    static std::size_t bucket(std::uint64_t key) { return static_cast<std::size_t>(key % kBuckets); }
    void track(std::uint64_t key, Clock::time_point now);
    // The request `key` answers, the oldest alike: it and every request
    // before it are owed no more. False when no request waits for it.
    bool answer(std::uint64_t key);
    void forgetFront();
    // Since when the oldest debt is owed; false when nothing is.
    bool oldestDebt(Clock::time_point& since) const;

    mutable std::mutex mutex_;
    std::chrono::milliseconds bound_;
    // The requests sent after the last one answered, none answered yet,
    // oldest first: a ring of kMaxTracked + 1 (the probe's room).
    std::vector<Request> ring_;
    std::size_t front_ = 0;
    std::size_t count_ = 0;
    std::array<std::uint16_t, kBuckets> inBucket_{};
    std::uint64_t sent_ = 0;
    // Requests sent while the ring was full: owed since `untrackedSince_`
    // (or later), numbered up to `untrackedLast_`.
    bool untracked_ = false;
    Clock::time_point untrackedSince_{};
    std::uint64_t untrackedLast_ = 0;
    bool lineOpen_ = false;
    Clock::time_point lineOpenSince_{};
    // Nothing owed counts from before this: the login, the end of a hold.
    Clock::time_point countFrom_{};
    // When the unit last answered a request.
    Clock::time_point answeredAt_{};
    Clock::time_point probedAt_ = Clock::time_point::min();
    bool held_ = false;
    std::uint64_t probeKey_ = 0;
    // The reader's tokens of the line it got.
    std::vector<TokenRange> tokens_;
};

} // namespace Crossroads
