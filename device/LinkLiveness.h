#pragma once

#include "device/TokenRange.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Crossroads {

// Whether the unit on a logged-in connection still answers.
//
// A command line that asks for an answer (get, asyncget, set, bump, sub,
// unsub, lc) is owed from the moment it goes out until a line comes in that
// answers it by word and path: "get" answers "get" and "asyncget", "setr"
// answers "set", "lc" answers a list asked for, and so on. Lines the unit
// sends of its own accord pay nothing off. A line counts when it ends: bytes
// of a line not yet ended are no sign of life, and a line the unit has begun
// owes its end, as a request owes its answer. While something is owed, the
// silence counts from the later of the last whole line heard and the moment
// the debt began: after half the bound the unit is asked for a sign of life
// that every unit gives (the probe, once per silence), and after the whole
// bound it is given up. So a unit that keeps a line open (a console printing
// dots, a fault streaming data) is given up within the bound like a silent
// one, whether or not it owed anything before. A unit that owes nothing and
// has no line open may be quiet for as long as it likes. A request the unit
// never answers (a path it lacks) stays owed until the connection ends; it
// costs a probe in a quiet spell, never the connection.
//
// A hold suspends the rule: while the unit is busy with work whose own bound
// is kept elsewhere (its verdict on a firmware image), its silence neither
// gives it up nor asks it for a sign of life. Once the hold ends the silence
// counts afresh. A peer that is gone is still found by the socket's checks.
//
// Threads: the link's writer notes what it sends, its reader what arrives and
// asks check() on a schedule while it reads, whether or not bytes come. One
// mutex of its own, taken while no other lock of the link is held.
class LinkLiveness {
public:
    using Clock = std::chrono::steady_clock;
    enum class Verdict { Wait, Probe, Lost };

    // Asks for the unit's class, which every unit answers (discovery asks for
    // it too); no value of the program's changes by its answer.
    static constexpr std::string_view kProbe = "get \"\\\\Node\\AT\\Class_Name\"\n";
    // Requests owed that are told apart; beyond them the connection counts as
    // owing until it ends.
    static constexpr std::size_t kMaxTracked = 1024;

    explicit LinkLiveness(std::chrono::milliseconds bound) : bound_(bound) {}

    // The silence after which a unit that owes an answer is given up. Not
    // while a connection runs.
    void setBound(std::chrono::milliseconds bound) { bound_ = bound; }
    std::chrono::milliseconds bound() const { return bound_; }

    // A connection has logged in: nothing owed, the unit heard now.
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
    // Answers owed (those told apart).
    std::size_t owed() const;
    // Sets or ends the hold (one at a time); ending it counts as hearing the
    // unit at `now`. Ending a hold that is not set changes nothing.
    void setHeld(bool held, Clock::time_point now);

private:
    // The answer a command line asks for, as a key; 0 for one that asks none.
    static std::uint64_t askedAnswer(std::string_view line);
    bool owing() const { return total_ > 0 || untracked_ || lineOpen_; }

    mutable std::mutex mutex_;
    std::chrono::milliseconds bound_;
    // Answers owed, by answer key, with how many of each.
    std::unordered_map<std::uint64_t, std::uint32_t> debts_;
    std::size_t total_ = 0;
    bool untracked_ = false;
    bool lineOpen_ = false;
    Clock::time_point heardAt_{};
    Clock::time_point owingSince_{};
    Clock::time_point probedAt_ = Clock::time_point::min();
    bool held_ = false;
    // The reader's tokens of the line it got.
    std::vector<TokenRange> tokens_;
};

} // namespace Crossroads
