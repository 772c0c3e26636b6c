/*
 * Turns each outgoing command into a hash of the answer it expects, and queues that hash with its
 * sending time in a ring. Each incoming line is hashed the same way from its word and path; a
 * match removes the request and all those before it. check then compares the age of the oldest
 * remaining debt with the bound and returns the verdict. sending, received, lineOpen, check and
 * the other methods here that lock hold mutex_ throughout, and the private helpers rely on that,
 * as the mutex is not recursive.
 */
#include "device/LinkLiveness.h"

#include <algorithm>

namespace Crossroads {

namespace {

bool endsWith(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// An answer told by its word and its path, as the unit repeats the path of
// the command.
std::uint64_t answerKey(std::string_view word, std::string_view path)
{
    // 64-bit FNV-1a over both texts. Only the hash is stored, so a request takes a fixed-size slot
    // however long its path is.
    std::uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](std::string_view text) {
        for (const char c : text) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 1099511628211ull;
        }
    };
    mix(word);
    // The separator keeps "ab" with "c" apart from "a" with "bc".
    mix(std::string_view("\n", 1));
    mix(path);
    // 0 means "no answer expected" to sending, so a real key must never be 0.
    return hash != 0 ? hash : 1;
}

} // namespace

std::uint64_t LinkLiveness::askedAnswer(std::string_view line)
{
    // The link writes every command as a word, a blank and the quoted path.
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos || blank + 1 >= line.size() || line[blank + 1] != '"')
        return 0;
    const std::string_view word = line.substr(0, blank);
    // The path ends at its closing quote; whatever follows, such as the value of a set, does not
    // enter the key.
    const std::size_t end = line.find('"', blank + 2);
    if (end == std::string_view::npos)
        return 0;
    const std::string_view path = line.substr(blank + 2, end - blank - 2);
    // A list is answered by an "lc" block whichever way it was asked for.
    const bool list = endsWith(path, "\\EN");
    std::string_view answer;
    if (word == "get" || word == "asyncget")
        answer = list ? "lc" : "get";
    else if (word == "sub")
        answer = list ? "lc" : "subr";
    else if (word == "set")
        answer = "setr";
    else if (word == "bump")
        answer = "bumpr";
    else if (word == "unsub" || word == "lc")
        answer = word;
    else
        return 0; // lock, unlock: nothing comes back
    return answerKey(answer, path);
}

LinkLiveness::LinkLiveness(std::chrono::milliseconds bound)
    : bound_(bound), ring_(kMaxTracked + 1), probeKey_(askedAnswer(kProbe))
{
    tokens_.reserve(2);
}

// The old entries stay in ring_, unreachable once count_ is 0, but inBucket_ must be cleared with
// them. The numbering in sent_ runs on, and a hold stays set.
void LinkLiveness::restart(Clock::time_point now)
{
    const std::lock_guard<std::mutex> guard(mutex_);
    front_ = 0;
    count_ = 0;
    inBucket_.fill(0);
    untracked_ = false;
    lineOpen_ = false;
    countFrom_ = now;
    answeredAt_ = now;
    probedAt_ = Clock::time_point::min();
}

void LinkLiveness::track(std::uint64_t key, Clock::time_point now)
{
    const std::uint64_t number = ++sent_;
    // Ordinary requests stop at 4096 entries; the 4097th slot takes only the probe, so its answer
    // can still be matched when the ring is full.
    if (count_ < kMaxTracked || (key == probeKey_ && count_ < ring_.size())) {
        ring_[(front_ + count_) % ring_.size()] = Request{key, number, now};
        ++count_;
        ++inBucket_[bucket(key)];
        return;
    }
    if (!untracked_)
        untrackedSince_ = now;
    untracked_ = true;
    untrackedLast_ = number;
}

void LinkLiveness::sending(std::string_view lines, Clock::time_point now)
{
    const std::lock_guard<std::mutex> guard(mutex_);
    while (!lines.empty()) {
        // Without a line feed, find gives npos and the minimum falls back to the last character,
        // so the loop always advances.
        const std::size_t end = std::min(lines.find('\n'), lines.size() - 1);
        const std::uint64_t key = askedAnswer(lines.substr(0, end + 1));
        lines.remove_prefix(end + 1);
        if (key != 0)
            track(key, now);
    }
}

void LinkLiveness::forgetFront()
{
    // The bucket is read from the front entry, so this must happen before front_ moves.
    --inBucket_[bucket(ring_[front_].key)];
    front_ = (front_ + 1) % ring_.size();
    --count_;
}

bool LinkLiveness::answer(std::uint64_t key)
{
    // Most useful for lines that answer nothing: an empty bucket proves there is no match. A
    // filled one may hold another key, so the search still decides.
    if (inBucket_[bucket(key)] == 0)
        return false;
    std::size_t at = 0;
    while (at < count_ && ring_[(front_ + at) % ring_.size()].key != key)
        ++at;
    if (at == count_)
        return false;
    const Request answered = ring_[(front_ + at) % ring_.size()];
    // With A, B and C owed, an answer to B is found at 1 and removes two entries, leaving C.
    for (std::size_t n = 0; n <= at; ++n)
        forgetFront();
    if (untracked_) {
        // If requests 4097 to 4100 were untracked, an answer to 4101 clears them all, while an
        // answer to 10 does not.
        if (answered.number > untrackedLast_)
            untracked_ = false;
        else
            untrackedSince_ = std::max(untrackedSince_, answered.sentAt); // those before it are seen
    }
    return true;
}

void LinkLiveness::received(const std::string& line, Clock::time_point now)
{
    const std::lock_guard<std::mutex> guard(mutex_);
    // Any complete line ends this debt, even one that answers nothing, so it is cleared before the
    // early returns.
    lineOpen_ = false;
    if (count_ == 0)
        return;
    tokens_.clear();
    tokenizeLine(line, tokens_, 2);
    if (tokens_.size() < 2)
        return;
    if (answer(answerKey(tokens_[0].view(), tokens_[1].view())))
        answeredAt_ = now;
}

void LinkLiveness::lineOpen(Clock::time_point now)
{
    const std::lock_guard<std::mutex> guard(mutex_);
    if (lineOpen_)
        return;
    lineOpen_ = true;
    lineOpenSince_ = now;
}

bool LinkLiveness::oldestDebt(Clock::time_point& since) const
{
    bool owing = false;
    const auto consider = [&](Clock::time_point at) {
        since = owing ? std::min(since, at) : at;
        owing = true;
    };
    if (count_ > 0)
        consider(ring_[front_].sentAt);
    if (untracked_)
        consider(untrackedSince_);
    if (lineOpen_)
        consider(lineOpenSince_);
    // A request sent at 1 s with the last answer at 4 s has been waiting since 4 s, not since 1 s.
    if (owing)
        since = std::max({since, countFrom_, answeredAt_});
    return owing;
}

LinkLiveness::Verdict LinkLiveness::check(Clock::time_point now)
{
    const std::lock_guard<std::mutex> guard(mutex_);
    Clock::time_point since;
    if (held_ || !oldestDebt(since))
        return Verdict::Wait;
    const Clock::duration waited = now - since;
    if (waited >= bound_)
        return Verdict::Lost;
    // With a bound of 6 s the probe is due at 3 s and the link is lost at 6 s. An answer moves
    // since past probedAt_, which allows a new probe in the next spell.
    if (waited >= bound_ / 2 && probedAt_ < since) {
        probedAt_ = now;
        return Verdict::Probe;
    }
    return Verdict::Wait;
}

std::size_t LinkLiveness::owed() const
{
    const std::lock_guard<std::mutex> guard(mutex_);
    return count_;
}

void LinkLiveness::setHeld(bool held, Clock::time_point now)
{
    const std::lock_guard<std::mutex> guard(mutex_);
    // The unit had no reason to answer while busy: what it owes counts from now.
    if (held_ && !held)
        countFrom_ = std::max(countFrom_, now);
    held_ = held;
}

} // namespace Crossroads
