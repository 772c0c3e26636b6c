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
    std::uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](std::string_view text) {
        for (const char c : text) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 1099511628211ull;
        }
    };
    mix(word);
    mix(std::string_view("\n", 1));
    mix(path);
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

void LinkLiveness::restart(Clock::time_point now)
{
    const std::lock_guard<std::mutex> guard(mutex_);
    debts_.clear();
    total_ = 0;
    untracked_ = false;
    lineOpen_ = false;
    heardAt_ = now;
    owingSince_ = now;
    probedAt_ = Clock::time_point::min();
}

void LinkLiveness::sending(std::string_view lines, Clock::time_point now)
{
    const std::lock_guard<std::mutex> guard(mutex_);
    while (!lines.empty()) {
        const std::size_t end = std::min(lines.find('\n'), lines.size() - 1);
        const std::uint64_t key = askedAnswer(lines.substr(0, end + 1));
        lines.remove_prefix(end + 1);
        if (key == 0)
            continue;
        if (!owing())
            owingSince_ = now; // the silence before this counts for nothing
        const auto it = debts_.find(key);
        if (it != debts_.end()) {
            ++it->second;
        } else if (debts_.size() < kMaxTracked) {
            debts_.emplace(key, 1);
        } else {
            untracked_ = true;
            continue;
        }
        ++total_;
    }
}

void LinkLiveness::received(const std::string& line, Clock::time_point now)
{
    const std::lock_guard<std::mutex> guard(mutex_);
    heardAt_ = now;
    lineOpen_ = false;
    if (total_ == 0)
        return;
    tokens_.clear();
    tokenizeLine(line, tokens_, 2);
    if (tokens_.size() < 2)
        return;
    const std::uint64_t key = answerKey(tokens_[0].view(), tokens_[1].view());
    const auto it = debts_.find(key);
    if (it == debts_.end())
        return; // nothing of ours: a push, or the unit's own "unsub"
    --total_;
    if (--it->second == 0)
        debts_.erase(it);
}

void LinkLiveness::lineOpen(Clock::time_point now)
{
    const std::lock_guard<std::mutex> guard(mutex_);
    if (lineOpen_)
        return;
    if (!owing())
        owingSince_ = now; // the quiet spell before the line counts for nothing
    lineOpen_ = true;
}

LinkLiveness::Verdict LinkLiveness::check(Clock::time_point now)
{
    const std::lock_guard<std::mutex> guard(mutex_);
    if (held_ || !owing())
        return Verdict::Wait;
    const Clock::time_point since = std::max(heardAt_, owingSince_);
    const Clock::duration silent = now - since;
    if (silent >= bound_)
        return Verdict::Lost;
    if (silent >= bound_ / 2 && probedAt_ < since) {
        probedAt_ = now;
        return Verdict::Probe;
    }
    return Verdict::Wait;
}

std::size_t LinkLiveness::owed() const
{
    const std::lock_guard<std::mutex> guard(mutex_);
    return total_;
}

void LinkLiveness::setHeld(bool held, Clock::time_point now)
{
    const std::lock_guard<std::mutex> guard(mutex_);
    // The unit had no reason to speak while busy: its silence starts now.
    if (held_ && !held)
        heardAt_ = std::max(heardAt_, now);
    held_ = held;
}

} // namespace Crossroads
